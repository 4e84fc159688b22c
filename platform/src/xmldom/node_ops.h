// The operations of IXMLDOMNode and of the node kinds' own interfaces, on
// libxml2 nodes.
#pragma once

#include "xmldom/dom_internal.h"

namespace tessel::platform::xmldom::ops {

// Operations on the node alone take its libxml2 node. Those that build lists or maps, or reach the
// owner, take the node object.
HRESULT GetNodeName(xmlNodePtr node, BSTR* name);
HRESULT GetNodeValue(xmlNodePtr node, VARIANT* value);
HRESULT PutNodeValue(xmlNodePtr node, const VARIANT& value);
HRESULT GetNodeTypeString(xmlNodePtr node, BSTR* type);
HRESULT GetParent(xmlNodePtr node, IXMLDOMNode** parent);
HRESULT GetChildNodes(INodeInternal* self, IXMLDOMNodeList** children);
// Selects which neighbour Relative returns.
enum class Direction { FirstChild, LastChild, Previous, Next };
HRESULT Relative(xmlNodePtr node, Direction direction, IXMLDOMNode** result);
HRESULT GetAttributes(INodeInternal* self, IXMLDOMNamedNodeMap** attributes);
// refChild may be an empty or null variant, meaning append, and outNewChild may be null.
HRESULT InsertBefore(xmlNodePtr parent, IXMLDOMNode* newChild, const VARIANT& refChild, IXMLDOMNode** outNewChild);
// The old child comes back through outOldChild, which may be null.
HRESULT ReplaceChild(xmlNodePtr parent, IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild);
HRESULT RemoveChild(xmlNodePtr parent, IXMLDOMNode* child, IXMLDOMNode** outOldChild);
HRESULT GetOwnerDocument(INodeInternal* self, IXMLDOMDocument** document);
HRESULT CloneNode(INodeInternal* self, bool deep, IXMLDOMNode** clone);
HRESULT GetText(xmlNodePtr node, BSTR* text);
HRESULT PutText(xmlNodePtr node, const wchar_t* text);
HRESULT GetXml(xmlNodePtr node, BSTR* xml);
// Both evaluate from `context` with the owner's selection settings.
HRESULT SelectNodes(DomDocument* owner, xmlNodePtr context, const wchar_t* expression, IXMLDOMNodeList** nodes);
HRESULT SelectSingleNode(DomDocument* owner, xmlNodePtr context, const wchar_t* expression, IXMLDOMNode** node);
HRESULT GetNamespaceUri(xmlNodePtr node, BSTR* uri);
HRESULT GetPrefix(xmlNodePtr node, BSTR* prefix);
HRESULT GetBaseName(xmlNodePtr node, BSTR* name);

// Elements (the document's getElementsByTagName too).
HRESULT GetElementsByTagName(INodeInternal* self, const wchar_t* name, IXMLDOMNodeList** elements);
// Names of the form xmlns or xmlns:prefix refer to namespace declarations rather than attributes.
HRESULT GetAttribute(xmlNodePtr element, const wchar_t* name, VARIANT* value);
HRESULT SetAttribute(xmlNodePtr element, const wchar_t* name, const VARIANT& value);
HRESULT RemoveAttribute(xmlNodePtr element, const wchar_t* name);
HRESULT GetAttributeNode(xmlNodePtr element, const wchar_t* name, IXMLDOMAttribute** attribute);
// An attribute with the same qualified name is displaced and comes back through `replaced`.
HRESULT SetAttributeNode(xmlNodePtr element, IXMLDOMNode* attribute, IXMLDOMNode** replaced);
HRESULT RemoveAttributeNode(xmlNodePtr element, IXMLDOMNode* attribute, IXMLDOMAttribute** removed);
// Merges adjacent text nodes and drops empty ones, throughout the subtree.
HRESULT Normalize(xmlNodePtr element);

// Text, comments, CDATA sections and processing instructions.
HRESULT GetData(xmlNodePtr node, BSTR* data);
// These work directly on the node's own content.
HRESULT PutData(xmlNodePtr node, const wchar_t* data);
HRESULT GetLength(xmlNodePtr node, LONG* length);
HRESULT AppendData(xmlNodePtr node, const wchar_t* data);

}  // namespace tessel::platform::xmldom::ops
