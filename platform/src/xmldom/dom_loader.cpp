// Parsing files and texts into libxml2 documents.
#include "xmldom/dom_loader.h"

#include <libxml/entities.h>
#include <libxml/parser.h>

#include <cctype>
#include <mutex>

#include "posix/edge.h"
#include "win/path.h"
#include "win/wtext.h"
#include "xmldom/dom_tree.h"

namespace tessel::platform::xmldom {
namespace {

void InitLibxml()
{
    static std::once_flag once;
    // call_once makes the first Parse on any thread run xmlInitParser exactly once, and makes
    // threads arriving meanwhile wait for it to finish.
    std::call_once(once, [] { xmlInitParser(); });
}

// The first error the parser reports.
struct FirstError {
    bool seen = false;
    int line = 0;
    int column = 0;
    std::string message;
};

void OnParseError(void* data, xmlErrorPtr error)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(data);
    auto* first = ctxt ? static_cast<FirstError*>(ctxt->_private) : nullptr;
    // data is the parser context, whose _private Parse points at its local FirstError. Warnings
    // fall below XML_ERR_ERROR and are skipped. Once seen is set, later errors leave the first one
    // in place.
    if (!first || !error || error->level < XML_ERR_ERROR || first->seen)
        return;
    first->seen = true;
    first->line = error->line;
    // libxml2 reports the column of the error in int2.
    first->column = error->int2;
    first->message = error->message ? error->message : "";
    // libxml2 messages end in a line break; trailing CR and LF are trimmed so the reason reads as
    // one line.
    while (!first->message.empty() && (first->message.back() == '\n' || first->message.back() == '\r'))
        first->message.pop_back();
}

bool IsBlank(const xmlChar* text)
{
    // A null or empty string counts as blank. Only space, tab, CR and LF, the XML white-space
    // characters, are allowed.
    for (; text && *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    }
    return true;
}

void SetSingleText(xmlNodePtr node, const xmlChar* text)
{
    // The old children are freed, not kept. The node ends with one text child holding text, or
    // with no child when text is null or empty.
    xmlFreeNodeList(node->children);
    node->children = node->last = nullptr;
    if (text && *text)
        LinkBefore(node, xmlNewDocText(node->doc, text), nullptr);
}

bool HasEntityReference(xmlNodePtr list)
{
    for (; list; list = list->next) {
        if (list->type == XML_ENTITY_REF_NODE)
            return true;
    }
    return false;
}

// Entity references become copies of their replacement (internal entities)
// or nothing (external ones, which are never fetched). No node object exists
// yet, so nodes may be freed and merged freely.
void ExpandEntities(xmlDocPtr doc, xmlNodePtr node, int depth)
{
    if (depth > 200)  // the parser bounds entity nesting; this only guards the recursion
        return;
    for (xmlNodePtr child = node->children; child;) {
        // next is read before the child may be unlinked and freed below.
        xmlNodePtr next = child->next;
        if (child->type == XML_ENTITY_REF_NODE) {
            xmlEntityPtr entity = xmlGetDocEntity(doc, child->name);
            xmlNodePtr first = nullptr;
            if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY) {
                xmlNodePtr copies =
                    entity->children ? xmlDocCopyNodeList(doc, entity->children) : xmlNewDocText(doc, entity->content);
                for (xmlNodePtr copy = copies; copy;) {
                    xmlNodePtr following = copy->next;
                    // Each copy is cut loose from the copied list before it is linked in front of
                    // the reference, so LinkBefore receives a lone node; following keeps hold of
                    // the rest of the list.
                    copy->next = copy->prev = nullptr;
                    LinkBefore(node, copy, child);
                    if (!first)
                        first = copy;
                    copy = following;
                }
            }
            // The reference is removed in every case, so an external or undeclared entity leaves
            // nothing in its place.
            xmlUnlinkNode(child);
            xmlFreeNode(child);
            if (first)
                next = first;  // the copies may hold references of their own
        } else if (child->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr attribute = child->properties; attribute; attribute = attribute->next) {
                // An attribute value that holds entity references is flattened. xmlNodeGetContent
                // gives the substituted text, which then replaces the attribute's children as one
                // text node.
                if (HasEntityReference(attribute->children)) {
                    xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
                    SetSingleText(reinterpret_cast<xmlNodePtr>(attribute), value);
                    xmlFree(value);
                }
            }
            ExpandEntities(doc, child, depth + 1);
        }
        child = next;
    }
    // Joins the text pieces that the expansion left side by side.
    for (xmlNodePtr child = node->children; child && child->next;) {
        // Only neighbours with the same name pointer are joined, since libxml2 tells kinds of text
        // node apart by that pointer. xmlTextMerge folds the next node into this one and the loop
        // stays on this node. Example: pieces "a", "b" and "c" end as one node "abc".
        if (child->type == XML_TEXT_NODE && child->next->type == XML_TEXT_NODE && child->name == child->next->name)
            xmlTextMerge(child, child->next);
        else
            child = child->next;
    }
}

