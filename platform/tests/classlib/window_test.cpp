/*
 * Tests the class library's window layer: message maps and how they chain to base classes,
 * reflection of control messages and notifications back to the control, owner-drawn and bitmap
 * buttons, tool tips, the PreTranslateMessage chain, subclassing, temporary handle objects, object
 * and window lifetimes, timers, styles and the wait cursor. Small window classes at the top record
 * what their handlers saw, either in their own public fields or through Log into the fixture's
 * lines vector. g_log points at that vector only between SetUp and TearDown. Each test builds a
 * top-level window with MakeTop, attaches children, and sends or injects messages. It then
 * compares the recorded calls and return values with a table of expected cases.
 */
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/window_log.h"
#include "win/classlib/classlib.h"
#include "win/sysmetrics.h"

using namespace tessel::platform;

namespace {

// Null outside a test, so handlers that run before SetUp or after TearDown log nothing; SetUp
// points it at the fixture's lines.
std::vector<std::string>* g_log = nullptr;

void Log(const std::string& line)
{
    if (g_log)
        g_log->push_back(line);
}

// Registered once during static initialisation; the number is known only at run time, so the map
// entry of CDerivedWnd reads this variable.
UINT g_registered = RegisterWindowMessageW(L"TesselClassLibraryTest");

class CBaseWnd : public CWnd {
public:
    // Counts PostNcDestroy calls; the first test expects exactly 1 after DestroyWindow.
    int postNcDestroys = 0;

protected:
    afx_msg void OnTimer(UINT_PTR id) { Log("base timer " + std::to_string(id)); }
    // Answers wParam + 1, so WM_APP with 41 sent to a CDerivedWnd must come back as 42, which
    // shows the derived map falls through to this base entry.
    afx_msg LRESULT OnApp(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam + 1); }
    void PostNcDestroy() override { ++postNcDestroys; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_TIMER()
ON_MESSAGE(WM_APP, &CBaseWnd::OnApp)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
protected:
    // Hides the base's OnTimer in the derived map; only id 2 is handed on explicitly, so timer 1
    // logs one line and timer 2 logs two.
    afx_msg void OnTimer(UINT_PTR id)
    {
        Log("derived timer " + std::to_string(id));
        if (id == 2)
            CBaseWnd::OnTimer(id);
    }
    afx_msg int OnCreate(LPCREATESTRUCTW create)
    {
        // cx is the width from MakeTop's CRect(0, 0, 300, 200), so the test expects "create 300".
        Log("create " + std::to_string(create->cx));
        return CBaseWnd::OnCreate(create);
    }
    // Doubles lParam: the test sends 21 and expects 42.
    afx_msg LRESULT OnRegistered(WPARAM, LPARAM lParam) { return lParam * 2; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_WM_TIMER()
ON_WM_CREATE()
ON_REGISTERED_MESSAGE(g_registered, &CDerivedWnd::OnRegistered)
END_MESSAGE_MAP()

// A check box that answers its own colour and takes its own clicks.
class CColorButton : public CButton {
public:
    HBRUSH brush = nullptr;
    // Starts at 99, outside the CTLCOLOR_ values, so the test can tell whether the reflected
    // handler ran and with which type.
    UINT colorType = 99;
    int clicks = 0;

protected:
    // Reflected WM_CTLCOLOR handler. A non-null brush paints the control; returning null leaves
    // the parent's answer in force, which the test checks through the button-face colour.
    afx_msg HBRUSH CtlColor(CDC*, UINT type)
    {
        colorType = type;
        return brush;
    }
    // Takes the control's own BN_CLICKED, so the parent's ON_BN_CLICKED entry for id 101 never
    // fires.
    afx_msg void OnClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColorButton, CButton)
ON_WM_CTLCOLOR_REFLECT()
ON_CONTROL_REFLECT(BN_CLICKED, &CColorButton::OnClicked)
END_MESSAGE_MAP()

class COwnerButton : public CButton {
public:
    std::vector<UINT> actions;
    // Reached through reflection of the parent's WM_DRAWITEM; records each itemAction and paints
    // the whole item blue for the pixel check.
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        actions.push_back(item->itemAction);
        CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, RGB(0, 0, 255));
    }
};

class CParentWnd : public CWnd {
public:
    int colors = 0;
    int clicks = 0;

protected:
    // Counts every WM_CTLCOLOR the parent receives, then forwards to CWnd's handler, after which
    // the child's reflected CtlColor gets its turn.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT type)
    {
        ++colors;
        return CWnd::OnCtlColor(dc, window, type);
    }
    // Bound to ids 101 and 102, but only 102's click arrives, because the button with id 101
    // handles its own.
    afx_msg void OnButton() { ++clicks; }
    // The common controls' notification codes are negative.
    afx_msg void OnClickNotify(NMHDR* header, LRESULT* result)
    {
        // Sets the result to 7, which the NM_CLICK case for id 101 expects back from SendMessage.
        notified.push_back(header->code);
        *result = 7;
    }
    afx_msg BOOL OnRightClickNotify(UINT id, NMHDR* header, LRESULT*)
    {
        // Records code plus id so the test sees both: NM_RCLICK from id 101 is stored as NM_RCLICK
        // + 101, and the declined message answers 0.
        notified.push_back(header->code + id);
        return FALSE;  // declined: the default processing has it
    }
    DECLARE_MESSAGE_MAP()

public:
    std::vector<UINT> notified;
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
ON_WM_CTLCOLOR()
ON_BN_CLICKED(101, &CParentWnd::OnButton)
ON_BN_CLICKED(102, &CParentWnd::OnButton)
ON_NOTIFY(NM_CLICK, 101, &CParentWnd::OnClickNotify)
ON_NOTIFY_EX(NM_RCLICK, 101, &CParentWnd::OnRightClickNotify)
END_MESSAGE_MAP()

// A control whose own handler of NM_CLICK may let its parent have it too.
class CPassingButton : public CButton {
public:
    // TRUE makes OnClickReflected return FALSE, which lets the parent's range handler run as well
    // and overwrite the result.
    BOOL passOn = TRUE;
    int own = 0;

protected:
    // Runs before the parent's entries. A TRUE return keeps the notification here with result 3;
    // either way own is counted once.
    afx_msg BOOL OnClickReflected(NMHDR*, LRESULT* result)
    {
        ++own;
        *result = 3;
        return !passOn;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPassingButton, CButton)
ON_NOTIFY_REFLECT_EX(NM_CLICK, &CPassingButton::OnClickReflected)
END_MESSAGE_MAP()

// Takes NM_CLICK from any child id in 200..70000, declining id 300.
class CRangeParent : public CWnd {
public:
    std::vector<UINT> ids;

protected:
    // For an accepted id the result is idFrom + 1: id 250 gives 251 and id 66000 gives 66001, so
    // ids wider than 16 bits arrive whole.
    afx_msg BOOL OnClickRange(UINT id, NMHDR* header, LRESULT* result)
    {
        if (id == 300)
            return FALSE;
        ids.push_back(id);
        *result = static_cast<LRESULT>(header->idFrom) + 1;
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRangeParent, CWnd)
ON_NOTIFY_EX_RANGE(NM_CLICK, 200, 70000, &CRangeParent::OnClickRange)
END_MESSAGE_MAP()

// Tool tips over one rectangle of the window, tool 7; its text is asked of
// the window in the wide or the narrow form.
class CHintWnd : public CWnd {
public:
    std::vector<UINT_PTR> asked;
    std::vector<UINT> codes;
    bool ansi = false;

