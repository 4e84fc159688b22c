/*
 * Drives property sheets through real windows. A settings sheet drops its first page and reshapes
 * itself in OnInitDialog, and a wizard's page virtuals decide whether Next, Cancel and Finish go
 * ahead. CLoggedPage writes each virtual call into the fixture's vector, which Heard drains.
 * Callbacks queued with RunWhenIdle before DoModal check the sheet between steps and inject the
 * clicks or keys that move it on.
 */
#include <string>
#include <vector>

#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/classlib/classlib.h"
#include "win/classlib/propsheet.h"

using namespace tessel::platform;

namespace {

// A page that tells what it hears; its button 1002 posts WM_CLOSE to the
// sheet, as the settings pages' own OK and Cancel do.
class CLoggedPage : public CPropertyPage {
public:
    CLoggedPage(UINT templateId, std::string name, std::vector<std::string>* log)
        : CPropertyPage(templateId), name_(std::move(name)), log_(log)
    {
    }

    // next is returned by OnWizardNext: -1 keeps the page and 0 lets the wizard advance. cancel is
    // returned by OnQueryCancel: FALSE keeps the sheet open.
    LRESULT next = 0;
    BOOL cancel = TRUE;
    DWORD buttons = 0;  // set on the sheet at each activation

    BOOL OnInitDialog() override
    {
        Log("init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override
    {
        Log("active");
        // The page's parent is the sheet that holds it.
        auto* sheet = static_cast<CPropertySheet*>(GetParent());
        // Zero leaves the sheet's buttons as they are.
        if (buttons)
            sheet->SetWizardButtons(buttons);
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        Log("kill");
        return CPropertyPage::OnKillActive();
    }
    LRESULT OnWizardNext() override
    {
        Log("next");
        return next;
    }
    BOOL OnWizardFinish() override
    {
        Log("finish");
        return TRUE;
    }
    BOOL OnQueryCancel() override
    {
        Log("query cancel");
        return cancel;
    }

protected:
    // Posting queues WM_CLOSE, so the sheet handles it after the click handler returns.
    afx_msg void OnClose() { GetParent()->PostMessage(WM_CLOSE); }
    DECLARE_MESSAGE_MAP()

private:
    void Log(const std::string& what) { log_->push_back(name_ + " " + what); }

    std::string name_;
    std::vector<std::string>* log_;
};

BEGIN_MESSAGE_MAP(CLoggedPage, CPropertyPage)
ON_BN_CLICKED(1002, &CLoggedPage::OnClose)
END_MESSAGE_MAP()

// The network settings sheet's start: a leading page added first and
// removed when the sheet shows, its own buttons hidden, tab captions set,
// 30 pixels shorter.
class CSettingsSheet : public CPropertySheet {
public:
    // lead and snmp share template 201.
    explicit CSettingsSheet(std::vector<std::string>* log)
        : CPropertySheet(L"Network Settings"), lead(201, "lead", log), snmp(201, "snmp", log),
          discovery(202, "discovery", log)
    {
        AddPage(&lead);
        AddPage(&snmp);
        AddPage(&discovery);
        // PSH_NOAPPLYNOW leaves out the Apply button.
        m_psh.dwFlags |= PSH_NOAPPLYNOW;
    }

    BOOL OnInitDialog() override
    {
        // The base runs first so the pages exist. snmp becomes active before page 0 is removed, so
        // the removed page is never the active one. The log shows lead init, active and kill, then
        // snmp.
        BOOL result = CPropertySheet::OnInitDialog();
        SetActivePage(&snmp);
        RemovePage(0);
        GetDlgItem(IDOK)->ShowWindow(SW_HIDE);
        GetDlgItem(IDCANCEL)->ShowWindow(SW_HIDE);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(L"SNMP settings");
        GetTabControl()->SetItem(0, &item);
        CRect rect;
        GetWindowRect(&rect);
        // SWP_NOMOVE keeps the position. The new height is stored for the test to compare.
        SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height() - 30, SWP_NOMOVE | SWP_NOZORDER);
        height = rect.Height() - 30;
        return result;
    }

    CLoggedPage lead, snmp, discovery;
    int height = 0;
};

// A wizard that swallows Esc, as the firmware wizard does.
class CWizardSheet : public CPropertySheet {
public:
    explicit CWizardSheet(std::vector<std::string>* log)
        : CPropertySheet(L"Wizard"), first(201, "first", log), second(203, "second", log)
    {
        AddPage(&first);
        AddPage(&second);
        SetWizardMode();
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // Returning TRUE marks Esc as handled, so it never reaches the sheet's cancel handling.
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
            return TRUE;
        return CPropertySheet::PreTranslateMessage(msg);
    }
    BOOL OnInitDialog() override
    {
        BOOL result = CPropertySheet::OnInitDialog();
        // Ending here makes DoModal return IDCANCEL after only the first page has started.
        if (endAtOnce)
            EndDialog(IDCANCEL);
        return result;
    }

