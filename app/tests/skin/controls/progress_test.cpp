// Skinned progress bars: the bar and its chunks, smooth or in chunks,
// horizontal or vertical; the marquee's steps, timer and wrap; the static
// edge taken while skinned and given back.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "app/skin/controls/SKSkinObjectProgress.h"
#include "app/skin/core/SKSkinManager.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/commctrl.h"
#include "win/module.h"

namespace {

constexpr uint32_t kProgressBar = 0x800100;
constexpr uint32_t kProgressChunk = 0x800300;

// Bars of 8 x 8 pixels with 1-pixel margins; the class's chunk size and
// spacing when given (empty: the defaults).
skintest::SyntheticSkin ProgressSkin(const std::string& chunk, const std::string& spacing)
{
    skintest::SyntheticSkin skin;
    skin.ini = "[SysMetrics]\nBtnFace = 15 11 10\n";
    const struct {
        const char* part;
        uint32_t colour;
    } parts[] = {
        {"Bar", kProgressBar}, {"BarVert", kProgressBar}, {"Chunk", kProgressChunk}, {"ChunkVert", kProgressChunk}};
    for (const auto& p : parts) {
        std::string file = std::string(p.part) + ".PNG";
        for (char& ch : file)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        skin.images.push_back(skintest::FlatFrames(file, 8, 8, {p.colour}, false));
        skin.ini += std::string("[Progress.") + p.part + "]\nImageFile = " + file + "\nSizingMargins = 1, 1, 1, 1\n";
    }
    skin.ini += "[Progress]\n";
    if (!chunk.empty())
        skin.ini += "ProgressChunkSize = " + chunk + "\n";
    if (!spacing.empty())
        skin.ini += "ProgressSpaceSize = " + spacing + "\n";
    return skin;
}

class SkinProgress : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        comctl_ = LoadLibraryW(L"COMCTL32.DLL");
        ASSERT_NE(comctl_, nullptr);
        parent_ = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        if (comctl_)
            FreeLibrary(comctl_);
    }
    void LoadSkin(const std::string& chunk, const std::string& spacing)
    {
        TempFolder& folder = folders_.emplace_back();
        ASSERT_TRUE(
            SKGetSkinManager()->LoadSkinFile(ProgressSkin(chunk, spacing).WriteFolder(folder).c_str(), L"SYNTH.INI"));
    }
    HWND Bar(DWORD style, SIZE size, DWORD exStyle = 0)
    {
        HWND bar = CreateWindowExW(exStyle, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, size.cx, size.cy,
                                   parent_, nullptr, nullptr, nullptr);
        EXPECT_NE(bar, nullptr);
        if (!SKGetSkinManager()->FindSkinObject(bar))
            SKGetSkinManager()->AttachSkinObject(bar, PROGRESS_CLASSW, nullptr, FALSE);
        return bar;
    }
    CSKSkinObjectProgress* Object(HWND bar)
    {
        CSKSkinObject* object = SKGetSkinManager()->FindSkinObject(bar);
        return object && object->IsKindOf(RUNTIME_CLASS(CSKSkinObjectProgress))
                   ? static_cast<CSKSkinObjectProgress*>(object)
                   : nullptr;
    }
    // The chunks' spans along the bar's middle line ([from, to) each; for a
    // vertical bar counted from the top).
    static std::vector<std::pair<int, int>> Chunks(HWND bar, bool vertical)
    {
        RECT client{};
        GetClientRect(bar, &client);
        Canvas canvas(client.right, client.bottom, 0);
        SendMessageW(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
        const std::vector<uint32_t> line = vertical ? canvas.Column(client.right / 2) : canvas.Row(client.bottom / 2);
        std::vector<std::pair<int, int>> spans;
        for (int i = 0; i < int(line.size()); ++i) {
            if (line[i] != kProgressChunk)
                continue;
            if (!spans.empty() && spans.back().second == i)
                spans.back().second = i + 1;
            else
                spans.emplace_back(i, i + 1);
        }
        return spans;
    }

    std::deque<TempFolder> folders_;
    HMODULE comctl_ = nullptr;
    HWND parent_ = nullptr;
};

