/*
 * Tests the property sheet functions by running real sheets, driving them with injected clicks and
 * keys, and checking what each page was told. Every page uses PageProc, which appends "<page>
 * <code>" lines to the fixture's Pages through g_pages and answers notifications from per-page
 * queues. SetUp points g_pages and g_pageTests at the fixture's members and installs a CBT hook
 * for the test thread; TearDown undoes both. Each test registers steps with RunWhenIdle before
 * calling PropertySheetW. Those steps find the sheet with GetActiveWindow, so they run while its
 * modal loop waits. Heard empties the log, so each step checks only what happened since the
 * previous one.
 */
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testing/control_fixture.h"
#include "win/dialog.h"
#include "win/error.h"
#include "win/globalmem.h"
#include "win/input.h"
#include "win/module.h"
#include "win/thread.h"

using namespace tessel::platform;

namespace {

// What the pages heard, "<page> <what>", and what they answer.
struct Pages {
    // Entries are appended in the order the pages get them; Heard swaps the vector out so each
    // check starts from an empty log.
    std::vector<std::string> log;
    // Keyed by page name and notification code. Each notification pops one value from the front,
    // so {-1, 203} answers -1 the first time and 203 the second. An empty queue answers 0.
    std::map<std::pair<std::string, UINT>, std::deque<LRESULT>> answers;
    // Runs when a page hears a notification, before it answers.
    std::function<void(HWND page, const std::string& name, UINT code)> heard;
};
// Set by SetUp and cleared by TearDown. PageProc dereferences it unchecked, so pages may only run
// between the two.
Pages* g_pages = nullptr;

// Any code not listed is logged as its decimal value, so an unexpected notification still shows up
// in a log comparison instead of being dropped.
std::string CodeName(UINT code)
{
    switch (code) {
    case PSN_SETACTIVE:
        return "SETACTIVE";
    case PSN_KILLACTIVE:
        return "KILLACTIVE";
    case PSN_RESET:
        return "RESET";
    case PSN_WIZBACK:
        return "WIZBACK";
    case PSN_WIZNEXT:
        return "WIZNEXT";
    case PSN_WIZFINISH:
        return "WIZFINISH";
    case PSN_QUERYCANCEL:
        return "QUERYCANCEL";
    default:
        return std::to_string(static_cast<int>(code));
    }
}

// A page's procedure: its name comes in the record's lParam; button 1002
// posts WM_CLOSE to the sheet.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // lParam here is the page record, and its own lParam is the name pointer Page stored. It is
    // kept in DWLP_USER so WM_NOTIFY can recover the name. The tests pass string literals, which
    // outlive every page.
    case WM_INITDIALOG: {
        auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        SetWindowLongPtrW(page, DWLP_USER, psp->lParam);
        g_pages->log.push_back(std::string(reinterpret_cast<const char*>(psp->lParam)) + " init");
        return TRUE;
    }
    case WM_NOTIFY: {
        const std::string name = reinterpret_cast<const char*>(GetWindowLongPtrW(page, DWLP_USER));
        auto* notify = reinterpret_cast<const PSHNOTIFY*>(lParam);
        // Every notification must come from the sheet that is this page's parent.
        EXPECT_EQ(notify->hdr.hwndFrom, GetParent(page));
        const UINT code = notify->hdr.code;
        g_pages->log.push_back(name + " " + CodeName(code));
        // Runs before the answer is taken, so a test can send or post sheet messages from inside
        // the notification.
        if (g_pages->heard)
            g_pages->heard(page, name, code);
        LRESULT answer = 0;
        // operator[] inserts an empty queue for a pair never answered, and that pair then gets the
        // default 0.
        auto& queued = g_pages->answers[{name, code}];
        if (!queued.empty()) {
            answer = queued.front();
            queued.pop_front();
        }
        // A dialog procedure's return value only says the message was handled, so the real answer
        // goes through DWLP_MSGRESULT and the procedure returns TRUE.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
        return TRUE;
    }
    case WM_COMMAND:
        // The close is posted, so it is handled after the click that caused it has returned.
        if (LOWORD(wParam) == 1002) {
            PostMessageW(GetParent(page), WM_CLOSE, 0, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Builds a record for the program's dialog resource templateId. The name pointer goes in lParam,
// where PageProc reads it, so it must stay valid as long as the page does.
PROPSHEETPAGEW Page(int templateId, const char* name, DWORD flags = 0, LPCWSTR title = nullptr)
{
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof(page);
    page.dwFlags = flags;
    page.hInstance = GetModuleHandleW(nullptr);
    page.pszTemplate = MAKEINTRESOURCEW(templateId);
    page.pszTitle = title;
    page.pfnDlgProc = PageProc;
    page.lParam = reinterpret_cast<LPARAM>(name);
    return page;
}

// The page test a window skin runs as a window is made: a DS_CONTROL child
// of a window that answers PSM_GETTABCONTROL with a window and whose
// DWLP_USER record names it and has no wizard bits is a tabbed sheet's page.
std::vector<bool>* g_pageTests = nullptr;

// Runs for every window created on the test thread and records one verdict per DS_CONTROL child
// that has a parent. The parent already exists when the child is created, so it can be queried for
// its tab control and its DWLP_USER record. Only the record's flags are tested against the mask
// here.
LRESULT CALLBACK PageTestHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs;
        const DWORD style = static_cast<DWORD>(create->style);
        if ((style & (DS_CONTROL | WS_CHILD)) == (DS_CONTROL | WS_CHILD) && create->hwndParent) {
            HWND parent = create->hwndParent;
            HWND tab = reinterpret_cast<HWND>(SendMessageW(parent, PSM_GETTABCONTROL, 0, 0));
            auto* record = reinterpret_cast<const PropertySheetRecord*>(GetWindowLongPtrW(parent, DWLP_USER));
            g_pageTests->push_back(tab && IsWindow(tab) && record && record->sheet == parent &&
                                   !(record->flags & 0x1002020));
        }
    }
    // Passes every hook code on, so the hook only observes.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class PropertySheets : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        g_pages = &pages;
        g_pageTests = &pageTests;
        // Hooks only this thread, so only windows the test itself creates are checked.
        hook = SetWindowsHookExW(WH_CBT, PageTestHook, nullptr, GetCurrentThreadId());
    }
    void TearDown() override
    {
        // Unhooks before g_pageTests is cleared, because the hook writes through that pointer.
        UnhookWindowsHookEx(hook);
        g_pages = nullptr;
        g_pageTests = nullptr;
        ControlTest::TearDown();
    }

