// The markup of nodes and documents, and document files in their encoding.
#include "xmldom/dom_serializer.h"

#include <iconv.h>
#include <libxml/xmlstring.h>

#include <cctype>

#include "win/codepage.h"
#include "win/wtext.h"

namespace tessel::platform::xmldom {
namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the pseudo-attribute `name` stands in declaration data: from the
// white space before it to after its closing quote.
bool FindPseudoAttribute(std::string_view data, std::string_view name, size_t& start, size_t& end, std::string& value)
{
    // An occurrence of name counts only at the start or after white space, and only when followed
    // by optional blanks, '=', optional blanks and a quote. In `version="1.0" encoding='UTF-8'`,
    // the name "encoding" gives the value UTF-8, with start at the blank before it (index 13) and
    // end just past the closing quote.
    for (size_t pos = data.find(name); pos != std::string_view::npos; pos = data.find(name, pos + 1)) {
        if (pos > 0 && !IsSpace(data[pos - 1]))
            continue;
        size_t i = pos + name.size();
        while (i < data.size() && IsSpace(data[i]))
            ++i;
        if (i >= data.size() || data[i] != '=')
            continue;
        ++i;
        while (i < data.size() && IsSpace(data[i]))
            ++i;
        if (i >= data.size() || (data[i] != '"' && data[i] != '\''))
            continue;
        const size_t close = data.find(data[i], i + 1);
        // An unclosed quote ends the search with no match; later occurrences are not tried.
        if (close == std::string_view::npos)
            return false;
        value = std::string(data.substr(i + 1, close - i - 1));
        start = pos;
        // start moves back over the white space before the name, so cutting [start, end) removes
        // the pseudo-attribute together with its separator.
        while (start > 0 && IsSpace(data[start - 1]))
            --start;
        end = close + 1;
        return true;
    }
    return false;
}

// &, < and > are always escaped, and CR always becomes a reference. Quote, LF and tab are escaped
// only in attribute values. With ascii, each UTF-8 sequence at or above 0x80 becomes one decimal
// reference, so bytes C3 A9 give "&#233;". An invalid sequence gives "&#65533;" and consumes only
// its first byte.
void AppendEscaped(std::string& out, std::string_view text, bool attribute, bool ascii)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        case '\t':
            out += attribute ? "&#9;" : "\t";
            break;
        default:
            if (ascii && c >= 0x80) {
                int length = static_cast<int>(text.size() - i);
                const int code = xmlGetUTF8Char(reinterpret_cast<const unsigned char*>(text.data() + i), &length);
                if (code < 0 || length <= 0) {
                    out += "&#65533;";
                    continue;
                }
                out.append("&#").append(std::to_string(code)).append(";");
                // Skips the remaining bytes of the sequence; the loop's ++i supplies the last
                // step.
                i += static_cast<size_t>(length) - 1;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

void AppendNode(std::string& out, xmlNodePtr node, Markup kind);

void AppendChildren(std::string& out, xmlNodePtr node, Markup kind)
{
    for (xmlNodePtr child = node->children; child; child = child->next)
        AppendNode(out, child, kind);
}

// Walks the attribute's children so entity references stay as &name; instead of being expanded;
// child types other than text and entity references are dropped.
void AppendAttributeValue(std::string& out, xmlNodePtr attribute, bool ascii)
{
    for (xmlNodePtr child = attribute->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE)
            AppendEscaped(out, S(child->content), true, ascii);
        else if (child->type == XML_ENTITY_REF_NODE)
            out.append("&").append(S(child->name)).append(";");
    }
}

void AppendNamespace(std::string& out, xmlNsPtr ns, bool ascii)
{
    out += " xmlns";
    if (ns->prefix)
        out.append(":").append(S(ns->prefix));
    out += "=\"";
    AppendEscaped(out, S(ns->href), true, ascii);
    out += "\"";
}

void AppendNode(std::string& out, xmlNodePtr node, Markup kind)
{
    const bool ascii = kind == Markup::Ascii;
    // A document writes CR LF after every top-level child, the last one included; a fragment
    // writes its children with nothing between them.
    switch (node->type) {
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        for (xmlNodePtr child = node->children; child; child = child->next) {
            AppendNode(out, child, kind);
            out += "\r\n";
        }
        break;
    case XML_DOCUMENT_FRAG_NODE:
        AppendChildren(out, node, kind);
        break;
    case XML_ELEMENT_NODE: {
        const std::string name = QualifiedName(node);
        out.append("<").append(name);
        for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
            AppendNamespace(out, ns, ascii);
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
            out.append(" ").append(QualifiedName(reinterpret_cast<xmlNodePtr>(attribute))).append("=\"");
            AppendAttributeValue(out, reinterpret_cast<xmlNodePtr>(attribute), ascii);
            out += "\"";
        }
        // Only an element with no children at all takes the short form; one with an empty text
        // child is written with an open and a close tag.
        if (!node->children) {
            out += "/>";
        } else {
            out += ">";
            AppendChildren(out, node, kind);
            out.append("</").append(name).append(">");
        }
        break;
    }
    case XML_ATTRIBUTE_NODE:
        out += QualifiedName(node) + "=\"";
        AppendAttributeValue(out, node, ascii);
        out += "\"";
        break;
    case XML_TEXT_NODE:
        AppendEscaped(out, S(node->content), false, ascii);
        break;
    case XML_CDATA_SECTION_NODE: {
        // A "]]>" inside the data is split over two sections.
        std::string_view data = S(node->content);
        out += "<![CDATA[";
        // Example: data "a]]>b" gives "<![CDATA[a]]]]><![CDATA[>b]]>". Each section is cut after
        // the "]]" and the ">" begins the next one.
        for (size_t end; (end = data.find("]]>")) != std::string_view::npos; data.remove_prefix(end + 2))
            out += std::string(data.substr(0, end + 2)) + "]]><![CDATA[";
        out += std::string(data) + "]]>";
        break;
    }
    case XML_COMMENT_NODE:
        // Comment content is written as stored, without escaping.
        out.append("<!--").append(S(node->content)).append("-->");
        break;
    case XML_PI_NODE: {
        // The declaration too as the document holds it, its encoding included.
        const std::string_view data = S(node->content);
        out.append("<?").append(S(node->name));
        if (!data.empty())
            out.append(" ").append(data);
        out += "?>";
        break;
    }
    case XML_ENTITY_REF_NODE:
        out.append("&").append(S(node->name)).append(";");
        break;
    // Document types are written by libxml2's own dumper rather than by this walk; if the buffer
    // cannot be created, nothing is written.
    case XML_DTD_NODE: {
        xmlBufferPtr buffer = xmlBufferCreate();
        if (buffer) {
            xmlNodeDump(buffer, node->doc, node, 0, 0);
            out += std::string(S(xmlBufferContent(buffer)));
            xmlBufferFree(buffer);
        }
        break;
    }
    // Other node types write nothing, for example entity declarations.
    default:
        break;
    }
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

// Converts the whole text in one iconv call into a buffer of four bytes per input byte plus 16. An
// unconvertible character or invalid input gives false. The input is copied first because iconv
// takes a non-const pointer.
bool Convert(const std::string& utf8, const std::string& encoding, std::string& bytes)
{
    iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = utf8;
    bytes.assign(in.size() * 4 + 16, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = bytes.data();
    size_t outLeft = bytes.size();
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // A nonzero inLeft catches a conversion that stopped early, which the return value alone may
    // not show.
    if (done == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    bytes.resize(bytes.size() - outLeft);
    return true;
}

}  // namespace

std::string PseudoAttribute(std::string_view data, std::string_view name)
{
    size_t start, end;
    std::string value;
    return FindPseudoAttribute(data, name, start, end, value) ? value : std::string();
}

std::string Serialize(xmlNodePtr node, Markup kind)
{
    std::string out;
    AppendNode(out, node, kind);
    return out;
}

// Only a declaration that is the document's first child counts; an empty or absent encoding
// pseudo-attribute falls back to the stored form.
std::string SaveEncoding(xmlDocPtr doc, bool storedAsUtf16)
{
    if (IsXmlDeclaration(doc->children)) {
        const std::string declared = PseudoAttribute(S(doc->children->content), "encoding");
        if (!declared.empty())
            return declared;
    }
    return storedAsUtf16 ? "UTF-16" : "UTF-8";
}

HRESULT EncodeDocument(xmlDocPtr doc, bool storedAsUtf16, std::string& bytes)
{
    const std::string encoding = SaveEncoding(doc, storedAsUtf16);
    const std::string upper = Upper(encoding);
    xmlNodePtr node = reinterpret_cast<xmlNodePtr>(doc);
    // Names are compared after Upper, so "utf-8" takes this path as well; the UTF-8 markup is
    // itself the file's bytes.
    if (upper == "UTF-8" || upper == "UTF8") {
        bytes = Serialize(node, Markup::Unicode);
        return S_OK;
    }
    if (upper == "UTF-16" || upper == "UTF16" || upper == "UCS-2" || upper == "UNICODE") {
        // All four names give the same UTF-16LE output, so a document declared as UCS-2 is written
        // exactly like one declared UTF-16.
        bytes = WideToUtf16Le(Utf8ToWide(Serialize(node, Markup::Unicode)), true);
        return S_OK;
    }
    // Other UTF- and UCS- names (UTF-32, for example) keep characters as they are. Any other
    // encoding gets Ascii markup, so only text and attribute values are turned into references.
    // Names and comments still reach iconv as they are and can make Convert fail.
    const bool unicode = upper.compare(0, 4, "UTF-") == 0 || upper.compare(0, 4, "UCS-") == 0;
    return Convert(Serialize(node, unicode ? Markup::Unicode : Markup::Ascii), encoding, bytes) ? S_OK : E_FAIL;
}

}  // namespace tessel::platform::xmldom
