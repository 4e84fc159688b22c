// The members of XmlDocHelperT, for the files that instantiate it.
#pragma once

#include "engine/util/XmlDocHelperT.h"
#include "win/com.h"

namespace xml_doc_helper {

constexpr DWORD kNotFound = ERROR_NOT_FOUND;

inline _bstr_t Bstr(const CString& text)
{
    return _bstr_t(text.GetString());
}

inline CString Text(const _bstr_t& text)
{
    return CString(static_cast<const wchar_t*>(text));
}

// The document that owns a node; a document owns itself.
inline IXMLDOMDocumentPtr OwnerOf(IXMLDOMNodePtr node)
{
    // A document node has no owner document, so the node itself is converted to the document
    // interface. Elements and attributes created through this owner belong to the same document as
    // the node they join.
    IXMLDOMDocumentPtr owner = node->GetownerDocument();
    return owner ? owner : IXMLDOMDocumentPtr(node);
}

inline IXMLDOMDocumentPtr NewDocument()
{
    IXMLDOMDocumentPtr document;
    // A failure is raised through _com_issue_error on both sides. Under non-throwing rules, the
    // Guarded step that calls this turns it into 1168.
    const HRESULT hr = document.CreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL);
    if (FAILED(hr))
        _com_issue_error(hr);
    // Synchronous mode makes loadXML finish parsing before it returns, so its result can be read
    // at once.
    document->Putasync(VARIANT_FALSE);
    return document;
}

}  // namespace xml_doc_helper

template <class Rules>
template <class Result, class Step>
Result XmlDocHelperT<Rules>::Guarded(Result failure, Step step)
{
    // The flag is tested with if constexpr, so the engine's instantiation has no try block and
    // never uses failure. Result is taken from the failure argument: Guarded(false, ...) answers
    // bool, so the step must return something convertible to it.
    if constexpr (Rules::kComErrorsPass) {
        (void)failure;
        return step();
    } else {
        try {
            return step();
        } catch (const _com_error&) {
            return failure;
        }
    }
}

template <class Rules> XmlDocHelperT<Rules>::XmlDocHelperT(const CString& source, bool isFile) : m_fileMode(isFile)
{
    using namespace xml_doc_helper;
    // S_OK and S_FALSE (already initialised in this apartment) both need a matching
    // CoUninitialize, so m_uninitialize stays true for them.
    if (CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE) == RPC_E_CHANGED_MODE)
        m_uninitialize = false;  // the thread is in another apartment already; not ours to end
    // Without a document, m_loaded stays false and m_source stays empty.
    if (FAILED(m_document.CreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL)))
        return;
    m_document->Putasync(VARIANT_FALSE);
    m_source = source;
    // Under the engine's rules, a file-mode source that does not load as a path is handed to
    // loadXML unchanged, so markup passed with isFile true still loads. When
    // kFileFallsBackToMarkup is false, the failed load ends it.
    m_loaded = Guarded(false, [&] {
        if (m_fileMode) {
            if (m_document->load(_variant_t(m_source.GetString())) == VARIANT_TRUE)
                return true;
            // A path is never markup on TesselApp's side.
            if (!Rules::kFileFallsBackToMarkup)
                return false;
        }
        return m_document->loadXML(Bstr(m_source)) == VARIANT_TRUE;
    });
}

template <class Rules> XmlDocHelperT<Rules>::~XmlDocHelperT()
{
    // The document is released before CoUninitialize, so no COM object outlives the apartment it
    // was created in.
    m_document = nullptr;
    if (m_uninitialize)
        CoUninitialize();
}

template <class Rules> DWORD XmlDocHelperT<Rules>::GetNodeText(IXMLDOMNodePtr node, CString& text)
{
    // A null node answers 1168 without any DOM call; Gettext gives the text of the node and all
    // its descendants.
    return Guarded(xml_doc_helper::kNotFound, [&]() -> DWORD {
        if (!node)
            return xml_doc_helper::kNotFound;
        text = xml_doc_helper::Text(node->Gettext());
        return 0;
    });
}

