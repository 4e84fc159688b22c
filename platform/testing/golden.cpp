/*
 * Checks a picture or window snapshot against the golden PNG folder/name.png. With
 * TESSEL_WRITE_GOLDENS set to 1, the golden is first written from the picture, so the check then
 * compares against it. Without a golden, the picture is saved under image-failures in the program
 * folder and the check fails.
 */
#include "testing/golden.h"

#include <cstdlib>
#include <filesystem>

#include "tessel/png.h"
#include "tessel/ui.h"
#include "testing/image_compare.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/wtext.h"

namespace tp = tessel::platform;

bool WritingGoldens()
{
    const char* write = getenv("TESSEL_WRITE_GOLDENS");
    // Only the exact value "1" turns on golden writing.
    return write && std::string(write) == "1";
}

::testing::AssertionResult PictureLooksLike(HBITMAP picture, const std::string& folder, const std::string& name,
                                            int tolerance, int mismatches)
{
    BITMAP size{};
    if (!picture || !GetObjectW(picture, sizeof(size), &size))
        return ::testing::AssertionFailure() << "no picture of " << name;
    const std::string golden = folder + "/" + name + ".png";
    if (WritingGoldens())
        tp::WritePng(picture, tp::Utf8ToWide(golden));
    if (!std::filesystem::exists(golden)) {
        const std::string failures = tp::WideToUtf8(tp::ProgramFolder()) + "image-failures";
        std::filesystem::create_directories(failures);
        const std::string actual = failures + "/" + name + "-actual.png";
        tp::WritePng(picture, tp::Utf8ToWide(actual));
        return ::testing::AssertionFailure() << "no golden " << golden << "; the picture is " << actual;
    }
    // The whole picture counts in the comparison.
    return MatchesPng(picture, golden, RECT{0, 0, size.bmWidth, size.bmHeight}, name, tolerance, mismatches);
}

::testing::AssertionResult WindowLooksLike(HWND window, const std::string& folder, const std::string& name,
                                           int tolerance, int mismatches)
{
    // With no window, the whole screen is taken. The snapshot is deleted once it has been
    // compared.
    HBITMAP shot = window ? tp::SnapshotWindow(window, true) : tp::SnapshotScreen();
    if (!shot)
        return ::testing::AssertionFailure() << "no snapshot of " << name;
    auto result = PictureLooksLike(shot, folder, name, tolerance, mismatches);
    DeleteObject(shot);
    return result;
}
