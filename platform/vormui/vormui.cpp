// libvorMUIDLL.so: the UI-language helper of vormui.h.
#include "platform/vormui/vormui.h"

#include <cwchar>
#include <string>
#include <vector>

#include "win/file.h"
#include "win/path.h"

namespace {

struct LanguageCode {
    const wchar_t* locale;  // a language, or a language and its country
    const wchar_t* code;
};

// A language and country before the language alone.
constexpr LanguageCode kCodes[] = {
    {L"zh_CN", L"CP"}, {L"zh_SG", L"CP"}, {L"fr_CA", L"FC"}, {L"pt_PT", L"PT"}, {L"ar", L"AB"}, {L"zh", L"CT"},
    {L"cs", L"CZ"},    {L"da", L"DN"},    {L"de", L"GR"},    {L"el", L"EL"},    {L"en", L"EN"}, {L"es", L"SP"},
    {L"fi", L"FI"},    {L"fr", L"FN"},    {L"he", L"HB"},    {L"hu", L"HU"},    {L"it", L"IT"}, {L"ja", L"JP"},
    {L"ko", L"KR"},    {L"nl", L"DT"},    {L"nb", L"NR"},    {L"nn", L"NR"},    {L"no", L"NR"}, {L"pl", L"PO"},
    {L"pt", L"BP"},    {L"ru", L"RU"},    {L"sv", L"SW"},    {L"tr", L"TK"},    {L"uk", L"UK"},
};

std::wstring Variable(const wchar_t* name)
{
    wchar_t value[512];
    const DWORD n = GetEnvironmentVariableW(name, value, 512);
    return n > 0 && n < 512 ? std::wstring(value, n) : std::wstring();
}

// The preferences in order, as locale names without codeset or modifier.
std::vector<std::wstring> Preferences()
{
    std::vector<std::wstring> names;
    const std::wstring list = Variable(L"LANGUAGE");
    for (size_t start = 0; start <= list.size();) {
        const size_t colon = list.find(L':', start);
        const size_t end = colon == std::wstring::npos ? list.size() : colon;
        if (end > start)
            names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    for (const wchar_t* variable : {L"LC_ALL", L"LC_MESSAGES", L"LANG"}) {
        const std::wstring value = Variable(variable);
        if (!value.empty()) {
            names.push_back(value);
            break;
        }
    }
    for (std::wstring& name : names)
        name = name.substr(0, name.find_first_of(L".@"));
    return names;
}

const wchar_t* CodeOf(const std::wstring& locale)
{
    const std::wstring language = locale.substr(0, locale.find(L'_'));
    for (const LanguageCode& entry : kCodes)
        if (locale == entry.locale || language == entry.locale)
            return entry.code;
    return nullptr;
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int GetFullLangFileNameW2(LPCWSTR folder, LPCWSTR pattern,
                                                                            LPWSTR path, LPWSTR code)
{
    if (!folder || !pattern || !path || !code)
        return 0;
    const std::wstring name(pattern);
    const size_t mark = name.find(L"$$");
    if (mark == std::wstring::npos)
        return 0;
    std::vector<std::wstring> codes;
    for (const std::wstring& preference : Preferences())
        if (const wchar_t* found = CodeOf(preference))
            codes.emplace_back(found);
    codes.emplace_back(L"EN");
    for (const std::wstring& candidate : codes) {
        std::wstring file = name;
        file.replace(mark, 2, candidate);
        const std::wstring full = tessel::platform::JoinPath(folder, file);
        if (full.size() <= MAX_PATH && FileExists(full)) {
            wcscpy(path, full.c_str());
            wcscpy(code, candidate.c_str());
            return 1;
        }
    }
    return 0;
}
