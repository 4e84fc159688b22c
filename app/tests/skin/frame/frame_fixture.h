// The fixture of the skinned window frame's tests (frame_test.cpp,
// frame_behaviour_test.cpp): a synthetic frame skin in force and the
// windows it skins, with the helpers that read their pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/frame/SKSkinObjectFrame.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinFakeControls.h"
#include "support/SkinSynthetic.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/dialog.h"
#include "win/gdi.h"
#include "win/icon.h"
#include "win/input.h"
#include "win/menu.h"
#include "win/prsht.h"
#include "win/region.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/thread.h"

namespace {

// The synthetic frame skin: every frame of every part one colour.
constexpr uint32_t kFrameCaptionActive = 0x2040A0;
constexpr uint32_t kFrameCaptionInactive = 0x8090A0;
constexpr uint32_t kFrameSmallActive = 0x2040B0;
constexpr uint32_t kFrameSmallInactive = 0x8090B0;
constexpr uint32_t kFrameLeft = 0x30A000;  // + state
constexpr uint32_t kFrameRight = 0x30B000;
constexpr uint32_t kFrameBottom = 0x30C000;
constexpr uint32_t kFrameClose = 0x501200;  // + state 1 to 8
constexpr uint32_t kFrameSmallClose = 0x501300;
constexpr uint32_t kFrameMax = 0x501100;
constexpr uint32_t kFrameMin = 0x500F00;
constexpr uint32_t kFrameRestore = 0x501500;
constexpr uint32_t kFrameHelp = 0x501700;
constexpr uint32_t kFrameFace = 0x0F0B0A;  // skin colour 15
constexpr uint32_t kFrameCaptionText = 0xFAFAFA;
constexpr uint32_t kFrameMagenta = 0xFF00FF;

// Returns count colours, base + 1 up to base + count, one per frame from the top, so frame n
// (counting from 1) is base + n. For example, FrameStates(kFrameClose, 8) gives kFrameClose + 1 to
// kFrameClose + 8, and the tests read a button's state straight off the pixel: + 1 normal, + 2
// hot, + 4 disabled, + 5 inactive.
std::vector<uint32_t> FrameStates(uint32_t base, int count)
{
    std::vector<uint32_t> colours;
    for (int state = 1; state <= count; ++state)
        colours.push_back(base + uint32_t(state));
    return colours;
}

// A caption image of two frames whose top-left corner is magenta over 3, 2
// and 1 pixels of its first three rows.
skintest::SyntheticImage FrameCaptionImage(const std::string& name, int height, uint32_t active, uint32_t inactive)
{
    // Each frame is 40 pixels wide and height tall, stacked vertically, so frame 1 starts at row
    // height. With height 25, the second frame's magenta rows are 25 to 27.
    skintest::SyntheticImage image = skintest::FlatFrames(name, 40, height, {active, inactive}, false);
    for (int frame = 0; frame < 2; ++frame)
        for (int row = 0; row < 3; ++row)
            image.Fill(RECT{0, frame * height + row, 3 - row, frame * height + row + 1}, 0xFF000000u | kFrameMagenta);
    return image;
}

// Builds the INI text and the images it names together. Each section's ImageFile must match a
// pushed image's name, and its ImageCount must match the number of frames given to FlatFrames.
skintest::SyntheticSkin FrameSkin()
{
    skintest::SyntheticSkin skin;
    // The colour values here are the ones the tests sample. CaptionText 250 250 250 is
    // kFrameCaptionText, which the caption-text test searches for. Window 5 11 10 is the 0x050B0A
    // a BorderFill list box paints inside its edge.
    skin.ini = "[SysMetrics]\nCaptionText = 250 250 250\nInactiveCaptionText = 20 20 20\nBtnFace = 15 11 10\n"
               "Window = 5 11 10\nBtnText = 18 11 10\nCaptionBarHeight = 24\nSmCaptionBarHeight = 18\n"
               "ScrollbarWidth = 17\nScrollbarHeight = 17\n";
    skin.images.push_back(FrameCaptionImage("CAPTION.PNG", 25, kFrameCaptionActive, kFrameCaptionInactive));
    skin.images.push_back(FrameCaptionImage("SMALLCAPTION.PNG", 19, kFrameSmallActive, kFrameSmallInactive));
    skin.ini += "[Window.Caption]\nImageFile = CAPTION.PNG\nImageCount = 2\nImageLayout = Vertical\n"
                "SizingMargins = 8, 8, 4, 0\n"
                "[Window.SmallCaption]\nImageFile = SMALLCAPTION.PNG\nImageCount = 2\nImageLayout = Vertical\n"
                "SizingMargins = 8, 8, 4, 0\n";
    struct Border {
        const char* part;
        const char* file;
        uint32_t base;
        int width, height;
    };
    // Two frames per border. The tests expect base + 1 while the window is active and base + 2
    // while inactive.
    const Border borders[] = {{"FrameLeft", "LEFT.PNG", kFrameLeft, 4, 10},
                              {"FrameRight", "RIGHT.PNG", kFrameRight, 4, 10},
                              {"FrameBottom", "BOTTOM.PNG", kFrameBottom, 10, 4}};
    for (const Border& border : borders) {
        skin.images.push_back(
            skintest::FlatFrames(border.file, border.width, border.height, FrameStates(border.base, 2), false));
        skin.ini += std::string("[Window.") + border.part + "]\nImageFile = " + border.file +
                    "\nImageCount = 2\nImageLayout = Vertical\nSizingMargins = 1, 1, 1, 1\n";
    }
    struct Button {
        const char* part;
        const char* file;
        uint32_t base;
        int width, height;
    };
    // Eight frames per button. All share one 27 by 20 size except the small close, which is 15 by
    // 15.
    const Button buttons[] = {{"CloseButton", "CLOSE.PNG", kFrameClose, 27, 20},
                              {"MaxButton", "MAX.PNG", kFrameMax, 27, 20},
                              {"MinButton", "MIN.PNG", kFrameMin, 27, 20},
                              {"RestoreButton", "RESTORE.PNG", kFrameRestore, 27, 20},
                              {"HelpButton", "HELP.PNG", kFrameHelp, 27, 20},
                              {"SmallCloseButton", "SMALLCLOSE.PNG", kFrameSmallClose, 15, 15}};
    for (const Button& button : buttons) {
        skin.images.push_back(
            skintest::FlatFrames(button.file, button.width, button.height, FrameStates(button.base, 8), false));
        skin.ini += std::string("[Window.") + button.part + "]\nImageFile = " + button.file +
                    "\nImageCount = 8\nImageLayout = Vertical\n";
    }
    return skin;
}

// A plain function whose address is handed to SKSkinRouteDefaultProc as the default procedure to
// fall back on.
LRESULT CALLBACK FrameSystemDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The patched default procedure: the frame objects of windows with an
// application procedure see their messages through it.
std::optional<LRESULT> FrameRoutedDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returns the routed result only when the route call reports it handled the message. Otherwise
    // it returns nullopt, leaving the answer to the caller.
    LRESULT result = 0;
    if (SKSkinRouteDefaultProc(window, reinterpret_cast<void*>(&FrameSystemDefault), 2, nullptr, message, wParam,
                               lParam, result))
        return result;
    return std::nullopt;
}

