// The image subset of GDI+: start-up tokens, PNG images from streams and
// their bilinear, alpha-blended drawing into a DC.
#include "win/gdiplus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "objects.h"
#include "paint.h"
#include "tessel/png.h"
#include "win/error.h"

using namespace Gdiplus;
using namespace tessel::platform;
using namespace tessel::platform::gdi;

// Each GpImage handed out by the flat calls is opaque to callers. Decode fills pixels with exactly
// width times height entries. Decode and Draw both read channel c from bits 8*c, so alpha is in
// the top byte and channel 0 is in the low byte.
struct Gdiplus::GpImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // premultiplied BGRA, top row first
};

// Only the handle is kept. Draw looks it up again with FindDc each time, so a handle that no
// longer names a DC makes drawing return InvalidParameter.
struct Gdiplus::GpGraphics {
    HDC dc = nullptr;
};

namespace {

// The largest stream an image is read from: the codec refuses anything
// larger anyway.
constexpr size_t kMaxStreamBytes = size_t(256) << 20;

// Start-up tokens, and the objects handed out, so that a stale or foreign
// pointer is refused instead of followed.
struct Registry {
    // One lock guards both sets and the counter. Each helper below holds it for a single lookup or
    // change only.
    std::mutex lock;
    std::unordered_set<ULONG_PTR> tokens;
    // Tokens count up from 1, so 0 is never handed out as a start-up token.
    ULONG_PTR nextToken = 1;
    // Holds every live GpImage and GpGraphics by address. An entry is added after the object is
    // built and removed before it is deleted.
    std::unordered_set<const void*> objects;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;  // images may be disposed from static destructors
    return *registry;
}

bool Started()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Images stay usable while at least one token is outstanding. After two starts, both need
    // shutting down before calls return GdiplusNotInitialized.
    return !r.tokens.empty();
}

void Remember(const void* object)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.objects.insert(object);
}

bool Known(const void* object)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return object && r.objects.count(object);
}

bool Forget(const void* object)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // True only when the pointer was registered. A second dispose of the same pointer finds
    // nothing, so the caller never deletes it twice.
    return object && r.objects.erase(object);
}

// This is the notification hook GdiplusStartup hands back. It only zeroes the token and reports
// Ok.
Status HookNothing(ULONG_PTR* token)
{
    if (token)
        *token = 0;
    return Ok;
}

// This is the counterpart of HookNothing and has nothing to undo.
void UnhookNothing(ULONG_PTR)
{
}

// The stream's bytes from its position on; false when it holds more than any
// image may.
bool ReadWhole(IStream* stream, std::vector<uint8_t>* bytes)
{
    // The stream is read in 64 KiB chunks, because its length is not asked for.
    constexpr ULONG kChunk = 65536;
    for (;;) {
        size_t at = bytes->size();
        // The limit is tested on the bytes already held. The vector can therefore grow one chunk
        // past 256 MiB before the next pass refuses it.
        if (at > kMaxStreamBytes)
            return false;
        bytes->resize(at + kChunk);
        ULONG read = 0;
        HRESULT hr = stream->Read(bytes->data() + at, kChunk, &read);
        // The min keeps a stream that reports more bytes than asked for from growing the vector
        // past the data written.
        bytes->resize(at + std::min(read, kChunk));
        // A short read ends the loop. A 100000-byte stream reads 65536 bytes, then 34464, and
        // returns all 100000. A failing Read also ends it but keeps what was read, leaving Decode
        // to refuse truncated data.
        if (FAILED(hr) || read < kChunk)
            return true;
    }
}

