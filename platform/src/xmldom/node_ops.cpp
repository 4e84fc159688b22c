// The operations of IXMLDOMNode and of the node kinds' own interfaces.
#include "xmldom/node_ops.h"

#include <libxml/tree.h>

#include <vector>

#include "win/wtext.h"
#include "xmldom/dom_document.h"
#include "xmldom/dom_lists.h"
#include "xmldom/dom_selection.h"
#include "xmldom/dom_serializer.h"
#include "xmldom/dom_tree.h"

namespace tessel::platform::xmldom::ops {
namespace {

// Node kinds whose DOM value is their text content. GetNodeValue reports null for the other kinds,
// and PutNodeValue refuses them with E_FAIL.
bool HasValue(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return true;
    default:
        return false;
    }
}

// libxml2 keeps an attribute's value as text children, as it does an element's content, so text
// written to these three kinds replaces their children instead of setting content.
bool HoldsChildren(xmlNodePtr node)
{
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_FRAG_NODE || node->type == XML_ATTRIBUTE_NODE;
}

std::string ContentOf(xmlNodePtr node)
{
    // xmlNodeGetContent returns a newly allocated string (for an element, the text of all its
    // descendants), so it is copied into the std::string before being freed.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text(S(content));
    xmlFree(content);
    return text;
}

// The text of a variant, as VariantChangeType makes it.
HRESULT TextOfVariant(const VARIANT& value, std::string& utf8)
{
    // The destination must be initialized before VariantChangeType writes to it.
    VARIANT text;
    VariantInit(&text);
    const HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
    if (FAILED(hr))
        return hr;
    // An empty BSTR may be null. The view then gets an empty literal, and SysStringLen gives 0.
    utf8 = Utf8Of(std::wstring_view(text.bstrVal ? text.bstrVal : L"", SysStringLen(text.bstrVal)));
    // The converted BSTR is freed only after its text has been copied into utf8.
    VariantClear(&text);
    return S_OK;
}

// The node a caller handed in, when it is one of ours.
xmlNodePtr NodeOf(IUnknown* object)
{
    // An object that is not one of this DOM's nodes yields null, which the callers report as
    // E_INVALIDARG.
    INodeInternal* internal = InternalOf(object);
    return internal ? internal->XmlNode() : nullptr;
}

template <class I> HRESULT Hand(xmlNodePtr node, I** out)
{
    // The result pointer is optional. Without one, the operation still succeeds and no object is
    // made for the node.
    if (!out)
        return S_OK;
    return Wrap(node, out);
}

// Moves `node` (a fragment: its children) under parent before `before`.
void Place(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before)
{
    // Each pass takes the fragment's current first child, so the loop ends when the fragment is
    // empty. Every child goes before the same `before`, so their order holds: a fragment of a, b,
    // c placed before x gives a, b, c, x.
    if (node->type == XML_DOCUMENT_FRAG_NODE) {
        while (xmlNodePtr child = node->children) {
            Unlink(child);
            LinkChild(parent, child, before);
        }
        return;
    }
    // A node still linked elsewhere leaves its old parent first, since LinkChild takes a detached
    // node.
    if (node->parent)
        Unlink(node);
    LinkChild(parent, node, before);
}

HRESULT ValidName(const std::string& name)
{
    // Empty names are rejected before libxml2 sees them. xmlValidateQName returns 0 only for a
    // valid qualified name, such as "x" or "p:x".
    return !name.empty() && xmlValidateQName(X(name), 0) == 0 ? S_OK : E_FAIL;
}

void CollectElements(xmlNodePtr node, const std::string& name, std::vector<xmlNodePtr>& found)
{
    // The walk is depth first, with each element before its descendants, so matches come in
    // document order. The start node itself is never tested, only what lies below it.
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // "*" matches every element. Any other name is compared with the full qualified name,
        // prefix included.
        if (name == "*" || QualifiedName(child) == name)
            found.push_back(child);
        CollectElements(child, name, found);
    }
}

}  // namespace

HRESULT GetNodeName(xmlNodePtr node, BSTR* name)
{
    return ReturnText(NodeName(node), name);
}

