// The maker's UI-language helper: which language file of a program to show
// its texts from, the user's preferred UI languages as language ids, and the
// maker's two-letter code of a language id.
#pragma once

#include "win/types.h"

extern "C" {

// Chooses the language from the user's preferred UI languages: the
// environment's LANGUAGE list ("de:fr:en", as the C library's message
// catalogues read it), then the first set of LC_ALL, LC_MESSAGES and LANG.
// For each preference in order, the file folder + pattern with "$$" replaced
// by the language's two-letter code (table in vormui.cpp) is taken when it
// exists; after them the "EN" file. On success the file's full path (at most
// MAX_PATH characters and the terminator) goes to path and the code (two
// upper-case letters) to code, and the result is non-zero; 0 when no file
// exists or the pattern has no "$$".
typedef int (*GetFullLangFileNameW2Func)(LPCWSTR folder, LPCWSTR pattern, LPWSTR path, LPWSTR code);

// The same preferences as language ids: with flags 4 (ids) the buffer of
// kPreferredLanguagesLength characters gets each preference's id once, in
// order, as four upper-case hexadecimal digits, separated by ":" ("0412:0409").
// Only whole ids that fit with the terminator are written; the text is
// always terminated. The result is the number of ids written: 0 when no
// preference names a known language, the flags are not 4 or the buffer is
// null (an empty text then when there is a buffer). The "original" list is
// the same list: the user's preferences are never overridden here.
enum { kPreferredLanguagesLength = 260, kPreferredLanguagesFlags = 4 };
typedef int (*GetPreferredUILanguagesListWFunc)(DWORD flags, wchar_t* buffer);

// The maker's code of a language id (two upper-case letters, a static text),
// for the ids the maker's programs have a code for; null for any other id.
typedef const char* (*LangIDtoLangCodeFunc)(WORD langId);
}
