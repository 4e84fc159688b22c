/*
 * Character primitives that forward to HFStringRoutines. The case flag picks between the sensitive
 * and insensitive routines. Copy uses memmove instead, so a string can take part of its own text.
 * Both instantiations are compiled into this library for the string type to link against.
 */
#include "hfdll/THFCharTraits.h"

#include <cstddef>
#include <cstring>

#include "hfdll/HFStringRoutines.h"

namespace HalvernFramework::Inner {

template <class T> unsigned THFCharTraits<T>::Length(const T* text)
{
    return HFStringRoutines::Length(text);
}

template <class T> void THFCharTraits<T>::Copy(T* dst, const T* src, unsigned n)
{
    // A string may be given a part of its own text, which overlaps.
    std::memmove(dst, src, static_cast<std::size_t>(n) * sizeof(T));
}

// With n of 0 nothing is written and dst is returned unchanged.
template <class T> T* THFCharTraits<T>::Assign(T* dst, T ch, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = ch;
    return dst;
}

// Compares up to the terminators. Any cs other than SWITCHED falls through to the case-sensitive
// routine.
template <class T> ECompareResult::E THFCharTraits<T>::Compare(const T* a, const T* b, ECaseSensitivity::E cs)
{
    return cs == ECaseSensitivity::SWITCHED ? HFStringRoutines::CompareCaseInsensitive(a, b)
                                            : HFStringRoutines::CompareCaseSensitive(a, b);
}

// Same choice as the full compare, but looks at no more than n characters of each text.
template <class T>
ECompareResult::E THFCharTraits<T>::Compare(const T* a, const T* b, unsigned n, ECaseSensitivity::E cs)
{
    return cs == ECaseSensitivity::SWITCHED ? HFStringRoutines::CompareCaseInsensitive(a, b, n)
                                            : HFStringRoutines::CompareCaseSensitive(a, b, n);
}

template <class T> const T* THFCharTraits<T>::Find(const T* s, T ch, ECaseSensitivity::E)
{
    return HFStringRoutines::FindChar(s, ch);
}

template <class T> const T* THFCharTraits<T>::Find(const T* s, const T* sub, ECaseSensitivity::E cs)
{
    return cs == ECaseSensitivity::SWITCHED ? HFStringRoutines::FindSubstrSensitive(s, sub)
                                            : HFStringRoutines::FindSubstrInsensitive(s, sub);
}

// These explicit instantiations give other modules the char and wchar_t members declared extern in
// the header.
template class THFCharTraits<char>;
template class THFCharTraits<wchar_t>;

}  // namespace HalvernFramework::Inner
