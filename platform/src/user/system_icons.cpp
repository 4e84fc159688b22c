// The system's icons (IDI_), drawn by the layer at the system's icon size:
// stop (a red disc with a white cross), question and information (a blue
// disc with a white sign), exclamation (a yellow triangle with a black
// sign), the application's (a window) and the system's own (four panes
// in the system's colours). Shared: DestroyIcon leaves them.
#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

#include "icon_internal.h"
#include "win/error.h"
#include "win/resource.h"
#include "win/sysmetrics.h"

namespace tessel::platform::user {

namespace {

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFD8302C;
constexpr uint32_t kBlue = 0xFF2A6FC9;
constexpr uint32_t kYellow = 0xFFF5C518;
constexpr uint32_t kFrame = 0xFF404040;

// The colour (0xAARRGGBB) of a pixel of an icon of size s, from its centre
// in units of s / 32.
using Shape = std::function<uint32_t(double x, double y)>;

bool InBox(double x, double y, double left, double top, double right, double bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

uint32_t Disc(double x, double y, uint32_t color, const std::function<bool(double, double)>& sign)
{
    double dx = x - 16, dy = y - 16;
    if (dx * dx + dy * dy > 15.5 * 15.5)
        return kClear;
    return sign(x, y) ? kWhite : color;
}

uint32_t Stop(double x, double y)
{
    return Disc(x, y, kRed, [](double px, double py) {
        double dx = px - 16, dy = py - 16;
        return std::abs(dx) < 8 && std::abs(dy) < 8 && (std::abs(dx - dy) < 2.3 || std::abs(dx + dy) < 2.3);
    });
}

uint32_t Information(double x, double y)
{
    return Disc(x, y, kBlue, [](double px, double py) {
        double dx = px - 16, dy = py - 9;
        return dx * dx + dy * dy < 2.3 * 2.3 || InBox(px, py, 14, 13, 18, 25);
    });
}

uint32_t Question(double x, double y)
{
    return Disc(x, y, kBlue, [](double px, double py) {
        return InBox(px, py, 11, 7, 21, 10) || InBox(px, py, 18, 7, 21, 15) || InBox(px, py, 14, 13, 21, 16) ||
               InBox(px, py, 14, 13, 17, 19) || InBox(px, py, 14, 21, 17, 24);
    });
}

uint32_t Exclamation(double x, double y)
{
    // A triangle with its apex at the top centre.
    if (y < 2 || y >= 30 || std::abs(x - 16) > (y - 2) * 15.0 / 28.0)
        return kClear;
    return InBox(x, y, 14.5, 10, 17.5, 21) || InBox(x, y, 14.5, 23, 17.5, 26) ? kBlack : kYellow;
}

uint32_t Application(double x, double y)
{
    if (!InBox(x, y, 2, 4, 30, 28))
        return kClear;
    if (!InBox(x, y, 3, 5, 29, 27))
        return kFrame;
    return y < 9 ? kBlue : kWhite;
}

uint32_t WindowsLogo(double x, double y)
{
    const bool left = InBox(x, y, 4, 4, 15, 15) || InBox(x, y, 4, 17, 15, 28);
    const bool right = InBox(x, y, 17, 4, 28, 15) || InBox(x, y, 17, 17, 28, 28);
    if (!left && !right)
        return kClear;
    if (y < 16)
        return x < 16 ? kRed : 0xFF3FA535;
    return x < 16 ? kBlue : kYellow;
}

HICON Draw(const Shape& shape)
{
    const int size = GetSystemMetrics(SM_CXICON);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    HICON icon = nullptr;
    if (color && mask) {
        auto* pixels = static_cast<uint32_t*>(bits);
        const double unit = 32.0 / size;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                pixels[y * size + x] = shape((x + 0.5) * unit, (y + 0.5) * unit);
        ICONINFO iconInfo{TRUE, 0, 0, mask, color};
        icon = CreateIconIndirect(&iconInfo);
    }
    if (color)
        DeleteObject(color);
    if (mask)
        DeleteObject(mask);
    if (icon)
        ShareIcon(icon);
    return icon;
}

}  // namespace

HICON SystemIcon(LPCWSTR name)
{
    struct Known {
        LPCWSTR name;
        uint32_t (*shape)(double, double);
        HICON icon;
    };
    static std::mutex lock;
    static Known known[] = {
        {IDI_APPLICATION, Application, nullptr}, {IDI_HAND, Stop, nullptr},
        {IDI_QUESTION, Question, nullptr},       {IDI_EXCLAMATION, Exclamation, nullptr},
        {IDI_ASTERISK, Information, nullptr},    {IDI_WINLOGO, WindowsLogo, nullptr},
    };
    std::lock_guard<std::mutex> guard(lock);
    for (Known& k : known) {
        if (k.name == name) {
            if (!k.icon)
                k.icon = Draw(k.shape);
            return k.icon;
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

}  // namespace tessel::platform::user
