// The skin-menus page on a private X server equals its headless snapshot,
// the open popup menu and its submenu included, and so does its skinned
// system menu.
#include <gtest/gtest.h>

#include "testing/x11_screen.h"

TEST(SkinMenusPageOnX11, ShowsAsHeadless)
{
    EXPECT_TRUE(
        ShowsOnX11AsHeadless({.page = "skin-menus", .title = "Tessel gallery: skin-menus", .withWindowsOver = true}));
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "skin-menus",
                                      .options = {"--system-menu"},
                                      .title = "Tessel gallery: skin-menus",
                                      .withWindowsOver = true}));
}