    // Always adds PSH_PROPSHEETPAGE, so ppsp is read as an array of records. The header keeps
    // records.data(), so the vector must outlive every use of the header.
    static PROPSHEETHEADERW Header(DWORD flags, const std::vector<PROPSHEETPAGEW>& records)
    {
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof(header);
        header.dwFlags = flags | PSH_PROPSHEETPAGE;
        header.hInstance = GetModuleHandleW(nullptr);
        header.pszCaption = L"Settings";
        header.nPages = static_cast<UINT>(records.size());
        header.ppsp = records.data();
        return header;
    }

    static HWND Current(HWND sheet)
    {
        return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    }

    // The first test below checks that PSM_GETTABCONTROL returns a window even for a wizard and
    // for a sheet with no pages.
    static HWND Tab(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)); }

    // Each caption is read into a 32-character buffer, so longer captions come back cut short.
    static std::vector<std::wstring> Captions(HWND sheet)
    {
        std::vector<std::wstring> captions;
        HWND tab = Tab(sheet);
        // The item count is asked again on each pass rather than cached.
        for (int i = 0; i < SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0); ++i) {
            wchar_t text[32] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 32;
            SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            captions.push_back(text);
        }
        return captions;
    }

    // Clicks the middle of the tab's item rectangle. It is converted from the tab control's client
    // coordinates to the screen coordinates InjectClick is given.
    static void ClickTab(HWND sheet, int index)
    {
        RECT r{};
        SendMessageW(Tab(sheet), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(Tab(sheet), &p);
        InjectClick(p.x, p.y);
    }

    static void ClickButton(HWND sheet, int id)
    {
        POINT p = Center(GetDlgItem(sheet, id));
        InjectClick(p.x, p.y);
    }

    // Presses Ctrl, and Shift if asked, around one key press, then releases them in reverse order.
    // The tests use it for Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+Page Up.
    static void ControlKey(BYTE key, bool shift = false)
    {
        InjectKey(VK_CONTROL, true);
        if (shift)
            InjectKey(VK_SHIFT, true);
        InjectKeyPress(key);
        if (shift)
            InjectKey(VK_SHIFT, false);
        InjectKey(VK_CONTROL, false);
    }

    // The log so far, emptied.
    std::vector<std::string> Heard() { return std::exchange(pages.log, {}); }

    // Reached by PageProc through g_pages.
    Pages pages;
    // Filled by PageTestHook through g_pageTests, one verdict per page window created.
    std::vector<bool> pageTests;
    HHOOK hook = nullptr;
};