// A bar of 100 x 12 (content 1 to 99), or 12 x 100 standing.
TEST_F(SkinProgress, ChunksFollowRangePositionAndSkin)
{
    using Spans = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        const char* chunk;
        const char* spacing;
        DWORD style;
        int low, high, pos;
        Spans expected;
    };
    const Case cases[] = {
        {"smooth, half", "1", "0", 0, 0, 100, 50, {{1, 50}}},
        {"chunk 0 and spacing 2: 1-pixel chunks 2 apart", "0", "2", 0, 0, 100, 10, {{1, 2}, {4, 5}, {7, 8}, {10, 11}}},
        {"default chunk 8 and spacing 2, full: the last cut 1 pixel inside",
         "",
         "",
         0,
         0,
         100,
         100,
         {{1, 9}, {11, 19}, {21, 29}, {31, 39}, {41, 49}, {51, 59}, {61, 69}, {71, 79}, {81, 89}, {91, 99}}},
        {"empty range: no chunks", "1", "0", 0, 5, 5, 5, {}},
        {"empty range in chunks: no chunks", "4", "2", 0, 5, 5, 5, {}},
        {"vertical smooth fills from the bottom", "1", "0", PBS_VERTICAL, 0, 100, 50, {{50, 99}}},
        {"vertical chunks", "10", "5", PBS_VERTICAL, 0, 100, 30, {{74, 84}, {89, 99}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSkin(c.chunk, c.spacing);
        const bool vertical = (c.style & PBS_VERTICAL) != 0;
        HWND bar = Bar(c.style, vertical ? SIZE{12, 100} : SIZE{100, 12});
        SendMessageW(bar, PBM_SETRANGE32, c.low, c.high);
        SendMessageW(bar, PBM_SETPOS, c.pos, 0);
        EXPECT_EQ(Chunks(bar, vertical), c.expected);
        DestroyWindow(bar);
    }
}

// Chunks of 4 pixels 2 apart: a step is 6 pixels; two per tick at 50 ms or
// less, one above; lParam 0 or a wParam of 0 stops the timer.
TEST_F(SkinProgress, MarqueeStepsTimerAndWrap)
{
    LoadSkin("4", "2");
    HWND bar = Bar(PBS_MARQUEE, SIZE{100, 12});
    CSKSkinObjectProgress* object = Object(bar);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Chunks(bar, false), (std::vector<std::pair<int, int>>{{1, 5}, {7, 11}, {13, 17}, {19, 23}, {25, 29}}));

    struct Case {
        WPARAM on;
        LPARAM interval;
        bool running;
        int afterTick;
    };
    const Case cases[] = {{TRUE, 50, true, 12}, {TRUE, 30, true, 12}, {TRUE, 100, true, 6},
                          {TRUE, 0, false, 0},  {TRUE, -5, false, 0}, {FALSE, 50, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "on " << c.on << ", interval " << c.interval);
        SendMessageW(bar, PBM_STEPIT, 0, 0);
        EXPECT_EQ(SendMessageW(bar, PBM_SETMARQUEE, c.on, c.interval), 1);
        EXPECT_EQ(object->GetMarqueeOffset(), 0) << "every PBM_SETMARQUEE starts over";
        if (c.running)
            SendMessageW(bar, WM_TIMER, kSKProgressMarqueeTimer, 0);
        EXPECT_EQ(object->GetMarqueeOffset(), c.afterTick);
        EXPECT_EQ(KillTimer(bar, kSKProgressMarqueeTimer) != FALSE, c.running);
    }

    // PBM_STEPIT moves one step; past the content's right edge (99) the
    // offset goes back by the content's width (98).
    SendMessageW(bar, PBM_SETMARQUEE, TRUE, 100);
    KillTimer(bar, kSKProgressMarqueeTimer);
    for (int step = 0; step < 16; ++step)
        EXPECT_EQ(SendMessageW(bar, PBM_STEPIT, 0, 0), 1);
    EXPECT_EQ(object->GetMarqueeOffset(), 96);
    SendMessageW(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(object->GetMarqueeOffset(), 102 - 98);
    EXPECT_EQ(Chunks(bar, false), (std::vector<std::pair<int, int>>{{5, 9}, {11, 15}, {17, 21}, {23, 27}, {29, 33}}));
}

// A smooth marquee is a 40-pixel block that comes round at the left.
TEST_F(SkinProgress, SmoothMarqueeWrapsItsBlock)
{
    LoadSkin("1", "0");
    HWND bar = Bar(PBS_MARQUEE, SIZE{100, 12});
    SendMessageW(bar, PBM_SETMARQUEE, TRUE, 100);
    KillTimer(bar, kSKProgressMarqueeTimer);
    for (int step = 0; step < 10; ++step)
        SendMessageW(bar, PBM_STEPIT, 0, 0);  // 8 pixels a step when smooth
    EXPECT_EQ(Object(bar)->GetMarqueeOffset(), 80);
    // The 22 pixels past the right edge (99) come round from the left (1).
    EXPECT_EQ(Chunks(bar, false), (std::vector<std::pair<int, int>>{{1, 23}, {81, 99}}));
}

TEST_F(SkinProgress, StaticEdgeWhileSkinned)
{
    LoadSkin("1", "0");
    HWND bar = Bar(0, SIZE{100, 12}, WS_EX_STATICEDGE);
    EXPECT_FALSE(GetWindowLongW(bar, GWL_EXSTYLE) & WS_EX_STATICEDGE) << "taken at creation";
    SKGetSkinManager()->LoadSkinFile(L"", L"");
    EXPECT_TRUE(GetWindowLongW(bar, GWL_EXSTYLE) & WS_EX_STATICEDGE) << "given back without a visual style";
    LoadSkin("1", "0");
    EXPECT_FALSE(GetWindowLongW(bar, GWL_EXSTYLE) & WS_EX_STATICEDGE) << "taken again with the skin";
}

// Hostile chunk and space sizes and ranges that span the whole of int: the
// sizes are held within 0 and the longest coordinate (a chunk with its space
// never 0 wide), the share of the range is taken in 64 bits.
TEST_F(SkinProgress, HostileSizesAndRangesStayWithinTheBar)
{
    using Spans = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        const char* chunk;
        const char* spacing;
        int low, high, pos;
        Spans expected;
    };
    const Case cases[] = {
        {"space -1 with chunk 1: smooth", "1", "-1", 0, 100, 50, {{1, 50}}},
        {"chunk -2^31: smooth", "-2147483648", "0", 0, 100, 50, {{1, 50}}},
        {"chunk 2^31 - 1: one chunk to the end", "2147483647", "2", 0, 100, 50, {{1, 99}}},
        {"space 2^31 - 1: one chunk", "4", "2147483647", 0, 100, 50, {{1, 5}}},
        {"the whole of int, in the middle", "1", "0", INT_MIN, INT_MAX, 0, {{1, 50}}},
        {"the whole of int, at the end", "1", "0", INT_MIN, INT_MAX, INT_MAX, {{1, 99}}},
        {"the whole of int, at the start", "1", "0", INT_MIN, INT_MAX, INT_MIN, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSkin(c.chunk, c.spacing);
        HWND bar = Bar(0, SIZE{100, 12});
        SendMessageW(bar, PBM_SETRANGE32, WPARAM(c.low), LPARAM(c.high));
        SendMessageW(bar, PBM_SETPOS, WPARAM(c.pos), 0);
        EXPECT_EQ(Chunks(bar, false), c.expected);
        DestroyWindow(bar);
    }
    // A marquee whose step is longer than the bar stays within it.
    LoadSkin("2147483647", "2147483647");
    HWND bar = Bar(PBS_MARQUEE, SIZE{100, 12});
    SendMessageW(bar, PBM_SETMARQUEE, TRUE, 100);
    KillTimer(bar, kSKProgressMarqueeTimer);
    for (int step = 0; step < 100; ++step) {
        SendMessageW(bar, PBM_STEPIT, 0, 0);
        ASSERT_GE(Object(bar)->GetMarqueeOffset(), 0);
        ASSERT_LE(Object(bar)->GetMarqueeOffset(), 99);
        Chunks(bar, false);
    }
}

}  // namespace
