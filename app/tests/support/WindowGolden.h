// A window's picture against a golden picture of the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tessel/ui.h"

// The window as it shows, frame included, against the golden picture
// <name>.png of the folder. With TESSEL_WRITE_GOLDENS=1 in the environment
// the picture is written as the golden first (after an intended change; look
// at it before committing).
::testing::AssertionResult WindowLooksLike(HWND window, const std::string& folder, const std::string& name,
                                           int tolerance = 0, int mismatches = 0);
