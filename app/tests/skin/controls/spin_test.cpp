// The skinned up-down control, over the tests' stand-in: zones and their
// middle line, the looks of both arrows (disabled by an empty range or a
// disabled buddy, pressed and slid), and the buddy's border carried on.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/skin/controls/SKSkinObjectSpin.h"
#include "app/skin/core/SKSkinManager.h"
#include "support/SkinFakeControls.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/commctrl.h"
#include "win/module.h"

namespace {

// Part p of "SPIN" in state s is 0xC0ppss.
constexpr uint32_t SpinColour(int part, int state)
{
    // Worked example: SpinColour(2, 4) = 0xC00000 + 0x200 + 4 = 0xC00204, the down arrow's fourth
    // frame; the tests read frame 1 as normal, 2 as hot, 3 as pressed and 4 as disabled.
    return 0xC00000u + uint32_t(part) * 0x100u + uint32_t(state);
}
// The skin's [Edit] BorderColor of 160 0 32, as the canvas reads it back in 0xRRGGBB order.
constexpr uint32_t kSpinEditBorder = 0xA00020;

// Four arrow parts, each an 8 x 8 image of four frames stacked vertically, plus a bordered edit
// skin so that a buddy's border colour can be found around the arrows.
skintest::SyntheticSkin SpinSkin()
{
    skintest::SyntheticSkin skin;
    skin.ini = "[SysMetrics]\nBtnFace = 15 11 10\nWindow = 5 11 10\n[Edit]\nBgType = BorderFill\n"
               "BorderColor = 160 0 32\n";
    const char* names[] = {"Up", "Down", "UpHorz", "DownHorz"};
    for (int part = 1; part <= 4; ++part) {
        std::vector<uint32_t> colours;
        for (int state = 1; state <= 4; ++state)
            colours.push_back(SpinColour(part, state));
        // The files are SPIN1.PNG to SPIN4.PNG; the part number picks both the file and the colour
        // byte, and names[part - 1] picks the section.
        const std::string file = "SPIN" + std::to_string(part) + ".PNG";
        skin.images.push_back(skintest::FlatFrames(file, 8, 8, colours, false));
        skin.ini += std::string("[Spin.") + names[part - 1] + "]\nImageFile = " + file +
                    "\nImageLayout = Vertical\nImageCount = 4\n";
    }
    return skin;
}

// Each test gets the synthetic spin skin, loaded once in SetUp, and a visible 300 x 200 popup as
// the parent of every control it makes.
class SkinSpin : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        comctl_ = LoadLibraryW(L"COMCTL32.DLL");
        ASSERT_NE(comctl_, nullptr);
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(SpinSkin().WriteFolder(folder_).c_str(), L"SYNTH.INI"));
        parent_ = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200});
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        // The guard covers SetUp stopping at its first assertion, which leaves comctl_ null.
        if (comctl_)
            FreeLibrary(comctl_);
    }
    // A stand-in of the data, which the fixture keeps beyond its window.
    HWND Spin(const skintest::FakeUpDown& fixture, DWORD style = 0)
    {
        // A deque keeps earlier elements in place as new ones are added, so the pointer handed to
        // the control stays valid while later controls are made.
        skintest::FakeUpDown* data = &fakes_.emplace_back(fixture);
        // Vertical controls are 16 x 40 and UDS_HORZ ones are 40 x 16, the sizes that the tests'
        // points and Arrows are worked out for.
        const RECT place = (style & UDS_HORZ) ? RECT{100, 10, 140, 26} : RECT{100, 10, 116, 50};
        HWND spin = skintest::CreateFakeUpDown(data, style, place, parent_);
        EXPECT_NE(spin, nullptr);
        return spin;
    }
    CSKSkinObjectSpin* Object(HWND spin)
    {
        return dynamic_cast<CSKSkinObjectSpin*>(SKGetSkinManager()->FindSkinObject(spin));
    }
    // The 0x5A5A5A fill matches no skin colour, so a pixel the control leaves unpainted shows up
    // as a mismatch.
    static std::unique_ptr<Canvas> Print(HWND spin)
    {
        RECT client{};
        GetClientRect(spin, &client);
        auto canvas = std::make_unique<Canvas>(client.right, client.bottom, 0x5A5A5A);
        SendMessageW(spin, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->dc()), PRF_CLIENT);
        return canvas;
    }
    // The up and down arrows' colours of a standing control of 16 x 40.
    static std::pair<uint32_t, uint32_t> Arrows(HWND spin)
    {
        auto canvas = Print(spin);
        // (8, 5) lies on the up arrow in the top half and (8, 35) on the down arrow in the bottom
        // half; the mask drops the top byte before comparing.
        return {canvas->at(8, 5) & 0xFFFFFF, canvas->at(8, 35) & 0xFFFFFF};
    }

    std::deque<skintest::FakeUpDown> fakes_;
    TempFolder folder_;
    HMODULE comctl_ = nullptr;
    HWND parent_ = nullptr;
};

