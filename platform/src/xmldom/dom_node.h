// The node behaviour every DOM object shares (NodeBase) and the node objects
// of nodes other than documents (ChildNode).
#pragma once

#include <atomic>

#include "xmldom/dom_internal.h"
#include "xmldom/node_ops.h"

namespace tessel::platform::xmldom {

// Implements IXMLDOMNode (and IDispatch) for interface I over XmlNode().
// Reference counting and QueryInterface belong to the final class.
template <class I> class NodeBase : public I, public INodeInternal {
public:
    // Every IDispatch method answers E_NOTIMPL, so late-bound calls through IDispatch are not
    // served.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // The IXMLDOMNode methods below forward to ops. They pass XmlNode(), or this where the
    // operation takes the node object rather than the libxml2 node.
    HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) override { return ops::GetNodeName(XmlNode(), name); }
    HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) override { return ops::GetNodeValue(XmlNode(), value); }
    HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT value) override { return ops::PutNodeValue(XmlNode(), value); }
    HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) override
    {
        if (!type)
            return E_POINTER;
        *type = NodeType(XmlNode());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) override
    {
        return ops::GetParent(XmlNode(), parent);
    }
    HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** children) override
    {
        return ops::GetChildNodes(this, children);
    }
    HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** child) override
    {
        return ops::Relative(XmlNode(), ops::Direction::FirstChild, child);
    }
    HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** child) override
    {
        return ops::Relative(XmlNode(), ops::Direction::LastChild, child);
    }
    HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** sibling) override
    {
        return ops::Relative(XmlNode(), ops::Direction::Previous, sibling);
    }
    HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** sibling) override
    {
        return ops::Relative(XmlNode(), ops::Direction::Next, sibling);
    }
    HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributes) override
    {
        return ops::GetAttributes(this, attributes);
    }
    HRESULT STDMETHODCALLTYPE insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild) override
    {
        return ops::InsertBefore(XmlNode(), newChild, refChild, outNewChild);
    }
    HRESULT STDMETHODCALLTYPE replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild,
                                           IXMLDOMNode** outOldChild) override
    {
        return ops::ReplaceChild(XmlNode(), newChild, oldChild, outOldChild);
    }
    HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild) override
    {
        return ops::RemoveChild(XmlNode(), child, outOldChild);
    }
    HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override
    {
        // appendChild goes through InsertBefore, passing a VT_EMPTY reference, the value
        // VariantInit sets.
        VARIANT end;
        VariantInit(&end);
        return ops::InsertBefore(XmlNode(), newChild, end, outNewChild);
    }
    HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* has) override
    {
        if (!has)
            return E_POINTER;
        *has = XmlNode()->children && XmlNode()->type != XML_DTD_NODE ? VARIANT_TRUE : VARIANT_FALSE;
        return *has ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** document) override
    {
        return ops::GetOwnerDocument(this, document);
    }
    HRESULT STDMETHODCALLTYPE cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) override
    {
        return ops::CloneNode(this, deep != VARIANT_FALSE, clone);
    }
    HRESULT STDMETHODCALLTYPE get_nodeTypeString(BSTR* type) override
    {
        return ops::GetNodeTypeString(XmlNode(), type);
    }
    HRESULT STDMETHODCALLTYPE get_text(BSTR* text) override { return ops::GetText(XmlNode(), text); }
    HRESULT STDMETHODCALLTYPE put_text(BSTR text) override { return ops::PutText(XmlNode(), text); }
    HRESULT STDMETHODCALLTYPE get_xml(BSTR* xml) override { return ops::GetXml(XmlNode(), xml); }
    HRESULT STDMETHODCALLTYPE selectNodes(BSTR expression, IXMLDOMNodeList** nodes) override
    {
        // Selection is given the owning document as well as this node.
        return ops::SelectNodes(Owner(), XmlNode(), expression, nodes);
    }
    HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR expression, IXMLDOMNode** node) override
    {
        return ops::SelectSingleNode(Owner(), XmlNode(), expression, node);
    }
    HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR* uri) override { return ops::GetNamespaceUri(XmlNode(), uri); }
    HRESULT STDMETHODCALLTYPE get_prefix(BSTR* prefix) override { return ops::GetPrefix(XmlNode(), prefix); }
    HRESULT STDMETHODCALLTYPE get_baseName(BSTR* name) override { return ops::GetBaseName(XmlNode(), name); }

protected:
    // The interfaces the object answers beyond IUnknown, IDispatch and IXMLDOMNode.
    virtual bool Supports(REFIID iid) const = 0;

    // The final class's QueryInterface calls this; Supports lets each subclass add its own
    // interfaces.
    HRESULT Query(REFIID iid, void** object)
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IXMLDOMNode) ||
            Supports(iid)) {
            *object = static_cast<I*>(this);
        } else if (IsEqualIID(iid, IID_INodeInternal)) {
            *object = static_cast<INodeInternal*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The reference is always taken through I, whichever pointer was returned; ChildNode's
        // single AddRef serves both bases.
        static_cast<I*>(this)->AddRef();
        return S_OK;
    }
};

// The object of a node other than a document: one per libxml2 node, counting
// a reference on the document object that owns the node.
template <class I> class ChildNode : public NodeBase<I> {
public:
    // Defined with the node classes; it references owner and records the object in node->_private.
    ChildNode(xmlNodePtr node, DomDocument* owner);
    virtual ~ChildNode() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override { return this->Query(iid, object); }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override;

    xmlNodePtr XmlNode() override { return node_; }
    DomDocument* Owner() override { return owner_; }
    // Switches the owning document whose reference this object holds.
    void MoveTo(DomDocument* owner) override;

protected:
    // No interfaces beyond the base ones unless a subclass overrides this; OtherNode keeps the
    // default.
    bool Supports(REFIID) const override { return false; }

private:
    // Starts at 1 because the creator owns the first reference; WrapNode relies on this when it
    // releases after QueryInterface.
    std::atomic<ULONG> refs_{1};
    xmlNodePtr node_;
    DomDocument* owner_;
};

}  // namespace tessel::platform::xmldom
