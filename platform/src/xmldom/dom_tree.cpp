// Tree changes that keep the DOM objects' ownership straight.
#include "xmldom/dom_tree.h"

#include <cstring>
#include <vector>

#include "xmldom/dom_document.h"

namespace tessel::platform::xmldom {
namespace {

// The node kinds that can take children other than text, as CheckInsert uses it.
bool IsElementLike(xmlNodePtr node)
{
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_FRAG_NODE || node->type == XML_DOCUMENT_NODE;
}

bool SameText(const xmlChar* a, const xmlChar* b)
{
    return xmlStrEqual(a, b) != 0;
}

// Keeps every namespace that the subtree under `root` refers to declared on
// the subtree or above it: a reference found nowhere in scope is pointed at
// an equal declaration in scope, or declared anew on `root`.
class NamespaceFixer {
public:
    // Gathers the declarations of all ancestor elements, each inserted at the front while walking
    // up. Outer elements therefore come before inner ones, and a reverse search finds the nearest
    // declaration first.
    explicit NamespaceFixer(xmlNodePtr root) : root_(root)
    {
        for (xmlNodePtr up = root->parent; up && up->type == XML_ELEMENT_NODE; up = up->parent) {
            for (xmlNsPtr ns = up->nsDef; ns; ns = ns->next)
                scope_.insert(scope_.begin(), ns);
        }
    }

    void Run() { Visit(root_); }

private:
    // An element's own declarations are pushed before its references are fixed and popped on
    // return, so siblings never see each other's declarations. Non-element nodes hold no namespace
    // references here and are skipped.
    void Visit(xmlNodePtr node)
    {
        if (node->type != XML_ELEMENT_NODE)
            return;
        const size_t mark = scope_.size();
        for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
            scope_.push_back(ns);
        node->ns = Fix(node, node->ns);
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
            attribute->ns = Fix(node, attribute->ns);
        for (xmlNodePtr child = node->children; child; child = child->next)
            Visit(child);
        scope_.resize(mark);
    }

    // The reference is kept if it is already in scope. The reserved xml prefix is pointed at the
    // document's declaration. Otherwise an in-scope declaration with the same prefix and URI is
    // reused, nearest first. Failing that, a new declaration is made on root_. If that prefix is
    // already taken there, ns0 to ns999 are tried, and if all fail the reference is cleared to
    // null.
    xmlNsPtr Fix(xmlNodePtr node, xmlNsPtr ns)
    {
        if (!ns)
            return nullptr;
        for (xmlNsPtr known : scope_) {
            if (known == ns)
                return ns;
        }
        if (ns->prefix && strcmp(reinterpret_cast<const char*>(ns->prefix), "xml") == 0)
            return xmlSearchNs(node->doc, node, BAD_CAST "xml");
        for (auto it = scope_.rbegin(); it != scope_.rend(); ++it) {
            if (SameText((*it)->prefix, ns->prefix) && SameText((*it)->href, ns->href))
                return *it;
        }
        xmlNsPtr declared = xmlNewNs(root_, ns->href, ns->prefix);
        for (int n = 0; !declared && n < 1000; ++n) {
            const std::string prefix = "ns" + std::to_string(n);
            declared = xmlNewNs(root_, ns->href, X(prefix));
        }
        // The new declaration lives on root_, the outermost element visited, so putting it at the
        // front of scope_ makes it visible to every later visit.
        if (declared)
            scope_.insert(scope_.begin(), declared);
        return declared;
    }