    CLoggedPage first, second;
    bool endAtOnce = false;
};

class ClassLibrarySheets : public WindowTest {
protected:
    static void Click(HWND button)
    {
        RECT r;
        GetWindowRect(button, &r);
        // GetWindowRect gives screen coordinates, which is what the click injection uses at the
        // button's centre.
        InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // Heard returns the lines and empties them, so each check sees only the calls since the
    // previous one.
    std::vector<std::string> Heard() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(ClassLibrarySheets, TheSettingsSheetShowsItsSecondPageFirstAndEndsOnAPagesClose)
{
    CSettingsSheet sheet(&lines);
    RunWhenIdle([&] {
        EXPECT_EQ(Heard(), (Lines{"lead init", "lead active", "lead kill", "snmp init", "snmp active"}));
        EXPECT_EQ(sheet.GetPageCount(), 2);
        EXPECT_EQ(sheet.GetActivePage(), &sheet.snmp);
        // After the removal, snmp has moved to index 0.
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(sheet.lead.m_hWnd, nullptr) << "the removed page's window went";
        EXPECT_FALSE(sheet.GetDlgItem(IDOK)->IsWindowVisible());
        wchar_t caption[32] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption;
        item.cchTextMax = 32;
        sheet.GetTabControl()->GetItem(0, &item);
        EXPECT_STREQ(caption, L"SNMP settings");
        CRect rect;
        sheet.GetWindowRect(&rect);
        EXPECT_EQ(rect.Height(), sheet.height);
        sheet.SetActivePage(1);
    });
    RunWhenIdle([&] {
        EXPECT_EQ(Heard(), (Lines{"snmp kill", "discovery init", "discovery active"}));
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        sheet.SetActivePage(0);
        // The kill and active lines from switching back are discarded.
        Heard();
        Click(sheet.snmp.GetDlgItem(1002)->m_hWnd);
    });
    // Button 1002 posts WM_CLOSE. The sheet asks the active page's OnQueryCancel, which returns
    // TRUE, so the sheet ends with IDCANCEL and its window is gone.
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(Heard(), (Lines{"snmp query cancel"}));
    EXPECT_EQ(sheet.m_hWnd, nullptr);
}

TEST_F(ClassLibrarySheets, AWizardRunsItsPagesVirtualFunctions)
{
    CWizardSheet sheet(&lines);
    sheet.first.buttons = PSWIZB_NEXT;
    sheet.second.buttons = PSWIZB_BACK | PSWIZB_FINISH;
    sheet.first.next = -1;
    RunWhenIdle([&] {
        EXPECT_EQ(Heard(), (Lines{"first init", "first active"}));
        // The first page sets Next only, so Back is disabled.
        EXPECT_FALSE(sheet.GetDlgItem(ID_WIZBACK)->IsWindowEnabled());
        InjectKeyPress(VK_ESCAPE);  // swallowed by the sheet's filter
        Click(sheet.GetDlgItem(ID_WIZNEXT)->m_hWnd);
    });
    RunWhenIdle([&] {
        // No "kill" follows, showing that -1 kept the first page.
        EXPECT_EQ(Heard(), (Lines{"first next"})) << "OnWizardNext kept the page";
        sheet.first.next = 0;
        Click(sheet.GetDlgItem(ID_WIZNEXT)->m_hWnd);
    });
    RunWhenIdle([&] {
        EXPECT_EQ(Heard(), (Lines{"first next", "first kill", "second init", "second active"}));
        EXPECT_TRUE(sheet.GetDlgItem(ID_WIZFINISH)->IsWindowVisible());
        sheet.second.cancel = FALSE;
        // PressButton reaches OnQueryCancel synchronously, and its FALSE keeps the wizard running.
        sheet.PressButton(PSBTN_CANCEL);
        EXPECT_EQ(Heard(), (Lines{"second query cancel"})) << "OnQueryCancel kept the sheet";
        Click(sheet.GetDlgItem(ID_WIZFINISH)->m_hWnd);
    });
    // Finish calls OnWizardFinish, which returns TRUE, and DoModal returns the Finish button's ID.
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(Heard(), (Lines{"second finish"}));
}

TEST_F(ClassLibrarySheets, EndDialogInsideOnInitDialogEndsTheSheetAtOnce)
{
    CWizardSheet sheet(&lines);
    sheet.endAtOnce = true;
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(Heard(), (Lines{"first init", "first active"}));
}
