#pragma once

#include <vector>

namespace HalvernFramework::Common {

// A growable array of T with value semantics, over the standard vector.
template <class T> class SDynamicBuffer {
public:
    unsigned size() const { return static_cast<unsigned>(m_items.size()); }
    bool empty() const { return m_items.empty(); }

    // The first element; null when the buffer is empty.
    T* data() { return m_items.empty() ? nullptr : m_items.data(); }
    const T* data() const { return m_items.empty() ? nullptr : m_items.data(); }

    T& operator[](unsigned i) { return m_items[i]; }
    const T& operator[](unsigned i) const { return m_items[i]; }

    // New elements are 0.
    void resize(unsigned n) { m_items.resize(n); }
    void clear() { m_items.clear(); }

private:
    std::vector<T> m_items;
};

}  // namespace HalvernFramework::Common
