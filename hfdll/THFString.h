// The framework's string type. Its members are inline and compiled into every
// module that uses them; every buffer comes from the framework library's
// exported allocator, so a string may cross the library boundary.
#pragma once

#include <cstdint>

#include "hfdll/ECaseSensitivity.h"
#include "hfdll/ECompareResult.h"
#include "hfdll/THFCharAllocator.h"
#include "hfdll/THFCharTraits.h"

namespace HalvernFramework::Inner {

// Two words: the text and the capacity of its heap buffer (terminator
// included). An empty string owns no buffer: its text pointer points at its
// own capacity word, which then holds 0 and so reads as an empty text. There
// is no length field; buffers fit their text exactly.
template <class T, class Traits = THFCharTraits<T>, class Allocator = THFCharAllocator<T>> class THFString {
public:
    static constexpr unsigned npos = 0xFFFFFFFFu;

    THFString() { setInline(); }

    THFString(const T* text) : m_data(nullptr), m_capacity(0) { assign(text); }

    THFString(const THFString& other) : m_data(nullptr), m_capacity(0) { assign(other, 0); }

    ~THFString() { clear(); }

    THFString& operator=(const THFString& other)
    {
        assign(other.m_data);
        return *this;
    }

    THFString& operator=(const T* text)
    {
        assign(text);
        return *this;
    }

    void clear()
    {
        if (!isInline() && m_data)
            Allocator::Dealloc(m_data);
        m_capacity = 0;
        setInline();
    }

    // Null or empty text: the empty string. False only when no buffer was obtained.
    bool assign(const T* text)
    {
        if (isNullOrEmpty(text)) {
            clear();
            return true;
        }
        const unsigned size = Traits::Length(text) + 1;
        if (size != m_capacity && isOwnText(text))
            return replaceWithOwnText(text, size - 1);
        if (!reserveExact(size))
            return false;
        Traits::Copy(m_data, text, size);
        return true;
    }

    // The first n characters of text. Null text: false, the string unchanged.
    bool assign(const T* text, unsigned n)
    {
        if (!text)
            return false;
        if (n == 0) {
            clear();
            return true;
        }
        if (n + 1 != m_capacity && isOwnText(text))
            return replaceWithOwnText(text, n);
        if (!reserveExact(n + 1))
            return false;
        Traits::Copy(m_data, text, n);
        m_data[n] = 0;
        return true;
    }

    // Other's text from index pos. Pos beyond other's length: false, unchanged.
    bool assign(const THFString& other, unsigned pos = 0)
    {
        if (pos > other.length())
            return false;
        return assign(other.m_data + pos);
    }

    // A buffer of exactly n characters; the old text is not kept.
    bool reserveExact(unsigned n)
    {
        if (n != m_capacity) {
            clear();
            // A buffer of no characters could not even hold the terminator.
            if (n == 0)
                return false;
            m_data = Allocator::Alloc(n);
            m_capacity = n;
        }
        return m_capacity != 0;
    }

    // At least n characters, keeping the whole old buffer; the new part is fill.
    bool grow(unsigned n, T fill)
    {
        if (m_capacity >= n)
            return true;
        T* buffer = Allocator::Alloc(n);
        Traits::Copy(buffer, m_data, m_capacity);
        Traits::Assign(buffer + m_capacity, fill, n - m_capacity);
        if (m_capacity == 0)
            buffer[n - 1] = 0;  // nothing kept holds a terminator
        adopt(buffer, n);
        return true;
    }

    // Exactly n characters, keeping the head; a shrunk text is terminated.
    bool resize(unsigned n, T fill)
    {
        if (n == m_capacity)
            return true;
        if (n == 0) {
            clear();
            return true;
        }
        T* buffer = Allocator::Alloc(n);
        const unsigned kept = m_capacity < n ? m_capacity : n;
        Traits::Copy(buffer, m_data, kept);
        if (kept == n) {
            buffer[n - 1] = 0;
        } else {
            Traits::Assign(buffer + kept, fill, n - kept);
            if (kept == 0)
                buffer[n - 1] = 0;  // nothing kept holds a terminator
        }
        adopt(buffer, n);
        return true;
    }

    THFString& append(const T* text)
    {
        if (isNullOrEmpty(text))
            return *this;
        const unsigned added = Traits::Length(text);
        const unsigned current = length();
        // Growing moves the buffer; a text taken from it moves along.
        const bool own = isOwnText(text);
        const unsigned offset = own ? static_cast<unsigned>(text - m_data) : 0;
        grow(current + added + 1, 0);
        Traits::Copy(m_data + current, own ? m_data + offset : text, added + 1);
        return *this;
    }

    unsigned length() const { return Traits::Length(m_data); }

    bool isEmpty() const { return isInline() || !m_data || m_data[0] == 0; }

    static bool isNullOrEmpty(const T* text) { return !text || text[0] == 0; }

    bool isInline() const { return m_data == inlineText(); }

    void setInline()
    {
        m_capacity = 0;
        m_data = inlineText();
    }

    T& operator[](unsigned i) { return m_data[i]; }
    const T& operator[](unsigned i) const { return m_data[i]; }

    // -1, 0 or 1. An empty string (or pos beyond the length) equals a null or
    // empty text and orders before any other; a non-empty string orders after null.
    int compare(unsigned pos, const T* text, ECaseSensitivity::E cs = ECaseSensitivity::DEFAULT) const
    {
        if (isEmpty() || pos > length())
            return isNullOrEmpty(text) ? ECompareResult::EQUAL : ECompareResult::LESS;
        if (!text)
            return ECompareResult::GREATER;
        return Traits::Compare(m_data + pos, text, cs);
    }

    int compare(unsigned pos, const THFString& other, ECaseSensitivity::E cs = ECaseSensitivity::DEFAULT) const
    {
        return compare(pos, other.m_data, cs);
    }

    int compare(const THFString& other, ECaseSensitivity::E cs = ECaseSensitivity::DEFAULT) const
    {
        return compare(0, other.m_data, cs);
    }

    // Plain code-unit order: the key order of string-keyed maps.
    bool operator<(const THFString& other) const { return compare(other) == ECompareResult::LESS; }

    bool operator!=(const THFString& other) const { return compare(0, other.m_data) != ECompareResult::EQUAL; }

    // Index of the first character from pos on that is not in set, or npos.
    unsigned findFirstNotOf(const T* set, unsigned pos, unsigned) const
    {
        if (isEmpty())
            return npos;
        const unsigned len = length();
        for (unsigned i = pos; i < len; ++i)
            if (!inSet(set, m_data[i]))
                return i;
        return npos;
    }

    // Index of the last character not in set, searching down to pos
    // inclusive, or npos.
    unsigned findLastNotOf(const T* set, unsigned pos, unsigned) const
    {
        if (isEmpty())
            return npos;
        const unsigned len = length();
        for (unsigned i = len; i > pos;)
            if (!inSet(set, m_data[--i]))
                return i;
        return npos;
    }

    // At most count characters from index pos; pos beyond the length: empty.
    THFString substr(unsigned pos, unsigned count) const
    {
        THFString result;
        const unsigned len = length();
        if (pos > len)
            return result;
        const unsigned rest = len - pos;
        result.assign(m_data + pos, count < rest ? count : rest);
        return result;
    }

private:
    // The capacity word read as text. GCC's may_alias lets the text pointer
    // read this word without breaking the compiler's type-based aliasing rules.
    typedef uint32_t __attribute__((__may_alias__)) Capacity;

    T* inlineText() const { return reinterpret_cast<T*>(const_cast<Capacity*>(&m_capacity)); }

    bool isOwnText(const T* text) const
    {
        if (isInline() || !m_data)
            return false;
        const uintptr_t at = reinterpret_cast<uintptr_t>(text);
        const uintptr_t begin = reinterpret_cast<uintptr_t>(m_data);
        return at >= begin && at < begin + static_cast<uintptr_t>(m_capacity) * sizeof(T);
    }

    // Assigning a part of our own buffer: copy it out before the buffer goes.
    bool replaceWithOwnText(const T* text, unsigned n)
    {
        if (n + 1 == 0)
            return false;
        T* buffer = Allocator::Alloc(n + 1);
        Traits::Copy(buffer, text, n);
        buffer[n] = 0;
        adopt(buffer, n + 1);
        return true;
    }

    // Frees the current buffer and takes buffer of capacity n in its place.
    void adopt(T* buffer, unsigned n)
    {
        clear();
        m_data = buffer;
        m_capacity = n;
    }

    static bool inSet(const T* set, T ch) { return set && Traits::Find(set, ch, ECaseSensitivity::DEFAULT); }

    T* m_data;
    Capacity m_capacity;
};

}  // namespace HalvernFramework::Inner
