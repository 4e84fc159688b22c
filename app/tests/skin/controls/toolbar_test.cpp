// The skinned toolbar over the tests' stand-in: each button's part and
// state (separators, hidden, checked over hot, disabled, split and whole
// drop-down buttons), the parent's custom draw with CDRF_SKIPDEFAULT,
// TBCDRF_NOEDGES and TBCDRF_NOOFFSET, the image list a disabled button's
// picture comes from and its greyed or embossed look, captions in both
// forms, and the tool tips' rectangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/skin/controls/SKSkinObjectToolBar.h"
#include "app/skin/core/SKSkinManager.h"
#include "support/SkinFakeControls.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/bitmap.h"
#include "win/commctrl.h"
#include "win/customdraw.h"
#include "win/sysmetrics.h"
#include "win/tooltip.h"

namespace {

// Part p of "TOOLBAR" in state s is 0x71ppss; the separator's one frame
// is 0x710501.
constexpr uint32_t ToolColour(int part, int state)
{
    return 0x710000u + uint32_t(part) * 0x100u + uint32_t(state);
}
constexpr uint32_t kToolFace = 0x0F0B0A;
constexpr uint32_t kToolText = 0x120B0A;
constexpr uint32_t kToolShadow = 0x140B0A;
constexpr uint32_t kToolHighlight = 0x150B0A;
// The images: normal, hot and disabled lists' image 0.
constexpr COLORREF kToolImage = RGB(0x20, 0x40, 0x00);
constexpr COLORREF kToolHotImage = RGB(0x00, 0x40, 0x80);
constexpr COLORREF kToolDisabledImage = RGB(0x60, 0x00, 0x60);

skintest::SyntheticSkin ToolSkin()
{
    skintest::SyntheticSkin skin;
    skin.ini = "[SysMetrics]\nBtnFace = 15 11 10\nBtnText = 18 11 10\nBtnShadow = 20 11 10\n"
               "BtnHighlight = 21 11 10\n";
    const std::pair<int, const char*> parts[] = {
        {1, "Button"}, {3, "SplitButton"}, {4, "SplitButtonDropDown"}, {5, "Separator"}};
    for (const auto& [part, name] : parts) {
        const int count = part == 5 ? 1 : 6;
        std::vector<uint32_t> colours;
        for (int state = 1; state <= count; ++state)
            colours.push_back(ToolColour(part, state));
        const std::string file = "TOOL" + std::to_string(part) + ".PNG";
        skin.images.push_back(skintest::FlatFrames(file, 8, 8, colours, false));
        skin.ini += std::string("[Toolbar.") + name + "]\nImageFile = " + file +
                    "\nImageLayout = Vertical\nImageCount = " + std::to_string(count) + "\n";
    }
    return skin;
}

LRESULT g_toolPrepaint = 0;
LRESULT g_toolItemPrepaint = 0;
std::vector<std::pair<UINT_PTR, RECT>>* g_toolTipRects = nullptr;

std::optional<LRESULT> ToolParentAnswer(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_NOTIFY)
        return std::nullopt;
    const auto* draw = reinterpret_cast<const NMTBCUSTOMDRAW*>(lParam);
    if (draw->nmcd.hdr.code != NM_CUSTOMDRAW)
        return std::nullopt;
    return draw->nmcd.dwDrawStage == CDDS_PREPAINT ? g_toolPrepaint : g_toolItemPrepaint;
}

// A tool tip window that records the rectangles it is given.
LRESULT CALLBACK ToolTipProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TTM_NEWTOOLRECTW && g_toolTipRects) {
        const auto* tool = reinterpret_cast<const TOOLINFOW*>(lParam);
        g_toolTipRects->emplace_back(tool->uId, tool->rect);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HIMAGELIST SolidImageList(COLORREF colour, UINT flags)
{
    HIMAGELIST list = ImageList_Create(16, 16, flags, 1, 1);
    std::vector<uint32_t> pixels(16 * 16, 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) |
                                              GetBValue(colour));
    HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, pixels.data());
    ImageList_Add(list, bitmap, nullptr);
    DeleteObject(bitmap);
    return list;
}

