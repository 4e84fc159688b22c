// The markup drawer's two passes over a wizard-style paragraph of about
// 4 KB (fonts, colours, bold and italic runs, breaks, a rule and a link),
// wrapped at 460 pixels in the real font, against DrawTextW of the same
// plain text with word breaks, in one run: passes per second of each and
// their ratio. Built, not run by ctest.
// Usage: htmlview_markup_bench [seconds per side, default 1]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/htmlview/MarkupDrawer.h"
#include "win/userdraw.h"

namespace {

constexpr int kWidth = 460, kHeight = 2000;

std::wstring Paragraph(bool markup)
{
    std::wstring text;
    int i = 0;
    while (text.size() < 4096) {
        const std::wstring n = std::to_wstring(i++);
        if (markup)
            text += L"<b>Step " + n +
                    L".</b> The <font color=#2060C0>printer</font> receives its <i>new firmware</i> "
                    L"and restarts; keep it <u>switched on</u> until the wizard says so. "
                    L"<a href=\"https://example.invalid/help\">Help</a><br>";
        else
            text += L"Step " + n +
                    L". The printer receives its new firmware "
                    L"and restarts; keep it switched on until the wizard says so. "
                    L"Help\n";
    }
    return text;
}

// How many times fn runs in the given time.
template <class Fn> double PerSecond(double seconds, Fn fn)
{
    const auto start = std::chrono::steady_clock::now();
    long count = 0;
    std::chrono::duration<double> took{};
    do {
        fn();
        ++count;
        took = std::chrono::steady_clock::now() - start;
    } while (took.count() < seconds);
    return count / took.count();
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 1.0;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, kWidth, kHeight);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const std::wstring markup = Paragraph(true), plain = Paragraph(false);

    CMarkupDrawer drawer;
    drawer.SetWrapWidth(kWidth);
    const double markupRate = PerSecond(seconds, [&] {
        const SIZE size = drawer.MeasureMarkup(dc, markup);
        drawer.RenderMarkup(dc, RECT{0, 0, size.cx, size.cy});
    });

    HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Segoe UI");
    HGDIOBJ previousFont = SelectObject(dc, font);
    const double plainRate = PerSecond(seconds, [&] {
        RECT rect{0, 0, kWidth, kHeight};
        DrawTextW(dc, plain.c_str(), static_cast<int>(plain.size()), &rect, DT_WORDBREAK);
    });
    SelectObject(dc, previousFont);
    DeleteObject(font);

    std::printf("markup %zu characters, wrapped at %d: measure and render %.1f per second; DrawTextW of the plain "
                "text (%zu characters) %.1f per second; ratio %.2f\n",
                markup.size(), kWidth, markupRate, plain.size(), plainRate, plainRate / markupRate);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
}
