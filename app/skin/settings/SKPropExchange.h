// The toolkit's settings exchange: one object that loads or stores named,
// typed values in a tree of named sections, so that a class writes one
// routine that both saves and restores its state. The stores decide where
// the values go (SKPropExchangeArchive.h, SKPropExchangeRegistry.h,
// SKPropExchangeIniFile.h, SKPropExchangeXMLNode.h).
//
// Sections are reference-counted command targets: OpenSection hands out one
// reference, which the caller releases (InternalRelease). Nothing here throws
// to the caller, except the class library's archive exceptions of the
// archive store, which its callers and ExchangeSerializedObject catch.
#pragma once

#include <vector>

#include "win/classlib/classlib.h"
#include "win/classlib/olevalues.h"

// The value codes: what travels with every exchanged value, and what the
// value address points at.
enum SKPropType {
    SKPT_SHORT = 2,     // SHORT / USHORT
    SKPT_LONG = 3,      // LONG / ULONG / int / UINT
    SKPT_FLOAT = 4,     // float
    SKPT_DOUBLE = 5,    // double
    SKPT_CURRENCY = 6,  // CY
    SKPT_DATE = 7,      // COleDateTime (the double and its status)
    SKPT_BSTR = 8,      // BSTR
    SKPT_BOOL = 11,     // BOOL
    SKPT_VARIANT = 12,  // COleVariant
    SKPT_BYTE = 17,     // BYTE
    SKPT_STRING = 30,   // CString
    SKPT_RECT = 100,    // RECT
    SKPT_SIZE = 101,    // SIZE or POINT
};

class CSKPropExchange;

// Walks repeated sections prefix0, prefix1, ...: Begin gives the first
// position (0: none), Next the section at a position and the one after it.
class CSKPropExchangeEnumerator {
public:
    CSKPropExchangeEnumerator(CSKPropExchange* exchange, LPCWSTR prefix);
    virtual ~CSKPropExchangeEnumerator() = default;
    CSKPropExchangeEnumerator(const CSKPropExchangeEnumerator&) = delete;
    CSKPropExchangeEnumerator& operator=(const CSKPropExchangeEnumerator&) = delete;

    // Stores the count; without useContainerCount it is exchanged as "Count"
    // (loading replaces it by the stored one), with it through the
    // exchange's LoadCount/StoreCount. 1 when there are items, else 0.
    virtual int Begin(int count, BOOL useContainerCount = FALSE);
    // The section at the position (the caller releases it); the position
    // moves on and becomes 0 after the last.
    virtual CSKPropExchange* Next(int& position);

    int GetCount() const { return m_nCount; }

    // The most sections a load walks that the store does not hold.
    static constexpr long long kMostAbsentSections = 1024;

protected:
    CSKPropExchange* m_pExchange;
    CString m_strPrefix;
    int m_nCount = 0;
};

class CSKPropExchange : public CCmdTarget {
public:
    CSKPropExchange();
    ~CSKPropExchange() override = default;

    // Loads the value from the store or stores it; the default (null: none)
    // follows the default rules of the flags below. Every store implements it.
    virtual BOOL ExchangeValue(LPCWSTR name, int type, void* value, const void* defaultValue) = 0;
    // Bytes as text of letters "A" to "P", low nibble first. Loading with a
    // null *buffer allocates *count bytes with malloc (the caller frees them);
    // a caller's buffer must hold the bytes. An empty text succeeds untouched.
    virtual BOOL ExchangeBinary(LPCWSTR name, BYTE** buffer, DWORD* count);
    // A registered class of this module by its name.
    virtual BOOL ExchangeClass(LPCWSTR name, CRuntimeClass*& runtimeClass, CRuntimeClass* defaultClass);
    // Loading makes the object of the stored "Class", which must be of the
    // expected class; storing stores the object's class. The object's data
    // is the caller's to exchange.
    virtual BOOL ExchangeObject(CObject*& object, CRuntimeClass* expectedClass);
    // A class-library archive in the direction of the exchange over the
    // binary value of that name (loading: null when there are no bytes).
    virtual CArchive* OpenArchive(LPCWSTR name);
    // Stores what was written (storing) and frees archive, file and bytes.
    virtual void CloseArchive(LPCWSTR name, CArchive* archive);
    // Frees an archive of OpenArchive without storing what it holds (after
    // a failed serialisation).
    virtual void AbandonArchive(CArchive* archive);
    virtual CSKPropExchange* OpenSection(LPCWSTR name) = 0;
    // The names of the sections the store holds directly below this one
    // (loading); FALSE when the store cannot list them. An enumerator bounds
    // a stored count by them, so that a damaged count cannot make a load
    // walk (or make) sections that are not there.
    virtual BOOL ListSections(std::vector<CString>* names);
    virtual void ClearSection();
    virtual void StoreCount(DWORD count);
    virtual DWORD LoadCount();
    virtual void WriteBytes(LPCWSTR name, const BYTE* bytes, DWORD count);
    // The given count on success, 0 on failure.
    virtual DWORD ReadBytes(LPCWSTR name, BYTE* buffer, DWORD count);
    virtual BOOL UsesDefaultValues();
    virtual BOOL StoresBinaryNatively();
    virtual BOOL Prepare();
    // A new enumerator on this exchange; the caller deletes it.
    virtual CSKPropExchangeEnumerator* CreateEnumerator(LPCWSTR prefix);
    // "Schema" into the version, default 32.
    virtual void ExchangeVersion();