HRESULT GetNodeValue(xmlNodePtr node, VARIANT* value)
{
    // Nodes without a value give VT_NULL with S_FALSE. Nodes with one give a BSTR of their
    // content.
    if (!value)
        return E_POINTER;
    VariantInit(value);
    if (!HasValue(node)) {
        value->vt = VT_NULL;
        return S_FALSE;
    }
    value->vt = VT_BSTR;
    return ReturnText(ContentOf(node), &value->bstrVal);
}

// The variant becomes text the way VariantChangeType makes it, so numbers and booleans are stored
// as their text.
HRESULT PutNodeValue(xmlNodePtr node, const VARIANT& value)
{
    if (!HasValue(node))
        return E_FAIL;
    std::string utf8;
    const HRESULT hr = TextOfVariant(value, utf8);
    if (FAILED(hr))
        return hr;
    // An attribute's value is its text children, so it is replaced through
    // ReplaceChildrenWithText, which keeps node objects straight. The other kinds hold their text
    // directly.
    if (node->type == XML_ATTRIBUTE_NODE)
        ReplaceChildrenWithText(node, utf8);
    else
        xmlNodeSetContent(node, X(utf8));
    return S_OK;
}

HRESULT GetNodeTypeString(xmlNodePtr node, BSTR* type)
{
    // The table follows the DOM node type numbers, from element as 1 to notation as 12, and is
    // indexed by NodeType's result. Slot 0 is unused.
    static const char* const names[] = {"",
                                        "element",
                                        "attribute",
                                        "text",
                                        "cdatasection",
                                        "entityreference",
                                        "entity",
                                        "processinginstruction",
                                        "comment",
                                        "document",
                                        "documenttype",
                                        "documentfragment",
                                        "notation"};
    return ReturnText(names[NodeType(node)], type);
}

HRESULT GetParent(xmlNodePtr node, IXMLDOMNode** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    // In the DOM an attribute has no parent, although libxml2 points an attribute's parent at its
    // element, so this case is answered before Wrap sees that pointer.
    if (node->type == XML_ATTRIBUTE_NODE)
        return S_FALSE;
    return Wrap(node->parent, parent);
}

HRESULT GetChildNodes(INodeInternal* self, IXMLDOMNodeList** children)
{
    if (!children)
        return E_POINTER;
    return CreateChildList(self, children);
}

HRESULT Relative(xmlNodePtr node, Direction direction, IXMLDOMNode** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    xmlNodePtr found = nullptr;
    // DTDs and entity references count as childless here, even when libxml2 hangs nodes under
    // them.
    const bool leaf = node->type == XML_DTD_NODE || node->type == XML_ENTITY_REF_NODE;
    // libxml2 chains an element's attributes to each other through prev and next, but in the DOM
    // an attribute has no siblings.
    const bool attribute = node->type == XML_ATTRIBUTE_NODE;
    switch (direction) {
    case Direction::FirstChild:
        found = leaf ? nullptr : node->children;
        break;
    case Direction::LastChild:
        found = leaf ? nullptr : node->last;
        break;
    case Direction::Previous:
        found = attribute ? nullptr : node->prev;
        break;
    case Direction::Next:
        found = attribute ? nullptr : node->next;
        break;
    }
    // A missing relative reaches Wrap as null.
    return Wrap(found, result);
}

HRESULT GetAttributes(INodeInternal* self, IXMLDOMNamedNodeMap** attributes)
{
    if (!attributes)
        return E_POINTER;
    *attributes = nullptr;
    // Only elements have an attribute map. Every other kind gives null with S_FALSE.
    if (self->XmlNode()->type != XML_ELEMENT_NODE)
        return S_FALSE;
    return CreateAttributeMap(self, attributes);
}

