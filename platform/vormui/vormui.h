// The maker's UI-language helper: which language file of a program to show
// its texts from.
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
}
