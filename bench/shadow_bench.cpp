// The markup drawer's soft shadow (CDrawManager::DrawShadow with the
// gradient flag) over 512 x 512 pixels with a blur of 3 and of 63, timed in
// one run: the blur takes running sums, so the ratio of the two should stay
// near 1 whatever the kernel. Built, not run by ctest.
// Usage: htmlview_shadow_bench [rounds, default 20]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/htmlview/DrawManager.h"
#include "win/userdraw.h"

namespace {

constexpr int kSide = 512;

// A 32-bit section selected into a memory DC of its own, filled with a colour.
struct Surface {
    explicit Surface(COLORREF color)
    {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kSide, kSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
        Fill(RECT{0, 0, kSide, kSide}, color);
    }
    ~Surface()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    void Fill(const RECT& rect, COLORREF color)
    {
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
};

// The best time of rounds shadows of one blur, in milliseconds.
double Best(CDrawManager& draw, HBITMAP mask, int blur, int rounds)
{
    Surface target(RGB(240, 240, 240));
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        draw.DrawShadow(target.dc, 0, 0, kSide, kSide, mask, TRUE, blur, blur);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // The mask: a shape in the shadow's colour on white.
    Surface mask(RGB(255, 255, 255));
    mask.Fill(RECT{64, 64, 448, 448}, RGB(80, 80, 80));
    SelectObject(mask.dc, mask.previous);  // the mask goes into DrawShadow's own DC
    CDrawManager draw;
    const double small = Best(draw, mask.bitmap, 3, rounds);
    const double large = Best(draw, mask.bitmap, 63, rounds);
    mask.previous = SelectObject(mask.dc, mask.bitmap);
    std::printf("DrawShadow %dx%d, gradient, best of %d: blur 3 %.2f ms, blur 63 %.2f ms, ratio %.2f\n", kSide, kSide,
                rounds, small, large, large / small);
    return 0;
}
