/*
 * Checks and takes apart network address text for a printer's settings. SplitGroups cuts a dotted
 * IPv4 text into at most four pieces, and GroupValue reads each piece's leading digits; the
 * splitters, the network and broadcast arithmetic and the validators are built on these two. The
 * six single-address validators share ValidateAddress, which is driven by an AddressField entry
 * that sets whether empty text passes, whether a first group of 127 is refused and how the
 * messages are worded. The subnet-mask and combination checks reuse the same splitting, and the
 * two lookups resolve names to IPv4 addresses only.
 */
#include "engine/util/AddressUtil.h"

#include <climits>
#include <cwctype>
#include <string>

#include "engine/util/HexConversion.h"
#include "engine/util/StringUtil.h"
#include "win/codepage.h"
#include "win/winsock.h"

namespace {

// What the address validators differ in.
struct AddressField {
    // When set, null or empty text is accepted without any further check.
    bool emptyAllowed;
    // When set, a first group of 127 is refused with loopbackText.
    bool loopbackRefused;
    // Replaces the message when the text is not a dotted IPv4 address.
    const wchar_t* formatText;
    // Starts the message that AppendGroupMessage appends when the first group is out of range.
    const wchar_t* firstGroupPrefix;
    const wchar_t* lastGroupPrefix;
    // Used only when loopbackRefused is set, so the range entry can leave it empty.
    const wchar_t* loopbackText;
};

const AddressField kIPAddress = {
    false,
    true,
    L"The IP address must consist of 4 numbers from 0 to 255,separated by periods.",
    L"IP address starting with",
    L"IP address ending with",
    L"IP addresses starting with 127 are not valid because they are reserved for loopback addresses.Please "
    L"specify some other valid value between 1 and 223."};
// The one variant that lets a first group of 127 through.
const AddressField kIPAddressRange = {false,
                                      false,
                                      L"The IP address must consist of 4 numbers from 0 to 255,separated by periods.",
                                      L"IP address starting with",
                                      L"IP address ending with",
                                      L""};
const AddressField kWifiIPAddress = {
    false,
    true,
    L"The Wifi IP address must consist of 4 numbers from 0 to 255,separated by periods.",
    L"The Wifi IP address starting with",
    L"The Wifi IP address ending with",
    L"The Wifi IP address starting with 127 are not valid because they are reserved for loopback addresses.Please "
    L"specify some other valid value between 1 and 223."};
const AddressField kGateway = {
    false,
    true,
    L"The Gateway address must consist of 4 numbers from 0 to 255,separated by periods.",
    L"Gateway address starting with",
    L"Gateway address ending with",
    L"Gateway addresses starting with 127 are not valid because they are reserved for loopback addresses.Please "
    L"specify some other valid value between 1 and 223."};
const AddressField kPrimaryDNS = {
    true,
    true,
    L"The Primary DNS Server must consist of 4 numbers from 0 to 255,separated by periods.",
    L"Primary DNS Server address starting with",
    L"Primary DNS Server address ending with",
    L"Primary DNS Server addresses starting with 127 are not valid because they are reserved for loopback "
    L"addresses.Please specify some other valid value between 1 and 223."};
const AddressField kSecondaryDNS = {
    true,
    true,
    L"The Secondary DNS Server must consist of 4 numbers from 0 to 255,separated by periods.",
    L"Secondary DNS Server address starting with",
    L"Secondary DNS Server address ending with",
    L"Secondary DNS Server addresses starting with 127 are not valid because they are reserved for loopback "
    L"addresses.Please specify some other valid value between 1 and 223."};

void AppendGroupMessage(CString* message, const wchar_t* prefix, const CString& group, const wchar_t* range)
{
    CString text(prefix);
    text += L"; ";
    text += group;
    text += L" ;";
    text += range;
    *message += text;
}

bool ValidateAddress(const AddressField& field, const wchar_t* text, CString* message)
{
    // Without emptyAllowed, null or empty text falls through to the format check, which refuses
    // it.
    if (field.emptyAllowed && (!text || !*text))
        return true;
    CString groups[4];
    if (!IsValidIPv4Address(text, false) || !SplitIPv4Text(text, &groups[0], &groups[1], &groups[2], &groups[3])) {
        *message = field.formatText;
        return false;
    }
    // The format check has guaranteed four groups of digits, so both values read here are below
    // 256.
    const int first = GroupValue(groups[0]);
    if (first < 1 || first > 223) {
        AppendGroupMessage(message, field.firstGroupPrefix, groups[0],
                           L"are not valid.Please specify a value between 1 and 223.");
        return false;
    }
    // 127 lies inside 1 to 223, so it needs its own check after the range check.
    if (field.loopbackRefused && first == 127) {
        *message = field.loopbackText;
        return false;
    }
    const int last = GroupValue(groups[3]);
    if (last < 1 || last > 254) {
        AppendGroupMessage(message, field.lastGroupPrefix, groups[3],
                           L"are not valid.Please specify a value between 1 and 254.");
        return false;
    }
    return true;
}

CString DottedText(const int groups[4])
{
    CString text;
    text.Format(L"%d.%d.%d.%d", groups[0], groups[1], groups[2], groups[3]);
    return text;
}

}  // namespace

