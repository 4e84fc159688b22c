// The dialog's texts, its language and its message routine. The texts are
// the library's string table (scout/resources); the user's preferred UI
// language comes from the UI-language helper library.
#include <cstring>
#include <cwchar>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/DialogResources.h"
#include "win/file.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

// The fallback language id: returned for a null or unknown code and for an empty preferred list,
// and the second table GetMUIString tries.
constexpr WORD kEnglish = 1033;
// The answer ShowMessageBox returns when no application handler is set and no box is shown.
constexpr int kIdNo = 7;

// One row of the two-letter code table that LangCodeToLangID maps to a language id.
struct CodeRow {
    const char* code;
    WORD langId;
};

// Searched in this order, exactly and case-sensitively.
const CodeRow kLanguageCodes[] = {
    {"KR", 1042}, {"EN", 1033}, {"AB", 1025}, {"HB", 1037}, {"FI", 1035}, {"EL", 1032}, {"CP", 2052},
    {"CT", 3076}, {"CZ", 1029}, {"DN", 1030}, {"DT", 1043}, {"FC", 3084}, {"FN", 1036}, {"GR", 1031},
    {"HU", 1038}, {"IT", 1040}, {"NR", 1044}, {"PO", 1045}, {"BP", 1046}, {"PT", 2070}, {"RU", 1049},
    {"SP", 1034}, {"SW", 1053}, {"TK", 1055}, {"UK", 1058},
};

// The helper library's names: in the program's folder, the option's name
// and the names it is known by elsewhere.
constexpr wchar_t kHelperName[] = L"vorMUIDLL.dll";
// Tried in this order by LangIDToLangCode after the option's file; the old name is also
// GetDefaultLangID's last fallback.
constexpr wchar_t kHelperName64[] = L"vorMUIDll_64.dll";
constexpr wchar_t kHelperOldName[] = L"VORMUI.dll";
// Length in wide characters of the preferred-list buffer; PreferredList writes a terminator into
// its last slot.
constexpr int kListLength = 260;
constexpr DWORD kListOfIds = 4;

// Types the helper's exports are called through: the list export fills a kListLength buffer and
// returns nonzero when it found a list, and the code export returns a code string or null.
typedef int (*PreferredListFn)(DWORD flags, wchar_t* buffer);
typedef const char* (*CodeOfIdFn)(WORD langId);

// Looks up an export by name and converts GetProcAddress's result, by way of void*, to the
// requested function type; null when the export is absent.
template <typename Fn> Fn Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The helper's preferred-language list through one of its exports; 0 when
// the library or the export is missing.
int PreferredList(HMODULE helper, const char* exportName, wchar_t* buffer)
{
    if (!helper)
        return 0;
    int result = 0;
    if (PreferredListFn list = Export<PreferredListFn>(helper, exportName))
        result = list(kListOfIds, buffer);
    // The helper is released here whatever the export did, so callers pass a freshly loaded module
    // and must not free it again.
    FreeLibrary(helper);
    // Forces a terminator in case the export filled the whole buffer.
    buffer[kListLength - 1] = L'\0';
    return result;
}

// The text of string id in exactly langId's table (or its primary
// language's), read from the block's counted strings within its size.
CString TableText(HINSTANCE instance, UINT id, WORD langId)
{
    // String tables are stored in blocks of 16: id 9045 lives in block 9045 / 16 + 1 = 566, as
    // that block's entry 9045 % 16 = 5.
    HRSRC block = FindResourceExW(instance, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), langId);
    if (!block)
        return CString();
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(instance, block)));
    const DWORD size = SizeofResource(instance, block);
    if (!data)
        return CString();
    // Builds one little-endian UTF-16 unit from two raw bytes.
    auto unit = [data](DWORD at) { return static_cast<WORD>(data[at] | (data[at + 1] << 8)); };
    DWORD at = 0;
    // Each entry is a length unit followed by that many characters, so reaching entry 5 skips
    // entries 0 to 4 at 2 + 2 × length bytes each, checking every read against the block's size.
    for (UINT entry = 0; entry < id % 16; ++entry) {
        if (at + 2 > size)
            return CString();
        at += 2 + 2u * unit(at);
    }
    if (at + 2 > size)
        return CString();
    const DWORD length = unit(at);
    at += 2;
    // A length that runs past the block yields an empty text instead of a read beyond it.
    if (at + 2u * length > size)
        return CString();
    CString text;
    for (DWORD i = 0; i < length; ++i)
        text.AppendChar(static_cast<wchar_t>(unit(at + 2 * i)));
    return text;
}

}  // namespace

HINSTANCE ScoutResourceModule()
{
    HMODULE module = nullptr;
    // Any address inside this module identifies it, and the unchanged-refcount flag means the
    // handle needs no FreeLibrary.
    static const int anchor = 0;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&anchor), &module);
    return module;
}

