// The authentication a USB printer in recovery mode asks for before it takes
// firmware: the engine sends a challenge with the status request 0x33; a
// printer that wants the frame answers status 6 with data, which the engine
// enciphers (AES-128-CBC, zero IV) under the update key and wraps in a frame
// that begins with "$PIC" and goes ahead of the PJL command.
#pragma once

#include <cstddef>
#include <vector>

#include "win/cstring.h"
#include "win/types.h"

constexpr size_t kHandshakeAnswerBytes = 256;

// The update key the printers expect, assembled into key (16 bytes).
void AssembleHandshakeKey(BYTE key[16]);
// The frame for an answer of `received` bytes: status 6 in bytes 2-3, the
// data length in bits in bytes 6-7, the data from byte 8. False (no frame)
// for another status, or a length that the answer does not hold or that is
// not whole 16-byte blocks.
bool MakeAuthenticationFrame(const BYTE* answer, size_t received, std::vector<BYTE>* frame);
// Asks the printer at the device path; true with the frame when it wants one.
bool UsbAuthenticationHandshake(const CString& devicePath, std::vector<BYTE>* frame);
