// The status-monitor steps TesselApp's web-service client and the engine's
// USB status monitor share: the printer's status table (an XML text it keeps
// and hands out over USB vendor request 0x0D), its bracketed hexadecimal
// byte patterns and masks, and the supply levels as texts.
#pragma once

#include <cstdint>

#include "win/cstring.h"
#include "win/types.h"

// The largest status table a printer may announce; a longer one is refused
// before anything is allocated.
constexpr uint32_t kMaxStatusTableBytes = 1u << 20;

// Bytes 1 to count - 1 of the printer's status against a table entry (byte 0
// is never compared). Each position uses the mask byte, or 0xFF without a
// mask; a position is skipped when that is 0, or from position 4 on when the
// pattern byte is 0xFF. True when at least one position was compared and
// none differed.
bool MaskedBytesEqual(int count, const BYTE* status, const BYTE* pattern, const BYTE* mask);

// Each "[" ... "]" pair from left to right: the text between read as a
// hexadecimal number into the next byte (its low 8 bits), at most maxCount
// of them. The number of bytes stored.
int ParseBracketHex(const CString& text, BYTE* bytes, int maxCount);

// A supply level below 101 as "<level>%", any other as "N/A".
CString FormatLevel(BYTE level);
// The four levels into the four texts.
void FormatLevels(const BYTE levels[4], CString* first, CString* second, CString* third, CString* fourth);

// The status table over USB: value 0 of request 0x0D answers 8 bytes whose
// bytes 2 to 5 hold the big-endian length (a length with its top bit set
// counts as 0); values 1, 2, ... answer the table in pieces of up to 255
// bytes. With writeToFile the pieces go to that file (created, or emptied).
// The text is the table as narrow text. 1 when read; 0 when the file cannot
// be opened, the printer announces more than kMaxStatusTableBytes or a
// request is not answered.
int ReadVendorBlock(CString* text, bool writeToFile, const CString& path, HANDLE device);

// ReadVendorBlock into the file at path (made anew); a read that fails
// leaves no file behind, as a kept table is used as it is from then on.
bool ReadVendorBlockIntoFile(const CString& path, HANDLE device);
