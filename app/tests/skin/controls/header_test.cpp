// The skinned header: pressed only on an item, hot by item index and items
// in display order, owner-drawn items through the parent, image and sort
// arrow, the background right of the last item and the filter bar's row.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/skin/controls/SKSkinObjectHeader.h"
#include "app/skin/core/SKSkinManager.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/bitmap.h"
#include "win/controls.h"
#include "win/header.h"
#include "win/imagelist.h"
#include "win/module.h"

namespace {

// Tests how a skinned header paints and tracks its state. It prints the header's client area onto
// a 200 x 24 canvas and reads pixels against the flat colours of a small skin built in code. The
// fixture's parent answers WM_DRAWITEM for owner-drawn items according to g_headerOwnerAnswer.
// Header builds three 60-pixel items in any formats, Object fetches the skin object for checks of
// its pressed and hot state, and Shows scans a band of columns for a colour.
constexpr uint32_t kHeaderBackground = 0x900000;
// Pixel colour of frame `state` of the item image, with frames counted from 1: 1 normal, 2 hot, 3
// pressed, as the tests read them.
constexpr uint32_t HeaderItemColour(int state)
{
    return 0x900100u + uint32_t(state);
}
constexpr uint32_t kHeaderShadow = 0x100B0A;  // the skin's BtnShadow: the sort arrow
// The fill the parent paints into an owner-drawn item: RGB(0x0A, 0x0B, 0x0C) read back from the
// canvas.
constexpr uint32_t kHeaderOwnerFill = 0x0A0B0C;

skintest::SyntheticSkin HeaderSkin()
{
    skintest::SyntheticSkin skin;
    skin.ini = "[SysMetrics]\nBtnFace = 15 11 10\nBtnShadow = 16 11 10\nBtnText = 18 11 10\n";
    skin.images.push_back(skintest::FlatFrames("HEADERBACK.PNG", 8, 8, {kHeaderBackground}, false));
    skin.images.push_back(skintest::FlatFrames("HEADERITEM.PNG", 8, 8,
                                               {HeaderItemColour(1), HeaderItemColour(2), HeaderItemColour(3)}, false));
    skin.ini += "[Header]\nImageFile = HEADERBACK.PNG\n"
                "[Header.HeaderItem]\nImageFile = HEADERITEM.PNG\nImageCount = 3\nImageLayout = Vertical\n";
    return skin;
}

// The parent paints an owner-drawn item when it answers TRUE.
LRESULT g_headerOwnerAnswer = 0;

// Answers only WM_DRAWITEM coming from a header. With an answer of 0 it paints nothing and returns
// 0, so the skin must draw the item itself; otherwise it fills the item's rectangle and returns
// the answer.
std::optional<LRESULT> HeaderParentAnswer(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_DRAWITEM)
        return std::nullopt;
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item->CtlType != ODT_HEADER)
        return std::nullopt;
    if (!g_headerOwnerAnswer)
        return 0;
    HBRUSH brush = CreateSolidBrush(RGB(0x0A, 0x0B, 0x0C));
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
    return g_headerOwnerAnswer;
}

class SkinHeader : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        comctl_ = LoadLibraryW(L"COMCTL32.DLL");
        ASSERT_NE(comctl_, nullptr);
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(HeaderSkin().WriteFolder(folder_).c_str(), L"SYNTH.INI"));
        log.answer = &HeaderParentAnswer;
        parent_ = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200});
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        if (comctl_)
            FreeLibrary(comctl_);
    }
    // A header of 200 x 24 with items of 60 pixels, "A", "B", "C", each of
    // the format given.
    HWND Header(DWORD style = 0, const std::vector<int>& formats = {HDF_LEFT, HDF_LEFT, HDF_LEFT})
    {
        // Items are inserted in order at index i, taking the names cyclically (i % 3). Every item
        // has image 0, but only a format with HDF_IMAGE shows it.
        HWND header = CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 24, parent_,
                                      reinterpret_cast<HMENU>(7), nullptr, nullptr);
        EXPECT_NE(header, nullptr);
        // Attached by class name only when the manager has not already attached an object, so
        // there is never a second one.
        if (!SKGetSkinManager()->FindSkinObject(header))
            SKGetSkinManager()->AttachSkinObject(header, WC_HEADERW, nullptr, FALSE);
        const wchar_t* names[] = {L"A", L"B", L"C"};
        for (size_t i = 0; i < formats.size(); ++i) {
            HDITEMW item{};
            item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_IMAGE;
            item.cxy = 60;
            item.pszText = const_cast<wchar_t*>(names[i % 3]);
            item.fmt = formats[i] | HDF_STRING;
            item.iImage = 0;
            SendMessageW(header, HDM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
        return header;
    }
    CSKSkinObjectHeader* Object(HWND header)
    {
        CSKSkinObject* object = SKGetSkinManager()->FindSkinObject(header);
        // Uses the object's runtime class check, so a different kind of skin object gives null
        // rather than a wrong cast.
        return object && object->IsKindOf(RUNTIME_CLASS(CSKSkinObjectHeader))
                   ? static_cast<CSKSkinObjectHeader*>(object)
                   : nullptr;
    }
    static std::unique_ptr<Canvas> Print(HWND header)
    {
        // The canvas matches the header's size and starts at 0x5A5A5A, so any pixel the header
        // leaves unpainted stays that grey.
        auto canvas = std::make_unique<Canvas>(200, 24, 0x5A5A5A);
        SendMessageW(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->dc()), PRF_CLIENT);
        return canvas;
    }
    static bool Shows(const Canvas& canvas, uint32_t colour, int fromX, int toX)
    {
        // Scans every row of columns fromX up to but not including toX; 0 to 60 is the whole first
        // item.
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = fromX; x < toX; ++x)
                if ((canvas.at(x, y) & 0xFFFFFF) == colour)
                    return true;
        return false;
    }

    TempFolder folder_;
    HMODULE comctl_ = nullptr;
    HWND parent_ = nullptr;
};

