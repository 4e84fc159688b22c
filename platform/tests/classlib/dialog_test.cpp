/*
 * Tests modal and modeless CDialog on template 400, owned by a popup that the fixture makes. The
 * tests cover data exchange on OK, the PreTranslateMessage walk from a focused edit up to its
 * dialog, and validation keeping a dialog open. They also cover ending from OnInitDialog, nesting,
 * WM_QUIT, ending from outside the dialog's handlers and destruction mid-loop. Input comes from
 * actions handed to RunWhenIdle before DoModal, in the order they should happen. Key logs go
 * through g_log, which points at the fixture's lines only between SetUp and TearDown.
 */
#include <string>
#include <vector>

#include "tessel/ui.h"
#include "testing/import_rewrite.h"
#include "testing/window_log.h"
#include "win/classlib/classlib.h"
#include "win/module.h"

using namespace tessel::platform;

namespace {

constexpr UINT kSettings = 400;
enum { kNameEdit = 10, kRemember = 11, kNested = 12, kDestroy = 13 };

// Null outside a test, so Log drops lines then.
std::vector<std::string>* g_log = nullptr;

void Log(const std::string& line)
{
    if (g_log)
        g_log->push_back(line);
}

// An edit that tells which keys pass its PreTranslateMessage.
class CLoggingEdit : public CEdit {
public:
    // Logs each key-down's virtual-key code before passing it on, so the log shows the edit's turn
    // before the dialog's.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN)
            Log("edit " + std::to_string(msg->wParam));
        return CEdit::PreTranslateMessage(msg);
    }
};

// Template 400: a name, a check box, a button that opens a second one
// modally and one that destroys the dialog.
class CSettingsDialog : public CDialog {
public:
    // A nonzero endInInit is the result OnInitDialog ends the dialog with; 0 lets it run.
    explicit CSettingsDialog(CWnd* parent = nullptr, int endInInit = 0) : CDialog(kSettings, parent), end_(endInInit) {}

    CString name = L"first";
    int remember = BST_CHECKED;
    INT_PTR nestedResult = 0;
    // Set inside the nested dialog's loop: true when this outer dialog is disabled while the
    // nested one runs.
    bool parentDisabledWhileNested = false;
    // Counts OnInitDialog calls, so a test can see the dialog was set up once.
    int initDialogs = 0;

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN)
            Log("dialog " + std::to_string(msg->wParam));
        return CDialog::PreTranslateMessage(msg);
    }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, kNameEdit, edit_);
        DDX_Text(dx, kNameEdit, name);
        // The limit is 8. Going to the controls it caps the edit; coming back, a longer text fails
        // the exchange and keeps the dialog open.
        DDV_MaxChars(dx, name, 8);
        DDX_Check(dx, kRemember, remember);
    }
    BOOL OnInitDialog() override
    {
        ++initDialogs;
        // The base call does the first exchange into the controls, so the name and its limit are
        // in place before EndDialog or any key.
        CDialog::OnInitDialog();
        if (end_)
            EndDialog(end_);
        return TRUE;
    }
    afx_msg void OnNested()
    {
        // The nested dialog's owner is this dialog, so the nested modal loop disables this one
        // rather than the test's owner window.
        CSettingsDialog nested(this);
        // Runs inside the nested loop: it records whether this dialog is disabled, then Return
        // gives the nested dialog IDOK.
        RunWhenIdle([&] {
            parentDisabledWhileNested = !IsWindowEnabled();
            InjectKeyPress(VK_RETURN);
        });
        nestedResult = nested.DoModal();
        // Handed over after the nested loop returns, so Escape then cancels this outer dialog.
        RunWhenIdle([] { InjectKeyPress(VK_ESCAPE); });
    }
    // Destroys the dialog from inside its own command handler; DoModal then returns -1.
    afx_msg void OnDestroyButton() { DestroyWindow(); }
    DECLARE_MESSAGE_MAP()

private:
    int end_;
    CLoggingEdit edit_;
};

