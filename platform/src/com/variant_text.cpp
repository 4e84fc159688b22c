// Variants of dates, floating-point numbers and currency as text, and dates
// as calendar parts.
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>

#include "win/variant.h"

namespace variant_text {

// Days from 30 December 1899 to the civil date (proleptic Gregorian).
long long DaysFromCivil(int year, unsigned month, unsigned day)
{
    // Years are shifted to start in March, so 29 February falls last in its year. Eras are
    // 400-year cycles of 146097 days, using floor division for negative years. For example,
    // 1899-12-30 gives 0 and 1900-01-01 gives 2.
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468 + 25569;  // 1970-01-01 is day 25569
}

void CivilFromDays(long long days, int& year, unsigned& month, unsigned& day)
{
    // This is the inverse of DaysFromCivil, using the same March-based years and 400-year eras.
    // For example, day 0 gives 1899-12-30 and day 2 gives 1900-01-01.
    const long long z = days - 25569 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400) + (month <= 2 ? 1 : 0);
}

bool IsLeap(int year)
{
    // 1900 is not a leap year; 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(int year, unsigned month)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be in 1 to 12, which callers check before calling.
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// The first and last dates the calendar parts can hold: 1 January 100 and
// 31 December 9999 (end of the day).
constexpr double kFirstDate = -657434.0;
constexpr double kLastDate = 2958466.0;

bool PartsToDate(int year, int month, int day, int hour, int minute, int second, double& date)
{
    // Each part is range-checked, including the day against its month, so 29 February 1900 is
    // rejected.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        static_cast<unsigned>(day) > DaysInMonth(year, static_cast<unsigned>(month)) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before day 0, the time is stored as a magnitude past the negative whole day. For example,
    // 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
    date = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
    return true;
}

bool DateToParts(double date, SYSTEMTIME& parts)
{
    // Written as a negated comparison so that NaN fails it and is rejected.
    if (!(date >= kFirstDate && date < kLastDate))
        return false;
    double whole = std::trunc(date);
    // Truncation and fabs mirror PartsToDate's encoding: -1.25 splits into day -1 and 21600
    // seconds, which is 06:00.
    long long seconds = std::llround(std::fabs(date - whole) * 86400.0);
    if (seconds >= 86400) {  // rounded up to the next midnight
        seconds -= 86400;
        // For example, 2.9999999 rounds to 86400 seconds and becomes day 3 at 00:00. A negative
        // date moves one day further below zero instead.
        whole += date < 0 ? -1 : 1;
    }
    int year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(static_cast<long long>(whole), year, month, day);
    // Rounding to the next day can step past the accepted year range.
    if (year < 100 || year > 9999)
        return false;
    parts = {};
    parts.wYear = static_cast<WORD>(year);
    parts.wMonth = static_cast<WORD>(month);
    parts.wDay = static_cast<WORD>(day);
    // wDayOfWeek counts from Sunday = 0. Day 1 gives (1+7+6)%7 = 0, Sunday, and day -1 gives
    // (-1+13)%7 = 5, Friday.
    parts.wDayOfWeek = static_cast<WORD>(((static_cast<long long>(whole) % 7) + 7 + 6) % 7);  // day 0 was a Saturday
    parts.wHour = static_cast<WORD>(seconds / 3600);
    parts.wMinute = static_cast<WORD>(seconds / 60 % 60);
    parts.wSecond = static_cast<WORD>(seconds % 60);
    return true;
}

std::wstring DateToText(double date, bool& ok)
{
    SYSTEMTIME t;
    ok = DateToParts(date, t);
    if (!ok)
        return {};
    // Any value between -1 and 1 truncates to 0 and is shown as a time only. For example, 0.5
    // gives "12:00:00 PM", while 2.0 gives "1/1/1900".
    const bool hasDate = std::trunc(date) != 0;
    const bool hasTime = t.wHour || t.wMinute || t.wSecond;
    wchar_t text[64];
    std::wstring result;
    if (hasDate) {
        std::swprintf(text, 64, L"%u/%u/%u", t.wMonth, t.wDay, t.wYear);
        result = text;
    }
    if (hasTime || !hasDate) {
        // Hours 0 and 12 both print as 12, with AM or PM telling them apart.
        const unsigned hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
        std::swprintf(text, 64, L"%u:%02u:%02u %ls", hour12, t.wMinute, t.wSecond, t.wHour < 12 ? L"AM" : L"PM");
        if (!result.empty())
            result += L' ';
        result += text;
    }
    return result;
}

void SkipBlanks(const wchar_t*& p)
{
    while (*p == L' ' || *p == L'\t')
        ++p;
}

bool ReadNumber(const wchar_t*& p, int& value, int maxDigits)
{
    int digits = 0;
    value = 0;
    while (iswdigit(*p) && digits < maxDigits) {
        value = value * 10 + (*p - L'0');
        ++p;
        ++digits;
    }
    // The read fails if a further digit follows, so "12345" with a limit of 4 is rejected rather
    // than split.
    return digits > 0 && !iswdigit(*p);
}

// "h:mm[:ss] [AM|PM]"; p stays on what follows.
bool ReadTime(const wchar_t*& p, int& hour, int& minute, int& second)
{
    second = 0;
    if (!ReadNumber(p, hour, 2) || *p != L':')
        return false;
    ++p;
    if (!ReadNumber(p, minute, 2))
        return false;
    if (*p == L':') {
        ++p;
        if (!ReadNumber(p, second, 2))
            return false;
    }
    SkipBlanks(p);
    const bool am = (p[0] == L'A' || p[0] == L'a') && (p[1] == L'M' || p[1] == L'm');
    const bool pm = (p[0] == L'P' || p[0] == L'p') && (p[1] == L'M' || p[1] == L'm');
    if (am || pm) {
        // With AM or PM, the hour must be 1 to 12. 12 AM becomes 0, 12 PM stays 12 and 1 PM
        // becomes 13. Without a suffix, the hour is taken as 24-hour and checked later by
        // PartsToDate.
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm ? 12 : 0);
        p += 2;
    }
    return true;
}

