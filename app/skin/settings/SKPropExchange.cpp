/*
 * This file reads and writes named property values through one code path, where IsLoading decides
 * whether each call fills the value from the store or writes it out. ConvertText turns typed
 * values into text and back, with DateText and EscapeText handling dates and special characters.
 * ExchangeBinary encodes bytes as letter pairs, ExchangeClass and ExchangeObject record classes by
 * name, and OpenArchive, CloseArchive and AbandonArchive run CArchive serialization through an
 * in-memory file that is saved as binary. The enumerator walks numbered child sections, prefix
 * plus 0 through count minus 1. The date locale is shared process-wide, while version and
 * default-handling flags pass from a parent exchange to its children through InheritFrom.
 */
#include "app/skin/settings/SKPropExchange.h"

#include "app/skin/draw/SKCodePage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The process-wide date locale; an atomic, since any thread may run an exchange.
std::atomic<LCID> g_dateLocale{static_cast<LCID>(-1)};

// A locale of -1 means none is set, so dates use the fixed numeric text forms in DateText. The
// global starts out in this state.
constexpr DWORD kNoDateLocale = static_cast<DWORD>(-1);

// Decimal text as a 32-bit integer: wider values wrap as they are cut.
LONG PropTextToLong(const CString& text)
{
    // Text that is not a number gives 0. Because the value is cut to 32 bits, "4294967295" reads
    // as -1.
    return static_cast<LONG>(static_cast<DWORD>(std::wcstoll(text.GetString(), nullptr, 10)));
}

}  // namespace

// --- enumerator ---------------------------------------------------------------

CSKPropExchangeEnumerator::CSKPropExchangeEnumerator(CSKPropExchange* exchange, LPCWSTR prefix)
    : m_pExchange(exchange), m_strPrefix(prefix ? prefix : L"")
{
}

// There are three sources for the count. With useContainerCount false, a "Count" value is
// exchanged in either direction. Otherwise the count is read with LoadCount or written with
// StoreCount. The return value is the first 1-based position, or 0 when there are no items.
int CSKPropExchangeEnumerator::Begin(int count, BOOL useContainerCount)
{
    m_nCount = count;
    if (!useContainerCount) {
        LONG stored = count;
        const LONG none = 0;
        m_pExchange->ExchangeValue(L"Count", SKPT_LONG, &stored, &none);
        m_nCount = stored;
    } else if (m_pExchange->IsLoading()) {
        m_nCount = static_cast<int>(m_pExchange->LoadCount());
    } else {
        m_pExchange->StoreCount(static_cast<DWORD>(count));
    }
    // A loaded count goes no further than the last section of the prefix
    // the store holds. Sections before it may be missing (an item that
    // stores only defaults leaves none), but no more than kMostAbsentSections
    // beyond those held: a stored count cannot make a load walk, or make,
    // sections that are not there.
    std::vector<CString> names;
    // The trim applies only when loading with a positive count and an exchange that can list its
    // sections, which the base class cannot. Names must be the prefix, compared
    // case-insensitively, followed by 1 to 9 digits only. This keeps each index below 10^9, inside
    // an int. For count 100 with sections Item0, Item2 and Item5, the count becomes min(100, 6, 3
    // + kMostAbsentSections).
    if (m_pExchange->IsLoading() && m_nCount > 0 && m_pExchange->ListSections(&names)) {
        const int prefix = m_strPrefix.GetLength();
        long long highest = -1;
        long long held = 0;
        for (const CString& name : names) {
            const int digits = name.GetLength() - prefix;
            if (digits < 1 || digits > 9 || name.Left(prefix).CompareNoCase(m_strPrefix) != 0)
                continue;
            const CString number = name.Mid(prefix);
            if (number.SpanIncluding(L"0123456789").GetLength() != digits)
                continue;
            const long long index = std::wcstoll(number.GetString(), nullptr, 10);
            if (index >= m_nCount)
                continue;
            highest = std::max(highest, index);
            ++held;
        }
        m_nCount =
            static_cast<int>(std::min({static_cast<long long>(m_nCount), highest + 1, held + kMostAbsentSections}));
    }
    return m_nCount > 0 ? 1 : 0;
}

