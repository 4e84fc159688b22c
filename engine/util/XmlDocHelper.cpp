#include "engine/util/XmlDocHelper.h"

#include "win/com.h"

namespace {

constexpr DWORD kNotFound = ERROR_NOT_FOUND;

_bstr_t Bstr(const CString& text)
{
    return _bstr_t(text.GetString());
}

CString Text(const _bstr_t& text)
{
    return CString(static_cast<const wchar_t*>(text));
}

// The document that owns a node; a document owns itself.
IXMLDOMDocumentPtr OwnerOf(IXMLDOMNodePtr node)
{
    IXMLDOMDocumentPtr owner = node->GetownerDocument();
    return owner ? owner : IXMLDOMDocumentPtr(node);
}

IXMLDOMDocumentPtr NewDocument()
{
    IXMLDOMDocumentPtr document;
    const HRESULT hr = document.CreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL);
    if (FAILED(hr))
        _com_issue_error(hr);
    document->Putasync(VARIANT_FALSE);
    return document;
}

}  // namespace

XmlDocHelper::XmlDocHelper(const CString& source, bool isFile) : m_fileMode(isFile)
{
    if (CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE) == RPC_E_CHANGED_MODE)
        m_uninitialize = false;  // the thread is in another apartment already; not ours to end
    if (FAILED(m_document.CreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL)))
        return;
    m_document->Putasync(VARIANT_FALSE);
    m_source = source;
    if (m_fileMode && m_document->load(_variant_t(m_source.GetString())) == VARIANT_TRUE) {
        m_loaded = true;
        return;
    }
    m_loaded = m_document->loadXML(Bstr(m_source)) == VARIANT_TRUE;
}

XmlDocHelper::~XmlDocHelper()
{
    m_document = nullptr;
    if (m_uninitialize)
        CoUninitialize();
}

DWORD XmlDocHelper::GetNodeText(IXMLDOMNodePtr node, CString& text)
{
    if (!node)
        return kNotFound;
    text = Text(node->Gettext());
    return 0;
}