    xmlNodePtr root_;
    std::vector<xmlNsPtr> scope_;
};

// A fragment holds no declarations itself, so each of its child elements is fixed as a root of its
// own; other node kinds need nothing.
void FixNamespaces(xmlNodePtr root)
{
    if (root->type == XML_ELEMENT_NODE) {
        NamespaceFixer(root).Run();
    } else if (root->type == XML_DOCUMENT_FRAG_NODE) {
        for (xmlNodePtr child = root->children; child; child = child->next)
            FixNamespaces(child);
    }
}

// Tells every node object of a subtree that moved to another document object.
void MoveObjects(xmlNodePtr node, DomDocument* owner)
{
    // A node's _private holds its DOM object once one has been made; nodes without one are only
    // walked through.
    if (node->_private)
        static_cast<INodeInternal*>(node->_private)->MoveTo(owner);
    if (node->type == XML_ELEMENT_NODE) {
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
            MoveObjects(reinterpret_cast<xmlNodePtr>(attribute), owner);
    }
    // The children of DTDs and entity references are not walked, the same rule HasNodeObjects
    // uses.
    if (node->type != XML_DTD_NODE && node->type != XML_ENTITY_REF_NODE) {
        for (xmlNodePtr child = node->children; child; child = child->next)
            MoveObjects(child, owner);
    }
}

// Brings a detached node into the document of `target` before it is linked there.
void Receive(xmlNodePtr target, xmlNodePtr node)
{
    // The node must be on its current owner's detached list and leaves it here. The tree's doc
    // pointers and objects change only when the target belongs to another document.
    DomDocument* from = OwnerOf(node);
    from->RemoveDetached(node);
    if (node->doc != target->doc) {
        xmlSetTreeDoc(node, target->doc);
        MoveObjects(node, OwnerOf(target));
    }
}

}  // namespace

// Relies on the node's doc being set and on the document node carrying its internal object in
// _private.
DomDocument* OwnerOf(xmlNodePtr node)
{
    return static_cast<INodeInternal*>(node->doc->_private)->Owner();
}

xmlNodePtr RootOf(xmlNodePtr node)
{
    while (node->parent)
        node = node->parent;
    return node;
}

// True when the node, one of its attributes or a descendant outside DTD and entity-reference
// content has a DOM object, which means the subtree must not be freed.
bool HasNodeObjects(xmlNodePtr root)
{
    if (root->_private)
        return true;
    if (root->type == XML_ELEMENT_NODE) {
        for (xmlAttrPtr attribute = root->properties; attribute; attribute = attribute->next) {
            if (HasNodeObjects(reinterpret_cast<xmlNodePtr>(attribute)))
                return true;
        }
    }
    if (root->type != XML_DTD_NODE && root->type != XML_ENTITY_REF_NODE) {
        for (xmlNodePtr child = root->children; child; child = child->next) {
            if (HasNodeObjects(child))
                return true;
        }
    }
    return false;
}

// A detached attribute keeps its namespace through a private copy that the owner keeps alive,
// since the declaration it used stays on the old element; the xml prefix is left as it is. Any
// other node has its declarations rebuilt by FixNamespaces after unlinking, once it is out of the
// old scope. Every unlinked node goes on the owner's detached list.
void Unlink(xmlNodePtr node)
{
    DomDocument* owner = OwnerOf(node);
    if (node->type == XML_ATTRIBUTE_NODE) {
        xmlNsPtr ns = node->ns;
        if (ns && !(ns->prefix && strcmp(reinterpret_cast<const char*>(ns->prefix), "xml") == 0)) {
            xmlNsPtr copy = xmlNewNs(nullptr, ns->href, ns->prefix);
            owner->KeepNamespace(copy);
            node->ns = copy;
        }
        xmlUnlinkNode(node);
    } else {
        xmlUnlinkNode(node);
        FixNamespaces(node);
    }
    owner->AddDetached(node);
}

// After the doc pointers change, an attribute needs only its xml namespace looked up again in the
// new document; any other tree has its namespace references repaired.
void Rehome(xmlNodePtr root, xmlDocPtr doc)
{
    xmlSetTreeDoc(root, doc);
    if (root->type == XML_ATTRIBUTE_NODE) {
        if (root->ns && root->ns->prefix && strcmp(reinterpret_cast<const char*>(root->ns->prefix), "xml") == 0)
            root->ns = xmlSearchNs(doc, root, BAD_CAST "xml");
    } else {
        FixNamespaces(root);
    }
}

// Frees the node only when it has no parent, is on its owner's detached list and no DOM object
// points into it; otherwise the node stays for the owner.
void DropIfUnreferenced(xmlNodePtr root)
{
    DomDocument* owner = OwnerOf(root);
    if (root->parent || !owner->IsDetached(root) || HasNodeObjects(root))
        return;
    owner->RemoveDetached(root);
    xmlFreeNode(root);
}

// Splices the node in before `before`, or at the end when that is null, overwriting the node's own
// links. For children A, B with before = B, the order becomes A, node, B.
void LinkBefore(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before)
{
    node->parent = parent;
    node->next = before;
    node->prev = before ? before->prev : parent->last;
    if (node->prev)
        node->prev->next = node;
    else
        parent->children = node;
    if (before)
        before->prev = node;
    else
        parent->last = node;
}

// Receive comes first so the node's document matches the parent's; namespaces are fixed after
// linking so the parent's declarations are in scope.
void LinkChild(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before)
{
    Receive(parent, node);
    LinkBefore(parent, node, before);
    FixNamespaces(node);
}

// A replacing attribute takes the replaced one's position in front of its former next sibling;
// otherwise it is appended. `last` is found after Unlink, so a replaced attribute is no longer
// counted.
void LinkAttribute(xmlNodePtr element, xmlNodePtr attribute, xmlNodePtr replaced)
{
    auto* attr = reinterpret_cast<xmlAttrPtr>(attribute);
    xmlAttrPtr following = nullptr;
    if (replaced) {
        following = reinterpret_cast<xmlAttrPtr>(replaced)->next;
        Unlink(replaced);
    }
    Receive(element, attribute);
    xmlAttrPtr last = element->properties;
    while (last && last->next)
        last = last->next;
    attr->parent = element;
    attr->next = following;
    attr->prev = following ? following->prev : last;
    if (attr->prev)
        attr->prev->next = attr;
    else
        element->properties = attr;
    if (following)
        following->prev = attr;
    // Only an attribute with a namespace can need the element's scope repaired.
    if (attr->ns)
        FixNamespaces(element);
}

// `leaving` is a child about to be removed by a replace, so it is ignored when counting document
// elements and finding the first child. A fragment passes only if every child does.
HRESULT CheckInsert(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before, xmlNodePtr leaving)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        break;
    case XML_DOCUMENT_FRAG_NODE:
        for (xmlNodePtr child = node->children; child; child = child->next) {
            const HRESULT hr = CheckInsert(parent, child, before, leaving);
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    default:  // attributes, documents, document types
        return E_FAIL;
    }
    if (parent->type == XML_ATTRIBUTE_NODE) {
        if (node->type != XML_TEXT_NODE)
            return E_FAIL;
    } else if (!IsElementLike(parent)) {
        return E_FAIL;
    }
    // Walks up from parent, so inserting an element under its own grandchild fails.
    for (xmlNodePtr up = parent; up; up = up->parent) {
        if (up == node)
            return E_FAIL;  // a node cannot go below itself
    }
    if (parent->type == XML_DOCUMENT_NODE) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            return E_FAIL;
        for (xmlNodePtr child = parent->children; child; child = child->next) {
            if (child != node && child != leaving && child->type == XML_ELEMENT_NODE && node->type == XML_ELEMENT_NODE)
                return E_FAIL;  // one document element only
        }
        // The declaration comes first and nothing goes before it.
        xmlNodePtr first = parent->children;
        while (first && (first == node || first == leaving))
            first = first->next;
        // With document children [declaration, root], a declaration may go only at the front, and
        // nothing may go before the existing declaration unless that declaration is leaving.
        if (IsXmlDeclaration(node) && before != first)
            return E_FAIL;
        if (before && before == first && IsXmlDeclaration(first) && first != leaving)
            return E_FAIL;
    } else if (IsXmlDeclaration(node)) {
        return E_FAIL;
    }
    return S_OK;
}

