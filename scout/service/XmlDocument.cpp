#include "scout/service/XmlDocument.h"

#include <climits>
#include <cwchar>

#include "win/com.h"

IXMLDOMDocumentPtr CreateXmlDocument()
{
    IXMLDOMDocumentPtr document;
    if (FAILED(document.CreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER))) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(document.CreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)))
            return nullptr;
    }
    if (FAILED(document->put_async(VARIANT_FALSE)))
        return nullptr;
    return document;
}

IXMLDOMDocumentPtr LoadXmlText(const wchar_t* text, bool* parsed)
{
    if (parsed)
        *parsed = false;
    IXMLDOMDocumentPtr document = CreateXmlDocument();
    if (!document || !text)
        return document;
    _bstr_t markup(text);
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (SUCCEEDED(document->loadXML(markup, &ok)) && ok == VARIANT_TRUE && parsed)
        *parsed = true;
    return document;
}

IXMLDOMDocumentPtr LoadXmlFile(const wchar_t* path)
{
    IXMLDOMDocumentPtr document = CreateXmlDocument();
    try {
        if (document && path)
            document->load(_variant_t(path));
    } catch (const _com_error&) {
    }
    return document;
}

std::vector<IXMLDOMNodePtr> SelectNodeList(IXMLDOMNodePtr node, const wchar_t* xpath)
{
    std::vector<IXMLDOMNodePtr> nodes;
    if (!node)
        return nodes;
    try {
        IXMLDOMNodeListPtr list = node->selectNodes(_bstr_t(xpath));
        for (LONG i = 0; list && i < list->Getlength(); ++i)
            nodes.push_back(list->Getitem(i));
    } catch (const _com_error&) {
        nodes.clear();
    }
    return nodes;
}

CString SelectNodeText(IXMLDOMNodePtr node, const wchar_t* xpath)
{
    if (!node)
        return CString();
    try {
        IXMLDOMNodePtr found = node->selectSingleNode(_bstr_t(xpath));
        return found ? CString(static_cast<const wchar_t*>(found->Gettext())) : CString();
    } catch (const _com_error&) {
        return CString();
    }
}

int DecimalValue(const CString& text)
{
    const long value = std::wcstol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

CString XmlSafeText(const wchar_t* text)
{
    constexpr wchar_t kReplacement = 0xFFFD;
    CString safe(text ? text : L"");
    const int length = safe.GetLength();
    for (int i = 0; i < length; ++i) {
        const unsigned c = static_cast<unsigned>(safe[i]);
        bool allowed = (c >= 0x20 && c < 0xD800) || c == 0x9 || c == 0xA || c == 0xD || (c >= 0xE000 && c <= 0xFFFD);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
            const unsigned next = static_cast<unsigned>(safe[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                ++i;  // a whole pair
                continue;
            }
        }
        if (!allowed)
            safe.SetAt(i, kReplacement);
    }
    return safe;
}
