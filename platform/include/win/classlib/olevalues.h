// The class library's automation values: dates (COleDateTime), currency
// (COleCurrency) and variants (COleVariant), with the OLE exception their
// conversions throw.
//
// Text forms go through VariantChangeTypeEx (win/variant.h), so they are the
// layer's fixed date, time and number formats whatever the locale id.
#pragma once

#include "win/classlib/exception.h"
#include "win/cstring.h"
#include "win/variant.h"

class CArchive;

// A failed automation call: its status code.
class COleException : public CException {
    DECLARE_DYNAMIC(COleException)

public:
    explicit COleException(SCODE sc = E_FAIL) : m_sc(sc) {}
    BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;

    SCODE m_sc;
};

[[noreturn]] void AfxThrowOleException(SCODE sc);
// Throws COleException for a failed status (CMemoryException for E_OUTOFMEMORY).
void AfxCheckError(SCODE sc);

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE date) : m_dt(date) {}
    // Invalid (date 0) when the parts make no date.
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    // 0 when the parts make a date (then valid), else 1 (invalid).
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    DateTimeStatus GetStatus() const { return m_status; }
    operator DATE() const { return m_dt; }

    // The calendar parts; -1 (AFX_OLE_DATETIME_ERROR) unless valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday

    // Locale form: empty for null, "Invalid DateTime" for invalid; a failed
    // conversion throws COleException.
    CString Format(DWORD flags = 0, LCID locale = 0x0400) const;
    // Format with the C runtime's date codes (%Y, %m, %d, %H, %M, %S, ...).
    CString Format(LPCWSTR format) const;
    // Text that is no date: FALSE and invalid (date 0, or -1 out of range);
    // other failures throw COleException.
    BOOL ParseDateTime(LPCWSTR text, DWORD flags = 0, LCID locale = 0x0400);

    bool operator==(const COleDateTime& other) const { return m_status == other.m_status && m_dt == other.m_dt; }
    bool operator!=(const COleDateTime& other) const { return !(*this == other); }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;
};

class COleCurrency {
public:
    enum CurrencyStatus { valid = 0, invalid = 1, null = 2 };

    COleCurrency() { m_cur.int64 = 0; }
    COleCurrency(CY value) : m_cur(value) {}
    // units + fraction / 10000; invalid when the fraction is out of range.
    COleCurrency(long units, long fraction);

    CurrencyStatus GetStatus() const { return m_status; }
    void SetStatus(CurrencyStatus status) { m_status = status; }
    operator CY() const { return m_cur; }

    bool operator==(const COleCurrency& other) const
    {
        return m_status == other.m_status && m_cur.int64 == other.m_cur.int64;
    }
    bool operator!=(const COleCurrency& other) const { return !(*this == other); }
    bool operator<(const COleCurrency& other) const { return m_cur.int64 < other.m_cur.int64; }
    bool operator>(const COleCurrency& other) const { return m_cur.int64 > other.m_cur.int64; }
    bool operator<=(const COleCurrency& other) const { return m_cur.int64 <= other.m_cur.int64; }
    bool operator>=(const COleCurrency& other) const { return m_cur.int64 >= other.m_cur.int64; }

    CY m_cur;
    CurrencyStatus m_status = valid;
};

// A VARIANT that owns its contents. Assignment copies deeply and throws
// COleException for a type the layer cannot copy.
class COleVariant : public tagVARIANT {
public:
    COleVariant() { VariantInit(this); }
    COleVariant(const VARIANT& source);
    COleVariant(const COleVariant& source) : COleVariant(static_cast<const VARIANT&>(source)) {}
    COleVariant(LPCWSTR text);
    COleVariant(long value, VARTYPE vt = VT_I4);  // VT_I4, VT_BOOL or VT_ERROR
    COleVariant(double value);
    COleVariant(const COleDateTime& date);
    COleVariant(const COleCurrency& currency);
    ~COleVariant();

    const COleVariant& operator=(const VARIANT& source);
    const COleVariant& operator=(const COleVariant& source) { return *this = static_cast<const VARIANT&>(source); }
    const COleVariant& operator=(LPCWSTR text);

    // Same type and same value (strings by their bytes); arrays and
    // interfaces by identity.
    bool operator==(const VARIANT& other) const;
    bool operator!=(const VARIANT& other) const { return !(*this == other); }

    void Clear();
    // Converts in place, or from source into this; throws COleException.
    void ChangeType(VARTYPE vt, LPVARIANT source = nullptr);
    operator LPVARIANT() { return this; }
    operator const VARIANT*() const { return this; }
};

// The archive form: the 16-bit type, then the value (a string as a 32-bit
// count of UTF-16 units and the units). Types other than the plain values
// and strings throw CArchiveException (badClass).
CArchive& operator<<(CArchive& ar, const COleVariant& value);
CArchive& operator>>(CArchive& ar, COleVariant& value);
