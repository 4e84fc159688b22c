// The registry calls: handles, access rights, parameter rules and the byte
// forms of values. The keys and values themselves live in RegistryStore.
#include "win/registry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "posix/edge.h"
#include "registry/registry_store.h"
#include "tessel/handle.h"
#include "tessel/registry.h"
#include "win/handle.h"
#include "win/wtext.h"

namespace tessel::platform {

namespace {

// Rights that are not registry-specific, spelled out here for the mapping only.
constexpr DWORD kDelete = 0x00010000;
// MapAccess widens this bit, like kGenericAll, to KEY_ALL_ACCESS. The roots in Resolve get that
// mapped access, and RegOpenKeyW and RegCreateKeyW ask for it, so handles made by those calls hold
// every key right.
constexpr DWORD kMaximumAllowed = 0x02000000;
constexpr DWORD kGenericAll = 0x10000000;
constexpr DWORD kGenericExecute = 0x20000000;
constexpr DWORD kGenericWrite = 0x40000000;
constexpr DWORD kGenericRead = 0x80000000;

// CreateKey rejects any path component longer than this many UTF-16 units with
// ERROR_INVALID_PARAMETER, before any transaction starts. Opening a longer name simply finds
// nothing.
constexpr size_t kMaxKeyNameLength = 255;

// Where an enumeration by index through a handle stands: the last entry
// handed out, valid while the database is the same (DataVersion). Counting
// up one by one then costs one step per index, not a walk from the first.
struct EnumCursor {
    // Stays false until a lookup finds a row without a database failure. A cursor counts only
    // while version also equals the current DataVersion.
    bool valid = false;
    // The DataVersion read when the cursor was filled. A change to the database, or a connection
    // opened anew, gives a different number, and the cursor is then ignored and refilled.
    uint64_t version = 0;
    // The enumeration index of subkey. Only the subkeys cursor uses it; the values cursor indexes
    // places directly.
    DWORD index = 0;
    RegistrySubkey subkey;        // the last subkey handed out
    // Rowids of the key's values in rowid order, so a value's position in this vector is its
    // enumeration index.
    std::vector<int64_t> places;  // the values' places, read at index 0
};

// The object behind a key handle. NewHandle registers it in the handle table and Resolve looks it
// up again. id, access and generation never change; only the two cursors do.
class RegistryKey : public KernelObject {
public:
    RegistryKey(int64_t id, DWORD access, uint64_t generation) : id(id), access(access), generation(generation) {}
    const int64_t id;
    const DWORD access;
    // CheckKey compares this with the open database's generation. After SetRegistryDatabase bumps
    // it, the handle reports ERROR_KEY_DELETED even where the same id exists in the new file.
    const uint64_t generation;  // of the database the key was opened in
    // Used inside the store's transactions only, which its lock serialises.
    EnumCursor subkeys;
    // Kept apart from subkeys, so that enumerating values and subkeys through one handle in turn
    // does not reset either cursor.
    EnumCursor values;
};

// What a key handle stands for.
struct KeyRef {
    // The reg_keys row id of the key the call works on. WithKey moves it down the path before the
    // body runs.
    int64_t id = 0;
    DWORD access = 0;
    uint64_t generation = 0;
    // True only for the four root constants. Such refs skip the generation check, and RegCloseKey
    // never closes them.
    bool predefined = false;
    std::shared_ptr<RegistryKey> object;  // null for the roots and for a key below the handle's
};

// Keeps every bit the caller gave and adds a KEY_ set for each generic bit. For example,
// kGenericRead | KEY_SET_VALUE becomes KEY_READ | KEY_SET_VALUE with kGenericRead still set.
DWORD MapAccess(REGSAM sam)
{
    DWORD access = sam;
    if (sam & kGenericRead)
        access |= KEY_READ;
    if (sam & kGenericWrite)
        access |= KEY_WRITE;
    if (sam & kGenericExecute)
        access |= KEY_EXECUTE;
    if (sam & (kGenericAll | kMaximumAllowed))
        access |= KEY_ALL_ACCESS;
    // The KEY_WOW64_RES bits are cleared, so they never take part in the rights checks of WithKey
    // or CreateKey.
    return access & ~static_cast<DWORD>(KEY_WOW64_RES);
}

LONG Resolve(HKEY hKey, KeyRef& ref)
{
    // The roots, both as the sign-extended constants and as their 32-bit values.
    uintptr_t raw = reinterpret_cast<uintptr_t>(hKey);
    uintptr_t high = raw >> 32;
    // A value whose upper half is anything else can only be a table handle and goes straight to
    // the lookup.
    if (high == 0 || high == 0xFFFFFFFFu) {
        int64_t root = 0;
        // Only the low 32 bits pick the root. Any other low word leaves root at 0 and falls
        // through to the handle table.
        switch (static_cast<uint32_t>(raw)) {
        case 0x80000000u:
            root = RegistryDb::kClasses;
            break;
        case 0x80000001u:
            root = RegistryDb::kCurrentUser;
            break;
        case 0x80000002u:
            root = RegistryDb::kLocalMachine;
            break;
        case 0x80000003u:
            root = RegistryDb::kUsers;
            break;
        default:
            break;
        }
        if (root) {
            // Roots get the full mapped access and generation 0. The generation is never compared,
            // because predefined refs skip that test in CheckKey.
            ref = KeyRef{root, MapAccess(kMaximumAllowed), 0, true};
            return ERROR_SUCCESS;
        }
    }
    DWORD saved = GetLastError();  // registry calls report through their result only
    std::shared_ptr<RegistryKey> key = LookupHandleAs<RegistryKey>(hKey);
    SetLastError(saved);
    // A handle the table does not hold as a RegistryKey, such as a closed one or one of another
    // kind, ends here.
    if (!key)
        return ERROR_INVALID_HANDLE;
    // The object is kept in ref so that enumeration through this handle can use its cursors.
    ref = KeyRef{key->id, key->access, key->generation, false, key};
    return ERROR_SUCCESS;
}

// Inside a transaction: the handle's key still exists in this database.
LONG CheckKey(RegistryDb& db, const KeyRef& ref)
{
    // Catches handles from a database that SetRegistryDatabase replaced. KeyExists then catches
    // keys deleted in the current one.
    if (!ref.predefined && ref.generation != db.Generation())
        return ERROR_KEY_DELETED;
    return db.KeyExists(ref.id) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

HKEY NewHandle(int64_t id, REGSAM sam, uint64_t generation)
{
    // Access is mapped once, here. generation is the one read inside the transaction that found or
    // created the key.
    return reinterpret_cast<HKEY>(RegisterHandle(std::make_shared<RegistryKey>(id, MapAccess(sam), generation)));
}

// Caller's wide text as UTF-16 code units; an element above U+FFFF (a wide
// literal of this compiler) becomes its surrogate pair.
std::wstring Units(const wchar_t* text, size_t count)
{
    // Pure copy when wchar_t is 16 bits wide, since every element is then at most 0xFFFF.
    std::wstring units;
    units.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c <= 0xFFFF) {
            units += static_cast<wchar_t>(c);
        } else if (c <= 0x10FFFF) {
            // Example: U+1F600 gives c = 0xF600, high unit 0xD800 | 0x3D = 0xD83D and low unit
            // 0xDC00 | 0x200 = 0xDE00.
            c -= 0x10000;
            units += static_cast<wchar_t>(0xD800 | (c >> 10));
            units += static_cast<wchar_t>(0xDC00 | (c & 0x3FF));
        } else {
            // Elements beyond U+10FFFF have no UTF-16 form and become U+FFFD.
            units += static_cast<wchar_t>(0xFFFD);
        }
    }
    return units;
}

std::wstring Units(const wchar_t* text)
{
    // Null gives the empty string. For a value name that is the default value; for a path it is
    // the key itself.
    return text ? Units(text, wcslen(text)) : std::wstring();
}

std::wstring Units(const char* utf8)
{
    // A calls pass their names and paths as UTF-8, not in a code page.
    return Utf8ToWide(utf8);
}

bool IsText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::string StoredText(const std::wstring& units)
{
    // Two bytes per unit, low byte first, whatever the host's byte order. For example, L"A"
    // becomes the bytes 'A', 0.
    std::string bytes(units.size() * 2, '\0');
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>((units[i] >> 8) & 0xFF);
    }
    return bytes;
}

