/*
 * Keeps a growable text of T that is always terminated and has no separate length field: the
 * length is found by scanning for the first T(). The capacity shares a union with a small inline
 * array, and that array serves as the empty text. Almost every change builds a fresh buffer in a
 * temporary THFString and swaps it in, so the temporary's destructor frees the old buffer; only an
 * append that fits is written in place. swap is the one place that moves buffers between strings.
 * It must check whether either side points at its own inline word, because that address belongs to
 * the object and cannot be handed over.
 */
#pragma once

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <new>
#include <string_view>

namespace HalvernFramework::Inner {

// The framework's string: a data pointer and a capacity. The data always
// reads as a terminated text: an empty string points it at its own capacity
// word, which then holds 0. Buffers come from the global operator new.
template <class T> class THFString {
public:
    THFString() { setEmpty(); }
    THFString(const T* text)
    {
        setEmpty();
        assign(text);
    }
    THFString(const T* text, size_t count)
    {
        setEmpty();
        assign(text, count);
    }
    THFString(std::basic_string_view<T> text)
    {
        setEmpty();
        assign(text.data(), text.size());
    }
    THFString(const THFString& other)
    {
        setEmpty();
        assign(other.m_data, other.length());
    }
    // setEmpty runs first so that swap sees a defined state on this side, and the moved-from
    // string ends up empty.
    THFString(THFString&& other) noexcept
    {
        setEmpty();
        swap(other);
    }
    ~THFString() { release(); }

    THFString& operator=(const THFString& other)
    {
        if (this != &other)
            assign(other.m_data, other.length());
        return *this;
    }
    // The old contents move into other and are freed when other is destroyed.
    THFString& operator=(THFString&& other) noexcept
    {
        swap(other);
        return *this;
    }
    THFString& operator=(const T* text)
    {
        assign(text);
        return *this;
    }

    // A null text counts as length 0, so assign(nullptr) clears the string.
    THFString& assign(const T* text) { return assign(text, text ? Length(text) : 0); }
    THFString& assign(const T* text, size_t count)
    {
        // A null text or a zero count releases any heap buffer and returns to the inline empty
        // word.
        if (!text || count == 0) {
            clear();
            return *this;
        }
        // The source may lie inside this string's own buffer.
        THFString copy;
        copy.allocate(count);
        std::memcpy(copy.m_data, text, count * sizeof(T));
        copy.m_data[count] = T();
        swap(copy);
        return *this;
    }

    THFString& append(const T* text, size_t count)
    {
        if (!text || count == 0)
            return *this;
        const size_t have = length();
        // The inline empty word has no room to write into, so the first append always allocates.
        // Growth takes the larger of the needed length and twice the current length. With length
        // 10 and capacity 10, appending 3 allocates room for 20; on an empty string, appending 3
        // allocates exactly 3.
        if (isEmptyWord() || have + count > m_store.capacity) {
            THFString grown;
            grown.allocate(have + count > 2 * have ? have + count : 2 * have);
            // The old text is read before the swap, so appending a piece of this same string still
            // copies valid bytes.
            std::memcpy(grown.m_data, m_data, have * sizeof(T));
            std::memcpy(grown.m_data + have, text, count * sizeof(T));
            grown.m_data[have + count] = T();
            swap(grown);
            return *this;
        }
        // memmove rather than memcpy, because text may point inside this very buffer.
        std::memmove(m_data + have, text, count * sizeof(T));
        m_data[have + count] = T();
        return *this;
    }
    THFString& append(const T* text) { return append(text, text ? Length(text) : 0); }
    THFString& append(const THFString& other) { return append(other.m_data, other.length()); }
    THFString& operator+=(const THFString& other) { return append(other); }
    THFString& operator+=(const T* text) { return append(text); }
    THFString& operator+=(T ch) { return append(&ch, 1); }

    void clear()
    {
        release();
        setEmpty();
    }
    void swap(THFString& other) noexcept
    {
        // A side that sits on its inline word cannot pass its pointer on, because the pointer aims
        // into its own object; that side's partner is reset to its own inline word instead.
        const bool mineEmpty = isEmptyWord();
        const bool otherEmpty = other.isEmptyWord();
        T* data = m_data;
        const size_t capacity = m_store.capacity;
        if (otherEmpty)
            setEmpty();
        else {
            m_data = other.m_data;
            m_store.capacity = other.m_store.capacity;
        }
        if (mineEmpty)
            other.setEmpty();
        else {
            other.m_data = data;
            other.m_store.capacity = capacity;
        }
    }

    const T* c_str() const { return m_data; }
    const T* data() const { return m_data; }
    // The length is recounted on every call, so each call takes linear time and stops at the first
    // T().
    size_t length() const { return Length(m_data); }
    size_t size() const { return length(); }
    bool empty() const { return m_data[0] == T(); }
    // Reports 0 for the inline empty word, because the union then holds characters rather than a
    // count.
    size_t capacity() const { return isEmptyWord() ? 0 : m_store.capacity; }
    T operator[](size_t index) const { return m_data[index]; }
    std::basic_string_view<T> view() const { return std::basic_string_view<T>(m_data, length()); }

    friend bool operator==(const THFString& a, const THFString& b) { return a.view() == b.view(); }
    friend bool operator==(const THFString& a, const T* b)
    {
        return a.view() == (b ? std::basic_string_view<T>(b) : std::basic_string_view<T>());
    }
    friend bool operator<(const THFString& a, const THFString& b) { return a.view() < b.view(); }
    friend THFString operator+(const THFString& a, const THFString& b)
    {
        THFString sum(a);
        sum.append(b);
        return sum;
    }

private:
    static size_t Length(const T* text)
    {
        size_t n = 0;
        while (text[n] != T())
            ++n;
        return n;
    }

    bool isEmptyWord() const { return m_data == m_store.empty; }
    void setEmpty()
    {
        // Zeroing the whole inline array also makes the union's capacity word read as 0.
        for (T& ch : m_store.empty)
            ch = T();
        m_data = m_store.empty;
    }
    // Only on a string that is still empty.
    void allocate(size_t count)
    {
        // One extra element holds the terminator; capacity counts only the usable characters.
        m_data = static_cast<T*>(::operator new((count + 1) * sizeof(T)));
        m_data[0] = T();
        m_store.capacity = count;
    }
    void release()
    {
        // The inline word is part of the object, so it is never passed to delete.
        if (!isEmptyWord())
            ::operator delete(m_data);
        // The pointer is left null, so release must be followed by setEmpty or by the end of the
        // object.
        m_data = nullptr;
    }

    T* m_data;
    union {
        size_t capacity;
        T empty[sizeof(size_t) / sizeof(T)];
    } m_store;
};

}  // namespace HalvernFramework::Inner

namespace HalvernFramework {
using Inner::THFString;
// The wide text used across the framework; HFNarrowString below is its char form.
typedef THFString<wchar_t> HFString;
typedef THFString<char> HFNarrowString;
}  // namespace HalvernFramework
