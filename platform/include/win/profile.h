// Ini files through the Windows profile functions.
//
// Files are read in UTF-8 (with or without a byte-order mark) or in UTF-16LE
// with a byte-order mark, and written back in the encoding they have; a new
// file is UTF-8 without a mark (the ANSI code page here) with CR LF lines.
// Every call reads the file afresh; a write replaces the file in one step
// (temporary file, then rename), so a reader sees the old or the new file,
// never part of one. Paths take '\' or '/'; a name without a folder is looked
// for in the current directory (the original looked in the Windows folder).
//
// Section and key names compare without regard to case. Lines beginning with
// ';' are comments. Values lose their leading and trailing blanks and then
// one pair of enclosing quotes (" or ').
#pragma once

#include "win/types.h"

// section null: the list of section names; key null: the list of the
// section's key names. A list is a sequence of terminated names ended by a
// second terminator. Otherwise the key's value, or the default (null: empty,
// trailing blanks removed) when the file, section or key is missing. Returns
// the characters copied without the terminator; a text that does not fit is
// cut and terminated and gives size - 1 (a list: size - 2, two terminators)
// with ERROR_MORE_DATA. A missing file, section or key sets
// ERROR_FILE_NOT_FOUND.
PLATFORM_API DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                            DWORD size, LPCWSTR fileName);

// The value read as the system's integer conversion reads it: an optional
// sign, then "0x" for hexadecimal, "0o" octal, "0b" binary or else decimal
// digits, up to the first character that is not a digit (none: 0). A
// negative value comes back as its two's complement. The default when the
// key is missing or its value is empty.
// The list of section names, as GetPrivateProfileStringW(NULL, ...) gives it:
// the characters copied without the final terminator, size - 2 when the list
// did not fit (cut after a whole terminator pair).
PLATFORM_API DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName);

// The section's entries as a list (as above) of "key=value" texts: each key
// once, with the value GetPrivateProfileStringW gives for it, in file order;
// one reading of the file for all of them. A missing file or section gives
// an empty list and ERROR_FILE_NOT_FOUND.
PLATFORM_API DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);

PLATFORM_API UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);

// Creates the file, section or key as needed and sets the value; a null value
// deletes the key, a null key deletes the section. The rest of the file stays
// as it was, byte for byte. Names or values that would break the file's
// structure (a line break anywhere, '=' in a key name, ']' in a section name)
// are refused with ERROR_INVALID_PARAMETER, and a file in another encoding
// (zero bytes outside UTF-16LE with its mark) with ERROR_INVALID_DATA; the
// file is then left untouched.
PLATFORM_API BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);

// The narrow forms take and give text in the ANSI code page (UTF-8); sizes
// and counts are in bytes.
PLATFORM_API DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                                            LPCSTR fileName);
PLATFORM_API UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
PLATFORM_API BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
