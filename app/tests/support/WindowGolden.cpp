/*
 * Snapshots a window, frame included, and compares it with <folder>/<name>.png. With the write
 * switch on, the golden is rewritten from the window first. The snapshot bitmap is freed before
 * the comparison's result is returned.
 */
#include "support/WindowGolden.h"

#include <cstdlib>

#include "tessel/gdi.h"
#include "testing/image_compare.h"
#include "win/wtext.h"

namespace tp = tessel::platform;

::testing::AssertionResult WindowLooksLike(HWND window, const std::string& folder, const std::string& name,
                                           int tolerance, int mismatches)
{
    const std::string golden = folder + "/" + name + ".png";
    // Saving happens before the snapshot, so in write mode the comparison runs against the picture
    // just written.
    if (const char* write = getenv("TESSEL_WRITE_GOLDENS"); write && std::string(write) == "1")
        tp::SaveWindowPng(window, tp::Utf8ToWide(golden), true);
    HBITMAP shot = tp::SnapshotWindow(window, true);
    if (!shot)
        return ::testing::AssertionFailure() << "no snapshot of " << name;
    // The bitmap's own width and height set the compared rectangle.
    BITMAP info{};
    GetObjectW(shot, sizeof info, &info);
    auto result = MatchesPng(shot, golden, RECT{0, 0, info.bmWidth, info.bmHeight}, name, tolerance, mismatches);
    DeleteObject(shot);
    return result;
}
