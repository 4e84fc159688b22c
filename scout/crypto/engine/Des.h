#pragma once

// FIPS 46-3 DES and the two- and three-key EDE form (TDES).

#include <cstdint>

// Sixteen round subkeys, each as two words of four 6-bit groups, in the order
// the block function applies them.
struct PLUM_DesSchedule {
    uint32_t subkeys[32];
};

// Three DES schedules applied one after the other.
struct PLUM_TdesSchedule {
    PLUM_DesSchedule pass[3];
};

// (0, +1) builds the encryption order, (15, -1) the decryption order. 0.
int PLUM_desSetKey(PLUM_DesSchedule* schedule, const uint8_t* key8, int first, int step);
// One block with the schedule's direction; out may be in. 0.
int PLUM_desCryptBlock(const PLUM_DesSchedule* schedule, const uint8_t* in, uint8_t* out);

// Key of 16 bytes (K1 K2, K3 = K1) or 24 bytes (K1 K2 K3); direction 1
// encrypts (E1 D2 E3), -1 decrypts (D3 E2 D1). 0.
int PLUM_tdesSetKey(PLUM_TdesSchedule* schedule, const uint8_t* key, int keyLength, int direction);
int PLUM_tdesCryptBlock(const PLUM_TdesSchedule* schedule, const uint8_t* in, uint8_t* out);
