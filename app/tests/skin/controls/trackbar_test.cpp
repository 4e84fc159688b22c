// The skinned track bar over the tests' stand-in: its geometry (a single
// value, a narrow bar), ticks by frequency, the thumb's looks with disabled
// first, the custom-draw stages kept and not obeyed, and a standing bar
// drawn from the lying geometry.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/skin/controls/SKSkinObjectTrackBar.h"
#include "app/skin/core/SKSkinManager.h"
#include "support/SkinFakeControls.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/commctrl.h"
#include "win/customdraw.h"
#include "win/globalmem.h"

namespace {

// Part p of "TRACKBAR" in state s is 0xD0ppss; the ticks are BtnText.
constexpr uint32_t TrackColour(int part, int state)
{
    // The value is 0xD00000 plus the part times 0x100 plus the state, so part 4 in state 2 gives
    // 0xD00402; the part keeps to the second byte only while it stays below 0x100.
    return 0xD00000u + uint32_t(part) * 0x100u + uint32_t(state);
}
// The ini's BtnText of 18 11 10 is 0x12, 0x0B and 0x0A, one byte each in that order, and the tick
// pixels are compared against it.
constexpr uint32_t kTrackTics = 0x120B0A;

// Builds an ini and eight 8 x 8 flat images, one per track bar part, so that every part and state
// paints a colour the tests can tell apart.
skintest::SyntheticSkin TrackSkin()
{
    skintest::SyntheticSkin skin;
    skin.ini = "[SysMetrics]\nBtnFace = 15 11 10\nBtnText = 18 11 10\n";
    const char* names[] = {"Track",    "TrackVert", "Thumb",     "ThumbBottom",
                           "ThumbTop", "ThumbVert", "ThumbLeft", "ThumbRight"};
    for (int part = 1; part <= 8; ++part) {
        // Parts 1 and 2 (the two channels) have one frame; the six thumb parts have five frames,
        // one per state.
        const int count = part <= 2 ? 1 : 5;
        std::vector<uint32_t> colours;
        for (int state = 1; state <= count; ++state)
            colours.push_back(TrackColour(part, count == 1 ? 1 : state));
        // The file names run from TRACK1.PNG to TRACK8.PNG, and each one is named again by its
        // part's section below.
        const std::string file = "TRACK" + std::to_string(part) + ".PNG";
        skin.images.push_back(skintest::FlatFrames(file, 8, 8, colours, false));
        // The section name comes from names[part - 1], so part 4 gives [TrackBar.ThumbBottom]; the
        // frames are stacked vertically, count of them.
        skin.ini += std::string("[TrackBar.") + names[part - 1] + "]\nImageFile = " + file +
                    "\nImageLayout = Vertical\nImageCount = " + std::to_string(count) + "\n";
    }
    return skin;
}

// These are shared between the parent's answer and the tests, and TearDown resets them so that one
// test's answer never reaches the next.
std::vector<DWORD>* g_trackStages = nullptr;
LRESULT g_trackAnswer = 0;

// This answers only NM_CUSTOMDRAW notifications; every other message gets nullopt.
std::optional<LRESULT> TrackParentAnswer(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_NOTIFY)
        return std::nullopt;
    const auto* draw = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
    if (draw->hdr.code != NM_CUSTOMDRAW)
        return std::nullopt;
    if (g_trackStages)
        g_trackStages->push_back(draw->dwDrawStage | DWORD(draw->dwItemSpec << 24));
    // Every stage, for every item, gets the same answer.
    return g_trackAnswer;
}

