/*
 * Builds the tests' own list dialog from a template in a data module, binds and places its
 * controls, and sets up its list for a dialog mode as the search dialog does, with rows added at
 * the end. Around it sit the tests' helpers: sample records, golden-picture checks, fixtures that
 * run a dialog modally on a virtual clock (one of them in its own network, runtime folder, data
 * folder and registry), and thread counts read from /proc/self/task. The constructor must find the
 * template before DoModal; the controls are bound before OnInitDialog places them.
 */
#include "support/ListDialog.h"

#include "scout/dialog/DialogResources.h"
#include "sim/harness/TestNetwork.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "win/globalmem.h"
#include "win/module.h"
#include "win/wtext.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace tessel::platform;

namespace scout_dialog_test {

namespace {

constexpr UINT kTemplate = 100;

// Six slots per mode; a null title leaves that slot out, so modes 1, 2 and 5 get five columns.
struct ColumnSet {
    const wchar_t* titles[6];
    int widths[6];
};
// Modes 1 and 2, 3 and 4, 5: the search dialog's columns and their widths.
const ColumnSet kModeColumns[] = {
    {{L"", L"Model Name", L"Device Name", L"Address", L"Location", nullptr}, {50, 190, 150, 126, 146, 0}},
    {{L"", L"Device Name", L"Address", L"Location", L"Default Profile", L"User Profile"},
     {50, 135, 135, 105, 111, 110}},
    {{L"", L"Model Name", L"Device Name", L"Address", L"Location", nullptr}, {45, 190, 150, 140, 143, 0}},
};

const ColumnSet& ColumnsOf(int mode)
{
    // Mode 5 takes the third set, 3 and 4 the second, and any other mode, unknown ones included,
    // the first.
    return mode == 5 ? kModeColumns[2] : mode == 3 || mode == 4 ? kModeColumns[1] : kModeColumns[0];
}

}  // namespace

BEGIN_MESSAGE_MAP(CListDialog, CDialog)
ON_MESSAGE(WM_LBUTTONUP, &CListDialog::OnButtonUp)
END_MESSAGE_MAP()

CListDialog::CListDialog(int mode, bool showStatusIcon) : m_nMode(mode)
{
    m_listCtrl.SetDialogMode(mode, showStatusIcon);
    m_templates =
        LoadLibraryExW((ProgramFolder() + L"ScoutDialogTests.tres").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // With no module or no template 100, InitModalIndirect is never called and the dialog has no
    // template.
    HRSRC found = m_templates ? FindResourceW(m_templates, MAKEINTRESOURCEW(kTemplate), RT_DIALOG) : nullptr;
    if (found)
        InitModalIndirect(static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(m_templates, found))));
}

// The template InitModalIndirect points at lies inside this module, so the module is freed only
// here.
CListDialog::~CListDialog()
{
    if (m_templates)
        FreeLibrary(m_templates);
}

void CListDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 1111, m_listCtrl);
    DDX_Control(dx, 9003, m_rangeStart);
    DDX_Control(dx, 9004, m_rangeEnd);
    DDX_Control(dx, 1047, m_edit);
    DDX_Control(dx, 1061, m_button);
}

