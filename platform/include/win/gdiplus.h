// The image subset of GDI+ (gdi, also "GDIPLUS.DLL"): start-up tokens,
// images decoded from a stream, and drawing them into a device context.
//
// Images are PNG only, read through gdi's bounded PNG codec (colour
// management is ignored, so the ICM forms equal the plain ones). A stream
// that is not a whole PNG image gives an image whose status is not Ok and
// that draws nothing. DrawImage scales bilinearly and blends by each pixel's
// alpha: colour = image × a + destination × (1 − a), alpha as AlphaBlend
// computes it; it maps and clips like a bitmap blit into the DC, mirrored in
// a LAYOUT_RTL DC unless the layout has LAYOUT_BITMAPORIENTATIONPRESERVED.
// A position or size beyond GDI's coordinate space (2^27) gives
// ValueOverflow and draws nothing.
//
// Every call but GdiplusStartup needs a start-up in force: without one it
// gives GdiplusNotInitialized (objects made before still free themselves).
#pragma once

#include "win/gdi.h"
#include "win/objidl.h"

namespace Gdiplus {

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

typedef Status GpStatus;
typedef float REAL;

typedef Status (*NotificationHookProc)(ULONG_PTR* token);
typedef void (*NotificationUnhookProc)(ULONG_PTR token);

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

// There is no background thread to hook: the procedures do nothing.
struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook;
    NotificationUnhookProc NotificationUnhook;
};

// The opaque objects of the flat interface.
struct GpImage;
struct GpGraphics;

extern "C" {

// A new token for each start-up (version 1 only: UnsupportedGdiplusVersion
// otherwise); InvalidParameter without a token or input.
PLATFORM_API Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// Ends the start-up of that token; an unknown token changes nothing.
PLATFORM_API void GdiplusShutdown(ULONG_PTR token);

}  // extern "C"

namespace DllExports {
extern "C" {

// The stream is read whole from its current position; the image keeps its
// own copy of the pixels, so the stream may go at once.
PLATFORM_API GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image);
PLATFORM_API GpStatus GdipLoadImageFromStreamICM(IStream* stream, GpImage** image);
PLATFORM_API GpStatus GdipDisposeImage(GpImage* image);
PLATFORM_API GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
PLATFORM_API GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
PLATFORM_API GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
PLATFORM_API GpStatus GdipDeleteGraphics(GpGraphics* graphics);
PLATFORM_API GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height);

}  // extern "C"
}  // namespace DllExports

// An image from a stream. Derived classes may load their native image
// themselves (SetNativeImage, SetStatus).
class PLATFORM_API Image {
public:
    explicit Image(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);

    // 0 for an image that did not load (its status becomes InvalidParameter).
    UINT GetWidth();
    UINT GetHeight();
    // The image's last failure, Ok when there was none; reading it does not
    // clear it, so an image that failed to load answers so every time.
    Status GetLastStatus() const;

protected:
    Image(GpImage* image, Status status) : nativeImage(image), lastResult(status) {}
    void SetNativeImage(GpImage* image) { nativeImage = image; }
    Status SetStatus(Status status) const
    {
        if (status != Ok)
            lastResult = status;
        return status;
    }

    GpImage* nativeImage;
    mutable Status lastResult;

    friend class Graphics;
};

class PLATFORM_API Bitmap : public Image {
public:
    explicit Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE)
        : Image(stream, useEmbeddedColorManagement)
    {
    }
    static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
};

class PLATFORM_API Graphics {
public:
    explicit Graphics(HDC dc);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }

    // The image scaled into (x, y, width, height); InvalidParameter for an
    // image without pixels or a negative size, and nothing is drawn.
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    // At its own size.
    Status DrawImage(Image* image, INT x, INT y);
    // The last failure, Ok when there was none (not cleared by reading).
    Status GetLastStatus() const { return lastResult_; }

private:
    Status SetStatus(Status status)
    {
        if (status != Ok)
            lastResult_ = status;
        return status;
    }

    GpGraphics* native_ = nullptr;
    Status lastResult_ = Ok;
};

}  // namespace Gdiplus
