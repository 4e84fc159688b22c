// The search-dialog page of ui-gallery on a private X server: the dialog's X
// window shows what the headless run saves, left to right and right to left,
// in modes 2, 3 and 5, and the SNMP community dialog it opens.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sim/harness/TestNetwork.h"
#include "testing/temp_folder.h"
#include "testing/x11_screen.h"

namespace {

TEST(SearchDialogOnX11, TheDialogShowsAsHeadless)
{
    // The dialog searches as it opens: the gallery (and its X server) run in
    // a network of the test's own.
    std::string why;
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
        GTEST_SKIP() << why;
    // A runtime folder of the test's own: the dialog's modal guard is a named
    // mutex there, and a dialog another test shows at the same moment under
    // the same application name would keep this one from opening.
    TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.Native().c_str(), 1);
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "search-dialog", .title = "Add Device"}));
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "search-dialog", .options = {"--lang", "HB"}, .title = "Add Device"}));
    // The SNMP community dialog over it, once the first search has ended.
    EXPECT_TRUE(
        ShowsOnX11AsHeadless({.page = "search-dialog", .options = {"--snmp-settings"}, .title = "SNMP settings"}));
    // Modes 2 and 3 on option documents without devices: they open at once.
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "search-dialog", .options = {"--mode", "2"}, .title = "Delete Device"}));
    EXPECT_TRUE(ShowsOnX11AsHeadless(
        {.page = "search-dialog", .options = {"--mode", "3"}, .title = "Save profile to printer"}));
    // Update mode on an application's stored list, kept in a data folder of
    // the test's own.
    TempFolder data;
    setenv("XDG_DATA_HOME", data.Native().c_str(), 1);
    EXPECT_TRUE(ShowsOnX11AsHeadless(
        {.page = "search-dialog", .options = {"--mode", "5", "--app", "ORRIN"}, .title = "Select Printer - ORRIN"}));
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