class SkinToolBar : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(ToolSkin().WriteFolder(folder_).c_str(), L"SYNTH.INI"));
        log.answer = &ToolParentAnswer;
        parent_ = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 200});
        images_ = SolidImageList(kToolImage, ILC_COLOR24 | ILC_MASK);
        hotImages_ = SolidImageList(kToolHotImage, ILC_COLOR24 | ILC_MASK);
        disabledImages_ = SolidImageList(kToolDisabledImage, ILC_COLOR24 | ILC_MASK);
        alphaImages_ = SolidImageList(kToolImage, ILC_COLOR32);
        ImageList_SetBkColor(alphaImages_, CLR_NONE);
        version_ = SKGetSkinManager()->GetCommonControlsVersion();
        SKGetSkinManager()->SetCommonControlsVersion(0x6000A);
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        SKGetSkinManager()->SetCommonControlsVersion(version_);
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        for (HIMAGELIST list : {images_, hotImages_, disabledImages_, alphaImages_})
            ImageList_Destroy(list);
        g_toolPrepaint = g_toolItemPrepaint = 0;
        g_toolTipRects = nullptr;
    }
    // A toolbar of 200 x 26 with buttons of 24 x 22 from y = 2 (index:
    // command id, look): 0: 100 plain; 1: a separator; 2: 101 checked and
    // hot; 3: 102 disabled; 4: 103 hidden; 5: 104 a pressed split button
    // (36 wide); 6: 105 a whole drop-down (36 wide).
    HWND Bar(DWORD style = 0)
    {
        skintest::FakeControl& data = fakes_.emplace_back();
        const struct {
            int id;
            BYTE state, style;
            int left, width;
        } buttons[] = {
            {100, TBSTATE_ENABLED, BTNS_BUTTON, 0, 24},
            {0, TBSTATE_ENABLED, BTNS_SEP, 24, 8},
            {101, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECK, 32, 24},
            {102, 0, BTNS_BUTTON, 56, 24},
            {103, TBSTATE_ENABLED | TBSTATE_HIDDEN, BTNS_BUTTON, 80, 24},
            {104, TBSTATE_ENABLED | TBSTATE_PRESSED, BTNS_DROPDOWN, 104, 36},
            {105, TBSTATE_ENABLED, BTNS_WHOLEDROPDOWN, 140, 36},
        };
        for (const auto& b : buttons) {
            TBBUTTON button{};
            button.iBitmap = b.style == BTNS_SEP ? 0 : 0;
            button.idCommand = b.id;
            button.fsState = b.state;
            button.fsStyle = b.style;
            data.buttons.push_back(button);
            data.buttonRects.push_back(RECT{b.left, 2, b.left + b.width, 24});
            data.buttonTexts.emplace_back();
        }
        data.hotItem = 2;
        data.images = images_;
        data.hotImages = hotImages_;
        data.toolExStyle = TBSTYLE_EX_DRAWDDARROWS;
        HWND bar = skintest::CreateFakeControl(TOOLBARCLASSNAMEW, &data, style, RECT{10, 10, 210, 36}, parent_);
        EXPECT_NE(bar, nullptr);
        return bar;
    }
    skintest::FakeControl& Data(HWND bar)
    {
        return *reinterpret_cast<skintest::FakeControl*>(GetWindowLongPtrW(bar, GWLP_USERDATA));
    }
    static std::unique_ptr<Canvas> Print(HWND bar)
    {
        RECT client{};
        GetClientRect(bar, &client);
        auto canvas = std::make_unique<Canvas>(client.right, client.bottom, 0x5A5A5A);
        SendMessageW(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->dc()), PRF_CLIENT);
        return canvas;
    }

    std::deque<skintest::FakeControl> fakes_;
    TempFolder folder_;
    HWND parent_ = nullptr;
    HIMAGELIST images_ = nullptr, hotImages_ = nullptr, disabledImages_ = nullptr, alphaImages_ = nullptr;
    DWORD version_ = 0;
};

struct ToolPixel {
    const char* what;
    POINT at;
    uint32_t colour;
};

void ExpectToolPixels(const Canvas& canvas, const std::vector<ToolPixel>& pixels)
{
    for (const ToolPixel& p : pixels)
        EXPECT_EQ(canvas.at(p.at.x, p.at.y) & 0xFFFFFF, p.colour) << p.what;
}

