// Automation values of the class library: dates, currency and variants.
#include "win/classlib/olevalues.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "win/classlib/archive.h"
#include "win/wprintf.h"

IMPLEMENT_DYNAMIC(COleException, CException)

BOOL COleException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!error || maxError == 0)
        return FALSE;
    _snwprintf(error, maxError, L"OLE error 0x%08X", static_cast<unsigned>(m_sc));
    // _snwprintf leaves no terminator when it truncates, so the last unit is set to 0: with
    // maxError 8 the caller gets "OLE err".
    error[maxError - 1] = 0;
    return TRUE;
}

void AfxThrowOleException(SCODE sc)
{
    // The exception is thrown as a pointer, so handlers catch COleException*.
    throw new COleException(sc);
}

void AfxCheckError(SCODE sc)
{
    if (SUCCEEDED(sc))
        return;
    // Lack of memory is raised as a memory exception, every other failure code as an OLE
    // exception.
    if (sc == E_OUTOFMEMORY)
        AfxThrowMemoryException();
    AfxThrowOleException(sc);
}

// --- COleDateTime ---------------------------------------------------------

namespace {

// Returned by the Get functions when the date is not valid or cannot be split into parts.
constexpr int kDateTimeError = -1;

bool PartsOf(const COleDateTime& date, SYSTEMTIME& parts)
{
    return date.GetStatus() == COleDateTime::valid && VariantTimeToSystemTime(date.m_dt, &parts);
}

}  // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME parts = {};
    // Each part must fit a WORD of SYSTEMTIME; SystemTimeToVariantTime then decides whether the
    // date itself can be made.
    const bool inRange = year >= 0 && year <= 0xFFFF && month >= 0 && month <= 0xFFFF && day >= 0 && day <= 0xFFFF &&
                         hour >= 0 && hour <= 0xFFFF && minute >= 0 && minute <= 0xFFFF && second >= 0 &&
                         second <= 0xFFFF;
    if (inRange) {
        parts.wYear = static_cast<WORD>(year);
        parts.wMonth = static_cast<WORD>(month);
        parts.wDay = static_cast<WORD>(day);
        parts.wHour = static_cast<WORD>(hour);
        parts.wMinute = static_cast<WORD>(minute);
        parts.wSecond = static_cast<WORD>(second);
    }
    if (inRange && SystemTimeToVariantTime(&parts, &m_dt)) {
        m_status = valid;
        return 0;
    }
    // A failed set leaves 0 and the invalid status; the result is 0 on success and 1 on failure.
    m_dt = 0;
    m_status = invalid;
    return 1;
}

int COleDateTime::GetYear() const
{
    SYSTEMTIME t;
    return PartsOf(*this, t) ? t.wYear : kDateTimeError;
}

int COleDateTime::GetMonth() const
{
    SYSTEMTIME t;
    return PartsOf(*this, t) ? t.wMonth : kDateTimeError;
}

int COleDateTime::GetDay() const
{
    SYSTEMTIME t;
    return PartsOf(*this, t) ? t.wDay : kDateTimeError;
}

int COleDateTime::GetHour() const
{
    SYSTEMTIME t;
    return PartsOf(*this, t) ? t.wHour : kDateTimeError;
}

int COleDateTime::GetMinute() const
{
    SYSTEMTIME t;
    return PartsOf(*this, t) ? t.wMinute : kDateTimeError;
}

int COleDateTime::GetSecond() const
{
    SYSTEMTIME t;
    return PartsOf(*this, t) ? t.wSecond : kDateTimeError;
}

int COleDateTime::GetDayOfWeek() const
{
    SYSTEMTIME t;
    // SYSTEMTIME counts Sunday as 0, so Sunday is returned as 1 and Saturday as 7.
    return PartsOf(*this, t) ? t.wDayOfWeek + 1 : kDateTimeError;
}

CString COleDateTime::Format(DWORD flags, LCID locale) const
{
    // A null date formats as empty text and an invalid one as fixed text.
    if (m_status == null)
        return CString();
    if (m_status == invalid)
        return CString(L"Invalid DateTime");
    VARIANT date;
    VariantInit(&date);
    date.vt = VT_DATE;
    date.date = m_dt;
    VARIANT text;
    VariantInit(&text);
    // The conversion to BSTR does the formatting, with flags and locale passed to
    // VariantChangeTypeEx.
    AfxCheckError(VariantChangeTypeEx(&text, &date, locale, static_cast<USHORT>(flags), VT_BSTR));
    CString result(text.bstrVal);
    VariantClear(&text);
    return result;
}

