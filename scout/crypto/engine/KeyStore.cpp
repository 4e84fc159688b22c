/*
 * Keeps each key as two tree entries: a data node with the record's serial form (plain, or wrapped
 * under the store's protection key) and a key-tree entry holding a PLUM_KeyInfo with the key id,
 * the data node's id and the flags. Import serialises the caller's record into the shared work
 * buffer, then inserts the data node and then the info entry. Get, Protect, Unprotect and Delete
 * go from the key id to its info and then to the data node. The protection key's AES schedule
 * lives in one shared buffer that is filled with 0xCC after each use, as is the work buffer.
 */
#include "scout/crypto/engine/KeyStore.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "scout/crypto/engine/Wipe.h"
#include "win/bcrypt.h"

namespace {

// The record layout a class maps to; None marks a class with no record, and every dispatch below
// rejects it.
enum class Kind { None, Symmetric, Rsa, Ec };

// Only exact class values match, so a class with two class bits set, e.g. 0x80|0x100 = 0x180,
// falls to None.
Kind KindOf(uint32_t cls)
{
    if (PLUM_isSymmetricClass(cls))
        return Kind::Symmetric;
    if (cls == PLUM_CLASS_RSA)
        return Kind::Rsa;
    if (cls == PLUM_CLASS_ECDSA || cls == PLUM_CLASS_ECDH)
        return Kind::Ec;
    return Kind::None;
}

// Draws ids from the tree's last id until one is free.
uint32_t DrawId(PLUM_KeyStore* store, PLUM_Tree* tree, uint32_t& last)
{
    // The key and data trees share one generator, so it is reseeded from this tree's last id to
    // keep each tree's sequence apart from the other's draws.
    store->generator = last;
    uint32_t id;
    // A clash with an existing id just moves on to the sequence's next value.
    do
        id = PLUM_kmmNextRandom(store);
    while (PLUM_treeFind(tree, id) != nullptr);
    last = id;
    return id;
}

// The protection key's schedule, held only while a key is written or read.
class ProtectionSchedule {
public:
    // Builds the schedule in the store's single shared buffer, so two instances must not be live
    // together: the later one would overwrite the first, and the first's destructor would fill the
    // buffer under the second.
    ProtectionSchedule(PLUM_KeyStore* store, bool encrypt) : store_(store)
    {
        if (encrypt)
            PLUM_kmmAesSetEncryptKey(store->protectionKey, 128, store->schedule);
        else
            PLUM_kmmAesSetDecryptKey(store->protectionKey, 128, store->schedule);
    }
    // The 0xCC fill runs on leaving scope, including early returns.
    ~ProtectionSchedule() { PLUM_secureFill(store_->schedule, 0xCC, sizeof(PLUM_KmmAesKey)); }
    const PLUM_KmmAesKey* get() const { return store_->schedule; }

private:
    PLUM_KeyStore* store_;
};

const PLUM_KeyInfo* InfoOf(const PLUM_TreeNode* node)
{
    // The key tree keeps PLUM_KeyInfo as the node's raw value bytes; this reads them in place.
    return reinterpret_cast<const PLUM_KeyInfo*>(node->value.bytes);
}

// Reads a stored record into `record` (of the class `cls`).
int ReadRecord(PLUM_KeyStore* store, uint32_t cls, const PLUM_KeyInfo& info, void* record)
{
    PLUM_TreeNode* data = PLUM_treeFind(&store->data, info.dataId);
    if (data == nullptr)
        return PLUM_KMM_ID_NOT_FOUND;
    // The data node's own PROTECTED flag, not the info's, picks the parse, so the two flags must
    // be kept in step.
    bool isProtected = (data->value.flags & PLUM_KEY_PROTECTED) != 0;
    int r;
    if (isProtected) {
        ProtectionSchedule ks(store, false);
        r = PLUM_kmmParse(cls, data->value.bytes, data->value.length, record, ks.get());
    } else {
        r = PLUM_kmmParse(cls, data->value.bytes, data->value.length, record, nullptr);
    }
    // Any positive count is success; both -1 (malformed) and 0 (failed integrity check) become
    // CLASS_MISMATCH, and the record may then hold partly parsed or 0xCC bytes.
    return r > 0 ? PLUM_KMM_OK : PLUM_KMM_CLASS_MISMATCH;
}

// Rewrites a stored record in the other serial form.
int ChangeProtection(PLUM_KeyStore* store, uint32_t id, bool protect)
{
    if (store == nullptr)
        return PLUM_KMM_MISSING_ARGUMENT;
    PLUM_TreeNode* entry = PLUM_treeFind(&store->keys, id);
    if (entry == nullptr)
        return PLUM_KMM_ID_NOT_FOUND;
    auto* info = reinterpret_cast<PLUM_KeyInfo*>(entry->value.bytes);
    // Already in the asked form: nothing is rewritten.
    if (((info->flags & PLUM_KEY_PROTECTED) != 0) == protect)
        return PLUM_KMM_OK;
    PLUM_TreeNode* data = PLUM_treeFind(&store->data, info->dataId);
    if (data == nullptr)
        return PLUM_KMM_ID_NOT_FOUND;
    uint32_t cls = PLUM_keyClass(info->flags);
    PLUM_AnyKey record;
    // The record is read before any encryption schedule exists, because ReadRecord's decryption
    // schedule uses the same shared buffer and is gone once it returns.
    int r = ReadRecord(store, cls, *info, &record);
    if (r == PLUM_KMM_OK) {
        // Built even when unprotecting; only the protect case passes it on, and a null schedule
        // selects the plain form.
        ProtectionSchedule ks(store, true);
        int n = PLUM_kmmSerialize(cls, store->work, &record, protect ? ks.get() : nullptr);
        // The data node's bytes are replaced only when serialising produced output; otherwise the
        // stored form is left as it was.
        r = n > 0 ? PLUM_treeReplace(data, store->work, uint32_t(n)) : PLUM_KMM_CLASS_MISMATCH;
        PLUM_secureFill(store->work, 0xCC, store->workSize);
    }
    PLUM_secureFill(&record, 0xCC, sizeof record);
    if (r != PLUM_KMM_OK)
        return r;
    // Flags change only after the replace succeeded, on both the data node (read by ReadRecord)
    // and the info (reported by PLUM_kmmKeyInfo), so both keep matching the stored form.
    if (protect) {
        data->value.flags |= PLUM_KEY_PROTECTED;
        info->flags |= PLUM_KEY_PROTECTED;
    } else {
        data->value.flags &= ~uint32_t(PLUM_KEY_PROTECTED);
        info->flags &= ~uint32_t(PLUM_KEY_PROTECTED);
    }
    return PLUM_KMM_OK;
}

// The 0xCC fill plus length 0 is how PLUM_kmmGet hands out a part that was not requested.
void Wipe(PLUM_RsaComponent& c)
{
    PLUM_secureFill(c.bytes, 0xCC, sizeof c.bytes);
    c.length = 0;
}

void Wipe(PLUM_EcComponent& c)
{
    PLUM_secureFill(c.bytes, 0xCC, sizeof c.bytes);
    c.length = 0;
}

}  // namespace

