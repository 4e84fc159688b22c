#pragma once

// The key store: keys by id, each kept as its record's serial form (plain, or
// protected under the store's key-protection key) in the data tree, with a
// key-information entry in the key tree. No lock: the crypto layer's callers
// serialise every path into it.

#include <cstdint>

#include "scout/crypto/engine/KeyRecord.h"
#include "scout/crypto/engine/SearchTree.h"

constexpr uint32_t PLUM_KMM_BUFFER_SIZE = 16544;
constexpr uint32_t PLUM_KMM_FIRST_KEY_ID = 481526;
constexpr uint32_t PLUM_KMM_FIRST_DATA_ID = 265948;

struct PLUM_KeyInfo {
    uint32_t keyId;
    uint32_t dataId;
    uint32_t flags;  // class, part bits and PLUM_KEY_PROTECTED
};

struct PLUM_KeyStore {
    PLUM_Tree data;
    PLUM_Tree keys;
    uint32_t lastDataId;
    uint32_t lastKeyId;
    uint32_t generator;  // state of the id sequence
    uint8_t* work;
    uint32_t workSize;
    uint8_t* second;
    uint32_t secondSize;
    PLUM_KmmAesKey* schedule;   // the protection key's schedule while in use
    uint8_t protectionKey[16];  // from the system's generator, new at every start
};

// The next value of the store's id sequence: state x 1103515245 + 12345.
uint32_t PLUM_kmmNextRandom(PLUM_KeyStore* store);

// Largest record of any class, for callers that read a key of unknown class.
union PLUM_AnyKey {
    PLUM_SymmetricKey symmetric;
    PLUM_RsaKey rsa;
    PLUM_EcKey ec;
};

// Store entry points. Results: PLUM_KMM_* codes.
int PLUM_kmmCreate(PLUM_KeyStore** store);
// Frees everything and nulls the caller's pointer.
int PLUM_kmmDestroy(PLUM_KeyStore** store);
// Stores the record (of the flags' class) with the flags, protected when they
// carry PLUM_KEY_PROTECTED, under *id when they carry PLUM_KEY_USE_ID, else
// under a new id written to *id. The record's id word is set.
int PLUM_kmmImport(PLUM_KeyStore* store, uint32_t flags, void* record, uint32_t* id);
// Reads the key into the output record by the requested class and hands out
// only the requested parts (the others filled with 0xCC, length 0, their bit
// cleared from the record's flags).
int PLUM_kmmGet(PLUM_KeyStore* store, uint32_t requestedFlags, uint32_t id, void* record);
int PLUM_kmmProtect(PLUM_KeyStore* store, uint32_t id);
int PLUM_kmmUnprotect(PLUM_KeyStore* store, uint32_t id);
int PLUM_kmmDelete(PLUM_KeyStore* store, uint32_t id);
int PLUM_kmmKeyInfo(PLUM_KeyStore* store, uint32_t id, PLUM_KeyInfo* info);

// Class dispatch of the record functions; an unknown class does nothing and
// has size 0 (serialise and parse answer -1).
int PLUM_kmmSerialize(uint32_t cls, uint8_t* out, const void* record, const PLUM_KmmAesKey* protection);
int PLUM_kmmParse(uint32_t cls, const uint8_t* in, uint32_t length, void* record, const PLUM_KmmAesKey* protection);
uint32_t PLUM_kmmSerialSize(uint32_t cls, const void* record, uint32_t flags);