// Images lie at the button's left + 2 (the edge) + (20 - 16) / 2 and its
// top + 2 + (6 - 4) / 2: (4, 5) for the first button.
TEST_F(SkinToolBar, ButtonsPartsAndStates)
{
    HWND bar = Bar();
    ASSERT_NE(dynamic_cast<CSKSkinObjectToolBar*>(SKGetSkinManager()->FindSkinObject(bar)), nullptr);
    ExpectToolPixels(*Print(bar), {
                                      {"plain button, normal", {1, 3}, ToolColour(1, 1)},
                                      {"its image from the normal list", {12, 13}, 0x204000},
                                      {"separator's part", {28, 12}, ToolColour(5, 1)},
                                      {"a hot checked button is CHECKED", {33, 3}, ToolColour(1, 5)},
                                      {"checked: the hot list, moved by one", {37, 6}, 0x004080},
                                      {"checked: not at the unmoved corner", {36, 5}, ToolColour(1, 5)},
                                      {"disabled", {57, 3}, ToolColour(1, 4)},
                                      {"hidden: the face", {82, 3}, kToolFace},
                                      {"split button, pressed", {105, 3}, ToolColour(3, 3)},
                                      {"its drop-down part, 13 wide", {128, 3}, ToolColour(4, 3)},
                                      {"left of the drop-down part", {126, 3}, ToolColour(3, 3)},
                                      {"whole drop-down: one button part", {170, 3}, ToolColour(1, 1)},
                                      {"its arrow's base", {170, 12}, kToolText},
                                      {"its arrow's point", {170, 14}, kToolText},
                                      {"below the buttons", {100, 25}, kToolFace},
                                  });
    // The class's system-colour brush stands for the skin's face while the
    // background is erased, and is given back.
    Canvas erased(200, 26, 0x5A5A5A);
    SendMessageW(bar, WM_ERASEBKGND, reinterpret_cast<WPARAM>(erased.dc()), 0);
    EXPECT_EQ(erased.at(100, 12) & 0xFFFFFF, kToolFace);
    EXPECT_EQ(GetClassLongPtrW(bar, GCLP_HBRBACKGROUND), ULONG_PTR(COLOR_BTNFACE + 1));
}

