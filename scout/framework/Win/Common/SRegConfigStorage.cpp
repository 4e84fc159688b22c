/*
 * Implements configuration storage on one open registry key. doOpen splits the path into a root
 * and a subkey, opens the key or, when writing, creates it, and keeps the handle that every get
 * and set uses. close releases the handle; it also runs before each reopen and in the destructor.
 * Reads check both the stored type and a fixed buffer size, and log a warning on any failure.
 */
#include "scout/framework/Win/Common/SRegConfigStorage.h"

#include "scout/framework/Cmn/Common/HFStringRoutines.h"
#include "scout/framework/Cmn/Common/SLogger.h"

namespace HalvernFramework {

namespace {

// 2048 bytes of the original's two-byte units: 1024 UTF-16 units, terminator included.
const DWORD kTextUnits = 1024;
// A binary value larger than this makes the query fail, so doGetBinary reports it as missing.
const DWORD kBinaryBytes = 2048;

// The root a path names and the rest of it; a root name alone is the root itself.
HKEY SplitPath(const HFString& path, const wchar_t*& subKey)
{
    struct SRoot {
        const wchar_t* name;
        HKEY key;
    };
    static const SRoot kRoots[] = {{L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                                   {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}};
    // Each root name is compared case-insensitively as a prefix: HKEY_LOCAL_MACHINE\Software\X
    // gives HKEY_LOCAL_MACHINE and Software\X, while HKEY_LOCAL_MACHINE alone points the subkey at
    // the path's terminator, an empty name.
    for (const SRoot& root : kRoots) {
        const size_t length = HFString(root.name).length();
        if (HFStringRoutines::CompareCaseInsensitive(path.c_str(), root.name, length) == ECompareResult::EQUAL) {
            subKey = path.length() > length ? path.c_str() + length + 1 : path.c_str() + path.length();
            return root.key;
        }
    }
    subKey = path.c_str();
    return HKEY_CURRENT_USER;
}

void WarnRegistry()
{
    HF_LOG(L"HF_CMN", Logger::LEVEL_WARN, L"Cannot get registry value");
}

}  // namespace

SRegConfigStorage::SRegConfigStorage(const SSharedPtr<SCryptoProvider>& crypto)
    : SConfigurationStorage(crypto), m_key(nullptr)
{
}

SRegConfigStorage::~SRegConfigStorage()
{
    close();
}

bool SRegConfigStorage::doOpen(const HFString& path, unsigned mode)
{
    // Closing first releases a key left from an earlier open, so reopening does not leak a handle.
    close();
    const wchar_t* subKey = nullptr;
    const HKEY root = SplitPath(path, subKey);
    REGSAM access = 0;
    if (mode & MODE_READ)
        access |= KEY_READ;
    if (mode & MODE_WRITE)
        access |= KEY_WRITE;
    // An existing key is opened with exactly the access the mode asks for; creation is tried only
    // when that fails.
    if (RegOpenKeyExW(root, subKey, 0, access, &m_key) == ERROR_SUCCESS)
        return true;
    m_key = nullptr;
    // Read only: nothing to create; every later operation fails.
    if (mode == MODE_READ)
        return true;
    if (RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &m_key, nullptr) ==
        ERROR_SUCCESS)
        return true;
    m_key = nullptr;
    return false;
}

bool SRegConfigStorage::doGetString(const HFString& name, HFString& out)
{
    // One unit more than the value may fill, so that a text without its
    // terminator still ends.
    WCHAR buffer[kTextUnits + 1] = {};
    DWORD type = REG_NONE;
    // The size leaves out the extra unit, so the terminator survives. A text longer than 1024
    // units fails the query and counts as missing, as does a value of any type but REG_SZ. On
    // failure, out is left untouched.
    DWORD size = kTextUnits * sizeof(WCHAR);
    if (RegQueryValueExW(m_key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        WarnRegistry();
        return false;
    }
    out = buffer;
    return true;
}

bool SRegConfigStorage::doSetString(const HFString& name, const HFString& value)
{
    // Counts the terminator: "abc" is stored as 8 bytes.
    const DWORD size = static_cast<DWORD>((value.length() + 1) * sizeof(WCHAR));
    return RegSetValueExW(m_key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), size) ==
           ERROR_SUCCESS;
}

bool SRegConfigStorage::doGetUInt32(const HFString& name, uint32_t& out)
{
    DWORD value = 0;
    DWORD type = REG_NONE;
    DWORD size = sizeof(value);
    // Only a four-byte REG_DWORD is accepted; any other type, or a larger value, is reported as
    // missing.
    if (RegQueryValueExW(m_key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
        WarnRegistry();
        return false;
    }
    out = value;
    return true;
}

bool SRegConfigStorage::doSetUInt32(const HFString& name, uint32_t value)
{
    const DWORD data = value;
    return RegSetValueExW(m_key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data)) ==
           ERROR_SUCCESS;
}

// The Dword pair shares the UInt32 code, so both names read and write the same REG_DWORD values.
bool SRegConfigStorage::doGetDword(const HFString& name, uint32_t& out)
{
    return doGetUInt32(name, out);
}

bool SRegConfigStorage::doSetDword(const HFString& name, uint32_t value)
{
    return doSetUInt32(name, value);
}

bool SRegConfigStorage::doGetBinary(const HFString& name, std::vector<unsigned char>& out)
{
    BYTE buffer[kBinaryBytes] = {};
    DWORD type = REG_NONE;
    DWORD size = kBinaryBytes;
    if (RegQueryValueExW(m_key, name.c_str(), nullptr, &type, buffer, &size) != ERROR_SUCCESS || type != REG_BINARY) {
        WarnRegistry();
        return false;
    }
    // size now holds the bytes actually returned, so out gets exactly the stored value without the
    // buffer's zero padding.
    out.assign(buffer, buffer + size);
    return true;
}

bool SRegConfigStorage::doSetBinary(const HFString& name, const std::vector<unsigned char>& value)
{
    // An empty vector is written as a zero-length value with no data pointer.
    return RegSetValueExW(m_key, name.c_str(), 0, REG_BINARY, value.empty() ? nullptr : value.data(),
                          static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
}

bool SRegConfigStorage::close()
{
    if (m_key) {
        RegCloseKey(m_key);
        m_key = nullptr;
    }
    return true;
}

bool SRegConfigStorage::isOpened()
{
    return m_key != nullptr;
}

}  // namespace HalvernFramework
