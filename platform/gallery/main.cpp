// ui-gallery: pages that show what the windowing layer draws.
//   ui-gallery --snapshot <file.png> [--page drawing]
// draws a page into a memory bitmap and saves it as PNG.
#include <cstdio>
#include <cstring>
#include <string>

#include "drawing_page.h"
#include "tessel/png.h"
#include "win/bitmap.h"
#include "win/wtext.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: ui-gallery --snapshot <file.png> [--page drawing]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string snapshot;
    std::string page = "drawing";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc)
            snapshot = argv[++i];
        else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc)
            page = argv[++i];
        else
            return Usage();
    }
    if (snapshot.empty() || page != "drawing")
        return Usage();

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, gallery::kDrawingWidth, gallery::kDrawingHeight);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    gallery::DrawDrawingPage(dc);
    bool saved = tessel::platform::SnapshotPng(dc, tessel::platform::Utf8ToWide(snapshot));
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (!saved) {
        std::fprintf(stderr, "ui-gallery: cannot write %s\n", snapshot.c_str());
        return 1;
    }
    return 0;
}
