// The skin-dialog page on a private X server equals its headless snapshot.
#include <gtest/gtest.h>

#include "testing/x11_screen.h"

TEST(SkinDialogPageOnX11, ShowsAsHeadless)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "skin-dialog"}));
}