HRESULT InsertBefore(xmlNodePtr parent, IXMLDOMNode* newChild, const VARIANT& refChild, IXMLDOMNode** outNewChild)
{
    if (outNewChild)
        *outNewChild = nullptr;
    xmlNodePtr node = NodeOf(newChild);
    if (!node)
        return E_INVALIDARG;
    xmlNodePtr before = nullptr;
    // refChild is either a node object, which must be a non-attribute child of `parent`, or an
    // empty or null variant, which means append. A null object pointer also appends, and any other
    // variant type is E_INVALIDARG.
    if (refChild.vt == VT_UNKNOWN || refChild.vt == VT_DISPATCH) {
        if (refChild.punkVal) {
            before = NodeOf(refChild.punkVal);
            if (!before || before->parent != parent || before->type == XML_ATTRIBUTE_NODE)
                return E_INVALIDARG;
        }
    } else if (refChild.vt != VT_EMPTY && refChild.vt != VT_NULL) {
        return E_INVALIDARG;
    }
    // Every check runs before the tree is touched, so a refused insert leaves the tree as it was.
    const HRESULT hr = CheckInsert(parent, node, before, nullptr);
    if (FAILED(hr))
        return hr;
    // Place unlinks `node` first, so a node inserted before itself would lose its anchor; its next
    // sibling is used instead. Example: with children a, b, c, inserting b before b anchors on c
    // and gives a, b, c again. A last node is simply appended.
    if (before == node)
        before = node->next;
    Place(parent, node, before);
    // For a fragment, this returns the fragment itself, now empty.
    return Hand(node, outNewChild);
}

HRESULT ReplaceChild(xmlNodePtr parent, IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild)
{
    if (outOldChild)
        *outOldChild = nullptr;
    xmlNodePtr node = NodeOf(newChild);
    xmlNodePtr old = NodeOf(oldChild);
    if (!node || !old || old->parent != parent || old->type == XML_ATTRIBUTE_NODE)
        return E_INVALIDARG;
    // Replacing a node with itself changes nothing and still returns the node.
    if (node != old) {
        // A document's DTD can be neither replaced nor removed.
        if (old->type == XML_DTD_NODE)
            return E_FAIL;
        // The new node takes old's place, just before old's next sibling. When that sibling is the
        // new node itself, which Place will unlink, the one after it is used. Example: with a, b,
        // c, replacing a by b anchors on c and gives b, c.
        xmlNodePtr before = old->next;
        if (before == node)
            before = node->next;
        // `old` is passed as leaving, so the checks judge the tree as it will be once old is gone.
        const HRESULT hr = CheckInsert(parent, node, before, old);
        if (FAILED(hr))
            return hr;
        // old becomes a detached subtree rather than being freed, since it is handed back to the
        // caller.
        Unlink(old);
        Place(parent, node, before);
    }
    return Hand(old, outOldChild);
}

HRESULT RemoveChild(xmlNodePtr parent, IXMLDOMNode* child, IXMLDOMNode** outOldChild)
{
    if (outOldChild)
        *outOldChild = nullptr;
    xmlNodePtr node = NodeOf(child);
    if (!node || node->parent != parent || node->type == XML_ATTRIBUTE_NODE)
        return E_INVALIDARG;
    if (node->type == XML_DTD_NODE)
        return E_FAIL;
    // The removed subtree is not dropped: the caller's `child` object still refers into it, and
    // the subtree is returned through outOldChild.
    Unlink(node);
    return Hand(node, outOldChild);
}

HRESULT GetOwnerDocument(INodeInternal* self, IXMLDOMDocument** document)
{
    if (!document)
        return E_POINTER;
    *document = nullptr;
    // The document node has no owner document of its own, so it gives null with S_FALSE.
    if (self->XmlNode()->type == XML_DOCUMENT_NODE)
        return S_FALSE;
    return self->Owner()->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(document));
}

