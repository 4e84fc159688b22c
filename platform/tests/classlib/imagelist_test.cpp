/*
 * Exercises the class library's image list wrapper from start to end: a two-image strip with a
 * green mask colour is added to a CImageList, one image is drawn whole and in part onto a white
 * canvas, and an icon is taken from it. It then checks that the list is destroyed with its object,
 * while a handle attached and detached again stays the caller's to destroy.
 */
#include <gtest/gtest.h>

#include "tessel/gdi.h"
#include "testing/canvas.h"
#include "win/classlib/classlib.h"

// The check boxes of the device list: a strip of 14 x 14 images on a green
// mask colour, drawn through the class library's objects.
TEST(ClassImageList, MakesAddsDrawsAndDestroysItsList)
{
    // A 28 x 14 strip holds two 14 x 14 images; the black box at x 17 to 24 sits at x 3 to 10
    // inside the second image.
    Canvas strip(28, 14, 0x0000FF00);
    for (int y = 3; y < 11; ++y)
        for (int x = 17; x < 25; ++x)
            strip.at(x, y) = 0x00000000;  // the second image: a black box on green
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(tessel::platform::DuplicateBitmap(strip.bitmap())));

    HIMAGELIST handle;
    {
        CImageList images;
        ASSERT_TRUE(images.Create(14, 14, ILC_COLOR24 | ILC_MASK, 4, 1));
        EXPECT_FALSE(images.Create(14, 14, ILC_COLOR24, 1, 1)) << "holds one already";
        // Add returns the index of its first new image, 0, and cuts the 28-pixel strip into two
        // images.
        EXPECT_EQ(images.Add(&bitmap, RGB(0, 255, 0)), 0);
        EXPECT_EQ(images.GetImageCount(), 2);
        handle = images;

        Canvas canvas(20, 20, 0x00FFFFFF);
        CDC dc;
        dc.Attach(canvas.dc());
        ASSERT_TRUE(images.Draw(&dc, 1, CPoint(3, 3), ILD_NORMAL));
        // A 2 x 2 part taken from (3, 3) of image 1 lands at (0, 0), so canvas (1, 1) shows image
        // pixel (4, 4), black, while (2, 2) lies outside the part and stays white.
        ASSERT_TRUE(images.DrawIndirect(&dc, 1, CPoint(0, 0), CSize(2, 2), CPoint(3, 3), ILD_NORMAL));
        dc.Detach();
        EXPECT_EQ(canvas.at(3, 3) & 0xFFFFFF, 0xFFFFFFu) << "the mask colour is transparent";
        EXPECT_EQ(canvas.at(6, 6) & 0xFFFFFF, 0u);
        EXPECT_EQ(canvas.at(1, 1) & 0xFFFFFF, 0u) << "part of the image from (3, 3)";
        EXPECT_EQ(canvas.at(2, 2) & 0xFFFFFF, 0xFFFFFFu);

        HICON icon = images.ExtractIcon(1);
        EXPECT_NE(icon, nullptr);
        DestroyIcon(icon);
    }
    EXPECT_EQ(ImageList_GetImageCount(handle), 0) << "destroyed with its object";

    CImageList adopted;
    HIMAGELIST made = ImageList_Create(4, 4, ILC_COLOR32, 1, 1);
    ASSERT_TRUE(adopted.Attach(made));
    EXPECT_EQ(adopted.Detach(), made);
    EXPECT_FALSE(adopted.DeleteImageList());
    EXPECT_TRUE(ImageList_Destroy(made));
}
