/*
 * Builds the Network Settings sheet from the caller's language code and option document, and
 * supplies the localized-string and XML helpers the pages share. The constructor widens the code,
 * picks the language and direction, reads the options, then adds pages by dialog mode.
 * OnInitDialog removes the lead page, hides the sheet's buttons, sets the tab captions and shrinks
 * the window. Strings are read directly from the RT_STRING blocks of the resource module in the
 * requested language, falling back to 1033. The XML helper parses the option document anew for
 * each query.
 */
#include "configdeck/NetworkConfigDlg.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "configdeck/resource.h"
#include "win/codepage.h"
#include "win/com.h"
#include "win/resource.h"
#include "win/xmldom.h"

namespace {

struct LanguageCode {
    const wchar_t* code;
    WORD languageId;
};

// Searched in this order; the first exact match wins.
const LanguageCode kLanguageCodes[] = {
    {L"KR", 0x412}, {L"EN", 0x409}, {L"AB", 0x401}, {L"HB", 0x40D}, {L"FI", 0x40B}, {L"EL", 0x408},
    {L"CP", 0x804}, {L"CT", 0xC04}, {L"CZ", 0x405}, {L"DN", 0x406}, {L"DT", 0x413}, {L"FN", 0x40C},
    {L"GR", 0x407}, {L"HU", 0x40E}, {L"IT", 0x410}, {L"NR", 0x414}, {L"PO", 0x415}, {L"BP", 0x416},
    {L"PT", 0x816}, {L"RU", 0x419}, {L"SP", 0x40A}, {L"SW", 0x41D}, {L"TK", 0x41F}, {L"UK", 0x422},
};

// Entry id mod 16 of the string block in that language; empty when the
// block or the entry is missing. Every read stays inside the block.
CString StringOfBlock(HMODULE module, UINT id, WORD languageId)
{
    // String resources are grouped sixteen to a block, and the block number is id / 16 + 1. For
    // example, id 9201 lies in block 576 as entry 1.
    HRSRC found = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), languageId);
    if (!found)
        return CString();
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    const DWORD size = SizeofResource(module, found);
    if (!data)
        return CString();
    DWORD at = 0;
    auto word = [&](DWORD offset) { return static_cast<WORD>(data[offset] | (data[offset + 1] << 8)); };
    // Each entry is a 16-bit little-endian length followed by that many UTF-16 units, so skipping
    // an entry costs 2 + 2 * length bytes. A block whose lengths run past its size gives empty
    // text.
    for (UINT entry = 0; entry < id % 16; ++entry) {
        if (at + 2 > size)
            return CString();
        at += 2 + 2 * static_cast<DWORD>(word(at));
    }
    if (at + 2 > size)
        return CString();
    const WORD length = word(at);
    at += 2;
    // Checks that the whole text fits in the block before any unit is read.
    if (at + 2 * static_cast<DWORD>(length) > size)
        return CString();
    std::u16string units(length, u'\0');
    for (WORD i = 0; i < length; ++i)
        units[i] = static_cast<char16_t>(word(at + 2 * i));
    std::wstring text;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // A high surrogate followed by a low one becomes one code point; for example, D83D DE00
        // gives 0x1F600. An unpaired surrogate passes through unchanged.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        text += static_cast<wchar_t>(c);
    }
    return CString(text.c_str());
}

// The ANSI text as wide text.
CString Widen(const char* text)
{
    if (!text || !*text)
        return CString();
    // The first call measures the size, including the terminator because the length is -1. The
    // second call converts into a buffer of exactly that size.
    const int count = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (count <= 0)
        return CString();
    std::vector<wchar_t> wide(static_cast<size_t>(count));
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), count);
    return CString(wide.data());
}

// The leading decimal number of a text in the ANSI code page, as atoi reads
// it; a number beyond int is clamped.
int DecimalOf(const CString& text)
{
    const int count = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (count <= 0)
        return 0;
    std::vector<char> narrow(static_cast<size_t>(count));
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), count, nullptr, nullptr);
    errno = 0;
    // strtol stops at the first non-digit, so "7abc" gives 7. Text without a leading number gives
    // 0, which the sheet's mode switch treats as no pages.
    const long value = std::strtol(narrow.data(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

WORD LanguageCodeToLangId(const wchar_t* code)
{
    // Null falls through to 1033, as does any code not in the table, including lower-case codes.
    if (code) {
        for (const LanguageCode& row : kLanguageCodes) {
            if (wcscmp(code, row.code) == 0)
                return row.languageId;
        }
    }
    return kLangEnglishUS;
}

CString LoadLocalizedString(UINT id, WORD languageId)
{
    HMODULE module = AfxGetResourceHandle();
    CString text = StringOfBlock(module, id, languageId);
    // An empty result, whether the text is missing or really empty, triggers a single retry in
    // 1033. A request already in 1033 is not retried.
    if (text.IsEmpty() && languageId != kLangEnglishUS)
        text = StringOfBlock(module, id, kLangEnglishUS);
    return text;
}

CString SelectXmlNodeText(const char* document, const wchar_t* xpath)
{
    if (!document)
        return CString();
    IXMLDOMDocumentPtr dom;
    // If creating the parser fails, COM is initialized as a single-threaded apartment on this
    // thread and creation is tried once more.
    if (FAILED(dom.CreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER))) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(dom.CreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)))
            return CString();
    }
    // Loading is synchronous, so loadXML has finished parsing when it returns.
    if (FAILED(dom->put_async(VARIANT_FALSE)))
        return CString();
    // The text arrives in the ANSI code page; the document holds it as wide
    // text, whatever encoding its declaration names.
    _bstr_t text(Widen(document).GetString());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // loadXML can succeed as a call yet report the document as unparsed, so both results are
    // checked.
    if (FAILED(dom->loadXML(text, &loaded)) || loaded != VARIANT_TRUE || !xpath || !*xpath)
        return CString();
    // The wrappers throw _com_error on a failed HRESULT. Both that case and a missing node give
    // empty text.
    try {
        IXMLDOMNodePtr node = dom->selectSingleNode(_bstr_t(xpath));
        return node ? CString(static_cast<const wchar_t*>(node->Gettext())) : CString();
    } catch (const _com_error&) {
        return CString();
    }
}

