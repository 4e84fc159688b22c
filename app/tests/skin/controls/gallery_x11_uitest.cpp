// The skin-controls page on a private X server equals its headless snapshot.
#include <gtest/gtest.h>

#include "testing/x11_screen.h"

TEST(SkinControlsPageOnX11, ShowsAsHeadless)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "skin-controls"}));
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "skin-controls", .options = {"--test-font"}}));
}
