// The user's locale: its language id and the locale information the system
// asks for. The user's language comes from the environment as the C library
// reads it (the first set of LC_ALL, LC_MESSAGES and LANG, "ll_CC.codeset"):
// the language gives the primary language, the country the sublanguage where
// the original distinguishes them in its language table (Chinese, French,
// Norwegian, Portuguese, English); other languages take SUBLANG_DEFAULT. No
// locale, "C", "POSIX" or a language the table does not know reads as
// English (United States, 1033). The system's locale is the user's.
#pragma once

#include "win/types.h"

typedef WORD LANGID;
typedef DWORD LCID;
typedef DWORD LCTYPE;

#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u

// The language id as four lower-case hexadecimal digits.
#define LOCALE_ILANGUAGE 0x00000001u
#define LOCALE_IDEFAULTLANGUAGE 0x00000009u
// The measurement system: "1" (U.S.) for English (United States), "0"
// (metric) for every other language.
#define LOCALE_IMEASURE 0x0000000Du
// Accepted in every call; the layer has no user overrides.
#define LOCALE_NOUSEROVERRIDE 0x80000000u

#define PRIMARYLANGID(lang) ((WORD)(lang)&0x3FF)
#define SUBLANGID(lang) ((WORD)(lang) >> 10)

PLATFORM_API LANGID GetUserDefaultLangID();
PLATFORM_API LANGID GetSystemDefaultLangID();
PLATFORM_API LANGID GetUserDefaultUILanguage();
PLATFORM_API LCID GetUserDefaultLCID();

// For LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT or the user's own id: the
// text of the information type into data (size characters with the
// terminator); size 0 asks for the size needed. Returns the characters
// written with the terminator, 0 on failure: ERROR_INVALID_FLAGS for a type
// other than the three above, ERROR_INVALID_PARAMETER for another locale,
// ERROR_INSUFFICIENT_BUFFER when the text does not fit.
PLATFORM_API int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);

// Dates and times. The formats are fixed whatever the language, those of
// English (United States): the short date "M/d/yyyy" (3/7/2021), the long
// date "dddd, MMMM d, yyyy" (Sunday, March 7, 2021) and the time "h:mm:ss tt"
// (8:05:09 PM); TIME_FORCE24HOURFORMAT counts the hours 0 to 23 and
// TIME_NOTIMEMARKER drops the AM/PM marker with the blank before it.
#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u
#define TIME_NOTIMEMARKER 0x00000004u
#define TIME_FORCE24HOURFORMAT 0x00000008u

// The date (null: today, on the layer's clock in local time; the day of the
// week is computed, wDayOfWeek is not read) in the locale's short (flags 0 or
// DATE_SHORTDATE) or long date format into data (size characters with the
// terminator; size 0 asks for the size needed). Returns the characters with
// the terminator, 0 on failure: ERROR_INVALID_FLAGS for other or both
// flags, ERROR_INVALID_PARAMETER for another locale, a format picture (only
// the locale's own formats are offered) or a date that does not exist,
// ERROR_INSUFFICIENT_BUFFER when the text does not fit.
PLATFORM_API int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR data,
                                int size);
// The same for the time of day (null: now); flags TIME_NOTIMEMARKER and
// TIME_FORCE24HOURFORMAT; hours above 23, minutes or seconds above 59 are
// ERROR_INVALID_PARAMETER.
PLATFORM_API int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR data,
                                int size);