void StripBlankText(xmlNodePtr node)
{
    for (xmlNodePtr child = node->children; child;) {
        xmlNodePtr next = child->next;
        // xmlNodeGetSpacePreserve looks up xml:space on node and its ancestors. A blank text child
        // is kept only when xml:space="preserve" is in scope (result 1). Only element children are
        // descended into.
        if (child->type == XML_TEXT_NODE && IsBlank(child->content) && xmlNodeGetSpacePreserve(node) != 1) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            StripBlankText(child);
        }
        child = next;
    }
}

// The data of the XML declaration at the start of `ascii`, if there is one.
bool DeclarationOf(std::string_view ascii, std::string& data)
{
    // At least six characters are required so that after can be read. White space must follow
    // "<?xml", so a target such as "<?xml-stylesheet" is not taken for a declaration.
    if (ascii.size() < 6 || ascii.substr(0, 5) != "<?xml")
        return false;
    const char after = ascii[5];
    if (after != ' ' && after != '\t' && after != '\r' && after != '\n')
        return false;
    // The first "?>" in the start ends the declaration. AsciiStart stops at 512 characters, so a
    // declaration that ends beyond them is not found.
    const size_t end = ascii.find("?>");
    if (end == std::string_view::npos)
        return false;
    std::string_view inner = ascii.substr(5, end - 5);
    const size_t first = inner.find_first_not_of(" \t\r\n");
    const size_t last = inner.find_last_not_of(" \t\r\n");
    // Example: "<?xml version="1.0" ?>" gives inner " version="1.0" " and data "version="1.0"". An
    // inner part with nothing in it still returns true, with empty data.
    data = first == std::string_view::npos ? std::string() : std::string(inner.substr(first, last - first + 1));
    return true;
}

// The start of a file's text as ASCII (the declaration is ASCII in every
// encoding the layer reads), and whether the bytes are UTF-16.
std::string AsciiStart(std::string_view bytes, bool& utf16)
{
    size_t pos = 0;
    bool bigEndian = false;
    utf16 = false;
    // FF FE marks little-endian UTF-16 and FE FF big-endian. EF BB BF is the UTF-8 mark; it is
    // skipped and the step stays 1.
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        utf16 = true;
        pos = 2;
    } else if (bytes.substr(0, 2) == "\xFE\xFF") {
        utf16 = bigEndian = true;
        pos = 2;
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        pos = 3;
    } else if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0') {
        utf16 = true;
    } else if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '<') {
        utf16 = bigEndian = true;
    }
    std::string ascii;
    const size_t step = utf16 ? 2 : 1;
    // The test pos + step <= size keeps bytes[pos + 1] in range. The loop stops at 512 characters,
    // at the first NUL unit or at the first unit above 0x7F. Example: little-endian bytes '<' 0
    // '?' 0 give units 0x3C and 0x3F, so "<?".
    for (; pos + step <= bytes.size() && ascii.size() < 512; pos += step) {
        unsigned unit = static_cast<unsigned char>(bytes[pos]);
        if (utf16) {
            const unsigned other = static_cast<unsigned char>(bytes[pos + 1]);
            unit = bigEndian ? (unit << 8 | other) : (other << 8 | unit);
        }
        if (unit == 0 || unit > 0x7F)
            break;
        ascii += static_cast<char>(unit);
    }
    return ascii;
}

LoadResult Parse(std::string_view data, const char* encoding, int options, const std::wstring& url,
                 bool preserveWhiteSpace, std::string_view asciiStart)
{
    InitLibxml();
    LoadResult result;
    result.error.url = url;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        result.error.errorCode = E_OUTOFMEMORY;
        result.error.reason = L"Out of memory.";
        return result;
    }
    FirstError first;
    // The parser's first reported error reaches the local first through serror. first outlives
    // ctxt, so its message can still be read after the context is freed.
    ctxt->_private = &first;
    ctxt->sax->serror = OnParseError;
    const std::string urlText = Utf8Of(url);
    // NONET keeps the parser off the network, NODICT keeps names out of the shared dictionary,
    // NOWARNING quiets warnings, and BIG_LINES keeps line numbers above 65535 exact.
    options |= XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
    // The size fits an int because both callers reject inputs above 0x7FFFFFFF bytes. An empty url
    // is passed as null.
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, data.data(), static_cast<int>(data.size()),
                                      urlText.empty() ? nullptr : urlText.c_str(), encoding, options);
    // A document with no root element is dropped and reported like any parse failure, with the
    // generic message when the parser reported no error.
    if (doc && !xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (!doc) {
        result.error.errorCode = E_FAIL;
        result.error.reason = Utf8ToWide(first.seen ? first.message : std::string("The document is not well-formed."));
        result.error.line = first.line;
        result.error.linepos = first.column;
        xmlFreeParserCtxt(ctxt);
        return result;
    }
    xmlFreeParserCtxt(ctxt);

    // Expansion runs only when the document has an internal or external subset. It runs before
    // blank text is stripped, so blank text produced by expansion is stripped too.
    if (doc->intSubset || doc->extSubset)
        ExpandEntities(doc, reinterpret_cast<xmlNodePtr>(doc), 0);
    if (!preserveWhiteSpace)
        StripBlankText(reinterpret_cast<xmlNodePtr>(doc));
    std::string declaration;
    // libxml2 keeps no node for the XML declaration. One is rebuilt from the start of the source
    // as a processing instruction named xml, placed before the first child.
    if (DeclarationOf(asciiStart, declaration)) {
        xmlNodePtr instruction = xmlNewDocPI(doc, BAD_CAST "xml", X(declaration));
        LinkBefore(reinterpret_cast<xmlNodePtr>(doc), instruction, doc->children);
    }
    result.doc = doc;
    return result;
}

}  // namespace

