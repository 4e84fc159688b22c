// ui-gallery pages of a folder other than the layer's gallery, for the test
// host ui-gallery-test: a draw page, a page that loads a library as a
// program does and reads resources of its own, and one whose library is
// not there.
#include <cstdio>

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

}  // namespace