// The parent's answers: CDRF_SKIPDEFAULT to the pre-paint leaves the plain
// face; TBCDRF_NOEDGES leaves out the background but not the image;
// TBCDRF_NOOFFSET keeps a checked image in place.
TEST_F(SkinToolBar, CustomDrawAnswers)
{
    struct Case {
        const char* name;
        LRESULT prepaint, item;
        std::vector<ToolPixel> pixels;
    };
    const Case cases[] = {
        {"skip default", CDRF_SKIPDEFAULT, 0, {{"plain", {1, 3}, kToolFace}, {"checked", {33, 3}, kToolFace}}},
        {"no edges", 0, TBCDRF_NOEDGES, {{"no background", {1, 3}, kToolFace}, {"the image", {12, 13}, 0x204000}}},
        {"no offset",
         0,
         TBCDRF_NOOFFSET,
         {{"checked image in place", {36, 5}, 0x004080}, {"its background", {33, 3}, ToolColour(1, 5)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_toolPrepaint = c.prepaint;
        g_toolItemPrepaint = c.item;
        HWND bar = Bar();
        ExpectToolPixels(*Print(bar), c.pixels);
        DestroyWindow(bar);
    }
}

// The disabled button's image (at (60, 5), 16 x 16): from the disabled
// list when there is one; else greyed for an alpha list on common
// controls 6; else embossed: the shape in the shadow colour, and its
// highlight copy one pixel down and right showing past its right edge.
TEST_F(SkinToolBar, DisabledImages)
{
    struct Case {
        const char* name;
        bool disabledList, alphaList;
        DWORD version;
    };
    const Case cases[] = {
        {"disabled list", true, false, 0x6000A},
        {"alpha list greyed", false, true, 0x6000A},
        {"alpha list on 5.80 embossed", false, true, 0x50050},
        {"colour list embossed", false, false, 0x6000A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SKGetSkinManager()->SetCommonControlsVersion(c.version);
        HWND bar = Bar();
        Data(bar).disabledImages = c.disabledList ? disabledImages_ : nullptr;
        if (c.alphaList)
            Data(bar).images = alphaImages_;
        auto canvas = Print(bar);
        const uint32_t centre = canvas->at(68, 13) & 0xFFFFFF;
        if (c.disabledList) {
            EXPECT_EQ(centre, 0x600060u);
        } else if (c.alphaList && c.version >= 0x60000) {
            EXPECT_EQ(centre >> 16, centre & 0xFF) << std::hex << centre;
            EXPECT_EQ((centre >> 8) & 0xFF, centre & 0xFF) << std::hex << centre;
            EXPECT_NE(centre, ToolColour(1, 4));
        } else {
            EXPECT_EQ(centre, kToolShadow);
            EXPECT_EQ(canvas->at(76, 13) & 0xFFFFFF, kToolHighlight) << "the highlight past the right edge";
            EXPECT_EQ(canvas->at(77, 13) & 0xFFFFFF, ToolColour(1, 4));
        }
        DestroyWindow(bar);
    }
}

// Captions of a list toolbar right of the image, in the text colour or
// the shadow when disabled, from the W form or, for an ANSI window, the A
// form; a caption longer than 255 characters is cut and still drawn.
TEST_F(SkinToolBar, Captions)
{
    struct Case {
        const char* name;
        bool ansi, enabled;
        size_t length;
        uint32_t colour;
    };
    const Case cases[] = {
        {"wide", false, true, 4, kToolText},        {"ANSI", true, true, 4, kToolText},
        {"disabled", false, false, 4, kToolShadow}, {"long", false, true, 300, kToolText},
        {"long ANSI", true, true, 300, kToolText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND bar = Bar(TBSTYLE_LIST);
        skintest::FakeControl& data = Data(bar);
        data.ansi = c.ansi;
        data.buttonTexts[0] = std::wstring(c.length, L'W');
        data.buttonRects[0] = RECT{0, 2, 24 + 60, 24};
        data.buttons[0].fsState = c.enabled ? TBSTATE_ENABLED : 0;
        // The other buttons out of the way.
        for (size_t i = 1; i < data.buttons.size(); ++i)
            data.buttons[i].fsState |= TBSTATE_HIDDEN;
        auto canvas = Print(bar);
        size_t text = 0;
        for (int y = 2; y < 24; ++y)
            for (int x = 24; x < 84; ++x)
                text += (canvas->at(x, y) & 0xFFFFFF) == c.colour;
        EXPECT_GT(text, 0u);
        DestroyWindow(bar);
    }
}

// With TBSTYLE_TOOLTIPS the tool tips learn each shown button's rectangle
// before the paint; separators and hidden buttons are left out.
TEST_F(SkinToolBar, ToolTipRectanglesFirst)
{
    WNDCLASSW probe{};
    probe.lpfnWndProc = &ToolTipProbeProc;
    probe.hInstance = GetModuleHandleW(nullptr);
    probe.lpszClassName = L"SkinToolTipProbe";
    RegisterClassW(&probe);
    HWND tips =
        CreateWindowExW(0, L"SkinToolTipProbe", L"", WS_POPUP, 0, 0, 10, 10, parent_, nullptr, nullptr, nullptr);
    ASSERT_NE(tips, nullptr);
    std::vector<std::pair<UINT_PTR, RECT>> rects;
    g_toolTipRects = &rects;
    for (DWORD style : {DWORD(0), DWORD(TBSTYLE_TOOLTIPS)}) {
        rects.clear();
        HWND bar = Bar(style);
        Data(bar).toolTips = tips;
        Print(bar);
        if (!style) {
            EXPECT_TRUE(rects.empty());
            continue;
        }
        const std::vector<std::pair<UINT_PTR, LONG>> expected{{100, 0}, {101, 32}, {102, 56}, {104, 104}, {105, 140}};
        ASSERT_EQ(rects.size(), expected.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].first, expected[i].first);
            EXPECT_EQ(rects[i].second.left, expected[i].second);
            EXPECT_EQ(rects[i].second.bottom, 24);
        }
    }
    DestroyWindow(tips);
}

}  // namespace