    // Reports tool 7 only inside the 60 x 40 rectangle at (20, 20); any other point returns -1,
    // meaning no tool. LPSTR_TEXTCALLBACKW makes the tool tip ask the window for its text through
    // TTN_NEEDTEXT.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override
    {
        const CRect area(20, 20, 80, 60);
        if (!area.PtInRect(point))
            return -1;
        info->hwnd = m_hWnd;
        info->uId = 7;
        info->rect = area;
        info->lpszText = LPSTR_TEXTCALLBACKW;
        return 7;
    }

protected:
    // Serves both notification forms: the code decides whether szText is the narrow or the wide
    // buffer, and each gets the same five characters.
    afx_msg BOOL OnNeedText(UINT id, NMHDR* header, LRESULT* result)
    {
        asked.push_back(id);
        codes.push_back(header->code);
        if (header->code == TTN_NEEDTEXTA)
            std::strcpy(reinterpret_cast<NMTTDISPINFOA*>(header)->szText, "Seven");
        else
            std::wcscpy(reinterpret_cast<NMTTDISPINFOW*>(header)->szText, L"Seven");
        *result = 0;
        return TRUE;
    }
    // The answer to WM_NOTIFYFORMAT decides whether the tool tip sends TTN_NEEDTEXTA or
    // TTN_NEEDTEXTW; the test sets ansi before it creates the window.
    afx_msg LRESULT OnNotifyFormat(WPARAM, LPARAM) { return ansi ? NFR_ANSI : NFR_UNICODE; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHintWnd, CWnd)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFF, &CHintWnd::OnNeedText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFF, &CHintWnd::OnNeedText)
ON_MESSAGE(WM_NOTIFYFORMAT, &CHintWnd::OnNotifyFormat)
END_MESSAGE_MAP()

// Records the PreTranslateMessage chain; keeps the key it is told to.
class CChainWnd : public CWnd {
public:
    CChainWnd(std::string name, UINT keep = 0) : name_(std::move(name)), keep_(keep) {}
    // Logs every WM_KEYDOWN and returns TRUE only for keep_. That ends the walk up the parents and
    // keeps the key from being translated and dispatched.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN)
            Log(name_ + " " + std::to_string(msg->wParam));
        return msg->message == WM_KEYDOWN && msg->wParam == keep_;
    }

private:
    std::string name_;
    // Defaults to 0, so the top window in the chain test keeps neither 'A' nor 'B'.
    UINT keep_;
};

class CChainEdit : public CEdit {
public:
    // Logs the key and always returns FALSE, so every key goes on to the parent's
    // PreTranslateMessage.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN)
            Log("edit " + std::to_string(msg->wParam));
        return FALSE;
    }
};

// An edit that refuses blanks with a beep and shows no context menu.
class CFilterEdit : public CEdit {
public:
    bool subclassed = false;

protected:
    // Called when SubclassDlgItem binds the object to an existing window; the flag lets the test
    // see that it ran.
    void PreSubclassWindow() override { subclassed = true; }
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags)
    {
        // A blank is swallowed: returning without CEdit::OnChar means the edit control never sees
        // the character.
        if (ch == L' ') {
            MessageBeep(MB_OK);
            return;
        }
        CEdit::OnChar(ch, repeat, flags);
    }
    // Empty handler: the message ends here and gets no default processing.
    afx_msg void OnRButtonUp(UINT, CPoint) {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFilterEdit, CEdit)
ON_WM_CHAR()
ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

// Destroys its window from its own handler and deletes itself after.
class CSelfClosing : public CWnd {
public:
    explicit CSelfClosing(bool* deleted) : deleted_(deleted) {}
    ~CSelfClosing() override { *deleted_ = true; }

protected:
    // DestroyWindow runs inside a handler of the same window. PostNcDestroy deletes the object as
    // destruction finishes, so nothing may touch members after this call.
    afx_msg void OnLButtonDown(UINT, CPoint) { DestroyWindow(); }
    // Deletes the object at the end of WM_NCDESTROY, so instances must be created with new, as the
    // test does.
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    bool* deleted_;
};

BEGIN_MESSAGE_MAP(CSelfClosing, CWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class CThrowing : public CWnd {
protected:
    // The exception leaves the handler; the test expects the send to return 0 and the window to
    // survive.
    afx_msg void OnTimer(UINT_PTR) { AfxThrowResourceException(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowing, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

class ClassLibraryWindows : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Points Log at this test's lines; TearDown clears the pointer before the base tears down
        // its windows.
        g_log = &lines;
    }
    void TearDown() override
    {
        g_log = nullptr;
        WindowTest::TearDown();
    }

    static BOOL MakeTop(CWnd& window, DWORD style = WS_POPUP | WS_VISIBLE)
    {
        // Creates a 300 x 200 top-level window with no parent and id 0; a null class name leaves
        // the choice of class to CreateEx.
        return window.CreateEx(0, nullptr, L"", style, CRect(0, 0, 300, 200), nullptr, 0);
    }

    std::vector<std::string> lines;
};

}  // namespace

TEST_F(ClassLibraryWindows, MessageMapsChainToTheBaseClass)
{
    CDerivedWnd window;
    ASSERT_TRUE(MakeTop(window));
    EXPECT_EQ(lines, (std::vector<std::string>{"create 300"})) << "the object is bound before WM_CREATE";
    EXPECT_EQ(CWnd::FromHandlePermanent(window.m_hWnd), &window);
    lines.clear();
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        std::vector<std::string> log;
    } cases[] = {
        {WM_TIMER, 1, 0, 0, {"derived timer 1"}},
        {WM_TIMER, 2, 0, 0, {"derived timer 2", "base timer 2"}},
        {WM_APP, 41, 0, 42, {}},        // the base class's entry
        {g_registered, 0, 21, 42, {}},  // a registered message
        {WM_USER + 5, 0, 0, 0, {}},     // in no map: the default procedure
        {WM_GETTEXTLENGTH, 0, 0, 0, {}},
    };
    // Each case sends one message and compares both the return value and the log. A message in no
    // map falls to the default window procedure, which answers 0 for WM_USER + 5 and, with no text
    // set yet, for WM_GETTEXTLENGTH.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        lines.clear();
        EXPECT_EQ(window.SendMessage(c.message, c.wParam, c.lParam), c.result);
        EXPECT_EQ(lines, c.log);
    }
    // The format specifiers show that the text is stored as given, not formatted.
    window.SetWindowText(L"%s%s text");
    CString text;
    window.GetWindowText(text);
    EXPECT_EQ(text, L"%s%s text");
    HWND handle = window.m_hWnd;
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(window.m_hWnd, nullptr) << "detached at WM_NCDESTROY";
    EXPECT_EQ(window.postNcDestroys, 1);
    // Once destroyed, the handle no longer maps to the object.
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
}

TEST_F(ClassLibraryWindows, ControlMessagesAreReflectedToTheControl)
{
    CParentWnd parent;
    ASSERT_TRUE(MakeTop(parent));
    CColorButton check;
    ASSERT_TRUE(check.Create(L"x", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 110, 40), &parent, 101));
    COwnerButton owner;
    ASSERT_TRUE(owner.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 50, 60, 80), &parent, 102));
    CBrush red(RGB(255, 0, 0));
    check.brush = red;
    // Painting the check box sends WM_CTLCOLOR, which goes first to the parent and then back to
    // the button with the type CTLCOLOR_STATIC.
    parent.UpdateWindow();
    EXPECT_EQ(check.colorType, static_cast<UINT>(CTLCOLOR_STATIC));
    EXPECT_GT(parent.colors, 0) << "the parent's handler runs first and offers the message on";
    // A point near the right edge of the 100-pixel-wide check box, where the background brush
    // shows.
    EXPECT_EQ(ClientPixel(check.m_hWnd, 95, 15), 0xFF0000u) << "the control's own brush";
    check.brush = nullptr;  // the parent answers
    check.Invalidate();
    check.UpdateWindow();
    EXPECT_EQ(ClientPixel(check.m_hWnd, 95, 15), Rgb(GetSysColor(COLOR_BTNFACE)));

    ASSERT_FALSE(owner.actions.empty());
    EXPECT_EQ(owner.actions[0], static_cast<UINT>(ODA_DRAWENTIRE)) << "WM_DRAWITEM comes back to the button";
    EXPECT_EQ(ClientPixel(owner.m_hWnd, 5, 5), 0x0000FFu);

    // BM_CLICK makes the button send BN_CLICKED to its parent, which hands it back to the control
    // before its own map is searched.
    check.SendMessage(BM_CLICK);
    EXPECT_EQ(check.clicks, 1);
    EXPECT_EQ(parent.clicks, 0) << "a command the control handles goes no further";
    owner.SendMessage(BM_CLICK);
    EXPECT_EQ(parent.clicks, 1);

    // Notifications reach the parent's entries by code and id.
    struct Case {
        HWND from;
        UINT id;
        UINT code;
        LRESULT result;
        std::vector<UINT> notified;
    } cases[] = {
        {check.m_hWnd, 101, NM_CLICK, 7, {NM_CLICK}},
        {check.m_hWnd, 101, NM_RCLICK, 0, {NM_RCLICK + 101}},
        {owner.m_hWnd, 102, NM_CLICK, 0, {}},
        {check.m_hWnd, 101, NM_DBLCLK, 0, {}},
    };
    // Each case sends a WM_NOTIFY built from the child's handle, id and code. Id 102 has no
    // NM_CLICK entry and NM_DBLCLK has no entry at all, so both answer 0 and record nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        parent.notified.clear();
        NMHDR header{c.from, c.id, c.code};
        EXPECT_EQ(parent.SendMessage(WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&header)), c.result);
        EXPECT_EQ(parent.notified, c.notified);
    }
}