HRESULT TextToDate(const wchar_t* text, double& date)
{
    const wchar_t* p = text ? text : L"";
    SkipBlanks(p);
    // These defaults are day 0, so time-only text yields just a fraction of a day.
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    const wchar_t* start = p;
    int first = 0;
    if (!ReadNumber(p, first, 4))
        return DISP_E_TYPEMISMATCH;
    if (*p == L'/') {
        month = first;
        ++p;
        if (!ReadNumber(p, day, 2) || *p != L'/')
            return DISP_E_TYPEMISMATCH;
        ++p;
        // The year is taken literally, so "1/2/99" gives year 99, which PartsToDate rejects.
        if (!ReadNumber(p, year, 4))
            return DISP_E_TYPEMISMATCH;
        SkipBlanks(p);
        if (*p && !ReadTime(p, hour, minute, second))
            return DISP_E_TYPEMISMATCH;
    } else {
        // No slash means the leading number was an hour. For example, "12:30" is re-read from the
        // start as a time.
        p = start;
        if (!ReadTime(p, hour, minute, second))
            return DISP_E_TYPEMISMATCH;
    }
    SkipBlanks(p);
    // Any trailing text makes the whole string a mismatch.
    if (*p)
        return DISP_E_TYPEMISMATCH;
    return PartsToDate(year, month, day, hour, minute, second, date) ? S_OK : DISP_E_TYPEMISMATCH;
}

std::wstring RealToText(double value, int digits)
{
    wchar_t text[64];
    // %G with 7 or 15 significant digits switches to exponent form for very large or very small
    // values.
    std::swprintf(text, 64, L"%.*G", digits, value);
    return text;
}

HRESULT TextToReal(const wchar_t* text, double& value)
{
    const wchar_t* p = text ? text : L"";
    SkipBlanks(p);
    if (!*p)
        return DISP_E_TYPEMISMATCH;
    wchar_t* end = nullptr;
    value = std::wcstod(p, &end);
    if (end == p)
        return DISP_E_TYPEMISMATCH;
    const wchar_t* rest = end;
    SkipBlanks(rest);
    if (*rest)
        return DISP_E_TYPEMISMATCH;
    // wcstod returns infinity for out-of-range text, and it also accepts "inf" and "nan". All of
    // these are reported as overflow.
    if (std::isinf(value) || std::isnan(value))
        return DISP_E_OVERFLOW;
    return S_OK;
}

std::wstring CurrencyToText(LONGLONG value)
{
    const bool negative = value < 0;
    // Currency is scaled by 10000. Unsigned negation handles the most negative value. For example,
    // -12345 becomes "-1.2345" and 15000 becomes "1.5".
    const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : value;
    std::wstring text = (negative ? L"-" : L"") + std::to_wstring(magnitude / 10000);
    unsigned fraction = static_cast<unsigned>(magnitude % 10000);
    if (fraction) {
        wchar_t digits[8];
        std::swprintf(digits, 8, L"%04u", fraction);
        std::wstring f = digits;
        while (f.back() == L'0')
            f.pop_back();
        text += L'.' + f;
    }
    return text;
}

