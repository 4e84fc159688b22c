#include "scout/crypto/engine/KeyStoreFile.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "scout/crypto/engine/ByteOrder.h"
#include "scout/crypto/engine/Wipe.h"

namespace {

// The file key, a constant of this build, put together only while it is used.
constexpr uint8_t kFileKeyA[16] = {0x39, 0xd2, 0x7c, 0x05, 0xa1, 0x6e, 0xf4, 0x83,
                                   0x5b, 0x1a, 0xc7, 0x92, 0x0e, 0x64, 0xbd, 0x28};
constexpr uint8_t kFileKeyB[16] = {0xe4, 0x0b, 0x91, 0x5f, 0x36, 0xc8, 0x2d, 0x77,
                                   0xa0, 0x4e, 0x13, 0xf9, 0x6c, 0xb5, 0x08, 0xd1};

class FileKey {
public:
    explicit FileKey(bool encrypt)
    {
        uint8_t key[16];
        for (int i = 0; i < 16; ++i)
            key[i] = kFileKeyA[i] ^ kFileKeyB[i];
        if (encrypt)
            PLUM_kmmAesSetEncryptKey(key, 128, &schedule_);
        else
            PLUM_kmmAesSetDecryptKey(key, 128, &schedule_);
        PLUM_secureZero(key, sizeof key);
    }
    ~FileKey() { PLUM_secureZero(&schedule_, sizeof schedule_); }
    const PLUM_KmmAesKey* get() const { return &schedule_; }

private:
    PLUM_KmmAesKey schedule_;
};

// A record of any class, wiped when it goes.
struct Record {
    PLUM_AnyKey key;
    Record() { std::memset(&key, 0, sizeof key); }
    ~Record() { PLUM_secureFill(&key, 0xCC, sizeof key); }
};

bool WriteWord(std::FILE* file, uint32_t w)
{
    uint8_t b[4];
    CipherMill::StoreLE32(b, w);
    return std::fwrite(b, 1, 4, file) == 4;
}

// 1: a word read; 0: the file ended before it; -1: it ended inside it.
int ReadWord(std::FILE* file, uint32_t* w)
{
    uint8_t b[4];
    size_t n = std::fread(b, 1, 4, file);
    if (n == 0)
        return 0;
    if (n != 4)
        return -1;
    *w = CipherMill::LoadLE32(b);
    return 1;
}

}  // namespace

int PLUM_kmmSave(PLUM_KeyStore* store, std::FILE* file)
{
    if (store == nullptr || file == nullptr)
        return PLUM_KMM_MISSING_ARGUMENT;
    std::vector<uint32_t> ids;
    try {
        ids = PLUM_treeList(&store->keys);
    } catch (const std::bad_alloc&) {
        return PLUM_KMM_NO_MEMORY;
    }
    if (ids.empty())
        return PLUM_KMM_UNKNOWN_CLASS;
    FileKey fileKey(true);
    Record record;
    int result = PLUM_KMM_OK;
    for (uint32_t id : ids) {
        PLUM_KeyInfo info;
        if ((result = PLUM_kmmKeyInfo(store, id, &info)) || (result = PLUM_kmmGet(store, info.flags, id, &record.key)))
            break;
        int n = PLUM_kmmSerialize(PLUM_keyClass(info.flags), store->second, &record.key, fileKey.get());
        if (n <= 0 || uint32_t(n) > store->secondSize) {
            result = PLUM_KMM_CLASS_MISMATCH;
            break;
        }
        if (!WriteWord(file, uint32_t(n)) || !WriteWord(file, ~id) || !WriteWord(file, ~info.flags) ||
            std::fwrite(store->second, 1, size_t(n), file) != size_t(n)) {
            result = PLUM_KMM_IO_ERROR;
            break;
        }
    }
    PLUM_secureFill(store->second, 0xCC, store->secondSize);
    if (result == PLUM_KMM_OK && std::fflush(file) != 0)
        result = PLUM_KMM_IO_ERROR;
    return result;
}

int PLUM_kmmLoad(PLUM_KeyStore* store, std::FILE* file)
{
    if (store == nullptr || file == nullptr)
        return PLUM_KMM_MISSING_ARGUMENT;
    // The keys go into a store of their own first, protected under this
    // store's protection key; they replace the old keys only at the end.
    PLUM_KeyStore* fresh = nullptr;
    if (int r = PLUM_kmmCreate(&fresh))
        return r;
    std::memcpy(fresh->protectionKey, store->protectionKey, sizeof store->protectionKey);
    FileKey fileKey(false);
    Record record;
    int result = PLUM_KMM_OK;
    for (;;) {
        uint32_t length, id, flags;
        int got = ReadWord(file, &length);
        if (got == 0) {
            result = std::ferror(file) ? int(PLUM_KMM_IO_ERROR) : int(PLUM_KMM_OK);
            break;
        }
        if (got < 0 || ReadWord(file, &id) != 1 || ReadWord(file, &flags) != 1) {
            result = PLUM_KMM_CORRUPT_FILE;
            break;
        }
        id = ~id;
        flags = ~flags & ~uint32_t(PLUM_KEY_USE_ID);
        uint32_t cls = PLUM_keyClass(flags);
        if (length == 0 || length > fresh->secondSize || std::fread(fresh->second, 1, length, file) != length) {
            result = PLUM_KMM_CORRUPT_FILE;
            break;
        }
        // The record must be of a known class and take exactly its bytes, every
        // length within its room and every wrapped part intact.
        std::memset(&record.key, 0, sizeof record.key);
        if (PLUM_kmmParse(cls, fresh->second, length, &record.key, fileKey.get()) != int(length)) {
            result = PLUM_KMM_CORRUPT_FILE;
            break;
        }
        if ((result = PLUM_kmmImport(fresh, flags | PLUM_KEY_USE_ID, &record.key, &id)))
            break;
    }
    PLUM_secureFill(fresh->second, 0xCC, fresh->secondSize);
    if (result == PLUM_KMM_OK) {
        std::swap(store->keys, fresh->keys);
        std::swap(store->data, fresh->data);
        std::swap(store->lastDataId, fresh->lastDataId);
    }
    PLUM_kmmDestroy(&fresh);  // the keys that were replaced, or the half-read ones
    return result;
}