TEST_F(ClassLibraryWindows, ABitmapButtonDrawsTheBitmapOfItsState)
{
    CParentWnd parent;
    ASSERT_TRUE(MakeTop(parent));
    CBitmapButton button;
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 70, 40), &parent, 103));
    EXPECT_FALSE(button.LoadBitmaps(0)) << "no normal bitmap";
    // Solid 8 x 6 bitmaps: normal red, pressed green, disabled blue; no focus one.
    auto solid = [](CBitmap& bitmap, COLORREF color) {
        CDC screen;
        screen.Attach(::GetDC(nullptr));
        bitmap.CreateCompatibleBitmap(&screen, 8, 6);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap* previous = memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, 8, 6, color);
        memory.SelectObject(previous);
        ::ReleaseDC(nullptr, screen.Detach());
    };
    // The bitmaps are set directly, bypassing LoadBitmaps.
    solid(button.m_bitmap, RGB(255, 0, 0));
    solid(button.m_bitmapSel, RGB(0, 255, 0));
    solid(button.m_bitmapDisabled, RGB(0, 0, 255));
    // Resizes the button to its normal bitmap, so the window becomes 8 x 6.
    button.SizeToContent();
    CRect window;
    button.GetWindowRect(&window);
    EXPECT_EQ(window.Size(), CSize(8, 6));
    struct Case {
        const char* name;
        std::function<void()> make;
        COLORREF pixel;
    } cases[] = {
        {"normal", [] {}, 0xFF0000},
        {"pressed", [&] { button.SetState(TRUE); }, 0x00FF00},
        {"focused: no focus bitmap, the normal one",
         [&] {
             button.SetState(FALSE);
             button.SetFocus();
         },
         0xFF0000},
        {"disabled", [&] { button.EnableWindow(FALSE); }, 0x0000FF},
    };
    // The cases run in order and each builds on the one before: pressed, then released and
    // focused, then disabled. Each repaints and reads pixel (3, 3), inside the 8 x 6 image.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        button.Invalidate();
        button.UpdateWindow();
        EXPECT_EQ(ClientPixel(button.m_hWnd, 3, 3), static_cast<unsigned>(c.pixel));
    }
}