LoadResult ParseBytes(std::string_view bytes, const std::wstring& url, bool preserveWhiteSpace)
{
    // xmlCtxtReadMemory takes an int size, so anything above 0x7FFFFFFF bytes is turned away
    // before parsing.
    if (bytes.size() > 0x7FFFFFFF) {
        LoadResult result;
        result.error.errorCode = E_OUTOFMEMORY;
        result.error.reason = L"The file is too large.";
        return result;
    }
    bool utf16 = false;
    const std::string ascii = AsciiStart(bytes, utf16);
    // A null encoding leaves libxml2 to detect the encoding from the mark or the declaration.
    // ascii only supplies the declaration text to re-create.
    LoadResult result = Parse(bytes, nullptr, 0, url, preserveWhiteSpace, ascii);
    result.utf16 = utf16;
    return result;
}

LoadResult ParseText(std::wstring_view text, bool preserveWhiteSpace)
{
    // A leading U+FEFF is a byte-order mark carried into the text; it is dropped before
    // conversion.
    if (!text.empty() && text.front() == L'\xFEFF')
        text.remove_prefix(1);
    const std::string utf8 = Utf8Of(text);
    if (utf8.size() > 0x7FFFFFFF) {
        LoadResult result;
        result.error.errorCode = E_OUTOFMEMORY;
        result.error.reason = L"The text is too large.";
        return result;
    }
    // The text is UTF-8 by now, so "UTF-8" with XML_PARSE_IGNORE_ENC makes the parser disregard
    // any encoding named in the declaration. The first 512 bytes serve as the source of the
    // declaration.
    return Parse(utf8, "UTF-8", XML_PARSE_IGNORE_ENC, std::wstring(), preserveWhiteSpace,
                 std::string_view(utf8).substr(0, 512));
}

std::string LocalPath(const wchar_t* path)
{
    std::wstring local = path ? path : L"";
    // Only the all-lower and all-upper forms of the scheme are recognised; anything else goes to
    // NativePathUtf8 as given.
    if (local.size() >= 7 && (local.compare(0, 7, L"file://") == 0 || local.compare(0, 7, L"FILE://") == 0)) {
        // A file URL: its escapes are bytes of the UTF-8 path.
        std::string decoded;
        const std::string utf8 = Utf8Of(std::wstring_view(local).substr(7));
        for (size_t i = 0; i < utf8.size(); ++i) {
            if (utf8[i] == '%' && i + 2 < utf8.size() && isxdigit(static_cast<unsigned char>(utf8[i + 1])) &&
                isxdigit(static_cast<unsigned char>(utf8[i + 2]))) {
                decoded += static_cast<char>(std::stoi(utf8.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                decoded += utf8[i];
            }
        }
        local = Utf8ToWide(decoded);
    }
    return NativePathUtf8(local);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, ParseErrorInfo& error)
{
    bytes.clear();
    // An empty path is reported as not found without touching the file system.
    const DWORD win32 = path.empty() ? ERROR_FILE_NOT_FOUND : ReadFileWhole(path, bytes);
    if (win32 == ERROR_SUCCESS)
        return true;
    error.errorCode = HRESULT_FROM_WIN32(win32);
    // Not-found and path-not-found share one message, and every other Win32 error gets a generic
    // read failure. errorCode keeps the exact code in both cases.
    error.reason = win32 == ERROR_FILE_NOT_FOUND || win32 == ERROR_PATH_NOT_FOUND
                       ? L"The system cannot locate the object specified."
                       : L"The file cannot be read.";
    return false;
}

}  // namespace tessel::platform::xmldom