// Positions are 1-based and open the section named with position - 1. After the last item the
// position drops to 0, which ends the walk. With a count of 2, the calls open Item0 and then
// Item1, and the position goes 1, 2, then 0.
CSKPropExchange* CSKPropExchangeEnumerator::Next(int& position)
{
    CString name;
    name.Format(L"%s%i", m_strPrefix.GetString(), position - 1);
    CSKPropExchange* section = m_pExchange->OpenSection(name);
    ++position;
    if (position > m_nCount)
        position = 0;
    return section;
}

// --- exchange -----------------------------------------------------------------

CSKPropExchange::CSKPropExchange() = default;

LCID CSKPropExchange::GetDateLocale()
{
    return g_dateLocale.load();
}

void CSKPropExchange::SetDateLocale(LCID locale)
{
    g_dateLocale.store(locale);
}

// Only the version and the default-handling flags are copied. The loading direction is not set
// here.
void CSKPropExchange::InheritFrom(const CSKPropExchange* parent)
{
    m_bChild = TRUE;
    m_nVersion = parent->m_nVersion;
    m_bEmptied = parent->m_bEmptied;
    m_bUseDefaultOnLoad = parent->m_bUseDefaultOnLoad;
    m_bUseDefaultOnStore = parent->m_bUseDefaultOnStore;
}

// These are the byte widths used by the bytewise compare and copy. Strings and any unlisted type
// give 0 and are handled separately by each caller.
UINT CSKPropExchange::TypeSize(int type)
{
    switch (type) {
    case SKPT_SHORT:
        return 2;
    case SKPT_LONG:
    case SKPT_FLOAT:
    case SKPT_BSTR:
    case SKPT_BOOL:
        return 4;
    case SKPT_DOUBLE:
    case SKPT_CURRENCY:
    case SKPT_SIZE:
        return 8;
    case SKPT_DATE:
        return 12;
    case SKPT_VARIANT:
    case SKPT_RECT:
        return 16;
    case SKPT_BYTE:
        return 1;
    default:
        return 0;
    }
}

BOOL CSKPropExchange::IsSameValue(int type, const void* first, const void* second)
{
    // The same pointer counts as equal, and exactly one null counts as unequal. Below that, plain
    // types compare their raw bytes.
    if (first == second)
        return TRUE;
    if (!first || !second)
        return FALSE;
    switch (type) {
    case SKPT_SHORT:
    case SKPT_LONG:
    case SKPT_FLOAT:
    case SKPT_DOUBLE:
    case SKPT_CURRENCY:
    case SKPT_BOOL:
    case SKPT_BYTE:
    case SKPT_RECT:
    case SKPT_SIZE:
        return std::memcmp(first, second, TypeSize(type)) == 0;
    case SKPT_DATE: {
        const auto& a = *static_cast<const COleDateTime*>(first);
        const auto& b = *static_cast<const COleDateTime*>(second);
        // Dates are equal only if their statuses match, and then only if both are null or both are
        // valid with the same value. Two invalid dates are never equal.
        if (a.GetStatus() != b.GetStatus())
            return FALSE;
        return (a.GetStatus() == COleDateTime::valid && a.m_dt == b.m_dt) || a.GetStatus() == COleDateTime::null;
    }
    case SKPT_BSTR: {
        const BSTR a = *static_cast<const BSTR*>(first);
        const BSTR b = *static_cast<const BSTR*>(second);
        // A null BSTR compares as an empty string.
        return std::wcscmp(a ? a : L"", b ? b : L"") == 0;
    }
    case SKPT_VARIANT:
        return *static_cast<const COleVariant*>(first) == *static_cast<const COleVariant*>(second);
    case SKPT_STRING:
        return *static_cast<const CString*>(first) == *static_cast<const CString*>(second);
    default:
        return FALSE;
    }
}

