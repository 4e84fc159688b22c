/*
 * Stores and loads typed settings in an MSXML DOM document, with one element per section. Values
 * are child elements, or attributes of the section element in compact mode. A top exchange creates
 * or loads its own document and uses the document node as parent; children from OpenSection or the
 * enumerator take the parent's section node and share its document. Prepare finds or creates the
 * section element on first use, and value, listing and save calls go through it. Loading resets
 * the exchange to the new document's root, and saving writes a sibling temporary file, optionally
 * lays it out, then renames it over the target.
 */
#include "app/skin/settings/SKPropExchangeXMLNode.h"

#include <cstring>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/file.h"
#include "win/path.h"
#include "win/resource.h"

namespace {

// A VARIANT that refers to a node without owning it (for insertBefore).
VARIANT XmlNodeReference(IXMLDOMNode* node)
{
    // The node is stored without AddRef, so the VARIANT must never be cleared. A null node gives
    // VT_EMPTY, for which insertBefore appends at the end.
    VARIANT reference;
    VariantInit(&reference);
    if (node) {
        reference.vt = VT_UNKNOWN;
        reference.punkVal = node;
    }
    return reference;
}

// The node selected by the pattern under the node, or null.
IXMLDOMNodePtr XmlSelect(IXMLDOMNode* under, const CString& pattern)
{
    IXMLDOMNodePtr found;
    if (!under)
        return found;
    _bstr_t expression(pattern.GetString());
    IXMLDOMNode* node = nullptr;
    // selectSingleNode returns S_FALSE with no node when nothing matches, and both outcomes give
    // an empty pointer. Because the pattern is passed as is, a section or value name also acts as
    // a selection expression.
    if (under->selectSingleNode(expression.GetBSTR(), &node) == S_OK && node)
        found.Attach(node);
    return found;
}

CString XmlTextOf(IXMLDOMNode* node)
{
    BSTR text = nullptr;
    if (!node || FAILED(node->get_text(&text)) || !text)
        return CString();
    CString result(text);
    SysFreeString(text);
    return result;
}

// The saved file laid out an element a line: a start tag on a new line
// indented by its depth, and an end tag on a line of its own after children.
std::string XmlFormatFileBytes(const std::string& bytes)
{
    // Example: "<?xml?><a><b>1</b></a>\r\n" becomes "<?xml?>\r\n<a>\r\n\t<b>1</b>\r\n</a>\r\n".
    // Depth starts at 1 so the declaration's "?>" brings it to 0. Each opening tag breaks the line
    // and indents, and a closing tag breaks only right after another tag's ">".
    size_t length = bytes.size();
    if (length <= 2)
        return bytes;
    // A trailing CR LF is dropped here and one is appended at the end, so the result ends with
    // exactly one.
    if (bytes[length - 2] == '\r')
        length -= 2;
    std::string out;
    out.reserve(length + length / 4 + 2);
    const auto isSpace = [](char c) { return c == '\t' || c == '\n' || c == '\r'; };
    const auto newLine = [&out](int depth) {
        out += "\r\n";
        for (int i = 0; i < depth; ++i)
            out += '\t';
    };
    int depth = 1;
    // spaces counts the tabs and line breaks just before the current character. They are left out
    // of each copied run, so existing layout is replaced rather than doubled.
    size_t spaces = 0;
    size_t start = 0;
    // The scan starts at the third byte, so the first two bytes always head the output unchanged.
    for (size_t i = 2; i < length; ++i) {
        const char c = bytes[i];
        const char next = i + 1 < length ? bytes[i + 1] : '\0';
        if (c == '<' && next != '/') {
            out.append(bytes, start, i - spaces - start);
            newLine(depth);
            start = i;
            ++depth;
        } else if ((c == '/' || c == '?') && next == '>') {
            --depth;
        } else if (c == '<' && next == '/') {
            --depth;
            const size_t before = i - spaces;
            if (before > start && bytes[before - 1] == '>') {
                out.append(bytes, start, before - start);
                newLine(depth);
                start = i;
            }
        }
        spaces = isSpace(c) ? spaces + 1 : 0;
    }
    out.append(bytes, start, length - start);
    out += "\r\n";
    return out;
}

// Rewrites the file laid out; false when it cannot be read or written
// whole (the file is a temporary one, never the settings themselves).
bool XmlFormatFile(LPCWSTR path)
{
    try {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
            return false;
        const ULONGLONG size = file.GetLength();
        // Sizes over 0x7FFFFFFF bytes are refused, keeping them within the UINT counts passed to
        // Read and Write.
        if (size > 0x7FFFFFFFu)
            return false;
        std::string bytes(static_cast<size_t>(size), '\0');
        const UINT read = size ? file.Read(bytes.data(), static_cast<UINT>(size)) : 0;
        file.Close();
        // A short read fails the whole step rather than write back a truncated file.
        if (read != size)
            return false;
        const std::string formatted = XmlFormatFileBytes(bytes);
        // modeCreate truncates the temporary file before the laid-out bytes are written into it.
        if (formatted.size() > 0x7FFFFFFFu || !file.Open(path, CFile::modeCreate | CFile::modeWrite))
            return false;
        file.Write(formatted.data(), static_cast<UINT>(formatted.size()));
        file.Close();
        return true;
    } catch (CException* exception) {
        exception->Delete();
    } catch (...) {
    }
    return false;
}

// A new empty file beside the path, in the same folder, so that it can be
// renamed over the path; empty when none can be made.
CString XmlSiblingTempFile(LPCWSTR path)
{
    wchar_t full[MAX_PATH + 1] = {};
    wchar_t* name = nullptr;
    // GetFullPathNameW also returns where the file name starts. Everything before it is the
    // folder, e.g. "C:\s\" for "C:\s\skin.xml".
    const DWORD length = GetFullPathNameW(path, MAX_PATH, full, &name);
    if (length == 0 || length > MAX_PATH || !name)
        return CString();
    const CString folder(full, int(name - full));
    wchar_t temp[MAX_PATH + 1] = {};
    // With 0 as the unique number, GetTempFileNameW creates the skx-prefixed file itself, so no
    // other caller can take the same name.
    if (GetTempFileNameW(folder, L"skx", 0, temp) == 0)
        return CString();
    return CString(temp);
}

// Line breaks and tabs around the tags of XML text, as XmlFormatFileBytes
// does for a file, white space kept.
CString XmlFormatText(const CString& xml)
{
    std::wstring out;
    // indent starts one tab deep and the first character is copied without a break, so the
    // outermost tag stays on the first line. Example: "<a><b/></a>" becomes
    // "<a>\r\n\t<b/>\r\n</a>".
    std::wstring indent = L"\t";
    const wchar_t* text = xml.GetString();
    const size_t length = static_cast<size_t>(xml.GetLength());
    if (length)
        out += text[0];
    for (size_t i = 1; i < length; ++i) {
        const wchar_t c = text[i];
        const wchar_t next = i + 1 < length ? text[i + 1] : L'\0';
        if (c == L'<' && next != L'/') {
            out += L"\r\n" + indent;
            indent += L'\t';
        } else if (c == L'/' && next == L'>') {
            if (!indent.empty())
                indent.pop_back();
        } else if (c == L'<' && next == L'/') {
            if (!indent.empty())
                indent.pop_back();
            // A closing tag gets its own line only right after another tag's ">", so text content
            // such as <b>1</b> stays on one line.
            if (text[i - 1] == L'>')
                out += L"\r\n" + indent;
        }
        out += c;
    }
    return CString(out.c_str(), static_cast<int>(out.size()));
}

}  // namespace