TEST_F(ClassLibraryWindows, NotificationRangesAndReflectedNotificationsThatPassOn)
{
    CRangeParent parent;
    ASSERT_TRUE(MakeTop(parent));
    CPassingButton button;
    // Id 250 lies in the parent's 200..70000 range; the headers below always name this button, so
    // reflection reaches it whatever id the header carries.
    ASSERT_TRUE(button.Create(L"x", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 30), &parent, 250));
    struct Case {
        const char* name;
        UINT id;
        BOOL passOn;
        LRESULT result;
        std::vector<UINT> ids;
        int own;
    } cases[] = {
        {"the control keeps it", 250, FALSE, 3, {}, 1},
        {"the control passes it on", 250, TRUE, 251, {250}, 1},
        {"an id above 16 bits in the range", 66000, TRUE, 66001, {66000}, 1},
        // Nobody keeps it: the default procedure answers.
        {"the range's handler declines", 300, TRUE, 0, {}, 1},
        {"below the range", 199, TRUE, 0, {}, 1},
        {"above the range", 70001, TRUE, 0, {}, 1},
    };
    // own is 1 in every case because reflection follows hwndFrom; only the parent's range entry
    // looks at the id.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent.ids.clear();
        button.own = 0;
        button.passOn = c.passOn;
        NMHDR header{button.m_hWnd, c.id, NM_CLICK};
        EXPECT_EQ(parent.SendMessage(WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&header)), c.result);
        EXPECT_EQ(parent.ids, c.ids);
        EXPECT_EQ(button.own, c.own);
    }
}