DWORD XmlDocHelper::CollectAttributes(IXMLDOMNodePtr node, XmlAttributeMap& attributes)
{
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

DWORD XmlDocHelper::GetAttribute(IXMLDOMNodePtr node, const CString& name, CString& value)
{
    XmlAttributeMap attributes;
    const DWORD result = CollectAttributes(node, attributes);
    if (result != 0)
        return result;
    const auto found = attributes.find(name);
    if (found == attributes.end())
        return kNotFound;
    value = found->second;
    return 0;
}

bool XmlDocHelper::Save(CString path)
{
    if (m_fileMode && path.IsEmpty())
        return m_document->save(_variant_t(m_source.GetString())) == S_OK;
    if (!path.IsEmpty())
        return m_document->save(_variant_t(path.GetString())) == S_OK;
    return false;
}

IXMLDOMNodePtr XmlDocHelper::SelectSingle(const CString& xpath)
{
    return m_document->selectSingleNode(Bstr(xpath));
}

IXMLDOMNodePtr XmlDocHelper::SelectFirst(const CString& xpath)
{
    IXMLDOMNodeListPtr nodes = m_document->selectNodes(Bstr(xpath));
    return nodes ? nodes->Getitem(0) : IXMLDOMNodePtr();
}

DWORD XmlDocHelper::RemoveNode(IXMLDOMNodePtr node)
{
    if (!node)
        return kNotFound;
    IXMLDOMNodePtr parent = node->GetparentNode();
    if (!parent)
        return kNotFound;
    parent->removeChild(node);
    return 0;
}

DWORD XmlDocHelper::RemoveNodeAt(const CString& xpath)
{
    return RemoveNode(SelectSingle(xpath));
}

bool XmlDocHelper::HasNodes(const CString& xpath)
{
    IXMLDOMNodeListPtr nodes = m_document->selectNodes(Bstr(xpath));
    return nodes && nodes->Getlength() > 0;
}

DWORD XmlDocHelper::GetNodeTextAt(const CString& xpath, CString& text)
{
    return GetNodeText(SelectFirst(xpath), text);
}

DWORD XmlDocHelper::SetNodeText(IXMLDOMNodePtr node, const CString& text)
{
    if (!node)
        return kNotFound;
    node->Puttext(Bstr(text));
    return 0;
}

DWORD XmlDocHelper::SetNodeTextAt(const CString& xpath, const CString& text)
{
    return SetNodeText(SelectFirst(xpath), text);
}

DWORD XmlDocHelper::GetInnerXml(IXMLDOMNodePtr node, CString& xml)
{
    if (!node)
        return kNotFound;
    bool any = false;
    for (IXMLDOMNodePtr child = node->GetfirstChild(); child; child = child->GetnextSibling()) {
        xml += Text(child->Getxml());
        any = true;
    }
    return any ? 0 : kNotFound;
}

DWORD XmlDocHelper::SetAttributes(IXMLDOMNodePtr node, const XmlAttributeMap& attributes, bool overwrite)
{
    if (!node)
        return kNotFound;
    IXMLDOMNamedNodeMapPtr all = node->Getattributes();
    if (!all)
        return kNotFound;
    IXMLDOMDocumentPtr owner = OwnerOf(node);
    bool any = false;
    for (const auto& [name, value] : attributes) {
        if (all->getNamedItem(Bstr(name)) && !overwrite)
            continue;
        IXMLDOMAttributePtr attribute = owner->createAttribute(Bstr(name));
        attribute->Putvalue(_variant_t(value.GetString()));
        all->setNamedItem(attribute);
        any = true;
    }
    return any ? 0 : kNotFound;
}

DWORD XmlDocHelper::SetAttributesAt(const CString& xpath, const XmlAttributeMap& attributes, bool overwrite)
{
    return SetAttributes(SelectSingle(xpath), attributes, overwrite);
}

DWORD XmlDocHelper::SetAttribute(IXMLDOMNodePtr node, const CString& name, const CString& value)
{
    return SetAttributes(node, {{name, value}}, true);
}

DWORD XmlDocHelper::SetAttributeAt(const CString& xpath, const CString& name, const CString& value)
{
    return SetAttributesAt(xpath, {{name, value}}, true);
}

DWORD XmlDocHelper::UpdateAttributes(IXMLDOMNodePtr node, const XmlAttributeMap& attributes)
{
    if (!node)
        return kNotFound;
    IXMLDOMNamedNodeMapPtr all = node->Getattributes();
    if (!all)
        return kNotFound;
    bool any = false;
    const LONG count = all->Getlength();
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

DWORD XmlDocHelper::UpdateAttributesAt(const CString& xpath, const XmlAttributeMap& attributes)
{
    return UpdateAttributes(SelectFirst(xpath), attributes);
}

DWORD XmlDocHelper::UpdateAttribute(IXMLDOMNodePtr node, const CString& name, const CString& value)
{
    return UpdateAttributes(node, {{name, value}});
}

DWORD XmlDocHelper::UpdateAttributeAt(const CString& xpath, const CString& name, const CString& value)
{
    return UpdateAttributesAt(xpath, {{name, value}});
}

DWORD XmlDocHelper::CollectAttributesAt(const CString& xpath, XmlAttributeMap& attributes)
{
    return CollectAttributes(SelectFirst(xpath), attributes);
}

DWORD XmlDocHelper::GetAttributeAt(const CString& xpath, const CString& name, CString& value)
{
    return GetAttribute(SelectFirst(xpath), name, value);
}

DWORD XmlDocHelper::AppendChildElement(IXMLDOMNodePtr parent, const CString& name, const CString& text,
                                       IXMLDOMNodePtr& child)
{
    if (!parent)
        return kNotFound;
    IXMLDOMNodePtr element = OwnerOf(parent)->createNode(_variant_t(static_cast<short>(NODE_ELEMENT)), Bstr(name),
                                                         _bstr_t(L""));
    if (!text.IsEmpty())
        element->Puttext(Bstr(text));
    parent->appendChild(element);
    child = element;
    return 0;
}

DWORD XmlDocHelper::AppendChildElementAt(const CString& xpath, const CString& name, const CString& text,
                                         IXMLDOMNodePtr& child)
{
    return AppendChildElement(SelectSingle(xpath), name, text, child);
}

DWORD XmlDocHelper::FindChildElement(IXMLDOMNodePtr node, const CString& elementName, const CString& attributeName,
                                     const CString& attributeValue, IXMLDOMNodePtr& found)
{
    if (!node)
        return kNotFound;
    if (elementName.IsEmpty()) {
        found = node->GetfirstChild();
        return 0;
    }
    CString expression = elementName;
    if (!attributeName.IsEmpty() && !attributeValue.IsEmpty())
        expression += L"[@" + attributeName + L"='" + attributeValue + L"']";
    found = node->selectSingleNode(Bstr(expression));
    return found ? 0 : kNotFound;
}

DWORD XmlDocHelper::FindChildElementAt(const CString& xpath, const CString& elementName,
                                       const CString& attributeName, const CString& attributeValue,
                                       IXMLDOMNodePtr& found)
{
    return FindChildElement(SelectSingle(xpath), elementName, attributeName, attributeValue, found);
}

DWORD XmlDocHelper::ReplaceNodeXml(IXMLDOMNodePtr& node, const CString& xml)
{
    if (!node)
        return kNotFound;
    IXMLDOMNodePtr parent = node->GetparentNode();
    IXMLDOMDocumentPtr source = NewDocument();
    if (!parent || source->loadXML(Bstr(xml)) != VARIANT_TRUE)
        return kNotFound;
    IXMLDOMNodePtr replacement = source->selectSingleNode(L"/" + node->GetnodeName());
    if (!replacement)
        return kNotFound;
    parent->replaceChild(replacement, node);
    node = replacement;
    return 0;
}

DWORD XmlDocHelper::ReplaceNodeContent(IXMLDOMNodePtr& node, const CString& innerXml)
{
    if (!node)
        return kNotFound;
    IXMLDOMNodePtr parent = node->GetparentNode();
    const CString name = Text(node->GetnodeName());
    IXMLDOMDocumentPtr source = NewDocument();
    if (!parent || source->loadXML(Bstr(L"<" + name + L">" + innerXml + L"</" + name + L">")) != VARIANT_TRUE)
        return kNotFound;
    IXMLDOMNodePtr replacement = source->GetdocumentElement()->cloneNode(VARIANT_TRUE);
    // The new node keeps the old one's attributes.
    XmlAttributeMap attributes;
    if (CollectAttributes(node, attributes) == 0)
        SetAttributes(replacement, attributes, true);
    parent->replaceChild(replacement, node);
    node = replacement;
    return 0;
}

HRESULT XmlDocHelper::SetProperty(const CString& name, const CString& value)
{
    IXMLDOMDocument2Ptr document(m_document);
    if (!document)
        _com_issue_error(E_NOINTERFACE);
    return document->setProperty(Bstr(name), _variant_t(value.GetString()));
}

void XmlDocHelper::StripComments(CString& text)
{
    for (int start = text.Find(L"<!--"); start >= 0; start = text.Find(L"<!--", start)) {
        const int end = text.Find(L"-->", start + 4);
        if (end < 0)
            return;
        text.Delete(start, end + 3 - start);
    }
}

DWORD XmlDocHelper::CreateElements(const XmlElementSet& set)
{
    bool any = false;
    for (const auto& entry : set.GetNodes()) {
        CString elementName;
        CString id;
        set.SplitKey(entry.first, &elementName, &id);
        IXMLDOMNodePtr element;
        if (AppendChildElementAt(set.GetPath(), elementName, L"", element) != 0)
            continue;
        SetAttribute(element, L"id", id);
        const auto attributes = set.GetAttributeSets().find(entry.first);
        if (attributes != set.GetAttributeSets().end())
            SetAttributes(element, attributes->second, true);
        any = true;
    }
    return any ? 0 : kNotFound;
}

DWORD XmlDocHelper::WriteElementValues(const XmlElementSet& set, const CString& childName,
                                       const std::map<CString, CString>& values)
{
    CreateElements(set);
    bool any = false;
    for (const auto& [key, text] : values) {
        if (text.IsEmpty())
            continue;
        CString elementName;
        CString id;
        set.SplitKey(key, &elementName, &id);
        IXMLDOMNodePtr element;
        IXMLDOMNodePtr child;
        if (FindChildElementAt(set.GetPath(), elementName, L"id", id, element) == 0 &&
            AppendChildElement(element, childName, text, child) == 0)
            any = true;
    }
    return any ? 0 : kNotFound;
}

DWORD XmlDocHelper::BindElements(XmlElementSet& set)
{
    XmlElementSet::Nodes nodes;
    XmlElementSet::AttributeSets attributeSets;
    for (const auto& [key, stored] : set.GetNodes()) {
        IXMLDOMNodePtr element = stored;
        if (!element) {
            CString elementName;
            CString id;
            set.SplitKey(key, &elementName, &id);
            FindChildElementAt(set.GetPath(), elementName, L"id", id, element);
        }
        XmlAttributeMap attributes;
        CollectAttributes(element, attributes);
        nodes[key] = element;
        attributeSets[key] = attributes;
    }
    set.SetNodes(nodes);
    set.SetAttributeSets(attributeSets);
    return 0;
}

DWORD XmlDocHelper::ReadElementValues(XmlElementSet& set, const CString& relativeXPath,
                                      std::map<CString, CString>& values)
{
    BindElements(set);
    bool any = false;
    for (const auto& [key, element] : set.GetNodes()) {
        if (!element)
            continue;
        IXMLDOMNodePtr selected = element->selectSingleNode(Bstr(relativeXPath));
        values[key] = selected ? Text(selected->Gettext()) : CString();
        any = true;
    }
    return any ? 0 : kNotFound;
}