// --- exchange -----------------------------------------------------------------

CSKPropExchangeXMLNode::CSKPropExchangeXMLNode(BOOL loading, IXMLDOMNode* parentNode, LPCWSTR sectionName)
    : m_pParentNode(parentNode), m_strSectionName(sectionName ? sectionName : L"")
{
    m_bLoading = loading;
    // A document node has no owner document, so in that case the parent itself is queried for
    // IXMLDOMDocument. For any other node its owner is used, which lets child sections share one
    // document.
    if (parentNode) {
        IXMLDOMDocument* owner = nullptr;
        if (parentNode->get_ownerDocument(&owner) == S_OK && owner)
            m_pDocument.Attach(owner);
        else
            m_pDocument = IXMLDOMDocumentPtr(parentNode);  // the parent is the document
    }
}

IXMLDOMDocumentPtr CSKPropExchangeXMLNode::CreateDocument()
{
    IXMLDOMDocumentPtr document;
    IUnknown* instance = nullptr;
    // Needs COM initialised on the calling thread. Any failure leaves the pointer empty, and that
    // is what IsXMLSupported reports.
    if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IUnknown,
                                reinterpret_cast<void**>(&instance))) ||
        !instance)
        return document;
    IXMLDOMDocument* raw = nullptr;
    if (SUCCEEDED(instance->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(&raw))) && raw) {
        document.Attach(raw);
        // White space is preserved so that text values with leading or trailing blanks load back
        // as they were stored.
        document->put_preserveWhiteSpace(VARIANT_TRUE);
    }
    instance->Release();
    return document;
}

