// Numbers from digit text and bytes, and bytes as hexadecimal text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/cstring.h"
#include "win/types.h"

// Base 2, 8 or 16 (upper-case digits only); any other character or base gives 0.
int ParseDigits(const char* text, int base);
// ParseDigits of the first two characters.
int ParseTwoDigits(const char* text, int base);

// Eight bytes, the first the most significant.
int BytesToUInt64(const BYTE* bytes, uint64_t* value);
// Byte i weighs 16 to the power i.
int HexBytesToUInt(const BYTE* bytes, int count, uint32_t* value);
// "[hhhhhhhh][hhhhhhhh]": the high and the low 32 bits.
int ParseBracketHex64(CString text, uint64_t* value);

// One byte per two hexadecimal characters (one at an odd end); bytes beyond
// capacity are not written.
int HexTextToBytes(CString text, BYTE* bytes, size_t capacity);
// Append two upper-case digits per byte (plain, or each in brackets) and
// upper-case the whole text.
int BytesToHexText(const BYTE* bytes, CString* text, int count);
int BytesToBracketHexText(const BYTE* bytes, CString* text, int count);
// 0-9, a-f and A-F.
bool IsHexDigit(wchar_t c);
// The text's bytes in the ANSI code page, appended without a terminator.
int TextToBytes(CString text, std::vector<BYTE>* bytes);