CString COleDateTime::Format(LPCWSTR format) const
{
    if (m_status == null)
        return CString();
    SYSTEMTIME t;
    if (!PartsOf(*this, t))
        return CString(L"Invalid DateTime");
    std::tm parts = {};
    // std::tm counts years from 1900 and months from 0.
    parts.tm_year = t.wYear - 1900;
    parts.tm_mon = t.wMonth - 1;
    parts.tm_mday = t.wDay;
    parts.tm_hour = t.wHour;
    parts.tm_min = t.wMinute;
    parts.tm_sec = t.wSecond;
    parts.tm_wday = t.wDayOfWeek;
    wchar_t text[256];
    // wcsftime returns 0 when the text does not fit in 256 units, so an overlong result comes back
    // empty.
    const size_t length = std::wcsftime(text, 256, format ? format : L"", &parts);
    return CString(text, static_cast<int>(length));
}

BOOL COleDateTime::ParseDateTime(LPCWSTR text, DWORD flags, LCID locale)
{
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(text ? text : L"");
    if (!source.bstrVal)
        AfxThrowMemoryException();
    VARIANT date;
    VariantInit(&date);
    const HRESULT hr = VariantChangeTypeEx(&date, &source, locale, static_cast<USHORT>(flags), VT_DATE);
    VariantClear(&source);
    // Text that is no date gives 0 and a date out of range gives -1, both invalid with FALSE; any
    // other failure throws.
    if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW) {
        m_dt = hr == DISP_E_OVERFLOW ? -1 : 0;
        m_status = invalid;
        return FALSE;
    }
    AfxCheckError(hr);
    m_dt = date.date;
    m_status = valid;
    return TRUE;
}

// --- COleCurrency ---------------------------------------------------------

COleCurrency::COleCurrency(long units, long fraction)
{
    // Currency is held in ten-thousandths: 3 units and a fraction of 2500 give 32500, which is
    // 3.25.
    m_cur.int64 = static_cast<LONGLONG>(units) * 10000 + fraction;
    // A fraction of a whole unit or more is refused, leaving 0 and the invalid status.
    if (fraction <= -10000 || fraction >= 10000) {
        m_cur.int64 = 0;
        m_status = invalid;
    }
}

// --- COleVariant ----------------------------------------------------------

COleVariant::COleVariant(const VARIANT& source)
{
    VariantInit(this);
    // VariantCopy copies strings and arrays and adds references to interfaces, so this object
    // holds its own copy.
    AfxCheckError(VariantCopy(this, &source));
}

COleVariant::COleVariant(LPCWSTR text)
{
    VariantInit(this);
    vt = VT_BSTR;
    bstrVal = SysAllocString(text ? text : L"");
    if (!bstrVal)
        AfxThrowMemoryException();
}

COleVariant::COleVariant(long value, VARTYPE type)
{
    VariantInit(this);
    // Only VT_BOOL and VT_ERROR are kept; any other type is stored as VT_I4.
    vt = type == VT_BOOL || type == VT_ERROR ? type : static_cast<VARTYPE>(VT_I4);
    // VT_BOOL stores VARIANT_TRUE for any nonzero value; VT_ERROR keeps the code in the shared
    // lVal storage.
    if (vt == VT_BOOL)
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    else
        lVal = value;
}

COleVariant::COleVariant(double value)
{
    VariantInit(this);
    vt = VT_R8;
    dblVal = value;
}

COleVariant::COleVariant(const COleDateTime& date)
{
    VariantInit(this);
    vt = VT_DATE;
    this->date = date.m_dt;
}

COleVariant::COleVariant(const COleCurrency& currency)
{
    VariantInit(this);
    vt = VT_CY;
    cyVal = currency.m_cur;
}

COleVariant::~COleVariant()
{
    VariantClear(this);
}

const COleVariant& COleVariant::operator=(const VARIANT& source)
{
    // VariantCopy clears the old contents before copying; copying into itself is skipped.
    if (&source != this)
        AfxCheckError(VariantCopy(this, &source));
    return *this;
}

const COleVariant& COleVariant::operator=(LPCWSTR text)
{
    // The new string is built first, so a failed allocation throws before this object is cleared.
    COleVariant copy(text);
    VariantClear(this);
    *static_cast<VARIANT*>(this) = copy;
    // The copy's string now belongs to this object; resetting the copy keeps its destructor from
    // freeing it.
    VariantInit(&copy);
    return *this;
}