using Log = std::vector<std::string>;

}  // namespace

// Walks one modal tabbed sheet through tab and keyboard switching, a page refusing to be left,
// removing and adding pages, and closing from a page.
TEST_F(PropertySheets, ATabbedSheetShowsItsPagesAsTheyAllowAndEndsOnAPagesClose)
{
    std::vector<PROPSHEETPAGEW> records{Page(201, "general"), Page(202, "advanced"),
                                        Page(203, "titled", PSP_USETITLE, MAKEINTRESOURCEW(100))};
    // PSH_NOAPPLYNOW leaves the sheet without an Apply button; the test checks this below.
    PROPSHEETHEADERW header = Header(PSH_NOAPPLYNOW, records);
    HWND sheet = nullptr, advanced = nullptr;

    RunWhenIdle([&] {
        sheet = GetActiveWindow();
        EXPECT_EQ(Text(sheet), L"Settings");
        EXPECT_EQ(Captions(sheet), (std::vector<std::wstring>{L"General", L"Advanced", L"Titled"}));
        EXPECT_NE(GetDlgItem(sheet, IDOK), nullptr);
        EXPECT_NE(GetDlgItem(sheet, IDCANCEL), nullptr);
        EXPECT_EQ(GetDlgItem(sheet, ID_APPLY_NOW), nullptr) << "PSH_NOAPPLYNOW";
        auto* record = reinterpret_cast<const PropertySheetRecord*>(GetWindowLongPtrW(sheet, DWLP_USER));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->sheet, sheet);
        EXPECT_EQ(record->reserved, nullptr);
        // Header added PSH_PROPSHEETPAGE, and the record keeps the flags exactly as passed, that
        // bit included.
        EXPECT_EQ(record->flags, header.dwFlags);
        HWND page = Current(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(GetParent(page), sheet);
        const DWORD style = static_cast<DWORD>(GetWindowLongW(page, GWL_STYLE));
        EXPECT_EQ(style & (WS_CHILD | DS_CONTROL | WS_POPUP | WS_CAPTION), WS_CHILD | DS_CONTROL);
        EXPECT_TRUE(IsWindowVisible(page));
        // Only the first page exists at the start; the others get their init only when first
        // shown.
        EXPECT_EQ(Heard(), (Log{"general init", "general SETACTIVE"}));
        // A resource id here loads string 100, the same string that titles the third page.
        SendMessageW(sheet, PSM_SETTITLEW, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(100)));
        EXPECT_EQ(Text(sheet), L"Titled");
        SendMessageW(sheet, PSM_SETTITLEW, 0, reinterpret_cast<LPARAM>(L"Renamed"));
        EXPECT_EQ(Text(sheet), L"Renamed");
        ClickTab(sheet, 1);
    });
    RunWhenIdle([&] {
        // Switching tabs tells the old page KILLACTIVE, then creates the new page and tells it
        // SETACTIVE.
        EXPECT_EQ(Heard(), (Log{"general KILLACTIVE", "advanced init", "advanced SETACTIVE"}));
        advanced = Current(sheet);
        ControlKey(VK_TAB);
    });
    RunWhenIdle([&] {
        // Ctrl+Tab moved to the next page, and the page left behind is hidden rather than
        // destroyed.
        EXPECT_EQ(Heard(), (Log{"advanced KILLACTIVE", "titled init", "titled SETACTIVE"}));
        EXPECT_FALSE(IsWindowVisible(advanced));
        ControlKey(VK_PRIOR);
    });
    RunWhenIdle([&] {
        // Ctrl+Page Up went back one. The advanced page already exists, so it gets no second init.
        EXPECT_EQ(Heard(), (Log{"titled KILLACTIVE", "advanced SETACTIVE"}));
        // TRUE to KILLACTIVE keeps the page. The queue holds one answer, so only the next attempt
        // to leave is refused.
        pages.answers[{"advanced", PSN_KILLACTIVE}] = {TRUE};
        ControlKey(VK_TAB, true);
    });
    RunWhenIdle([&] {
        EXPECT_EQ(Heard(), (Log{"advanced KILLACTIVE"})) << "the page kept itself";
        EXPECT_EQ(Current(sheet), advanced);
        EXPECT_EQ(SendMessageW(Tab(sheet), TCM_GETCURSEL, 0, 0), 1);

        // The page shown goes: the one after it shows.
        EXPECT_TRUE(SendMessageW(sheet, PSM_REMOVEPAGE, 1, 0));
        // Removing the shown page destroys its window.
        EXPECT_FALSE(IsWindow(advanced));
        EXPECT_EQ(Heard(), (Log{"titled SETACTIVE"}));
        EXPECT_EQ(Captions(sheet), (std::vector<std::wstring>{L"General", L"Titled"}));
        // Index 5 is past the two pages left, so the sheet refuses it.
        EXPECT_FALSE(SendMessageW(sheet, PSM_REMOVEPAGE, 5, 0));

        PROPSHEETPAGEW again = Page(202, "again");
        // Uses the same template as the removed page, so its tab caption is again "Advanced".
        HPROPSHEETPAGE added = CreatePropertySheetPageW(&again);
        EXPECT_TRUE(SendMessageW(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(added)));
        EXPECT_FALSE(SendMessageW(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(added))) << "already held";
        EXPECT_FALSE(DestroyPropertySheetPage(added)) << "the sheet holds it";
        EXPECT_EQ(Captions(sheet), (std::vector<std::wstring>{L"General", L"Titled", L"Advanced"}));
        // A page handle in lParam selects that page; the next call passes index 0 with a null
        // handle to select the first page.
        EXPECT_TRUE(SendMessageW(sheet, PSM_SETCURSEL, 0, reinterpret_cast<LPARAM>(added)));
        EXPECT_EQ(Heard(), (Log{"titled KILLACTIVE", "again init", "again SETACTIVE"}));
        EXPECT_TRUE(SendMessageW(sheet, PSM_SETCURSEL, 0, 0));
        EXPECT_EQ(Heard(), (Log{"again KILLACTIVE", "general SETACTIVE"}));

        // Without its own OK and Cancel the sheet still ends when a page closes it.
        ShowWindow(GetDlgItem(sheet, IDOK), SW_HIDE);
        ShowWindow(GetDlgItem(sheet, IDCANCEL), SW_HIDE);
        // Button 1002 posts WM_CLOSE from PageProc, and the sheet still ends with both of its
        // buttons hidden.
        ClickButton(Current(sheet), 1002);
    });

    // Closing asks the current page QUERYCANCEL and then tells RESET to each page that was
    // created, in tab order.
    EXPECT_EQ(PropertySheetW(&header), 0);
    EXPECT_EQ(Heard(), (Log{"general QUERYCANCEL", "general RESET", "titled RESET", "again RESET"}));
    EXPECT_FALSE(IsWindow(sheet));
    // Four pages were created: general, advanced, titled and again.
    EXPECT_EQ(pageTests, (std::vector<bool>{true, true, true, true})) << "every page was made as a tabbed sheet's page";
}