BOOL CListDialog::OnInitDialog()
{
    // The base class runs DoDataExchange, which binds the controls; MoveWindow below needs them
    // bound.
    CDialog::OnInitDialog();
    SetWindowPos(nullptr, 0, 0, 720, 460, SWP_NOZORDER);
    m_listCtrl.MoveWindow(kListX, kListY, kListWidth, kListHeight);
    m_rangeStart.MoveWindow(10, 240, 130, 22);
    m_rangeEnd.MoveWindow(150, 240, 130, 22);
    m_edit.MoveWindow(10, 280, 200, 22);
    m_button.MoveWindow(300, 240, 213, 140);

    // As the search dialog sets its list up: Tahoma -11, rows 28 pixels
    // high through the small image, full-row selection and, but in mode 5,
    // check boxes; the columns inserted at position 0 one by one, their
    // texts on the left.
    m_listFont.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, L"Tahoma");
    m_listCtrl.SetFont(&m_listFont);
    // Each image is 16 by 27 pixels; the small image's height is what sets the rows' height.
    m_rowImages.Create(16, 27, ILC_COLOR24 | ILC_MASK, 1, 1);
    CBitmap rowHeight;
    rowHeight.Attach(
        LoadImageW(ScoutResourceModule(), MAKEINTRESOURCEW(IDB_ROW_HEIGHT), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    // Pixels of the kCheckImageMask colour become transparent.
    m_rowImages.Add(&rowHeight, kCheckImageMask);
    m_listCtrl.SetImageList(&m_rowImages, LVSIL_SMALL);
    m_listCtrl.SetExtendedStyle(LVS_EX_FULLROWSELECT | (m_nMode != 5 ? LVS_EX_CHECKBOXES : 0));
    const ColumnSet& columns = ColumnsOf(m_nMode);
    // Each column goes in at position 0, so walking from the last slot to the first leaves them in
    // table order. In mode 1 "Location" goes in first and "" last, ending at position 0.
    for (int i = 5; i >= 0; --i) {
        if (columns.titles[i])
            m_listCtrl.InsertColumn(0, columns.titles[i], LVCFMT_LEFT, columns.widths[i]);
    }
    return TRUE;
}

void CListDialog::AddRow(const PrinterInfo& record)
{
    // The new row's index is the current count, so m_rows and the list's rows stay index for
    // index.
    const int row = m_listCtrl.GetItemCount();
    m_listCtrl.m_rows.push_back(record);
    m_listCtrl.InsertItem(row, L"");
    // Record columns 1 to 5 fill list columns 1 to 5; column 0 keeps empty text.
    const CString texts[] = {record.column1, record.column2, record.column3, record.column4, record.column5};
    for (int column = 1; column <= 5; ++column)
        m_listCtrl.SetItemText(row, column, texts[column - 1]);
    // State image 1 is the unchecked box of a check-box list view.
    m_listCtrl.SetItemState(row, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
    // Addresses (column3) and names (column2) are kept in step with the rows, one entry per row.
    m_listCtrl.m_selectedAddresses.push_back(record.column3);
    m_listCtrl.m_selectedNames.push_back(record.column2);
}

LRESULT CListDialog::OnButtonUp(WPARAM, LPARAM lParam)
{
    m_buttonUps.push_back(lParam);
    return 0;
}

PrinterInfo Record(int index, const wchar_t* status, int statuscode, int loggedin)
{
    PrinterInfo record;
    const CString n(std::to_wstring(index + 1).c_str());
    record.modelname = L"Halvern P" + n + L"00";
    record.devicename = L"Printer " + n;
    record.ipaddress = L"192.0.2." + n;
    record.location = L"Floor " + n;
    record.iotype = L"Network";
    record.macaddress = L"00:00:5E:00:53:0" + n;
    record.column1 = record.modelname;
    record.column2 = record.devicename;
    record.column3 = record.ipaddress;
    record.column4 = record.location;
    record.basiccolumn = 3;
    record.status = status;
    record.statuscode = statuscode;
    record.loggedin = loggedin;
    return record;
}

void ExpectGolden(HWND window, const std::string& folder, const std::string& name, const RECT& area, int tolerance,
                  int mismatches)
{
    // The snapshot is owned here and deleted once compared.
    HBITMAP picture = SnapshotWindow(window, false);
    ExpectGoldenPicture(picture, folder, name, area, tolerance, mismatches);
    DeleteObject(picture);
}

void ExpectGoldenPicture(HBITMAP picture, const std::string& folder, const std::string& name, const RECT& area,
                         int tolerance, int mismatches)
{
    const std::string golden = folder + "/" + name + ".png";
    // With no golden, the actual picture goes to image-failures/<name>-actual.png beside the
    // program and the test fails.
    if (!std::filesystem::exists(golden)) {
        const std::wstring failures = ProgramFolder() + L"image-failures/";
        std::filesystem::create_directories(WideToUtf8(failures));
        WritePng(picture, failures + Utf8ToWide(name) + L"-actual.png");
        ADD_FAILURE() << "no golden " << golden;
    } else {
        EXPECT_TRUE(MatchesPng(picture, golden, area, name, tolerance, mismatches));
    }
}

void ListDialogTest::SetUp()
{
    WindowTest::SetUp();
    // Installed after the base setup and uninstalled after the base teardown, so the clock wraps
    // the windows' whole life.
    clock.Install();
}

void ListDialogTest::TearDown()
{
    WindowTest::TearDown();
    clock.Uninstall();
}

void ListDialogTest::Run(CListDialog& dialog, std::vector<std::function<void()>> steps)
{
    for (auto& step : steps)
        RunWhenIdle(std::move(step));
    // Queued after every step, so the dialog ends only once the last step has run inside DoModal's
    // loop.
    RunWhenIdle([&dialog] { dialog.EndDialog(IDOK); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

void ListDialogTest::MoveTo(HWND window, POINT point)
{
    ClientToScreen(window, &point);
    InjectMouseMove(point.x, point.y);
}

void ListDialogTest::Click(HWND window, POINT point, const std::vector<BYTE>& held, MouseButton button)
{
    // A second of virtual time between clicks keeps any two from making a double click.
    clock.Advance(1000);
    for (BYTE key : held)
        InjectKey(key, true);
    ClientToScreen(window, &point);
    InjectClick(point.x, point.y, button);
    for (BYTE key : held)
        InjectKey(key, false);
}

void ListDialogTest::Wait(ULONGLONG milliseconds)
{
    clock.Advance(milliseconds);
}

void OwnNetworkDialogTest::SetUp()
{
    std::string why;
    // When skipped, setUp stays false and TearDown does nothing.
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
        GTEST_SKIP() << why;
    // Set before any named object is made, so the dialog's mutex lands in this test's folder.
    setenv("XDG_RUNTIME_DIR", runtime.Native().c_str(), 1);
    if (ownDataFolder)
        setenv("XDG_DATA_HOME", data.Native().c_str(), 1);
    registry = std::make_unique<tessel::harness::TempRegistry>();
    // The order matters: folders, then registry, then the test's own parts, then windows.
    SetUpOwnParts();
    ListDialogTest::SetUp();
    setUp = true;
}

void OwnNetworkDialogTest::TearDown()
{
    if (!setUp)
        return;
    // The dialog's output document belongs to the test and is freed here.
    if (out)
        GlobalFree(out);
    SetMessageBoxResponder({});
    ClearMessageBoxes();
    // Teardown runs in the reverse order of SetUp.
    ListDialogTest::TearDown();
    TearDownOwnParts();
    registry.reset();
    if (ownDataFolder)
        unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_RUNTIME_DIR");
}

void OwnNetworkDialogTest::FinishSearch(CBrisk2_SearcherDlg& dialog)
{
    // At most 1200 steps of 50 ms, which is 60 s of virtual time; each step sleeps 1 ms of real
    // time so the worker can run.
    for (int step = 0; step < 1200 && (dialog.m_bSearchBusy || dialog.m_nSearchState >= 4); ++step) {
        clock.Advance(50);
        ProcessPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(dialog.m_bSearchBusy, 0);
}

size_t ProcessThreadCount()
{
    // Each entry of /proc/self/task is one of the process's threads.
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

size_t SettledThreadCount(size_t expected)
{
    // A thread whose handle was signalled leaves the process's list a moment
    // after; 2 s of real time is far more than that takes on a busy machine.
    size_t count = ProcessThreadCount();
    // At most 400 waits of 5 ms, which is 2 s, stopping early once the count reaches `expected`.
    for (int step = 0; step < 400 && count > expected; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = ProcessThreadCount();
    }
    return count;
}

}  // namespace scout_dialog_test