Status Decode(const std::vector<uint8_t>& bytes, GpImage* image)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Only PNG is accepted. Input shorter than the 8-byte signature, or not starting with it, is
    // UnknownImageFormat before ReadPng runs.
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        return UnknownImageFormat;
    HBITMAP bitmap = ReadPng(bytes.data(), bytes.size());
    if (!bitmap)
        return GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? OutOfMemory : InvalidParameter;
    DIBSECTION ds{};
    // With a full DIBSECTION buffer, GetObjectW reports bmBits. The pixels copied below are read
    // from there.
    GetObjectW(bitmap, sizeof ds, &ds);
    image->width = ds.dsBm.bmWidth;
    image->height = ds.dsBm.bmHeight;
    const auto* straight = static_cast<const uint32_t*>(ds.dsBm.bmBits);  // top-down, 32 bits
    image->pixels.resize(static_cast<size_t>(image->width) * image->height);
    for (size_t i = 0; i < image->pixels.size(); ++i) {
        uint32_t p = straight[i];
        uint32_t a = p >> 24;
        uint32_t out = a << 24;
        for (int c = 0; c < 3; ++c)
            out |= (((p >> (8 * c)) & 0xFF) * a + 127) / 255 << (8 * c);
        image->pixels[i] = out;
    }
    // The pixels are copied, so the bitmap is released and the image holds no GDI handle.
    DeleteObject(bitmap);
    return Ok;
}

// Where one destination pixel samples along an axis: two source indexes and
// the weight of the second.
struct Tap {
    int first, second;
    double weight;
};

// Destination pixel i of destination pixels over source pixels; worked out
// for the pixels drawn only, as the destination may be far larger than what
// shows of it.
Tap TapAt(int i, int destination, int source)
{
    // The destination pixel's centre is mapped back into source coordinates. With 4 source pixels
    // over 8, pixel 3 gives 3.5 * 4 / 8 - 0.5 = 1.25. That is 75% of source 1 and 25% of source 2.
    double centre = (i + 0.5) * source / destination - 0.5;
    // Clamping keeps edge pixels inside the image. In the same example, pixel 0 gives -0.25,
    // clamped to 0, so it copies source 0 exactly.
    centre = std::clamp(centre, 0.0, static_cast<double>(source - 1));
    int first = static_cast<int>(std::floor(centre));
    // At the last source pixel, second equals first and the weight is 0. A one-pixel source gives
    // all three as zero.
    int second = std::min(first + 1, source - 1);
    return Tap{first, second, centre - first};
}

// The largest coordinate and size drawn to, as far as GDI's coordinate space goes.
constexpr int kMaxCoordinate = (1 << 27) - 1;

Status Draw(HDC handle, const GpImage& image, int x, int y, int width, int height)
{
    // A handle that names no DC returns InvalidParameter.
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return InvalidParameter;
    // x and y are bounded in magnitude. width and height are bounded only from above, since the
    // caller refuses negatives. Both limits are 2^27 - 1, so x + width below stays within int.
    // Widening to long long keeps abs of INT_MIN defined.
    if (std::abs(static_cast<long long>(x)) > kMaxCoordinate || std::abs(static_cast<long long>(y)) > kMaxCoordinate ||
        width > kMaxCoordinate || height > kMaxCoordinate)
        return ValueOverflow;
    // An empty destination draws nothing, and this check also keeps TapAt from dividing by zero.
    if (width == 0 || height == 0)
        return Ok;
    // Run positions below are measured from device.left and device.top of the mapped rectangle.
    RECT device = dc->ToDevice(RECT{x, y, x + width, y + height});
    // In a mirrored DC the image is flipped horizontally, unless the layout asks to preserve
    // bitmap orientation.
    const bool flipX = dc->Mirrored() && !(dc->state.layout & LAYOUT_BITMAPORIENTATIONPRESERVED);
    RegionSet area = dc->Drawable();
    // Only pixels inside both the DC's drawable area and the destination are visited. A huge
    // stretched destination therefore costs only what shows.
    area.Intersect(RegionSet(device));
    Surface out = dc->View();
    // A DC without a valid surface draws nothing but still reports Ok.
    if (!out.Valid())
        return Ok;
    auto channel = [](uint32_t p, int c) { return static_cast<double>((p >> (8 * c)) & 0xFF); };
    // Each run covers x0 up to, but not including, x1 in one row. The vertical tap is therefore
    // worked out once per run.
    ForEachRun(area, [&](int x0, int x1, int row) {
        const Tap ty = TapAt(row - device.top, height, image.height);
        const uint32_t* upper = &image.pixels[static_cast<size_t>(ty.first) * image.width];
        const uint32_t* lower = &image.pixels[static_cast<size_t>(ty.second) * image.width];
        for (int px = x0; px < x1; ++px) {
            int i = px - device.left;
            // Flipping mirrors the index within the destination. With width 8, offset 0 samples as
            // destination pixel 7.
            const Tap tx = TapAt(flipX ? width - 1 - i : i, width, image.width);
            double sample[4];
            for (int c = 0; c < 4; ++c) {
                double top = channel(upper[tx.first], c) * (1 - tx.weight) + channel(upper[tx.second], c) * tx.weight;
                double bottom =
                    channel(lower[tx.first], c) * (1 - tx.weight) + channel(lower[tx.second], c) * tx.weight;
                // This is the bilinear step. Each row pair is blended by tx.weight, then the two
                // results by ty.weight, for all four channels including alpha.
                sample[c] = top * (1 - ty.weight) + bottom * ty.weight;
            }
            // This is source-over for premultiplied colour. The destination keeps the share the
            // sample leaves uncovered: alpha 64 keeps 191 / 255, about 0.75. Alpha 255 replaces
            // the destination, and alpha 0 leaves it unchanged.
            const double keep = (255 - sample[3]) / 255;
            const uint32_t d = out.Read(px, row);
            uint32_t result = 0;
            for (int c = 0; c < 4; ++c) {
                double value = sample[c] + channel(d, c) * keep;
                // Each channel is rounded and clamped to a byte before packing, so an overshoot
                // cannot spill into the next channel.
                result |= static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)) << (8 * c);
            }
            out.Write(px, row, result);
        }
    });
    return Ok;
}

}  // namespace

