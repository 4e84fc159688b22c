// The stream over a global memory block (CreateStreamOnHGlobal).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>

#include "win/error.h"
#include "win/objidl.h"

namespace {

// IStream over a movable global block. The handle, the logical size and the read/write position
// are guarded by one mutex. Read and Write lock the block only for the length of one copy. Only
// Release destroys an object, because the destructor is private, and it frees the block only when
// deleteOnRelease was set.
class HGlobalStream final : public IStream {
public:
    // size becomes the stream's logical length, and the position starts at 0.
    HGlobalStream(HGLOBAL memory, SIZE_T size, bool deleteOnRelease)
        : memory_(memory), size_(size), deleteOnRelease_(deleteOnRelease)
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // All three interfaces are answered with the same pointer, each with a new reference; any
        // other iid clears *object.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IStream)) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // refs_ starts at 1, which is the creator's reference.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The value returned by the atomic decrement decides destruction, not a later read of
        // refs_, so two threads releasing at once cannot both reach the delete.
        const ULONG left = --refs_;
        if (left == 0) {
            // The block goes with the stream only when it was handed over with deleteOnRelease or
            // was created by CreateStreamOnHGlobal.
            if (deleteOnRelease_)
                GlobalFree(memory_);
            delete this;
        }
        // left is a local, so returning it after delete touches no member.
        return left;
    }

    HRESULT STDMETHODCALLTYPE Read(void* data, ULONG bytes, ULONG* read) override
    {
        if (read)
            *read = 0;
        if (!data && bytes)
            return STG_E_INVALIDPOINTER;
        std::lock_guard<std::mutex> guard(lock_);
        // A position at or past the end, which Seek allows, reads nothing and still succeeds.
        // Otherwise at most what remains is copied: size 10, position 7 and 8 asked gives 3 bytes
        // read.
        const SIZE_T count = position_ < size_ ? std::min<SIZE_T>(bytes, size_ - position_) : 0;
        if (count) {
            auto* block = static_cast<const char*>(GlobalLock(memory_));
            // If the block cannot be locked, E_HANDLE comes back with the position unchanged and
            // *read still 0.
            if (!block)
                return E_HANDLE;
            std::memcpy(data, block + position_, count);
            GlobalUnlock(memory_);
            position_ += count;
        }
        if (read)
            *read = static_cast<ULONG>(count);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG bytes, ULONG* written) override
    {
        if (written)
            *written = 0;
        if (!data && bytes)
            return STG_E_INVALIDPOINTER;
        std::lock_guard<std::mutex> guard(lock_);
        if (bytes == 0)
            return S_OK;
        // bytes fits in a ULONG, so position_ + bytes can wrap only when the position is near
        // SIZE_T's maximum, for example after a far Seek.
        if (position_ > std::numeric_limits<SIZE_T>::max() - bytes)
            return STG_E_MEDIUMFULL;
        const SIZE_T end = position_ + bytes;
        // Grows the block to exactly end before copying; a write that starts past the end grows it
        // across the gap too.
        if (end > size_) {
            HRESULT hr = Resize(end);
            if (FAILED(hr))
                return hr;
        }
        // The block is locked only after Resize, because reallocation may move it.
        auto* block = static_cast<char*>(GlobalLock(memory_));
        if (!block)
            return E_HANDLE;
        std::memcpy(block + position_, data, bytes);
        GlobalUnlock(memory_);
        position_ = end;
        if (written)
            *written = bytes;
        return S_OK;
    }

    // origin picks the base and move is added to it with overflow checked; a negative result is
    // refused without moving. A position past the end is allowed. Example: size 100,
    // STREAM_SEEK_END and -30 gives 70.
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        int64_t base;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<int64_t>(position_);
            break;
        case STREAM_SEEK_END:
            base = static_cast<int64_t>(size_);
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        int64_t target;
        if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0)
            return STG_E_INVALIDFUNCTION;
        position_ = static_cast<SIZE_T>(target);
        if (position)
            position->QuadPart = position_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A 64-bit size beyond SIZE_T's range cannot be stored. The position is left as it is even
        // when the new size is smaller.
        if (size.QuadPart > std::numeric_limits<SIZE_T>::max())
            return STG_E_MEDIUMFULL;
        return Resize(static_cast<SIZE_T>(size.QuadPart));
    }

    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override
    {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        if (flags != STATFLAG_DEFAULT && flags != STATFLAG_NONAME)
            return STG_E_INVALIDFLAG;
        std::lock_guard<std::mutex> guard(lock_);
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = size_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Clone(IStream** stream) override
    {
        if (stream)
            *stream = nullptr;
        return E_NOTIMPL;
    }

private:
    // Private, so an object can only be destroyed through Release.
    ~HGlobalStream() = default;

    // Under the lock.
    HRESULT Resize(SIZE_T size)
    {
        // A request for 0 bytes asks for 1, so a real block remains while size_ still records 0
        // and reads see an empty stream. On failure the old handle and size stay in place.
        HGLOBAL moved = GlobalReAlloc(memory_, size ? size : 1, GMEM_MOVEABLE);
        if (!moved)
            return GetLastError() == ERROR_INVALID_HANDLE ? E_HANDLE : STG_E_MEDIUMFULL;
        memory_ = moved;
        size_ = size;
        return S_OK;
    }

    std::atomic<ULONG> refs_{1};
    std::mutex lock_;
    HGLOBAL memory_;
    SIZE_T size_;
    SIZE_T position_ = 0;
    bool deleteOnRelease_;
};

}  // namespace

// Wraps an existing block, whose current GlobalSize becomes the stream length, or creates a new
// empty block when memory is null. *stream is cleared first, so it is null on every failure.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream)
{
    if (!stream)
        return E_INVALIDARG;
    *stream = nullptr;
    SIZE_T size = 0;
    if (memory) {
        // GlobalSize returns 0 both for an empty block and on error; clearing the last error first
        // tells the two cases apart.
        SetLastError(ERROR_SUCCESS);
        size = GlobalSize(memory);
        if (size == 0 && GetLastError() != ERROR_SUCCESS)
            return E_INVALIDARG;
    } else {
        memory = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!memory)
            return E_OUTOFMEMORY;
        deleteOnRelease = TRUE;  // nobody else can reach the block
    }
    *stream = new HGlobalStream(memory, size, deleteOnRelease);
    // The new stream's single reference belongs to the caller.
    return S_OK;
}
