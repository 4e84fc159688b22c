// Text and naming helpers shared by the DOM objects.
#include <cstring>

#include "win/wtext.h"
#include "xmldom/dom_internal.h"

namespace tessel::platform::xmldom {

// A null pointer gives an empty string, the same result as empty text.
std::string Utf8Of(const wchar_t* text)
{
    return text ? WideToUtf8(std::wstring_view(text)) : std::string();
}

std::string Utf8Of(std::wstring_view text)
{
    return WideToUtf8(text);
}

// The copy is made by length, so an empty view still gives an allocated empty string; a null
// result is reported as out of memory.
HRESULT ReturnWide(std::wstring_view text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ReturnText(std::string_view utf8, BSTR* out)
{
    return ReturnWide(Utf8ToWide(utf8), out);
}

// Takes ownership of a libxml2-allocated string and frees it whether or not the BSTR could be
// made.
HRESULT ReturnOwned(xmlChar* utf8, BSTR* out)
{
    const HRESULT hr = ReturnText(S(utf8), out);
    xmlFree(utf8);
    return hr;
}

// The pointer comes back without a reference of its own. The query's reference is released at
// once, so the pointer is usable only while the caller keeps object alive. A null object, or one
// without the interface, gives nullptr.
INodeInternal* InternalOf(IUnknown* object)
{
    if (!object)
        return nullptr;
    INodeInternal* internal = nullptr;
    if (FAILED(object->QueryInterface(IID_INodeInternal, reinterpret_cast<void**>(&internal))) || !internal)
        return nullptr;
    internal->Release();  // the caller holds the object
    return internal;
}

// Only elements and attributes with a prefixed namespace get the prefix, as in "x:item"; every
// other node returns its bare name.
std::string QualifiedName(xmlNodePtr node)
{
    std::string name(S(node->name));
    if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns && node->ns->prefix)
        name = std::string(S(node->ns->prefix)) + ":" + name;
    return name;
}

// Node kinds without a name of their own get fixed DOM names. Processing instructions, entity
// references and the rest use libxml2's name field, which may be empty.
std::string NodeName(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        return QualifiedName(node);
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return "#document";
    case XML_DOCUMENT_FRAG_NODE:
        return "#document-fragment";
    default:
        return std::string(S(node->name));
    }
}

// Both libxml2 entity forms map to NODE_ENTITY and both DTD forms to NODE_DOCUMENT_TYPE; any type
// not listed gives NODE_INVALID.
DOMNodeType NodeType(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
        return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE:
        return NODE_ATTRIBUTE;
    case XML_TEXT_NODE:
        return NODE_TEXT;
    case XML_CDATA_SECTION_NODE:
        return NODE_CDATA_SECTION;
    case XML_ENTITY_REF_NODE:
        return NODE_ENTITY_REFERENCE;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL:
        return NODE_ENTITY;
    case XML_PI_NODE:
        return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE:
        return NODE_COMMENT;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return NODE_DOCUMENT;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE:
        return NODE_DOCUMENT_TYPE;
    case XML_DOCUMENT_FRAG_NODE:
        return NODE_DOCUMENT_FRAGMENT;
    case XML_NOTATION_NODE:
        return NODE_NOTATION;
    default:
        return NODE_INVALID;
    }
}

// Accepts null and is true only for a processing instruction named exactly "xml".
bool IsXmlDeclaration(xmlNodePtr node)
{
    return node && node->type == XML_PI_NODE && node->name &&
           strcmp(reinterpret_cast<const char*>(node->name), "xml") == 0;
}

}  // namespace tessel::platform::xmldom
