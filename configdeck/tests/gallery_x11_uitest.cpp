// The configdeck page of ui-gallery on a private X server: the sheet's X
// window shows what the headless run saves, for the sheet of both pages and
// for the right-to-left sheet of one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sim/harness/TempRegistry.h"
#include "testing/x11_screen.h"

namespace {

TEST(ConfigDeckOnX11, TheSheetShowsAsHeadless)
{
    // The page's SNMP settings are those of a registry of the test's own.
    tessel::harness::TempRegistry registry;
    setenv("TESSEL_REGISTRY", registry.Path().c_str(), 1);
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "configdeck", .title = "Network Settings"}));
    EXPECT_TRUE(ShowsOnX11AsHeadless(
        {.page = "configdeck", .options = {"--mode", "6", "--lang", "AB"}, .title = "Network Settings"}));
    unsetenv("TESSEL_REGISTRY");
}

}  // namespace
