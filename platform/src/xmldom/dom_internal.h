// The DOM component's objects over libxml2 trees.
//
// Ownership: a document object (DomDocument) owns its libxml2 documents (the
// current one and those replaced by later loads, kept while nodes of them may
// still be referenced) and the detached subtrees made or removed through it.
// Each libxml2 node has at most one node object, found through the node's
// _private field; a node object counts a reference on the document object that
// owns its node, so a document lives as long as any of its nodes is held. A
// detached subtree is freed as soon as no node object refers into it.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <string_view>

#include "win/xmldom.h"

namespace tessel::platform::xmldom {

class DomDocument;

// The layer's own view of its node objects, reached by QueryInterface, so that
// a node handed in by a caller is known to be one of ours.
struct INodeInternal : IUnknown {
    // The libxml2 node; for a document object its current libxml2 document.
    virtual xmlNodePtr XmlNode() = 0;
    // The document object that owns the node (a document object: itself).
    virtual DomDocument* Owner() = 0;
    // The node moved into a tree of another document object.
    virtual void MoveTo(DomDocument* owner) = 0;
};

// {6E9A3C51-0B7D-4C55-9D3E-2F4A8B1C7D20}
inline constexpr IID IID_INodeInternal = {0x6E9A3C51, 0x0B7D, 0x4C55, {0x9D, 0x3E, 0x2F, 0x4A, 0x8B, 0x1C, 0x7D, 0x20}};

// The node object of a libxml2 node (made on first use), asked for iid.
// A null node gives S_FALSE and null.
HRESULT WrapNode(xmlNodePtr node, REFIID iid, void** object);
template <class I> HRESULT Wrap(xmlNodePtr node, I** object)
{
    if (!object)
        return E_POINTER;
    return WrapNode(node, __uuidof(I), reinterpret_cast<void**>(object));
}

// The node object behind an interface a caller handed in: null when it is
// not one of ours. Not counted.
INodeInternal* InternalOf(IUnknown* object);

// Text conversions between BSTR and libxml2's UTF-8.
std::string Utf8Of(const wchar_t* text);
std::string Utf8Of(std::wstring_view text);
HRESULT ReturnText(std::string_view utf8, BSTR* out);
HRESULT ReturnWide(std::wstring_view text, BSTR* out);
// A libxml2 string handed out and freed.
HRESULT ReturnOwned(xmlChar* utf8, BSTR* out);
inline const xmlChar* X(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}
inline std::string_view S(const xmlChar* s)
{
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// The qualified name of an element or attribute (prefix:local).
std::string QualifiedName(xmlNodePtr node);
// The DOM node name (#text, #document, ...).
std::string NodeName(xmlNodePtr node);
DOMNodeType NodeType(xmlNodePtr node);
bool IsXmlDeclaration(xmlNodePtr node);

}  // namespace tessel::platform::xmldom
