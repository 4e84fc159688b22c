/*
 * Tests that drive the windowing layer through the Win32 user API and check which messages each
 * operation sends, in what order, and which values windows and classes keep. Most tests use the
 * fixture's log: log.Create makes a window whose procedure records the messages it receives. A
 * log.answer callback can return a reply of its own or nullopt to leave the default one. log.Clear
 * empties the record so that a check sees only one step's messages. The file-scope hooks and
 * globals let CBT hooks and subclass procedures, which get no context pointer, report back to the
 * tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/error.h"
#include "win/icon.h"
#include "win/module.h"
#include "win/monitor.h"
#include "win/process.h"
#include "win/psapi.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/thread.h"

using namespace tessel::platform;

namespace {

// The CBT hook's creation notice, recorded among the messages.
constexpr UINT kCbtCreate = 0x10000 + HCBT_CREATEWND;

// Hook handle shared by both CBT hooks so that CallNextHookEx can pass calls on; a test stores it
// before making the hooked windows and unhooks it afterwards.
HHOOK g_hook = nullptr;
// The procedure that SubclassingCbtHook replaced and that Subclass forwards to; a test checks that
// it is the log's LoggingProc.
WNDPROC g_subclassed = nullptr;
// Messages Subclass saw, in arrival order; the test that uses it clears it first.
std::vector<UINT> g_subclassSaw;

// Appends a creation notice to the current log at HCBT_CREATEWND, which runs before the new window
// gets any message, so the notice is that window's first entry. The creation data from lParam is
// kept with it. Nothing is recorded when no log is current.
LRESULT CALLBACK RecordingCbtHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && WindowLog::Current())
        WindowLog::Current()->entries.push_back(LoggedMessage{reinterpret_cast<HWND>(wParam), kCbtCreate, 0, lParam});
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

// Notes every message, then answers WM_GETTEXTLENGTH with 42 itself, so the logging procedure
// never sees that message; every other message goes on to the replaced procedure.
LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_subclassSaw.push_back(message);
    if (message == WM_GETTEXTLENGTH)
        return 42;
    return CallWindowProcW(g_subclassed, window, message, wParam, lParam);
}

// At HCBT_CREATEWND, before WM_NCCREATE, swaps the new window's procedure for Subclass and keeps
// the old one from SetWindowLongPtrW's return value.
LRESULT CALLBACK SubclassingCbtHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND)
        g_subclassed = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(reinterpret_cast<HWND>(wParam), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

// Gives the WindowTest fixture this suite's name; the fixture supplies log.
class Windows : public WindowTest {};

}  // namespace

TEST_F(Windows, CreationSendsItsMessagesInOrder)
{
    // Scoped to this thread, so only windows made here are noted.
    g_hook = SetWindowsHookExW(WH_CBT, RecordingCbtHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    HWND top = log.Create(WS_OVERLAPPEDWINDOW, RECT{10, 20, 310, 220});
    HWND child = log.Create(WS_CHILD | WS_VISIBLE, RECT{5, 5, 55, 45}, top);
    // Unhooked before the ASSERTs, so a failing one cannot return with the hook still installed
    // for later tests.
    EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(child, nullptr);
    // A top-level window gets WM_GETMINMAXINFO before WM_NCCREATE; without WS_VISIBLE no show or
    // position messages follow WM_MOVE.
    EXPECT_EQ(log.Messages(top), (std::vector<UINT>{kCbtCreate, WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                                    WM_SIZE, WM_MOVE}));
    // The parent is hidden, so showing the child paints nothing yet.
    EXPECT_EQ(log.Messages(child),
              (std::vector<UINT>{kCbtCreate, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                                 WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    EXPECT_EQ(GetParent(child), top);

    // The record reaches WM_NCCREATE and WM_CREATE.
    log.Clear();
    std::vector<std::pair<int, int>> sizes;
    // Sees both creation messages; returning nullopt keeps the default reply, so creation goes on.
    log.answer = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_CREATE || message == WM_NCCREATE) {
            auto* record = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            sizes.emplace_back(record->cx, record->cy);
            EXPECT_STREQ(record->lpszName, L"named");
            EXPECT_EQ(record->hwndParent, top);
        }
        return std::nullopt;
    };
    HWND named = log.Create(WS_CHILD, RECT{0, 0, 70, 30}, top, 0, L"named");
    // Both messages carry 70 by 30 from RECT{0, 0, 70, 30}, so the rectangle is already width and
    // height by WM_NCCREATE.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{70, 30}, {70, 30}}));
    wchar_t text[16];
    // Default creation handling stores lpszName as the text: five characters, and the count leaves
    // out the terminator.
    EXPECT_EQ(GetWindowTextW(named, text, 16), 5);
    EXPECT_STREQ(text, L"named");
}

TEST_F(Windows, RefusedCreationsLeaveNoWindow)
{
    // Each case refuses one creation message. FALSE to WM_NCCREATE skips WM_DESTROY entirely,
    // while -1 to WM_CREATE sends both WM_DESTROY and WM_NCDESTROY.
    struct Case {
        UINT refusing;
        LRESULT answer;
        std::vector<UINT> expected;
    } cases[] = {
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
        {WM_CREATE, -1, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusing);
        log.Clear();
        HWND made = nullptr;
        // Keeps the handle it is called with: Create returns null, so this is the only way to
        // learn the handle of the short-lived window.
        log.answer = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            made = window;
            if (message == c.refusing)
                return c.answer;
            return std::nullopt;
        };
        EXPECT_EQ(log.Create(WS_POPUP, RECT{0, 0, 10, 10}), nullptr);
        EXPECT_EQ(log.Messages(made), c.expected);
        EXPECT_FALSE(IsWindow(made));
        // Last error is zeroed first so the check proves this failing call set
        // ERROR_INVALID_WINDOW_HANDLE.
        SetLastError(0);
        EXPECT_FALSE(SetWindowLongPtrW(made, GWLP_USERDATA, 1));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    }
}

TEST_F(Windows, DestroyingAParentReachesItBeforeAndAfterItsChildren)
{
    HWND parent = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    HWND first = log.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, parent);
    HWND second = log.Create(WS_CHILD | WS_VISIBLE, RECT{60, 0, 110, 50}, parent);
    HWND grandchild = log.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, first);
    // A WS_POPUP given a parent handle takes it as owner, not parent, yet it is still destroyed
    // with that window.
    HWND owned = log.Create(WS_POPUP, RECT{0, 0, 10, 10}, parent);
    ASSERT_EQ(GetWindow(owned, GW_OWNER), parent);
    log.Clear();
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    for (const LoggedMessage& m : log.entries) {
        if (m.message == WM_DESTROY || m.message == WM_NCDESTROY)
            order.emplace_back(m.window, m.message);
    }
    // The owned pop-up goes first. Then the parent gets WM_DESTROY, first is finished with its
    // grandchild before second starts, and the parent's WM_NCDESTROY comes last.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{owned, WM_DESTROY},
                                                         {owned, WM_NCDESTROY},
                                                         {parent, WM_DESTROY},
                                                         {first, WM_DESTROY},
                                                         {grandchild, WM_DESTROY},
                                                         {grandchild, WM_NCDESTROY},
                                                         {first, WM_NCDESTROY},
                                                         {second, WM_DESTROY},
                                                         {second, WM_NCDESTROY},
                                                         {parent, WM_NCDESTROY}}));
    // WM_NCDESTROY is each window's last message, and its handle fails afterwards.
    for (HWND window : {parent, first, second, grandchild, owned}) {
        EXPECT_EQ(log.Messages(window).back(), static_cast<UINT>(WM_NCDESTROY));
        SetLastError(0);
        RECT r;
        EXPECT_FALSE(GetWindowRect(window, &r));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    }
}

TEST_F(Windows, ShowingAndMovingSendTheirMessages)
{
    HWND parent = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    // WS_BORDER gives the child a non-client frame, so frame steps send WM_NCCALCSIZE and
    // WM_NCPAINT; the parent is visible, so showing the child paints.
    HWND child = log.Create(WS_CHILD | WS_BORDER, RECT{10, 10, 60, 60}, parent);
    // Steps run in order on one child, so each expectation depends on the state the last step
    // left: "show again" sends nothing because the child is already visible.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<UINT> expected;
    } steps[] = {
        {"show",
         [&] { ShowWindow(child, SW_SHOW); },
         {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED}},
        {"show again", [&] { ShowWindow(child, SW_SHOW); }, {}},
        {"frame changed",
         [&] { SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER); },
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_NCPAINT, WM_WINDOWPOSCHANGED}},
        {"move and size",
         [&] { MoveWindow(child, 20, 30, 80, 40, TRUE); },
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}},
        {"style",
         [&] { SetWindowLongPtrW(child, GWL_STYLE, GetWindowLongPtrW(child, GWL_STYLE) | WS_TABSTOP); },
         {WM_STYLECHANGING, WM_STYLECHANGED}},
        {"hide", [&] { ShowWindow(child, SW_HIDE); }, {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        log.Clear();
        step.act();
        EXPECT_EQ(log.Messages(child), step.expected);
    }
    RECT r;
    GetWindowRect(child, &r);
    // MoveWindow set x 20, y 30 and height 40 inside a frameless parent at 0,0, so the screen rect
    // has left 20 and bottom 30 + 40 = 70.
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 70);
    // A raw visible bit shows the window without any message or painting.
    log.Clear();
    SetWindowLongPtrW(child, GWL_STYLE, GetWindowLongPtrW(child, GWL_STYLE) | WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(log.Messages(child), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
}

TEST_F(Windows, TheCreationHookSubclassesBeforeNcCreate)
{
    g_subclassSaw.clear();
    g_hook = SetWindowsHookExW(WH_CBT, SubclassingCbtHook, nullptr, GetCurrentThreadId());
    // The text "abc" gives GetWindowTextW a known length of 3 below.
    HWND window = log.Create(WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0, L"abc");
    UnhookWindowsHookEx(g_hook);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(g_subclassSaw.empty());
    // WM_NCCREATE being the first message Subclass saw shows that the hook ran before any message
    // reached the window.
    EXPECT_EQ(g_subclassSaw.front(), static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(g_subclassed, LoggingProc);
    // The chain: the subclass answers one message itself and passes the others on.
    EXPECT_EQ(GetWindowTextLengthW(window), 42);
    log.Clear();
    wchar_t text[8];
    EXPECT_EQ(GetWindowTextW(window, text, 8), 3);
    // Only WM_GETTEXT reached the logging procedure, passed through the chain.
    EXPECT_EQ(log.Messages(window), (std::vector<UINT>{WM_GETTEXT}));
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(Subclass));
}

TEST_F(Windows, TheDefaultProcedureIsUsersImportSlot)
{
    HMODULE user = GetModuleHandleW(L"user32.dll");
    ASSERT_NE(user, nullptr);
    // The exported address and the address this module's import gives for DefWindowProcW must
    // match and lie inside user32's mapped image.
    auto exported = reinterpret_cast<WNDPROC>(GetProcAddress(user, "DefWindowProcW"));
    WNDPROC slot = DefWindowProcW;
    EXPECT_EQ(slot, exported);
    MODULEINFO info{};
    ASSERT_TRUE(GetModuleInformation(GetCurrentProcess(), user, &info, sizeof(info)));
    auto address = reinterpret_cast<uintptr_t>(slot);
    auto base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
    EXPECT_GT(address, base);
    EXPECT_LT(address, base + info.SizeOfImage);
}

TEST_F(Windows, ValuesKeptWithWindowsAndClasses)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = LoggingProc;
    // Sixteen extra window bytes hold two 8-byte values at offsets 0 and 8; a read that would run
    // past byte 16 fails.
    wc.cbWndExtra = 16;
    wc.cbClsExtra = 8;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"TesselExtraBytes";
    ATOM atom = RegisterClassExW(&wc);
    ASSERT_NE(atom, 0);
    // A second registration of the same name fails with ERROR_CLASS_ALREADY_EXISTS.
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    HWND parent = log.Create(WS_POPUP, RECT{0, 0, 100, 100});
    // The lowercase name still finds the class, so names compare without case; a child's HMENU
    // argument becomes its id.
    HWND window = CreateWindowExW(0, L"tesselextrabytes", L"", WS_CHILD, 0, 0, 10, 10, parent,
                                  reinterpret_cast<HMENU>(1234), nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_ID), 1234);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent));
    // Set returns the previous value, 0 on a fresh window.
    EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 77), 0);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 77);
    // 0x123456789 needs more than 32 bits, so offset 8 holds a full pointer-sized value.
    EXPECT_EQ(SetWindowLongPtrW(window, 8, 0x123456789), 0);
    EXPECT_EQ(GetWindowLongPtrW(window, 8), 0x123456789);
    struct Bad {
        int index;
    } bad[] = {{9}, {16}, {-100}};
    for (const Bad& b : bad) {
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrW(window, b.index), 0) << b.index;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << b.index;
    }
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_WNDPROC), reinterpret_cast<ULONG_PTR>(LoggingProc));
    // SetClassLongPtrW returns the old brush value, COLOR_BTNFACE + 1.
    EXPECT_EQ(SetClassLongPtrW(window, GCLP_HBRBACKGROUND, COLOR_WINDOW + 1),
              static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    EXPECT_EQ(GetClassLongPtrW(window, GCW_ATOM), atom);

    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    EXPECT_EQ(GetClassInfoExW(nullptr, L"TesselExtraBytes", &info), atom);
    EXPECT_EQ(info.cbWndExtra, 16);
    EXPECT_EQ(info.cbClsExtra, 8);

    // Buffers get at most their size, always terminated.
    wchar_t name[6];
    std::fill(std::begin(name), std::end(name), L'#');
    // Six slots take five characters plus the terminator, so the name comes back as "Tesse" with
    // count 5; the # fill would expose a missing terminator.
    EXPECT_EQ(GetClassNameW(window, name, 6), 5);
    EXPECT_STREQ(name, L"Tesse");
    SetWindowTextW(window, L"a longer text");
    wchar_t text[5];
    std::fill(std::begin(text), std::end(text), L'#');
    // Five slots hold four characters and the terminator. A size of 0 copies nothing and returns
    // 0, while the full length stays 13.
    EXPECT_EQ(SendMessageW(window, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_STREQ(text, L"a lo");
    EXPECT_EQ(SendMessageW(window, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 0);
    EXPECT_EQ(GetWindowTextLengthW(window), 13);
    // The default procedure answers an NF_QUERY with NFR_UNICODE.
    EXPECT_EQ(SendMessageW(window, WM_NOTIFYFORMAT, 0, NF_QUERY), NFR_UNICODE);
}

namespace {

// Narrow text last given to AnsiProc by WM_SETTEXT.
std::string g_ansiText;

// Registered through RegisterClassA, so text reaches it in narrow form even from wide calls; it
// records WM_SETTEXT and then defers to DefWindowProcA.
LRESULT CALLBACK AnsiProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT)
        g_ansiText = reinterpret_cast<const char*>(lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST_F(Windows, AnsiProceduresGetCodePageText)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = AnsiProc;
    wc.lpszClassName = "TesselAnsi";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // The narrow title is converted through the code page, two bytes to one wide character, so the
    // wide length is 4.
    HWND window =
        CreateWindowExA(0, "TesselAnsi", "caf\xC3\xA9", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    wchar_t text[8];
    EXPECT_EQ(GetWindowTextW(window, text, 8), 4);
    EXPECT_STREQ(text, L"caf\u00E9");
    // Wide text sent to the narrow procedure arrives converted, one wide character becoming two
    // bytes.
    SetWindowTextW(window, L"\u00FCber");
    EXPECT_EQ(g_ansiText, "\xC3\xBC"
                          "ber");
    char narrow[3];
    // Three bytes hold the two converted bytes plus the terminator, so the count is 2.
    EXPECT_EQ(SendMessageA(window, WM_GETTEXT, sizeof(narrow), reinterpret_cast<LPARAM>(narrow)), 2);
    EXPECT_STREQ(narrow, "\xC3\xBC");
    EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(Windows, TreeAndOwners)
{
    HWND top = log.Create(WS_OVERLAPPED, RECT{0, 0, 300, 300});
    HWND a = log.Create(WS_CHILD, RECT{0, 0, 10, 10}, top);
    HWND b = log.Create(WS_CHILD, RECT{0, 0, 10, 10}, top);
    HWND c = log.Create(WS_CHILD, RECT{0, 0, 10, 10}, a);
    // Given a child handle, a pop-up's owner becomes that child's top-level window, as the checks
    // below show.
    HWND popup = log.Create(WS_POPUP, RECT{0, 0, 10, 10}, c);
    HWND overlapped = log.Create(WS_OVERLAPPED, RECT{0, 0, 10, 10}, c);

    EXPECT_EQ(GetWindow(top, GW_CHILD), b) << "the last made is on top";
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetParent(c), a);
    EXPECT_EQ(GetParent(popup), top) << "a pop-up's owner is the top-level window";
    EXPECT_EQ(GetParent(overlapped), nullptr);
    EXPECT_EQ(GetWindow(overlapped, GW_OWNER), top);
    EXPECT_EQ(GetAncestor(c, GA_ROOT), top);
    // A top-level window's GA_PARENT ancestor is the desktop window.
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), top);
    EXPECT_TRUE(IsChild(top, c));
    EXPECT_FALSE(IsChild(top, popup));

    std::vector<HWND> found;
    // Enumeration gives each child before its descendants: b, a, then a's child c; the owned
    // pop-up and overlapped window are not children.
    EnumChildWindows(
        top,
        [](HWND w, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    EXPECT_EQ(found, (std::vector<HWND>{b, a, c}));

    // SetParent returns the old parent, a.
    EXPECT_EQ(SetParent(c, b), a);
    EXPECT_EQ(GetParent(c), b);
    EXPECT_EQ(SetParent(b, c), nullptr) << "a window cannot go inside its own child";
    DWORD pid = 0;
    // The window belongs to this thread, and the process id comes back through the out parameter.
    EXPECT_EQ(GetWindowThreadProcessId(c, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());
}

TEST_F(Windows, CoordinatesAndRightToLeftMirroring)
{
    HWND top = log.Create(WS_POPUP | WS_VISIBLE, RECT{100, 50, 300, 250});
    HWND child = log.Create(WS_CHILD | WS_VISIBLE, RECT{10, 20, 50, 60}, top);
    HWND rtl = log.Create(WS_CHILD | WS_VISIBLE, RECT{100, 100, 200, 200}, top, WS_EX_LAYOUTRTL);
    HWND inner = log.Create(WS_CHILD | WS_VISIBLE, RECT{10, 20, 30, 40}, rtl);
    RECT r;
    GetWindowRect(child, &r);
    // child's RECT shifted by the parent's origin 100,50 gives left 110 and top 70.
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 70);
    POINT p{1, 2};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 111);
    EXPECT_EQ(p.y, 72);
    POINT q{0, 0};
    // The return packs the x shift in the low word and the y shift in the high word: 10 and 20.
    EXPECT_EQ(MapWindowPoints(child, top, &q, 1), MAKELONG(10, 20));
    EXPECT_EQ(q.x, 10);

    // In a mirrored window client x counts from the right edge.
    POINT origin{0, 0};
    ClientToScreen(rtl, &origin);
    // rtl spans screen x 200 to 300, so client x 0 is the rightmost pixel, 299, and y is 50 + 100
    // = 150.
    EXPECT_EQ(origin.x, 299);
    EXPECT_EQ(origin.y, 150);
    POINT back = origin;
    ScreenToClient(rtl, &back);
    EXPECT_EQ(back.x, 0);
    // The child takes on its parent's mirrored layout.
    EXPECT_EQ(GetWindowLongPtrW(inner, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, static_cast<LONG_PTR>(WS_EX_LAYOUTRTL));
    GetWindowRect(inner, &r);
    // inner's x 10..30 counts from rtl's right edge at 300: 300 - 10 = 290 and 300 - 30 = 270.
    EXPECT_EQ(r.right, 290) << "a child of a mirrored window is placed from its right edge";
    EXPECT_EQ(r.left, 270);
    POINT corners[2] = {{10, 20}, {30, 40}};
    MapWindowPoints(rtl, nullptr, corners, 2);
    // Mapping the same corners from rtl to the screen mirrors them the same way.
    EXPECT_EQ(corners[0].x, 270);
    EXPECT_EQ(corners[1].x, 290);
    // 285,175 lies in inner's 270..290 by 170..190; 215,175 lies only in rtl.
    EXPECT_EQ(WindowFromPoint(POINT{285, 175}), inner);
    EXPECT_EQ(WindowFromPoint(POINT{215, 175}), rtl);
}

TEST_F(Windows, AdjustWindowRectGivesTheClientAreaOfTheFrame)
{
    // Each pairing tests a different frame: caption, dialog frame, border, thick frame with client
    // edge, static edge, tool window, and none.
    struct Case {
        DWORD style, exStyle;
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, 0},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME},
        {WS_POPUP | WS_BORDER, 0},
        {WS_POPUP | WS_THICKFRAME, WS_EX_CLIENTEDGE},
        {WS_POPUP, WS_EX_STATICEDGE},
        {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW},
        {WS_POPUP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << c.exStyle);
        // The wanted client area is 300 by 200 at 200,200; AdjustWindowRectEx grows it to the
        // window rect used for creation, and the client area must come back exactly.
        RECT wanted{200, 200, 500, 400};
        RECT frame = wanted;
        ASSERT_TRUE(AdjustWindowRectEx(&frame, c.style, FALSE, c.exStyle));
        HWND window = log.Create(c.style, frame, nullptr, c.exStyle);
        RECT client;
        GetClientRect(window, &client);
        POINT corner{0, 0};
        ClientToScreen(window, &corner);
        EXPECT_EQ(client.right, 300);
        EXPECT_EQ(client.bottom, 200);
        EXPECT_EQ(corner.x, 200);
        EXPECT_EQ(corner.y, 200);
        // Destroyed so each case starts without earlier windows.
        DestroyWindow(window);
    }
    RECT plain{0, 0, 100, 100};
    AdjustWindowRectEx(&plain, WS_POPUP | WS_CAPTION, FALSE, 0);
    // With a caption and no other border flag, the top grows by the caption height plus the dialog
    // frame.
    EXPECT_EQ(plain.top, -GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYDLGFRAME));
}

TEST_F(Windows, HitTestCodesOfTheClassicFrame)
{
    HWND window = log.Create(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, RECT{100, 100, 400, 300});
    RECT r;
    GetWindowRect(window, &r);
    // Points are placed from the window rect using these metrics, with the caption buttons
    // measured inward from the right frame edge.
    const int frame = GetSystemMetrics(SM_CXFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    struct Case {
        int x, y;
        LRESULT code;
    } cases[] = {
        {r.left + 150, r.top + frame + caption / 2, HTCAPTION},
        {r.left + frame + 3, r.top + frame + caption / 2, HTSYSMENU},
        {r.right - frame - 8, r.top + frame + caption / 2, HTCLOSE},
        {r.right - frame - 35, r.top + frame + caption / 2, HTMAXBUTTON},
        {r.right - frame - 55, r.top + frame + caption / 2, HTMINBUTTON},
        {r.left + 1, r.top + 100, HTLEFT},
        {r.right - 1, r.top + 100, HTRIGHT},
        {r.left + 150, r.bottom - 1, HTBOTTOM},
        {r.left + 150, r.top, HTTOP},
        {r.left + 1, r.top + 1, HTTOPLEFT},
        {r.right - 1, r.bottom - 1, HTBOTTOMRIGHT},
        {r.right - frame - 5, r.top + 100, HTVSCROLL},
        {r.left + 150, r.top + 100, HTCLIENT},
        {r.right + 5, r.top + 100, HTNOWHERE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.code) << c.x << "," << c.y;
}

TEST_F(Windows, TheCloseBoxAndAltF4CloseTheWindow)
{
    for (bool byKeys : {false, true}) {
        SCOPED_TRACE(byKeys ? "Alt+F4" : "close box");
        HWND window = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
        // Alt+F4 acts on the foreground window, so the new window must be there.
        ASSERT_EQ(GetForegroundWindow(), window);
        log.Clear();
        if (byKeys) {
            InjectKey(VK_MENU, true);
            InjectKeyPress(VK_F4);
            InjectKey(VK_MENU, false);
        } else {
            RECT r;
            GetWindowRect(window, &r);
            // The close box point uses the same offsets as the HTCLOSE hit-test case.
            const int y = r.top + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
            InjectClick(r.right - GetSystemMetrics(SM_CXFRAME) - 8, y);
        }
        // Injected input is only queued; pumping turns it into WM_SYSCOMMAND and then the closing
        // messages.
        ProcessPendingMessages();
        EXPECT_FALSE(IsWindow(window));
        auto commands = log.Entries(window, WM_SYSCOMMAND);
        ASSERT_FALSE(commands.empty());
        // The low four bits of the command's wParam are masked off before the compare.
        EXPECT_EQ(commands.back().wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
        EXPECT_EQ(log.Only(window, {WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
                  (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    }
}

TEST_F(Windows, OneMonitorCoversTheScreen)
{
    HMONITOR monitor = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(monitor, nullptr);
    // A point off the 1024 by 768 screen finds no monitor unless the nearest one is asked for.
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONEAREST), monitor);
    HWND window = log.Create(WS_POPUP, RECT{10, 10, 50, 50});
    EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), monitor);
    // The structure is 40 bytes, and a cbSize of 20 is refused below.
    static_assert(sizeof(MONITORINFO) == 40);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
    EXPECT_EQ(info.rcMonitor.right, 1024);
    EXPECT_EQ(info.rcMonitor.bottom, 768);
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    info.cbSize = 20;
    EXPECT_FALSE(GetMonitorInfoW(monitor, &info));
}

namespace {

// Top-level windows in the order EnumWindows reported them.
std::vector<HWND> g_enumerated;

// Collects every window and keeps enumeration going.
BOOL CALLBACK CollectWindow(HWND window, LPARAM)
{
    g_enumerated.push_back(window);
    return TRUE;
}

}  // namespace

TEST_F(Windows, DefaultAnswersForIconsColoursAndUiState)
{
    HWND top = log.Create(WS_POPUP, RECT{0, 0, 100, 100});
    HWND child = log.Create(WS_CHILD, RECT{0, 0, 10, 10}, top);
    // Icons: the small one falls back to the big one for ICON_SMALL2.
    HICON big = LoadCursorW(nullptr, IDC_ARROW);
    HICON small = LoadCursorW(nullptr, IDC_HAND);
    EXPECT_EQ(SendMessageW(top, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
    // With only a big icon set, ICON_SMALL gives 0 but ICON_SMALL2 falls back to the big one.
    EXPECT_EQ(SendMessageW(top, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(SendMessageW(top, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(big));
    EXPECT_EQ(SendMessageW(top, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
    EXPECT_EQ(SendMessageW(top, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(small));
    EXPECT_EQ(SendMessageW(top, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big)) << "the previous icon";

    // Control colours come from the system colours and set the DC's colours.
    struct Colour {
        UINT message;
        int background;
    } colours[] = {{WM_CTLCOLORSTATIC, COLOR_3DFACE},
                   {WM_CTLCOLORDLG, COLOR_3DFACE},
                   {WM_CTLCOLORBTN, COLOR_3DFACE},
                   {WM_CTLCOLOREDIT, COLOR_WINDOW},
                   {WM_CTLCOLORLISTBOX, COLOR_WINDOW}};
    // A memory DC gives the colour messages a DC to set; its background is reset to an odd value
    // before each message so the check proves the message changed it.
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.message);
        SetBkColor(dc, RGB(1, 2, 3));
        EXPECT_EQ(SendMessageW(top, c.message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child)),
                  reinterpret_cast<LRESULT>(GetSysColorBrush(c.background)));
        EXPECT_EQ(GetBkColor(dc), GetSysColor(c.background));
        EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
    }
    DeleteDC(dc);

    // UI state: an update reaches the children; a change asked by a child
    // goes up to its top-level window and comes down again.
    EXPECT_EQ(SendMessageW(child, WM_QUERYUISTATE, 0, 0), 0);
    SendMessageW(top, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    EXPECT_EQ(SendMessageW(child, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS | UISF_HIDEACCEL);
    // Clearing HIDEACCEL from the child goes up to top and comes back down, leaving only HIDEFOCUS
    // in both.
    SendMessageW(child, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
    EXPECT_EQ(SendMessageW(top, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS);
    EXPECT_EQ(SendMessageW(child, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS);

    // The frame and MDI child procedures act as the default procedure.
    SetWindowTextW(top, L"frame");
    wchar_t text[8] = {};
    EXPECT_EQ(DefFrameProcW(top, nullptr, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_STREQ(text, L"frame");
    // Answers the length 5 of "frame".
    EXPECT_EQ(DefMDIChildProcW(top, WM_GETTEXTLENGTH, 0, 0), 5);

    // The window's query of its own active state answers what WM_NCACTIVATE
    // last said.
    SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(SendMessageW(top, WM_ISACTIVEICON, 0, 0), 1);
    SendMessageW(top, WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(SendMessageW(top, WM_ISACTIVEICON, 0, 0), 0);

    // The system's own icon is one shared icon drawn by the layer.
    HICON logo = LoadIconW(nullptr, IDI_WINLOGO);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, IDI_WINLOGO), logo);
    EXPECT_NE(logo, LoadIconW(nullptr, IDI_APPLICATION));
    DestroyIcon(logo);
    EXPECT_EQ(LoadIconW(nullptr, IDI_WINLOGO), logo) << "shared: DestroyIcon leaves it";

    // Beeps are recorded, not sounded.
    ClearMessageBeeps();
    MessageBeep(MB_ICONHAND);
    MessageBeep(MB_OK);
    EXPECT_EQ(MessageBeeps(), (std::vector<UINT>{MB_ICONHAND, MB_OK}));
}

TEST_F(Windows, MinimisingMaximisingDisablingAndTopmost)
{
    HWND top = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{50, 50, 250, 200});
    HWND child = log.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, top);
    RECT before;
    GetWindowRect(top, &before);

    // Maximising through WM_SYSCOMMAND makes the window at least screen-wide; restoring from
    // minimised puts back the rect saved before.
    SendMessageW(top, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(top));
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_GE(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    SendMessageW(top, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(top));
    EXPECT_FALSE(IsZoomed(top));
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, before.left);
    EXPECT_EQ(r.right, before.right);
    // Drains the messages queued by the size changes before the log is cleared.
    ProcessPendingMessages();

    // A disabled child hears of it and lets the click through to its parent.
    log.Clear();
    // EnableWindow returns whether the window was disabled before the call: false, then true. Only
    // the first call sends WM_ENABLE.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_TRUE(EnableWindow(child, FALSE)) << "it was disabled already";
    EXPECT_EQ(log.Only(child, {WM_ENABLE}), std::vector<UINT>{WM_ENABLE});
    EXPECT_FALSE(IsWindowEnabled(child));
    POINT inChild{20, 20};
    ClientToScreen(child, &inChild);
    InjectClick(inChild.x, inChild.y);
    ProcessPendingMessages();
    EXPECT_TRUE(log.Entries(child, WM_LBUTTONDOWN).empty());
    EXPECT_EQ(log.Entries(top, WM_LBUTTONDOWN).size(), 1u);
    EnableWindow(child, TRUE);

    // A topmost window stays above later top-level windows.
    HWND topmost = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20});
    // Made topmost, so later, though created afterwards and raised to HWND_TOP, stays below it and
    // the point 5,5 finds topmost.
    SetWindowPos(topmost, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND later = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20});
    SetWindowPos(later, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), topmost);
    g_enumerated.clear();
    EXPECT_TRUE(EnumWindows(CollectWindow, 0));
    // Index of w in g_enumerated, or the list's size when it was not listed.
    auto at = [&](HWND w) { return std::find(g_enumerated.begin(), g_enumerated.end(), w) - g_enumerated.begin(); };
    EXPECT_LT(at(topmost), at(later)) << "top-level windows in z-order";
    EXPECT_LT(at(later), static_cast<long>(g_enumerated.size()));
    EXPECT_EQ(at(child), static_cast<long>(g_enumerated.size())) << "children are not top-level";

    // The foreground window and the owner's last active pop-up.
    HWND popup = log.Create(WS_POPUP | WS_VISIBLE, RECT{300, 300, 320, 320}, top);
    // The pop-up is owned by top, so activating it makes it top's last active pop-up.
    EXPECT_TRUE(SetForegroundWindow(popup));
    EXPECT_EQ(GetForegroundWindow(), popup);
    EXPECT_EQ(GetActiveWindow(), popup);
    EXPECT_EQ(GetLastActivePopup(top), popup);
}