BOOL CSKPropExchangeXMLNode::IsXMLSupported()
{
    return CreateDocument() != nullptr;
}

BOOL CSKPropExchangeXMLNode::EnsureDocument()
{
    if (m_pDocument)
        return TRUE;
    // Only a top exchange may create a document of its own; a child without one cannot proceed.
    if (m_bChild)
        return FALSE;
    m_pDocument = CreateDocument();
    if (!m_pDocument)
        return FALSE;
    // The new document node becomes the parent, so the section is a top-level element.
    m_pParentNode = m_pDocument;
    return TRUE;
}

BOOL CSKPropExchangeXMLNode::Prepare()
{
    // The flag is set before the work is done. The CompactMode exchange below calls ExchangeValue,
    // whose Prepare call then returns at once instead of recursing.
    if (!m_bPrepared) {
        m_bPrepared = TRUE;
        if (!EnsureDocument() || !m_pParentNode)
            return FALSE;
        m_pSectionNode = XmlSelect(m_pParentNode, m_strSectionName);
        if (!m_pSectionNode) {
            _bstr_t name(m_strSectionName.GetString());
            IXMLDOMElement* element = nullptr;
            if (SUCCEEDED(m_pDocument->createElement(name.GetBSTR(), &element)) && element) {
                IXMLDOMNode* added = nullptr;
                if (SUCCEEDED(m_pParentNode->appendChild(element, &added)) && added)
                    m_pSectionNode.Attach(added);
                element->Release();
            }
        }
        // Only the top exchange carries CompactMode, and it is exchanged in whatever mode is
        // current at that moment; children copy m_bCompact in OpenSection.
        if (!m_bChild && m_pSectionNode)
            ExchangeBool(this, L"CompactMode", m_bCompact, FALSE);
    }
    return m_pDocument && m_pParentNode && m_pSectionNode;
}

IXMLDOMNodePtr CSKPropExchangeXMLNode::FindValueNode(LPCWSTR name, BOOL create)
{
    // An empty name stands for the section element itself, so the element's own text is the value.
    if (!name || !*name)
        return m_pSectionNode;
    IXMLDOMNodePtr found;
    _bstr_t nodeName(name);
    // In compact mode a value is an attribute of the section element. Otherwise it is a child
    // element found by name, which is appended when create is set.
    if (m_bCompact) {
        IXMLDOMElementPtr element(m_pSectionNode);
        if (!element)
            return found;
        IXMLDOMAttribute* attribute = nullptr;
        if (element->getAttributeNode(nodeName.GetBSTR(), &attribute) == S_OK && attribute) {
            found.Attach(attribute);
            return found;
        }
        if (create && SUCCEEDED(m_pDocument->createAttribute(nodeName.GetBSTR(), &attribute)) && attribute) {
            IXMLDOMAttribute* replaced = nullptr;
            // setAttributeNode hands back any attribute it replaced, and that one is released. The
            // new attribute's own reference is released too, since found holds a reference of its
            // own.
            if (SUCCEEDED(element->setAttributeNode(attribute, &replaced)))
                found = IXMLDOMNodePtr(attribute);
            if (replaced)
                replaced->Release();
            attribute->Release();
        }
        return found;
    }
    found = XmlSelect(m_pSectionNode, name);
    if (found || !create)
        return found;
    IXMLDOMElement* element = nullptr;
    if (SUCCEEDED(m_pDocument->createElement(nodeName.GetBSTR(), &element)) && element) {
        IXMLDOMNode* added = nullptr;
        if (SUCCEEDED(m_pSectionNode->appendChild(element, &added)) && added)
            found.Attach(added);
        element->Release();
    }
    return found;
}

