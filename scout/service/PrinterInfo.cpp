/*
 * Checks and splits dotted IPv4 address text. IsValidIPv4Address checks the shape first and each
 * group's value second, while SplitIPAddress only looks for three dots and then pads or strips
 * each part through PadPart.
 */
#include "scout/service/PrinterInfo.h"

#include <cwchar>

int IsDigitChar(wchar_t c)
{
    return c >= L'0' && c <= L'9' ? 1 : 0;
}

int IsValidIPv4Address(const wchar_t* text)
{
    if (!text)
        return 0;
    const size_t length = std::wcslen(text);
    if (length < 7 || length > 15 || text[0] == L'0')
        return 0;
    int digits = 0;
    int dots = 0;
    for (size_t i = 0; i < length; ++i) {
        // A fourth digit in a group fails here, and a dot counts only after at least one digit, so
        // "1..2.3" and ".1.2.3" fail.
        if (IsDigitChar(text[i]) && digits < 3) {
            ++digits;
        } else if (text[i] == L'.' && digits > 0) {
            digits = 0;
            ++dots;
        } else {
            return 0;
        }
    }
    // Exactly four groups: a trailing dot or a fifth group is no address.
    if (dots != 3 || digits == 0)
        return 0;
    CString copy(text);
    int position = 0;
    for (CString group = copy.Tokenize(L".", position); position != -1; group = copy.Tokenize(L".", position)) {
        if (std::wcstol(group, nullptr, 10) > 255)
            return 0;
    }
    return 1;
}

namespace {

// Right-aligned in three characters; padMode 1 turns the blanks into '0',
// any other mode drops them.
CString PadPart(const CString& part, int padMode)
{
    CString formatted;
    // %3s right-aligns and never truncates: "7" becomes "  7" and then "007" or "7", while a part
    // of four or more characters comes back whole.
    formatted.Format(L"%3s", part.GetString());
    if (padMode == 1)
        formatted.Replace(L' ', L'0');
    else
        formatted.Remove(L' ');
    return formatted;
}

}  // namespace

IPAddressParts SplitIPAddress(const CString& text, int padMode)
{
    IPAddressParts parts;
    const int first = text.Find(L'.');
    const int second = first < 0 ? -1 : text.Find(L'.', first + 1);
    const int third = second < 0 ? -1 : text.Find(L'.', second + 1);
    if (text.IsEmpty() || third < 0)
        return parts;
    parts.valid = 1;
    parts.octet1 = PadPart(text.Left(first), padMode);
    parts.octet2 = PadPart(text.Mid(first + 1, second - first - 1), padMode);
    parts.octet3 = PadPart(text.Mid(second + 1, third - second - 1), padMode);
    // Everything after the third dot is the fourth part, so "1.2.3.4.5" gives "4.5".
    parts.octet4 = PadPart(text.Mid(third + 1), padMode);
    return parts;
}