std::wstring TextOf(const std::string& stored)
{
    // An odd trailing byte is ignored: 5 stored bytes give 2 units.
    std::wstring units(stored.size() / 2, L'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<unsigned char>(stored[2 * i]) | (static_cast<unsigned char>(stored[2 * i + 1]) << 8);
    return units;
}

std::string WideBytes(const std::wstring& units)
{
    // The host's raw wchar_t layout, which is what W callers read. With a 4-byte wchar_t each unit
    // takes four bytes, and a surrogate pair stays two elements.
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(wchar_t));
}

// Data as a W call passes it in and gets it back.
std::string FromWide(DWORD type, const BYTE* data, DWORD size)
{
    // Non-text types are stored byte for byte.
    if (!IsText(type))
        return std::string(reinterpret_cast<const char*>(data), size);
    std::wstring text(size / sizeof(wchar_t), L'\0');  // a trailing partial element is dropped
    // The copy is skipped for zero elements, since RegSetValueExW lets data be null when the size
    // is 0.
    if (!text.empty())
        memcpy(text.data(), data, text.size() * sizeof(wchar_t));
    // Normalised to UTF-16 units and then to little-endian bytes. On a 4-byte wchar_t, cbData 8
    // carries two elements and stores 4 bytes.
    return StoredText(Units(text.data(), text.size()));
}

