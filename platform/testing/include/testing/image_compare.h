// Comparing what GDI drew with a checked-in PNG picture.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "win/bitmap.h"

// Compares the area of the bitmap with the same area of the PNG file: each
// pixel's colour (alpha left out) may differ by tolerance in each channel,
// and at most allowedMismatches pixels may differ by more. On failure the
// bitmap and a difference picture (differing pixels red, the rest pale) are
// written beside the test program, in image-failures/<name>-actual.png and
// <name>-difference.png, and the message names them.
::testing::AssertionResult MatchesPng(HBITMAP bitmap, const std::string& pngPath, const RECT& area,
                                      const std::string& name, int tolerance = 0, int allowedMismatches = 0);