CNetworkConfigDlg::CNetworkConfigDlg(UINT captionId, CWnd* parent, UINT selectPage, const char* languageCode,
                                     const char* optionXml)
    : CPropertySheet(captionId, parent, selectPage), snmpPage(this), snmpPageLead(this), discoveryPage(this),
      optionXml(optionXml)
{
    const CString code = Widen(languageCode);
    // An empty or null code gives 1033 without a table lookup.
    languageId = code.IsEmpty() ? kLangEnglishUS : LanguageCodeToLangId(code);
    // Right-to-left layout is chosen for AB and HB in any letter case.
    rightToLeft = code.CompareNoCase(L"AB") == 0 || code.CompareNoCase(L"HB") == 0;
    // The options must be read before the switch, which depends on dialogMode.
    ReadOptions();
    // snmpPageLead is added first so that OnInitDialog can remove index 0 and leave the real
    // pages. Mode 6 then keeps snmpPage alone; modes 7 and 8 keep snmpPage followed by
    // discoveryPage.
    switch (dialogMode) {
    case 6:
        AddPage(&snmpPageLead);
        AddPage(&snmpPage);
        singlePage = true;
        break;
    case 7:
    case 8:
        AddPage(&snmpPageLead);
        AddPage(&snmpPage);
        AddPage(&discoveryPage);
        singlePage = false;
        break;
    default:
        break;
    }
    // This removes the Help and Apply buttons; the pages' own buttons do the storing.
    m_psh.dwFlags &= ~PSH_HASHELP;
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

void CNetworkConfigDlg::ReadOptions()
{
    if (!optionXml)
        return;
    // Each key is queried with a fresh parse of the same document. A missing mode node reads as 0.
    communityOption = SelectXmlNodeText(optionXml, L"/option/snmp_community_key");
    dialogMode = DecimalOf(SelectXmlNodeText(optionXml, L"/option/dialogmode"));
    vendor = SelectXmlNodeText(optionXml, L"/option/vendor");
    if (vendor.IsEmpty())
        vendor = L"Halvern";
}

void CNetworkConfigDlg::SetTabCaption(int index, const CString& caption)
{
    CTabCtrl* tabs = GetTabControl();
    // A call for a tab that does not exist does nothing.
    if (!tabs || index >= tabs->GetItemCount())
        return;
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(caption.GetString());
    tabs->SetItem(index, &item);
}

CString CNetworkConfigDlg::SnmpTabCaption() const
{
    return Text(IDS_SNMP_SETTINGS) + CString(L'\t', 21);
}

BOOL CNetworkConfigDlg::OnInitDialog()
{
    BOOL result = CPropertySheet::OnInitDialog();
    if (rightToLeft)
        ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    // With no pages (any mode other than 6, 7 or 8), nothing is selected or removed.
    if (GetPageCount() > 0) {
        // The wanted page is activated while the lead page still holds index 0, so after
        // RemovePage(0) mode 7 shows SNMP and mode 8 shows discovery.
        if (dialogMode == 7)
            SetActivePage(&snmpPage);
        else if (dialogMode == 8)
            SetActivePage(&discoveryPage);
        // The lead page goes; the user sees the SNMP page first.
        RemovePage(0);
    }
    SetWindowText(Text(IDS_NETWORK_SETTINGS));
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->ShowWindow(SW_HIDE);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->ShowWindow(SW_HIDE);
    // After the removal, tab 0 is the SNMP page and the discovery tab, when present, is index 1.
    SetTabCaption(0, SnmpTabCaption());
    if (!singlePage)
        SetTabCaption(1, Text(IDS_DISCOVERY_SETTINGS));
    // The hidden button row goes.
    CRect rect;
    GetWindowRect(&rect);
    // The height drops by 30, the room the hidden OK and Cancel row took; width and position stay
    // as they are.
    SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height() - 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
    return result;
}