uint32_t PLUM_kmmNextRandom(PLUM_KeyStore* store)
{
    // Unsigned arithmetic wraps modulo 2^32; e.g. from a state of 0 the next value is 12345.
    store->generator = store->generator * 1103515245u + 12345u;
    return store->generator;
}

// The RSA class always dispatches to the eight-component PLUM_RsaKey, never the three-component
// record; a null protection selects the plain serial form.
int PLUM_kmmSerialize(uint32_t cls, uint8_t* out, const void* record, const PLUM_KmmAesKey* protection)
{
    switch (KindOf(cls)) {
    case Kind::Symmetric: {
        auto& k = *static_cast<const PLUM_SymmetricKey*>(record);
        return protection ? PLUM_keySerializeProtected(protection, out, k) : PLUM_keySerialize(out, k);
    }
    case Kind::Rsa: {
        auto& k = *static_cast<const PLUM_RsaKey*>(record);
        return protection ? PLUM_keySerializeProtected(protection, out, k) : PLUM_keySerialize(out, k);
    }
    case Kind::Ec: {
        auto& k = *static_cast<const PLUM_EcKey*>(record);
        return protection ? PLUM_keySerializeProtected(protection, out, k) : PLUM_keySerialize(out, k);
    }
    default:
        return -1;
    }
}