BEGIN_MESSAGE_MAP(CSettingsDialog, CDialog)
ON_BN_CLICKED(kNested, &CSettingsDialog::OnNested)
ON_BN_CLICKED(kDestroy, &CSettingsDialog::OnDestroyButton)
END_MESSAGE_MAP()

// Deletes itself when its window goes.
class CModeless : public CSettingsDialog {
public:
    explicit CModeless(bool* deleted) : deleted_(deleted) {}
    // The result comes back through the flag the test owns, since the object is gone afterwards.
    ~CModeless() override { *deleted_ = true; }

protected:
    // Runs after the window's last message, so the object deletes itself and must be made with
    // new.
    void PostNcDestroy() override { delete this; }

private:
    bool* deleted_;
};

class ClassLibraryDialogs : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        g_log = &lines;
        // Every dialog here is owned by this popup. log.Entries reads back its messages, such as
        // WM_NCACTIVATE.
        owner = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
    }
    void TearDown() override
    {
        g_log = nullptr;
        WindowTest::TearDown();
    }

    // The dialog window of the modal loop running now.
    static HWND Active() { return GetActiveWindow(); }

    std::vector<std::string> lines;
    HWND owner = nullptr;
};

// The real DefDlgProcW; CountedDefDlgProc forwards every message to it.
LRESULT (*g_realDefDlgProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
int g_dialogDefaults = 0;

LRESULT CountedDefDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the test's private message is counted, so other default processing leaves the count
    // alone.
    if (message == WM_USER + 9)
        ++g_dialogDefaults;
    return g_realDefDlgProc(window, message, wParam, lParam);
}

}  // namespace

TEST_F(ClassLibraryDialogs, AModalDialogExchangesItsDataAndEndsWithOk)
{
    CSettingsDialog dialog(CWnd::FromHandle(owner));
    bool ownerDisabled = false;
    CString shownName;
    RunWhenIdle([&] {
        ownerDisabled = !IsWindowEnabled(owner);
        // GetBuffer gives 32 characters to write into, and ReleaseBuffer sets the CString's length
        // from the terminator.
        GetWindowTextW(GetDlgItem(Active(), kNameEdit), shownName.GetBuffer(32), 32);
        shownName.ReleaseBuffer();
        // The edit has the focus (the first tab stop) with its text selected.
        InjectText(L"second");
        // Tab moves the focus on to the check box that the next Space toggles.
        InjectKeyPress(VK_TAB);
    });
    // Keys go to the window that has the focus when they are injected.
    RunWhenIdle([&] {
        InjectKeyPress(VK_SPACE);  // unchecks "Remember"
        InjectKeyPress(VK_RETURN);
    });
    // Return is the dialog's OK, which reads the controls back into name and remember before the
    // loop ends.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner takes input again";
    // The edit showed the member's starting value, put there by the first exchange.
    EXPECT_EQ(shownName, L"first");
    EXPECT_EQ(dialog.name, L"second");
    EXPECT_EQ(dialog.remember, BST_UNCHECKED);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.initDialogs, 1);
}

