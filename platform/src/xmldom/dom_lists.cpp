// Node lists and attribute maps.
#include "xmldom/dom_lists.h"

#include <new>

#include "xmldom/dom_object.h"
#include "xmldom/dom_tree.h"
#include "xmldom/node_ops.h"

namespace tessel::platform::xmldom {
namespace {

// The cursor of nextNode and reset, over the list's get_item.
template <class I> class Indexed : public SimpleObject<I> {
public:
    // The cursor reads entries through the list's own get_item, so one cursor serves the fixed
    // NodeList and the live ChildList and AttributeMap. It moves only on S_OK. Past the end,
    // get_item gives S_FALSE and the cursor stays put, so each later call also gives S_FALSE until
    // reset. Example: over three entries, the calls return items 0, 1 and 2, then S_FALSE with the
    // cursor still at 3.
    HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** node) override
    {
        const HRESULT hr = this->get_item(cursor_, node);
        if (hr == S_OK)
            ++cursor_;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE reset() override
    {
        cursor_ = 0;
        return S_OK;
    }

private:
    // Every nextNode call on this list object shares this position, so two callers walking one
    // list move the same cursor.
    LONG cursor_ = 0;
};

// The entry at `index` of a libxml2 sibling chain (children or attributes), or null.
template <class P> P Nth(P first, LONG index)
{
    // A negative index gives null without walking. An index at or past the chain's length runs off
    // the end and also gives null. Example: Nth(a, 2) over a→b→c steps twice and returns c.
    if (index < 0)
        return nullptr;
    for (; first && index > 0; --index)
        first = first->next;
    return first;
}

// Counts by walking next pointers, so the cost grows with the chain; a null first gives a length
// of 0.
template <class P> HRESULT CountChain(P first, LONG* length)
{
    if (!length)
        return E_POINTER;
    *length = 0;
    for (; first; first = first->next)
        ++*length;
    return S_OK;
}

// A selection: the node objects are taken when the list is made, so the
// nodes stay valid whatever happens to the tree afterwards.
class NodeList final : public Indexed<IXMLDOMNodeList> {
public:
    ~NodeList() override
    {
        // Gives back the reference each entry received from Wrap in Fill.
        for (IXMLDOMNode* node : nodes_)
            node->Release();
    }

    // Wraps every libxml2 node at once and stops at the first Wrap that fails. Objects already
    // stored stay in nodes_ and go away with the list.
    HRESULT Fill(const std::vector<xmlNodePtr>& nodes)
    {
        nodes_.reserve(nodes.size());
        for (xmlNodePtr node : nodes) {
            IXMLDOMNode* object = nullptr;
            const HRESULT hr = Wrap(node, &object);
            if (FAILED(hr))
                return hr;
            nodes_.push_back(object);
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** node) override
    {
        if (!node)
            return E_POINTER;
        *node = nullptr;
        // The negative test comes first so that the cast to size_t cannot turn -1 into a huge
        // index. An index out of range gives S_FALSE with *node left null.
        if (index < 0 || static_cast<size_t>(index) >= nodes_.size())
            return S_FALSE;
        *node = nodes_[index];
        (*node)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_length(LONG* length) override
    {
        if (!length)
            return E_POINTER;
        *length = static_cast<LONG>(nodes_.size());
        return S_OK;
    }

private:
    std::vector<IXMLDOMNode*> nodes_;
};

// The children of a node, read afresh at each call.
class ChildList final : public Indexed<IXMLDOMNodeList> {
public:
    // The reference on the parent's object keeps it, and so XmlNode(), usable for the list's whole
    // life; parent must not be null.
    explicit ChildList(INodeInternal* parent) : parent_(parent) { parent_->AddRef(); }
    ~ChildList() override { parent_->Release(); }

    HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** node) override
    {
        if (!node)
            return E_POINTER;
        *node = nullptr;
        // Nothing is cached: each call walks from the first child, so inserts and removals between
        // calls shift which node an index names. An index past the end hands Nth's null to Wrap.
        return Wrap(Nth(Children(), index), node);
    }
    HRESULT STDMETHODCALLTYPE get_length(LONG* length) override { return CountChain(Children(), length); }

private:
    xmlNodePtr Children()
    {
        xmlNodePtr parent = parent_->XmlNode();
        // A DTD node or an entity-reference node shows no children through this list, which then
        // reports a length of 0.
        if (parent->type == XML_DTD_NODE || parent->type == XML_ENTITY_REF_NODE)
            return nullptr;
        return parent->children;
    }

    INodeInternal* parent_;
};

// The attributes of an element, read afresh at each call.
class AttributeMap final : public Indexed<IXMLDOMNamedNodeMap> {
public:
    explicit AttributeMap(INodeInternal* element) : element_(element) { element_->AddRef(); }
    ~AttributeMap() override { element_->Release(); }

    HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** node) override
    {
        if (!node)
            return E_POINTER;
        *node = nullptr;
        // The BSTR name is converted to UTF-8 and looked up afresh on each call.
        return Wrap(reinterpret_cast<xmlNodePtr>(FindAttribute(Element(), Utf8Of(name))), node);
    }
    HRESULT STDMETHODCALLTYPE setNamedItem(IXMLDOMNode* node, IXMLDOMNode** added) override
    {
        if (added)
            *added = nullptr;
        // Null is passed for the replaced-node output, so an attribute that the new one displaces
        // is not handed back here. *added receives the very node that was passed in, with a
        // reference of its own.
        const HRESULT hr = ops::SetAttributeNode(Element(), node, nullptr);
        if (FAILED(hr) || !added)
            return hr;
        node->AddRef();
        *added = node;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE removeNamedItem(BSTR name, IXMLDOMNode** removed) override
    {
        if (removed)
            *removed = nullptr;
        xmlNodePtr attribute = reinterpret_cast<xmlNodePtr>(FindAttribute(Element(), Utf8Of(name)));
        // An unknown name gives S_FALSE and leaves the element unchanged.
        if (!attribute)
            return S_FALSE;
        Unlink(attribute);
        HRESULT hr = S_OK;
        if (removed)
            hr = Wrap(attribute, removed);
        // This runs after Wrap, so when removed was asked for, the attribute already has the
        // object that was handed out.
        DropIfUnreferenced(attribute);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** node) override
    {
        if (!node)
            return E_POINTER;
        *node = nullptr;
        // libxml2 gives an attribute the same leading fields as a node, so the attribute chain can
        // be walked and passed on as xmlNodePtr.
        return Wrap(reinterpret_cast<xmlNodePtr>(Nth(Element()->properties, index)), node);
    }
    HRESULT STDMETHODCALLTYPE get_length(LONG* length) override { return CountChain(Element()->properties, length); }

private:
    xmlNodePtr Element() { return element_->XmlNode(); }

    INodeInternal* element_;
};

}  // namespace

HRESULT CreateNodeList(const std::vector<xmlNodePtr>& nodes, IXMLDOMNodeList** list)
{
    *list = nullptr;
    auto* made = new (std::nothrow) NodeList;
    if (!made)
        return E_OUTOFMEMORY;
    // A failing Fill leaves some node objects in the list. Releasing the list instead of returning
    // it means the caller never sees a half-filled list, and *list stays null.
    const HRESULT hr = made->Fill(nodes);
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    *list = made;
    return S_OK;
}

HRESULT CreateChildList(INodeInternal* parent, IXMLDOMNodeList** list)
{
    *list = new (std::nothrow) ChildList(parent);
    return *list ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateAttributeMap(INodeInternal* element, IXMLDOMNamedNodeMap** map)
{
    *map = new (std::nothrow) AttributeMap(element);
    return *map ? S_OK : E_OUTOFMEMORY;
}

}  // namespace tessel::platform::xmldom