BOOL CSKPropExchangeXMLNode::ExchangeValue(LPCWSTR name, int type, void* value, const void* defaultValue)
{
    const void* fallback = EffectiveDefault(defaultValue);
    if (m_bLoading) {
        if (!Prepare())
            return CopyDefaultValue(type, value, fallback);
        IXMLDOMNodePtr node = FindValueNode(name, FALSE);
        if (!node)
            return CopyDefaultValue(type, value, fallback);
        CString text = XmlTextOf(node);
        // SKPT_BSTR values get a new BSTR from SysAllocString, which the caller owns and must free
        // with SysFreeString.
        if (type == SKPT_BSTR) {
            EscapeText(text);
            *static_cast<BSTR*>(value) = SysAllocString(text.GetString());
            return TRUE;
        }
        return ConvertText(text, type, value, fallback);
    }
    // A value equal to its default writes nothing. Because this check runs before Prepare, it does
    // not even create the section element.
    if (IsSameValue(type, value, fallback))
        return TRUE;
    if (!Prepare())
        return FALSE;
    IXMLDOMNodePtr node = FindValueNode(name, TRUE);
    if (!node)
        return FALSE;
    CString text;
    if (type == SKPT_BSTR) {
        const BSTR string = *static_cast<BSTR*>(value);
        // A null BSTR is stored as empty text.
        text = string ? string : L"";
        EscapeText(text);
    } else if (!ConvertText(text, type, value, fallback)) {
        return FALSE;
    }
    _bstr_t nodeText(text.GetString());
    return SUCCEEDED(node->put_text(nodeText.GetBSTR()));
}

CSKPropExchange* CSKPropExchangeXMLNode::OpenSection(LPCWSTR name)
{
    Prepare();
    // The child shares this exchange's document and uses its section node as parent, so this
    // exchange's node must stay in place while the child is used.
    auto* section = new CSKPropExchangeXMLNode(m_bLoading, m_pSectionNode, name);
    section->m_bCompact = m_bCompact;
    section->InheritFrom(this);
    return section;
}

void CSKPropExchangeXMLNode::ClearSection()
{
    m_bEmptied = TRUE;
    // The section element is detached from its parent. With the pointer and flag cleared, the next
    // Prepare looks for it again and, finding none, creates an empty one.
    if (Prepare()) {
        IXMLDOMNode* removed = nullptr;
        if (SUCCEEDED(m_pParentNode->removeChild(m_pSectionNode, &removed)) && removed)
            removed->Release();
    }
    m_pSectionNode = nullptr;
    m_bPrepared = FALSE;
}

CSKPropExchangeEnumerator* CSKPropExchangeXMLNode::CreateEnumerator(LPCWSTR prefix)
{
    // A list that has a Count value is walked by the counted base enumerator; otherwise the XML
    // enumerator walks the section's matching child elements.
    if (m_bLoading && PropertyExists(L"Count"))
        return new CSKPropExchangeEnumerator(this, prefix);
    return new CXMLEnumerator(this, prefix);
}

BOOL CSKPropExchangeXMLNode::AdoptLoadedDocument(HRESULT hr, VARIANT_BOOL ok)
{
    if (FAILED(hr) || ok != VARIANT_TRUE)
        return FALSE;
    // A successful load makes the new document node the parent again, and the section element is
    // looked up afresh on the next Prepare. On failure the exchange keeps its former document and
    // nodes.
    m_pParentNode = m_pDocument;
    m_pSectionNode = nullptr;
    m_bPrepared = FALSE;
    return TRUE;
}

BOOL CSKPropExchangeXMLNode::LoadFromFile(LPCWSTR path)
{
    // A missing path or a folder is rejected before MSXML is asked to load it.
    const DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) || !EnsureDocument())
        return FALSE;
    _variant_t source(path);
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = m_pDocument->load(static_cast<VARIANT>(source), &ok);
    return AdoptLoadedDocument(hr, ok);
}

BOOL CSKPropExchangeXMLNode::LoadFromText(LPCSTR text)
{
    if (!text || !EnsureDocument())
        return FALSE;
    // The text is handed to load as a byte array rather than as a string, and its length is taken
    // from the first zero byte.
    const size_t length = std::strlen(text);
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(length));
    if (!array)
        return FALSE;
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
        std::memcpy(data, text, length);
        SafeArrayUnaccessData(array);
    }
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_ARRAY | VT_UI1;
    source.parray = array;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = m_pDocument->load(source, &ok);
    // VariantClear destroys the SAFEARRAY once load has used it.
    VariantClear(&source);
    return AdoptLoadedDocument(hr, ok);
}

BOOL CSKPropExchangeXMLNode::LoadFromResource(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC resource = FindResourceW(module, name, type);
    if (!resource)
        return FALSE;
    HGLOBAL loaded = LoadResource(module, resource);
    const DWORD size = SizeofResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0)
        return FALSE;
    // Resource data has no terminating zero, so it is copied into a buffer one byte longer;
    // LoadFromText stops at the first zero byte.
    std::vector<char> text(size + 1, '\0');
    std::memcpy(text.data(), bytes, size);
    return LoadFromText(text.data());
}