// The accumulator is a long long, so value * 10 + 9 cannot overflow while value is still at most
// INT_MAX. For example, "12a" gives 12, and "99999999999" gives INT_MAX, which every range check
// refuses.
int GroupValue(const wchar_t* text)
{
    long long value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        value = value * 10 + (*text - L'0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

// Tokenize skips empty tokens, so "1..2.3.4" gives "1", "2", "3", "4". It returns an empty piece
// once the text is used up, which ends the loop early. Pieces after the fourth are never read.
int SplitGroups(const wchar_t* text, CString pieces[4])
{
    if (!text)
        return 0;
    const CString whole(text);
    int start = 0;
    int count = 0;
    while (count < 4) {
        CString piece = whole.Tokenize(L".", start);
        if (piece.IsEmpty())
            break;
        pieces[count++] = piece;
    }
    return count;
}

bool IsDigitChar(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsHexAlnumChar(wchar_t c)
{
    return IsDigitChar(c) || (c >= L'a' && c <= L'z');
}

// Each listed value is a run of high one bits, from none (0) to six (252); 255 is handled
// separately by ValidateSubnetMask.
bool IsValidMaskOctet(int value)
{
    switch (value) {
    case 0:
    case 128:
    case 192:
    case 224:
    case 240:
    case 248:
    case 252:
        return true;
    default:
        return false;
    }
}

bool IsValidIPv4Address(const wchar_t* text, bool noLeadingZero)
{
    if (!text)
        return false;
    const size_t length = wcslen(text);
    if (length < 7 || length > 15 || (noLeadingZero && text[0] == L'0'))
        return false;
    // run counts the digits of the current group, at most three. A dot needs at least one digit
    // before it, so a leading dot or ".." is refused, and so is a fourth digit, as in
    // "1234.1.1.1".
    int run = 0;
    int dots = 0;
    for (size_t i = 0; i < length; ++i) {
        if (IsDigitChar(text[i]) && run < 3) {
            ++run;
        } else if (text[i] == L'.' && run > 0) {
            run = 0;
            ++dots;
        } else {
            return false;
        }
    }
    // Four groups: three dots and digits after the last one.
    if (dots != 3 || run == 0)
        return false;
    CString groups[4];
    SplitGroups(text, groups);
    for (const CString& group : groups)
        if (GroupValue(group) >= 256)
            return false;
    return true;
}

bool IsIPv6Address(const wchar_t* text)
{
    if (!text)
        return false;
    std::wstring address(text);
    // The zone after '%' is cut off before the other checks; "fe80::1%" is refused because it has
    // nothing after the '%'.
    const size_t percent = address.find(L'%');
    if (percent != std::wstring::npos) {
        if (percent + 1 == address.size())
            return false;  // a '%' without a zone
        address.resize(percent);
    }
    // 39 is eight groups of four digits plus seven colons. A length of at least 3 also makes
    // address[size - 2] below a valid index.
    if (address.size() < 3 || address.size() > 39)
        return false;
    const bool linkLocal = _wcsnicmp(address.c_str(), L"fe80", 4) == 0;
    if (!linkLocal && address[0] != L'2' && address[0] != L'3')
        return false;
    // A last ':' only ends a "::" ("fe80::", "2001:db8:1:2:3:4:5::").
    if (address.back() == L':' && address[address.size() - 2] != L':')
        return false;

    int groups = 0;
    int doubleColons = 0;
    size_t groupLength = 0;
    // groupLength counts the hex digits of the current group. A colon after an empty group at i >
    // 0 is the second half of "::". A colon at position 0 is refused.
    for (size_t i = 0; i < address.size(); ++i) {
        const wchar_t c = address[i];
        if (c == L':') {
            if (groupLength == 0 && i > 0) {
                // The second colon of "::"; a third in a row is no address.
                if (++doubleColons > 1 || (i >= 2 && address[i - 2] == L':'))
                    return false;
            } else if (groupLength == 0) {
                return false;
            }
            groupLength = 0;
        } else if (IsHexDigit(c)) {
            // A group is counted at its first digit, so the empty gap that "::" stands for adds
            // nothing.
            if (groupLength++ == 0)
                ++groups;
            if (groupLength > 4)
                return false;
        } else {
            return false;
        }
    }
    // "::" replaces at least one group, so at most seven may be written; without it all eight are
    // needed. For example, "fe80::1" has two groups and one "::", so it is accepted.
    return doubleColons == 1 ? groups <= 7 : groups == 8;
}

bool IsOrdinaryIPv6Address(const wchar_t* text)
{
    // Null counts as an ordinary address.
    if (!text)
        return true;
    return wcscmp(text, L"::1") != 0 && _wcsicmp(text, L"ff02::1") != 0 && _wcsicmp(text, L"ff02::2") != 0;
}

int StripScopeId(CString* text)
{
    const int percent = text->Find(L'%');
    if (percent >= 0)
        *text = text->Left(percent);
    return 1;
}

// Missing groups are set to 0, so all four outputs are always written; "10.1" gives 10, 1, 0, 0
// and returns false.
bool SplitIPv4Address(const wchar_t* text, int* a, int* b, int* c, int* d)
{
    CString pieces[4];
    const int count = SplitGroups(text, pieces);
    int* outputs[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        *outputs[i] = i < count ? GroupValue(pieces[i]) : 0;
    return count == 4;
}

bool SplitIPv4Text(const wchar_t* text, CString* a, CString* b, CString* c, CString* d)
{
    // The outputs are emptied first, so groups that are missing end up empty rather than holding
    // old text.
    CString* outputs[4] = {a, b, c, d};
    for (CString* output : outputs)
        output->Empty();
    CString pieces[4];
    const int count = SplitGroups(text, pieces);
    for (int i = 0; i < count; ++i)
        *outputs[i] = pieces[i];
    return count == 4;
}

bool GetNetworkAddress(const wchar_t* ip, const wchar_t* mask, CString* network)
{
    int address[4];
    int bits[4];
    if (!SplitIPv4Address(ip, &address[0], &address[1], &address[2], &address[3]) ||
        !SplitIPv4Address(mask, &bits[0], &bits[1], &bits[2], &bits[3]))
        return false;
    int result[4];
    for (int i = 0; i < 4; ++i)
        result[i] = address[i] & bits[i];
    *network = DottedText(result);
    return true;
}

bool GetBroadcastAddress(const wchar_t* mask, const CString& address, CString* broadcast)
{
    int bits[4];
    int groups[4];
    if (!SplitIPv4Address(mask, &bits[0], &bits[1], &bits[2], &bits[3]) ||
        !SplitIPv4Address(address, &groups[0], &groups[1], &groups[2], &groups[3]))
        return false;
    int result[4];
    for (int i = 0; i < 4; ++i)
        result[i] = (255 - bits[i]) | groups[i];
    *broadcast = DottedText(result);
    return true;
}

bool ValidateIPAddress(const wchar_t* text, CString* message)
{
    return ValidateAddress(kIPAddress, text, message);
}

bool ValidateIPAddressRange(const wchar_t* text, CString* message)
{
    return ValidateAddress(kIPAddressRange, text, message);
}

bool ValidateWifiIPAddress(const wchar_t* text, CString* message)
{
    return ValidateAddress(kWifiIPAddress, text, message);
}

bool ValidateGatewayAddress(const wchar_t* text, CString* message)
{
    return ValidateAddress(kGateway, text, message);
}

bool ValidatePrimaryDNS(const wchar_t* text, CString* message)
{
    return ValidateAddress(kPrimaryDNS, text, message);
}

bool ValidateSecondaryDNS(const wchar_t* text, CString* message)
{
    return ValidateAddress(kSecondaryDNS, text, message);
}

bool ValidateSubnetMask(const wchar_t* text, CString* message)
{
    int a = 0, b = 0, c = 0, d = 0;
    if (!IsValidIPv4Address(text, false) || !SplitIPv4Address(text, &a, &b, &c, &d)) {
        *message = L"The subnet mask must consist of 4 numbers from 0 to 255,separated by periods.";
        return false;
    }
    const bool valid = a == 255 && ((b == 255 && c == 255 && IsValidMaskOctet(d)) ||
                                    (b == 255 && c != 255 && IsValidMaskOctet(c) && d == 0) ||
                                    (IsValidMaskOctet(b) && c == 0 && d == 0));
    if (!valid) {
        *message = L"Invalid subnet mask";
        return false;
    }
    return true;
}

bool ValidateIPMaskCombination(const wchar_t* ip, const wchar_t* mask, CString* message)
{
    CString network;
    CString broadcast;
    GetNetworkAddress(ip, mask, &network);
    GetBroadcastAddress(mask, network, &broadcast);
    const CString address(ip);
    if (address != network && address != broadcast) {
        // Acceptance clears any earlier message.
        message->Empty();
        return true;
    }
    *message = L"The combination of IP address and subnet mask is invalid.Please enter a valid combination of IP "
               L"address and subnet mask.";
    return false;
}

bool ValidateGatewaySegment(const wchar_t* ip, const wchar_t* gateway, const wchar_t* mask, CString* message)
{
    CString ipNetwork;
    CString gatewayNetwork;
    GetNetworkAddress(ip, mask, &ipNetwork);
    GetNetworkAddress(gateway, mask, &gatewayNetwork);
    if (ipNetwork != gatewayNetwork) {
        *message = L"The gateway is not on the same network segment that is defined by IP address and subnet mask. "
                   L"Do you want to continue?";
        return false;
    }
    message->Empty();
    return true;
}

HRESULT GetIPAddressFromName(CString name, CString* address)
{
    address->Empty();
    // The name is converted to the ANSI code page, and one trailing newline is dropped before use.
    std::string narrow = WideToMultiByte(std::wstring(name.GetString(), name.GetLength()), CP_ACP);
    if (!narrow.empty() && narrow.back() == '\n')
        narrow.pop_back();
    if (narrow.empty())
        return E_FAIL;
    in_addr numeric{};
    // inet_pton accepts only the four-part dotted decimal form, and such text is returned without
    // a lookup.
    if (inet_pton(AF_INET, narrow.c_str(), &numeric) == 1) {
        *address = CString(narrow.c_str());
        return S_OK;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // SOCK_STREAM limits getaddrinfo to one result per address instead of one per socket type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(narrow.c_str(), nullptr, &hints, &found) != 0 || !found)
        return E_FAIL;
    char text[INET_ADDRSTRLEN] = {};
    const auto* first = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &first->sin_addr, text, sizeof text) != nullptr;
    // The list is freed only after the first address has been formatted, because first points into
    // it.
    freeaddrinfo(found);
    if (!ok)
        return E_FAIL;
    *address = CString(text);
    return S_OK;
}

HRESULT GetLocalIPAddresses(CString, std::vector<CString>* addresses)
{
    addresses->clear();
    char host[256] = {};
    // One byte is held back, and the buffer starts zeroed, so the name stays zero-terminated even
    // if gethostname truncates it.
    if (gethostname(host, sizeof host - 1) != 0)
        return E_FAIL;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return E_FAIL;
    // Each entry whose address can be formatted is added in getaddrinfo's order; entries that fail
    // to format are skipped.
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            addresses->push_back(CString(text));
    }
    freeaddrinfo(found);
    return S_OK;
}
