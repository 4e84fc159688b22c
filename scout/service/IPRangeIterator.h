// Dotted IPv4 addresses as a range: the address after another, whether an
// address lies between two others (both ends included), and the parts of a
// zero-padded address without their padding. Each user builds its own; it
// has no lock.
#pragma once

#include "win/cstring.h"

class CIPRangeIterator {
public:
    // The range; the counting starts at its start.
    void SetRange(CString start, CString end);
    // The address after the current one, or the empty text after
    // 255.255.255.255. The current address stays.
    CString Increment();
    // Whether address lies from start to end; FALSE when any of the three is
    // no dotted address.
    static BOOL IsInRange(CString address, CString start, CString end);
    // A three-character zero-padded part without its padding ("000" gives "0").
    static CString TrimLeadingZeros(CString part);
    // The part's leading number plus one, 0 after 255.
    static CString IncrementOctet(CString part);

    CString m_strStart;
    CString m_strEnd;
    CString m_strCurrent;
};