BOOL CSKPropExchange::CopyDefaultValue(int type, void* target, const void* defaultValue)
{
    // A null default returns FALSE and leaves the target untouched.
    if (!defaultValue)
        return FALSE;
    switch (type) {
    case SKPT_SHORT:
    case SKPT_LONG:
    case SKPT_FLOAT:
    case SKPT_DOUBLE:
    case SKPT_CURRENCY:
    case SKPT_BOOL:
    case SKPT_BYTE:
    case SKPT_RECT:
    case SKPT_SIZE:
        std::memcpy(target, defaultValue, TypeSize(type));
        return TRUE;
    case SKPT_DATE:
        *static_cast<COleDateTime*>(target) = *static_cast<const COleDateTime*>(defaultValue);
        return TRUE;
    case SKPT_BSTR: {
        const BSTR text = *static_cast<const BSTR*>(defaultValue);
        *static_cast<BSTR*>(target) = SysAllocString(text ? text : L"");
        return TRUE;
    }
    case SKPT_VARIANT:
        try {
            *static_cast<COleVariant*>(target) = *static_cast<const COleVariant*>(defaultValue);
        } catch (CException* e) {
            e->Delete();
            return FALSE;
        }
        return TRUE;
    case SKPT_STRING:
        *static_cast<CString*>(target) = *static_cast<const CString*>(defaultValue);
        return TRUE;
    default:
        return FALSE;
    }
}

void CSKPropExchange::EscapeText(CString& text) const
{
    // When storing, backslashes are doubled first, so the backslashes added for newline, return
    // and tab are not doubled again.
    if (!m_bLoading) {
        text.Replace(L"\\", L"\\\\");
        text.Replace(L"\n", L"\\n");
        text.Replace(L"\r", L"\\r");
        text.Replace(L"\t", L"\\t");
        return;
    }
    if (text.Find(L'\\') < 0)
        return;
    // When loading, escaped backslashes are parked as a two-character placeholder so the following
    // replacements leave them alone. Stored text with a backslash, a backslash and n becomes a
    // literal backslash followed by n, not a newline.
    text.Replace(L"\\\\", L"\x01\x01");
    text.Replace(L"\\n", L"\n");
    text.Replace(L"\\r", L"\r");
    text.Replace(L"\\t", L"\t");
    text.Replace(L"\x01\x01", L"\\");
}

BOOL CSKPropExchange::DateText(CString& text, COleDateTime& date) const
{
    const LCID locale = GetDateLocale();
    // With a locale set, formatting and parsing follow that locale. A thrown error returns FALSE,
    // and on store it empties the text.
    if (locale != kNoDateLocale) {
        try {
            if (!m_bLoading) {
                text = date.Format(0, locale);
                return TRUE;
            }
            return date.ParseDateTime(text, 0, locale);
        } catch (CException* e) {
            e->Delete();
            if (!m_bLoading)
                text.Empty();
            return FALSE;
        }
    }
    if (!m_bLoading) {
        const double whole = std::trunc(date.m_dt);
        // The form depends on the value. With no day part, only the time is written. With no time
        // part, only the date is written. Otherwise both are written. The date fields are ordered
        // year, day, month.
        if (whole == 0)
            text = date.Format(L"%H:%M:%S");
        else if (date.m_dt == whole)
            text = date.Format(L"%Y-%d-%m");
        else
            text = date.Format(L"%Y-%d-%mT%H:%M:%S");
        return TRUE;
    }
    unsigned short year = 0, day = 0, month = 0, hour = 0, minute = 0, second = 0;
    const int fields =
        std::swscanf(text.GetString(), L"%hu-%hu-%huT%hu:%hu:%hu", &year, &day, &month, &hour, &minute, &second);
    // Three fields form a date, and five or six fields form a date and time, with seconds
    // optional. A time-only string like "12:30" stops after one field here and falls through to
    // the next parse.
    if (fields == 3 || fields == 5 || fields == 6) {
        date.SetDateTime(year, month, day, hour, minute, second);
        return TRUE;
    }
    hour = minute = second = 0;
    const int timeFields = std::swscanf(text.GetString(), L"%hu:%hu:%hu", &hour, &minute, &second);
    if (timeFields == 2 || timeFields == 3) {
        // A time alone becomes a fraction of a day, so "12:00" gives 0.5.
        date.m_dt = ((hour * 60.0 + minute) * 60.0 + second) / 86400.0;
        date.SetStatus(COleDateTime::valid);
        return TRUE;
    }
    return FALSE;
}