    void SetLoading(BOOL loading) { m_bLoading = loading; }
    BOOL IsLoading() const { return m_bLoading; }
    // A section opened from parent: child, with the parent's version,
    // emptied flag and default flags.
    void InheritFrom(const CSKPropExchange* parent);
    // "Schema" into the version, default 34.
    void ExchangeCurrentVersion();
    // "Locale" into the process-wide date locale, default -1 (none).
    void ExchangeLocale();

    // Escapes the text when storing, unescapes it when loading.
    void EscapeText(CString& text) const;
    // The text form of a value (storing: value into text; loading: text
    // into value, with the default where the text does not parse).
    BOOL ConvertText(CString& text, int type, void* value, const void* defaultValue) const;
    // Dates in year-day-month order without a date locale, else the locale's.
    BOOL DateText(CString& text, COleDateTime& date) const;

    static BOOL IsSameValue(int type, const void* first, const void* second);
    static BOOL CopyDefaultValue(int type, void* target, const void* defaultValue);
    static UINT TypeSize(int type);

    // The process-wide date locale (-1: none, the fixed text forms).
    static LCID GetDateLocale();
    static void SetDateLocale(LCID locale);

    BOOL m_bLoading = FALSE;
    DWORD m_nVersion = 34;
    BOOL m_bChild = FALSE;
    BOOL m_bEmptied = FALSE;
    BOOL m_bPrepared = FALSE;
    BOOL m_bUseDefaultOnLoad = TRUE;
    BOOL m_bUseDefaultOnStore = TRUE;

protected:
    // The default as the flags let it count in the present direction.
    const void* EffectiveDefault(const void* defaultValue) const
    {
        return (m_bLoading ? m_bUseDefaultOnLoad : m_bUseDefaultOnStore) ? defaultValue : nullptr;
    }
};

// Typed helpers: 0 for a null exchange, else ExchangeValue's result.
BOOL ExchangeByte(CSKPropExchange* px, LPCWSTR name, BYTE& value, BYTE defaultValue);
BOOL ExchangeShort(CSKPropExchange* px, LPCWSTR name, SHORT& value);
BOOL ExchangeShort(CSKPropExchange* px, LPCWSTR name, SHORT& value, SHORT defaultValue);
BOOL ExchangeUShort(CSKPropExchange* px, LPCWSTR name, USHORT& value);
BOOL ExchangeUShort(CSKPropExchange* px, LPCWSTR name, USHORT& value, USHORT defaultValue);
BOOL ExchangeLong(CSKPropExchange* px, LPCWSTR name, LONG& value);
BOOL ExchangeLong(CSKPropExchange* px, LPCWSTR name, LONG& value, LONG defaultValue);
BOOL ExchangeULong(CSKPropExchange* px, LPCWSTR name, ULONG& value);
BOOL ExchangeULong(CSKPropExchange* px, LPCWSTR name, ULONG& value, ULONG defaultValue);
BOOL ExchangeInt(CSKPropExchange* px, LPCWSTR name, int& value);
BOOL ExchangeInt(CSKPropExchange* px, LPCWSTR name, int& value, int defaultValue);
BOOL ExchangeUInt(CSKPropExchange* px, LPCWSTR name, UINT& value);
BOOL ExchangeUInt(CSKPropExchange* px, LPCWSTR name, UINT& value, UINT defaultValue);
BOOL ExchangeBool(CSKPropExchange* px, LPCWSTR name, BOOL& value);
BOOL ExchangeBool(CSKPropExchange* px, LPCWSTR name, BOOL& value, BOOL defaultValue);
BOOL ExchangeString(CSKPropExchange* px, LPCWSTR name, CString& value);
BOOL ExchangeString(CSKPropExchange* px, LPCWSTR name, CString& value, LPCWSTR defaultValue);
BOOL ExchangeBstr(CSKPropExchange* px, LPCWSTR name, BSTR& value, LPCWSTR defaultValue);
BOOL ExchangeFloat(CSKPropExchange* px, LPCWSTR name, float& value);
BOOL ExchangeFloat(CSKPropExchange* px, LPCWSTR name, float& value, float defaultValue);
BOOL ExchangeDouble(CSKPropExchange* px, LPCWSTR name, double& value);
BOOL ExchangeDouble(CSKPropExchange* px, LPCWSTR name, double& value, double defaultValue);
BOOL ExchangeDateTime(CSKPropExchange* px, LPCWSTR name, COleDateTime& value);
BOOL ExchangeSize(CSKPropExchange* px, LPCWSTR name, SIZE& value, SIZE defaultValue);
BOOL ExchangePoint(CSKPropExchange* px, LPCWSTR name, POINT& value, POINT defaultValue);
BOOL ExchangeRect(CSKPropExchange* px, LPCWSTR name, RECT& value, RECT defaultValue);
BOOL ExchangeVariant(CSKPropExchange* px, LPCWSTR name, COleVariant& value, COleVariant defaultValue);
// The value as a pair (high 32 bits, low 32 bits), code 101.
BOOL ExchangeInt64(CSKPropExchange* px, LPCWSTR name, LONGLONG& value, LONGLONG defaultValue);
BOOL ExchangeClassRef(CSKPropExchange* px, LPCWSTR name, CRuntimeClass*& value, CRuntimeClass* defaultClass);
BOOL ExchangeBinaryData(CSKPropExchange* px, LPCWSTR name, BYTE** buffer, DWORD* count);
// The object's class-library serialisation in an archive of that name; an
// archive or OLE exception gives 0 (a storing archive then stores nothing).
BOOL ExchangeSerializedObject(CSKPropExchange* px, LPCWSTR name, CObject* object);