int PLUM_kmmParse(uint32_t cls, const uint8_t* in, uint32_t length, void* record, const PLUM_KmmAesKey* protection)
{
    switch (KindOf(cls)) {
    case Kind::Symmetric: {
        auto& k = *static_cast<PLUM_SymmetricKey*>(record);
        return protection ? PLUM_keyParseProtected(protection, in, length, k) : PLUM_keyParse(in, length, k);
    }
    case Kind::Rsa: {
        auto& k = *static_cast<PLUM_RsaKey*>(record);
        return protection ? PLUM_keyParseProtected(protection, in, length, k) : PLUM_keyParse(in, length, k);
    }
    case Kind::Ec: {
        auto& k = *static_cast<PLUM_EcKey*>(record);
        return protection ? PLUM_keyParseProtected(protection, in, length, k) : PLUM_keyParse(in, length, k);
    }
    default:
        return -1;
    }
}

uint32_t PLUM_kmmSerialSize(uint32_t cls, const void* record, uint32_t flags)
{
    switch (KindOf(cls)) {
    case Kind::Symmetric:
        return PLUM_keySerialSize(*static_cast<const PLUM_SymmetricKey*>(record), flags);
    case Kind::Rsa:
        return PLUM_keySerialSize(*static_cast<const PLUM_RsaKey*>(record), flags);
    case Kind::Ec:
        return PLUM_keySerialSize(*static_cast<const PLUM_EcKey*>(record), flags);
    default:
        return 0;
    }
}

int PLUM_kmmCreate(PLUM_KeyStore** out)
{
    if (out == nullptr)
        return PLUM_KMM_MISSING_ARGUMENT;
    // calloc zeroes the trees, the counters and every pointer, so PLUM_kmmDestroy can run on a
    // partly built store below.
    auto* store = static_cast<PLUM_KeyStore*>(std::calloc(1, sizeof(PLUM_KeyStore)));
    if (store == nullptr)
        return PLUM_KMM_NO_MEMORY;
    store->lastDataId = PLUM_KMM_FIRST_DATA_ID;
    store->lastKeyId = PLUM_KMM_FIRST_KEY_ID;
    store->work = static_cast<uint8_t*>(std::calloc(1, PLUM_KMM_BUFFER_SIZE));
    store->second = static_cast<uint8_t*>(std::calloc(1, PLUM_KMM_BUFFER_SIZE));
    store->schedule = static_cast<PLUM_KmmAesKey*>(std::calloc(1, 288));
    if (store->work == nullptr || store->second == nullptr || store->schedule == nullptr) {
        // Destroy fills only the buffers that are non-null, and free accepts null.
        PLUM_kmmDestroy(&store);
        return PLUM_KMM_NO_MEMORY;
    }
    store->workSize = PLUM_KMM_BUFFER_SIZE;
    store->secondSize = PLUM_KMM_BUFFER_SIZE;
    // A fresh protection key at every start: protected records never outlive
    // the store, so nothing stored depends on its value.
    if (BCryptGenRandom(nullptr, store->protectionKey, sizeof store->protectionKey, BCRYPT_USE_SYSTEM_PREFERRED_RNG) !=
        STATUS_SUCCESS) {
        PLUM_kmmDestroy(&store);
        return PLUM_KMM_NO_MEMORY;
    }
    *out = store;
    return PLUM_KMM_OK;
}