std::string ToWide(const RegistryValue& value)
{
    return IsText(value.type) ? WideBytes(TextOf(value.data)) : value.data;
}

// Data as an A call passes it in (UTF-8 text) and gets it back.
std::string FromNarrow(DWORD type, const BYTE* data, DWORD size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    return IsText(type) ? StoredText(Utf8ToWide(bytes)) : std::string(bytes);
}

std::string ToNarrow(const RegistryValue& value)
{
    // An A caller is sized by UTF-8 bytes, which may differ from the stored UTF-16 size.
    return IsText(value.type) ? WideToUtf8(TextOf(value.data)) : value.data;
}

// The query rule for data: size only, ERROR_MORE_DATA with the size needed, or
// the bytes. Text stored without its terminator gets one in the caller's
// buffer when there is room, not counted in the size.
LONG CopyData(const std::string& bytes, size_t terminator, LPBYTE data, LPDWORD size)
{
    // The size of the caller's form of the data, not the stored form.
    DWORD needed = static_cast<DWORD>(bytes.size());
    // A null buffer asks for the size only; *size must then be non-null, which the callers check
    // first.
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    // Nothing is written to the buffer. The caller learns the size to retry with.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed)
        memcpy(data, bytes.data(), needed);
    // With terminator 0 this is true, since the range is empty; the test below also stops on
    // terminator.
    bool terminated =
        bytes.size() >= terminator && std::all_of(bytes.end() - terminator, bytes.end(), [](char c) { return c == 0; });
    // Example: wide text "ab" stored without a terminator on a 2-byte wchar_t has needed 4. A
    // 6-byte buffer gets zeros at bytes 4 and 5 and *size 4; a 4-byte buffer gets no terminator.
    if (terminator && !terminated && *size - needed >= terminator)
        memset(data + needed, 0, terminator);
    *size = needed;
    return ERROR_SUCCESS;
}

// The name rule: sizes in characters, the terminator counted going in only.
LONG CopyName(const std::wstring& name, LPWSTR buffer, LPDWORD cch)
{
    // Example: "Run" needs *cch of at least 4. On success *cch becomes 3, and on too small a
    // buffer it becomes 4.
    if (*cch < name.size() + 1) {
        *cch = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = L'\0';
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

FILETIME ToFileTime(int64_t ticks)
{
    // The low 32 bits of the ticks go in dwLowDateTime and the high 32 bits in dwHighDateTime.
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32)};
}

