// Standard controls as children of a logged parent window: the fixture
// makes them, drives them with injected input and reads the notifications
// the parent got.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/commctrl.h"
#include "win/font.h"

class ControlTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The parent is a logging window, so the WM_COMMAND notifications its children send are
        // recorded in log for Notifications to read.
        parent = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
        // A negative height asks GDI for a character height of 12 rather than a cell height; every
        // control Make creates shares this one font.
        font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Segoe UI");
    }
    void TearDown() override
    {
        // The base class destroys the thread's windows first, so no control still uses the font
        // when it is deleted.
        WindowTest::TearDown();
        DeleteObject(font);
    }

    HWND Make(const wchar_t* className, const wchar_t* text, DWORD style, const RECT& rect, UINT id = 100)
    {
        // For a child window the menu argument carries its id, which WM_COMMAND later returns in
        // the low word of wParam.
        HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                       rect.right - rect.left, rect.bottom - rect.top, parent,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
        // FALSE means the control is not redrawn now; it uses the font the next time it paints.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return control;
    }

    // The notification codes the parent got from the control, in order.
    std::vector<UINT> Notifications(HWND control) const
    {
        std::vector<UINT> codes;
        for (const LoggedMessage& m : log.Entries(parent, WM_COMMAND)) {
            // A control's WM_COMMAND carries its handle in lParam and the notification code in the
            // high word of wParam. Menu and accelerator commands carry 0 in lParam, so they never
            // match a control.
            if (m.lParam == reinterpret_cast<LPARAM>(control))
                codes.push_back(HIWORD(m.wParam));
        }
        return codes;
    }

    // Those of one code.
    size_t Count(HWND control, UINT code) const
    {
        size_t n = 0;
        // The comparison adds 1 for each matching code and 0 for the rest.
        for (UINT c : Notifications(control))
            n += c == code;
        return n;
    }

public:
    static POINT Center(HWND control)
    {
        RECT r;
        GetWindowRect(control, &r);
        // GetWindowRect gives screen coordinates, which the injected click takes. For example, a
        // control at 10,20 to 110,40 is clicked at 60,30.
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    static void Click(HWND control)
    {
        POINT p = Center(control);
        tessel::platform::InjectClick(p.x, p.y);
        // Injected input is only taken when messages are processed, so the click's effects have
        // been seen by the time this returns.
        tessel::platform::ProcessPendingMessages();
    }

    // A press at one client point of the window, a move to another, a release.
    static void Drag(HWND window, POINT from, POINT to)
    {
        // The points are moved into screen coordinates, the same kind Center gives to InjectClick.
        ClientToScreen(window, &from);
        ClientToScreen(window, &to);
        // The cursor moves to the start before the press, so the press lands there.
        tessel::platform::InjectMouseMove(from.x, from.y);
        tessel::platform::InjectMouseButton(tessel::platform::MouseButton::Left, true);
        tessel::platform::InjectMouseMove(to.x, to.y);
        tessel::platform::InjectMouseButton(tessel::platform::MouseButton::Left, false);
        tessel::platform::ProcessPendingMessages();
    }

    static void Type(HWND control, const std::wstring& text)
    {
        // Focus is set first so that the injected text goes to this control.
        SetFocus(control);
        tessel::platform::InjectText(text);
        tessel::platform::ProcessPendingMessages();
    }

    static std::wstring Text(HWND control)
    {
        // Texts longer than 255 characters are cut; GetWindowTextW keeps the buffer terminated.
        wchar_t buffer[256] = {};
        GetWindowTextW(control, buffer, 256);
        return buffer;
    }

protected:
    HWND parent = nullptr;
    HFONT font = nullptr;
};
