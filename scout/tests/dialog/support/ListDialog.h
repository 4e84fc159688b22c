// The dialog tests' own dialog (template 100 of the tests' data module
// ScoutDialogTests.tres): the search dialog's device list (1111), two range
// fields (9003, 9004), the address edit (1047) and a search-mode button
// window (1061), bound to the search dialog's control classes and placed in
// pixels as the search dialog places them. The list gets its columns, image
// list and styles for a dialog mode as the search dialog gives them, and
// rows as the result intake adds them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/CheckListCtrl.h"
#include "scout/dialog/CustomControls.h"
#include "sim/harness/TempRegistry.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"

namespace scout_dialog_test {

// The list's place in the dialog's client area.
constexpr int kListX = 10;
constexpr int kListY = 10;
constexpr int kListWidth = 667;
constexpr int kListHeight = 217;

class CListDialog : public CDialog {
public:
    CListDialog(int mode, bool showStatusIcon);
    ~CListDialog() override;

    // A row for the record at the end of the list, as the intake adds one:
    // its texts in columns 1 to 4, unchecked.
    void AddRow(const PrinterInfo& record);

    int m_nMode;
    CCheckListCtrl m_listCtrl;
    int m_bIdle = 1;
    CMyIPAddressCtrl m_rangeStart{&m_bIdle};
    CMyIPAddressCtrl m_rangeEnd{&m_bIdle};
    CBrisk2_MyEdit m_edit;
    CAdvanceButton m_button;
    // The lParam of each WM_LBUTTONUP the dialog got from a control.
    std::vector<LPARAM> m_buttonUps;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg LRESULT OnButtonUp(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CImageList m_rowImages;
    CFont m_listFont;
    HMODULE m_templates = nullptr;
};

// A record of the tests: texts, status and login by parameter.
PrinterInfo Record(int index, const wchar_t* status = L"Ready", int statuscode = 0, int loggedin = 1);

// Runs the dialog modally on a virtual clock: each step runs when its loop
// goes idle (after what the step before injected has been handled), and the
// dialog ends after the last one.
class ListDialogTest : public WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void Run(CListDialog& dialog, std::vector<std::function<void()>> steps);

    // A left click at a client point of a window, the keys held down around
    // it; the clock moves on so that no two clicks make a double click.
    void Click(HWND window, POINT point, const std::vector<BYTE>& held = {},
               tessel::platform::MouseButton button = tessel::platform::MouseButton::Left);
    void MoveTo(HWND window, POINT point);
    // Moves the virtual clock on and lets the dialog's loop handle what came due.
    void Wait(ULONGLONG milliseconds);

    tessel::platform::VirtualClock clock;
};

// The search dialog searches as it opens in some modes: these tests run in
// a network of their own (skipped where none can be made). The dialog's
// modal guard is a named mutex: named objects stay in a runtime folder of
// the test's own, away from tests that run beside it; what the dialog
// remembers stays in a registry of the test's own, and, when asked, what it
// stores in a data folder of the test's own.
class OwnNetworkDialogTest : public ListDialogTest {
protected:
    explicit OwnNetworkDialogTest(bool ownDataFolder = false) : ownDataFolder(ownDataFolder) {}
    void SetUp() override;
    void TearDown() override;
    // A test's own parts: made after the folders and registry, before the
    // windows; released after the windows, before the registry.
    virtual void SetUpOwnParts() {}
    virtual void TearDownOwnParts() {}

    // Lets the dialog's search come to its end: the virtual clock moves on
    // while the dialog serves its worker (at most 60 s of virtual time).
    void FinishSearch(CBrisk2_SearcherDlg& dialog);

    const bool ownDataFolder;
    TempFolder runtime;
    TempFolder data;
    std::unique_ptr<tessel::harness::TempRegistry> registry;
    // The dialog's output document, freed after the test.
    HGLOBAL out = nullptr;
    // False when the test was skipped: nothing to tear down.
    bool setUp = false;
};

// The threads of this process now.
size_t ProcessThreadCount();

// The threads of this process once those that ended have left its list:
// waits (2 s at most) while there are more than `expected`.
size_t SettledThreadCount(size_t expected);

// Compares the window's client area with the golden picture <name>.png of
// the folder; without a golden the picture is written where a differing one
// would be.
void ExpectGolden(HWND window, const std::string& folder, const std::string& name, const RECT& area, int tolerance = 0,
                  int mismatches = 0);
// The same for a picture of the test's own (kept by the caller).
void ExpectGoldenPicture(HBITMAP picture, const std::string& folder, const std::string& name, const RECT& area,
                         int tolerance = 0, int mismatches = 0);

}  // namespace scout_dialog_test