LONG SplitPath(const std::wstring& path, std::vector<std::wstring>& parts)
{
    // Paths are relative to the handle, so a leading backslash is an error and not the root.
    if (!path.empty() && path[0] == L'\\')
        return ERROR_BAD_PATHNAME;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        // Empty components are skipped: "A\\\\B\\" gives {"A", "B"}, and an empty path gives no
        // parts, meaning the handle's own key.
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

LONG Walk(RegistryDb& db, int64_t& id, const std::vector<std::wstring>& parts)
{
    for (const std::wstring& part : parts) {
        // FindChild compares folded names, so the walk ignores case. A 0 from it, whether the
        // child is missing or the transaction failed, ends the walk.
        id = db.FindChild(id, part);
        if (!id)
            return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_SUCCESS;
}

// Runs body in one transaction on the key that hKey and the path below it
// name; body gets the handle's rights with the id of that key. A key below
// hKey is opened anew, as on the original, so hKey's rights count only
// without a path.
LONG WithKey(HKEY hKey, const std::wstring& path, DWORD rights, bool write,
             const std::function<LONG(RegistryDb&, const KeyRef&)>& body)
{
    KeyRef ref;
    LONG result = Resolve(hKey, ref);
    std::vector<std::wstring> parts;
    if (result == ERROR_SUCCESS)
        result = SplitPath(path, parts);
    if (result != ERROR_SUCCESS)
        return result;
    // Checked before the transaction, like the handle and path errors, so these failures never
    // touch the database.
    if (parts.empty() && (ref.access & rights) != rights)
        return ERROR_ACCESS_DENIED;
    return RegistryStore::Instance().Run(write, [&](RegistryDb& db) -> LONG {
        // If the handle's key is gone, the body never runs. The non-success result makes Run roll
        // back.
        LONG r = CheckKey(db, ref);
        KeyRef key = ref;
        if (!parts.empty())
            key.object = nullptr;
        if (r == ERROR_SUCCESS)
            r = Walk(db, key.id, parts);
        return r == ERROR_SUCCESS ? body(db, key) : r;
    });
}

// The subkey at index, as ChildAt finds it in the database as it is now;
// through the handle's cursor when the index is its last one or the next and
// nothing has changed since.
bool SubkeyAt(RegistryDb& db, const KeyRef& key, DWORD index, RegistrySubkey& out)
{
    // Root handles have no object, so every call pays ChildAt's offset walk.
    if (!key.object)
        return db.ChildAt(key.id, index, out);
    EnumCursor& cursor = key.object->subkeys;
    const uint64_t version = db.DataVersion();
    const bool current = cursor.valid && cursor.version == version;
    bool found = false;
    // Asking again for the last index, as after ERROR_MORE_DATA, is answered from the cursor
    // without a query.
    if (current && index == cursor.index) {
        out = cursor.subkey;
        return true;
    }
    // Example: after index 4 handed out folded "FOO", index 5 is the first subkey whose folded
    // name sorts after "FOO".
    if (current && index == cursor.index + 1)
        found = db.ChildAfter(key.id, cursor.subkey.folded, out);
    else
        found = db.ChildAt(key.id, index, out);
    // A miss or a failed transaction invalidates the cursor, so the next call starts again with
    // ChildAt.
    cursor.valid = found && db.Failure() == 0;
    if (cursor.valid) {
        cursor.version = version;
        cursor.index = index;
        cursor.subkey = out;
    }
    return found;
}

// The value at index, as ValueAt finds it: from the places the handle read
// when the enumeration began, while nothing has changed since.
bool ValueAtIndex(RegistryDb& db, const KeyRef& key, DWORD index, RegistryValue& out)
{
    if (!key.object)
        return db.ValueAt(key.id, index, out);
    EnumCursor& cursor = key.object->values;
    const uint64_t version = db.DataVersion();
    // Places are reread at index 0, after any change, or when invalid. A change between calls
    // therefore re-indexes the current set of values.
    if (!cursor.valid || cursor.version != version || index == 0) {
        cursor.places = db.ValuePlaces(key.id);
        cursor.version = version;
        // The version is taken before the read. On failure the cursor stays invalid and the call
        // reports no item.
        cursor.valid = db.Failure() == 0;
        if (!cursor.valid)
            return false;
    }
    // Indexes past the end report no item, which the caller turns into ERROR_NO_MORE_ITEMS.
    if (index >= cursor.places.size())
        return false;
    return db.ValueByPlace(key.id, cursor.places[index], out);
}

// A value of hKey or of its subkey. keyFound tells a missing key from a missing value.
LONG ReadValue(HKEY hKey, const wchar_t* subKey, const std::wstring& name, RegistryValue& value,
               bool* keyFound = nullptr)
{
    // An internal marker kept apart from the ERROR_FILE_NOT_FOUND that Walk gives for a missing
    // subkey, then folded back into it below.
    constexpr LONG kNoValue = ERROR_NOT_FOUND;  // the key is there, the value is not
    // KEY_QUERY_VALUE is checked on hKey only when subKey is null or empty.
    LONG result = WithKey(hKey, Units(subKey), KEY_QUERY_VALUE, false, [&](RegistryDb& db, const KeyRef& key) -> LONG {
        return db.GetValue(key.id, name, value) ? ERROR_SUCCESS : kNoValue;
    });
    if (keyFound)
        *keyFound = result == ERROR_SUCCESS || result == kNoValue;
    return result == kNoValue ? ERROR_FILE_NOT_FOUND : result;
}

LONG CreateKey(HKEY hKey, const std::wstring* subKey, const std::wstring& className, REGSAM sam, PHKEY phkResult,
               LPDWORD disposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // Null is invalid, but an empty string opens hKey's own key with created false.
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    std::vector<std::wstring> parts;
    LONG result = SplitPath(*subKey, parts);
    if (result != ERROR_SUCCESS)
        return result;
    for (const std::wstring& part : parts) {
        if (part.size() > kMaxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
    }
    int64_t id = 0;
    uint64_t generation = 0;
    bool created = false;
    // Empty path and rights 0, so WithKey only resolves hKey and checks the key. The walk is done
    // here so that missing parts can be created.
    result = WithKey(hKey, std::wstring(), 0, true, [&](RegistryDb& db, const KeyRef& key) -> LONG {
        id = key.id;
        // Reset on every run, since Run calls the body again after a busy retry.
        created = false;
        generation = db.Generation();
        for (size_t i = 0; i < parts.size(); ++i) {
            int64_t child = db.FindChild(id, parts[i]);
            if (!child) {
                // KEY_CREATE_SUB_KEY on hKey is needed only where a part is missing; opening an
                // existing path needs no right.
                if (!(key.access & KEY_CREATE_SUB_KEY))
                    return ERROR_ACCESS_DENIED;
                // Only the last part gets className. Intermediate keys get an empty class, and an
                // existing last key keeps its class.
                child = db.AddChild(id, parts[i], i + 1 == parts.size() ? className : std::wstring());
                created = true;
            }
            id = child;
        }
        return ERROR_SUCCESS;
    });
    if (result != ERROR_SUCCESS)
        return result;
    *phkResult = NewHandle(id, sam, generation);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG OpenKey(HKEY hKey, const std::wstring& subKey, REGSAM sam, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    int64_t id = 0;
    uint64_t generation = 0;
    // Opening needs no right on hKey. sam only sets the new handle's rights.
    LONG result = WithKey(hKey, subKey, 0, false, [&](RegistryDb& db, const KeyRef& key) -> LONG {
        id = key.id;
        generation = db.Generation();
        return ERROR_SUCCESS;
    });
    if (result == ERROR_SUCCESS)
        *phkResult = NewHandle(id, sam, generation);
    return result;
}

LONG DeleteKey(HKEY hKey, const std::wstring& subKey)
{
    return WithKey(hKey, subKey, 0, true, [&](RegistryDb& db, const KeyRef& key) -> LONG {
        // Keys that IsFixed names, and keys that still have subkeys, are refused. The key's values
        // go by cascade in the store.
        if (RegistryDb::IsFixed(key.id) || db.ChildCount(key.id) != 0)
            return ERROR_ACCESS_DENIED;
        db.DeleteKey(key.id);
        return ERROR_SUCCESS;
    });
}

LONG SetValue(HKEY hKey, const std::wstring& name, DWORD type, const std::string& data)
{
    // data is already in stored form. Writing needs KEY_SET_VALUE on the handle itself.
    return WithKey(hKey, std::wstring(), KEY_SET_VALUE, true, [&](RegistryDb& db, const KeyRef& key) -> LONG {
        db.SetValue(key.id, name, type, data);
        return ERROR_SUCCESS;
    });
}

LONG DeleteValue(HKEY hKey, const std::wstring& name)
{
    return WithKey(hKey, std::wstring(), KEY_SET_VALUE, true, [&](RegistryDb& db, const KeyRef& key) -> LONG {
        // A missing name makes the result non-success, so the empty transaction is rolled back.
        return db.DeleteValue(key.id, name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// RegQueryValueEx: the narrow form hands text out as UTF-8.
LONG QueryValue(HKEY hKey, const std::wstring& name, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                LPDWORD lpcbData, bool narrow)
{
    // lpReserved must be null, and a buffer without a size is invalid.
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    RegistryValue value;
    LONG result = ReadValue(hKey, nullptr, name, value);
    if (result != ERROR_SUCCESS)
        return result;
    // The type is reported even when the buffer later proves too small.
    if (lpType)
        *lpType = value.type;
    if (!lpcbData)
        return ERROR_SUCCESS;
    // 0 bytes for non-text, 1 byte for UTF-8 text, one wchar_t for wide text.
    size_t terminator = !IsText(value.type) ? 0 : narrow ? 1 : sizeof(wchar_t);
    return CopyData(narrow ? ToNarrow(value) : ToWide(value), terminator, lpData, lpcbData);
}

// %NAME% from the process environment; unknown names stay as written.
std::wstring Expand(const std::wstring& text)
{
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        // A '%' without a closing one, or "%%" with end == i + 1, is copied as a plain character.
        size_t end = text[i] == L'%' ? text.find(L'%', i + 1) : std::wstring::npos;
        if (end != std::wstring::npos && end > i + 1) {
            std::string name = WideToUtf8(std::wstring_view(text).substr(i + 1, end - i - 1));
            // Example: with HOME=/h, "%HOME%\\x" gives "/h\\x". For "%NOPE%" only the '%' is
            // copied and the scan goes on at 'N', so the text stays as written.
            if (std::optional<std::string> value = ReadEnvironment(name)) {
                out += Utf8ToWide(*value);
                i = end + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// RegGetValueW hands out text with its terminator, a multi-string with both.
void Terminate(std::wstring& text, bool multi)
{
    // Example: multi "a\0b" has no trailing zeros and gets two appended; "a\0" has one and gets
    // one. An empty multi-string gets a single zero.
    size_t need = multi && !text.empty() ? 2 : 1;
    size_t zeros = 0;
    while (zeros < need && zeros < text.size() && text[text.size() - 1 - zeros] == L'\0')
        ++zeros;
    text.append(need - zeros, L'\0');
}

DWORD TypeFlag(DWORD type)
{
    // A type without an RRF_RT flag gives 0, so such a value passes only RRF_RT_ANY.
    switch (type) {
    case REG_NONE:
        return RRF_RT_REG_NONE;
    case REG_SZ:
        return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ:
        return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY:
        return RRF_RT_REG_BINARY;
    case REG_DWORD:
        return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ:
        return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD:
        return RRF_RT_REG_QWORD;
    default:
        return 0;
    }
}

}  // namespace

void SetRegistryDatabase(const char* path)
{
    // Closes the current connection and bumps the generation, so earlier handles then fail with
    // ERROR_KEY_DELETED. A null path brings back the default path.
    RegistryStore::Instance().SetPath(path);
}

}  // namespace tessel::platform

using namespace tessel::platform;

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    // The options argument is ignored.
    return OpenKey(hKey, Units(lpSubKey), samDesired, phkResult);
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    return OpenKey(hKey, Units(lpSubKey), samDesired, phkResult);
}

LONG RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // Null or empty returns hKey itself and registers no new handle; the only check is that hKey
    // resolves.
    if (!lpSubKey || !*lpSubKey) {
        KeyRef ref;
        LONG result = Resolve(hKey, ref);
        *phkResult = result == ERROR_SUCCESS ? hKey : nullptr;
        return result;
    }
    return RegOpenKeyExW(hKey, lpSubKey, 0, kMaximumAllowed, phkResult);
}

LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR lpClass, DWORD, REGSAM samDesired,
                     const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    std::wstring subKey = Units(lpSubKey);
    // A null lpSubKey reaches CreateKey as null and gives ERROR_INVALID_PARAMETER. Options and
    // security attributes are ignored.
    return CreateKey(hKey, lpSubKey ? &subKey : nullptr, Units(lpClass), samDesired, phkResult, lpdwDisposition);
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR lpClass, DWORD, REGSAM samDesired,
                     const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    std::wstring subKey = Units(lpSubKey);
    return CreateKey(hKey, lpSubKey ? &subKey : nullptr, Units(lpClass), samDesired, phkResult, lpdwDisposition);
}

LONG RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // An empty subkey is opened through RegOpenKeyW, so the caller gets hKey back.
    if (!lpSubKey || !*lpSubKey)
        return RegOpenKeyW(hKey, nullptr, phkResult);
    return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, 0, kMaximumAllowed, nullptr, phkResult, nullptr);
}

LONG RegCloseKey(HKEY hKey)
{
    KeyRef ref;
    LONG result = Resolve(hKey, ref);
    // Roots are never closed and still report success. An unknown handle gives
    // ERROR_INVALID_HANDLE.
    if (result == ERROR_SUCCESS && !ref.predefined) {
        DWORD saved = GetLastError();
        CloseHandle(reinterpret_cast<HANDLE>(hKey));
        SetLastError(saved);
    }
    return result;
}

LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    return lpSubKey ? DeleteKey(hKey, Units(lpSubKey)) : ERROR_INVALID_PARAMETER;
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    return lpSubKey ? DeleteKey(hKey, Units(lpSubKey)) : ERROR_INVALID_PARAMETER;
}

LONG RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM, DWORD)
{
    // The view and reserved arguments are ignored.
    return RegDeleteKeyW(hKey, lpSubKey);
}

LONG RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey)
{
    constexpr DWORD kTreeRights = kDelete | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;
    // With a subkey, hKey needs no right and the named key goes with its whole subtree. Without
    // one, hKey needs kTreeRights, and only its contents go.
    return WithKey(hKey, Units(lpSubKey), lpSubKey ? 0 : kTreeRights, true,
                   [&](RegistryDb& db, const KeyRef& key) -> LONG {
                       if (lpSubKey) {
                           if (RegistryDb::IsFixed(key.id))
                               return ERROR_ACCESS_DENIED;
                           db.DeleteKey(key.id);
                       } else {
                           // The fixed keys below HKEY_LOCAL_MACHINE stay.
                           if (key.id == RegistryDb::kLocalMachine || key.id == RegistryDb::kSoftware)
                               return ERROR_ACCESS_DENIED;
                           db.ClearKey(key.id);
                       }
                       return ERROR_SUCCESS;
                   });
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData)
{
    return QueryValue(hKey, Units(lpValueName), lpReserved, lpType, lpData, lpcbData, false);
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData)
{
    return QueryValue(hKey, Units(lpValueName), lpReserved, lpType, lpData, lpcbData, true);
}

LONG RegQueryValueW(HKEY hKey, LPCWSTR lpSubKey, LPWSTR lpData, PLONG lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    RegistryValue value;
    bool keyFound = false;
    // Reads the default value, named by the empty string, of hKey or its subkey.
    LONG result = ReadValue(hKey, lpSubKey, std::wstring(), value, &keyFound);
    if (result == ERROR_FILE_NOT_FOUND && keyFound) {
        // Every key answers for its default value, with "" when it has none.
        value.type = REG_SZ;
        // One zero unit, that is, two zero bytes.
        value.data = StoredText(std::wstring(1, L'\0'));
        result = ERROR_SUCCESS;
    }
    if (result != ERROR_SUCCESS)
        return result;
    // Only these two types are answered; REG_EXPAND_SZ comes back unexpanded.
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    if (!lpcbData)
        return ERROR_SUCCESS;
    // A negative size counts as 0. With a buffer given, the answer is then ERROR_MORE_DATA with
    // the size needed.
    DWORD size = *lpcbData > 0 ? static_cast<DWORD>(*lpcbData) : 0;
    result = CopyData(ToWide(value), sizeof(wchar_t), reinterpret_cast<LPBYTE>(lpData), &size);
    *lpcbData = static_cast<LONG>(size);
    return result;
}

LONG RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                  LPDWORD pcbData)
{
    // Only the type bits of dwFlags. With none of them set, no value type could be accepted.
    DWORD accepted = dwFlags & RRF_RT_ANY;
    if (!accepted || (pvData && !pcbData))
        return ERROR_INVALID_PARAMETER;
    // Asking for REG_EXPAND_SZ alone makes sense only unexpanded; any type may come expanded.
    if ((dwFlags & RRF_RT_REG_EXPAND_SZ) && !(dwFlags & RRF_NOEXPAND) && accepted != RRF_RT_ANY)
        return ERROR_INVALID_PARAMETER;
    // Read before any call changes *pcbData, so a zero fill covers the caller's whole buffer.
    DWORD room = pvData ? *pcbData : 0;
    auto fail = [&](LONG result) {
        if ((dwFlags & RRF_ZEROONFAILURE) && room)
            memset(pvData, 0, room);
        return result;
    };

    RegistryValue value;
    LONG result = ReadValue(hkey, lpSubKey, Units(lpValue), value);
    if (result != ERROR_SUCCESS)
        return fail(result);
    DWORD type = value.type;
    std::string bytes = value.data;
    if (IsText(type)) {
        std::wstring text = TextOf(value.data);
        // Expansion reports REG_SZ, so the type test below checks RRF_RT_REG_SZ for an expanded
        // REG_EXPAND_SZ. With RRF_NOEXPAND the value stays REG_EXPAND_SZ.
        if (type == REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)) {
            text = Expand(text);
            type = REG_SZ;
        }
        // Terminators are added after expansion, and the sizes reported include them.
        Terminate(text, type == REG_MULTI_SZ);
        bytes = WideBytes(text);
    }
    if (accepted != RRF_RT_ANY && !(accepted & TypeFlag(type)))
        return fail(ERROR_UNSUPPORTED_TYPE);
    // Binary data stands in for a number only when it has the number's size.
    if (type == REG_BINARY &&
        ((accepted == RRF_RT_DWORD && bytes.size() != 4) || (accepted == RRF_RT_QWORD && bytes.size() != 8)))
        return fail(ERROR_DATATYPE_MISMATCH);
    if (pdwType)
        *pdwType = type;
    if (!pcbData)
        return ERROR_SUCCESS;
    // Terminator 0, because the text already carries its terminators.
    result = CopyData(bytes, 0, static_cast<LPBYTE>(pvData), pcbData);
    // A too-small buffer also gets the zero fill when RRF_ZEROONFAILURE is set.
    return result == ERROR_SUCCESS ? result : fail(result);
}

LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    // A null buffer with a nonzero size is refused. Null with size 0 stores empty data.
    if (!lpData && cbData)
        return ERROR_NOACCESS;
    return SetValue(hKey, Units(lpValueName), dwType, FromWide(dwType, lpData, cbData));
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if (!lpData && cbData)
        return ERROR_NOACCESS;
    return SetValue(hKey, Units(lpValueName), dwType, FromNarrow(dwType, lpData, cbData));
}

LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    return DeleteValue(hKey, Units(lpValueName));
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    return DeleteValue(hKey, Units(lpValueName));
}

LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                   LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    RegistrySubkey subkey;
    LONG result =
        WithKey(hKey, std::wstring(), KEY_ENUMERATE_SUB_KEYS, false, [&](RegistryDb& db, const KeyRef& key) -> LONG {
            return SubkeyAt(db, key, dwIndex, subkey) ? ERROR_SUCCESS : ERROR_NO_MORE_ITEMS;
        });
    if (result == ERROR_SUCCESS)
        result = CopyName(subkey.name, lpName, lpcchName);
    if (result == ERROR_SUCCESS && lpClass)
        result = CopyName(subkey.className, lpClass, lpcchClass);
    else if (result == ERROR_SUCCESS && lpcchClass)
        *lpcchClass = static_cast<DWORD>(subkey.className.size());
    if (result == ERROR_SUCCESS && lpftLastWriteTime)
        *lpftLastWriteTime = ToFileTime(subkey.written);
    return result;
}

