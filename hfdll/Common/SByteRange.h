#pragma once

#include <cstdint>

namespace HalvernFramework {

// Bytes to read; an array of these with a count describes a gather write.
struct SConstByteRange {
    const void* data;
    uint32_t size;
};

// Bytes to fill.
struct SByteRange {
    void* data;
    uint32_t size;
};

}  // namespace HalvernFramework
