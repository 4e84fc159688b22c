// Message texts of error numbers (FormatMessage). The system table holds the
// texts of the layer's Windows error numbers; a module handle selects the
// internet messages (the module "wininet.dll" of the original platform).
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

// Writes the message of `messageId` (with its closing CR LF) into `buffer` of
// `size` characters and returns its length without the terminator, or 0 with
// ERROR_MR_MID_NOT_FOUND (no such message) or ERROR_INSUFFICIENT_BUFFER.
// Only FROM_SYSTEM and FROM_HMODULE sources are served; inserts are not
// expanded, and ALLOCATE_BUFFER is refused with ERROR_INVALID_PARAMETER.
PLATFORM_API DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                                  DWORD size, va_list* arguments);
PLATFORM_API DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                                  DWORD size, va_list* arguments);
