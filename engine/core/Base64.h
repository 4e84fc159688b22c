// Base64 (RFC 4648: the standard alphabet, "=" padding, no line breaks) of
// byte strings and of the low bytes of wide texts.
#pragma once

#include <cstddef>
#include <memory>

#include "win/types.h"

// The characters that `length` bytes encode to: 4 for each started group of 3.
size_t Base64EncodedLength(size_t length);
// The Base64 of `length` source bytes into dest, followed by a zero: dest
// holds Base64EncodedLength(length) + 1 bytes.
void EncodeBase64(const BYTE* source, BYTE* dest, size_t length);
// The decoded bytes followed by a zero byte, or null when the text is
// malformed. Blanks count as "+", other characters outside the alphabet are
// skipped, reading ends at the first "=", and a partly filled last byte is
// dropped. Malformed: an "=" right after a whole group of four characters or
// after the first character of a group. *decodedLength (when given) gets
// the number of bytes.
std::unique_ptr<BYTE[]> DecodeBase64(const BYTE* source, size_t length, size_t* decodedLength);
// The Base64 of the low byte of each of `count` source characters into dest,
// which holds `capacity` characters with the terminator. The characters
// written, or -1 when the whole text does not fit: dest then holds the groups
// that fit. dest is always terminated (when capacity > 0).
int EncodeBase64Wide(const wchar_t* source, int count, wchar_t* dest, int capacity);
