#pragma once

// The elliptic curves the layer knows, by curve id. Only secp160r1 (709): the
// engine works with 160-bit values, so no other curve could be served.

#include <cstdint>

constexpr uint32_t CRAL_CURVE_SECP160R1 = 709;
constexpr uint32_t CRAL_FIELD_PRIME = 406;

struct CrAL_Curve {
    uint32_t id;
    uint32_t fieldType;
    uint32_t fieldBits;
    uint8_t p[20];
    uint8_t a[20];
    uint8_t b[20];
    uint8_t gx[20];
    uint8_t gy[20];
    uint8_t n[21];
};

// The curve of an id, or null.
const CrAL_Curve* CrAL_FindCurve(uint32_t id);
// The curve a key size stands for: 160 bits means secp160r1, anything else none (0).
uint32_t CrAL_CurveForBits(uint32_t bits);
