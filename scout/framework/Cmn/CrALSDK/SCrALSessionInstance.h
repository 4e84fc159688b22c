#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/SConfigurationStorage.h"
#include "scout/framework/Cmn/Common/SMutex.h"
#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/Common/SSharedPtr.h"

// The object layer over the crypto layer's sessions and keys. Every call into
// the crypto layer is made under one process-wide wrapper lock.
namespace HalvernFramework::CrALSDK {

// A crypto mapping as the crypto layer takes it, word by word.
struct SCrALMapping {
    uint32_t type;  // 0 asymmetric, 1 symmetric, 2 digest, 3 sign, 4 verify
    uint32_t algorithm;
    uint32_t mode;
    uint32_t padding;
    uint32_t keySize;  // a key-size code
    uint32_t engine;
};

namespace Inner {

// The wrapper lock; re-entrant.
SMutex& WrapperLock();

// A crypto-layer result as a configuration-storage result.
SConfigStorageRes::E FromCrALResult(uint32_t code);

struct SCrALKeyInstance;

// One crypto-layer session; closed when its last shared pointer goes.
class SCrALSessionInstance : private SNoncopyable {
public:
    SCrALSessionInstance() : handle(0) {}
    ~SCrALSessionInstance() { close(); }

    SConfigStorageRes::E open();
    SConfigStorageRes::E close();
    SConfigStorageRes::E deleteKey(uint32_t key);
    SConfigStorageRes::E changeEncryptType(int32_t encryptType);
    SConfigStorageRes::E changeCryptoMapping(const SCrALMapping& mapping);
    // outLength: the output buffer's capacity on entry, the bytes written after.
    SConfigStorageRes::E symmetricEncrypt(const SCrALKeyInstance& key, const uint8_t* in, uint32_t length, uint8_t* out,
                                          uint32_t* outLength);
    SConfigStorageRes::E symmetricDecrypt(const SCrALKeyInstance& key, const uint8_t* in, uint32_t length, uint8_t* out,
                                          uint32_t* outLength);
    // Imports the bytes as they are into the layer's key store.
    SConfigStorageRes::E unwrapKey(const SCrALMapping& mapping, const uint8_t* bytes, uint32_t length,
                                   SSharedPtr<SCrALKeyInstance>& key);

    uint32_t handle;  // 0: not open

private:
    SConfigStorageRes::E symmetric(bool encrypt, const SCrALKeyInstance& key, const uint8_t* in, uint32_t length,
                                   uint8_t* out, uint32_t* outLength);
};

// A key of the layer and the mapping it was made for. Dropping it leaves the
// key in the layer (SCrALKeyHandle::reset deletes it).
struct SCrALKeyInstance {
    uint32_t handle;
    SCrALMapping mapping;
};

// A key bound to the session that holds it.
class SCrALKeyHandle {
public:
    SCrALKeyHandle() = default;
    SCrALKeyHandle(const SCrALKeyHandle&) = delete;
    SCrALKeyHandle& operator=(const SCrALKeyHandle&) = delete;
    ~SCrALKeyHandle() { reset(); }

    // Deletes a held key from its session and forgets both.
    void reset();
    void assign(const SSharedPtr<SCrALSessionInstance>& session, const SSharedPtr<SCrALKeyInstance>& instance);
    bool holdsKey() const { return static_cast<bool>(instance); }

    // MISUSE when no key is held.
    SConfigStorageRes::E encrypt(const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength);
    SConfigStorageRes::E decrypt(const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength);

private:
    SSharedPtr<SCrALSessionInstance> session;
    SSharedPtr<SCrALKeyInstance> instance;
};

// Opens a new session into an empty holder; MISUSE when it holds one.
SConfigStorageRes::E OpenSessionInstance(SSharedPtr<SCrALSessionInstance>& holder);

}  // namespace Inner

}  // namespace HalvernFramework::CrALSDK