TEST_F(ClassLibraryWindows, ToolTipsComeFromTheHitTestOfTheWindow)
{
    // The virtual clock lets the test step through the tool tip's delays exactly.
    VirtualClock clock;
    clock.Install();
    std::vector<LONG> widths;
    // Runs once with the wide and once with the narrow notification form; the tip widths are
    // compared after the loop.
    for (bool ansi : {false, true}) {
        SCOPED_TRACE(ansi ? "narrow" : "wide");
        CHintWnd window;
        window.ansi = ansi;
        ASSERT_TRUE(MakeTop(window));
        ASSERT_TRUE(window.EnableToolTips());
        // Pumping through the thread object lets the class library's pre-translation see every
        // message, not just a bare dispatch.
        CWinThread thread;
        auto pump = [&] {
            MSG msg;
            // PM_NOREMOVE only checks for a message; PumpMessage then takes and handles it, until
            // the queue is empty.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
                thread.PumpMessage();
        };
        auto moveTo = [&](int x, int y) {
            POINT p{x, y};
            window.ClientToScreen(&p);
            InjectMouseMove(p.x, p.y);
            pump();
        };
        // EnableToolTips keeps one tool tip per thread in the thread state.
        CToolTipCtrl* tip = AfxGetThreadState()->m_pToolTip;
        ASSERT_NE(tip, nullptr);
        ASSERT_TRUE(IsWindow(tip->m_hWnd));

        // Off the rectangle the hit test returns -1, so no tool is added and nothing shows.
        moveTo(150, 150);  // off the rectangle: nothing
        clock.Advance(GetDoubleClickTime() * 2);
        pump();
        EXPECT_FALSE(tip->IsWindowVisible());
        EXPECT_EQ(tip->GetToolCount(), 0);

        moveTo(30, 30);
        // The initial delay equals the double-click time: one millisecond short shows nothing, and
        // the last millisecond shows the tip and asks for its text once.
        clock.Advance(GetDoubleClickTime() - 1);
        pump();
        EXPECT_FALSE(tip->IsWindowVisible()) << "before the initial delay";
        clock.Advance(1);
        pump();
        EXPECT_TRUE(tip->IsWindowVisible());
        EXPECT_EQ(window.asked, (std::vector<UINT_PTR>{7}));
        EXPECT_EQ(window.codes, (std::vector<UINT>{ansi ? TTN_NEEDTEXTA : TTN_NEEDTEXTW}));
        CRect shown;
        tip->GetWindowRect(&shown);
        widths.push_back(shown.Width());

        moveTo(150, 150);
        clock.Advance(GetDoubleClickTime() * 2);
        pump();
        EXPECT_FALSE(tip->IsWindowVisible());
        EXPECT_EQ(tip->GetToolCount(), 0) << "the tool goes when the mouse leaves it";
        EXPECT_EQ(window.asked.size(), 1u);
        window.DestroyWindow();
    }
    ASSERT_EQ(widths.size(), 2u);
    // More than 4 pixels for each of the five characters.
    EXPECT_GT(widths[0], 5 * 4) << "the text shows";
    EXPECT_EQ(widths[0], widths[1]) << "the same text in both forms";
}