TEST_F(SkinSpin, ZonesAndTheirMiddleLine)
{
    skintest::FakeUpDown data;
    HWND standing = Spin(data);
    HWND lying = Spin(data, UDS_HORZ);
    struct Case {
        HWND spin;
        POINT point;
        int zone;
    };
    // Standing, the up arrow above the middle line is zone 2 and the down arrow below it is zone
    // 1; lying, the left half is 1 and the right half is 2; y = 20 or x = 20 is the middle line,
    // and points outside the control give 0.
    const Case cases[] = {
        {standing, {8, 20}, 0}, {standing, {8, 5}, 2}, {standing, {8, 35}, 1}, {standing, {8, 45}, 0},
        {lying, {20, 8}, 0},    {lying, {5, 8}, 1},    {lying, {35, 8}, 2},    {lying, {-1, 8}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(Object(c.spin)->SpinHitTest(c.point), c.zone);
    }
    SendMessageW(standing, WM_MOUSEMOVE, 0, MAKELPARAM(8, 20));
    EXPECT_EQ(Object(standing)->GetHotZone(), 0) << "no tracking on the middle line";
}

TEST_F(SkinSpin, ArrowLooks)
{
    struct Case {
        const char* name;
        int low, high;
        bool buddyEnabled;
        std::vector<POINT> moves;  // mouse moves; a press after the first
        uint32_t up, down;
    };
    // An empty range and a disabled buddy both put frame 4 on both arrows; a press on the up arrow
    // followed by a move onto the down arrow leaves up hot (frame 2), not pressed, and down
    // normal.
    const Case cases[] = {
        {"normal", 0, 10, true, {}, SpinColour(1, 1), SpinColour(2, 1)},
        {"empty range", 5, 5, true, {}, SpinColour(1, 4), SpinColour(2, 4)},
        {"disabled buddy", 0, 10, false, {}, SpinColour(1, 4), SpinColour(2, 4)},
        {"hot up", 0, 10, true, {{8, 5}}, SpinColour(1, 2), SpinColour(2, 1)},
        {"up pressed", 0, 10, true, {{8, 5}, {8, 5}}, SpinColour(1, 3), SpinColour(2, 1)},
        {"up pressed, slid to down", 0, 10, true, {{8, 5}, {8, 35}}, SpinColour(1, 2), SpinColour(2, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND buddy = CreateWindowExW(0, WC_EDITW, L"1", WS_CHILD | WS_VISIBLE, 10, 10, 90, 40, parent_, nullptr,
                                     nullptr, nullptr);
        EnableWindow(buddy, c.buddyEnabled);
        skintest::FakeUpDown data;
        data.buddy = buddy;
        data.low = c.low;
        data.high = c.high;
        HWND spin = Spin(data);
        // The press follows the first move only when more moves come, so a single move gives hover
        // alone, and two moves give hover, press, then the second move.
        for (size_t i = 0; i < c.moves.size(); ++i) {
            SendMessageW(spin, WM_MOUSEMOVE, 0, MAKELPARAM(c.moves[i].x, c.moves[i].y));
            if (i == 0 && c.moves.size() > 1)
                SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.moves[i].x, c.moves[i].y));
        }
        EXPECT_EQ(Arrows(spin), std::make_pair(c.up, c.down));
        DestroyWindow(spin);
        DestroyWindow(buddy);
    }
}

// Beside an edit with a client edge, aligned right: the edit's border runs
// on around the arrows, open on the edit's side.
TEST_F(SkinSpin, BuddysBorderCarriedOn)
{
    HWND buddy = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"1", WS_CHILD | WS_VISIBLE, 10, 10, 90, 40, parent_,
                                 nullptr, nullptr, nullptr);
    skintest::FakeUpDown data;
    data.buddy = buddy;
    HWND spin = Spin(data, UDS_ALIGNRIGHT);
    auto canvas = Print(spin);
    // (15, 20) is on the right column and (8, 0) and (8, 39) are on the top and bottom rows of the
    // 16 x 40 control; all three take the edit's border colour.
    EXPECT_EQ(canvas->at(15, 20) & 0xFFFFFF, kSpinEditBorder);
    EXPECT_EQ(canvas->at(8, 0) & 0xFFFFFF, kSpinEditBorder);
    EXPECT_EQ(canvas->at(8, 39) & 0xFFFFFF, kSpinEditBorder);
    EXPECT_EQ(canvas->at(0, 5) & 0xFFFFFF, SpinColour(1, 1)) << "open towards the edit: the arrows reach it";
    EXPECT_EQ(canvas->at(0, 35) & 0xFFFFFF, SpinColour(2, 1));
}

}  // namespace
