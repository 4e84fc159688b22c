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
// other than the two above, ERROR_INVALID_PARAMETER for another locale,
// ERROR_INSUFFICIENT_BUFFER when the text does not fit.
PLATFORM_API int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