class SkinTrackBar : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A failed load stops SetUp here, and the test body then does not run.
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(TrackSkin().WriteFolder(folder_).c_str(), L"SYNTH.INI"));
        log.answer = &TrackParentAnswer;
        parent_ = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        // An empty path unloads the skin.
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        g_trackStages = nullptr;
        g_trackAnswer = 0;
        // The tick blocks are freed only after the base teardown and the unload have run.
        for (HLOCAL block : blocks_)
            LocalFree(block);
    }
    // A lying bar of 120 x 40 (or the size given): thumb 8 x 20 at 40,
    // channel along the middle; ticks at 25, 50, 75.
    HWND Bar(DWORD style, SIZE size = SIZE{120, 40})
    {
        // A deque keeps earlier elements in place when a new one is added, so the pointer handed
        // to each fake control stays valid while more bars are made.
        skintest::FakeControl& data = fakes_.emplace_back();
        // The point (44, 10) lies inside this thumb and (60, 14) inside the channel, and the pixel
        // checks below rely on both.
        data.thumb = RECT{40, 4, 48, 24};
        data.channel = RECT{8, 12, 112, 16};
        // LPTR gives zeroed memory; the three tick values are written through the lock.
        HLOCAL block = LocalAlloc(LPTR, 3 * sizeof(DWORD));
        blocks_.push_back(block);
        auto* tics = static_cast<DWORD*>(LocalLock(block));
        tics[0] = 25;
        tics[1] = 50;
        tics[2] = 75;
        data.tics = block;
        // The bar sits at 10, 10 in the parent, and its client is as large as the size given.
        HWND bar = skintest::CreateFakeControl(TRACKBAR_CLASSW, &data, style, RECT{10, 10, 10 + size.cx, 10 + size.cy},
                                               parent_);
        EXPECT_NE(bar, nullptr);
        return bar;
    }
    CSKSkinObjectTrackBar* Object(HWND bar)
    {
        return dynamic_cast<CSKSkinObjectTrackBar*>(SKGetSkinManager()->FindSkinObject(bar));
    }
    skintest::FakeControl& Data(HWND bar)
    {
        // This reads the FakeControl pointer back from GWLP_USERDATA, so it is only valid for
        // windows made through Bar.
        return *reinterpret_cast<skintest::FakeControl*>(GetWindowLongPtrW(bar, GWLP_USERDATA));
    }
    static std::unique_ptr<Canvas> Print(HWND bar)
    {
        RECT client{};
        GetClientRect(bar, &client);
        // The grey 0x5A5A5A background makes any pixel the control leaves unpainted stand out from
        // the skin's colours.
        auto canvas = std::make_unique<Canvas>(client.right, client.bottom, 0x5A5A5A);
        SendMessageW(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->dc()), PRF_CLIENT);
        return canvas;
    }

    std::deque<skintest::FakeControl> fakes_;
    std::vector<HLOCAL> blocks_;
    TempFolder folder_;
    HWND parent_ = nullptr;
};

TEST_F(SkinTrackBar, GeometryOfASingleValueAndANarrowBar)
{
    HWND bar = Bar(0);
    CSKSkinObjectTrackBar* object = Object(bar);
    ASSERT_NE(object, nullptr);
    // The geometry is worked out here, before any of the getters below is read.
    object->CalcTrackBarGeometry();
    EXPECT_EQ(object->GetThumbHalf() % 2, 1) << "always odd";
    // The tick range keeps a thumb half plus two pixels clear at each end; with width 120 it ends
    // at 118 minus the half.
    EXPECT_EQ(object->GetTicStart(), object->GetThumbHalf() + 2);
    EXPECT_EQ(object->GetTicEnd(), 120 - 2 - object->GetThumbHalf());
    // The top of the default range maps to the last pixel before the end.
    EXPECT_EQ(object->TicPosition(100), object->GetTicEnd() - 1);
    // With min equal to max there is one value only, and the position cannot be divided by a zero
    // span.
    Data(bar).rangeMin = Data(bar).rangeMax = 7;
    EXPECT_EQ(object->TicPosition(50), object->GetTicStart()) << "one value: every tick at the start";

    HWND narrow = Bar(0, SIZE{10, 40});
    Object(narrow)->CalcTrackBarGeometry();
    // A 10-pixel bar leaves no room for the ticks, and their width still comes out as 1.
    EXPECT_EQ(Object(narrow)->GetTicWidth(), 1);
}

