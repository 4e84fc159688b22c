// The node objects of elements, attributes, character data, processing
// instructions, fragments and the other node kinds.
#include <new>

#include "xmldom/dom_document.h"
#include "xmldom/dom_tree.h"

namespace tessel::platform::xmldom {

// Takes a reference on the owner document and stores this object in node->_private. WrapNode reads
// that field to hand back this object instead of making a second one for the same node.
template <class I> ChildNode<I>::ChildNode(xmlNodePtr node, DomDocument* owner) : node_(node), owner_(owner)
{
    owner_->AddRef();
    node_->_private = static_cast<INodeInternal*>(this);
}

template <class I> ULONG ChildNode<I>::Release()
{
    // left is kept in a local because refs_ is gone once delete this has run.
    const ULONG left = --refs_;
    if (left == 0) {
        // owner and node are copied out before delete this because the members cannot be read
        // afterwards. _private is cleared first so WrapNode never finds a pointer to the deleted
        // object.
        DomDocument* owner = owner_;
        xmlNodePtr node = node_;
        node->_private = nullptr;
        delete this;
        // The owner is told only after the object is gone, and is given the node whose object it
        // was.
        owner->NodeObjectGone(node);
    }
    return left;
}

template <class I> void ChildNode<I>::MoveTo(DomDocument* owner)
{
    // Nothing changes when the object already belongs to this owner.
    if (owner == owner_)
        return;
    // The new owner is referenced before the old one is released, so at no point does the object
    // hold no owner reference. The old release comes last in case it is that owner's final one.
    owner->AddRef();
    DomDocument* old = owner_;
    owner_ = owner;
    old->Release();
}

namespace {

class Element final : public ChildNode<IXMLDOMElement> {
public:
    using ChildNode::ChildNode;

    HRESULT STDMETHODCALLTYPE get_tagName(BSTR* name) override { return ReturnText(QualifiedName(XmlNode()), name); }
    HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) override
    {
        return ops::GetAttribute(XmlNode(), name, value);
    }
    HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) override
    {
        return ops::SetAttribute(XmlNode(), name, value);
    }
    HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name) override { return ops::RemoveAttribute(XmlNode(), name); }
    HRESULT STDMETHODCALLTYPE getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) override
    {
        return ops::GetAttributeNode(XmlNode(), name, attribute);
    }
    HRESULT STDMETHODCALLTYPE setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) override
    {
        IXMLDOMNode* old = nullptr;
        // ops hands back the displaced attribute as IXMLDOMNode, and only when replaced was asked
        // for.
        const HRESULT hr = ops::SetAttributeNode(XmlNode(), attribute, replaced ? &old : nullptr);
        if (replaced) {
            *replaced = nullptr;
            if (old) {
                // The displaced node is queried for IXMLDOMAttribute and its node reference is
                // dropped, leaving the caller one reference. With nothing displaced, *replaced
                // stays null. hr comes from SetAttributeNode whatever the query returns.
                old->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(replaced));
                old->Release();
            }
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed) override
    {
        return ops::RemoveAttributeNode(XmlNode(), attribute, removed);
    }
    HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR tagName, IXMLDOMNodeList** elements) override
    {
        return ops::GetElementsByTagName(this, tagName, elements);
    }
    HRESULT STDMETHODCALLTYPE normalize() override { return ops::Normalize(XmlNode()); }

protected:
    bool Supports(REFIID iid) const override { return IsEqualIID(iid, IID_IXMLDOMElement); }
};

class Attribute final : public ChildNode<IXMLDOMAttribute> {
public:
    using ChildNode::ChildNode;

    HRESULT STDMETHODCALLTYPE get_name(BSTR* name) override { return ReturnText(QualifiedName(XmlNode()), name); }
    // value reads and writes through the same ops as nodeValue, so both names act alike on an
    // attribute.
    HRESULT STDMETHODCALLTYPE get_value(VARIANT* value) override { return ops::GetNodeValue(XmlNode(), value); }
    HRESULT STDMETHODCALLTYPE put_value(VARIANT value) override { return ops::PutNodeValue(XmlNode(), value); }

protected:
    bool Supports(REFIID iid) const override { return IsEqualIID(iid, IID_IXMLDOMAttribute); }
};

template <class I> class CharacterData : public ChildNode<I> {
public:
    using ChildNode<I>::ChildNode;

    // Text, CDATA and comment objects share these four; each final class still lists its own
    // interfaces in Supports.
    HRESULT STDMETHODCALLTYPE get_data(BSTR* data) override { return ops::GetData(this->XmlNode(), data); }
    HRESULT STDMETHODCALLTYPE put_data(BSTR data) override { return ops::PutData(this->XmlNode(), data); }
    HRESULT STDMETHODCALLTYPE get_length(LONG* length) override { return ops::GetLength(this->XmlNode(), length); }
    HRESULT STDMETHODCALLTYPE appendData(BSTR data) override { return ops::AppendData(this->XmlNode(), data); }
};