int PLUM_kmmDestroy(PLUM_KeyStore** store)
{
    // A null or already destroyed store counts as success, so a second destroy is harmless.
    if (store == nullptr || *store == nullptr)
        return PLUM_KMM_OK;
    PLUM_KeyStore* s = *store;
    PLUM_treeFree(&s->data);
    PLUM_treeFree(&s->keys);
    if (s->work)
        PLUM_secureFill(s->work, 0xCC, PLUM_KMM_BUFFER_SIZE);
    if (s->second)
        PLUM_secureFill(s->second, 0xCC, PLUM_KMM_BUFFER_SIZE);
    std::free(s->work);
    std::free(s->second);
    std::free(s->schedule);
    // Filling the struct itself clears the protection key before the memory is released.
    PLUM_secureFill(s, 0xCC, sizeof *s);
    std::free(s);
    *store = nullptr;
    return PLUM_KMM_OK;
}

int PLUM_kmmImport(PLUM_KeyStore* store, uint32_t flags, void* record, uint32_t* id)
{
    if (store == nullptr || record == nullptr || id == nullptr)
        return PLUM_KMM_MISSING_ARGUMENT;
    uint32_t cls = PLUM_keyClass(flags);
    // A class without a record kind is refused before any id is drawn.
    if (KindOf(cls) == Kind::None)
        return PLUM_KMM_UNKNOWN_CLASS;
    uint32_t keyId;
    if (flags & PLUM_KEY_USE_ID) {
        // A caller's id must be new; an existing one is refused, not overwritten.
        keyId = *id;
        if (PLUM_treeFind(&store->keys, keyId) != nullptr)
            return PLUM_KMM_ID_PRESENT;
    } else {
        keyId = DrawId(store, &store->keys, store->lastKeyId);
    }
    bool protect = (flags & PLUM_KEY_PROTECTED) != 0;
    *static_cast<uint32_t*>(record) = keyId;
    int n;
    {
        ProtectionSchedule ks(store, true);
        n = PLUM_kmmSerialize(cls, store->work, record, protect ? ks.get() : nullptr);
    }
    // A record whose lengths exceed their room is not stored.
    if (n <= 0) {
        PLUM_secureFill(store->work, 0xCC, store->workSize);
        return PLUM_KMM_MISSING_ARGUMENT;
    }
    // The data node gets its own id from the data tree's sequence, independent of the key id.
    uint32_t dataId = DrawId(store, &store->data, store->lastDataId);
    int r =
        PLUM_treeInsert(&store->data, dataId, store->work, uint32_t(n), protect ? uint32_t(PLUM_KEY_PROTECTED) : 0u);
    PLUM_secureFill(store->work, 0xCC, store->workSize);
    if (r != PLUM_KMM_OK)
        return r;
    // PLUM_KEY_USE_ID is dropped, so stored flags never carry it: e.g. 0x8000|0x10|0x01 is stored
    // as 0x8010.
    PLUM_KeyInfo info{keyId, dataId,
                      (flags & ~uint32_t(PLUM_KEY_USE_ID)) | (protect ? uint32_t(PLUM_KEY_PROTECTED) : 0u)};
    r = PLUM_treeInsert(&store->keys, keyId, reinterpret_cast<const uint8_t*>(&info), sizeof info, 0);
    if (r != PLUM_KMM_OK) {
        // Undoes the data node so that no data entry is left without a key entry.
        PLUM_treeErase(&store->data, dataId);
        return r;
    }
    *id = keyId;
    return PLUM_KMM_OK;
}

