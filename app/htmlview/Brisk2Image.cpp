// CBrisk2_Image: a copy of the resource's bytes in movable global memory
// under a stream that frees it, decoded by the GDI+ subset.
#include "app/htmlview/Brisk2Image.h"

#include <cstring>
#include <vector>

#include "win/classlib/state.h"
#include "win/globalmem.h"
#include "win/resource.h"

// The base starts with no native image and status Win32Error, so every early return below leaves
// the object empty and not Ok.
CBrisk2_Image::CBrisk2_Image(LPCWSTR type, LPCWSTR name)
    : Gdiplus::Image(nullptr, Gdiplus::Win32Error), module_(AfxGetResourceHandle())
{
    HRSRC found = FindResourceW(module_, name, type);
    HGLOBAL loaded = found ? LoadResource(module_, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(module_, found) : 0;
    if (!bytes || size == 0)
        return;
    std::vector<unsigned char> buffer(static_cast<const unsigned char*>(bytes),
                                      static_cast<const unsigned char*>(bytes) + size);
    // CreateStreamOnHGlobal takes memory from GlobalAlloc, so the locked resource bytes are copied
    // into a fresh movable block.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return;
    if (void* target = GlobalLock(memory)) {
        std::memcpy(target, buffer.data(), size);
        GlobalUnlock(memory);
    }
    // With TRUE the stream frees the memory on its final release; when no stream was made the
    // block was never handed over and is freed here.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream_)) || !stream_) {
        stream_ = nullptr;
        GlobalFree(memory);
        return;
    }
    Gdiplus::GpImage* image = nullptr;
    // The stream is kept in stream_ after decoding, and a decoding failure is left as the status
    // in lastResult.
    lastResult = Gdiplus::DllExports::GdipLoadImageFromStreamICM(stream_, &image);
    SetNativeImage(image);
}

CBrisk2_Image::~CBrisk2_Image()
{
    if (stream_)
        stream_->Release();
    stream_ = nullptr;
}
