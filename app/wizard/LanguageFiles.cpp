/*
 * Picks the language file the wizard's strings come from, and reads strings out of it. The helper
 * vorMUIDLL.dll in the program folder is asked first, through GetFullLangFileNameW2 with the file
 * pattern. When it is absent or declines, a code is taken from the user locale, or from the system
 * InstallLanguage value for the install, and names TesselApp_STR_<code>.DAT in the folder. A
 * missing file falls back to English. ChooseLanguageFile stores the choice in AppSettings, and
 * LoadUiString reads gAppSettings.languageFile, so the choice must be made first or only defaults
 * come back.
 */
#include "app/wizard/LanguageFiles.h"

#include <cwchar>

#include "app/discovery/LanguageCodes.h"
#include "platform/vormui/vormui.h"
#include "win/file.h"
#include "win/locale.h"
#include "win/module.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/registry.h"

// The same name that FileOfCode builds, with $$ where the code goes; the helper gets it as the
// pattern to match.
const wchar_t kLanguageFilePattern[] = L"TesselApp_STR_$$.DAT";

namespace {

constexpr wchar_t kSection[] = L"UISTRINGS";
constexpr wchar_t kEnglishFile[] = L"TesselApp_STR_EN.DAT";

CString FileOfCode(const CString& folder, const CString& code)
{
    // Example: code KR gives TesselApp_STR_KR.DAT joined to the folder.
    return tessel::platform::JoinPath(folder.GetString(), (L"TesselApp_STR_" + code + L".DAT").GetString()).c_str();
}

// The helper's choice, or the locale's code ("FC" as "EN").
bool ChooseCode(const CString& folder, CString* code, CString* helperPath, int* charset)
{
    *charset = kDefaultCharset;
    // On the helper's answer its path and code are kept and charset stays the default; false tells
    // the caller to build the path itself.
    if (CallLanguageHelper(folder, kLanguageFilePattern, helperPath, code))
        return true;
    if (!GetLocaleLanguageCode(code, charset))
        *code = L"EN";
    if (*code == L"FC")
        *code = L"EN";
    return false;
}

}  // namespace

bool CallLanguageHelper(const CString& folder, const wchar_t* pattern, CString* path, CString* code)
{
    // The DLL name is appended directly to folder, so folder must end with its separator.
    HMODULE helper = LoadLibraryW(folder + L"vorMUIDLL.dll");
    if (!helper)
        return false;
    bool chosen = false;
    const auto choose = reinterpret_cast<GetFullLangFileNameW2Func>(
        reinterpret_cast<void*>(GetProcAddress(helper, "GetFullLangFileNameW2")));
    if (choose) {
        wchar_t folderBuffer[264] = {};
        wchar_t patternBuffer[260] = {};
        wchar_t pathBuffer[264] = {};
        wchar_t codeBuffer[262] = {};
        // Each copy is at least one element shorter than its buffer, so the zero-filled last
        // element keeps the string terminated; longer input is cut.
        wcsncpy(folderBuffer, folder, 263);
        wcsncpy(patternBuffer, pattern, 259);
        // The out parameters change only when the helper reports success, and its strings are
        // copied before the library is freed.
        if (choose(folderBuffer, patternBuffer, pathBuffer, codeBuffer)) {
            *path = pathBuffer;
            *code = codeBuffer;
            chosen = true;
        }
    }
    FreeLibrary(helper);
    return chosen;
}

bool GetLocaleLanguageCode(CString* code, int* charset)
{
    wchar_t text[32] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, text, 32))
        return false;
    *code = WizardLanguageCode(static_cast<LANGID>(wcstoul(text, nullptr, 16)), charset);
    return true;
}

bool FindLanguageFile(const CString& folder, CString* code, CString* path, int* charset)
{
    if (!ChooseCode(folder, code, path, charset))
        *path = FileOfCode(folder, *code);
    // The path is the helper's answer or the one built from the code; when that file is missing,
    // code becomes EN but path keeps the missing name.
    if (PathFileExistsW(*path))
        return true;
    *code = L"EN";
    return false;
}

bool ChooseLanguageFile(AppSettings& settings, const CString& folder)
{
    CString code, path;
    int charset = kDefaultCharset;
    // The result is ignored because the existence check below repeats it and swaps in the English
    // file of the same folder.
    FindLanguageFile(folder, &code, &path, &charset);
    settings.languageCode = code;
    settings.languageFile = path;
    settings.fontCharset = charset;
    if (!PathFileExistsW(settings.languageFile)) {
        const std::wstring folderPart = tessel::platform::PathFolder(settings.languageFile.GetString());
        settings.languageFile = (folderPart + kEnglishFile).c_str();
        settings.languageCode = L"EN";
    }
    settings.rightToLeft = IsRightToLeftCode(settings.languageCode);
    // Example: with code DE and no TesselApp_STR_DE.DAT, the English file and code EN are stored,
    // so rightToLeft is judged for EN. False only for an empty path.
    return !settings.languageFile.IsEmpty();
}

bool ChooseMessageLanguage(const CString& folder, CString* code)
{
    CString helperPath;
    int charset = kDefaultCharset;
    // Only the code is wanted; the helper's path and the charset are dropped, and the result is
    // always true.
    ChooseCode(folder, code, &helperPath, &charset);
    return true;
}

CString GetInstallLanguageCode()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Nls\\Language", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return L"EN";
    wchar_t text[64] = {};  // one more than offered: always terminated
    DWORD size = sizeof text - sizeof text[0];
    DWORD type = 0;
    const bool read = RegQueryValueExW(key, L"InstallLanguage", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_SZ;
    RegCloseKey(key);
    // The value is parsed as decimal: 412 yields KR, while any other value, a missing key or a
    // non-string type yields EN.
    return read && wcstol(text, nullptr, 10) == 412 ? L"KR" : L"EN";
}

bool FindInstallLanguageFile(const CString& folder, CString* code, CString* path)
{
    // Same order as FindLanguageFile, but the fallback code comes from the installation language
    // and no charset is chosen.
    if (!CallLanguageHelper(folder, kLanguageFilePattern, path, code)) {
        *code = GetInstallLanguageCode();
        *path = FileOfCode(folder, *code);
    }
    if (PathFileExistsW(*path))
        return true;
    *code = L"EN";
    return false;
}

CString LoadUiString(const wchar_t* key, const wchar_t* defaultValue)
{
    wchar_t buffer[2048] = {};
    // A missing key or file gives defaultValue; values longer than 2047 characters are cut.
    GetPrivateProfileStringW(kSection, key, defaultValue, buffer, 2048, gAppSettings.languageFile);
    return buffer;
}
