#pragma once

#include <cstddef>
#include <cstdlib>

namespace CipherMill {

// Zeroed scratch memory from the C library's allocator, freed on every path:
// the engine answers a failed allocation with its own result instead of an
// exception. p is null when memory ran out.
template <class T> struct ScratchBuffer {
    T* p;
    explicit ScratchBuffer(size_t n) : p(static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)))) {}
    ~ScratchBuffer() { std::free(p); }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    explicit operator bool() const { return p != nullptr; }
};

using ByteScratch = ScratchBuffer<unsigned char>;

}  // namespace CipherMill