HRESULT CloneNode(INodeInternal* self, bool deep, IXMLDOMNode** clone)
{
    if (!clone)
        return E_POINTER;
    *clone = nullptr;
    xmlNodePtr node = self->XmlNode();
    xmlNodePtr copy = nullptr;
    switch (node->type) {
    // A document is copied whole by its owner object, whatever `deep` says.
    case XML_DOCUMENT_NODE:
        return self->Owner()->CloneDocument(clone);
    case XML_DTD_NODE:
        return E_FAIL;
    case XML_ATTRIBUTE_NODE:
        // xmlCopyProp with no target element gives an attribute that is bound to no element.
        copy = reinterpret_cast<xmlNodePtr>(xmlCopyProp(nullptr, reinterpret_cast<xmlAttrPtr>(node)));
        break;
    default:
        // For xmlDocCopyNode, 1 copies recursively, while 2 copies the node with its attributes
        // and namespaces but no children. The copy belongs to the same libxml2 document.
        copy = xmlDocCopyNode(node, node->doc, deep ? 1 : 2);
        break;
    }
    if (!copy)
        return E_OUTOFMEMORY;
    // The copy is detached, so it is registered with its owner before an object is made for it.
    Adopt(copy);
    return Wrap(copy, clone);
}

HRESULT GetText(xmlNodePtr node, BSTR* text)
{
    // For elements and fragments, this is the text of all descendants with the tags left out.
    return ReturnText(ContentOf(node), text);
}

HRESULT PutText(xmlNodePtr node, const wchar_t* text)
{
    const std::string utf8 = Utf8Of(text);
    // The order of the tests matters: an attribute passes both, and its text must replace its
    // children. Nodes of neither kind, such as a document or a DTD, are refused with E_FAIL.
    if (HoldsChildren(node))
        ReplaceChildrenWithText(node, utf8);
    else if (HasValue(node))
        xmlNodeSetContent(node, X(utf8));
    else
        return E_FAIL;
    return S_OK;
}

HRESULT GetXml(xmlNodePtr node, BSTR* xml)
{
    return ReturnText(Serialize(node, Markup::Unicode), xml);
}

HRESULT SelectNodes(DomDocument* owner, xmlNodePtr context, const wchar_t* expression, IXMLDOMNodeList** nodes)
{
    if (!nodes)
        return E_POINTER;
    *nodes = nullptr;
    std::vector<xmlNodePtr> found;
    // The expression is evaluated from `context`, using the owner's XPathSelection and
    // SelectionNamespaces settings.
    const HRESULT hr = Select(context, expression, owner->XPathSelection(), owner->SelectionNamespaces(), found);
    if (FAILED(hr))
        return hr;
    return CreateNodeList(found, nodes);
}

HRESULT SelectSingleNode(DomDocument* owner, xmlNodePtr context, const wchar_t* expression, IXMLDOMNode** node)
{
    if (!node)
        return E_POINTER;
    *node = nullptr;
    std::vector<xmlNodePtr> found;
    const HRESULT hr = Select(context, expression, owner->XPathSelection(), owner->SelectionNamespaces(), found);
    if (FAILED(hr))
        return hr;
    // The first node in Select's order is returned. An empty result reaches Wrap as null.
    return Wrap(found.empty() ? nullptr : found.front(), node);
}

HRESULT GetNamespaceUri(xmlNodePtr node, BSTR* uri)
{
    // Only elements and attributes carry a namespace. Other kinds, and names bound to no
    // namespace, give empty text.
    const bool named = node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
    return ReturnText(named && node->ns ? S(node->ns->href) : std::string_view(), uri);
}

HRESULT GetPrefix(xmlNodePtr node, BSTR* prefix)
{
    const bool named = node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
    // This is the prefix of the bound namespace, so it is empty for a default namespace.
    return ReturnText(named && node->ns ? S(node->ns->prefix) : std::string_view(), prefix);
}

HRESULT GetBaseName(xmlNodePtr node, BSTR* name)
{
    // libxml2 keeps the local part in name and the prefix in ns, so this is the name without its
    // prefix. For a processing instruction, it is the target.
    const bool named = node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE || node->type == XML_PI_NODE;
    return ReturnText(named ? S(node->name) : std::string_view(), name);
}

HRESULT GetElementsByTagName(INodeInternal* self, const wchar_t* name, IXMLDOMNodeList** elements)
{
    if (!elements)
        return E_POINTER;
    *elements = nullptr;
    std::vector<xmlNodePtr> found;
    CollectElements(self->XmlNode(), Utf8Of(name), found);
    return CreateNodeList(found, elements);
}