TEST_F(ClassLibraryDialogs, KeysWalkFromTheFocusedControlUpToTheDialog)
{
    CSettingsDialog dialog(CWnd::FromHandle(owner));
    RunWhenIdle([&] { InjectText(L"a"); });
    RunWhenIdle([&] { InjectKeyPress(VK_ESCAPE); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "Esc reaches the dialog's cancel";
    ASSERT_GE(lines.size(), 3u);
    // 65 is the virtual-key code of A and 27 that of Escape; each key reaches the edit's
    // PreTranslateMessage first, then the dialog's.
    EXPECT_EQ(lines[0], "edit 65");
    EXPECT_EQ(lines[1], "dialog 65");
    EXPECT_EQ(lines[2], "edit 27");
}

TEST_F(ClassLibraryDialogs, AValueOverItsLimitKeepsTheDialogOpen)
{
    CSettingsDialog dialog(CWnd::FromHandle(owner));
    dialog.name = L"";
    std::vector<std::wstring> boxes;
    SetMessageBoxResponder([&](const MessageBoxRecord& box) {
        boxes.push_back(box.text);
        return IDOK;
    });
    std::wstring typed;
    // Nine characters go into an edit capped at 8.
    RunWhenIdle([&] { InjectText(L"123456789"); });
    RunWhenIdle([&] {
        // The limit went to the edit: the ninth character was refused.
        HWND name = GetDlgItem(Active(), kNameEdit);
        wchar_t text[32] = {};
        GetWindowTextW(name, text, 32);
        typed = text;
        // SetWindowTextW is not held to the edit's typing limit, so this puts the ninth character
        // in and makes OK fail the check.
        SetWindowTextW(name, L"123456789");
        InjectKeyPress(VK_RETURN);
    });
    RunWhenIdle([&] { InjectKeyPress(VK_ESCAPE); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "OK failed and left the dialog open";
    SetMessageBoxResponder({});
    EXPECT_EQ(typed, L"12345678");
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"Please enter no more than 8 characters."});
}

TEST_F(ClassLibraryDialogs, EndingInInitDialogQuitAndNestedDialogs)
{
    CSettingsDialog ended(CWnd::FromHandle(owner), 42);
    EXPECT_EQ(ended.DoModal(), 42) << "EndDialog from OnInitDialog";
    EXPECT_EQ(ended.m_hWnd, nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));

    CSettingsDialog outer(CWnd::FromHandle(owner));
    // SendMessageW runs OnNested at once inside the outer loop; the idle actions queued there end
    // the nested loop, then the outer one.
    RunWhenIdle([&] { SendMessageW(Active(), WM_COMMAND, MAKEWPARAM(kNested, BN_CLICKED), 0); });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_EQ(outer.nestedResult, IDOK);
    EXPECT_TRUE(outer.parentDisabledWhileNested) << "the outer dialog is the nested one's owner";

    CSettingsDialog quitting(CWnd::FromHandle(owner));
    // A WM_QUIT ends the modal loop with -1, and the loop posts it again with the same exit code 5
    // for the loop outside; PM_REMOVE then takes it off the queue.
    RunWhenIdle([] { PostQuitMessage(5); });
    EXPECT_EQ(quitting.DoModal(), -1);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT goes on to the loop outside";
    EXPECT_EQ(msg.wParam, 5u);
}

// A dialog ended from a handler of another window while its loop runs (a
// timer's, say): the owner takes input and the activation back at once, so a
// frame that draws a disabled window inactive is active again before the
// loop has even returned; with another window above the owner too.
TEST_F(ClassLibraryDialogs, TheOwnerIsEnabledAndActiveAgainAsSoonAsTheDialogEnds)
{
    struct Case {
        const char* name;
        bool windowAboveOwner;
        bool endDialog;  // else only its loop is ended (EndModalLoop)
    };
    const Case cases[] = {
        {"EndDialog", false, true},
        {"EndDialog, another window above the owner", true, true},
        {"EndModalLoop, another window above the owner", true, false},
    };
    // Each case makes its own dialog; a window above the owner checks that the activation goes
    // back to the owner and not to that window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND other = nullptr;
        if (c.windowAboveOwner) {
            other = log.Create(WS_POPUP | WS_VISIBLE, RECT{450, 0, 550, 100});
            // The new window took the activation, so the owner is made active again before the
            // dialog starts.
            SetActiveWindow(owner);
        }
        ASSERT_EQ(GetActiveWindow(), owner);
        CSettingsDialog dialog(CWnd::FromHandle(owner));
        bool enabledAtOnce = false;
        HWND activeAtOnce = nullptr;
        RunWhenIdle([&] {
            // Clearing here keeps only the messages from the end onward, so the last WM_NCACTIVATE
            // checked is one caused by ending.
            log.entries.clear();
            if (!c.endDialog) {
                // EndModalLoop only stops the loop, so the at-once checks below apply only to
                // EndDialog.
                dialog.EndModalLoop(IDOK);
                return;
            }
            dialog.EndDialog(IDOK);
            // Read inside the same action, straight after EndDialog and before DoModal returns.
            enabledAtOnce = IsWindowEnabled(owner);
            activeAtOnce = GetActiveWindow();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        if (c.endDialog) {
            EXPECT_TRUE(enabledAtOnce) << "enabled before the dialog hides";
            EXPECT_EQ(activeAtOnce, owner) << "the activation goes back to the owner, not elsewhere";
        }
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(GetActiveWindow(), owner);
        std::vector<LoggedMessage> activations = log.Entries(owner, WM_NCACTIVATE);
        // In WM_NCACTIVATE, a wParam of TRUE means the frame is drawn active.
        EXPECT_TRUE(!activations.empty() && activations.back().wParam == TRUE) << "its frame drawn active last";
        // Removed at the end of each case, so the next case starts with the owner alone.
        if (other)
            DestroyWindow(other);
    }
}

TEST_F(ClassLibraryDialogs, ADialogDestroyedInsideItsHandlersOrWithItsOwnerEndsCleanly)
{
    CSettingsDialog destroyed(CWnd::FromHandle(owner));
    RunWhenIdle([&] { SendMessageW(Active(), WM_COMMAND, MAKEWPARAM(kDestroy, BN_CLICKED), 0); });
    EXPECT_EQ(destroyed.DoModal(), -1);
    EXPECT_EQ(destroyed.m_hWnd, nullptr);

    HWND second = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    CSettingsDialog orphan(CWnd::FromHandle(second));
    // Destroying the owner destroys its owned dialog too, which ends the loop with -1.
    RunWhenIdle([&] { DestroyWindow(second); });
    EXPECT_EQ(orphan.DoModal(), -1);
    EXPECT_FALSE(IsWindow(second));

    bool deleted = false;
    // Made with new because PostNcDestroy deletes it.
    auto* modeless = new CModeless(&deleted);
    ASSERT_TRUE(modeless->Create(kSettings, CWnd::FromHandle(owner)));
    // The destroy button calls DestroyWindow, whose last message runs PostNcDestroy and so the
    // destructor before SendMessage returns.
    modeless->SendMessage(WM_COMMAND, MAKEWPARAM(kDestroy, BN_CLICKED));
    EXPECT_TRUE(deleted);
}

TEST_F(ClassLibraryDialogs, ADialogsDefaultProcessingIsDefDlgProcThroughTheModulesSlot)
{
    // Passed to RewriteImport as the address to replace, and used by CountedDefDlgProc to forward.
    g_realDefDlgProc = reinterpret_cast<decltype(g_realDefDlgProc)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"USER32.DLL"), "DefDlgProcW")));
    bool deleted = false;
    auto* dialog = new CModeless(&deleted);
    ASSERT_TRUE(dialog->Create(kSettings, CWnd::FromHandle(owner)));
    HMODULE program = GetModuleHandleW(nullptr);
    // From here the program's import of DefDlgProcW goes to CountedDefDlgProc, so a count shows
    // the dialog's default processing calls through that slot.
    ASSERT_TRUE(RewriteImport(program, "USER32.DLL", reinterpret_cast<void*>(g_realDefDlgProc),
                              reinterpret_cast<void*>(&CountedDefDlgProc)));
    // The dialog has no handler for this message, so it goes to default processing once.
    dialog->SendMessage(WM_USER + 9);
    EXPECT_EQ(g_dialogDefaults, 1);
    // The slot is put back before the dialog is destroyed, so later calls go straight to
    // DefDlgProcW.
    EXPECT_TRUE(RewriteImport(program, "USER32.DLL", reinterpret_cast<void*>(&CountedDefDlgProc),
                              reinterpret_cast<void*>(g_realDefDlgProc)));
    dialog->DestroyWindow();
    EXPECT_TRUE(deleted);
}
