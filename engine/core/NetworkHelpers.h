// Network helpers of the engine: the SNMP community of a standard TCP/IP
// printer port, host-name resolution, a masked byte comparison, a file-size
// test and a two-digit number parser.
#pragma once

#include <cstddef>

#include "win/cstring.h"
#include "win/types.h"

// The "SNMP Community" of the standard TCP/IP printer port (of either port
// monitor) whose address or host name resolves to `address`, into out
// (capacity in characters with the terminator); "public" when no port has
// it. 0 for a missing argument, a capacity of 7 or less, an address that
// does not resolve or a community that does not fit; else 1.
int GetPortSNMPCommunity(const wchar_t* address, wchar_t* out, size_t capacity);
// The same for the ports under one monitor's ports key (below
// HKEY_LOCAL_MACHINE): 1 when a port had the address and its community
// fitted; 0 otherwise, out then "public" (cut to the capacity) when no port had it.
int FindPortCommunity(const wchar_t* portsKey, const wchar_t* address, wchar_t* out, size_t capacity);
// The numeric text of the name's first IPv4 address, else of its first IPv6
// address, into out (256 characters with the terminator); 0 when the name
// does not resolve or an argument is missing.
int ResolveHostToAddressW(const wchar_t* name, wchar_t* out);
int ResolveHostToAddressA(const char* name, char* out);
// Compares a and b under the mask (0xFF bytes when none) at the indexes 1 to
// length - 1 where the mask byte is set and either the index is below 4 or
// b's byte is not 0xFF; true when at least one byte was compared.
bool MatchMaskedBytes(int length, const BYTE* a, const BYTE* b, const BYTE* mask);
// 1 when the file opens and holds at least 30 bytes, else 0.
int HasMinimumFileSize(const wchar_t* path);
// The first two characters as a number in base 2, 8 or 16 (capital hex
// digits), the second the lower digit. In base 2 or 8 an invalid digit gives
// 0; in base 16 it adds nothing.
int ParseTwoDigits(const wchar_t* text, int base);