TEST_F(PropertySheets, OkEndsATabbedSheetOnceThePageLetsGo)
{
    std::vector<PROPSHEETPAGEW> records{Page(201, "general")};
    // Without PSH_NOAPPLYNOW the sheet has an Apply button, which starts disabled.
    PROPSHEETHEADERW header = Header(0, records);
    RunWhenIdle([&] {
        HWND sheet = GetActiveWindow();
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW))) << "a disabled Apply";
        // The first OK is refused by the page's TRUE to KILLACTIVE. The second OK gets the default
        // 0 and ends the sheet with 1.
        pages.answers[{"general", PSN_KILLACTIVE}] = {TRUE};
        ClickButton(sheet, IDOK);
    });
    RunWhenIdle([&] { ClickButton(GetActiveWindow(), IDOK); });
    EXPECT_EQ(PropertySheetW(&header), 1);
    EXPECT_EQ(Heard(), (Log{"general init", "general SETACTIVE", "general KILLACTIVE", "general KILLACTIVE"}));
}

// A sheet whose frame is not the system's (a window skin answers
// WM_NCCALCSIZE with borders of its own) still has its layout as its client
// area: the buttons 7 dialog units from its right and bottom edges.
WNDPROC g_sheetFrameBefore = nullptr;

// Makes the frame 10 pixels on the left, right and bottom and 40 on top. The window is then 20
// pixels wider and 50 taller than its client area. Returning 0 here stops the previous procedure
// from computing its own frame.
LRESULT CALLBACK WideSheetFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCALCSIZE) {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        *rect = RECT{rect->left + 10, rect->top + 40, rect->right - 10, rect->bottom - 10};
        return 0;
    }
    return CallWindowProcW(g_sheetFrameBefore, window, message, wParam, lParam);
}

