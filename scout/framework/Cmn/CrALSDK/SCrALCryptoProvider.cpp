/*
 * Encrypts and decrypts byte vectors with an AES-CBC key imported into a CrAL session. The
 * constructor keeps the key bytes, opens a session and imports the key, and sets initialised only
 * when all three succeed. Every encode and decode goes through run, which sizes the output,
 * performs the operation under the shared wrapper lock and trims the output to what was produced.
 * The pointer overloads first copy their input into a vector, and the destructor drops the key
 * before it closes the session.
 */
#include "scout/framework/Cmn/CrALSDK/SCrALCryptoProvider.h"

#include <new>

#include "scout/crypto/layer/CrAL.h"
#include "scout/framework/Cmn/Common/SLogger.h"

namespace HalvernFramework::CrALSDK {

#define CRAL_LOG(level, ...) HF_LOG(L"HF_CRAL_SDK", level, __VA_ARGS__)

namespace {

// importKey replaces the key size in this template; the other fields are the same for every key.
const SCrALMapping kKeyTemplate = {CRAL_MAP_SYMMETRIC, CRAL_ALG_AES, CRAL_MODE_CBC,
                                   CRAL_PAD_BLOCK,     0xC0,         CRAL_ENGINE_CIPHERMILL};

// The bytes of a pointer overload, for the vector overload.
bool CopyInput(const unsigned char* data, unsigned length, std::vector<unsigned char>& copy)
{
    try {
        copy.assign(data, data + length);
        return true;
    } catch (const std::bad_alloc&) {
        CRAL_LOG(Logger::LEVEL_ERROR, L"Problem with initialization of inner structures");
        return false;
    }
}

}  // namespace

SCrALCryptoProvider::SCrALCryptoProvider(const unsigned char* bytes, unsigned length, int keySizeFlag)
{
    try {
        // On any early return the provider stays uninitialised, and every later encode or decode
        // returns MISUSE.
        keyBytes.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        CRAL_LOG(Logger::LEVEL_ERROR, L"Cannot set inner buffer");
        return;
    }
    if (Inner::OpenSessionInstance(session) != SConfigStorageRes::SUCCESS) {
        CRAL_LOG(Logger::LEVEL_ERROR, L"Cannot open CrAL session");
        return;
    }
    // An empty key is passed as null with length 0.
    if (importKey(keyBytes.empty() ? nullptr : keyBytes.data(), static_cast<unsigned>(keyBytes.size()), keySizeFlag) ==
        SConfigStorageRes::SUCCESS)
        initialised = true;
    else
        CRAL_LOG(Logger::LEVEL_ERROR, L"Cannot initialize CrALKey");
}

SCrALCryptoProvider::~SCrALCryptoProvider()
{
    keyBytes.clear();
    // The key is reset before the session closes, because it was assigned together with that
    // session.
    key.reset();
    if (session)
        session->close();
    session.reset();
}

SConfigStorageRes::E SCrALCryptoProvider::importKey(const unsigned char* bytes, unsigned length, int keySizeFlag)
{
    if (!session)
        return SConfigStorageRes::MISUSE;
    SCrALMapping mapping = kKeyTemplate;
    // keySizeFlag 0 gives 0xC0, 1 gives 0xF0, and any other value gives 0x10.
    mapping.keySize = keySizeFlag == 0 ? 0xC0 : keySizeFlag == 1 ? 0xF0 : 0x10;
    SSharedPtr<Inner::SCrALKeyInstance> imported;
    const SConfigStorageRes::E result = session->unwrapKey(mapping, bytes, length, imported);
    // On failure, key keeps whatever it held before.
    if (result == SConfigStorageRes::SUCCESS)
        key.assign(session, imported);
    return result;
}

// One whole operation under the wrapper lock (re-entrant), so that two threads
// on one provider never interleave on its session. A provider that is not
// initialised touches nothing; any other failure leaves nothing in the output.
SConfigStorageRes::E SCrALCryptoProvider::run(bool encrypt, const std::vector<unsigned char>& in,
                                              std::vector<unsigned char>& out)
{
    if (!initialised)
        return SConfigStorageRes::MISUSE;
    const uint32_t length = static_cast<uint32_t>(in.size());
    // Without a key, the output is a single zero byte. With one, encryption reserves one whole
    // 16-byte block more than the whole blocks in the input: 20 bytes give (20/16+1)*16 = 32, and
    // exactly 16 also give 32. Decryption reserves the input length.
    if (!key.holdsKey())
        out.assign(1, 0);
    else
        out.assign(encrypt ? (length / 16 + 1) * 16 : length, 0);
    uint32_t produced = static_cast<uint32_t>(out.size());
    SConfigStorageRes::E result;
    {
        SMutexLocker locker(Inner::WrapperLock());
        const uint8_t* data = in.empty() ? nullptr : in.data();
        uint8_t* target = out.empty() ? nullptr : out.data();
        result = encrypt ? key.encrypt(data, length, target, &produced) : key.decrypt(data, length, target, &produced);
    }
    // produced must fit the reserved size; a success that reports more is turned into UNKNOWN and
    // the output is cleared.
    if (result == SConfigStorageRes::SUCCESS && produced <= out.size()) {
        out.resize(produced);
        return SConfigStorageRes::SUCCESS;
    }
    out.clear();
    return result == SConfigStorageRes::SUCCESS ? SConfigStorageRes::UNKNOWN : result;
}

bool SCrALCryptoProvider::encodeData(const std::vector<unsigned char>& in, std::vector<unsigned char>& out)
{
    const SConfigStorageRes::E result = run(true, in, out);
    if (result != SConfigStorageRes::SUCCESS)
        CRAL_LOG(Logger::LEVEL_ERROR,
                 initialised ? L"Cannot encrypt error: %ts" : L"Problem was in initialization time",
                 SConfigStorageRes::ToString(result));
    return result == SConfigStorageRes::SUCCESS;
}

bool SCrALCryptoProvider::decodeData(const std::vector<unsigned char>& in, std::vector<unsigned char>& out)
{
    const SConfigStorageRes::E result = run(false, in, out);
    if (result != SConfigStorageRes::SUCCESS)
        CRAL_LOG(Logger::LEVEL_ERROR,
                 initialised ? L"Cannot encrypt error: %ts" : L"Problem was in initialization time",
                 SConfigStorageRes::ToString(result));
    return result == SConfigStorageRes::SUCCESS;
}

bool SCrALCryptoProvider::encodeData(const unsigned char* data, unsigned length, std::vector<unsigned char>& out)
{
    std::vector<unsigned char> copy;
    // A failed copy returns false without touching out.
    return CopyInput(data, length, copy) && encodeData(copy, out);
}

bool SCrALCryptoProvider::decodeData(const unsigned char* data, unsigned length, std::vector<unsigned char>& out)
{
    // A zero-length input is refused here before any copy and leaves out unchanged, whereas
    // encodeData passes an empty input on to run.
    if (length == 0) {
        CRAL_LOG(Logger::LEVEL_ERROR, L"Input length is zero");
        return false;
    }
    std::vector<unsigned char> copy;
    return CopyInput(data, length, copy) && decodeData(copy, out);
}

}  // namespace HalvernFramework::CrALSDK