// Only version 1 is accepted, and output is optional. Each success registers a new token under the
// lock, so concurrent starts get different values.
Status Gdiplus::GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    if (output) {
        output->NotificationHook = HookNothing;
        output->NotificationUnhook = UnhookNothing;
    }
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    *token = r.nextToken++;
    r.tokens.insert(*token);
    return Ok;
}

// Unknown or repeated tokens are ignored. Disposing images and deleting graphics does not need a
// started session.
void Gdiplus::GdiplusShutdown(ULONG_PTR token)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.tokens.erase(token);
}

GpStatus Gdiplus::DllExports::GdipLoadImageFromStream(IStream* stream, GpImage** image)
{
    // The out pointer is cleared before any other check, so every failure leaves it null.
    if (!image)
        return InvalidParameter;
    *image = nullptr;
    if (!Started())
        return GdiplusNotInitialized;
    if (!stream)
        return InvalidParameter;
    std::vector<uint8_t> bytes;
    // A stream over the size limit is reported as OutOfMemory.
    if (!ReadWhole(stream, &bytes))
        return OutOfMemory;
    auto* loaded = new GpImage;
    Status status = Decode(bytes, loaded);
    if (status != Ok) {
        delete loaded;
        return status;
    }
    // The image is registered only after a successful decode, so a failed load leaves nothing to
    // dispose.
    Remember(loaded);
    *image = loaded;
    return Ok;
}

GpStatus Gdiplus::DllExports::GdipLoadImageFromStreamICM(IStream* stream, GpImage** image)
{
    // The ICM variant loads exactly like the plain one; no colour management is applied.
    return GdipLoadImageFromStream(stream, image);
}

GpStatus Gdiplus::DllExports::GdipDisposeImage(GpImage* image)
{
    // Null, unknown and already-disposed pointers are refused. Only what Forget actually removed
    // is deleted.
    if (!Forget(image))
        return InvalidParameter;
    delete image;
    return Ok;
}

namespace {

// The width and height getters share this helper. The session check comes first, so an unstarted
// library reports GdiplusNotInitialized even for a null image.
GpStatus ImageSize(GpImage* image, UINT* value, bool width)
{
    if (!Started())
        return GdiplusNotInitialized;
    if (!value || !Known(image))
        return InvalidParameter;
    *value = static_cast<UINT>(width ? image->width : image->height);
    return Ok;
}

}  // namespace