// Subclasses every top-level window the thread creates. g_sheetFrameBefore keeps only the
// procedure replaced last, so only one such window may be created while the hook is installed.
LRESULT CALLBACK WidenSheetFrames(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && !(reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs->style & WS_CHILD))
        g_sheetFrameBefore = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(reinterpret_cast<HWND>(wParam), GWLP_WNDPROC,
                                                                         reinterpret_cast<LONG_PTR>(&WideSheetFrame)));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(PropertySheets, TheClientAreaHoldsTheLayoutWhateverTheFrame)
{
    for (const bool ownFrame : {false, true}) {
        SCOPED_TRACE(ownFrame ? "a frame of its own" : "the system's frame");
        std::vector<PROPSHEETPAGEW> records{Page(201, "general")};
        PROPSHEETHEADERW header = Header(PSH_MODELESS, records);
        HHOOK widen = ownFrame ? SetWindowsHookExW(WH_CBT, WidenSheetFrames, nullptr, GetCurrentThreadId()) : nullptr;
        // PSH_MODELESS returns the sheet window at once, so the hook can be removed right after
        // creation.
        auto sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
        if (widen)
            UnhookWindowsHookEx(widen);
        ASSERT_NE(sheet, nullptr);
        RECT margin{0, 0, 7, 7}, client{}, outer{}, apply{};
        // Converts the 7-dialog-unit margin to pixels for this sheet's font.
        MapDialogRect(sheet, &margin);
        GetClientRect(sheet, &client);
        GetWindowRect(sheet, &outer);
        GetWindowRect(GetDlgItem(sheet, ID_APPLY_NOW), &apply);
        // Moves Apply's screen rectangle into the sheet's client coordinates so it can be compared
        // with the client rectangle.
        MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&apply), 2);
        EXPECT_EQ(client.right, apply.right + margin.right);
        EXPECT_EQ(client.bottom, apply.bottom + margin.bottom);
        if (ownFrame) {
            // From WideSheetFrame: 10 + 10 pixels wider and 40 + 10 taller.
            EXPECT_EQ(outer.right - outer.left, client.right + 20);
            EXPECT_EQ(outer.bottom - outer.top, client.bottom + 50);
        }
        DestroyWindow(sheet);
        ProcessPendingMessages();
    }
}

