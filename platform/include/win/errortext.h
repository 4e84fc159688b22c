// Message texts of error numbers: FormatMessageW / FormatMessageA over the
// system's English message table (Windows error numbers, Windows Sockets
// numbers and the common HRESULT values; an HRESULT of facility 7 reads as
// its Windows error number), over the message table of a module, or over a
// caller's message text. The one module with a message table is the internet
// module ("wininet.dll" of the original, win/wininet.h): any module handle,
// null included, selects its texts.
//
// Texts of the system table end in CR LF, as the system's own do. Inserts
// (%1 to %99) are not filled in: a text that has one is passed through with
// FORMAT_MESSAGE_IGNORE_INSERTS and fails with ERROR_INVALID_PARAMETER
// without it. Every language id reads the English texts.
#pragma once

#include <cstdarg>

#include "win/types.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SUBLANG_ENGLISH_US 0x01
#define MAKELANGID(primary, sub) ((((WORD)(sub)) << 10) | (WORD)(primary))
#define LANG_USER_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)
#define LANG_SYSTEM_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT)

// Returns the characters stored (terminator not counted), 0 on failure with
// the last error set: ERROR_MR_MID_NOT_FOUND for an unknown number,
// ERROR_INSUFFICIENT_BUFFER when the text and its terminator do not fit size
// characters. With FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer is really an
// LPWSTR* that receives a block of at least size characters from LocalAlloc,
// which the caller frees with LocalFree. A low byte of FORMAT_MESSAGE_MAX_WIDTH_MASK
// leaves the line breaks of the text out (no other widths wrap). arguments
// is not used.
PLATFORM_API DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                                  DWORD size, va_list* arguments);
// The same texts in the ANSI code page; size counts bytes.
PLATFORM_API DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                                  DWORD size, va_list* arguments);
