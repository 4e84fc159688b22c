#pragma once

// Encoding methods for RSA (RFC 8017), all with SHA-1: EME-PKCS1-v1_5 and
// EME-OAEP (MGF1-SHA-1, empty label) for encryption, EMSA-PKCS1-v1_5 and
// EMSA-PSS (MGF1-SHA-1, 20-byte salt) for signatures, and MGF1.
//
// Messages and blocks are byte strings: a message keeps its leading zero
// bytes, and every encoded block is exactly k bytes. A block handed to a
// decoder may be shorter than k; it is then read as if left-padded with zeros.

#include <cstddef>
#include <cstdint>

enum : int {
    PLUM_PAD_MODE_ENCODE = 11111,
    PLUM_PAD_MODE_DECODE = 11112,
};

// Encode: out (k bytes) = the block of in (inLength bytes); *outLength = k;
// -3004 when inLength > k - 11. Decode: in is the block; out (room for k
// bytes) = the message, *outLength its length; -3003 on a bad block.
int PLUM_pkcs1v15EncPad(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength, int mode, uint32_t k);
// The same with OAEP: -3004 when inLength > k - 42; k must exceed 42.
int PLUM_oaepPad(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength, int mode, uint32_t k);
// Encode: out (k bytes) = the EMSA-PKCS1-v1_5 block of the 20-byte hash.
// Decode: 0 when block in (inLength bytes) is exactly that block, -3011 when
// it is not, -3003 when it does not even start as a signature block.
int PLUM_pkcs1v15SigPad(uint8_t* out, const uint8_t* in, uint32_t inLength, const uint8_t* hash, int mode, uint32_t k);
// emLen = ceil(bits / 8). Encode: out (emLen bytes) = the EMSA-PSS block of
// the 20-byte mHash. Decode: 0 when block in verifies for mHash (any salt
// length), else -3011.
int PLUM_pssPad(uint8_t* out, const uint8_t* in, uint32_t inLength, const uint8_t* mHash, uint32_t bits, int mode);
// out = maskLength bytes of MGF1-SHA-1 over the seed.
int PLUM_mgf1Sha1(uint8_t* out, const uint8_t* seed, uint32_t seedLength, uint32_t maskLength);

// For tests that reproduce published vectors: when set, OAEP seeds and PSS
// salts come from the hook instead of the engine's generator. Null restores it.
typedef void (*PLUM_PadRandomHook)(uint8_t* out, size_t count);
void PLUM_setPadRandomHook(PLUM_PadRandomHook hook);