// The tick columns below the thumb band: both ends, then every
// frequency-th tick of the control's array.
TEST_F(SkinTrackBar, TicksByFrequency)
{
    struct Case {
        WPARAM frequency;
        size_t columns;
    };
    // Three ticks at 25, 50 and 75 plus the two end columns: frequency 1 shows all five, 2 and 3
    // add one tick each, and 0 leaves only the ends.
    const Case cases[] = {{1, 5}, {2, 3}, {3, 3}, {0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frequency " << c.frequency);
        HWND bar = Bar(TBS_AUTOTICKS);
        SendMessageW(bar, TBM_SETTICFREQ, c.frequency, 0);
        CSKSkinObjectTrackBar* object = Object(bar);
        auto canvas = Print(bar);
        // The row two pixels below the thumb goes through the tick columns; counting pixels
        // assumes that each column is one pixel wide there.
        const std::vector<uint32_t> row = canvas->Row(object->GetThumbBottom() + 2);
        size_t columns = 0;
        for (uint32_t pixel : row)
            columns += pixel == kTrackTics;
        EXPECT_EQ(columns, c.columns);
        // Each case gets a new bar, so earlier ticks do not add to the count.
        DestroyWindow(bar);
    }
}

TEST_F(SkinTrackBar, ThumbLooks)
{
    struct Case {
        const char* name;
        DWORD style;
        bool enabled, focused, hot;
        uint32_t expected;
    };
    // Part 4 is ThumbBottom, the default; TBS_TOP takes ThumbTop (5) and TBS_BOTH takes Thumb (3);
    // the states are 1 normal, 2 hot, 4 focused and 5 disabled.
    const Case cases[] = {
        {"normal", 0, true, false, false, TrackColour(4, 1)},
        {"hot", 0, true, false, true, TrackColour(4, 2)},
        {"focused", 0, true, true, true, TrackColour(4, 4)},
        {"disabled wins", 0, false, true, true, TrackColour(4, 5)},
        {"ticks on top", TBS_TOP, true, false, false, TrackColour(5, 1)},
        {"both sides", TBS_BOTH, true, false, false, TrackColour(3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND bar = Bar(c.style);
        if (c.hot)
            SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(44, 10));
        if (c.focused)
            SetFocus(bar);
        // Disabling comes after hover and focus, so the "disabled wins" case shows that state 5
        // takes precedence over both.
        EnableWindow(bar, c.enabled);
        // The top byte is masked off so that only the colour is compared.
        EXPECT_EQ(Print(bar)->at(44, 10) & 0xFFFFFF, c.expected);
        DestroyWindow(bar);
    }
}

// Every stage is told; CDRF_SKIPDEFAULT does not stop the drawing.
TEST_F(SkinTrackBar, CustomDrawKeptNotObeyed)
{
    std::vector<DWORD> stages;
    g_trackStages = &stages;
    // Asking for item and post-paint notifications brings every stage out.
    g_trackAnswer = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    HWND bar = Bar(0);
    Print(bar);
    // The order is the whole paint's pre-paint first, then each item's pre and post around its
    // drawing: ticks, channel, thumb, and the post-paint last.
    const std::vector<DWORD> expected{CDDS_PREPAINT,
                                      CDDS_ITEMPREPAINT | (TBCD_TICS << 24),
                                      CDDS_ITEMPOSTPAINT | (TBCD_TICS << 24),
                                      CDDS_ITEMPREPAINT | (TBCD_CHANNEL << 24),
                                      CDDS_ITEMPOSTPAINT | (TBCD_CHANNEL << 24),
                                      CDDS_ITEMPREPAINT | (TBCD_THUMB << 24),
                                      CDDS_ITEMPOSTPAINT | (TBCD_THUMB << 24),
                                      CDDS_POSTPAINT};
    EXPECT_EQ(stages, expected);
    // CDRF_SKIPDEFAULT is returned to the parent, yet the skin still paints the thumb and the
    // channel below.
    g_trackAnswer = CDRF_SKIPDEFAULT;
    auto canvas = Print(bar);
    EXPECT_EQ(canvas->at(44, 10) & 0xFFFFFF, TrackColour(4, 1));
    EXPECT_EQ(canvas->at(60, 14) & 0xFFFFFF, TrackColour(1, 1));
}

// A standing bar: the control's lying channel transposed.
TEST_F(SkinTrackBar, StandingBarTransposed)
{
    // A standing bar of 40 x 120; the fake still reports the lying thumb and channel.
    HWND bar = Bar(TBS_VERT, SIZE{40, 120});
    auto canvas = Print(bar);
    // The lying channel at x 8..112, y 12..16 transposes to x 12..16, y 8..112, so (14, 60) falls
    // inside it and shows TrackVert.
    EXPECT_EQ(canvas->at(14, 60) & 0xFFFFFF, TrackColour(2, 1));
    // (30, 14) lies within the untransposed channel rectangle, so drawing it as given would have
    // painted there.
    EXPECT_NE(canvas->at(30, 14) & 0xFFFFFF, TrackColour(2, 1)) << "not where the lying channel lies";
}

}  // namespace