LONG RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName)
{
    // cchName is passed by address, so only this call's copy changes and the caller's count stays
    // as it was.
    return RegEnumKeyExW(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    RegistryValue value;
    LONG result = WithKey(hKey, std::wstring(), KEY_QUERY_VALUE, false, [&](RegistryDb& db, const KeyRef& key) -> LONG {
        return ValueAtIndex(db, key, dwIndex, value) ? ERROR_SUCCESS : ERROR_NO_MORE_ITEMS;
    });
    if (result == ERROR_SUCCESS)
        result = CopyName(value.name, lpValueName, lpcchValueName);
    if (result != ERROR_SUCCESS)
        return result;
    if (lpType)
        *lpType = value.type;
    // The wide form with a one-wchar_t terminator for text, as in RegQueryValueExW.
    return lpcbData ? CopyData(ToWide(value), IsText(value.type) ? sizeof(wchar_t) : 0, lpData, lpcbData)
                    : ERROR_SUCCESS;
}

LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                      LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime)
{
    if (lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    RegistryKeyInfo info;
    LONG result = WithKey(hKey, std::wstring(), KEY_QUERY_VALUE, false, [&](RegistryDb& db, const KeyRef& key) -> LONG {
        // Info is false when the key is gone or the transaction failed.
        return db.Info(key.id, info) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
    });
    if (result == ERROR_SUCCESS && lpClass)
        result = CopyName(info.className, lpClass, lpcchClass);
    else if (result == ERROR_SUCCESS && lpcchClass)
        *lpcchClass = static_cast<DWORD>(info.className.size());
    if (result != ERROR_SUCCESS)
        return result;
    if (lpcSubKeys)
        *lpcSubKeys = info.subkeys;
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = info.maxSubkeyName;
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = info.maxSubkeyClass;
    if (lpcValues)
        *lpcValues = info.values;
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = info.maxValueName;
    // Example: 10 text units on a 4-byte wchar_t give 40 bytes, which beats binary data of 32
    // bytes.
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = std::max<DWORD>(info.maxTextUnits * sizeof(wchar_t), info.maxBinaryBytes);
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = ToFileTime(info.written);
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY hKey)
{
    KeyRef ref;
    // Only checks the handle. Every call already commits its own transaction, so nothing is left
    // pending.
    return Resolve(hKey, ref);
}
