// The toolkit's gallery pages on a private X server equal their headless snapshots.
#include <gtest/gtest.h>

#include "testing/x11_screen.h"

TEST(SkinColorsPageOnX11, ShowsAsHeadless)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "skin-colors"}));
}

TEST(SkinImagesPageOnX11, ShowsAsHeadless)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "skin-images"}));
}

TEST(SkinImageManagerPageOnX11, ShowsAsHeadless)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "image-manager"}));
}

TEST(SkinXmlResourcesPageOnX11, ShowsAsHeadless)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "xml-resources", .title = "Drucker aktualisieren"}));
}
