// Node selection through libxml2's XPath.
#include "xmldom/dom_selection.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace tessel::platform::xmldom {
namespace {

// Installed as the context's error handler so compile and evaluation errors are not reported
// anywhere; a failure shows only as E_FAIL from Select.
void IgnoreXPathError(void*, xmlErrorPtr)
{
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Copies the pattern character by character, tracking quotes so that brackets inside string
// literals stay untouched. Examples: "item[ 0 ]" becomes "item[1]", "a[@x='[2]']" is unchanged,
// and "a[last()]" is unchanged.
std::string PatternToXPath(std::string_view pattern)
{
    std::string out;
    out.reserve(pattern.size() + 8);
    char quote = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        out += c;
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c != '[')
            continue;
        // A predicate of digits only (blanks around them allowed).
        size_t j = i + 1;
        while (j < pattern.size() && IsBlank(pattern[j]))
            ++j;
        const size_t digits = j;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9')
            ++j;
        const size_t digitsEnd = j;
        while (j < pattern.size() && IsBlank(pattern[j]))
            ++j;
        // With no digits, no closing bracket, or more than 9 digits, the '[' is kept as copied and
        // scanning goes on after it. The digit limit keeps std::stol within range.
        if (digitsEnd == digits || j >= pattern.size() || pattern[j] != ']' || digitsEnd - digits > 9)
            continue;
        // The '[' is already in out, so this appends n + 1 and ']' and jumps the source to the
        // closing bracket; blanks around the number are dropped.
        out += std::to_string(std::stol(std::string(pattern.substr(digits, digitsEnd - digits))) + 1);
        out += ']';
        i = j;
    }
    return out;
}

HRESULT Select(xmlNodePtr context, const wchar_t* expression, bool xpath,
               const std::vector<std::pair<std::string, std::string>>& namespaces, std::vector<xmlNodePtr>& nodes)
{
    nodes.clear();
    std::string text = Utf8Of(expression);
    // An empty or all-blank expression fails before libxml2 is asked to compile it.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return E_FAIL;
    if (!xpath)
        text = PatternToXPath(text);
    xmlXPathContextPtr ctx = xmlXPathNewContext(context->doc);
    if (!ctx)
        return E_OUTOFMEMORY;
    ctx->error = IgnoreXPathError;
    // Relative paths start from the context node, not from the document root.
    ctx->node = context;
    for (const auto& [prefix, uri] : namespaces)
        xmlXPathRegisterNs(ctx, X(prefix), X(uri));
    HRESULT hr = E_FAIL;
    xmlXPathCompExprPtr compiled = xmlXPathCtxtCompile(ctx, X(text));
    if (compiled) {
        xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled, ctx);
        // Expressions that evaluate to a number, string or boolean still give E_FAIL even though
        // they compile.
        if (result && result->type == XPATH_NODESET) {
            hr = S_OK;
            if (result->nodesetval) {
                for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                    xmlNodePtr node = result->nodesetval->nodeTab[i];
                    // Namespace nodes in a result are not tree nodes of the document, so they are
                    // left out.
                    if (node && node->type != XML_NAMESPACE_DECL)
                        nodes.push_back(node);
                }
            }
        }
        xmlXPathFreeObject(result);
        xmlXPathFreeCompExpr(compiled);
    }
    xmlXPathFreeContext(ctx);
    return hr;
}

}  // namespace tessel::platform::xmldom
