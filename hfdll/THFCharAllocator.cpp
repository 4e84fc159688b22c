/*
 * Raw, uninitialised character storage for the framework strings, taken from the global operator
 * new and returned through operator delete. Both instantiations are compiled into this library.
 */
#include "hfdll/THFCharAllocator.h"

#include <cstddef>
#include <new>

namespace HalvernFramework::Inner {

namespace {
void ReleaseBlock(void* block)
{
    ::operator delete(block);
}
}  // namespace

template <class T> T* THFCharAllocator<T>::Alloc(unsigned n)
{
    // The size is in bytes: n characters of sizeof(T) each.
    return static_cast<T*>(::operator new(static_cast<std::size_t>(n) * sizeof(T)));
}

template <class T> void THFCharAllocator<T>::Dealloc(T* block)
{
    ReleaseBlock(block);
}

// These explicit instantiations match the extern declarations in the header, so other modules link
// to these definitions.
template class THFCharAllocator<char>;
template class THFCharAllocator<wchar_t>;

}  // namespace HalvernFramework::Inner