GpStatus Gdiplus::DllExports::GdipGetImageWidth(GpImage* image, UINT* width)
{
    return ImageSize(image, width, true);
}

GpStatus Gdiplus::DllExports::GdipGetImageHeight(GpImage* image, UINT* height)
{
    return ImageSize(image, height, false);
}

GpStatus Gdiplus::DllExports::GdipCreateFromHDC(HDC dc, GpGraphics** graphics)
{
    if (!graphics)
        return InvalidParameter;
    *graphics = nullptr;
    if (!Started())
        return GdiplusNotInitialized;
    // The DC must exist at creation. The object stores only its handle.
    if (!FindDc(dc))
        return InvalidParameter;
    auto* made = new GpGraphics{dc};
    Remember(made);
    *graphics = made;
    return Ok;
}

GpStatus Gdiplus::DllExports::GdipDeleteGraphics(GpGraphics* graphics)
{
    if (!Forget(graphics))
        return InvalidParameter;
    delete graphics;
    return Ok;
}

GpStatus Gdiplus::DllExports::GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width,
                                                 INT height)
{
    if (!Started())
        return GdiplusNotInitialized;
    // Negative sizes are refused here. Zero sizes pass, and Draw draws nothing for them.
    if (!Known(graphics) || !Known(image) || width < 0 || height < 0)
        return InvalidParameter;
    return Draw(graphics->dc, *image, x, y, width, height);
}

// The classes over the flat interface.

Image::Image(IStream* stream, BOOL useEmbeddedColorManagement) : nativeImage(nullptr), lastResult(Ok)
{
    // nativeImage stays null when loading fails, so the destructor then disposes nothing.
    lastResult = useEmbeddedColorManagement ? DllExports::GdipLoadImageFromStreamICM(stream, &nativeImage)
                                            : DllExports::GdipLoadImageFromStream(stream, &nativeImage);
}

Image::~Image()
{
    if (nativeImage)
        DllExports::GdipDisposeImage(nativeImage);
}

Image* Image::FromStream(IStream* stream, BOOL useEmbeddedColorManagement)
{
    return new Image(stream, useEmbeddedColorManagement);
}

UINT Image::GetWidth()
{
    UINT width = 0;
    // The result reads as 0 whenever the call fails, for example for an image that never loaded.
    SetStatus(DllExports::GdipGetImageWidth(nativeImage, &width));
    return width;
}

UINT Image::GetHeight()
{
    UINT height = 0;
    SetStatus(DllExports::GdipGetImageHeight(nativeImage, &height));
    return height;
}

Status Image::GetLastStatus() const
{
    return lastResult;
}

Gdiplus::Bitmap* Gdiplus::Bitmap::FromStream(IStream* stream, BOOL useEmbeddedColorManagement)
{
    return new Gdiplus::Bitmap(stream, useEmbeddedColorManagement);
}

Graphics::Graphics(HDC dc)
{
    // native_ is set to null even when creation fails, and the destructor tests it before
    // deleting.
    SetStatus(DllExports::GdipCreateFromHDC(dc, &native_));
}

Graphics::~Graphics()
{
    if (native_)
        DllExports::GdipDeleteGraphics(native_);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height)
{
    // A null Image becomes a null native pointer, which the flat call refuses as InvalidParameter.
    return SetStatus(
        DllExports::GdipDrawImageRectI(native_, image ? image->nativeImage : nullptr, x, y, width, height));
}

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    // This overload draws at the image's own size. A failure while reading the size is returned
    // without drawing.
    UINT width = 0, height = 0;
    GpImage* native = image ? image->nativeImage : nullptr;
    Status status = DllExports::GdipGetImageWidth(native, &width);
    if (status == Ok)
        status = DllExports::GdipGetImageHeight(native, &height);
    if (status != Ok)
        return SetStatus(status);
    return DrawImage(image, x, y, static_cast<INT>(width), static_cast<INT>(height));
}