BOOL CSKPropExchange::ConvertText(CString& text, int type, void* value, const void* defaultValue) const
{
    switch (type) {
    case SKPT_SHORT:
    case SKPT_LONG:
    case SKPT_BOOL:
    case SKPT_BYTE: {
        if (!m_bLoading) {
            DWORD number = 0;
            // Only TypeSize bytes are copied into a zeroed DWORD, so a SHORT of -1 is written as
            // "65535". On load, the low two bytes of 65535 restore -1.
            std::memcpy(&number, value, TypeSize(type));
            text.Format(L"%i", static_cast<int>(number));
        } else {
            const LONG number = PropTextToLong(text);
            std::memcpy(value, &number, TypeSize(type));
        }
        return TRUE;
    }
    case SKPT_FLOAT:
    case SKPT_DOUBLE:
        if (!m_bLoading) {
            const double number =
                type == SKPT_FLOAT ? static_cast<double>(*static_cast<float*>(value)) : *static_cast<double*>(value);
            // %g keeps six significant digits, so 3.14159265 is written as "3.14159".
            text.Format(L"%g", number);
        } else {
            const double number = std::wcstod(text.GetString(), nullptr);
            if (type == SKPT_FLOAT)
                *static_cast<float*>(value) = static_cast<float>(number);
            else
                *static_cast<double*>(value) = number;
        }
        return TRUE;
    case SKPT_DATE:
        return DateText(text, *static_cast<COleDateTime*>(value));
    case SKPT_VARIANT: {
        auto& variant = *static_cast<COleVariant*>(value);
        const LCID locale = GetDateLocale();
        if (!m_bLoading) {
            // When no locale is set, date variants use DateText's fixed form. Every other variant
            // is converted to text by the system, with locale 0 when none is set.
            if (variant.vt == VT_DATE && locale == kNoDateLocale) {
                COleDateTime date(variant.date);
                return DateText(text, date);
            }
            VARIANT converted;
            VariantInit(&converted);
            if (FAILED(VariantChangeTypeEx(&converted, &variant, locale == kNoDateLocale ? 0 : locale, 0, VT_BSTR)))
                return FALSE;
            text = converted.bstrVal;
            VariantClear(&converted);
            return TRUE;
        }
        // The loaded text starts out as a string variant. When no locale is set and the text
        // parses as a valid date or time, it becomes a date variant instead. The result is
        // assigned through CopyDefaultValue, so a copy failure returns FALSE rather than throwing.
        COleVariant read(text.GetString());
        if (locale == kNoDateLocale) {
            COleDateTime date;
            if (DateText(text, date) && date.GetStatus() == COleDateTime::valid)
                read = COleVariant(date);
        }
        return CopyDefaultValue(SKPT_VARIANT, value, &read);
    }
    case SKPT_STRING:
        if (!m_bLoading) {
            text = *static_cast<CString*>(value);
            EscapeText(text);
        } else {
            CString plain = text;
            EscapeText(plain);
            *static_cast<CString*>(value) = plain;
        }
        return TRUE;
    case SKPT_RECT: {
        RECT* rect = static_cast<RECT*>(value);
        if (!m_bLoading) {
            text.Format(L"%i, %i, %i, %i", rect->left, rect->top, rect->right, rect->bottom);
            return TRUE;
        }
        int l = 0, t = 0, r = 0, b = 0;
        // Text that does not hold all four numbers falls back to the default. With a null default,
        // this returns FALSE and leaves the rectangle unchanged.
        if (std::swscanf(text.GetString(), L"%i, %i, %i, %i", &l, &t, &r, &b) == 4)
            *rect = RECT{l, t, r, b};
        else
            return CopyDefaultValue(type, value, defaultValue);
        return TRUE;
    }
    case SKPT_SIZE: {
        SIZE* size = static_cast<SIZE*>(value);
        if (!m_bLoading) {
            text.Format(L"%i, %i", size->cx, size->cy);
            return TRUE;
        }
        int cx = 0, cy = 0;
        if (std::swscanf(text.GetString(), L"%i, %i", &cx, &cy) == 2)
            *size = SIZE{cx, cy};
        else
            return CopyDefaultValue(type, value, defaultValue);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CSKPropExchange::ExchangeBinary(LPCWSTR name, BYTE** buffer, DWORD* count)
{
    if (!buffer || !count)
        return FALSE;
    if (!m_bLoading) {
        CString text;
        // Each byte becomes two letters, low nibble first, counted from 'A'. For example, 0x3C is
        // written as "MD".
        wchar_t* out = text.GetBufferSetLength(static_cast<int>(*count * 2));
        for (DWORD i = 0; i < *count; ++i) {
            const BYTE byte = (*buffer)[i];
            out[2 * i] = static_cast<wchar_t>(L'A' + (byte & 0x0F));
            out[2 * i + 1] = static_cast<wchar_t>(L'A' + (byte >> 4));
        }
        text.ReleaseBuffer(static_cast<int>(*count * 2));
        const CString empty;
        return ExchangeValue(name, SKPT_STRING, &text, &empty);
    }
    CString text;
    if (!ExchangeValue(name, SKPT_STRING, &text, nullptr))
        return FALSE;
    const int length = text.GetLength();
    // Empty stored text succeeds without touching the buffer or the count, and odd-length text
    // fails.
    if (length == 0)
        return TRUE;
    if (length % 2)
        return FALSE;
    const DWORD needed = static_cast<DWORD>(length / 2);
    // With no buffer, one is allocated with malloc, and the caller must release it with free. A
    // caller's buffer must hold at least the decoded length. A larger buffer keeps its count and
    // receives only the decoded bytes.
    if (!*buffer) {
        *buffer = static_cast<BYTE*>(std::malloc(needed));
        if (!*buffer)
            return FALSE;
        *count = needed;
    } else if (*count < needed) {
        return FALSE;
    }
    const wchar_t* in = text.GetString();
    for (DWORD i = 0; i < needed; ++i)
        (*buffer)[i] = static_cast<BYTE>((in[2 * i] - L'A') + 16 * (in[2 * i + 1] - L'A'));
    return TRUE;
}

BOOL CSKPropExchange::ExchangeClass(LPCWSTR name, CRuntimeClass*& runtimeClass, CRuntimeClass* defaultClass)
{
    if (m_bLoading) {
        CString className;
        // A missing value selects the default class and still succeeds. A name that matches no
        // registered class fails.
        if (!ExchangeValue(name, SKPT_STRING, &className, nullptr)) {
            runtimeClass = defaultClass;
            return TRUE;
        }
        // Class names are narrow text in the resource language's code page.
        const CSKWideToCodePage narrow(className.GetString());
        const CRuntimeClass* found = CRuntimeClass::FromName(narrow.c_str());
        if (!found)
            return FALSE;
        runtimeClass = const_cast<CRuntimeClass*>(found);
        return TRUE;
    }
    // A null class is stored as an empty name.
    CString className(CSKCodePageToWide(runtimeClass ? runtimeClass->m_lpszClassName : "").c_str());
    CString defaultName(CSKCodePageToWide(defaultClass ? defaultClass->m_lpszClassName : "").c_str());
    return ExchangeValue(name, SKPT_STRING, &className, &defaultName);
}

BOOL CSKPropExchange::ExchangeObject(CObject*& object, CRuntimeClass* expectedClass)
{
    if (m_bLoading) {
        CRuntimeClass* runtimeClass = nullptr;
        if (!ExchangeClass(L"Class", runtimeClass, expectedClass) || !runtimeClass)
            return FALSE;
        // An object whose class is not of the expected kind is deleted. On a successful class
        // read, the object pointer is overwritten even when creation fails. Storing writes only
        // the class name, not the object's data.
        CObject* made = runtimeClass->CreateObject();
        if (made && expectedClass && !made->IsKindOf(expectedClass)) {
            delete made;
            made = nullptr;
        }
        object = made;
        return made != nullptr;
    }
    if (!object)
        return FALSE;
    CRuntimeClass* runtimeClass = object->GetRuntimeClass();
    return ExchangeClass(L"Class", runtimeClass, expectedClass);
}

CArchive* CSKPropExchange::OpenArchive(LPCWSTR name)
{
    if (m_bLoading) {
        BYTE* bytes = nullptr;
        DWORD count = 0;
        if (!ExchangeBinary(name, &bytes, &count) || count == 0) {
            std::free(bytes);
            return nullptr;
        }
        // The memory file takes over the bytes that ExchangeBinary allocated. Each archive from
        // here must end in CloseArchive or AbandonArchive, which delete both the archive and its
        // file.
        auto* file = new CMemFile(bytes, count);
        return new CArchive(file, CArchive::load, 4096);
    }
    auto* file = new CMemFile(1024);
    return new CArchive(file, CArchive::store, 4096);
}

void CSKPropExchange::AbandonArchive(CArchive* archive)
{
    if (!archive || !DYNAMIC_DOWNCAST(CMemFile, archive->GetFile()))
        return;
    // The file is fetched before the archive is deleted, and its detached buffer is released with
    // free, matching the allocation in ExchangeBinary. Archives that do not sit on a memory file
    // are left alone.
    CMemFile* file = DYNAMIC_DOWNCAST(CMemFile, archive->GetFile());
    archive->Abort();
    delete archive;
    if (file) {
        std::free(file->Detach());
        delete file;
    }
}

void CSKPropExchange::CloseArchive(LPCWSTR name, CArchive* archive)
{
    if (!archive || !DYNAMIC_DOWNCAST(CMemFile, archive->GetFile()))
        return;
    if (archive->IsStoring()) {
        CMemFile* file = static_cast<CMemFile*>(archive->GetFile());
        try {
            archive->Flush();
        } catch (CException* e) {
            e->Delete();
            AbandonArchive(archive);
            return;
        }
        // Once detached, the bytes belong to this code. They are written out as binary and then
        // freed, so the later AbandonArchive detaches nothing. On the loading side, the archive is
        // simply discarded.
        DWORD count = static_cast<DWORD>(file->GetLength());
        BYTE* bytes = file->Detach();
        ExchangeBinary(name, &bytes, &count);
        std::free(bytes);
    }
    AbandonArchive(archive);
}

// The base class cannot list its sections, so Begin keeps a loaded count as it is.
BOOL CSKPropExchange::ListSections(std::vector<CString>*)
{
    return FALSE;
}

void CSKPropExchange::ClearSection()
{
    m_bEmptied = TRUE;
}

void CSKPropExchange::StoreCount(DWORD count)
{
    const LONG none = 0;
    LONG value = static_cast<LONG>(count);
    ExchangeValue(L"Count", SKPT_LONG, &value, &none);
}

DWORD CSKPropExchange::LoadCount()
{
    const LONG none = 0;
    LONG value = 0;
    ExchangeValue(L"Count", SKPT_LONG, &value, &none);
    return static_cast<DWORD>(value);
}

void CSKPropExchange::WriteBytes(LPCWSTR name, const BYTE* bytes, DWORD count)
{
    BYTE* buffer = const_cast<BYTE*>(bytes);
    ExchangeBinary(name, &buffer, &count);
}

// The requested count is returned whenever the binary read succeeds, including when the stored
// text is empty and nothing was written.
DWORD CSKPropExchange::ReadBytes(LPCWSTR name, BYTE* buffer, DWORD count)
{
    BYTE* target = buffer;
    DWORD size = count;
    if (!buffer)
        return 0;
    return ExchangeBinary(name, &target, &size) ? count : 0;
}

BOOL CSKPropExchange::UsesDefaultValues()
{
    return TRUE;
}

BOOL CSKPropExchange::StoresBinaryNatively()
{
    return FALSE;
}

BOOL CSKPropExchange::Prepare()
{
    m_bPrepared = TRUE;
    return TRUE;
}

CSKPropExchangeEnumerator* CSKPropExchange::CreateEnumerator(LPCWSTR prefix)
{
    // The enumerator keeps a pointer to this exchange, so the exchange must outlive it.
    return new CSKPropExchangeEnumerator(this, prefix);
}

void CSKPropExchange::ExchangeVersion()
{
    const DWORD defaultVersion = 32;
    // A missing "Schema" value reads as 32 here but as 34 in ExchangeCurrentVersion.
    ExchangeValue(L"Schema", SKPT_LONG, &m_nVersion, &defaultVersion);
}

void CSKPropExchange::ExchangeCurrentVersion()
{
    const DWORD currentVersion = 34;
    ExchangeValue(L"Schema", SKPT_LONG, &m_nVersion, &currentVersion);
}

void CSKPropExchange::ExchangeLocale()
{
    // The locale round-trips through the process-wide value. Loading replaces it for every thread,
    // and a missing value resets it to none.
    LCID locale = GetDateLocale();
    const LCID none = kNoDateLocale;
    ExchangeValue(L"Locale", SKPT_LONG, &locale, &none);
    SetDateLocale(locale);
}

// --- typed helpers --------------------------------------------------------------

namespace {

template <class T> BOOL PropExchangeTyped(CSKPropExchange* px, LPCWSTR name, int type, T& value, const T* defaultValue)
{
    return px ? px->ExchangeValue(name, type, &value, defaultValue) : FALSE;
}

}  // namespace

BOOL ExchangeByte(CSKPropExchange* px, LPCWSTR name, BYTE& value, BYTE defaultValue)
{
    return PropExchangeTyped(px, name, SKPT_BYTE, value, &defaultValue);
}

BOOL ExchangeShort(CSKPropExchange* px, LPCWSTR name, SHORT& value)
{
    return PropExchangeTyped<SHORT>(px, name, SKPT_SHORT, value, nullptr);
}

BOOL ExchangeShort(CSKPropExchange* px, LPCWSTR name, SHORT& value, SHORT defaultValue)
{
    return PropExchangeTyped(px, name, SKPT_SHORT, value, &defaultValue);
}

BOOL ExchangeUShort(CSKPropExchange* px, LPCWSTR name, USHORT& value)
{
    // Unsigned types reuse the signed codes of the same width, so a ULONG of 4294967295 is written
    // as "-1" and wraps back on load.
    return PropExchangeTyped<USHORT>(px, name, SKPT_SHORT, value, nullptr);
}

BOOL ExchangeUShort(CSKPropExchange* px, LPCWSTR name, USHORT& value, USHORT defaultValue)
{
    return PropExchangeTyped(px, name, SKPT_SHORT, value, &defaultValue);
}

BOOL ExchangeLong(CSKPropExchange* px, LPCWSTR name, LONG& value)
{
    return PropExchangeTyped<LONG>(px, name, SKPT_LONG, value, nullptr);
}

BOOL ExchangeLong(CSKPropExchange* px, LPCWSTR name, LONG& value, LONG defaultValue)
{
    return PropExchangeTyped(px, name, SKPT_LONG, value, &defaultValue);
}

BOOL ExchangeULong(CSKPropExchange* px, LPCWSTR name, ULONG& value)
{
    return PropExchangeTyped<ULONG>(px, name, SKPT_LONG, value, nullptr);
}

BOOL ExchangeULong(CSKPropExchange* px, LPCWSTR name, ULONG& value, ULONG defaultValue)
{
    return PropExchangeTyped(px, name, SKPT_LONG, value, &defaultValue);
}

BOOL ExchangeInt(CSKPropExchange* px, LPCWSTR name, int& value)
{
    return PropExchangeTyped<int>(px, name, SKPT_LONG, value, nullptr);
}

BOOL ExchangeInt(CSKPropExchange* px, LPCWSTR name, int& value, int defaultValue)
{
    return PropExchangeTyped(px, name, SKPT_LONG, value, &defaultValue);
}

BOOL ExchangeUInt(CSKPropExchange* px, LPCWSTR name, UINT& value)
{
    return PropExchangeTyped<UINT>(px, name, SKPT_LONG, value, nullptr);
}

BOOL ExchangeUInt(CSKPropExchange* px, LPCWSTR name, UINT& value, UINT defaultValue)
{
    return PropExchangeTyped(px, name, SKPT_LONG, value, &defaultValue);
}

BOOL ExchangeBool(CSKPropExchange* px, LPCWSTR name, BOOL& value)
{
    return PropExchangeTyped<BOOL>(px, name, SKPT_BOOL, value, nullptr);
}

BOOL ExchangeBool(CSKPropExchange* px, LPCWSTR name, BOOL& value, BOOL defaultValue)
{
    return PropExchangeTyped(px, name, SKPT_BOOL, value, &defaultValue);
}

BOOL ExchangeString(CSKPropExchange* px, LPCWSTR name, CString& value)
{
    return PropExchangeTyped<CString>(px, name, SKPT_STRING, value, nullptr);
}

BOOL ExchangeString(CSKPropExchange* px, LPCWSTR name, CString& value, LPCWSTR defaultValue)
{
    const CString defaultText(defaultValue ? defaultValue : L"");
    return PropExchangeTyped(px, name, SKPT_STRING, value, &defaultText);
}

BOOL ExchangeBstr(CSKPropExchange* px, LPCWSTR name, BSTR& value, LPCWSTR defaultValue)
{
    BSTR defaultText = SysAllocString(defaultValue ? defaultValue : L"");
    // The temporary default is freed after the exchange, since CopyDefaultValue makes its own
    // copy.
    const BOOL result = PropExchangeTyped(px, name, SKPT_BSTR, value, &defaultText);
    SysFreeString(defaultText);
    return result;
}

BOOL ExchangeFloat(CSKPropExchange* px, LPCWSTR name, float& value)
{
    return PropExchangeTyped<float>(px, name, SKPT_FLOAT, value, nullptr);
}

BOOL ExchangeFloat(CSKPropExchange* px, LPCWSTR name, float& value, float defaultValue)
{
    return PropExchangeTyped(px, name, SKPT_FLOAT, value, &defaultValue);
}

BOOL ExchangeDouble(CSKPropExchange* px, LPCWSTR name, double& value)
{
    return PropExchangeTyped<double>(px, name, SKPT_DOUBLE, value, nullptr);
}

BOOL ExchangeDouble(CSKPropExchange* px, LPCWSTR name, double& value, double defaultValue)
{
    return PropExchangeTyped(px, name, SKPT_DOUBLE, value, &defaultValue);
}

BOOL ExchangeDateTime(CSKPropExchange* px, LPCWSTR name, COleDateTime& value)
{
    return PropExchangeTyped<COleDateTime>(px, name, SKPT_DATE, value, nullptr);
}

BOOL ExchangeSize(CSKPropExchange* px, LPCWSTR name, SIZE& value, SIZE defaultValue)
{
    return PropExchangeTyped(px, name, SKPT_SIZE, value, &defaultValue);
}

BOOL ExchangePoint(CSKPropExchange* px, LPCWSTR name, POINT& value, POINT defaultValue)
{
    // POINT shares SIZE's two-LONG layout, so it is exchanged as a size pair.
    return PropExchangeTyped(px, name, SKPT_SIZE, value, &defaultValue);
}

BOOL ExchangeRect(CSKPropExchange* px, LPCWSTR name, RECT& value, RECT defaultValue)
{
    return PropExchangeTyped(px, name, SKPT_RECT, value, &defaultValue);
}

BOOL ExchangeVariant(CSKPropExchange* px, LPCWSTR name, COleVariant& value, COleVariant defaultValue)
{
    const BOOL result = PropExchangeTyped(px, name, SKPT_VARIANT, value, &defaultValue);
    defaultValue.Clear();
    return result;
}

BOOL ExchangeInt64(CSKPropExchange* px, LPCWSTR name, LONGLONG& value, LONGLONG defaultValue)
{
    if (!px)
        return FALSE;
    // The 64-bit value is split into a high and a low 32-bit half, stored as a size pair. The
    // value 0x100000002 is written as "1, 2".
    const auto split = [](LONGLONG v) {
        const auto bits = static_cast<ULONGLONG>(v);
        return SIZE{static_cast<LONG>(static_cast<DWORD>(bits >> 32)), static_cast<LONG>(static_cast<DWORD>(bits))};
    };
    SIZE pair = split(value);
    const SIZE defaultPair = split(defaultValue);
    const BOOL result = px->ExchangeValue(name, SKPT_SIZE, &pair, &defaultPair);
    // The halves are joined back only when loading. Storing leaves the value as it is.
    if (result && px->IsLoading())
        value = static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(pair.cx)) << 32) |
                                      static_cast<DWORD>(pair.cy));
    return result;
}

BOOL ExchangeClassRef(CSKPropExchange* px, LPCWSTR name, CRuntimeClass*& value, CRuntimeClass* defaultClass)
{
    return px ? px->ExchangeClass(name, value, defaultClass) : FALSE;
}

BOOL ExchangeBinaryData(CSKPropExchange* px, LPCWSTR name, BYTE** buffer, DWORD* count)
{
    return px ? px->ExchangeBinary(name, buffer, count) : FALSE;
}

BOOL ExchangeSerializedObject(CSKPropExchange* px, LPCWSTR name, CObject* object)
{
    if (!px || !object)
        return FALSE;
    CArchive* archive = nullptr;
    try {
        archive = px->OpenArchive(name);
        if (!archive)
            return FALSE;
        // If serialization throws, the archive is abandoned and nothing is written. If it
        // succeeds, CloseArchive saves the stored bytes.
        object->Serialize(*archive);
    } catch (CException* e) {
        e->Delete();
        if (archive)
            px->AbandonArchive(archive);
        return FALSE;
    }
    px->CloseArchive(name, archive);
    return TRUE;
}