HRESULT GetAttribute(xmlNodePtr element, const wchar_t* name, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    VariantInit(value);
    const std::string qualifiedName = Utf8Of(name);
    std::string text;
    // libxml2 keeps namespace declarations apart from attributes, so xmlns and xmlns:prefix names
    // are answered from the declarations first.
    if (xmlNsPtr ns = FindNamespaceDeclaration(element, qualifiedName)) {
        text = S(ns->href);
    } else if (xmlAttrPtr attribute = FindAttribute(element, qualifiedName)) {
        text = ContentOf(reinterpret_cast<xmlNodePtr>(attribute));
    } else {
        // A missing attribute gives VT_NULL with S_FALSE.
        value->vt = VT_NULL;
        return S_FALSE;
    }
    value->vt = VT_BSTR;
    return ReturnText(text, &value->bstrVal);
}

HRESULT SetAttribute(xmlNodePtr element, const wchar_t* name, const VARIANT& value)
{
    const std::string qualifiedName = Utf8Of(name);
    HRESULT hr = ValidName(qualifiedName);
    if (FAILED(hr))
        return hr;
    std::string utf8;
    hr = TextOfVariant(value, utf8);
    if (FAILED(hr))
        return hr;
    if (IsNamespaceDeclarationName(qualifiedName)) {
        // An existing declaration of that prefix is only confirmed: the same URI gives S_OK and a
        // different one gives E_FAIL, so a declaration is never rebound here.
        if (xmlNsPtr ns = FindNamespaceDeclaration(element, qualifiedName))
            return S(ns->href) == utf8 ? S_OK : E_FAIL;
        // Skipping the six characters of "xmlns:" leaves the prefix, so "xmlns:a" gives "a". Plain
        // "xmlns" gives an empty prefix and so declares the default namespace.
        const std::string prefix = qualifiedName.size() > 6 ? qualifiedName.substr(6) : std::string();
        return xmlNewNs(element, X(utf8), prefix.empty() ? nullptr : X(prefix)) ? S_OK : E_FAIL;
    }
    // An existing attribute keeps its node, and any object for it; only its value children change.
    if (xmlAttrPtr attribute = FindAttribute(element, qualifiedName)) {
        ReplaceChildrenWithText(reinterpret_cast<xmlNodePtr>(attribute), utf8);
        return S_OK;
    }
    xmlNsPtr ns = nullptr;
    std::string local = qualifiedName;
    const size_t colon = qualifiedName.find(':');
    // The prefix is resolved against the declarations in scope at the element. If none matches,
    // the whole name, colon included, becomes the local name with no namespace: "p:x" is x in p's
    // namespace when p is declared, and otherwise an attribute named "p:x".
    if (colon != std::string::npos) {
        ns = xmlSearchNs(element->doc, element, X(qualifiedName.substr(0, colon)));
        if (ns)
            local = qualifiedName.substr(colon + 1);
    }
    // The attribute is created without a value and registered as detached. Its value is set
    // through text children before it is linked to the element.
    xmlNodePtr attribute = Adopt(reinterpret_cast<xmlNodePtr>(xmlNewDocProp(element->doc, X(local), nullptr)));
    if (!attribute)
        return E_OUTOFMEMORY;
    attribute->ns = ns;
    ReplaceChildrenWithText(attribute, utf8);
    LinkAttribute(element, attribute, nullptr);
    return S_OK;
}

HRESULT RemoveAttribute(xmlNodePtr element, const wchar_t* name)
{
    const std::string qualifiedName = Utf8Of(name);
    // Namespace declarations cannot be removed this way. A missing attribute gives S_FALSE.
    if (FindNamespaceDeclaration(element, qualifiedName))
        return E_FAIL;  // nodes may still be in that namespace
    xmlAttrPtr attribute = FindAttribute(element, qualifiedName);
    if (!attribute)
        return S_FALSE;
    Unlink(reinterpret_cast<xmlNodePtr>(attribute));
    // The removed attribute is freed unless a node object still refers into it.
    DropIfUnreferenced(reinterpret_cast<xmlNodePtr>(attribute));
    return S_OK;
}