TEST_F(ClassLibraryWindows, PreTranslateMessageWalksFromTheFocusUp)
{
    // top keeps no key; panel keeps 'B', key code 66.
    CChainWnd top("top");
    ASSERT_TRUE(MakeTop(top));
    CChainWnd panel("panel", 'B');
    ASSERT_TRUE(panel.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &top, 1));
    CChainEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 110, 30), &panel, 2));
    edit.SetFocus();
    CWinThread thread;
    // 'a' (65) walks edit, panel and top and is then typed. 'b' (66) stops at panel, so top never
    // logs 66 and the edit never gets the character.
    InjectText(L"ab");
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
        thread.PumpMessage();
    EXPECT_EQ(lines, (std::vector<std::string>{"edit 65", "panel 65", "top 65", "edit 66", "panel 66"}));
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, L"a") << "the panel kept the key from being translated and dispatched";
}

TEST_F(ClassLibraryWindows, ASubclassedEditFiltersItsKeys)
{
    CWnd parent;
    ASSERT_TRUE(MakeTop(parent));
    // Made with the raw API, so no object owns it until SubclassDlgItem finds it by id 9007 under
    // parent.
    HWND control = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 100, 20,
                                   parent.m_hWnd, reinterpret_cast<HMENU>(9007), nullptr, nullptr);
    CFilterEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(9007, &parent));
    EXPECT_TRUE(edit.subclassed);
    EXPECT_EQ(CWnd::FromHandlePermanent(control), &edit);
    edit.SetFocus();
    // The blank beeps once and is dropped, which leaves "ab".
    InjectText(L"a b");
    ProcessPendingMessages();
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, L"ab");
    EXPECT_EQ(MessageBeeps().size(), 1u);
    // Unsubclassing returns the handle and removes the mapping, so the next blank reaches the
    // plain edit control.
    EXPECT_EQ(edit.UnsubclassWindow(), control);
    EXPECT_EQ(CWnd::FromHandlePermanent(control), nullptr);
    InjectText(L" ");
    ProcessPendingMessages();
    // Attached only to read the text, then detached so the object's end does not take the window
    // with it.
    edit.Attach(control);
    edit.GetWindowText(text);
    EXPECT_EQ(text, L"ab ") << "without the object the edit takes blanks";
    edit.Detach();
}

