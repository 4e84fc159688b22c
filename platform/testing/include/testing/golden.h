// Pictures against the golden pictures of the tests, the one comparison of
// every page test: the whole picture against <folder>/<name>.png with
// MatchesPng (exact unless a tolerance is given). With TESSEL_WRITE_GOLDENS=1
// in the environment the picture is written as the golden first (after an
// intended change; look at it before committing it). Without a golden the
// picture goes to image-failures/ beside the test program, as a differing
// one does, and the message names it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "win/bitmap.h"
#include "win/window.h"

// Whether TESSEL_WRITE_GOLDENS=1 asks for the goldens to be written.
bool WritingGoldens();

// The picture against <folder>/<name>.png.
::testing::AssertionResult PictureLooksLike(HBITMAP picture, const std::string& folder, const std::string& name,
                                            int tolerance = 0, int mismatches = 0);
// The window as it shows, frame included (the whole screen for a null
// window), against <folder>/<name>.png.
::testing::AssertionResult WindowLooksLike(HWND window, const std::string& folder, const std::string& name,
                                           int tolerance = 0, int mismatches = 0);

#ifdef TESSEL_GOLDEN_DIR
// The same against the goldens of the test program (tessel_goldens).
inline ::testing::AssertionResult PictureLooksLike(HBITMAP picture, const std::string& name, int tolerance = 0,
                                                   int mismatches = 0)
{
    return PictureLooksLike(picture, TESSEL_GOLDEN_DIR, name, tolerance, mismatches);
}
inline ::testing::AssertionResult WindowLooksLike(HWND window, const std::string& name, int tolerance = 0,
                                                  int mismatches = 0)
{
    return WindowLooksLike(window, TESSEL_GOLDEN_DIR, name, tolerance, mismatches);
}
#endif
