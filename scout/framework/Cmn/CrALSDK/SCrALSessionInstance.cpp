/*
 * Wraps the crypto layer's C session API in a shared session object and a key handle. Each call
 * into the layer is made while holding one process-wide mutex. Each layer result code is turned
 * into a configuration-storage result, and failures are logged. A session must be opened before
 * any other call; until then those calls return MISUSE. Keys come from unwrapKey and are bound
 * with their session in an SCrALKeyHandle, whose shared pointer keeps the session alive until the
 * key has been deleted.
 */
#include "scout/framework/Cmn/CrALSDK/SCrALSessionInstance.h"

#include <new>

#include "scout/crypto/layer/CrAL.h"
#include "scout/framework/Cmn/Common/SLogger.h"

namespace HalvernFramework::CrALSDK::Inner {

// Every message from this file goes out under the one SDK tag.
#define CRAL_LOG(level, ...) HF_LOG(L"HF_CRAL_SDK", level, __VA_ARGS__)

namespace {

// Shared by every session object, so no two of this file's layer calls run at the same time, even
// on different sessions.
SMutex s_wrapperLock;

}  // namespace

// Hands out the same mutex that the calls here take, for code that must coordinate with them.
SMutex& WrapperLock()
{
    return s_wrapperLock;
}

// Only three layer codes have a result of their own; any other code, including unlisted ones,
// becomes UNKNOWN.
SConfigStorageRes::E FromCrALResult(uint32_t code)
{
    switch (code) {
    case CRAL_OK:
        return SConfigStorageRes::SUCCESS;
    case CRAL_FUNCTION_NOT_SUPPORTED:
        return SConfigStorageRes::NOT_SUPPORTED;
    case CRAL_KEY_SIZE_INVALID:
        return SConfigStorageRes::INVALID_PARAMETER;
    default:
        return SConfigStorageRes::UNKNOWN;
    }
}

SConfigStorageRes::E SCrALSessionInstance::open()
{
    // A second open on an open session is refused rather than overwriting the first handle.
    if (handle != 0)
        return SConfigStorageRes::MISUSE;
    uint32_t code;
    {
        SMutexLocker locker(s_wrapperLock);
        code = C_OpenSession(&handle);
    }
    if (code != CRAL_OK) {
        // Put back to 0 after a failed open, so the object still reads as not open and its
        // destructor's close does nothing.
        handle = 0;
        CRAL_LOG(Logger::LEVEL_ERROR, L"SCrALSessionInstance::open: C_OpenSession failed: %s", CrAL_ResultText(code));
    }
    return FromCrALResult(code);
}

SConfigStorageRes::E SCrALSessionInstance::close()
{
    // Closing a session that was never opened succeeds, which lets the destructor call close
    // unconditionally.
    if (handle == 0)
        return SConfigStorageRes::SUCCESS;
    uint32_t code;
    {
        SMutexLocker locker(s_wrapperLock);
        code = C_CloseSession(handle);
    }
    // Cleared even when the layer reports failure, so a later close or the destructor never
    // retries the same handle.
    handle = 0;
    if (code != CRAL_OK)
        CRAL_LOG(Logger::LEVEL_ERROR, L"SCrALSessionInstance::close: C_CloseSession failed: %s", CrAL_ResultText(code));
    return FromCrALResult(code);
}

SConfigStorageRes::E SCrALSessionInstance::deleteKey(uint32_t key)
{
    if (handle == 0)
        return SConfigStorageRes::MISUSE;
    uint32_t code;
    {
        SMutexLocker locker(s_wrapperLock);
        code = C_DeleteKey(handle, key);
    }
    if (code != CRAL_OK)
        CRAL_LOG(Logger::LEVEL_DEBUG, L"SCrALSessionInstance::deleteKey: C_DeleteKey failed: %s",
                 CrAL_ResultText(code));
    return FromCrALResult(code);
}

SConfigStorageRes::E SCrALSessionInstance::changeEncryptType(int32_t encryptType)
{
    if (handle == 0)
        return SConfigStorageRes::MISUSE;
    uint32_t code;
    {
        SMutexLocker locker(s_wrapperLock);
        code = C_ChangeEncryptType(handle, encryptType);
    }
    if (code != CRAL_OK)
        CRAL_LOG(Logger::LEVEL_DEBUG, L"SCrALSessionInstance::changeEncryptType: C_ChangeEncryptType failed: %s",
                 CrAL_ResultText(code));
    return FromCrALResult(code);
}

SConfigStorageRes::E SCrALSessionInstance::changeCryptoMapping(const SCrALMapping& mapping)
{
    if (handle == 0)
        return SConfigStorageRes::MISUSE;
    uint32_t code;
    {
        SMutexLocker locker(s_wrapperLock);
        code = C_ChangeCryptoMapping(handle, mapping.type, mapping.algorithm, mapping.mode, mapping.padding,
                                     mapping.keySize, mapping.engine);
    }
    if (code != CRAL_OK)
        CRAL_LOG(Logger::LEVEL_DEBUG, L"SCrALSessionInstance::changeCryptoMapping: C_ChangeCryptoMapping failed: %s",
                 CrAL_ResultText(code));
    return FromCrALResult(code);
}

// Encrypt type 0 and the key's own mapping, then one init and one operation.
SConfigStorageRes::E SCrALSessionInstance::symmetric(bool encrypt, const SCrALKeyInstance& key, const uint8_t* in,
                                                     uint32_t length, uint8_t* out, uint32_t* outLength)
{
    if (handle == 0)
        return SConfigStorageRes::MISUSE;
    // Only symmetric keys are used here; any other mapping is refused before the session is
    // touched.
    if (key.mapping.type != CRAL_MAP_SYMMETRIC)
        return SConfigStorageRes::INVALID_PARAMETER;
    const wchar_t* operation = encrypt ? L"symmetricEncrypt" : L"symmetricDecrypt";
    // The encrypt type and the mapping are set again on every call, because another key may have
    // changed them on this session since; type 0 is the one unwrapKey also picks for symmetric
    // mappings.
    SConfigStorageRes::E result = changeEncryptType(0);
    if (result != SConfigStorageRes::SUCCESS) {
        CRAL_LOG(Logger::LEVEL_DEBUG, L"SCrALSessionInstance::%ls: unable to change encrypt type", operation);
        return result;
    }
    result = changeCryptoMapping(key.mapping);
    if (result != SConfigStorageRes::SUCCESS) {
        CRAL_LOG(Logger::LEVEL_DEBUG, L"SCrALSessionInstance::%ls: unable to change crypto mapping", operation);
        return result;
    }
    uint32_t code;
    {
        SMutexLocker locker(s_wrapperLock);
        code = encrypt ? C_EncryptInit(handle, key.handle) : C_DecryptInit(handle, key.handle);
    }
    if (code != CRAL_OK) {
        CRAL_LOG(Logger::LEVEL_DEBUG, L"SCrALSessionInstance::%ls: %ls failed: %s", operation,
                 encrypt ? L"C_EncryptInit" : L"C_DecryptInit", CrAL_ResultText(code));
        return FromCrALResult(code);
    }
    // produced starts as the caller's buffer capacity and comes back as the bytes written; it is
    // copied back to the caller even when the operation fails.
    uint32_t produced = *outLength;
    {
        SMutexLocker locker(s_wrapperLock);
        code = encrypt ? C_Encrypt(handle, in, length, out, &produced) : C_Decrypt(handle, in, length, out, &produced);
    }
    *outLength = produced;
    if (code != CRAL_OK) {
        CRAL_LOG(Logger::LEVEL_DEBUG, L"SCrALSessionInstance::%ls: %ls failed: %s", operation,
                 encrypt ? L"C_Encrypt" : L"C_Decrypt", CrAL_ResultText(code));
        return FromCrALResult(code);
    }
    // The most a block-padded operation on length bytes can produce.
    const uint32_t limit = encrypt ? (length / 16 + 1) * 16 : length;
    // Example: encrypting 20 bytes allows (20/16+1)*16 = 32, and 32 bytes allows 48, since a whole
    // block of padding is added. A decrypt never yields more than its input. A larger count is
    // reported as UNKNOWN, with *outLength already set.
    return produced > limit ? SConfigStorageRes::UNKNOWN : SConfigStorageRes::SUCCESS;
}

SConfigStorageRes::E SCrALSessionInstance::symmetricEncrypt(const SCrALKeyInstance& key, const uint8_t* in,
                                                            uint32_t length, uint8_t* out, uint32_t* outLength)
{
    return symmetric(true, key, in, length, out, outLength);
}

SConfigStorageRes::E SCrALSessionInstance::symmetricDecrypt(const SCrALKeyInstance& key, const uint8_t* in,
                                                            uint32_t length, uint8_t* out, uint32_t* outLength)
{
    return symmetric(false, key, in, length, out, outLength);
}

SConfigStorageRes::E SCrALSessionInstance::unwrapKey(const SCrALMapping& mapping, const uint8_t* bytes, uint32_t length,
                                                     SSharedPtr<SCrALKeyInstance>& key)
{
    if (handle == 0)
        return SConfigStorageRes::MISUSE;
    SConfigStorageRes::E result = SConfigStorageRes::SUCCESS;
    // Only asymmetric and symmetric mappings switch the encrypt type, and the numbers run opposite
    // to the mapping codes: an asymmetric mapping (type 0) selects 1 and a symmetric one (type 1)
    // selects 0. Digest, sign and verify mappings keep the type the session last had.
    if (mapping.type == CRAL_MAP_ASYMMETRIC || mapping.type == CRAL_MAP_SYMMETRIC) {
        result = changeEncryptType(mapping.type == CRAL_MAP_ASYMMETRIC ? 1 : 0);
        if (result != SConfigStorageRes::SUCCESS) {
            CRAL_LOG(Logger::LEVEL_DEBUG, L"SCrALSessionInstance::unwrapKey: unable to change encrypt type");
            return result;
        }
    }
    result = changeCryptoMapping(mapping);
    if (result != SConfigStorageRes::SUCCESS) {
        CRAL_LOG(Logger::LEVEL_DEBUG, L"SCrALSessionInstance::unwrapKey: unable to change crypto mapping");
        return result;
    }
    uint32_t newKey = 0;
    uint32_t code;
    {
        SMutexLocker locker(s_wrapperLock);
        code = C_UnwrapKey(handle, 0, bytes, length, &newKey);  // no unwrapping key: imported as they are
    }
    if (code != CRAL_OK) {
        CRAL_LOG(Logger::LEVEL_DEBUG, L"SCrALSessionInstance::unwrapKey: C_UnwrapKey failed: %s",
                 CrAL_ResultText(code));
        return FromCrALResult(code);
    }
    // Nothing here deletes the new key. The caller binds it to this session through
    // SCrALKeyHandle::assign, whose reset removes it from the layer.
    key = SSharedPtr<SCrALKeyInstance>(new SCrALKeyInstance{newKey, mapping});
    return SConfigStorageRes::SUCCESS;
}

void SCrALKeyHandle::reset()
{
    // assign sets session together with instance, so session is non-null whenever a key is held. A
    // failed delete is only logged inside deleteKey and is otherwise ignored.
    if (instance)
        session->deleteKey(instance->handle);
    // The key instance is released before the session. If this handle held the last reference, the
    // session closes only after its key is gone.
    instance.reset();
    session.reset();
}

void SCrALKeyHandle::assign(const SSharedPtr<SCrALSessionInstance>& newSession,
                            const SSharedPtr<SCrALKeyInstance>& newInstance)
{
    // Any key held before is deleted first. If the new instance is null, the handle is left empty
    // and keeps no session.
    reset();
    if (newInstance) {
        session = newSession;
        instance = newInstance;
    }
}

SConfigStorageRes::E SCrALKeyHandle::encrypt(const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength)
{
    if (!instance)
        return SConfigStorageRes::MISUSE;
    return session->symmetricEncrypt(*instance, in, length, out, outLength);
}

SConfigStorageRes::E SCrALKeyHandle::decrypt(const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength)
{
    if (!instance)
        return SConfigStorageRes::MISUSE;
    return session->symmetricDecrypt(*instance, in, length, out, outLength);
}

SConfigStorageRes::E OpenSessionInstance(SSharedPtr<SCrALSessionInstance>& holder)
{
    if (holder)
        return SConfigStorageRes::MISUSE;
    // nothrow new turns an allocation failure into a null pointer, which is reported as UNKNOWN.
    SSharedPtr<SCrALSessionInstance> created(new (std::nothrow) SCrALSessionInstance);
    if (!created)
        return SConfigStorageRes::UNKNOWN;
    const SConfigStorageRes::E result = created->open();
    // On a failed open the holder stays empty and the new object is destroyed here; its handle is
    // 0, so its close does nothing.
    if (result == SConfigStorageRes::SUCCESS)
        holder = created;
    return result;
}

}  // namespace HalvernFramework::CrALSDK::Inner
