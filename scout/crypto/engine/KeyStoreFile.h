#pragma once

// The key-store file: no header, then per key its record length, its id and
// its flags (both with every bit inverted), each 4 bytes little-endian, and
// the record in the protected serial form of its class under the file key,
// in the breadth-first order of the key tree.

#include <cstdio>

#include "scout/crypto/engine/KeyStore.h"

// Results beyond the store's own.
enum : int {
    PLUM_KMM_IO_ERROR = 8,      // the file could not be written or read
    PLUM_KMM_CORRUPT_FILE = 9,  // truncated, or a length or record that does not fit its class
};

// Writes every key to the open file. 1 for a store without keys, 3 without a
// store or file; a key that cannot be read or written ends the save with its
// result.
int PLUM_kmmSave(PLUM_KeyStore* store, std::FILE* file);
// Replaces the store's keys by the file's, under their own ids and flags
// (protected keys protected again), only when the whole file reads back; on
// any failure the store keeps the keys it had.
int PLUM_kmmLoad(PLUM_KeyStore* store, std::FILE* file);