BOOL CSKPropExchangeXMLNode::LoadXML(LPCWSTR text)
{
    if (!text || !EnsureDocument())
        return FALSE;
    _bstr_t xml(text);
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = m_pDocument->loadXML(xml.GetBSTR(), &ok);
    return AdoptLoadedDocument(hr, ok);
}

HRESULT CSKPropExchangeXMLNode::SaveToFile(LPCWSTR path, BOOL format)
{
    // The store never throws: whatever fails, the settings file is left as
    // it was and the failure is the result.
    try {
        return SaveToFileReplacing(path, format);
    } catch (CException* exception) {
        exception->Delete();
    } catch (...) {
    }
    return E_FAIL;
}

HRESULT CSKPropExchangeXMLNode::SaveToFileReplacing(LPCWSTR path, BOOL format)
{
    if (!path || !*path)
        return E_INVALIDARG;
    if (!Prepare())
        return E_FAIL;
    // For an encoding of UTF-8 the data reads version="1.0" encoding="UTF-8". It is inserted
    // before the first node only when the document has nodes and does not already start with an
    // xml processing instruction.
    CString declaration;
    declaration.Format(L"version=\"1.0\" encoding=\"%s\"", m_strEncoding.GetString());
    IXMLDOMNodePtr first = XmlSelect(m_pDocument, L"/node()");
    bool hasDeclaration = false;
    if (first) {
        BSTR name = nullptr;
        if (SUCCEEDED(first->get_nodeName(&name)) && name)
            hasDeclaration = std::wcscmp(name, L"xml") == 0;
        SysFreeString(name);
    }
    if (!hasDeclaration && first) {
        _bstr_t target(L"xml");
        _bstr_t data(declaration.GetString());
        IXMLDOMProcessingInstruction* instruction = nullptr;
        if (SUCCEEDED(m_pDocument->createProcessingInstruction(target.GetBSTR(), data.GetBSTR(), &instruction)) &&
            instruction) {
            IXMLDOMNode* inserted = nullptr;
            if (SUCCEEDED(m_pDocument->insertBefore(instruction, XmlNodeReference(first), &inserted)) && inserted)
                inserted->Release();
            instruction->Release();
        }
    }
    // Written whole to a file beside the path first, then renamed over it:
    // a write that fails leaves the earlier settings in place.
    const CString temporary = XmlSiblingTempFile(path);
    // Without a temporary file nothing is written and the target is left untouched.
    if (temporary.IsEmpty())
        return E_FAIL;
    _variant_t destination(temporary.GetString());
    HRESULT hr = m_pDocument->save(static_cast<VARIANT>(destination));
    // Layout rewrites only the temporary file, so a failure there leaves the target as it was.
    if (SUCCEEDED(hr) && format && !XmlFormatFile(temporary))
        hr = E_FAIL;
    if (SUCCEEDED(hr) && !MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING))
        hr = HRESULT_FROM_WIN32(GetLastError());
    if (FAILED(hr)) {
        // Every failure removes the temporary file, including the empty one GetTempFileNameW
        // created.
        DeleteFileW(temporary);
        return hr;
    }
    return S_OK;
}

CString CSKPropExchangeXMLNode::GetXML(BOOL format)
{
    if (!Prepare())
        return CString();
    // A child returns the XML of its own section element; a top exchange returns the whole
    // document, including any declaration.
    IXMLDOMNode* node = m_bChild ? m_pSectionNode.GetInterfacePtr() : static_cast<IXMLDOMNode*>(m_pDocument);
    BSTR xml = nullptr;
    if (FAILED(node->get_xml(&xml)) || !xml)
        return CString();
    CString text(xml);
    SysFreeString(xml);
    return format ? XmlFormatText(text) : text;
}

BOOL CSKPropExchangeXMLNode::AppendSection(CSKPropExchangeXMLNode* other)
{
    if (!other || !Prepare() || !other->Prepare())
        return FALSE;
    IXMLDOMNode* added = nullptr;
    // appendChild puts other's section node under this section, taking it out of wherever it was.
    if (FAILED(m_pSectionNode->appendChild(other->m_pSectionNode, &added)) || !added)
        return FALSE;
    added->Release();
    return TRUE;
}

