// Network address text: IPv4 and IPv6 recognition, dotted-address arithmetic
// with a subnet mask, the validators of a printer's network settings with the
// messages shown to the user, and name resolution.
#pragma once

#include <vector>

#include "win/cstring.h"
#include "win/types.h"

bool IsDigitChar(wchar_t c);
// '0'-'9' and 'a'-'z'.
bool IsHexAlnumChar(wchar_t c);
// 0, 128, 192, 224, 240, 248, 252.
bool IsValidMaskOctet(int value);

// The decimal number at the start of a dotted group; 0 without digits, and
// INT_MAX at most.
int GroupValue(const wchar_t* text);
// The dotted pieces of a text, empty ones skipped, at most four; their count.
int SplitGroups(const wchar_t* text, CString pieces[4]);

// Four non-empty groups of one to three digits, each below 256; with
// noLeadingZero the text may not begin with '0'.
bool IsValidIPv4Address(const wchar_t* text, bool noLeadingZero);
// A link-local (fe80...) or global (2... or 3...) address: eight groups, or
// fewer with one "::"; groups of one to four hexadecimal digits of either
// case; an optional "%zone".
bool IsIPv6Address(const wchar_t* text);
// Neither ::1 nor ff02::1 nor ff02::2.
bool IsOrdinaryIPv6Address(const wchar_t* text);
// The part before the first '%'; always 1.
int StripScopeId(CString* text);

// The dotted groups (empty pieces skipped) as numbers or texts; true when all
// four are there.
bool SplitIPv4Address(const wchar_t* text, int* a, int* b, int* c, int* d);
bool SplitIPv4Text(const wchar_t* text, CString* a, CString* b, CString* c, CString* d);
// Group-wise address AND mask.
bool GetNetworkAddress(const wchar_t* ip, const wchar_t* mask, CString* network);
// Group-wise (255 - mask) OR address.
bool GetBroadcastAddress(const wchar_t* mask, const CString& address, CString* broadcast);

// Each answers whether the text is acceptable; a refusal puts the reason into
// the message (some reasons are appended to what the message held).
bool ValidateIPAddress(const wchar_t* text, CString* message);
bool ValidateIPAddressRange(const wchar_t* text, CString* message);
bool ValidateWifiIPAddress(const wchar_t* text, CString* message);
bool ValidateGatewayAddress(const wchar_t* text, CString* message);
bool ValidatePrimaryDNS(const wchar_t* text, CString* message);
bool ValidateSecondaryDNS(const wchar_t* text, CString* message);
bool ValidateSubnetMask(const wchar_t* text, CString* message);
bool ValidateIPMaskCombination(const wchar_t* ip, const wchar_t* mask, CString* message);
bool ValidateGatewaySegment(const wchar_t* ip, const wchar_t* gateway, const wchar_t* mask, CString* message);

// A dotted IPv4 address text is given back as it is; a name is resolved to
// its first IPv4 address. S_OK, or E_FAIL with `address` empty.
HRESULT GetIPAddressFromName(CString name, CString* address);
// The IPv4 addresses of this host's name. The first argument is not read.
HRESULT GetLocalIPAddresses(CString unused, std::vector<CString>* addresses);
