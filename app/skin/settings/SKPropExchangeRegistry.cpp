/*
 * Stores and loads typed settings as registry values, with one key per section. Each exchange
 * holds a parent key and the name of its section key. Prepare creates or opens that key on first
 * use, and every value, binary and listing call goes through it. OpenSection makes a child whose
 * parent is this exchange's section key: the child borrows that handle, so this exchange must
 * outlive it. ClearSection deletes the key tree and lets the next call create it again; m_bEmptied
 * then tells storing that there are no stale values left to delete.
 */
#include "app/skin/settings/SKPropExchangeRegistry.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

CSKPropExchangeRegistry::CSKPropExchangeRegistry(BOOL loading, HKEY parentKey, LPCWSTR sectionName)
    : m_hParentKey(parentKey), m_strSectionName(sectionName ? sectionName : L"")
{
    m_bLoading = loading;
    // With no parent given, the application's key is opened here. m_bOwnsParent records that this
    // exchange must close it, and it is set only when a key was actually obtained.
    if (!parentKey) {
        CWinApp* app = AfxGetApp();
        m_hParentKey = app ? app->GetAppRegistryKey() : nullptr;
        m_bOwnsParent = m_hParentKey != nullptr;
    }
}

CSKPropExchangeRegistry::~CSKPropExchangeRegistry()
{
    // The section key always belongs to this exchange. The parent is closed only when the
    // constructor opened it, because a parent that was passed in, such as another exchange's
    // section key, stays with whoever gave it.
    if (m_hSectionKey)
        RegCloseKey(m_hSectionKey);
    if (m_bOwnsParent && m_hParentKey)
        RegCloseKey(m_hParentKey);
}

BOOL CSKPropExchangeRegistry::Prepare()
{
    if (!m_hParentKey)
        return FALSE;
    // The flag is set before the attempt, so a failed create is not retried on every value; only
    // ClearSection resets it.
    if (!m_bPrepared) {
        m_bPrepared = TRUE;
        DWORD disposition = 0;
        if (RegCreateKeyExW(m_hParentKey, m_strSectionName, 0, nullptr, REG_OPTION_NON_VOLATILE, Access(), nullptr,
                            &m_hSectionKey, &disposition) != ERROR_SUCCESS)
            m_hSectionKey = nullptr;
    }
    return m_hSectionKey != nullptr;
}