TEST_F(SkinHeader, PressedOnlyOnAnItem)
{
    HWND header = Header();
    CSKSkinObjectHeader* object = Object(header);
    ASSERT_NE(object, nullptr);
    // x 60 is the boundary between item 0 (x 0 to 59) and item 1, so a press there must not count
    // as a press on an item.
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 10));
    EXPECT_FALSE(object->IsPressed()) << "on the divider";
    SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(60, 10));
    // Moving onto item 0 first makes it hot, so after release it shows the hot frame rather than
    // the normal one.
    SendMessageW(header, WM_MOUSEMOVE, 0, MAKELPARAM(30, 10));
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 10));
    EXPECT_TRUE(object->IsPressed());
    EXPECT_EQ(Print(header)->at(3, 3) & 0xFFFFFF, HeaderItemColour(3));
    SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(30, 10));
    EXPECT_FALSE(object->IsPressed());
    EXPECT_EQ(Print(header)->at(3, 3) & 0xFFFFFF, HeaderItemColour(2));
    // Leaving the control clears the hot item to -1.
    SendMessageW(header, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(object->GetHotItem(), -1);
}

// Item 2 shown first: hot follows the item under the mouse by its index.
TEST_F(SkinHeader, DisplayOrderAndHotByIndex)
{
    HWND header = Header();
    HDITEMW order{};
    order.mask = HDI_ORDER;
    order.iOrder = 0;
    // Giving item 2 order 0 shows "C" first; x 10 then lies over index 2, and hot must report that
    // index, not the display position 0.
    SendMessageW(header, HDM_SETITEMW, 2, reinterpret_cast<LPARAM>(&order));
    SendMessageW(header, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(Object(header)->GetHotItem(), 2);
    auto canvas = Print(header);
    EXPECT_EQ(canvas->at(3, 3) & 0xFFFFFF, HeaderItemColour(2));
    // Item 0 now comes second at x 60 to 119, drawn normal. Past the last item's edge at x 180,
    // the class background shows.
    EXPECT_EQ(canvas->at(63, 3) & 0xFFFFFF, HeaderItemColour(1));
    EXPECT_EQ(canvas->at(190, 3) & 0xFFFFFF, kHeaderBackground) << "the class's background right of the last item";
}

TEST_F(SkinHeader, ItemContentByFormat)
{
    HIMAGELIST images = ImageList_Create(8, 8, ILC_COLOR32, 1, 1);
    // The image is plain green, so any 0x00FF00 pixel in the first item can only come from it.
    std::vector<uint32_t> pixels(64, 0xFF00FF00u);
    HBITMAP picture = CreateBitmap(8, 8, 1, 32, pixels.data());
    ImageList_Add(images, picture, nullptr);
    DeleteObject(picture);
    struct Case {
        const char* name;
        int format;
        LRESULT ownerAnswer;
        bool arrow;
        bool owner;
    };
    const Case cases[] = {
        {"sort up shows an arrow", HDF_SORTUP, 0, true, false},
        {"sort down shows an arrow", HDF_SORTDOWN, 0, true, false},
        {"an image with a sort flag shows no arrow", HDF_SORTUP | HDF_IMAGE, 0, false, false},
        {"owner drawn, the parent draws it", HDF_OWNERDRAW, TRUE, false, true},
        {"owner drawn, the parent answers 0: the skin draws", HDF_OWNERDRAW, 0, false, false},
        {"plain", HDF_LEFT, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read by HeaderParentAnswer when the print makes the header send WM_DRAWITEM.
        g_headerOwnerAnswer = c.ownerAnswer;
        HWND header = Header(0, {c.format});
        SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
        auto canvas = Print(header);
        // The sort arrow is drawn in the skin's BtnShadow, so any pixel of that colour within the
        // item counts as an arrow.
        EXPECT_EQ(Shows(*canvas, kHeaderShadow, 0, 60), c.arrow);
        EXPECT_EQ((canvas->at(3, 3) & 0xFFFFFF) == kHeaderOwnerFill, c.owner);
        // The image shows only with HDF_IMAGE, even though every item has image 0 and the list is
        // set.
        EXPECT_EQ(Shows(*canvas, 0x00FF00, 0, 60), (c.format & HDF_IMAGE) != 0);
        DestroyWindow(header);
    }
    ImageList_Destroy(images);
}

// With a filter bar the items take the upper half; the lower half keeps
// what the control painted.
TEST_F(SkinHeader, FilterBarKeepsTheControlsRow)
{
    HWND header = Header(HDS_FILTERBAR);
    auto canvas = Print(header);
    EXPECT_EQ(canvas->at(3, 3) & 0xFFFFFF, HeaderItemColour(1));
    // Row 20 lies in the lower half, which keeps the control's own filter row: neither the item
    // frame nor the canvas grey may show there.
    EXPECT_NE(canvas->at(10, 20) & 0xFFFFFF, HeaderItemColour(1));
    EXPECT_NE(canvas->at(10, 20) & 0xFFFFFF, 0x5A5A5Au) << "the control painted the lower half";
    // Right of the last item the background fills both halves.
    EXPECT_EQ(canvas->at(190, 20) & 0xFFFFFF, kHeaderBackground);
}

}  // namespace