BOOL CSKPropExchangeXMLNode::ListSections(std::vector<CString>* names)
{
    if (!names || !Prepare())
        return FALSE;
    IXMLDOMNode* child = nullptr;
    if (FAILED(m_pSectionNode->get_firstChild(&child)))
        return FALSE;
    // Only element children are listed, in document order; text and comment nodes are skipped.
    // Each child is released as the walk moves on.
    while (child) {
        DOMNodeType type = NODE_INVALID;
        BSTR name = nullptr;
        if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT && SUCCEEDED(child->get_nodeName(&name)) &&
            name)
            names->push_back(CString(name));
        SysFreeString(name);
        IXMLDOMNode* next = nullptr;
        if (FAILED(child->get_nextSibling(&next)))
            next = nullptr;
        child->Release();
        child = next;
    }
    return TRUE;
}

BOOL CSKPropExchangeXMLNode::SectionExists(LPCWSTR name)
{
    // The name is used as a selection pattern under the section element.
    return Prepare() && name && XmlSelect(m_pSectionNode, name) != nullptr;
}

BOOL CSKPropExchangeXMLNode::PropertyExists(LPCWSTR name)
{
    return Prepare() && FindValueNode(name, FALSE) != nullptr;
}

CString CSKPropExchangeXMLNode::GetSectionName()
{
    if (!Prepare())
        return CString();
    BSTR name = nullptr;
    if (FAILED(m_pSectionNode->get_nodeName(&name)) || !name)
        return CString();
    CString result(name);
    SysFreeString(name);
    return result;
}

// --- enumerator -----------------------------------------------------------------

CSKPropExchangeXMLNode::CXMLEnumerator::CXMLEnumerator(CSKPropExchangeXMLNode* exchange, LPCWSTR prefix)
    : CSKPropExchangeEnumerator(exchange, prefix)
{
}

// When loading, returns 1 if the first match exists: prefix "Item" selects "Item[0]", and no
// prefix selects "*[0]". When storing, returns 1 whenever there is anything to write, and no
// element is made until Next.
int CSKPropExchangeXMLNode::CXMLEnumerator::Begin(int count, BOOL)
{
    m_nCount = count;
    auto* exchange = static_cast<CSKPropExchangeXMLNode*>(m_pExchange);
    if (!exchange->IsLoading())
        return count > 0 ? 1 : 0;  // nothing to store: no element either
    if (!exchange->Prepare())
        return 0;
    CString pattern;
    pattern.Format(L"%s[%i]", m_strPrefix.IsEmpty() ? L"*" : m_strPrefix.GetString(), 0);
    m_pNext = XmlSelect(exchange->m_pSectionNode, pattern);
    return m_pNext ? 1 : 0;
}

CSKPropExchange* CSKPropExchangeXMLNode::CXMLEnumerator::Next(int& position)
{
    auto* exchange = static_cast<CSKPropExchangeXMLNode*>(m_pExchange);
    // The child section is opened only to share the document and settings. Its node is set
    // directly below and m_bPrepared is forced, so Prepare never looks the node up or creates it
    // by name.
    auto* section = static_cast<CSKPropExchangeXMLNode*>(exchange->OpenSection(m_strPrefix));
    if (exchange->IsLoading()) {
        section->m_pSectionNode = m_pNext;
        CString pattern;
        pattern.Format(L"%s[%i]", m_strPrefix.IsEmpty() ? L"*" : m_strPrefix.GetString(), position);
        m_pNext = XmlSelect(exchange->m_pSectionNode, pattern);
        // Trace with two matches: Begin finds [0] and returns 1. Next(1) yields [0] and finds [1],
        // so position becomes 2. Next(2) yields [1] and finds no [2], so position becomes 0 and
        // the walk ends.
        position = m_pNext ? position + 1 : 0;
    } else {
        IXMLDOMNodePtr made;
        _bstr_t name(m_strPrefix.GetString());
        IXMLDOMElement* element = nullptr;
        if (exchange->m_pSectionNode && SUCCEEDED(exchange->m_pDocument->createElement(name.GetBSTR(), &element)) &&
            element) {
            IXMLDOMNode* added = nullptr;
            if (SUCCEEDED(exchange->m_pSectionNode->appendChild(element, &added)) && added)
                made.Attach(added);
            element->Release();
        }
        // Storing appends a fresh element on each call. With a count of 2, position goes from 1 to
        // 2 and then to 3, which exceeds the count and becomes 0, so exactly two elements are
        // made.
        section->m_pSectionNode = made;
        ++position;
        if (position > m_nCount)
            position = 0;
    }
    section->m_bPrepared = TRUE;
    return section;
}