// Each child is unlinked and freed unless a DOM object still refers to it; empty text leaves no
// children at all rather than an empty text node.
void ReplaceChildrenWithText(xmlNodePtr node, const std::string& utf8)
{
    while (xmlNodePtr child = node->children) {
        Unlink(child);
        DropIfUnreferenced(child);
    }
    if (!utf8.empty()) {
        // Adopt puts the new text on the detached list, which Receive in LinkChild expects to take
        // it off again.
        xmlNodePtr text = Adopt(xmlNewDocText(node->doc, X(utf8)));
        LinkChild(node, text, nullptr);
    }
}

// Matches the name as written, prefix and local part, not the namespace URI.
xmlAttrPtr FindAttribute(xmlNodePtr element, const std::string& qualifiedName)
{
    if (!element || element->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        if (QualifiedName(reinterpret_cast<xmlNodePtr>(attribute)) == qualifiedName)
            return attribute;
    }
    return nullptr;
}

bool IsNamespaceDeclarationName(const std::string& qualifiedName)
{
    return qualifiedName == "xmlns" || qualifiedName.compare(0, 6, "xmlns:") == 0;
}

xmlNsPtr FindNamespaceDeclaration(xmlNodePtr element, const std::string& qualifiedName)
{
    if (!element || element->type != XML_ELEMENT_NODE || !IsNamespaceDeclarationName(qualifiedName))
        return nullptr;
    // "xmlns" finds the default declaration, and "xmlns:x" finds the declaration with prefix "x".
    const std::string prefix = qualifiedName.size() > 6 ? qualifiedName.substr(6) : std::string();
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        if (prefix.empty() ? !ns->prefix : (ns->prefix && S(ns->prefix) == prefix))
            return ns;
    }
    return nullptr;
}

// Each newly created node starts on its document's detached list, which Receive requires when the
// node is later linked; null passes through unchanged.
xmlNodePtr Adopt(xmlNodePtr created)
{
    if (created)
        OwnerOf(created)->AddDetached(created);
    return created;
}

}  // namespace tessel::platform::xmldom
