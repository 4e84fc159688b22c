#include <gtest/gtest.h>

#include "testing/x11_screen.h"

// The effects page's X window on a private X server equals its headless snapshot.
TEST(HtmlviewOnX11, EffectsPage)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "effects"}));
}