TEST_F(PropertySheets, AWizardGoesWhereItsPagesSayAndFinishesWhenAllowed)
{
    // A wizard made from the same three templates; PSN_WIZNEXT answers of -1 or a template id
    // decide where Next goes.
    std::vector<PROPSHEETPAGEW> records{Page(201, "general"), Page(202, "advanced"), Page(203, "third")};
    PROPSHEETHEADERW header = Header(PSH_WIZARD, records);
    // Caption string 100 from the string table, the same string used for the titled page above.
    header.pszCaption = MAKEINTRESOURCEW(100);
    HWND sheet = nullptr;
    // The general page posts its buttons, so they change after SETACTIVE returns. The third page
    // sends its buttons, so they apply at once.
    pages.heard = [&](HWND page, const std::string& name, UINT code) {
        if (code != PSN_SETACTIVE)
            return;
        if (name == "general")
            PostMessageW(GetParent(page), PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
        if (name == "third")
            SendMessageW(GetParent(page), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
    };
    auto shown = [&](int id) { return IsWindowVisible(GetDlgItem(sheet, id)) != 0; };
    auto enabled = [&](int id) { return IsWindowEnabled(GetDlgItem(sheet, id)) != 0; };

    RunWhenIdle([&] {
        sheet = GetActiveWindow();
        EXPECT_EQ(Text(sheet), L"Titled") << "a caption from the string table";
        EXPECT_TRUE(shown(ID_WIZBACK) && shown(ID_WIZNEXT) && shown(IDCANCEL));
        EXPECT_FALSE(shown(ID_WIZFINISH));
        EXPECT_FALSE(enabled(ID_WIZBACK)) << "the posted PSM_SETWIZBUTTONS";
        EXPECT_TRUE(enabled(ID_WIZNEXT));
        EXPECT_EQ(GetDlgItem(sheet, IDOK), nullptr);
        HWND tab = Tab(sheet);
        ASSERT_NE(tab, nullptr);
        EXPECT_FALSE(IsWindowVisible(tab)) << "a wizard's tab control is hidden";
        EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
        auto* record = reinterpret_cast<const PropertySheetRecord*>(GetWindowLongPtrW(sheet, DWLP_USER));
        EXPECT_TRUE(record->flags & PSH_WIZARD);
        EXPECT_EQ(Heard(), (Log{"general init", "general SETACTIVE"}));
        // The first Next from the advanced page answers -1, which stays. The second answers 203,
        // the third page's template id.
        pages.answers[{"advanced", PSN_WIZNEXT}] = {-1, 203};
        ClickButton(sheet, ID_WIZNEXT);
    });
    RunWhenIdle([&] {
        EXPECT_EQ(Heard(), (Log{"general WIZNEXT", "general KILLACTIVE", "advanced init", "advanced SETACTIVE"}));
        ClickButton(sheet, ID_WIZNEXT);
    });
    RunWhenIdle([&] {
        // Staying sends no KILLACTIVE and creates no page.
        EXPECT_EQ(Heard(), (Log{"advanced WIZNEXT"})) << "-1 stays";
        ClickButton(sheet, ID_WIZNEXT);
    });
    RunWhenIdle([&] {
        EXPECT_EQ(Heard(), (Log{"advanced WIZNEXT", "advanced KILLACTIVE", "third init", "third SETACTIVE"}));
        EXPECT_TRUE(shown(ID_WIZFINISH) && enabled(ID_WIZFINISH));
        EXPECT_FALSE(shown(ID_WIZNEXT)) << "Finish takes Next's place";
        EXPECT_TRUE(enabled(ID_WIZBACK));
        ClickButton(sheet, ID_WIZBACK);
    });
    RunWhenIdle([&] {
        EXPECT_EQ(Heard(), (Log{"third WIZBACK", "third KILLACTIVE", "advanced SETACTIVE"}));
        pages.answers[{"advanced", PSN_WIZNEXT}] = {203};
        // PSM_PRESSBUTTON is handled before SendMessageW returns, so the log can be checked
        // straight after it.
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        EXPECT_EQ(Heard(), (Log{"advanced WIZNEXT", "advanced KILLACTIVE", "third SETACTIVE"}));

        // A page moves Finish into Cancel's place and renames it; Cancel goes.
        HWND finish = GetDlgItem(sheet, ID_WIZFINISH);
        HWND cancel = GetDlgItem(sheet, IDCANCEL);
        RECT place;
        GetWindowRect(cancel, &place);
        MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&place), 2);
        ShowWindow(cancel, SW_HIDE);
        // Finish takes Cancel's rectangle, grown 10 pixels to the left and 5 upward, with Cancel
        // hidden, and is clicked at its new centre.
        MoveWindow(finish, place.left - 10, place.top - 5, place.right - place.left + 10, place.bottom - place.top + 5,
                   TRUE);
        SetWindowTextW(finish, L"Done");
        // TRUE to WIZFINISH keeps the wizard open. The queue then empties, so the second click
        // finishes with 1.
        pages.answers[{"third", PSN_WIZFINISH}] = {TRUE};
        ClickButton(sheet, ID_WIZFINISH);
    });
    RunWhenIdle([&] {
        EXPECT_EQ(Heard(), (Log{"third WIZFINISH"})) << "the page kept the wizard open";
        EXPECT_EQ(Text(GetDlgItem(sheet, ID_WIZFINISH)), L"Done");
        ClickButton(sheet, ID_WIZFINISH);
    });

    EXPECT_EQ(PropertySheetW(&header), 1);
    EXPECT_EQ(Heard(), (Log{"third WIZFINISH"}));
    // PageTestHook refuses each page because the parent's record has wizard flags.
    EXPECT_EQ(pageTests, (std::vector<bool>{false, false, false})) << "a wizard's pages are not a tabbed sheet's";
}