HRESULT TextToCurrency(const wchar_t* text, LONGLONG& value)
{
    const wchar_t* p = text ? text : L"";
    SkipBlanks(p);
    bool negative = false;
    if (*p == L'-' || *p == L'+')
        negative = *p++ == L'-';
    if (!iswdigit(*p) && !(*p == L'.' && iswdigit(p[1])))
        return DISP_E_TYPEMISMATCH;
    constexpr unsigned long long kLimit = 0x8000000000000000ull;
    unsigned long long units = 0;
    for (; iswdigit(*p); ++p) {
        units = units * 10 + static_cast<unsigned>(*p - L'0');
        // Checking as each digit is read keeps units*10000, plus at most 10000 for the fraction,
        // within 64 bits.
        if (units > kLimit / 10000)
            return DISP_E_OVERFLOW;
    }
    unsigned long long fraction = 0;
    int places = 0;
    bool roundUp = false;
    if (*p == L'.') {
        for (++p; iswdigit(*p); ++p) {
            // Only four decimals are kept. The fifth decides rounding of the magnitude, and any
            // further digits are ignored, so "1.23456" gives 12346.
            if (places < 4) {
                fraction = fraction * 10 + static_cast<unsigned>(*p - L'0');
                ++places;
            } else if (places == 4) {
                roundUp = *p >= L'5';
                ++places;
            }
        }
    }
    SkipBlanks(p);
    if (*p)
        return DISP_E_TYPEMISMATCH;
    // For example, "1.5" has one place, so the fraction scales to 5000.
    for (int i = places; i < 4; ++i)
        fraction *= 10;
    const unsigned long long magnitude = units * 10000 + fraction + (roundUp ? 1 : 0);
    // The magnitude may reach 2^63 only when negative, giving the minimum LONGLONG; a positive
    // value may be at most 2^63-1.
    if (magnitude > kLimit - (negative ? 0 : 1))
        return DISP_E_OVERFLOW;
    value = negative ? static_cast<LONGLONG>(0ull - magnitude) : static_cast<LONGLONG>(magnitude);
    return S_OK;
}

bool IsTextValueType(VARTYPE vt)
{
    return vt == VT_DATE || vt == VT_R4 || vt == VT_R8 || vt == VT_CY;
}

}  // namespace variant_text

HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID, USHORT flags, VARTYPE vt)
{
    using namespace variant_text;
    if (!dest || !src)
        return E_INVALIDARG;
    // Only conversions between BSTR and date, float, double or currency use the text routines
    // here. The LCID is ignored, and flags reach only the VariantChangeType fallback.
    const bool toText = vt == VT_BSTR && IsTextValueType(src->vt);
    const bool fromText = src->vt == VT_BSTR && IsTextValueType(vt);
    if (!toText && !fromText)
        return VariantChangeType(dest, src, flags, vt);
    // The result is built in a separate variant, so dest is untouched on failure. Because src is
    // fully read before dest is cleared, src and dest may be the same variant.
    VARIANT result;
    VariantInit(&result);
    result.vt = vt;
    if (toText) {
        std::wstring text;
        bool ok = true;
        switch (src->vt) {
        case VT_DATE:
            text = DateToText(src->date, ok);
            break;
        case VT_R4:
            text = RealToText(src->fltVal, 7);
            break;
        case VT_R8:
            text = RealToText(src->dblVal, 15);
            break;
        default:
            text = CurrencyToText(src->cyVal.int64);
            break;
        }
        if (!ok)
            return E_INVALIDARG;
        result.bstrVal = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
        if (!result.bstrVal)
            return E_OUTOFMEMORY;
    } else {
        HRESULT hr = S_OK;
        double real = 0;
        switch (vt) {
        case VT_DATE:
            hr = TextToDate(src->bstrVal, result.date);
            break;
        case VT_R4:
            hr = TextToReal(src->bstrVal, real);
            // Finite doubles above the largest float magnitude are reported as overflow rather
            // than cast.
            if (SUCCEEDED(hr) && std::fabs(real) > 3.402823466e38)
                hr = DISP_E_OVERFLOW;
            result.fltVal = static_cast<float>(real);
            break;
        case VT_R8:
            hr = TextToReal(src->bstrVal, result.dblVal);
            break;
        default:
            hr = TextToCurrency(src->bstrVal, result.cyVal.int64);
            break;
        }
        if (FAILED(hr))
            return hr;
    }
    VariantClear(dest);
    *dest = result;
    return S_OK;
}

INT SystemTimeToVariantTime(const SYSTEMTIME* time, DOUBLE* date)
{
    if (!time || !date)
        return FALSE;
    // Milliseconds and the day of the week are ignored. Parts out of range give FALSE.
    return variant_text::PartsToDate(time->wYear, time->wMonth, time->wDay, time->wHour, time->wMinute, time->wSecond,
                                     *date)
               ? TRUE
               : FALSE;
}

INT VariantTimeToSystemTime(DOUBLE date, SYSTEMTIME* time)
{
    if (!time)
        return FALSE;
    // Dates outside years 100 to 9999, or NaN, give FALSE.
    return variant_text::DateToParts(date, *time) ? TRUE : FALSE;
}