bool COleVariant::operator==(const VARIANT& other) const
{
    if (&other == this)
        return true;
    if (vt != other.vt)
        return false;
    // Arrays and references are equal only when they point at the same data.
    if (vt & (VT_ARRAY | VT_BYREF))
        return parray == other.parray;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BOOL:
        return boolVal == other.boolVal;
    case VT_I1:
    case VT_UI1:
        return bVal == other.bVal;
    case VT_I2:
    case VT_UI2:
        return iVal == other.iVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return lVal == other.lVal;
    case VT_I8:
    case VT_UI8:
    case VT_CY:
        return llVal == other.llVal;
    case VT_R4:
        return fltVal == other.fltVal;
    case VT_R8:
    case VT_DATE:
        return dblVal == other.dblVal;
    case VT_BSTR: {
        // A null string equals an empty one; other strings compare unit by unit.
        const UINT length = bstrVal ? SysStringLen(bstrVal) : 0;
        const UINT otherLength = other.bstrVal ? SysStringLen(other.bstrVal) : 0;
        return length == otherLength &&
               (length == 0 || std::memcmp(bstrVal, other.bstrVal, length * sizeof(OLECHAR)) == 0);
    }
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return punkVal == other.punkVal;
    // Any other type compares as unequal.
    default:
        return false;
    }
}

void COleVariant::Clear()
{
    AfxCheckError(VariantClear(this));
}

void COleVariant::ChangeType(VARTYPE type, LPVARIANT source)
{
    if (!source)
        source = this;
    // Changing in place to the type already held does nothing.
    if (source != this || type != vt)
        AfxCheckError(VariantChangeTypeEx(this, source, 0x0400, 0, type));
}

CArchive& operator<<(CArchive& ar, const COleVariant& value)
{
    // Each value is written as its 16-bit type followed by its payload, the layout operator>>
    // reads back.
    ar << static_cast<WORD>(value.vt);
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
        break;
    // VT_BOOL shares the 16-bit storage with the short types.
    case VT_BOOL:
    case VT_I2:
    case VT_UI2:
        ar << static_cast<WORD>(value.iVal);
        break;
    case VT_I1:
    case VT_UI1:
        ar << value.bVal;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        ar << static_cast<DWORD>(value.lVal);
        break;
    case VT_R4:
        ar << value.fltVal;
        break;
    case VT_R8:
    case VT_DATE:
        ar << value.dblVal;
        break;
    case VT_I8:
    case VT_UI8:
    case VT_CY:
        ar << value.llVal;
        break;
    case VT_BSTR: {
        const DWORD length = value.bstrVal ? SysStringLen(value.bstrVal) : 0;
        // A string is written as its length in units, then each unit.
        ar << length;
        for (DWORD i = 0; i < length; ++i)
            ar << value.bstrVal[i];
        break;
    }
    default:
        // Types with no layout here, such as arrays and interfaces, cannot be stored.
        AfxThrowArchiveException(CArchiveException::badClass);
    }
    return ar;
}

CArchive& operator>>(CArchive& ar, COleVariant& value)
{
    WORD type = 0;
    ar >> type;
    // The value is built in read and moved into value only at the end, so value keeps its old
    // contents if reading throws before then.
    COleVariant read;
    read.vt = type;
    switch (type) {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_BOOL:
    case VT_I2:
    case VT_UI2: {
        WORD word = 0;
        ar >> word;
        read.iVal = static_cast<SHORT>(word);
        break;
    }
    case VT_I1:
    case VT_UI1:
        ar >> read.bVal;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: {
        DWORD word = 0;
        ar >> word;
        read.lVal = static_cast<LONG>(word);
        break;
    }
    case VT_R4:
        ar >> read.fltVal;
        break;
    case VT_R8:
    case VT_DATE:
        ar >> read.dblVal;
        break;
    case VT_I8:
    case VT_UI8:
    case VT_CY:
        ar >> read.llVal;
        break;
    case VT_BSTR: {
        DWORD length = 0;
        ar >> length;
        // Each unit takes two bytes: a count beyond the data is refused
        // before anything is allocated for it.
        std::wstring text;
        for (DWORD i = 0; i < length; ++i) {
            wchar_t unit = 0;
            ar >> unit;
            text.push_back(unit);
        }
        // The type is reset so that the assignment, which clears read first, does not treat the
        // unset string field as a string to free.
        read.vt = VT_EMPTY;
        read = text.c_str();
        break;
    }
    default:
        // Reset so that read's destructor frees nothing while the exception unwinds.
        read.vt = VT_EMPTY;
        AfxThrowArchiveException(CArchiveException::badClass);
    }
    value.Clear();
    *static_cast<VARIANT*>(&value) = read;
    // The payload now belongs to value; resetting read keeps its destructor from freeing it.
    VariantInit(&read);
    return ar;
}
