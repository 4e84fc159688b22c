/*
 * Builds the typed reads and writes of the configuration store on a few virtual primitives that a
 * concrete store overrides. Each typed call first checks that the store is open, that the key name
 * is not empty and that the open mode allows the operation. It then calls the plain primitive or,
 * for an encrypted value, turns the value into bytes, passes them through the crypto provider and
 * moves them with the binary primitives. The base primitives all return false, and the factory
 * picks the registry store or this failing base by kind.
 */
#include "scout/framework/Cmn/Common/SConfigurationStorage.h"

#include <algorithm>

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/Common/SStringConverters.h"
#include "scout/framework/Win/Common/SRegConfigStorage.h"

namespace HalvernFramework {

// Tags every log line of this file with the HF_CMN channel.
#define CMN_LOG(level, ...) HF_LOG(L"HF_CMN", level, __VA_ARGS__)

const wchar_t* SConfigStorageRes::ToString(int value)
{
    // kNames is indexed by the result value, so its order must stay as the enum numbers it, 0 to
    // 4.
    static const wchar_t* const kNames[] = {L"SUCCESS", L"UNKNOWN", L"MISUSE", L"NOT_SUPPORTED", L"INVALID_PARAMETER"};
    if (value < 0 || value >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return L"UNDEFINED";
    return kNames[value];
}

// The store starts in read mode until open records the real one.
SConfigurationStorage::SConfigurationStorage(const SSharedPtr<SCryptoProvider>& crypto)
    : m_crypto(crypto), m_mode(MODE_READ)
{
}

SConfigurationStorage::~SConfigurationStorage() = default;

bool SConfigurationStorage::open(const HFString& path, unsigned mode)
{
    // The mode is recorded even when doOpen fails, and a mode with neither bit set makes every
    // typed call fail the permission check.
    m_mode = mode;
    return doOpen(path, mode);
}

bool SConfigurationStorage::mayAccess(const HFString& name, unsigned modeBit)
{
    // In the base class isOpened always returns false, so every typed call on a bare store logs
    // this and fails.
    if (!isOpened() || name.empty()) {
        CMN_LOG(Logger::LEVEL_ERROR, L"Key name is empty or object is invalid");
        return false;
    }
    if (!(m_mode & modeBit)) {
        // Only MODE_READ picks the read message; any other bit gets the write one.
        CMN_LOG(Logger::LEVEL_ERROR,
                modeBit == MODE_READ ? L"Read operation is prohibited" : L"Write operation is prohibited");
        return false;
    }
    return true;
}

bool SConfigurationStorage::getString(const HFString& name, HFString& out, bool decrypt)
{
    if (!mayAccess(name, MODE_READ))
        return false;
    if (!decrypt) {
        HFString text;
        // out is assigned only after the primitive succeeds, so a failed read leaves the caller's
        // value as it was.
        if (!doGetString(name, text)) {
            CMN_LOG(Logger::LEVEL_ERROR, L"Cannot get value for the %ts key", name.c_str());
            return false;
        }
        out = text;
        return true;
    }
    std::vector<unsigned char> decoded;
    if (!doReadAndDecodeData(name, decoded))
        return false;
    // The text ends at the first 0 byte, or at the end of the data when there is none; the bytes
    // a, b, 0, c give a length of 2.
    const auto terminator = std::find(decoded.begin(), decoded.end(), 0);
    const size_t length = static_cast<size_t>(terminator - decoded.begin());
    // With a length of 0, no conversion is tried and an empty string is returned with success.
    HFString text;
    // Bytes that are not UTF-8 are no stored text.
    if (length != 0 && !Inner::Utf8ToWide(reinterpret_cast<const char*>(decoded.data()), length, text))
        return false;
    out = text;
    CMN_LOG(Logger::LEVEL_TRACE, L"getString had success");
    return true;
}

bool SConfigurationStorage::getUInt32(const HFString& name, uint32_t& out, bool decrypt)
{
    if (!mayAccess(name, MODE_READ))
        return false;
    if (!decrypt)
        return doGetUInt32(name, out);
    std::vector<unsigned char> decoded;
    if (!doReadAndDecodeData(name, decoded))
        return false;
    // Exactly 4 decoded bytes are required; fewer or more both fail.
    if (decoded.size() != 4) {
        CMN_LOG(Logger::LEVEL_ERROR, L"Decoded type is greater than 32 bits");
        return false;
    }
    // Most significant byte first: the bytes 0x12 0x34 0x56 0x78 give 0x12345678, undoing the
    // split in setUInt32.
    out = static_cast<uint32_t>(decoded[0]) << 24 | static_cast<uint32_t>(decoded[1]) << 16 |
          static_cast<uint32_t>(decoded[2]) << 8 | decoded[3];
    CMN_LOG(Logger::LEVEL_TRACE, L"Get 32 bits number had success");
    return true;
}

bool SConfigurationStorage::setString(const HFString& name, const HFString& value, bool encrypt)
{
    if (!mayAccess(name, MODE_WRITE))
        return false;
    if (!encrypt) {
        if (!doSetString(name, value))
            return false;
        CMN_LOG(Logger::LEVEL_TRACE, L"Set string had success");
        return true;
    }
    HFNarrowString utf8;
    // A text that cannot be written as UTF-8 (an unpaired surrogate) is refused.
    if (!value.empty() && !Inner::WideToUtf8(value.c_str(), value.length(), utf8))
        return false;
    // The copy takes the terminating 0 byte as well, so an empty value is stored as one 0 byte and
    // getString reads it back as empty.
    std::vector<unsigned char> bytes(utf8.c_str(), utf8.c_str() + utf8.length() + 1);
    if (!doEncodeAndSetData(name, bytes))
        return false;
    CMN_LOG(Logger::LEVEL_TRACE, L"setString had success");
    return true;
}

bool SConfigurationStorage::setUInt32(const HFString& name, uint32_t value, bool encrypt)
{
    if (!mayAccess(name, MODE_WRITE))
        return false;
    if (!encrypt)
        return doSetUInt32(name, value);
    // Most significant byte first: 0x01020304 becomes the bytes 01 02 03 04.
    const std::vector<unsigned char> bytes = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    if (!doEncodeAndSetData(name, bytes))
        return false;
    CMN_LOG(Logger::LEVEL_TRACE, L"Set Long had success");
    return true;
}

bool SConfigurationStorage::doReadAndDecodeData(const HFString& name, std::vector<unsigned char>& out)
{
    std::vector<unsigned char> stored;
    if (!doGetBinary(name, stored)) {
        CMN_LOG(Logger::LEVEL_ERROR, L"Problem with getting the %ts value", name.c_str());
        return false;
    }
    // An empty provider fails the read without a log line, and the base provider's decodeData also
    // returns false.
    return m_crypto && m_crypto->decodeData(stored, out);
}

bool SConfigurationStorage::doEncodeAndSetData(const HFString& name, const std::vector<unsigned char>& in)
{
    std::vector<unsigned char> encoded;
    // Nothing is written unless encoding succeeds, so a failed encode leaves the stored value
    // untouched.
    if (!m_crypto || !m_crypto->encodeData(in, encoded)) {
        CMN_LOG(Logger::LEVEL_ERROR, L"Problems with encode data");
        return false;
    }
    CMN_LOG(Logger::LEVEL_TRACE, L"Encoded successfully");
    return doSetBinary(name, encoded);
}

// Every primitive below returns false in the base class, so each operation of a bare store fails;
// a concrete store overrides the ones it supports.
bool SConfigurationStorage::doOpen(const HFString&, unsigned)
{
    return false;
}

bool SConfigurationStorage::doGetString(const HFString&, HFString&)
{
    return false;
}

bool SConfigurationStorage::doSetString(const HFString&, const HFString&)
{
    return false;
}

bool SConfigurationStorage::doGetUInt32(const HFString&, uint32_t&)
{
    return false;
}

bool SConfigurationStorage::doSetUInt32(const HFString&, uint32_t)
{
    return false;
}

bool SConfigurationStorage::doGetDword(const HFString&, uint32_t&)
{
    return false;
}

bool SConfigurationStorage::doSetDword(const HFString&, uint32_t)
{
    return false;
}

bool SConfigurationStorage::doGetBinary(const HFString&, std::vector<unsigned char>&)
{
    return false;
}

bool SConfigurationStorage::doSetBinary(const HFString&, const std::vector<unsigned char>&)
{
    return false;
}

bool SConfigurationStorage::close()
{
    return false;
}

bool SConfigurationStorage::isOpened()
{
    return false;
}

// out is always assigned: a new store for a known kind, and empty for any other.
void SConfigStorageFactory::Create(SSharedPtr<SConfigurationStorage>& out, int kind,
                                   const SSharedPtr<SCryptoProvider>& crypto)
{
    if (kind == REGISTRY) {
        // The registry store is given the same crypto provider.
        out = SSharedPtr<SConfigurationStorage>(new SRegConfigStorage(crypto));
    } else if (kind == NONE) {
        out = SSharedPtr<SConfigurationStorage>(new SConfigurationStorage(crypto));
    } else {
        CMN_LOG(Logger::LEVEL_WARN, L"Storage is unknown");
        out.reset();
    }
}

}  // namespace HalvernFramework
