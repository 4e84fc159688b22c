// libvorMUIDLL.so: the UI-language helper of vormui.h.
#include "platform/vormui/vormui.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "win/file.h"
#include "win/path.h"

namespace {

// A row of kLanguages; LanguageOf returns the first row whose locale equals the whole preference
// or its language part, so row order decides which row wins.
struct Language {
    const wchar_t* locale;  // a language, or a language and its country
    const wchar_t* code;    // the maker's file code; null: the maker has no files in it
    WORD langId;            // the language id the maker's programs know it by
};

// The one table of locale names: a language and country before the language
// alone. The countries of a language share its id, except where the maker's
// programs tell them apart (Chinese, Canadian French, European Portuguese).
constexpr Language kLanguages[] = {
    {L"zh_CN", L"CP", 2052}, {L"zh_SG", L"CP", 2052}, {L"fr_CA", L"FC", 3084}, {L"pt_PT", L"PT", 2070},
    {L"ar", L"AB", 1025},    {L"zh", L"CT", 3076},    {L"cs", L"CZ", 1029},    {L"da", L"DN", 1030},
    {L"de", L"GR", 1031},    {L"el", L"EL", 1032},    {L"en", L"EN", 1033},    {L"es", L"SP", 1034},
    {L"fi", L"FI", 1035},    {L"fr", L"FN", 1036},    {L"he", L"HB", 1037},    {L"hu", L"HU", 1038},
    {L"it", L"IT", 1040},    {L"ja", L"JP", 1041},    {L"ko", L"KR", 1042},    {L"nl", L"DT", 1043},
    {L"nb", L"NR", 1044},    {L"nn", L"NR", 1044},    {L"no", L"NR", 1044},    {L"pl", L"PO", 1045},
    {L"pt", L"BP", 1046},    {L"ru", L"RU", 1049},    {L"sv", L"SW", 1053},    {L"tr", L"TK", 1055},
    {L"uk", L"UK", 1058},    {L"af", nullptr, 1078},  {L"be", nullptr, 1059},  {L"bg", nullptr, 1026},
    {L"bn", nullptr, 1093},  {L"ca", nullptr, 1027},  {L"cy", nullptr, 1106},  {L"et", nullptr, 1061},
    {L"eu", nullptr, 1069},  {L"fa", nullptr, 1065},  {L"ga", nullptr, 2108},  {L"gl", nullptr, 1110},
    {L"hi", nullptr, 1081},  {L"hr", nullptr, 1050},  {L"hy", nullptr, 1067},  {L"id", nullptr, 1057},
    {L"is", nullptr, 1039},  {L"ka", nullptr, 1079},  {L"kk", nullptr, 1087},  {L"lt", nullptr, 1063},
    {L"lv", nullptr, 1062},  {L"mk", nullptr, 1071},  {L"mr", nullptr, 1102},  {L"ms", nullptr, 1086},
    {L"ro", nullptr, 1048},  {L"sk", nullptr, 1051},  {L"sl", nullptr, 1060},  {L"sq", nullptr, 1052},
    {L"sr", nullptr, 3098},  {L"sw", nullptr, 1089},  {L"ta", nullptr, 1097},  {L"te", nullptr, 1098},
    {L"th", nullptr, 1054},  {L"ur", nullptr, 1056},  {L"uz", nullptr, 1091},  {L"vi", nullptr, 1066},
};

// The maker's codes of language ids, as its programs match them.
struct IdCode {
    WORD langId;
    const char* code;
};
// Searched in order by LangIDtoLangCode; each id appears once, so order does not change the
// result. 1044 stands for the three Norwegian rows (nb, nn, no) alike.
constexpr IdCode kIdCodes[] = {
    {1042, "KR"}, {1033, "EN"}, {1025, "AB"}, {1037, "HB"}, {1035, "FI"}, {1032, "EL"}, {2052, "CP"},
    {3076, "CT"}, {1029, "CZ"}, {1030, "DN"}, {1043, "DT"}, {3084, "FC"}, {1036, "FN"}, {1031, "GR"},
    {1038, "HU"}, {1040, "IT"}, {1044, "NR"}, {1045, "PO"}, {1046, "BP"}, {2070, "PT"}, {1049, "RU"},
    {1034, "SP"}, {1053, "SW"}, {1055, "TK"}, {1058, "UK"},
};

// The variable's value, or an empty text when it is unset or does not fit: GetEnvironmentVariableW
// returns 0 when the variable is missing and the needed size, 512 or more, when it is too long.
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
    // Splits LANGUAGE at each ':' and skips empty parts: "de::fr" gives "de" then "fr". The `<=`
    // lets the last part, after the final colon, be read; an empty list runs once and adds
    // nothing.
    for (size_t start = 0; start <= list.size();) {
        const size_t colon = list.find(L':', start);
        const size_t end = colon == std::wstring::npos ? list.size() : colon;
        if (end > start)
            names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    // Only the first non-empty one of these three is added, after all LANGUAGE entries.
    for (const wchar_t* variable : {L"LC_ALL", L"LC_MESSAGES", L"LANG"}) {
        const std::wstring value = Variable(variable);
        if (!value.empty()) {
            names.push_back(value);
            break;
        }
    }
    // Cuts at the first '.' or '@': "de_DE.UTF-8@euro" becomes "de_DE". A name with neither is
    // kept whole.
    for (std::wstring& name : names)
        name = name.substr(0, name.find_first_of(L".@"));
    return names;
}

// The table's row of a preference, or null.
const Language* LanguageOf(const std::wstring& locale)
{
    // The language part is the text before '_', or the whole name. Because the zh_CN and similar
    // rows come first, "zh_CN" takes its own row while "zh_TW" falls through to the "zh" row.
    const std::wstring language = locale.substr(0, locale.find(L'_'));
    for (const Language& entry : kLanguages)
        if (locale == entry.locale || language == entry.locale)
            return &entry;
    return nullptr;
}

// Null both for an unknown locale and for a known language whose row has no code; callers skip
// both.
const wchar_t* CodeOf(const std::wstring& locale)
{
    const Language* language = LanguageOf(locale);
    return language ? language->code : nullptr;
}

int PreferredLanguages(DWORD flags, wchar_t* buffer)
{
    if (!buffer)
        return 0;
    // Cleared before the flags are checked, so a wrong flag still leaves an empty text.
    buffer[0] = L'\0';
    if (flags != kPreferredLanguagesFlags)
        return 0;
    std::vector<WORD> ids;
    for (const std::wstring& preference : Preferences()) {
        const Language* language = LanguageOf(preference);
        // Keeps each id once, in first-seen order: "nb:no" gives 1044 a single time.
        if (language && std::find(ids.begin(), ids.end(), language->langId) == ids.end())
            ids.push_back(language->langId);
    }
    int written = 0;
    size_t length = 0;
    for (WORD id : ids) {
        wchar_t entry[8];
        // Only the first id has no leading ':'. At most six characters plus the terminator are
        // needed, since a WORD has at most four hex digits. Example: ids 1042 and 1033 give
        // "0412:0409".
        swprintf(entry, 8, written ? L":%04X" : L"%04X", id);
        const size_t add = std::wcslen(entry);
        // `>=` keeps one place for the terminator, so an id that would fill the last place is
        // dropped whole.
        if (length + add >= kPreferredLanguagesLength)
            break;
        std::wcscpy(buffer + length, entry);
        length += add;
        ++written;
    }
    return written;
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A directory of that name does not count as a file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int GetFullLangFileNameW2(LPCWSTR folder, LPCWSTR pattern,
                                                                            LPWSTR path, LPWSTR code)
{
    if (!folder || !pattern || !path || !code)
        return 0;
    const std::wstring name(pattern);
    // Only this first "$$" is replaced; any later one stays in the file name.
    const size_t mark = name.find(L"$$");
    if (mark == std::wstring::npos)
        return 0;
    std::vector<std::wstring> codes;
    for (const std::wstring& preference : Preferences())
        if (const wchar_t* found = CodeOf(preference))
            codes.emplace_back(found);
    // EN is always tried last, even when a preference already tried it. Example: LANGUAGE "de" and
    // pattern "app$$.dll" try "appGR.dll" first, then "appEN.dll".
    codes.emplace_back(L"EN");
    for (const std::wstring& candidate : codes) {
        std::wstring file = name;
        file.replace(mark, 2, candidate);
        const std::wstring full = tessel::platform::JoinPath(folder, file);
        // The length check means the path and its terminator fit in MAX_PATH + 1 characters. The
        // first candidate that exists wins.
        if (full.size() <= MAX_PATH && FileExists(full)) {
            wcscpy(path, full.c_str());
            wcscpy(code, candidate.c_str());
            return 1;
        }
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) int GetOriginalPreferredUILanguagesListW(DWORD flags, wchar_t* buffer)
{
    // Returns the same list as GetPreferredUILanguagesListW.
    return PreferredLanguages(flags, buffer);
}

extern "C" __attribute__((visibility("default"))) int GetPreferredUILanguagesListW(DWORD flags, wchar_t* buffer)
{
    return PreferredLanguages(flags, buffer);
}

extern "C" __attribute__((visibility("default"))) const char* LangIDtoLangCode(WORD langId)
{
    // Linear search. An id without a code, such as 1078, gives null.
    for (const IdCode& entry : kIdCodes)
        if (entry.langId == langId)
            return entry.code;
    return nullptr;
}