TEST_F(ClassLibraryWindows, TemporaryObjectsLastUntilTheLoopGoesIdle)
{
    HWND plain = log.Create(WS_POPUP, RECT{0, 0, 10, 10});
    // FromHandle on a window with no object makes a temporary one; a second call returns the same
    // object until the temporary maps are unlocked.
    CWnd* first = CWnd::FromHandle(plain);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CWnd::FromHandle(plain), first);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    EXPECT_EQ(first->m_hWnd, plain);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    // Drops the temporary objects, as the loop does when idle; afterwards FromHandle builds a new
    // one for the same window.
    AfxUnlockTempMaps();
    EXPECT_TRUE(IsWindow(plain)) << "dropping the temporary object leaves the window";
    EXPECT_EQ(CWnd::FromHandle(plain)->m_hWnd, plain);
}

TEST_F(ClassLibraryWindows, WindowsAndObjectsEndCleanlyWhicheverGoesFirst)
{
    bool deleted = false;
    // Allocated with new because PostNcDestroy deletes it; the flag outlives the object.
    auto* closing = new CSelfClosing(&deleted);
    ASSERT_TRUE(MakeTop(*closing));
    HWND handle = closing->m_hWnd;
    // Within this one send, the click destroys the window and PostNcDestroy deletes the object.
    closing->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(handle));

    HWND kept = nullptr;
    {
        // Ends with this block, and its destructor destroys the window too.
        CBaseWnd scoped;
        ASSERT_TRUE(MakeTop(scoped));
        kept = scoped.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(kept)) << "an object that goes takes its window";

    CThrowing throwing;
    ASSERT_TRUE(MakeTop(throwing));
    EXPECT_EQ(throwing.SendMessage(WM_TIMER, 1), 0) << "the exception ends the message";
    EXPECT_TRUE(IsWindow(throwing.m_hWnd));
}

