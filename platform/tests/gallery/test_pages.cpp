// ui-gallery pages of a folder other than the layer's gallery, for the test
// host ui-gallery-test: a draw page, a page that loads a library as a
// program does and reads resources of its own, one whose library is not
// there, and a draw and a run page with options of their own.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gallery_page.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/userdraw.h"
#include "win/wtext.h"

namespace {

// A blue page with a white square at (8, 8).
void DrawProbe(HDC dc, const gallery::PageContext&)
{
    RECT all{0, 0, 64, 48};
    HBRUSH blue = CreateSolidBrush(RGB(30, 80, 200));
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    RECT square{8, 8, 24, 24};
    FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

// "answer <the library's answer>" and "string 1 <its text>".
int RunProbeLibrary(const gallery::PageContext& context)
{
    using Answer = int (*)();
    auto answer =
        reinterpret_cast<Answer>(reinterpret_cast<void (*)()>(GetProcAddress(context.library, "TesselTestModAnswer")));
    wchar_t text[64] = {};
    LoadStringW(context.resources, 1, text, 64);
    std::printf("answer %d\nstring 1 %s\n", answer ? answer() : -1, tessel::platform::WideToUtf8(text).c_str());
    return 0;
}

// "--colour RRGGBB": six hexadecimal digits; its colour in *color.
bool ColourOption(const std::vector<std::string>& options, COLORREF* color)
{
    if (options.size() != 2 || options[0] != "--colour" || options[1].size() != 6 ||
        options[1].find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    const unsigned long rgb = std::strtoul(options[1].c_str(), nullptr, 16);
    *color = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}

// The whole page in the colour of --colour, white without it.
void DrawOptionsProbe(HDC dc, const gallery::PageContext& context)
{
    COLORREF color = RGB(255, 255, 255);
    ColourOption(context.options, &color);
    RECT all{0, 0, 32, 16};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
}

// "options" and the page's options, one line; --refuse is refused.
int RunEchoProbe(const gallery::PageContext& context)
{
    std::string line = "options";
    for (const std::string& option : context.options) {
        if (option == "--refuse")
            return gallery::kPageUsage;
        line += " " + option;
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

const gallery::PageRegistrar kProbe({
    .name = "probe",
    .about = "a blue page with a white square",
    .snapshot = {64, 48},
    .draw = DrawProbe,
});

const gallery::PageRegistrar kProbeLibrary({
    .name = "probe-library",
    .about = "the answer of a library loaded for the page, and a string of the page's resources",
    .run = RunProbeLibrary,
    .resources = TESSEL_GALLERY_RESOURCES,
    .library = L"TesselTestMod.dll",
});

const gallery::PageRegistrar kProbeMissing({
    .name = "probe-missing",
    .about = "a page whose library is not there",
    .run =
        [](const gallery::PageContext&) {
            std::printf("ran\n");
            return 0;
        },
    .library = L"TesselNoSuchLibrary.dll",
});

const gallery::PageRegistrar kProbeOptions({
    .name = "probe-options",
    .about = "a page in the colour its option gives",
    .snapshot = {32, 16},
    .draw = DrawOptionsProbe,
    .usage = "[--colour RRGGBB]",
    .takes =
        [](const std::vector<std::string>& options) {
            COLORREF color;
            return ColourOption(options, &color);
        },
});

const gallery::PageRegistrar kProbeEcho({
    .name = "probe-echo",
    .about = "prints the options it was given",
    .run = RunEchoProbe,
    .usage = "[anything but --refuse]...",
});

}  // namespace