int PLUM_kmmKeyInfo(PLUM_KeyStore* store, uint32_t id, PLUM_KeyInfo* info)
{
    if (store == nullptr || info == nullptr)
        return PLUM_KMM_MISSING_ARGUMENT;
    PLUM_TreeNode* entry = PLUM_treeFind(&store->keys, id);
    if (entry == nullptr)
        return PLUM_KMM_ID_NOT_FOUND;
    *info = *InfoOf(entry);
    return PLUM_KMM_OK;
}

int PLUM_kmmGet(PLUM_KeyStore* store, uint32_t requested, uint32_t id, void* record)
{
    if (store == nullptr || record == nullptr)
        return PLUM_KMM_MISSING_ARGUMENT;
    PLUM_KeyInfo info;
    if (int r = PLUM_kmmKeyInfo(store, id, &info))
        return r;
    uint32_t cls = PLUM_keyClass(info.flags);
    // Every class bit of the stored key must be in the request: for a stored ECDSA key (0x8000) a
    // request of 0x8010 passes, but one of 0x10010 does not.
    if ((requested & cls) != cls)
        return PLUM_KMM_CLASS_MISMATCH;
    if (int r = ReadRecord(store, cls, info, record))
        return r;
    bool wantPrivate = (requested & PLUM_KEY_PRIVATE) != 0;
    bool wantPublic = (requested & PLUM_KEY_PUBLIC) != 0;
    switch (KindOf(cls)) {
    case Kind::Symmetric:
        // A secret key goes out only when its secret part was asked for.
        if (cls != PLUM_CLASS_RC4 && !wantPrivate) {
            PLUM_secureFill(record, 0xCC, sizeof(PLUM_SymmetricKey));
            return PLUM_KMM_CLASS_MISMATCH;
        }
        break;
    case Kind::Rsa: {
        auto& k = *static_cast<PLUM_RsaKey*>(record);
        // Private only drops e but keeps n, matching PLUM_keyCopyPrivate for the full record.
        if (wantPrivate && !wantPublic) {
            Wipe(k.c[PLUM_RSA_E]);
            k.flags &= ~uint32_t(PLUM_KEY_PUBLIC);
        } else if (!wantPrivate) {
            for (int i : {PLUM_RSA_D, PLUM_RSA_P, PLUM_RSA_Q, PLUM_RSA_DP, PLUM_RSA_DQ, PLUM_RSA_QINV})
                Wipe(k.c[i]);
            k.flags &= ~uint32_t(PLUM_KEY_PRIVATE);
        }
        break;
    }
    case Kind::Ec: {
        auto& k = *static_cast<PLUM_EcKey*>(record);
        // Private only keeps d alone; public only, or neither bit, keeps x and y.
        if (wantPrivate && !wantPublic) {
            Wipe(k.x);
            Wipe(k.y);
            k.flags &= ~uint32_t(PLUM_KEY_PUBLIC);
        } else if (!wantPrivate) {
            Wipe(k.d);
            k.flags &= ~uint32_t(PLUM_KEY_PRIVATE);
        }
        break;
    }
    default:
        break;
    }
    return PLUM_KMM_OK;
}

int PLUM_kmmProtect(PLUM_KeyStore* store, uint32_t id)
{
    return ChangeProtection(store, id, true);
}

int PLUM_kmmUnprotect(PLUM_KeyStore* store, uint32_t id)
{
    return ChangeProtection(store, id, false);
}

int PLUM_kmmDelete(PLUM_KeyStore* store, uint32_t id)
{
    if (store == nullptr)
        return PLUM_KMM_MISSING_ARGUMENT;
    PLUM_TreeNode* entry = PLUM_treeFind(&store->keys, id);
    if (entry == nullptr)
        return PLUM_KMM_ID_NOT_FOUND;
    // The dataId is read from the info before the key entry goes; the key entry is erased whatever
    // the data erase returns, and that result is what the caller gets.
    int r = PLUM_treeErase(&store->data, InfoOf(entry)->dataId);
    PLUM_treeErase(&store->keys, id);
    return r;
}
