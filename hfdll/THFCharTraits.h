#pragma once

#include "hfdll/ECaseSensitivity.h"
#include "hfdll/ECompareResult.h"
#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::Inner {

// Character primitives of THFString, exported for char and wchar_t.
template <class T> class HFDLL_API THFCharTraits {
public:
    // Characters before the terminator.
    static unsigned Length(const T* text);
    // Exactly n characters, no terminator added; the ranges may overlap.
    static void Copy(T* dst, const T* src, unsigned n);
    // Stores ch into n characters; returns dst.
    static T* Assign(T* dst, T ch, unsigned n);

    // SWITCHED: case-insensitive; otherwise ordinal on unsigned codes.
    static ECompareResult::E Compare(const T* a, const T* b, ECaseSensitivity::E cs);
    static ECompareResult::E Compare(const T* a, const T* b, unsigned n, ECaseSensitivity::E cs);

    // First occurrence of ch, or null; the flag is not used.
    static const T* Find(const T* s, T ch, ECaseSensitivity::E cs);
    // SWITCHED: exact substring search; otherwise case-insensitive.
    static const T* Find(const T* s, const T* sub, ECaseSensitivity::E cs);
};

extern template class THFCharTraits<char>;
extern template class THFCharTraits<wchar_t>;

}  // namespace HalvernFramework::Inner
