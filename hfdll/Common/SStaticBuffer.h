#pragma once

#include <cstring>

namespace HalvernFramework::Common {

// Exactly N elements of T inside the object: no length, no heap. Raw
// addresses are handed out in this form (4 bytes for IPv4, 16 for IPv6).
// The third argument has no role; every use passes 0.
template <class T, unsigned N, int Reserved = 0> class SStaticBuffer {
public:
    // More than N elements' worth of bytes: false, the buffer unchanged.
    // Otherwise the size bytes at the start and zero bytes after them.
    bool assign(const void* data, unsigned size)
    {
        if (size > sizeof(m_items) || (size && !data))
            return false;
        std::memset(m_items, 0, sizeof(m_items));
        if (size)
            std::memcpy(m_items, data, size);
        return true;
    }

    static constexpr unsigned size() { return N; }
    T* data() { return m_items; }
    const T* data() const { return m_items; }
    T& operator[](unsigned i) { return m_items[i]; }
    const T& operator[](unsigned i) const { return m_items[i]; }

private:
    T m_items[N] = {};
};

}  // namespace HalvernFramework::Common