class SkinFrame : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The skin is written into folder_ for each test and loaded before any window is created.
        // A failed load aborts the test here, so no test runs unskinned.
        const std::wstring path = FrameSkin().WriteFolder(folder_);
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
        // Makes the logging windows' default handling pass through the skin's routing, so frame
        // objects see their messages.
        log.answer = &FrameRoutedDefault;
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        // Called with empty names, as the client-edge test does before loading another skin. This
        // runs after the base teardown.
        SKGetSkinManager()->LoadSkinFile(L"", L"");
    }

    // A logging window with a frame object attached after its creation.
    HWND Skinned(DWORD style, const RECT& rect, DWORD exStyle = 0, HWND parent = nullptr, const wchar_t* title = L"")
    {
        HWND window = log.Create(style, rect, parent, exStyle, title);
        // Attaches only when the manager has no object for the window yet, so a window skinned at
        // creation is not attached twice.
        if (!SKGetSkinManager()->FindSkinObject(window))
            SKGetSkinManager()->AttachSkinObject(window, WindowLog::kClass, nullptr, FALSE);
        return window;
    }
    CSKSkinObjectFrame* Frame(HWND window)
    {
        CSKSkinObjectFrame* frame = SKAcquireFrameObject(window);
        // The acquire takes a reference that is dropped at once. The returned pointer stays usable
        // only while the window table holds the object, that is, while the window exists.
        if (frame)
            frame->InternalRelease();  // the window table keeps it
        return frame;
    }
    CSKSkinManagerSchema* Schema() { return SKGetSkinManager()->GetCurrentSchema(); }
    SIZE WindowSize(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        // Outer size, caption and borders included. This is the size PrintFrame's canvas uses.
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }
    // The non-client area as WM_PRINT with PRF_NONCLIENT draws it.
    std::unique_ptr<Canvas> PrintFrame(HWND window, uint32_t fill = 0)
    {
        const SIZE size = WindowSize(window);
        // The fill defaults to 0, so pixels the non-client print leaves untouched read as 0. The
        // client-area check relies on this.
        auto canvas = std::make_unique<Canvas>(size.cx, size.cy, fill);
        SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(canvas->dc()), PRF_NONCLIENT);
        return canvas;
    }
    // Integer halves. For example, {0, 0, 27, 20} gives {13, 10}.
    static POINT Centre(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
    POINT FrameToScreen(HWND window, POINT point)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        // Points here are relative to the window rectangle's top-left, not the client area, which
        // matches the canvas coordinates PrintFrame uses.
        return POINT{rect.left + point.x, rect.top + point.y};
    }
    static std::vector<std::pair<int, int>> ButtonsOf(CSKSkinObjectFrame* frame)
    {
        std::vector<std::pair<int, int>> buttons;
        // Pairs come in the order GetCaptionButtons holds them. The tests treat index 0 as the
        // rightmost button.
        for (INT_PTR i = 0; i < frame->GetCaptionButtons().GetSize(); ++i)
            buttons.emplace_back(frame->GetCaptionButtons()[i]->m_hitCode, frame->GetCaptionButtons()[i]->m_part);
        return buttons;
    }

    // The folder SetUp writes the skin into. It is a fixture member, so it lasts as long as the
    // test.
    TempFolder folder_;
};

}  // namespace