class Text final : public CharacterData<IXMLDOMText> {
public:
    using CharacterData::CharacterData;

protected:
    bool Supports(REFIID iid) const override
    {
        return IsEqualIID(iid, IID_IXMLDOMCharacterData) || IsEqualIID(iid, IID_IXMLDOMText);
    }
};

class CDataSection final : public CharacterData<IXMLDOMCDATASection> {
public:
    using CharacterData::CharacterData;

protected:
    bool Supports(REFIID iid) const override
    {
        // A CDATA section also answers IXMLDOMText and IXMLDOMCharacterData, so callers that
        // handle text can take it as text.
        return IsEqualIID(iid, IID_IXMLDOMCharacterData) || IsEqualIID(iid, IID_IXMLDOMText) ||
               IsEqualIID(iid, IID_IXMLDOMCDATASection);
    }
};

class Comment final : public CharacterData<IXMLDOMComment> {
public:
    using CharacterData::CharacterData;

protected:
    bool Supports(REFIID iid) const override
    {
        return IsEqualIID(iid, IID_IXMLDOMCharacterData) || IsEqualIID(iid, IID_IXMLDOMComment);
    }
};

class ProcessingInstruction final : public ChildNode<IXMLDOMProcessingInstruction> {
public:
    using ChildNode::ChildNode;

    HRESULT STDMETHODCALLTYPE get_target(BSTR* target) override { return ReturnText(S(XmlNode()->name), target); }
    // The data of a processing instruction goes through the same ops as character data.
    HRESULT STDMETHODCALLTYPE get_data(BSTR* data) override { return ops::GetData(XmlNode(), data); }
    HRESULT STDMETHODCALLTYPE put_data(BSTR data) override { return ops::PutData(XmlNode(), data); }

protected:
    bool Supports(REFIID iid) const override { return IsEqualIID(iid, IID_IXMLDOMProcessingInstruction); }
};

class Fragment final : public ChildNode<IXMLDOMDocumentFragment> {
public:
    using ChildNode::ChildNode;

protected:
    bool Supports(REFIID iid) const override { return IsEqualIID(iid, IID_IXMLDOMDocumentFragment); }
};

// Document types and anything else a tree may hold.
class OtherNode final : public ChildNode<IXMLDOMNode> {
public:
    using ChildNode::ChildNode;
};

template <class T> INodeInternal* Make(xmlNodePtr node, DomDocument* owner)
{
    // nothrow new gives null when allocation fails, which WrapNode turns into E_OUTOFMEMORY; the
    // cast picks the INodeInternal base.
    return static_cast<INodeInternal*>(new (std::nothrow) T(node, owner));
}

}  // namespace

HRESULT WrapNode(xmlNodePtr node, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // A null node is not an error: the result is S_FALSE with *object left null.
    if (!node)
        return S_FALSE;
    // An existing object is reused through _private, so a libxml2 node keeps one object; its
    // QueryInterface adds the caller's reference.
    if (node->_private)
        return static_cast<INodeInternal*>(node->_private)->QueryInterface(iid, object);
    DomDocument* owner = OwnerOf(node);
    INodeInternal* made = nullptr;
    switch (node->type) {
    case XML_DOCUMENT_NODE:
        // The document node gets no ChildNode object; the owning document object answers for it.
        return owner->QueryInterface(iid, object);
    case XML_ELEMENT_NODE:
        made = Make<Element>(node, owner);
        break;
    case XML_ATTRIBUTE_NODE:
        made = Make<Attribute>(node, owner);
        break;
    case XML_TEXT_NODE:
        made = Make<Text>(node, owner);
        break;
    case XML_CDATA_SECTION_NODE:
        made = Make<CDataSection>(node, owner);
        break;
    case XML_COMMENT_NODE:
        made = Make<Comment>(node, owner);
        break;
    case XML_PI_NODE:
        made = Make<ProcessingInstruction>(node, owner);
        break;
    case XML_DOCUMENT_FRAG_NODE:
        made = Make<Fragment>(node, owner);
        break;
    // Every other node type, DTDs included, gets an object that answers only the base interfaces.
    default:
        made = Make<OtherNode>(node, owner);
        break;
    }
    if (!made)
        return E_OUTOFMEMORY;
    // A new object starts at 1. A successful query raises the count to 2, and the Release below
    // leaves 1, held by the caller. A failed query lets the count fall to 0.
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();  // the object lives on through the reference handed out, or goes
    return hr;
}

}  // namespace tessel::platform::xmldom
