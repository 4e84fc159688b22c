/*
 * Walks and tests dotted IPv4 address texts. Each text is split with padMode 1, so every part has
 * three digits and text order matches numeric order. Increment counts up the last part and carries
 * leftwards. IsInRange compares the parts in turn, and TrimLeadingZeros turns padded parts back
 * into plain text.
 */
#include "scout/service/IPRangeIterator.h"

#include "scout/service/PrinterInfo.h"

namespace {

// -1, 0 or 1 as a is below, equal to or above b, part by part.
int CompareRangeParts(const IPAddressParts& a, const IPAddressParts& b)
{
    const CString* left[] = {&a.octet1, &a.octet2, &a.octet3, &a.octet4};
    const CString* right[] = {&b.octet1, &b.octet2, &b.octet3, &b.octet4};
    for (int i = 0; i < 4; ++i) {
        // Plain text compare: with three-digit padding "009" sorts below "010", as 9 sorts below
        // 10; unpadded, "9" would sort above "10".
        const int order = left[i]->Compare(*right[i]);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

}  // namespace

void CIPRangeIterator::SetRange(CString start, CString end)
{
    m_strStart = start;
    m_strEnd = end;
    m_strCurrent = start;
}

CString CIPRangeIterator::Increment()
{
    IPAddressParts parts = SplitIPAddress(m_strCurrent, 1);
    parts.octet4 = IncrementOctet(parts.octet4);
    if (parts.octet4 == L"0") {
        parts.octet3 = IncrementOctet(parts.octet3);
        if (parts.octet3 == L"0") {
            parts.octet2 = IncrementOctet(parts.octet2);
            if (parts.octet2 == L"0") {
                parts.octet1 = IncrementOctet(parts.octet1);
                if (parts.octet1 == L"0")
                    return CString();
            }
        }
    }
    CString next;
    next.Format(L"%s.%s.%s.%s", TrimLeadingZeros(parts.octet1).GetString(), TrimLeadingZeros(parts.octet2).GetString(),
                TrimLeadingZeros(parts.octet3).GetString(), TrimLeadingZeros(parts.octet4).GetString());
    return next;
}

BOOL CIPRangeIterator::IsInRange(CString address, CString start, CString end)
{
    const IPAddressParts at = SplitIPAddress(address, 1);
    const IPAddressParts from = SplitIPAddress(start, 1);
    const IPAddressParts to = SplitIPAddress(end, 1);
    if (!at.valid || !from.valid || !to.valid)
        return FALSE;
    return CompareRangeParts(at, from) >= 0 && CompareRangeParts(at, to) <= 0;
}

CString CIPRangeIterator::TrimLeadingZeros(CString part)
{
    if (part.Left(2) == L"00")
        return part.Right(1);
    if (part.Left(1) == L"0")
        return part.Right(2);
    return part;
}

CString CIPRangeIterator::IncrementOctet(CString part)
{
    long number = 0;
    // Only leading digits are read, and reading stops once the value reaches 1000, so a long run
    // of digits cannot overflow. Any result of 255 or more after the increment, from "255" or
    // "300", becomes 0.
    for (int i = 0; i < part.GetLength() && part[i] >= L'0' && part[i] <= L'9' && number < 1000; ++i)
        number = number * 10 + (part[i] - L'0');
    ++number;
    if (number >= 256)
        number = 0;
    CString text;
    text.Format(L"%ld", number);
    return text;
}
