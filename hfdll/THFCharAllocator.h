#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::Inner {

// The one heap of every framework string: whichever module runs a string's
// members, its buffers come from and go back to the framework library, so a
// string may be made in one module and changed or destroyed in another.
template <class T> class HFDLL_API THFCharAllocator {
public:
    // An uninitialised block for n characters; never null (exhaustion throws
    // std::bad_alloc, which the string members let pass).
    static T* Alloc(unsigned n);
    static void Dealloc(T* block);
};

extern template class THFCharAllocator<char>;
extern template class THFCharAllocator<wchar_t>;

}  // namespace HalvernFramework::Inner