TEST_F(ClassLibraryWindows, TimersStylesFontsAndToolTipHits)
{
    VirtualClock clock;
    clock.Install();
    CDerivedWnd window;
    ASSERT_TRUE(MakeTop(window));
    lines.clear();
    // With no callback, SetTimer returns the id it was given.
    EXPECT_EQ(window.SetTimer(7, 100), 7u);
    // 100 ms fires the timer once; id 7 is not 2, so only the derived handler logs.
    clock.Advance(100);
    ProcessPendingMessages();
    EXPECT_EQ(lines, (std::vector<std::string>{"derived timer 7"}));
    EXPECT_TRUE(window.KillTimer(7));

    // Returns TRUE only when a bit actually changed.
    EXPECT_TRUE(window.ModifyStyle(0, WS_BORDER));
    EXPECT_TRUE(window.GetStyle() & WS_BORDER);
    EXPECT_FALSE(window.ModifyStyle(0, WS_BORDER)) << "nothing to change";
    // SWP_FRAMECHANGED makes the frame redraw after the change.
    EXPECT_TRUE(window.ModifyStyleEx(0, WS_EX_TOOLWINDOW, SWP_FRAMECHANGED));
    EXPECT_TRUE(window.GetExStyle() & WS_EX_TOOLWINDOW);

    CButton button;
    ASSERT_TRUE(button.Create(L"OK", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 30), &window, 55));
    CFont font;
    font.CreatePointFont(90, L"Segoe UI");
    button.SetFont(&font);
    EXPECT_EQ(button.GetFont()->m_hObject, font.m_hObject);
    // The default hit test fills info from the child under the point: the child's id as the return
    // value, its handle as uId, and TTF_IDISHWND in the flags.
    TOOLINFO info{sizeof(info), 0, nullptr, 0, {}, nullptr, nullptr, 0, nullptr};
    EXPECT_EQ(window.OnToolHitTest(CPoint(20, 20), &info), 55);
    EXPECT_EQ(info.uId, reinterpret_cast<UINT_PTR>(button.m_hWnd));
    EXPECT_TRUE(info.uFlags & TTF_IDISHWND);
    // A point over no child returns -1, and a null info pointer is accepted there.
    EXPECT_EQ(window.OnToolHitTest(CPoint(200, 150), nullptr), -1);
}

TEST_F(ClassLibraryWindows, TheWaitCursorShowsWhileBegun)
{
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    SetCursor(arrow);
    CCmdTarget target;
    // Opens one wait.
    target.BeginWaitCursor();
    EXPECT_EQ(GetCursor(), wait);
    {
        // A nested begin and end; ending it leaves the outer wait open, so the wait cursor stays.
        CWaitCursor nested;
        EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(GetCursor(), wait) << "one begun is still open";
    SetCursor(arrow);
    // Shows the wait cursor again after other code replaced it while a wait was open.
    target.RestoreWaitCursor();
    EXPECT_EQ(GetCursor(), wait);
    // The last end brings back the cursor shown before BeginWaitCursor.
    target.EndWaitCursor();
    EXPECT_EQ(GetCursor(), arrow);
}