// With no pages, the sheet still shows, has a tab control and reports -1 from PSM_GETRESULT while
// it runs.
TEST_F(PropertySheets, ASheetWithoutPagesRunsAndEndsOnEscOrClose)
{
    std::vector<PROPSHEETPAGEW> none;
    PROPSHEETHEADERW header = Header(0, none);
    for (bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "WM_CLOSE");
        RunWhenIdle([&] {
            HWND sheet = GetActiveWindow();
            EXPECT_EQ(Current(sheet), nullptr);
            EXPECT_NE(Tab(sheet), nullptr);
            EXPECT_EQ(SendMessageW(sheet, PSM_GETRESULT, 0, 0), -1) << "running";
            if (esc)
                InjectKeyPress(VK_ESCAPE);
            else
                PostMessageW(sheet, WM_CLOSE, 0, 0);
        });
        // Both Esc and WM_CLOSE end the sheet with 0.
        EXPECT_EQ(PropertySheetW(&header), 0);
    }
}

// `parent` comes from the fixture. The first pass destroys only the sheet, so the parent is still
// alive when the second pass makes it the sheet's owner and destroys it.
TEST_F(PropertySheets, ASheetDestroyedFromOutsideOrWithItsOwnerEndsItsLoop)
{
    std::vector<PROPSHEETPAGEW> records{Page(201, "general")};
    for (bool owner : {false, true}) {
        SCOPED_TRACE(owner ? "the owner destroyed" : "the sheet destroyed");
        PROPSHEETHEADERW header = Header(0, records);
        header.hwndParent = parent;
        HWND sheet = nullptr;
        // Nothing else comes to the queue: the loop must wake by itself.
        RunWhenIdle([&] {
            sheet = GetActiveWindow();
            // The owner is disabled only while the sheet runs.
            EXPECT_FALSE(IsWindowEnabled(parent)) << "the owner is disabled while the sheet runs";
            DestroyWindow(owner ? parent : sheet);
        });
        EXPECT_EQ(PropertySheetW(&header), 0);
        EXPECT_FALSE(IsWindow(sheet));
        EXPECT_EQ(Heard(), (Log{"general init", "general SETACTIVE"}));
    }
    // The second pass destroyed the owner.
    EXPECT_FALSE(IsWindow(parent));
}

