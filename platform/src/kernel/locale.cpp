/*
 * Answers locale queries from the POSIX locale environment. LocaleName picks the first non-empty
 * value of LC_ALL, LC_MESSAGES and LANG, and LanguageOf turns its language and country into a
 * LANGID using two small tables, falling back to English (US). The Get*LangID and LCID functions
 * all return that one value, and KnownLocale accepts only it or the default-locale constants.
 * GetLocaleInfoW, GetDateFormatW and GetTimeFormatW build English text for a few types and flags,
 * and CopyOut writes that text following the buffer-size protocol.
 */
#include "win/locale.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "posix/edge.h"
#include "win/clock.h"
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

// Scanned in order and the first match wins, so a language's country entries must come before its
// null-country entry. zh_SG takes 4, while bare zh or an unlisted zh country reaches the null
// entry and takes 2.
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
    // An empty name matches no language, so LanguageOf answers English (US).
    return std::string();
}

LANGID LanguageOf(const std::string& locale)
{
    // Drops the codeset and modifier, so de_DE.UTF-8@euro becomes de_DE, which then splits at the
    // underscore into de and DE.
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
            // A language with no matching entry keeps sublanguage 1; pt_BR does, since only PT is
            // listed.
            if (language == s.language && (s.country ? country == s.country : true)) {
                sub = s.sub;
                break;
            }
        }
        // fr_CA gives sub 3 and primary 0x0C, so (3 << 10) | 0x0C = 0x0C0C; plain en gives (1 <<
        // 10) | 0x09 = 0x0409.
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

namespace tessel::platform {
namespace {

// The locales the layer answers for: the user's (and the system's, which is the same).
bool KnownLocale(LCID locale)
{
    // An LCID with zero sort bits equals its LANGID, so the user's language id is accepted
    // directly.
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == GetUserDefaultLangID())
        return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// The text with its terminator into data (size characters); size 0 asks for
// the size needed.
int CopyOut(const std::wstring& text, LPWSTR data, int size)
{
    const int needed = static_cast<int>(text.size()) + 1;
    // Size 0 returns the needed count, terminator included, even when data is null.
    if (size == 0)
        return needed;
    if (!data || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), data);
    data[text.size()] = L'\0';
    return needed;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool ValidDate(const SYSTEMTIME& date)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Rejects years outside 1601..30827 and months outside 1..12 before kDays is indexed.
    if (date.wYear < 1601 || date.wYear > 30827 || date.wMonth < 1 || date.wMonth > 12 || date.wDay < 1)
        return false;
    int days = kDays[date.wMonth - 1] + (date.wMonth == 2 && IsLeapYear(date.wYear) ? 1 : 0);
    return date.wDay <= days;
}

// 0 for Sunday (Sakamoto's rule).
int DayOfWeek(int year, int month, int day)
{
    static const int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February are counted as months of the previous year, so the leap-day terms year
    // / 4 - year / 100 + year / 400 take effect only from March.
    if (month < 3)
        year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

std::wstring Number(int value, int digits)
{
    std::wstring text = std::to_wstring(value);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<size_t>(digits) - text.size(), L'0');
    return text;
}

std::wstring DateText(const SYSTEMTIME& date, bool longForm)
{
    static const wchar_t* const kMonths[12] = {L"January",   L"February", L"March",    L"April",
                                               L"May",       L"June",     L"July",     L"August",
                                               L"September", L"October",  L"November", L"December"};
    static const wchar_t* const kDays[7] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                            L"Thursday", L"Friday", L"Saturday"};
    // The short form pads only the year, which gets at least four digits.
    if (!longForm)
        return Number(date.wMonth, 1) + L"/" + Number(date.wDay, 1) + L"/" + Number(date.wYear, 4);
    return std::wstring(kDays[DayOfWeek(date.wYear, date.wMonth, date.wDay)]) + L", " + kMonths[date.wMonth - 1] +
           L" " + Number(date.wDay, 1) + L", " + Number(date.wYear, 4);
}

std::wstring TimeText(const SYSTEMTIME& time, DWORD flags)
{
    int hour = time.wHour;
    if (!(flags & TIME_FORCE24HOURFORMAT)) {
        // Twelve-hour clock: hour 0 shows as 12 and hour 13 as 1.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    std::wstring text = Number(hour, 1) + L":" + Number(time.wMinute, 2) + L":" + Number(time.wSecond, 2);
    if (!(flags & TIME_NOTIMEMARKER))
        text += time.wHour < 12 ? L" AM" : L" PM";
    return text;
}

}  // namespace
}  // namespace tessel::platform

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size)
{
    if (!KnownLocale(locale))
        return 0;
    const LANGID language = GetUserDefaultLangID();
    char text[8];
    switch (type & ~LOCALE_NOUSEROVERRIDE) {
    case LOCALE_ILANGUAGE:
    case LOCALE_IDEFAULTLANGUAGE:
        // Four lowercase hex digits plus the terminator fit in text: 0x0C0C prints as 0c0c.
        snprintf(text, sizeof text, "%04x", static_cast<unsigned>(language));
        break;
    case LOCALE_IMEASURE:
        // 1 only for English (US), and 0 for every other language.
        snprintf(text, sizeof text, "%d", language == kEnglishUS ? 1 : 0);
        break;
    default:
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    return CopyOut(std::wstring(text, text + strlen(text)), data, size);
}

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR data, int size)
{
    // A form of 0 gives the short date, the same as DATE_SHORTDATE.
    const DWORD form = flags & ~LOCALE_NOUSEROVERRIDE;
    if (form != 0 && form != DATE_SHORTDATE && form != DATE_LONGDATE) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (!KnownLocale(locale))
        return 0;
    SYSTEMTIME today;
    if (!date) {
        GetLocalTime(&today);
        date = &today;
    }
    // Custom formats are refused. A missing date is replaced by the local time before it is
    // validated.
    if (format || !ValidDate(*date)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyOut(DateText(*date, form == DATE_LONGDATE), data, size);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR data, int size)
{
    // Any flag bit other than these three is refused.
    if (flags & ~(LOCALE_NOUSEROVERRIDE | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (!KnownLocale(locale))
        return 0;
    SYSTEMTIME now;
    if (!time) {
        GetLocalTime(&now);
        time = &now;
    }
    if (format || time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyOut(TimeText(*time, flags), data, size);
}
