// Code pages, the C runtime's text conversions and case folding, and UTF-16LE
// bytes for files and wires.
//
// Wide text is UTF-16 code units in wchar_t. The ANSI code page (CP_ACP, and
// CP_OEMCP and CP_THREAD_ACP with it) is UTF-8 here; code page 1252 is the
// Windows-1252 table. Other code pages are refused with ERROR_INVALID_PARAMETER.
//
// The C-runtime-style functions follow one process-wide character-type locale:
// in the "C" locale a byte 0x00-0xFF is the wide character of the same value
// (a wide character above 0xFF has no narrow form) and only A-Z/a-z fold; in
// the user's locale narrow text is UTF-8 and letters fold by Unicode simple
// case mapping (Latin-1, Latin Extended-A, Greek and Coptic, Cyrillic and its
// supplement, Armenian, Latin Extended Additional, fullwidth Latin; other
// letters keep their case). glibc's locale and its multibyte functions play
// no part.
#pragma once

#include <cstddef>
#include <cwchar>
#include <string>
#include <string_view>

#include "win/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// multiByteCount -1: the text is terminated; the terminator is converted and
// counted. wideCount 0: returns the size needed. Invalid UTF-8 becomes U+FFFD,
// or fails with ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS. A
// too small output is filled with what fits and fails with
// ERROR_INSUFFICIENT_BUFFER. Flags other than MB_PRECOMPOSED (ignored; not
// for CP_UTF8) and MB_ERR_INVALID_CHARS fail with ERROR_INVALID_FLAGS.
PLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wide,
                                     int wideCount);

// wideCount -1 and multiByteCount 0 as above. CP_UTF8: defaultChar and
// usedDefaultChar must be null (else ERROR_INVALID_PARAMETER); a lone surrogate
// becomes U+FFFD, or fails with ERROR_NO_UNICODE_TRANSLATION under
// WC_ERR_INVALID_CHARS. Code page 1252: a character without a byte becomes
// *defaultChar ('?' when null) and sets *usedDefaultChar; no best-fit
// mappings are made. The ANSI code page converts as CP_UTF8 but accepts the
// default-character arguments (never used, *usedDefaultChar = FALSE) and
// WC_NO_BEST_FIT_CHARS, so code written for an ANSI code page keeps working.
PLATFORM_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                                     int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar);

// No supported code page has lead bytes: FALSE (ERROR_INVALID_PARAMETER for
// an unsupported code page).
PLATFORM_API BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

namespace tessel::platform {

enum class CrtLocale { C, User };

// The process-wide character-type locale of the C-runtime-style functions.
// Processes start in the C locale; the framework's SNMP start-up switches to
// the user's locale, where the original called setlocale(LC_CTYPE, "").
PLATFORM_API void SetCrtLocale(CrtLocale locale);
PLATFORM_API CrtLocale GetCrtLocale();

// UTF-16LE bytes of wide text, with or without the byte-order mark FF FE.
PLATFORM_API std::string WideToUtf16Le(std::wstring_view text, bool withBom);
// Wide text of UTF-16LE bytes; a leading byte-order mark is dropped. False
// (text untouched) when the byte count is odd.
PLATFORM_API bool Utf16LeToWide(std::string_view bytes, std::wstring& text);

// How a text file is stored, from its byte-order mark.
enum class TextEncoding { Utf8, Utf8Bom, Utf16Le };
PLATFORM_API TextEncoding DetectTextEncoding(std::string_view bytes);

}  // namespace tessel::platform

// The C runtime's functions that glibc also has, in the locale rules above.
// Call them qualified (crt::mbstowcs); the forms with a locale argument ignore
// the process-wide switch.
namespace tessel::crt {

using platform::CrtLocale;

// Wide characters written (terminator not counted), or the count needed when
// dst is null; (size_t)-1 with errno EILSEQ for text the locale cannot
// convert, EINVAL for a null src. A surrogate pair is never split.
PLATFORM_API size_t mbstowcs(wchar_t* dst, const char* src, size_t count);
PLATFORM_API size_t mbstowcs(wchar_t* dst, const char* src, size_t count, CrtLocale locale);
// Bytes written (terminator not counted), or the count needed when dst is
// null; a character that does not fit whole is not written.
PLATFORM_API size_t wcstombs(char* dst, const wchar_t* src, size_t count);
PLATFORM_API size_t wcstombs(char* dst, const wchar_t* src, size_t count, CrtLocale locale);

PLATFORM_API wint_t towupper(wint_t c);
PLATFORM_API wint_t towupper(wint_t c, CrtLocale locale);
PLATFORM_API wint_t towlower(wint_t c);
PLATFORM_API wint_t towlower(wint_t c, CrtLocale locale);

// Narrow case mapping folds only A-Z/a-z in both locales: in the user's
// locale a byte above 0x7F is part of a UTF-8 sequence, not a letter.
inline int toupper(int c)
{
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}
inline int tolower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

}  // namespace tessel::crt

// Case-blind comparisons of the C runtime: the difference of the first pair of
// characters that differ after folding to lower case (so '_' sorts before
// letters). A null text gives _NLSCMPERROR with errno EINVAL.
#define _NLSCMPERROR 2147483647
PLATFORM_API int _wcsicmp(const wchar_t* a, const wchar_t* b);
PLATFORM_API int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);
PLATFORM_API int _stricmp(const char* a, const char* b);
PLATFORM_API int _strnicmp(const char* a, const char* b, size_t count);
