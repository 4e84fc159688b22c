#include "win/locale.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "posix/edge.h"
#include "win/error.h"

namespace tessel::platform {

namespace {

constexpr LANGID kEnglishUS = 0x0409;

struct Language {
    const char* code;  // ISO 639-1
    WORD primary;
};

// The languages of the original's language table, and English.
constexpr Language kLanguages[] = {
    {"ar", 0x01}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08}, {"en", 0x09},
    {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E}, {"it", 0x10}, {"ja", 0x11},
    {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"nn", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16},
    {"ru", 0x19}, {"sv", 0x1D}, {"tr", 0x1F}, {"uk", 0x22},
};

struct Sublanguage {
    const char* language;
    const char* country;  // null: the language without a country it knows
    WORD sub;
};

constexpr Sublanguage kSublanguages[] = {
    {"zh", "TW", 1},    {"zh", "CN", 2},    {"zh", "HK", 3}, {"zh", "SG", 4}, {"zh", "MO", 5},
    {"zh", nullptr, 2}, {"fr", "BE", 2},    {"fr", "CA", 3}, {"fr", "CH", 4}, {"fr", "LU", 5},
    {"pt", "PT", 2},    {"nn", nullptr, 2}, {"en", "GB", 2}, {"en", "AU", 3}, {"en", "CA", 4},
};

std::string LocaleName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::optional<std::string> value = ReadEnvironment(name);
        if (value && !value->empty())
            return *value;
    }
    return std::string();
}

LANGID LanguageOf(const std::string& locale)
{
    const size_t end = locale.find_first_of(".@");
    const std::string name = locale.substr(0, end);
    const size_t bar = name.find('_');
    const std::string language = name.substr(0, bar);
    const std::string country = bar == std::string::npos ? std::string() : name.substr(bar + 1);
    for (const Language& known : kLanguages) {
        if (language != known.code)
            continue;
        WORD sub = 1;
        for (const Sublanguage& s : kSublanguages) {
            if (language == s.language && (s.country ? country == s.country : true)) {
                sub = s.sub;
                break;
            }
        }
        return static_cast<LANGID>((sub << 10) | known.primary);
    }
    return kEnglishUS;
}

}  // namespace

}  // namespace tessel::platform

using namespace tessel::platform;

LANGID GetUserDefaultLangID()
{
    return LanguageOf(LocaleName());
}

LANGID GetSystemDefaultLangID()
{
    return GetUserDefaultLangID();
}

LANGID GetUserDefaultUILanguage()
{
    return GetUserDefaultLangID();
}

LCID GetUserDefaultLCID()
{
    return GetUserDefaultLangID();
}

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size)
{
    const LANGID language = GetUserDefaultLangID();
    if (locale != LOCALE_USER_DEFAULT && locale != LOCALE_SYSTEM_DEFAULT && locale != language) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (type != LOCALE_ILANGUAGE && type != LOCALE_IDEFAULTLANGUAGE) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    char text[8];
    snprintf(text, sizeof text, "%04x", static_cast<unsigned>(language));
    const int needed = static_cast<int>(strlen(text)) + 1;
    if (size == 0)
        return needed;
    if (!data || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (int i = 0; i < needed; ++i)
        data[i] = static_cast<wchar_t>(text[i]);
    return needed;
}
