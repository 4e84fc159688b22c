#include <gtest/gtest.h>

#include "testing/x11_screen.h"

// The effects page's X window on a private X server equals its headless snapshot.
TEST(HtmlviewOnX11, EffectsPage)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "effects"}));
}

// The markup page: a run page whose window is its picture.
TEST(HtmlviewOnX11, MarkupPage)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "markup"}));
}

// The markup controls' dialog: its frame and client as the headless picture.
TEST(HtmlviewOnX11, MarkupControlsPage)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "markup-controls", .title = "Markup controls"}));
}