// Unguarded; its callers wrap it in Guarded. The map is not cleared, so earlier entries survive
// and equal names are overwritten. A node type without attributes gives a null map, and an element
// without any gives count 0; both answer 1168.
template <class Rules> DWORD XmlDocHelperT<Rules>::Attributes(IXMLDOMNodePtr node, XmlAttributeMap& attributes)
{
    using namespace xml_doc_helper;
    if (!node)
        return kNotFound;
    IXMLDOMNamedNodeMapPtr all = node->Getattributes();
    if (!all)
        return kNotFound;
    const LONG count = all->Getlength();
    if (count <= 0)
        return kNotFound;
    for (LONG i = 0; i < count; ++i) {
        IXMLDOMNodePtr attribute = all->Getitem(i);
        attributes[Text(attribute->GetnodeName())] = Text(attribute->Gettext());
    }
    return 0;
}

template <class Rules> DWORD XmlDocHelperT<Rules>::NodeAttributes(IXMLDOMNodePtr node, XmlAttributeMap& attributes)
{
    return Guarded(xml_doc_helper::kNotFound, [&] { return Attributes(node, attributes); });
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::GetAttribute(IXMLDOMNodePtr node, const CString& name, CString& value)
{
    return Guarded(xml_doc_helper::kNotFound, [&]() -> DWORD {
        XmlAttributeMap attributes;
        const DWORD result = Attributes(node, attributes);
        // Attributes answers 1168 for an element with no attributes, so that case and a missing
        // name give the same answer.
        if (result != 0)
            return result;
        const auto found = attributes.find(name);
        if (found == attributes.end())
            return xml_doc_helper::kNotFound;
        value = found->second;
        return 0;
    });
}

// Three cases. File mode with an empty path saves over m_source. Any non-empty path saves there
// and leaves m_source as it was, so a later save without a path still goes to the source. Text
// mode with an empty path answers false without a DOM call.
template <class Rules> bool XmlDocHelperT<Rules>::Save(CString path)
{
    return Guarded(false, [&] {
        if (m_fileMode && path.IsEmpty())
            return m_document->save(_variant_t(m_source.GetString())) == S_OK;
        if (!path.IsEmpty())
            return m_document->save(_variant_t(path.GetString())) == S_OK;
        return false;
    });
}

// Unguarded; callers guard it. A null answer means nothing matched.
template <class Rules> IXMLDOMNodePtr XmlDocHelperT<Rules>::SelectSingle(const CString& xpath)
{
    return m_document->selectSingleNode(xml_doc_helper::Bstr(xpath));
}

template <class Rules> IXMLDOMNodePtr XmlDocHelperT<Rules>::SelectFirst(const CString& xpath)
{
    // Takes item 0 of the full node list; an empty list answers null.
    IXMLDOMNodeListPtr nodes = m_document->selectNodes(xml_doc_helper::Bstr(xpath));
    return nodes ? nodes->Getitem(0) : IXMLDOMNodePtr();
}

template <class Rules> DWORD XmlDocHelperT<Rules>::RemoveNode(IXMLDOMNodePtr node)
{
    return Guarded(xml_doc_helper::kNotFound, [&]() -> DWORD {
        if (!node)
            return xml_doc_helper::kNotFound;
        // The node is removed through its parent, so a node without one, such as the document
        // itself, answers 1168.
        IXMLDOMNodePtr parent = node->GetparentNode();
        if (!parent)
            return xml_doc_helper::kNotFound;
        parent->removeChild(node);
        return 0;
    });
}

template <class Rules> DWORD XmlDocHelperT<Rules>::RemoveByPath(const CString& xpath)
{
    // The lookup runs inside the guard too. A path that matches nothing reaches RemoveNode as a
    // null node and answers 1168.
    return Guarded(xml_doc_helper::kNotFound, [&] { return RemoveNode(SelectSingle(xpath)); });
}

template <class Rules> bool XmlDocHelperT<Rules>::HasNodes(const CString& xpath)
{
    return Guarded(false, [&] {
        IXMLDOMNodeListPtr nodes = m_document->selectNodes(xml_doc_helper::Bstr(xpath));
        // False when nothing matches, and also, under non-throwing rules, when the select itself
        // fails.
        return nodes && nodes->Getlength() > 0;
    });
}

template <class Rules> DWORD XmlDocHelperT<Rules>::TextByPath(const CString& xpath, CString& text)
{
    // With no match, SelectFirst answers null and GetNodeText answers 1168, leaving text
    // unchanged.
    return Guarded(xml_doc_helper::kNotFound, [&] { return GetNodeText(SelectFirst(xpath), text); });
}

template <class Rules> DWORD XmlDocHelperT<Rules>::SetNodeText(IXMLDOMNodePtr node, const CString& text)
{
    return Guarded(xml_doc_helper::kNotFound, [&]() -> DWORD {
        if (!node)
            return xml_doc_helper::kNotFound;
        // Setting text replaces all of the node's children with a single text node.
        node->Puttext(xml_doc_helper::Bstr(text));
        return 0;
    });
}

template <class Rules> DWORD XmlDocHelperT<Rules>::SetTextByPath(const CString& xpath, const CString& text)
{
    return Guarded(xml_doc_helper::kNotFound, [&] { return SetNodeText(SelectFirst(xpath), text); });
}

template <class Rules> DWORD XmlDocHelperT<Rules>::GetInnerXml(IXMLDOMNodePtr node, CString& xml)
{
    return Guarded(xml_doc_helper::kNotFound, [&]() -> DWORD {
        if (!node)
            return xml_doc_helper::kNotFound;
        bool any = false;
        // xml is appended to, not cleared, so callers that want only this node's markup pass it in
        // empty. Example: <a><b/>x</a> appends "<b/>x"; text and comment children count as
        // children.
        for (IXMLDOMNodePtr child = node->GetfirstChild(); child; child = child->GetnextSibling()) {
            xml += xml_doc_helper::Text(child->Getxml());
            any = true;
        }
        return any ? 0 : xml_doc_helper::kNotFound;
    });
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::SetAttributesOf(IXMLDOMNodePtr node, const XmlAttributeMap& attributes, bool overwrite)
{
    using namespace xml_doc_helper;
    if (!node)
        return kNotFound;
    IXMLDOMNamedNodeMapPtr all = node->Getattributes();
    if (!all)
        return kNotFound;
    // The owner document creates each attribute so that setNamedItem accepts it; setNamedItem
    // replaces an attribute of the same name.
    IXMLDOMDocumentPtr owner = OwnerOf(node);
    bool any = false;
    for (const auto& [name, value] : attributes) {
        // Example: a node with id="1" and the map {id: 2, name: x} with overwrite false skips id,
        // adds name and answers 0. An empty map, or one whose names all exist without overwrite,
        // answers 1168.
        if (all->getNamedItem(Bstr(name)) && !overwrite)
            continue;
        IXMLDOMAttributePtr attribute = owner->createAttribute(Bstr(name));
        attribute->Putvalue(_variant_t(value.GetString()));
        all->setNamedItem(attribute);
        any = true;
    }
    return any ? 0 : kNotFound;
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::SetAttributes(IXMLDOMNodePtr node, const XmlAttributeMap& attributes, bool overwrite)
{
    return Guarded(xml_doc_helper::kNotFound, [&] { return SetAttributesOf(node, attributes, overwrite); });
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::SetAttributesByPathImpl(const CString& xpath, const XmlAttributeMap& attributes,
                                                    bool overwrite)
{
    // A path that matches nothing gives a null node, which SetAttributesOf answers with 1168.
    return Guarded(xml_doc_helper::kNotFound,
                   [&] { return SetAttributesOf(SelectSingle(xpath), attributes, overwrite); });
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::SetAttribute(IXMLDOMNodePtr node, const CString& name, const CString& value)
{
    return SetAttributes(node, {{name, value}}, true);
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::UpdateAttributesOf(IXMLDOMNodePtr node, const XmlAttributeMap& attributes)
{
    using namespace xml_doc_helper;
    if (!node)
        return kNotFound;
    IXMLDOMNamedNodeMapPtr all = node->Getattributes();
    if (!all)
        return kNotFound;
    bool any = false;
    const LONG count = all->Getlength();
    // Each existing attribute is looked up in the map, so map names the node lacks are ignored.
    // Example: a node with a="1" and the map {a: 2, b: 3}: a becomes 2, b is not added, the answer
    // is 0; the map {b: 3} alone answers 1168.
    for (LONG i = 0; i < count; ++i) {
        IXMLDOMNodePtr attribute = all->Getitem(i);
        const auto wanted = attributes.find(Text(attribute->GetnodeName()));
        if (wanted == attributes.end())
            continue;
        attribute->Puttext(Bstr(wanted->second));
        any = true;
    }
    return any ? 0 : kNotFound;
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::UpdateAttributes(IXMLDOMNodePtr node, const XmlAttributeMap& attributes)
{
    return Guarded(xml_doc_helper::kNotFound, [&] { return UpdateAttributesOf(node, attributes); });
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::UpdateAttributesByPathImpl(const CString& xpath, const XmlAttributeMap& attributes)
{
    return Guarded(xml_doc_helper::kNotFound, [&] { return UpdateAttributesOf(SelectFirst(xpath), attributes); });
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::UpdateAttribute(IXMLDOMNodePtr node, const CString& name, const CString& value)
{
    return UpdateAttributes(node, {{name, value}});
}

template <class Rules> DWORD XmlDocHelperT<Rules>::AttributesByPath(const CString& xpath, XmlAttributeMap& attributes)
{
    return Guarded(xml_doc_helper::kNotFound, [&] { return Attributes(SelectFirst(xpath), attributes); });
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::AttributeByPath(const CString& xpath, const CString& name, CString& value)
{
    return Guarded(xml_doc_helper::kNotFound, [&] { return GetAttribute(SelectFirst(xpath), name, value); });
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::Append(IXMLDOMNodePtr parent, const CString& name, const CString& text,
                                   IXMLDOMNodePtr& child)
{
    using namespace xml_doc_helper;
    if (!parent)
        return kNotFound;
    // The parent's owner document creates the element so that appendChild accepts it; the empty
    // namespace URI puts it in no namespace.
    IXMLDOMNodePtr element =
        OwnerOf(parent)->createNode(_variant_t(static_cast<short>(NODE_ELEMENT)), Bstr(name), _bstr_t(L""));
    // Empty text adds no text node, leaving an empty element.
    if (!text.IsEmpty())
        element->Puttext(Bstr(text));
    parent->appendChild(element);
    // child is written only after the append, so a step that throws leaves the caller's pointer as
    // it was.
    child = element;
    return 0;
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::AppendToNode(IXMLDOMNodePtr parent, const CString& name, const CString& text,
                                         IXMLDOMNodePtr& child)
{
    return Guarded(xml_doc_helper::kNotFound, [&] { return Append(parent, name, text, child); });
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::AppendByPath(const CString& xpath, const CString& name, const CString& text,
                                         IXMLDOMNodePtr& child)
{
    return Guarded(xml_doc_helper::kNotFound, [&] { return Append(SelectSingle(xpath), name, text, child); });
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::FindChildOf(IXMLDOMNodePtr node, const CString& elementName, const CString& attributeName,
                                        const CString& attributeValue, IXMLDOMNodePtr& found)
{
    using namespace xml_doc_helper;
    if (!node)
        return kNotFound;
    // An empty name answers the first child of any node type, which may be null, with 0 under
    // either rules.
    if (elementName.IsEmpty()) {
        found = node->GetfirstChild();
        return 0;
    }
    CString expression = elementName;
    // The filter needs both attribute parts; if either is empty it is dropped. Example: item, id
    // and 3 build item[@id='3'], evaluated relative to node, so it matches child elements.
    if (!attributeName.IsEmpty() && !attributeValue.IsEmpty())
        expression += L"[@" + attributeName + L"='" + attributeValue + L"']";
    found = node->selectSingleNode(Bstr(expression));
    return found || !Rules::kFindAnswersMatch ? 0 : kNotFound;
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::FindChildImpl(IXMLDOMNodePtr node, const CString& elementName, const CString& attributeName,
                                          const CString& attributeValue, IXMLDOMNodePtr& found)
{
    return Guarded(xml_doc_helper::kNotFound,
                   [&] { return FindChildOf(node, elementName, attributeName, attributeValue, found); });
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::FindChildByPath(const CString& xpath, const CString& elementName,
                                            const CString& attributeName, const CString& attributeValue,
                                            IXMLDOMNodePtr& found)
{
    return Guarded(xml_doc_helper::kNotFound,
                   [&] { return FindChildOf(SelectSingle(xpath), elementName, attributeName, attributeValue, found); });
}

template <class Rules> DWORD XmlDocHelperT<Rules>::ReplaceNodeImpl(IXMLDOMNodePtr& node, const CString& xml)
{
    return Guarded(xml_doc_helper::kNotFound, [&]() -> DWORD {
        using namespace xml_doc_helper;
        if (!node)
            return kNotFound;
        IXMLDOMNodePtr parent = node->GetparentNode();
        // The markup is parsed into a fresh document, and its root is used only when it has the
        // node's name. Example: for node <item>, markup <item a='1'/> replaces it, while <other/>
        // answers 1168 and nothing changes.
        IXMLDOMDocumentPtr source = NewDocument();
        if (!parent || source->loadXML(Bstr(xml)) != VARIANT_TRUE)
            return kNotFound;
        IXMLDOMNodePtr replacement = source->selectSingleNode(L"/" + node->GetnodeName());
        if (!replacement)
            return kNotFound;
        parent->replaceChild(replacement, node);
        // node is updated to the inserted node, so the caller's pointer follows it into the
        // document.
        node = replacement;
        return 0;
    });
}

template <class Rules> DWORD XmlDocHelperT<Rules>::ReplaceContentImpl(IXMLDOMNodePtr& node, const CString& innerXml)
{
    return Guarded(xml_doc_helper::kNotFound, [&]() -> DWORD {
        using namespace xml_doc_helper;
        if (!node)
            return kNotFound;
        IXMLDOMNodePtr parent = node->GetparentNode();
        const CString name = Text(node->GetnodeName());
        IXMLDOMDocumentPtr source = NewDocument();
        // The inner markup is wrapped in an element of the node's name. Example: for <item
        // id="3">old</item> and "<v>1</v>" the parse is <item><v>1</v></item>. Markup that does
        // not parse answers 1168 and leaves the node in place.
        if (!parent || source->loadXML(Bstr(L"<" + name + L">" + innerXml + L"</" + name + L">")) != VARIANT_TRUE)
            return kNotFound;
        IXMLDOMNodePtr root = source->selectSingleNode(Bstr(L"/" + name));
        if (!root)
            return kNotFound;
        IXMLDOMNodePtr replacement = root->cloneNode(VARIANT_TRUE);
        // The new node keeps the old one's attributes.
        XmlAttributeMap attributes;
        // Attributes answers 1168 for a node without attributes, and then nothing is copied.
        if (Attributes(node, attributes) == 0)
            SetAttributesOf(replacement, attributes, true);
        parent->replaceChild(replacement, node);
        node = replacement;
        return 0;
    });
}

template <class Rules> HRESULT XmlDocHelperT<Rules>::SetProperty(const CString& name, const CString& value)
{
    // E_NOINTERFACE is cast so that Result is deduced as HRESULT, the lambda's return type.
    return Guarded(static_cast<HRESULT>(E_NOINTERFACE), [&] {
        // The conversion queries m_document for IXMLDOMDocument2. A null result is raised as
        // E_NOINTERFACE, which the engine receives as _com_error and non-throwing rules as the
        // returned HRESULT.
        IXMLDOMDocument2Ptr document(m_document);
        if (!document)
            _com_issue_error(E_NOINTERFACE);
        return document->setProperty(xml_doc_helper::Bstr(name), _variant_t(value.GetString()));
    });
}

template <class Rules> void XmlDocHelperT<Rules>::StripCommentsImpl(CString& text)
{
    // Each search restarts at start because the deletion moved the rest of the text there.
    // Example: for "a<!--x-->b", start is 1 and end is 6; 8 characters are removed, leaving "ab".
    for (int start = text.Find(L"<!--"); start >= 0; start = text.Find(L"<!--", start)) {
        // The search for the close begins after "<!--", so "<!-->" is not closed by its own
        // dashes.
        const int end = text.Find(L"-->", start + 4);
        // An unclosed comment stops the loop and stays in the text, along with everything after
        // it.
        if (end < 0)
            return;
        text.Delete(start, end + 3 - start);
    }
}

template <class Rules> DWORD XmlDocHelperT<Rules>::CreateSetElements(const ElementSet& set)
{
    bool any = false;
    for (const auto& entry : set.GetNodes()) {
        CString elementName;
        CString id;
        // Each key names one element: SplitKey gives its element name and id. An element is
        // appended under the set's path on every call, even if one with that id exists.
        set.SplitKey(entry.first, &elementName, &id);
        IXMLDOMNodePtr element;
        // A path that matches nothing skips the key.
        if (AppendByPath(set.GetPath(), elementName, L"", element) != 0)
            continue;
        // The id attribute is set before the stored attribute set, which overwrites, so an id in
        // that set wins over the key's.
        SetAttribute(element, L"id", id);
        const auto attributes = set.GetAttributeSets().find(entry.first);
        if (attributes != set.GetAttributeSets().end())
            SetAttributes(element, attributes->second, true);
        any = true;
    }
    return any ? 0 : xml_doc_helper::kNotFound;
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::WriteSetValues(const ElementSet& set, const CString& childName,
                                           const std::map<CString, CString>& values)
{
    // Its answer is ignored; the values are written whether or not new elements were made. The
    // search below takes the first element with the matching id under the path.
    CreateSetElements(set);
    bool any = false;
    for (const auto& [key, text] : values) {
        // Empty texts create nothing.
        if (text.IsEmpty())
            continue;
        CString elementName;
        CString id;
        set.SplitKey(key, &elementName, &id);
        IXMLDOMNodePtr element;
        IXMLDOMNodePtr child;
        // A missing element ends here under either rules: the engine's search answers 1168, and
        // the other's answers 0 with a null element, which AppendToNode then answers with 1168.
        if (FindChildByPath(set.GetPath(), elementName, L"id", id, element) == 0 &&
            AppendToNode(element, childName, text, child) == 0)
            any = true;
    }
    return any ? 0 : xml_doc_helper::kNotFound;
}

template <class Rules> DWORD XmlDocHelperT<Rules>::BindSet(ElementSet& set)
{
    // New maps are built and handed to the set only after the loop, so a _com_error passing out
    // under the engine's rules leaves the set as it was.
    typename ElementSet::Nodes nodes;
    typename ElementSet::AttributeSets attributeSets;
    for (const auto& [key, stored] : set.GetNodes()) {
        IXMLDOMNodePtr element = stored;
        // A node already stored is kept. A missing one is searched for by element name and id, and
        // it stays null when the search finds nothing, since the search's answer is ignored.
        if (!element) {
            CString elementName;
            CString id;
            set.SplitKey(key, &elementName, &id);
            FindChildByPath(set.GetPath(), elementName, L"id", id, element);
        }
        XmlAttributeMap attributes;
        // A null element gets an empty attribute map. Every key stays in the set, and the answer
        // is always 0.
        NodeAttributes(element, attributes);
        nodes[key] = element;
        attributeSets[key] = attributes;
    }
    set.SetNodes(nodes);
    set.SetAttributeSets(attributeSets);
    return 0;
}

template <class Rules>
DWORD XmlDocHelperT<Rules>::ReadSetValues(ElementSet& set, const CString& relativeXPath,
                                          std::map<CString, CString>& values)
{
    // Binding first fills in nodes that are still null.
    BindSet(set);
    bool any = false;
    for (const auto& [key, element] : set.GetNodes()) {
        // Keys whose element is still null get no entry in values.
        if (!element)
            continue;
        // The select runs relative to the element. No match stores empty text but still counts,
        // and so does a failing select under non-throwing rules. Example: <item
        // id="3"><v>7</v></item> with "v" stores "7".
        values[key] = Guarded(CString(), [&] {
            IXMLDOMNodePtr selected = element->selectSingleNode(xml_doc_helper::Bstr(relativeXPath));
            return selected ? xml_doc_helper::Text(selected->Gettext()) : CString();
        });
        any = true;
    }
    return any ? 0 : xml_doc_helper::kNotFound;
}