HRESULT GetAttributeNode(xmlNodePtr element, const wchar_t* name, IXMLDOMAttribute** attribute)
{
    if (!attribute)
        return E_POINTER;
    *attribute = nullptr;
    // A missing attribute reaches Wrap as null.
    return Wrap(reinterpret_cast<xmlNodePtr>(FindAttribute(element, Utf8Of(name))), attribute);
}

HRESULT SetAttributeNode(xmlNodePtr element, IXMLDOMNode* attribute, IXMLDOMNode** replaced)
{
    if (replaced)
        *replaced = nullptr;
    xmlNodePtr node = NodeOf(attribute);
    if (!node || node->type != XML_ATTRIBUTE_NODE)
        return E_INVALIDARG;
    // An attribute already on this element is left as it is. One on another element is refused.
    if (node->parent == element)
        return S_OK;
    if (node->parent)
        return E_FAIL;  // the attribute belongs to another element
    // An attribute with the same qualified name is replaced in place by the new one.
    xmlNodePtr existing = reinterpret_cast<xmlNodePtr>(FindAttribute(element, QualifiedName(node)));
    LinkAttribute(element, node, existing);
    if (!existing)
        return S_OK;
    // The replaced attribute is handed to the caller before DropIfUnreferenced runs, so an object
    // given out for it already exists when that call looks for references.
    const HRESULT hr = Hand(existing, replaced);
    DropIfUnreferenced(existing);
    return hr;
}

HRESULT RemoveAttributeNode(xmlNodePtr element, IXMLDOMNode* attribute, IXMLDOMAttribute** removed)
{
    if (removed)
        *removed = nullptr;
    xmlNodePtr node = NodeOf(attribute);
    if (!node || node->type != XML_ATTRIBUTE_NODE || node->parent != element)
        return E_INVALIDARG;
    // The attribute is not dropped, since the caller's `attribute` object still refers to it.
    Unlink(node);
    return Hand(node, removed);
}

HRESULT Normalize(xmlNodePtr element)
{
    // Merges each run of adjacent text nodes into its first node, removes text nodes left empty,
    // and recurses into child elements. CDATA sections are not of type XML_TEXT_NODE, so they stay
    // apart.
    for (xmlNodePtr child = element->children; child;) {
        // The next sibling is saved first, because the current child may be unlinked below.
        xmlNodePtr next = child->next;
        if (child->type == XML_TEXT_NODE) {
            while (next && next->type == XML_TEXT_NODE) {
                // Example: the text nodes "a", "", "b" in a row become one node "ab". Each
                // absorbed node is unlinked and freed unless an object refers to it.
                xmlNodeAddContent(child, next->content);
                xmlNodePtr merged = next;
                next = next->next;
                Unlink(merged);
                DropIfUnreferenced(merged);
            }
            // A text node that is still empty after merging is removed too; `next` already points
            // past it.
            if (!child->content || !*child->content) {
                Unlink(child);
                DropIfUnreferenced(child);
            }
        } else if (child->type == XML_ELEMENT_NODE) {
            Normalize(child);
        }
        child = next;
    }
    return S_OK;
}

HRESULT GetData(xmlNodePtr node, BSTR* data)
{
    // This is the node's own content, without gathering descendants as GetText does.
    return ReturnText(S(node->content), data);
}

HRESULT PutData(xmlNodePtr node, const wchar_t* data)
{
    xmlNodeSetContent(node, X(Utf8Of(data)));
    return S_OK;
}

HRESULT GetLength(xmlNodePtr node, LONG* length)
{
    if (!length)
        return E_POINTER;
    *length = static_cast<LONG>(Utf8ToWide(S(node->content)).size());
    return S_OK;
}

HRESULT AppendData(xmlNodePtr node, const wchar_t* data)
{
    // The text is appended to the node's existing content.
    xmlNodeAddContent(node, X(Utf8Of(data)));
    return S_OK;
}

}  // namespace tessel::platform::xmldom::ops