BOOL CSKPropExchangeRegistry::ExchangeValue(LPCWSTR name, int type, void* value, const void* defaultValue)
{
    const void* fallback = EffectiveDefault(defaultValue);
    if (m_bLoading) {
        // A section key that cannot be opened still gives the caller the default, as does any
        // missing or malformed value below.
        if (!Prepare())
            return CopyDefaultValue(type, value, fallback);
        switch (type) {
        case SKPT_SHORT:
        case SKPT_LONG:
        case SKPT_BOOL:
        case SKPT_BYTE: {
            // All four integer types share one REG_DWORD, and only TypeSize(type) bytes of it are
            // copied out. On little-endian Windows a SKPT_BYTE read therefore takes the low byte
            // of the stored number.
            DWORD number = 0;
            DWORD size = sizeof number;
            if (RegQueryValueExW(m_hSectionKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) !=
                ERROR_SUCCESS)
                return CopyDefaultValue(type, value, fallback);
            std::memcpy(value, &number, TypeSize(type));
            return TRUE;
        }
        case SKPT_FLOAT:
        case SKPT_DOUBLE: {
            // Written as REG_BINARY of exactly their size: read back the same way.
            DWORD valueType = 0;
            double number = 0;
            DWORD size = sizeof number;
            // A value stored with another type or size is rejected and the default is used. For
            // example, a 4-byte float where a double is asked for fails the size check against 8.
            if (RegQueryValueExW(m_hSectionKey, name, nullptr, &valueType, reinterpret_cast<BYTE*>(&number), &size) !=
                    ERROR_SUCCESS ||
                valueType != REG_BINARY || size != TypeSize(type))
                return CopyDefaultValue(type, value, fallback);
            std::memcpy(value, &number, size);
            return TRUE;
        }
        case SKPT_STRING:
        case SKPT_RECT:
        case SKPT_SIZE: {
            // This first query only measures the value in bytes. The buffer gets one extra
            // character so the text ends in a zero even when the stored string has none, which the
            // later write to text.back() guarantees.
            DWORD size = 0;
            if (RegQueryValueExW(m_hSectionKey, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
                return CopyDefaultValue(type, value, fallback);
            std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
            DWORD read = static_cast<DWORD>(text.size() * sizeof(wchar_t));
            if (RegQueryValueExW(m_hSectionKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &read) !=
                ERROR_SUCCESS)
                return CopyDefaultValue(type, value, fallback);
            text.back() = L'\0';
            if (type == SKPT_STRING) {
                *static_cast<CString*>(value) = text.data();
                return TRUE;
            }
            LONG* parts = static_cast<LONG*>(value);
            int n[4] = {};
            // Sizes and rectangles are kept as comma-separated text, e.g. "10, 20" for a SIZE of
            // 10 by 20. %i also accepts forms such as 0x10, and parsing fewer than 2 or 4 numbers
            // gives the default.
            if (type == SKPT_SIZE) {
                if (std::swscanf(text.data(), L"%i, %i", &n[0], &n[1]) != 2)
                    return CopyDefaultValue(type, value, fallback);
                parts[0] = n[0];
                parts[1] = n[1];
            } else {
                if (std::swscanf(text.data(), L"%i, %i, %i, %i", &n[0], &n[1], &n[2], &n[3]) != 4)
                    return CopyDefaultValue(type, value, fallback);
                for (int i = 0; i < 4; ++i)
                    parts[i] = n[i];
            }
            return TRUE;
        }
        default:
            return FALSE;
        }
    }

    if (!Prepare())
        return FALSE;
    // A value equal to its default is not written. Any existing value is deleted so that loading
    // falls back to the default, unless ClearSection already removed the whole key.
    if (IsSameValue(type, value, fallback)) {
        if (!m_bEmptied)
            RegDeleteValueW(m_hSectionKey, name);
        return TRUE;
    }
    LONG result = ERROR_INVALID_PARAMETER;
    switch (type) {
    case SKPT_SHORT:
    case SKPT_LONG:
    case SKPT_BOOL:
    case SKPT_BYTE: {
        // Zero-filled first, so that a value narrower than four bytes, copied into the low bytes,
        // is stored as the same number.
        DWORD number = 0;
        std::memcpy(&number, value, TypeSize(type));
        result =
            RegSetValueExW(m_hSectionKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        break;
    }
    case SKPT_FLOAT:
    case SKPT_DOUBLE:
        result = RegSetValueExW(m_hSectionKey, name, 0, REG_BINARY, static_cast<const BYTE*>(value), TypeSize(type));
        break;
    case SKPT_STRING:
    case SKPT_RECT:
    case SKPT_SIZE: {
        CString text;
        if (type == SKPT_STRING) {
            text = *static_cast<CString*>(value);
        } else if (type == SKPT_RECT) {
            const RECT* rect = static_cast<const RECT*>(value);
            text.Format(L"%i, %i, %i, %i", rect->left, rect->top, rect->right, rect->bottom);
        } else {
            const SIZE* size = static_cast<const SIZE*>(value);
            text.Format(L"%i, %i", size->cx, size->cy);
        }
        // The byte count includes the terminating zero: "1, 2" is 4 characters and is written as
        // 10 bytes.
        result = RegSetValueExW(m_hSectionKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                                static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t)));
        break;
    }
    default:
        return FALSE;
    }
    return result == ERROR_SUCCESS;
}

BOOL CSKPropExchangeRegistry::ExchangeBinary(LPCWSTR name, BYTE** buffer, DWORD* count)
{
    // When loading into a null *buffer, the block is allocated here with std::malloc (at least one
    // byte, even for an empty value) and *count is set to its size. A buffer passed in must
    // already be large enough, and *count is then left unchanged.
    if (!buffer || !count || !Prepare())
        return FALSE;
    if (!m_bLoading)
        return RegSetValueExW(m_hSectionKey, name, 0, REG_BINARY, *buffer, *count) == ERROR_SUCCESS;
    DWORD size = 0;
    if (RegQueryValueExW(m_hSectionKey, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return FALSE;
    bool allocated = false;
    if (!*buffer) {
        *buffer = static_cast<BYTE*>(std::malloc(size ? size : 1));
        if (!*buffer)
            return FALSE;
        *count = size;
        allocated = true;
    } else if (*count < size) {
        return FALSE;
    }
    DWORD read = size;
    if (RegQueryValueExW(m_hSectionKey, name, nullptr, nullptr, *buffer, &read) == ERROR_SUCCESS)
        return TRUE;
    // Only a block allocated by this call is freed on failure, which restores the null pointer and
    // zero count the caller passed in.
    if (allocated) {
        std::free(*buffer);
        *buffer = nullptr;
        *count = 0;
    }
    return FALSE;
}

CSKPropExchange* CSKPropExchangeRegistry::OpenSection(LPCWSTR name)
{
    Prepare();
    // Prepare runs first so the child gets this section's key as its parent; the child never owns
    // that handle.
    auto* section = new CSKPropExchangeRegistry(m_bLoading, m_hSectionKey, name);
    // A null parent would make the child's constructor open the application key itself, so that
    // key is closed again here.
    if (!m_hSectionKey && section->m_bOwnsParent) {
        // No key of ours: the section has none either, never the application's.
        RegCloseKey(section->m_hParentKey);
        section->m_hParentKey = nullptr;
        section->m_bOwnsParent = FALSE;
    }
    section->InheritFrom(this);
    return section;
}

void CSKPropExchangeRegistry::ClearSection()
{
    // m_bEmptied stays set for the rest of this exchange's life, so later stores of default values
    // no longer try to delete values from the recreated key.
    m_bEmptied = TRUE;
    if (m_hSectionKey) {
        RegCloseKey(m_hSectionKey);
        m_hSectionKey = nullptr;
    }
    if (m_hParentKey)
        RegDeleteTreeW(m_hParentKey, m_strSectionName);
    m_bPrepared = FALSE;
}

BOOL CSKPropExchangeRegistry::StoresBinaryNatively()
{
    return TRUE;
}

BOOL CSKPropExchangeRegistry::ValueExists(LPCWSTR name)
{
    return Prepare() && RegQueryValueExW(m_hSectionKey, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

BOOL CSKPropExchangeRegistry::ListSections(std::vector<CString>* names)
{
    if (!names || !Prepare())
        return FALSE;
    // The index counts up until the enumeration reports no more items. A name that does not fit
    // 255 characters plus the zero (ERROR_MORE_DATA) is skipped rather than failing the whole
    // list.
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        DWORD length = 256;
        const LONG result = RegEnumKeyExW(m_hSectionKey, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result == ERROR_SUCCESS)
            names->push_back(CString(name, int(length)));
        else if (result != ERROR_MORE_DATA)
            return FALSE;
    }
    return TRUE;
}

BOOL CSKPropExchangeRegistry::SectionExists(LPCWSTR name)
{
    if (!Prepare())
        return FALSE;
    HKEY key = nullptr;
    // The subkey is opened with this exchange's access only to test that it exists, and is closed
    // at once.
    if (RegOpenKeyExW(m_hSectionKey, name, 0, Access(), &key) != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(key);
    return TRUE;
}