HBITMAP LoadScoutBitmap(UINT id)
{
    // Width and height of 0 keep the picture's own size.
    return static_cast<HBITMAP>(
        LoadImageW(ScoutResourceModule(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

WORD CBrisk2_SearcherDlg::LangCodeToLangID(const char* code)
{
    if (!code)
        return kEnglish;
    // Exact, case-sensitive match: a code missing from the table, such as lower-case "en", gives
    // English just as a null code does.
    for (const CodeRow& row : kLanguageCodes) {
        if (std::strcmp(row.code, code) == 0)
            return row.langId;
    }
    return kEnglish;
}

bool CBrisk2_SearcherDlg::IsRtlLanguage(WORD langId)
{
    return langId == 1037 || langId == 1025;
}

CString CBrisk2_SearcherDlg::GetMUIString(HINSTANCE instance, UINT id, WORD langId)
{
    // An empty text in the user's table also counts as missing, so English is tried next; an empty
    // result means neither table has the id.
    CString text = TableText(instance, id, langId);
    if (text.IsEmpty())
        text = TableText(instance, id, kEnglish);
    return text;
}

int CBrisk2_SearcherDlg::LangIDToLangCode(WORD langId, char* code)
{
    // Rereads the option's helper path on every call and stores it in m_strMuiFileName, replacing
    // whatever an earlier call left there.
    m_strMuiFileName = m_pszOptionXml ? GetXMLValue(m_pszOptionXml, L"/option/mui_filename") : CString();
    HMODULE helper = nullptr;
    if (!m_strMuiFileName.IsEmpty() && GetFileAttributesW(m_strMuiFileName) != INVALID_FILE_ATTRIBUTES) {
        helper = LoadLibraryW(m_strMuiFileName);
    } else {
        if (m_strMuiFileName.IsEmpty())
            m_strMuiFileName = kHelperName;
        helper = LoadLibraryW(m_strMuiFileName);
    }
    // Each fallback name is tried only while nothing has loaded yet.
    for (const wchar_t* name : {kHelperName64, kHelperName, kHelperOldName}) {
        if (!helper)
            helper = LoadLibraryW(name);
    }
    // Both exits return 1, so a caller learns the outcome only from whether code changed.
    if (!helper)
        return 1;
    // A helper without the export, or one that knows no code for the id,
    // leaves the code as it was.
    if (CodeOfIdFn codeOf = Export<CodeOfIdFn>(helper, "LangIDtoLangCode")) {
        // strncpy copies at most two characters and adds no terminator, so code must already hold
        // one after them, as GetDefaultLangID's zeroed char[3] does.
        if (const char* found = codeOf(langId))
            std::strncpy(code, found, 2);
    }
    FreeLibrary(helper);
    return 1;
}

WORD CBrisk2_SearcherDlg::GetDefaultLangID()
{
    wchar_t list[kListLength] = {};
    const std::wstring besideProgram = tessel::platform::ProgramFolder() + kHelperName;
    // The helper beside the program is asked first for the original list.
    int found = PreferredList(LoadLibraryW(besideProgram.c_str()), "GetOriginalPreferredUILanguagesListW", list);
    if (!found) {
        CString name = m_pszOptionXml ? GetXMLValue(m_pszOptionXml, L"/option/mui_filename") : CString();
        if (name.IsEmpty())
            name = kHelperName;
        HMODULE helper = LoadLibraryW(name);
        if (!helper)
            helper = LoadLibraryW(kHelperOldName);
        // Clears the buffer so nothing from the first attempt mixes into the second list.
        std::wmemset(list, 0, kListLength);
        found = PreferredList(helper, "GetPreferredUILanguagesListW", list);
    }
    if (!found)
        return kEnglish;
    const CString entries(list);
    int start = 0;
    // The list is hexadecimal ids separated by colons; the <= lets the last entry, which has no
    // colon, be read, and empty pieces from doubled or trailing colons are skipped.
    while (start <= entries.GetLength()) {
        int colon = entries.Find(L':', start);
        if (colon < 0)
            colon = entries.GetLength();
        const CString entry = entries.Mid(start, colon - start);
        start = colon + 1;
        if (entry.IsEmpty())
            continue;
        // An entry "409" becomes "0x409" and parses as 1033.
        const WORD id = static_cast<WORD>(std::wcstoul(CString(L"0x" + entry), nullptr, 16));
        char code[3] = {};
        LangIDToLangCode(id, code);
        const WORD langId = LangCodeToLangID(code);
        // English from the lookup counts only when the helper really said "EN"; an unknown or
        // unfilled code also maps to English and moves on to the next entry.
        if (langId != kEnglish || std::strcmp(code, "EN") == 0)
            return langId;
    }
    return kEnglish;
}

void CBrisk2_SearcherDlg::InitLanguage()
{
    // Zero means no language has been chosen yet, so a language set before this call is kept.
    if (m_wLangId == 0)
        m_wLangId = GetDefaultLangID();
}

int CBrisk2_SearcherDlg::ShowMessageBox(const wchar_t* eventName, CString text, UINT type)
{
    const bool rtlReading = IsRtlLanguage(m_wLangId);
    int answer = kIdNo;
    int handled = 0;
    // The application handler is asked first; its answer is returned with no box shown when it
    // reports the event handled or when there is no text.
    if (m_pAppHandler) {
        HGLOBAL document = m_phOutXml ? *m_phOutXml : nullptr;
        answer = m_pAppHandler->OnControlEvent(eventName, document, L"", &handled);
    }
    if (handled || text.IsEmpty())
        return answer;
    CString caption;
    // The caption's string id follows the dialog mode; modes outside 1 to 5 show nothing and
    // return the handler's answer, or kIdNo without a handler.
    switch (m_nDialogMode) {
    case 1:
        caption = GetMUIString(m_hResInstance, 9014, m_wLangId);
        break;
    case 3:
    case 4:
        caption = GetMUIString(m_hResInstance, 9057, m_wLangId);
        break;
    case 2:
        caption = GetMUIString(m_hResInstance, 9036, m_wLangId);
        break;
    case 5:
        caption = GetMUIString(m_hResInstance, 9036, m_wLangId);
        if (!m_strAppName.IsEmpty())
            caption += L" - " + m_strAppName;
        break;
    default:
        // No box in any other mode.
        return answer;
    }
    // The box reads right to left for the languages IsRtlLanguage names.
    return ::MessageBoxW(m_hWnd, text, caption, type | (rtlReading ? MB_RTLREADING : 0));
}