// Builds a page from a template copied into global memory, at full size and at several shorter
// lengths.
TEST_F(PropertySheets, ATemplateInGlobalMemoryMakesAPageUnlessItIsCutShort)
{
    // The resource's bytes copied into a global block: the block bounds them.
    HRSRC resource = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(203), RT_DIALOG);
    ASSERT_NE(resource, nullptr);
    const DWORD size = SizeofResource(GetModuleHandleW(nullptr), resource);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(GetModuleHandleW(nullptr), resource)));
    // Whole, then cut in the signature, the styles, the size, the caption and the items.
    for (DWORD length : {size, DWORD{2}, DWORD{14}, DWORD{25}, DWORD{30}, size - 1}) {
        SCOPED_TRACE(length);
        const bool whole = length == size;
        // GMEM_FIXED makes the handle a pointer to the block, which is why it can be written with
        // memcpy and used directly as pResource.
        HGLOBAL block = GlobalAlloc(GMEM_FIXED, length);
        std::memcpy(block, bytes, length);
        PROPSHEETPAGEW inMemory = Page(0, "memory", PSP_DLGINDIRECT);
        inMemory.pResource = static_cast<LPCDLGTEMPLATEW>(block);
        std::vector<PROPSHEETPAGEW> records{inMemory};
        PROPSHEETHEADERW header = Header(0, records);
        RunWhenIdle([&] {
            HWND sheet = GetActiveWindow();
            if (whole) {
                EXPECT_EQ(Captions(sheet), std::vector<std::wstring>{L"Third"});
            }
            // A cut template makes no page, yet the sheet still runs and closes with 0, and
            // nothing reaches PageProc.
            EXPECT_EQ(Current(sheet) != nullptr, whole);
            PostMessageW(sheet, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(PropertySheetW(&header), 0);
        EXPECT_EQ(Heard(),
                  whole ? (Log{"memory init", "memory SETACTIVE", "memory QUERYCANCEL", "memory RESET"}) : Log{});
        // Freed only after PropertySheetW returns, since the sheet reads the template while it
        // runs.
        GlobalFree(block);
    }
}

TEST_F(PropertySheets, BadRecordsAndPagesAreRefused)
{
    // Null is refused with -1 and ERROR_INVALID_PARAMETER; a dwSize 8 bytes short is refused with
    // -1.
    EXPECT_EQ(PropertySheetW(nullptr), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    std::vector<PROPSHEETPAGEW> records{Page(201, "general")};
    PROPSHEETHEADERW header = Header(0, records);
    header.dwSize = sizeof(header) - 8;
    EXPECT_EQ(PropertySheetW(&header), -1);
    header = Header(PSH_MODELESS, records);
    header.ppsp = nullptr;
    // A modeless sheet returns a window, so its failure value is a null window, 0, not -1.
    EXPECT_EQ(PropertySheetW(&header), 0) << "a modeless sheet fails with null";

    PROPSHEETPAGEW small = Page(201, "general");
    small.dwSize = 12;
    // A page record with a dwSize of 12 is refused, and the last error is ERROR_INVALID_PARAMETER.
    EXPECT_EQ(CreatePropertySheetPageW(&small), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HPROPSHEETPAGE page = CreatePropertySheetPageW(&records[0]);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(DestroyPropertySheetPage(page));
    // A destroyed handle is refused a second time, and the last error is ERROR_INVALID_HANDLE.
    EXPECT_FALSE(DestroyPropertySheetPage(page)) << "stale";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // A page handle that is not a page fails the sheet.
    HPROPSHEETPAGE handles[] = {page};
    header = Header(0, records);
    // Without PSH_PROPSHEETPAGE, phpage is read as an array of page handles. The one given was
    // destroyed above, so the sheet fails before any page hears anything.
    header.dwFlags &= ~PSH_PROPSHEETPAGE;
    header.phpage = handles;
    EXPECT_EQ(PropertySheetW(&header), -1);
    EXPECT_TRUE(pages.log.empty());
}
