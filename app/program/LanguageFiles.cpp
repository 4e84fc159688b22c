#include "app/program/LanguageFiles.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/program/LanguageCodes.h"
#include "platform/vormui/vormui.h"
#include "win/file.h"
#include "win/locale.h"
#include "win/module.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/registry.h"

const wchar_t kLanguageFilePattern[] = L"TesselApp_STR_$$.DAT";

namespace {

constexpr wchar_t kSection[] = L"UISTRINGS";
constexpr wchar_t kEnglishFile[] = L"TesselApp_STR_EN.DAT";

CString FileOfCode(const CString& folder, const CString& code)
{
    return tessel::platform::JoinPath(folder.GetString(), (L"TesselApp_STR_" + code + L".DAT").GetString()).c_str();
}

// The helper's choice, or the locale's code ("FC" as "EN").
bool ChooseCode(const CString& folder, CString* code, CString* helperPath, int* charset)
{
    *charset = kDefaultCharset;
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
        wcsncpy(folderBuffer, folder, 263);
        wcsncpy(patternBuffer, pattern, 259);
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
    if (PathFileExistsW(*path))
        return true;
    *code = L"EN";
    return false;
}

bool ChooseLanguageFile(AppSettings& settings, const CString& folder)
{
    CString code, path;
    int charset = kDefaultCharset;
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
    return !settings.languageFile.IsEmpty();
}

bool ChooseMessageLanguage(const CString& folder, CString* code)
{
    CString helperPath;
    int charset = kDefaultCharset;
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
    return read && wcstol(text, nullptr, 10) == 412 ? L"KR" : L"EN";
}

bool FindInstallLanguageFile(const CString& folder, CString* code, CString* path)
{
    if (!CallLanguageHelper(folder, kLanguageFilePattern, path, code)) {
        *code = GetInstallLanguageCode();
        *path = FileOfCode(folder, *code);
    }
    if (PathFileExistsW(*path))
        return true;
    *code = L"EN";
    return false;
}

namespace {

// A text is cut to 2047 characters, as the buffer of one lookup held.
constexpr size_t kMaxUiText = 2047;
// The most of the section that is read: a file larger than this keeps the
// texts that fit.
constexpr DWORD kMaxSectionCharacters = 1u << 25;

std::wstring FoldKey(std::wstring_view key)
{
    while (!key.empty() && (key.front() == L' ' || key.front() == L'\t'))
        key.remove_prefix(1);
    while (!key.empty() && (key.back() == L' ' || key.back() == L'\t'))
        key.remove_suffix(1);
    std::wstring folded(key);
    for (wchar_t& c : folded)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return folded;
}

// The texts of the language file, read once: again only when the path,
// size or time of change of the file differs from the last reading.
struct UiTexts {
    std::mutex lock;
    bool loaded = false;
    std::wstring path;
    WIN32_FILE_ATTRIBUTE_DATA stamp{};
    std::unordered_map<std::wstring, std::wstring> byKey;  // folded key -> text
};

UiTexts& Texts()
{
    static UiTexts texts;
    return texts;
}

bool SameStamp(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b)
{
    return a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           a.ftLastWriteTime.dwHighDateTime == b.ftLastWriteTime.dwHighDateTime &&
           a.ftLastWriteTime.dwLowDateTime == b.ftLastWriteTime.dwLowDateTime;
}

void ReadTexts(UiTexts& texts, const std::wstring& path, const WIN32_FILE_ATTRIBUTE_DATA& stamp)
{
    texts.byKey.clear();
    std::vector<wchar_t> buffer;
    DWORD length = 0;
    // The section is sized by the file, so that one reading takes it: every
    // character of every encoding takes at least a byte, and a line of a
    // name alone gains an "=" (the shortest, a letter and its line break,
    // gives three characters for two bytes). Only a file that grew since its
    // size was taken needs another, larger buffer.
    const uint64_t bytes = (uint64_t(stamp.nFileSizeHigh) << 32) | stamp.nFileSizeLow;
    const DWORD first = DWORD(std::clamp<uint64_t>(bytes + bytes / 2 + 4, 1u << 10, kMaxSectionCharacters));
    for (DWORD size = first;; size = size < kMaxSectionCharacters / 2 ? size * 2 : kMaxSectionCharacters) {
        buffer.assign(size, 0);
        length = GetPrivateProfileSectionW(kSection, buffer.data(), size, path.c_str());
        if (length + 2 < size || size >= kMaxSectionCharacters)
            break;
    }
    // "key=value" texts, each terminated; a text cut at the end is dropped.
    size_t at = 0;
    while (at < length) {
        const wchar_t* entry = buffer.data() + at;
        const size_t entryLength = std::wcslen(entry);
        if (at + entryLength >= length && length + 2 >= buffer.size())
            break;
        const std::wstring_view text(entry, entryLength);
        const size_t equals = text.find(L'=');
        if (equals != std::wstring_view::npos)
            texts.byKey.emplace(FoldKey(text.substr(0, equals)), std::wstring(text.substr(equals + 1, kMaxUiText)));
        at += entryLength + 1;
    }
}

}  // namespace

CString LoadUiString(const wchar_t* key, const wchar_t* defaultValue)
{
    const std::wstring path = gAppSettings.languageFile.GetString();
    UiTexts& texts = Texts();
    std::lock_guard<std::mutex> hold(texts.lock);
    WIN32_FILE_ATTRIBUTE_DATA stamp{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &stamp))
        stamp = WIN32_FILE_ATTRIBUTE_DATA{};
    if (!texts.loaded || texts.path != path || !SameStamp(texts.stamp, stamp)) {
        ReadTexts(texts, path, stamp);
        texts.loaded = true;
        texts.path = path;
        texts.stamp = stamp;
    }
    if (key) {
        const auto found = texts.byKey.find(FoldKey(key));
        if (found != texts.byKey.end())
            return found->second.c_str();
    }
    // The default loses its trailing blanks, as a lookup in the file gave it.
    std::wstring_view fallback = defaultValue ? defaultValue : L"";
    while (!fallback.empty() && (fallback.back() == L' ' || fallback.back() == L'\t'))
        fallback.remove_suffix(1);
    return std::wstring(fallback.substr(0, kMaxUiText)).c_str();
}
