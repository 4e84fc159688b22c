// Dialog modes 2 to 4: the option document's devices as records and rows,
// the web login of the top device as the dialog starts, the login dialog
// with its keys and pictures, the profile panel, Advance and the Login
// button. The dialogs run modally from the test's thread inside a network
// of the test's own, where printer-sim's test hosts are the printers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/LoginDlg.h"
#include "scout/dialog/NoticePopup.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/ScoutDlg.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TempRegistry.h"
#include "sim/harness/TestNetwork.h"
#include "sim/model/PrinterUsbFace.h"
#include "support/ListDialog.h"
#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "tessel/usbbus.h"
#include "testing/temp_folder.h"
#include "testing/text_fit.h"
#include "win/globalmem.h"

using namespace tessel::platform;
using namespace scout_dialog_test;

namespace {

// Returns the caption or text of the child control with the given ID, or an empty string when the
// window has no such child. Tests use it on the login dialog's edit fields and on the searcher's
// Advance/Close button.
std::wstring LoginText(CWnd* window, int id)
{
    // The CString starts empty, so a missing control gives L"" and no call is made through a null
    // pointer.
    CString text;
    if (CWnd* control = window->GetDlgItem(id))
        control->GetWindowText(text);
    // The text is copied into a std::wstring so that EXPECT_EQ can compare it by value with wide
    // literals.
    return std::wstring(text.GetString());
}

// An option document of the mode with the given device elements.
std::wstring LoginOptions(int mode, const std::wstring& devices, const std::wstring& extra = L"")
{
    // The extra elements go between appname and devicelist and are not escaped, so callers must
    // pass well-formed XML. For example, LoginOptions(3, L"", L"<isopenedcts>1</isopenedcts>")
    // gives
    // <option><dialogmode>3</dialogmode><appname>ScoutDialogTests</appname><isopenedcts>1</isopenedcts><devicelist></devicelist></option>.
    return L"<option><dialogmode>" + std::to_wstring(mode) + L"</dialogmode><appname>ScoutDialogTests</appname>" +
           extra + L"<devicelist>" + devices + L"</devicelist></option>";
}

// Builds one network device element in which column1 to column4 repeat the model, the name, the
// address and a fixed location. The iotype is given as Network, so the rule for an empty iotype
// never applies to these devices.
std::wstring NetworkDevice(const std::wstring& name, const std::wstring& address, const std::wstring& model)
{
    return L"<device><devicename>" + name + L"</devicename><modelname>" + model + L"</modelname><ipaddress>" + address +
           L"</ipaddress><iotype>Network</iotype><column1>" + model + L"</column1><column2>" + name +
           L"</column2><column3>" + address + L"</column3><column4>Floor 2</column4></device>";
}

// Fixture that adds three optional parts to the own-network base: a test network, a printer-sim
// child process and a simulated USB bus. It also holds the option text the dialog is given. The
// thread baseline lets each Run check that the dialog's worker threads have ended by the time
// DoModal returns.
class LoginModes : public OwnNetworkDialogTest {
protected:
    void SetUp() override
    {
        // The base's SetUp runs first. The baseline is taken only when its setUp flag is set, so
        // later counts are compared against the process as the base left it.
        OwnNetworkDialogTest::SetUp();
        if (setUp)
            threads = ProcessThreadCount();
    }
    // The parts are released in this order: the bus is uninstalled before it is dropped, and the
    // printer-sim child is released before the network whose host it was started on.
    void TearDownOwnParts() override
    {
        // InstallBus(nullptr) runs only when a test installed a bus of its own. Tests that never
        // touched the USB layer leave it as it is.
        if (bus)
            tessel::platform::usb::InstallBus(nullptr);
        bus.reset();
        sim.reset();
        network.reset();
    }

    // printer-sim on a host of the test's network, its web face behind the
    // login admin / s3cret; its address.
    std::wstring StartWebLoginPrinter()
    {
        // Each call makes a new network and replaces any earlier one held by the fixture.
        network = std::make_unique<tessel::harness::TestNetwork>();
        std::string why;
        // On failure AddHost gives null and writes the reason into why, which the EXPECT prints.
        tessel::harness::TestHost* host = network->AddHost(&why);
        // EXPECT_NE is used rather than ASSERT because this helper returns a value. Failure is
        // signalled by the empty address returned below, which callers check with
        // ASSERT_FALSE(printer.empty()).
        EXPECT_NE(host, nullptr) << why;
        if (!host)
            return L"";
        sim = std::make_unique<tessel::harness::ChildProcess>();
        // printer-sim answers SNMP with community public and reports the LX-4200 device ID. It
        // serves HTTP on port 80 on any address, and its web face requires the user admin and the
        // password given here. The login tests type exactly these credentials to succeed.
        EXPECT_TRUE(tessel::harness::StartPrinterSim(*sim,
                                                     {"--snmp", "--community", "public", "--device-id",
                                                      "MFG:Halvern;MDL:LX-4200;CMD:PJL;", "--http-port", "80",
                                                      "--bind-any", "--web-user", "admin", "--web-password", "s3cret"},
                                                     host));
        // IPv4() is a narrow string of digits and dots, so widening it one char at a time gives
        // the same text.
        return std::wstring(host->IPv4().begin(), host->IPv4().end());
    }

    // The login dialog that is open now (null when none is).
    static CBrisk2_LoginDlg* OpenLogin()
    {
        // While the login dialog runs modally it is the active window. FromHandlePermanent maps
        // only handles that have a permanent MFC object, so it yields null for other windows. The
        // dynamic_cast then yields null for any active window that is not a CBrisk2_LoginDlg, such
        // as the searcher dialog itself.
        CWnd* window = CWnd::FromHandlePermanent(::GetActiveWindow());
        return dynamic_cast<CBrisk2_LoginDlg*>(window);
    }

    // Builds a searcher dialog from an option document with language "EN". Its result document
    // goes to the fixture's out handle, and no host handler is given.
    std::unique_ptr<CBrisk2_SearcherDlg> Make(const std::wstring& options)
    {
        // The text is held in the fixture so that the pointer handed to the constructor stays
        // valid until the next Make, for as long as the dialog may read it.
        optionText = options;
        return std::make_unique<CBrisk2_SearcherDlg>(nullptr, "EN", &out, nullptr, optionText.c_str(), nullptr,
                                                     nullptr);
    }

    // The steps queued, then the dialog run: its result.
    INT_PTR Run(CBrisk2_SearcherDlg& dialog, std::vector<std::function<void()>> steps)
    {
        // Steps must be queued before DoModal, because DoModal returns only once the dialog
        // closes. Each queued step runs inside the modal loop, and the last one has to end the
        // dialog or the loop never returns.
        for (auto& step : steps)
            RunWhenIdle(std::move(step));
        const INT_PTR result = dialog.DoModal();
        // After the dialog has closed, the settled thread count must be back at the baseline,
        // meaning no worker the dialog started is still running.
        EXPECT_EQ(SettledThreadCount(threads), threads);
        return result;
    }

    // Run with the virtual clock moving on beside the dialog (ten times as
    // fast as real time: an answering printer-sim stays well inside its
    // time-outs), so that the queries of a printer that never answers time
    // out while the dialog starts.
    INT_PTR RunTicking(CBrisk2_SearcherDlg& dialog, std::vector<std::function<void()>> steps)
    {
        // The flag is atomic because the ticker thread reads it while the test thread writes it.
        std::atomic<bool> stop{false};
        // Every 1 ms of real time the virtual clock advances by 10. A query that never gets an
        // answer can therefore reach its time-out during the dialog's start-up, while printer-sim
        // replies still come well within it.
        std::thread ticker([&] {
            while (!stop) {
                clock.Advance(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // The ticker is itself a live thread during Run, so the baseline is raised by one. Without
        // that, SettledThreadCount would never match and Run's check would fail.
        ++threads;
        const INT_PTR result = Run(dialog, std::move(steps));
        // The ticker is stopped and joined before the stack frame that owns the flag and the
        // lambda's captures goes away. The baseline is then restored.
        stop = true;
        ticker.join();
        --threads;
        return result;
    }

    std::unique_ptr<tessel::harness::TestNetwork> network;
    std::unique_ptr<tessel::harness::ChildProcess> sim;
    // A simulated USB bus of the test's own, installed while it is set.
    std::shared_ptr<tessel::platform::usb::Bus> bus;
    // Owns the option text whose c_str() was handed to the last dialog made by Make.
    std::wstring optionText;
    // Thread count of the process at SetUp, raised by one while RunTicking's ticker runs.
    size_t threads = 0;
};

TEST_F(LoginModes, OptionDevicesBecomeRecordsByTheMappingTableAndTheIoTypeRule)
{
    // Each case is a single-device document read in mode 3 without running the dialog. The record
    // must show the expected iotype, mode, column1 and column5. An empty iotype with address
    // USB001 becomes Local, but with usb001 it becomes Network, so the match is case-sensitive.
    // With no address the iotype stays empty, and a given iotype is kept even for a USB address.
    // The mode comes from leading digits: "12abc" gives 12 and "abc" gives 0. Column elements are
    // kept verbatim with their spaces, and <Column5> differs from <column5>, so it is ignored.
    struct Case {
        const char* name;
        const wchar_t* device;
        const wchar_t* iotype;
        int mode;
        const wchar_t* column1;
        const wchar_t* column5;
    } cases[] = {
        {"an empty iotype with USB001", L"<ipaddress>USB001</ipaddress><iotype></iotype>", L"Local", 0, L"", L""},
        {"an empty iotype with usb001", L"<ipaddress>usb001</ipaddress><iotype></iotype>", L"Network", 0, L"", L""},
        {"no iotype without an address", L"<devicename>x</devicename>", L"", 0, L"", L""},
        {"an iotype given stays", L"<ipaddress>USB001</ipaddress><iotype>Network</iotype>", L"Network", 0, L"", L""},
        {"mode from its leading digits", L"<mode>12abc</mode>", L"", 12, L"", L""},
        {"mode without digits", L"<mode>abc</mode>", L"", 0, L"", L""},
        {"the column elements as they are",
         L"<productname>P</productname><column1> one </column1><column5>five</column5><Column5>C5</Column5>", L"", 0,
         L" one ", L"five"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog is only constructed, never run, so LoadDeviceListFromOption is called
        // directly.
        auto dialog = Make(LoginOptions(3, std::wstring(L"<device>") + c.device + L"</device>"));
        // The mode is set by hand because no dialog start-up runs here. The document's mode 3
        // alone is not relied on.
        dialog->m_nDialogMode = 3;
        // Called with both arguments zero; as the message below notes, no login is checked then,
        // so loggedin stays 0.
        dialog->LoadDeviceListFromOption(0, 0);
        // One device element must give exactly one record and one entry in m_printerList.
        ASSERT_EQ(dialog->m_pListItems->size(), 1u);
        const PrinterInfo& record = dialog->m_pListItems->front();
        EXPECT_EQ(record.iotype, c.iotype);
        EXPECT_EQ(record.mode, c.mode);
        EXPECT_EQ(record.column1, c.column1);
        EXPECT_EQ(record.column5, c.column5);
        EXPECT_EQ(record.loggedin, 0) << "no login is checked with checkLogin 0";
        ASSERT_EQ(dialog->m_printerList.size(), 1u);
    }
    // Rows on top in document order (C, B, A from the top), the dialog's
    // own list in document order; a second reading starts the list anew.
    auto dialog =
        Make(LoginOptions(3, L"<device><devicename>A</devicename></device><device><devicename>B</devicename></device>"
                             L"<device><devicename>C</devicename></device>"));
    // Three devices A, B and C are read twice to show the ordering and that a reading starts
    // afresh.
    dialog->m_nDialogMode = 3;
    for (int reading = 0; reading < 2; ++reading) {
        // Only m_pListItems is cleared between readings. m_printerList is not, yet it still holds
        // 3 after the second reading, so the load resets that list itself rather than appending.
        dialog->m_pListItems->clear();
        dialog->LoadDeviceListFromOption(0, 0);
        ASSERT_EQ(dialog->m_pListItems->size(), 3u);
        ASSERT_EQ(dialog->m_printerList.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // A one-letter, null-terminated name: 'A' when i is 0, 'C' when i is 2.
            const wchar_t name[2] = {static_cast<wchar_t>(L'A' + i), 0};
            // The rows are in reverse document order: for i = 0 the name A is at index 2 - 0 = 2,
            // and C is at index 0, the top row. m_printerList keeps document order, with A at
            // index 0.
            EXPECT_EQ((*dialog->m_pListItems)[2 - static_cast<size_t>(i)].devicename, name);
            EXPECT_EQ(dialog->m_printerList[static_cast<size_t>(i)].devicename, name);
        }
    }
}

TEST_F(LoginModes, ModeThreeLogsTheTopDeviceInAsItStartsOrClosesWithTheRefusal)
{
    const std::wstring printer = StartWebLoginPrinter();
    ASSERT_FALSE(printer.empty());
    // The printer with the web login is the second device in the document. Because rows come in
    // reverse document order, it becomes the top row that mode 3 logs in to as the dialog starts.
    // The other device has the address USB001, which is not logged in to.
    const std::wstring devices =
        NetworkDevice(L"Second", L"USB001", L"LX-4200") + NetworkDevice(L"Top", printer, L"LX-4200");
    // The saved credentials carry a password the printer refuses. Whether they fill the login
    // fields depends on login_issavedid.
    const std::wstring saved = L"<login_id>admin</login_id><login_password>wrong</login_password>";
    // Every message box is answered with OK at once, so the failure box neither blocks the modal
    // loop nor needs a step of its own.
    SetMessageBoxResponder([](const MessageBoxRecord&) { return IDOK; });

    // A refused login: the fields were pre-filled from the saved ID; the
    // dialog closes before it shows, with 1323 and an empty document.
    {
        auto dialog = Make(LoginOptions(3, devices, saved + L"<login_issavedid>1</login_issavedid>"));
        bool seen = false;
        // This step runs while the login dialog is modal on top of the not-yet-shown searcher. ID
        // 1006 in the login dialog is its OK button.
        Run(*dialog, {[&] {
            CBrisk2_LoginDlg* login = OpenLogin();
            ASSERT_NE(login, nullptr);
            seen = true;
            EXPECT_EQ(LoginText(login, 1047), L"admin");
            EXPECT_EQ(LoginText(login, 1119), L"wrong");
            EXPECT_EQ(login->m_checkSaveId.GetCheck(), 1);
            // OK with the refused password: the failure box appears, and the searcher ends with
            // code 1323 before it ever shows.
            login->SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
        }});
        EXPECT_TRUE(seen);
        EXPECT_EQ(dialog->GetResultCode(), 1323);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(MessageBoxes()[0].text, L"Authentication failed.");
        ASSERT_NE(out, nullptr);
        // The result document is written, but it holds no device element. It is locked to read,
        // unlocked, freed, and out is reset to null, so the next ASSERT_NE proves that a new
        // document was written.
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(out))).find(L"<device>"), std::wstring::npos);
        GlobalUnlock(out);
        GlobalFree(out);
        out = nullptr;
        ClearMessageBoxes();
    }
    // The same through the export: its result is the code, the document empty.
    {
        // The export builds and runs the dialog itself, so the login answer is queued before the
        // call and runs inside the export's modal loop.
        optionText = LoginOptions(3, devices, saved + L"<login_issavedid>1</login_issavedid>");
        RunWhenIdle([] {
            CBrisk2_LoginDlg* login = OpenLogin();
            ASSERT_NE(login, nullptr);
            login->SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
        });
        int modal = 0;
        // The export returns the result code (1323 here) and reports the dialog's modal result,
        // IDCANCEL, through modal.
        EXPECT_EQ(GetDeviceList_LCode(nullptr, "EN", optionText.c_str(), &modal, &out, nullptr), 1323);
        EXPECT_EQ(modal, IDCANCEL);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(out))).find(L"<device>"), std::wstring::npos);
        GlobalUnlock(out);
        GlobalFree(out);
        out = nullptr;
        // Run is not used here, so the thread check is made directly after the export returns.
        EXPECT_EQ(SettledThreadCount(threads), threads);
        ClearMessageBoxes();
    }
    // Cancel: closed, no code.
    {
        // Escape cancels the login dialog: the searcher closes with result code 0 and no message
        // box.
        auto dialog = Make(LoginOptions(3, devices, saved + L"<login_issavedid>1</login_issavedid>"));
        Run(*dialog, {[&] {
            ASSERT_NE(OpenLogin(), nullptr);
            InjectKeyPress(VK_ESCAPE);
        }});
        EXPECT_EQ(dialog->GetResultCode(), 0);
        EXPECT_TRUE(MessageBoxes().empty());
    }
    // Not saved: empty fields; the right login typed opens the dialog with
    // the top row checked and logged in, the other row neither.
    for (int mode : {3, 4}) {
        SCOPED_TRACE(mode);
        // With login_issavedid 0 the saved ID and password are not shown. The same check runs for
        // modes 3 and 4.
        auto dialog = Make(LoginOptions(mode, devices, saved + L"<login_issavedid>0</login_issavedid>"));
        // The first step types the right credentials with Save ID ticked. The second step runs
        // once the searcher has opened after the successful login.
        const INT_PTR result = Run(*dialog, {[&] {
                                                 CBrisk2_LoginDlg* login = OpenLogin();
                                                 ASSERT_NE(login, nullptr);
                                                 EXPECT_EQ(LoginText(login, 1047), L"");
                                                 EXPECT_EQ(LoginText(login, 1119), L"");
                                                 EXPECT_EQ(login->m_checkSaveId.GetCheck(), 0);
                                                 login->SetDlgItemText(1047, L"admin");
                                                 login->SetDlgItemText(1119, L"s3cret");
                                                 login->m_checkSaveId.SetCheck(1);
                                                 login->SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
                                             },
                                             [&] {
                                                 // The top row (the web-login printer) is logged in
                                                 // and checked. The USB001 row is neither logged in
                                                 // nor checked.
                                                 EXPECT_TRUE(dialog->IsWindowVisible());
                                                 ASSERT_EQ(dialog->m_pListItems->size(), 2u);
                                                 EXPECT_EQ((*dialog->m_pListItems)[0].devicename, L"Top");
                                                 EXPECT_EQ((*dialog->m_pListItems)[0].loggedin, 1);
                                                 EXPECT_TRUE(dialog->m_listCtrl.GetCheck(0));
                                                 EXPECT_FALSE(dialog->m_listCtrl.GetCheck(1));
                                                 dialog->EndDialog(IDCANCEL);
                                             }});
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(dialog->GetResultCode(), 0);
        // The searcher keeps what was typed and the Save ID state from the login dialog, not the
        // document's saved values.
        EXPECT_EQ(dialog->m_strLoginId, L"admin");
        EXPECT_EQ(dialog->m_strLoginPassword, L"s3cret");
        EXPECT_EQ(dialog->m_nLoginIsSavedId, 1);
        EXPECT_TRUE(MessageBoxes().empty());
    }
}

TEST_F(LoginModes, WithoutALoginOrWithoutDevicesModeThreeOpensAtOnce)
{
    // Two hosts: one runs printer-sim with no web login, and the other runs nothing at all.
    network = std::make_unique<tessel::harness::TestNetwork>();
    std::string why;
    tessel::harness::TestHost* plain = network->AddHost(&why);
    ASSERT_NE(plain, nullptr) << why;
    tessel::harness::TestHost* silent = network->AddHost(&why);
    ASSERT_NE(silent, nullptr) << why;
    sim = std::make_unique<tessel::harness::ChildProcess>();
    ASSERT_TRUE(tessel::harness::StartPrinterSim(
        *sim, {"--snmp", "--community", "public", "--device-id", "MFG:Halvern;MDL:LX-4200;CMD:PJL;"}, plain));
    const std::wstring plainAddress(plain->IPv4().begin(), plain->IPv4().end());
    const std::wstring silentAddress(silent->IPv4().begin(), silent->IPv4().end());
    // In each case mode 3 opens without showing a login dialog: a printer without a login, a
    // printer that never answers (it counts as logged in once its queries time out), and an empty
    // device list (no rows).
    struct Case {
        const char* name;
        std::wstring devices;
        size_t rows;
    } cases[] = {
        {"a printer without a login", NetworkDevice(L"Plain", plainAddress, L"LX-4200"), 1},
        // Nothing answers there: it asks for no login and counts as logged in.
        {"a printer that does not answer", NetworkDevice(L"Silent", silentAddress, L"LX-4200"), 1},
        {"no device at all", L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = Make(LoginOptions(3, c.devices));
        // RunTicking is needed so that the silent host's queries time out while the dialog starts.
        // Under Run the clock stands still and those queries would still be pending.
        const INT_PTR result = RunTicking(*dialog, {[&] {
            // No login dialog is active when the searcher's first idle step runs.
            EXPECT_EQ(OpenLogin(), nullptr);
            EXPECT_TRUE(dialog->IsWindowVisible());
            ASSERT_EQ(dialog->m_pListItems->size(), c.rows);
            if (c.rows) {
                EXPECT_EQ(dialog->m_pListItems->front().loggedin, 1);
                EXPECT_TRUE(dialog->m_listCtrl.GetCheck(0));
            }
            dialog->EndDialog(IDCANCEL);
        }});
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(dialog->GetResultCode(), 0);
    }
}

// The dialog as the screen shows it, the notice over its list, against the
// golden picture <name>.png.
void ExpectDialogWithNotice(CWnd& dialog, CWnd& notice, const char* name, int tolerance, int mismatches)
{
    // Both windows are repainted at once, because the picture is cut from a screen snapshot rather
    // than drawn from either window. The notice therefore shows wherever it overlaps the dialog's
    // rectangle.
    dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    notice.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    CRect window;
    dialog.GetWindowRect(&window);
    // The whole screen is captured, then the dialog's screen rectangle is copied into a bitmap of
    // the window's size. For a 709 by 446 window, the picture is 709 by 446 pixels taken from
    // (left, top).
    HBITMAP screen = SnapshotScreen();
    HDC screenDc = CreateCompatibleDC(nullptr);
    HDC pictureDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldScreen = SelectObject(screenDc, screen);
    HBITMAP picture = CreateCompatibleBitmap(screenDc, window.Width(), window.Height());
    HGDIOBJ oldPicture = SelectObject(pictureDc, picture);
    BitBlt(pictureDc, 0, 0, window.Width(), window.Height(), screenDc, window.left, window.top, SRCCOPY);
    // The previous objects are selected back before the DCs are deleted, so neither bitmap is
    // still selected when it is compared and deleted.
    SelectObject(pictureDc, oldPicture);
    SelectObject(screenDc, oldScreen);
    DeleteDC(pictureDc);
    DeleteDC(screenDc);
    // Callers choose the tolerance and the mismatch count: 0 and 0 demand an exact match, while
    // the real-font pictures allow a colour tolerance of 48 on up to one pixel in a hundred.
    ExpectGoldenPicture(picture, TESSEL_GOLDEN_DIR, name, CRect(0, 0, window.Width(), window.Height()), tolerance,
                        mismatches);
    DeleteObject(picture);
    DeleteObject(screen);
}

// Returns a control's rectangle in the dialog's client coordinates, the form the layout
// expectations are written in.
CRect LoginClientRect(CWnd& dialog, int id)
{
    CRect rect;
    dialog.GetDlgItem(id)->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

TEST_F(LoginModes, ModeTwoListsTheOptionDevicesWithTheirStatus)
{
    // A: the printer the document names; B: a printer of another model
    // than the document says; C: an address where nothing answers.
    network = std::make_unique<tessel::harness::TestNetwork>();
    // AddHost writes the reason for a failure here.
    std::string why;
    std::vector<std::wstring> addresses;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> sims;
    // A null model makes a host with no printer-sim: C, where nothing answers. B's printer-sim
    // reports LX-9000 while the document names LX-4200 for all three devices.
    for (const char* model : std::initializer_list<const char*>{"LX-4200", "LX-9000", nullptr}) {
        tessel::harness::TestHost* host = network->AddHost(&why);
        ASSERT_NE(host, nullptr) << why;
        addresses.emplace_back(host->IPv4().begin(), host->IPv4().end());
        // The address is recorded before the skip, so addresses always holds three entries, in A,
        // B, C order.
        if (!model)
            continue;
        sims.push_back(std::make_unique<tessel::harness::ChildProcess>());
        ASSERT_TRUE(tessel::harness::StartPrinterSim(
            *sims.back(),
            {"--snmp", "--community", "public", "--device-id", std::string("MFG:Halvern;MDL:") + model + ";CMD:PJL;"},
            host));
    }
    // Mode 2 with A, B and C in document order, so the rows run C, B, A from the top.
    auto dialog = Make(LoginOptions(2, NetworkDevice(L"A", addresses[0], L"LX-4200") +
                                           NetworkDevice(L"B", addresses[1], L"LX-4200") +
                                           NetworkDevice(L"C", addresses[2], L"LX-4200")));
    // The clock stands still until the dialog shows: C's questions cannot
    // have timed out then. The statuses are asked beside the dialog, so it
    // shows its rows first; they take their statuses as the devices answer.
    Run(*dialog, {[&] {
        // The first idle step finds the dialog shown with its three rows, before any status has
        // arrived.
        EXPECT_TRUE(dialog->IsWindowVisible());
        ASSERT_EQ(dialog->m_pListItems->size(), 3u);
        // C, the last device in the document, is the top row. Its status is still 0, since the
        // clock has not moved and its queries cannot have timed out.
        EXPECT_EQ((*dialog->m_pListItems)[0].devicename, L"C");
        EXPECT_EQ((*dialog->m_pListItems)[0].statuscode, 0) << "C has not answered yet";
        EXPECT_GE(dialog->OptionStatusesPending(), 1);
        // The virtual clock moves 10 per round, and pending messages are pumped so that status
        // answers reach the dialog's thread. The loop stops once no status is pending, or after
        // 6000 rounds (60000 on the clock).
        for (int step = 0; step < 6000 && dialog->OptionStatusesPending() > 0; ++step) {
            clock.Advance(10);
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One final pump delivers results posted after the last check of the loop.
        ProcessPendingMessages();
        ASSERT_EQ(dialog->OptionStatusesPending(), 0);
        CString caption;
        dialog->GetWindowText(caption);
        // Mode 2 carries this caption.
        EXPECT_EQ(caption, L"Delete Device");
        ASSERT_EQ(dialog->m_pListItems->size(), 3u);
        // The expected statuses: code 1 with its message for C, which never answered; code 2 for
        // B, whose model differs from the document; code 0 with an empty message for A, which
        // matches.
        struct Row {
            const wchar_t* name;
            int statuscode;
            const wchar_t* message;
        } rows[] = {
            {L"C", 1, L"Printer is not operating \r\nCheck printer connection status."},
            {L"B", 2, L"Printer value was changed \r\nCheck printer connection status."},
            {L"A", 0, L""},
        };
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const PrinterInfo& record = (*dialog->m_pListItems)[i];
            EXPECT_EQ(record.devicename, rows[i].name);
            EXPECT_EQ(record.statuscode, rows[i].statuscode);
            EXPECT_EQ(record.statusmessage, rows[i].message);
            // List column 2 shows the device name. No row is checked in mode 2.
            EXPECT_EQ(dialog->m_listCtrl.GetItemText(static_cast<int>(i), 2), rows[i].name);
            EXPECT_FALSE(dialog->m_listCtrl.GetCheck(static_cast<int>(i)));
        }
        // The dialog's own list stays in document order, with A first and C last.
        ASSERT_EQ(dialog->m_printerList.size(), 3u);
        EXPECT_EQ(dialog->m_printerList[0].devicename, L"A");
        EXPECT_EQ(dialog->m_printerList[2].devicename, L"C");

        // The layout: window, buttons, what is shown.
        CRect window;
        // Mode 2's window size is 709 by 446.
        dialog->GetWindowRect(&window);
        EXPECT_EQ(window.Size(), CSize(709, 446));
        // The two buttons of mode 2 sit side by side on the same line, 82 pixels wide and 5 apart.
        EXPECT_EQ(LoginClientRect(*dialog, 9002), CRect(515, 381, 597, 408));
        EXPECT_EQ(LoginClientRect(*dialog, 1012), CRect(602, 381, 684, 408));
        // Only these three controls show in mode 2; the controls of the other modes' panels are
        // all hidden.
        for (int id : {9002, 1012, 9006})
            EXPECT_TRUE(dialog->GetDlgItem(id)->IsWindowVisible()) << id;
        for (int id : {9005, 1109, 1110, 1113, 1114, 1006, 1112, 1027, 1014, 1011, 1013, 1007, 9001})
            EXPECT_FALSE(dialog->GetDlgItem(id)->IsWindowVisible()) << id;
        // The default columns are wider than the list: the taller list;
        // narrower columns give the other place.
        EXPECT_EQ(LoginClientRect(*dialog, 1111), CRect(24, 24, 683, 344));
        // Narrowing column 1 to 100 lets all columns fit. AdjustListLayout then moves the list's
        // top from 24 to 32 and its bottom from 344 to 335, so the list is 17 pixels shorter, the
        // room a horizontal scroll bar would take.
        dialog->m_listCtrl.SetColumnWidth(1, 100);
        dialog->AdjustListLayout();
        EXPECT_EQ(LoginClientRect(*dialog, 1111), CRect(24, 32, 683, 335));
        // Width 190 gives the layout the golden picture was made with.
        dialog->m_listCtrl.SetColumnWidth(1, 190);
        dialog->AdjustListLayout();
        dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        CRect client;
        dialog->GetClientRect(&client);
        // The client area must match the stored picture exactly.
        ExpectGolden(dialog->m_hWnd, TESSEL_GOLDEN_DIR, "dialog_mode2", client);
        dialog->EndDialog(IDCANCEL);
    }});
    // The printer-sim children are stopped here, before the fixture's teardown releases the
    // network their hosts belong to.
    for (auto& child : sims)
        child.reset();
}

// Mode 2 asks the option document's USB printers through their device
// paths: one of the model the document names, one of another model, and one
// that is no longer plugged in.
TEST_F(LoginModes, ModeTwoAsksTheUsbPrintersOfTheDocument)
{
    // The bus has one root hub with four ports. Installing it makes the USB layer enumerate these
    // simulated devices.
    bus = std::make_shared<tessel::platform::usb::Bus>();
    const tessel::platform::usb::NodeId hub = bus->AddRootHub(4);
    tessel::platform::usb::InstallBus(bus);
    // Ports are numbered from 1: LX-4200 is plugged into port 1 and MF-7 into port 2.
    BYTE port = 0;
    for (const char* model : {"LX-4200", "MF-7"}) {
        // Each printer has its own model name, a serial number built from that name, and a device
        // ID naming that model.
        tessel::sim::PrinterModel::Identity identity;
        identity.model = model;
        identity.serialNumber = std::string("U") + model;
        identity.deviceId = std::string("MFG:Halvern;MDL:") + model + ";CMD:PJL;";
        auto face = std::make_shared<tessel::sim::PrinterUsbFace>(std::make_shared<tessel::sim::PrinterModel>(identity),
                                                                  tessel::sim::PrinterUsbFace::Options{});
        // Plug returns 0 on failure, so a nonzero value means the face is on the bus.
        ASSERT_NE(bus->Plug(hub, ++port, face), 0u);
    }
    // Each plugged printer's record, keyed by model name, supplies its port and device path for
    // the document below.
    std::map<std::wstring, PrinterInfo> plugged;
    {
        // The wrapper lives only in this block. It finds the USB printers on the installed bus and
        // reads a record for each, from which only the address and device path are used.
        HFWrapper wrapper;
        std::vector<HalvernFramework::Common::USB::SUSBDeviceInfo> usb;
        wrapper.SearchAllUSBPrinters(&usb);
        for (const auto& device : usb) {
            PrinterInfo record = wrapper.GetPrinterInfo(device);
            plugged[std::wstring(record.modelname.GetString())] = record;
        }
    }
    ASSERT_EQ(plugged.count(L"LX-4200"), 1u);
    ASSERT_EQ(plugged.count(L"MF-7"), 1u);
    // Builds a USB device element for the document. The device path may contain '&', which XML
    // would read as the start of an entity, so each '&' becomes &amp;; no other character is
    // escaped. Every device claims the model LX-4200.
    auto usbDevice = [](const wchar_t* name, const CString& port, const CString& path) {
        std::wstring escaped;
        for (const wchar_t c : std::wstring(path.GetString()))
            escaped += c == L'&' ? L"&amp;" : std::wstring(1, c);
        // No iotype: the address makes it a local one.
        return std::wstring(L"<device><devicename>") + name + L"</devicename><modelname>LX-4200</modelname>" +
               L"<ipaddress>" + port.GetString() + L"</ipaddress><devicepath>" + escaped +
               L"</devicepath><column1>LX-4200</column1><column2>" + name + L"</column2><column3>" + port.GetString() +
               L"</column3></device>";
    };
    // Here: the LX-4200 on port 1, a match. Changed: the MF-7's port and path under the claimed
    // model LX-4200. Gone: USB009 and a path that does not exist, as for a printer unplugged.
    const PrinterInfo& same = plugged[L"LX-4200"];
    const PrinterInfo& other = plugged[L"MF-7"];
    auto dialog = Make(LoginOptions(2, usbDevice(L"Here", same.ipaddress, same.devicepath) +
                                           usbDevice(L"Changed", other.ipaddress, other.devicepath) +
                                           usbDevice(L"Gone", L"USB009", same.devicepath + L"-gone")));
    // Unlike the network test, this loop does not advance the clock itself. The ticker does that,
    // so the gone printer's queries can time out.
    RunTicking(*dialog, {[&] {
        // The statuses come as the printers answer.
        for (int step = 0; step < 6000 && dialog->OptionStatusesPending() > 0; ++step) {
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ProcessPendingMessages();
        // EXPECT is used rather than ASSERT, so the dialog is still ended below even if a status
        // is left pending.
        EXPECT_EQ(dialog->OptionStatusesPending(), 0);
        // EndDialog only marks the modal loop to stop after this step returns. The records below
        // are still those of the live dialog.
        dialog->EndDialog(IDCANCEL);
        EXPECT_EQ(dialog->m_pListItems->size(), 3u);
        struct Row {
            const wchar_t* name;
            int statuscode;
        } rows[] = {{L"Gone", 1}, {L"Changed", 2}, {L"Here", 0}};
        // The index is capped at three so that a wrong row count cannot read past either array.
        for (size_t i = 0; i < std::min<size_t>(3, dialog->m_pListItems->size()); ++i) {
            SCOPED_TRACE(i);
            const PrinterInfo& record = (*dialog->m_pListItems)[i];
            EXPECT_EQ(record.devicename, rows[i].name);
            // Every row is Local: no iotype was given, and each address makes it a local device.
            EXPECT_EQ(record.iotype, L"Local");
            EXPECT_EQ(record.statuscode, rows[i].statuscode);
        }
    }});
}

TEST_F(LoginModes, TheProfilePanelItsOptionsAdvanceAndEnter)
{
    // Mode 3 or 4 with isopenedcts 0 or 1 gives the profile option, the same update flag, and
    // which of the two option buttons is enabled. Init is enabled only when isopenedcts is 0.
    // Update is disabled only in mode 4 with isopenedcts 0, which is also the one case where
    // option 0 (Init) is chosen.
    struct Case {
        int mode;
        int openedCts;
        int option;
        bool initEnabled;
        bool updateEnabled;
    } cases[] = {
        {3, 0, 1, true, true},
        {3, 1, 1, false, true},
        {4, 0, 0, true, false},
        {4, 1, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.openedCts);
        // No devices are given, so no login dialog comes before the profile panel.
        auto dialog =
            Make(LoginOptions(c.mode, L"", L"<isopenedcts>" + std::to_wstring(c.openedCts) + L"</isopenedcts>"));
        Run(*dialog, {[&] {
            CString caption;
            dialog->GetWindowText(caption);
            EXPECT_EQ(caption, L"Save profile to printer");
            CRect window;
            dialog->GetWindowRect(&window);
            EXPECT_EQ(window.Size(), CSize(386, 238));
            // The option selects its radio: 0 checks Init and 1 checks Update.
            EXPECT_EQ(dialog->m_nProfileOption, c.option);
            EXPECT_EQ(dialog->m_nUpdate, c.option) << "the document's update flag";
            EXPECT_EQ(dialog->m_btnProfileInit.GetCheck(), c.option == 0 ? 1 : 0);
            EXPECT_EQ(dialog->m_btnProfileUpdate.GetCheck(), c.option == 1 ? 1 : 0);
            // Each option's static text is enabled and disabled together with its button.
            EXPECT_EQ(dialog->m_btnProfileInit.IsWindowEnabled() != 0, c.initEnabled);
            EXPECT_EQ(dialog->m_staticProfileInit.IsWindowEnabled() != 0, c.initEnabled);
            EXPECT_EQ(dialog->m_btnProfileUpdate.IsWindowEnabled() != 0, c.updateEnabled);
            EXPECT_EQ(dialog->m_staticProfileUpdate.IsWindowEnabled() != 0, c.updateEnabled);
            // The panel's controls lie inside the closed window, which is 386 by 238.
            EXPECT_EQ(LoginClientRect(*dialog, 1109), CRect(24, 18, 362, 40));
            EXPECT_EQ(LoginClientRect(*dialog, 1114), CRect(41, 121, 355, 141));
            EXPECT_EQ(LoginClientRect(*dialog, 1006), CRect(24, 174, 106, 201));
            EXPECT_EQ(LoginClientRect(*dialog, 1112), CRect(193, 174, 275, 201));
            EXPECT_EQ(LoginClientRect(*dialog, 1027), CRect(280, 174, 362, 201));
            // The list's top at 416 lies below the closed window's height of 238, so it sits in
            // the area that Advance reveals (the window grows by 508).
            EXPECT_EQ(LoginClientRect(*dialog, 1111), CRect(24, 416, 691, 633));
            // Columns wider than the list: the taller list (room for its
            // horizontal scroll bar).
            const int lastWidth = dialog->m_listCtrl.GetColumnWidth(5);
            // A 300-pixel last column is wider than the list allows, so the list grows from 633 to
            // 650 at the bottom: 17 pixels for the scroll bar. Restoring the width returns it to
            // 633.
            dialog->m_listCtrl.SetColumnWidth(5, 300);
            dialog->AdjustListLayout();
            EXPECT_EQ(LoginClientRect(*dialog, 1111), CRect(24, 416, 691, 650));
            dialog->m_listCtrl.SetColumnWidth(5, lastWidth);
            dialog->AdjustListLayout();
            EXPECT_EQ(LoginClientRect(*dialog, 1111), CRect(24, 416, 691, 633));
            // The button with ID 9001 also lies in the area revealed by Advance.
            EXPECT_EQ(LoginClientRect(*dialog, 9001), CRect(179, 682, 261, 709));
            // With no rows, nothing can be logged in to, so the Login button stays disabled.
            EXPECT_FALSE(dialog->m_btnLogin.IsWindowEnabled());
            for (int id : {9005, 9002, 1007})
                EXPECT_FALSE(dialog->GetDlgItem(id)->IsWindowVisible()) << id;

            // Enter is swallowed while the search area is closed and
            // presses nothing.
            MSG enter{dialog->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
            // PreTranslateMessage reports Enter as handled and leaves wParam as VK_RETURN (the
            // login dialog instead rewrites it to 1). The search state stays equal to the search
            // mode, so Enter started nothing.
            EXPECT_TRUE(dialog->PreTranslateMessage(&enter));
            EXPECT_EQ(enter.wParam, static_cast<WPARAM>(VK_RETURN));
            EXPECT_EQ(dialog->m_nSearchState, dialog->m_nSearchMode);

            // Advance opens the search area and closes it again.
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
            // Advance keeps the top-left corner and grows the window by 333 in width and 508 in
            // height, so 386 by 238 becomes 719 by 746.
            CRect open;
            dialog->GetWindowRect(&open);
            EXPECT_EQ(open, CRect(window.left, window.top, window.right + 333, window.bottom + 508));
            EXPECT_EQ(dialog->m_bSearchAreaOpen, 1);
            // The same button, ID 1006, reads Close while the area is open and Advance once it is
            // closed again.
            EXPECT_EQ(LoginText(dialog.get(), 1006), L"Close");
            // The second Save and Cancel buttons are hidden while the search area is open and
            // shown again when it closes.
            EXPECT_FALSE(dialog->m_btnSave2.IsWindowVisible());
            EXPECT_FALSE(dialog->m_btnCancel2.IsWindowVisible());
            // Pictures are taken only for one case, mode 3 with isopenedcts 0, for both the open
            // and the closed state.
            if (c.mode == 3 && c.openedCts == 0) {
                dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                CRect client;
                dialog->GetClientRect(&client);
                ExpectGolden(dialog->m_hWnd, TESSEL_GOLDEN_DIR, "dialog_mode3_advanced", client);
            }
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
            CRect closed;
            dialog->GetWindowRect(&closed);
            // Closing returns exactly to the first rectangle, so repeated toggling does not drift.
            EXPECT_EQ(closed, window);
            EXPECT_EQ(LoginText(dialog.get(), 1006), L"Advance");
            EXPECT_TRUE(dialog->m_btnSave2.IsWindowVisible());
            EXPECT_TRUE(dialog->m_btnCancel2.IsWindowVisible());
            if (c.mode == 3 && c.openedCts == 0) {
                dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                CRect client;
                dialog->GetClientRect(&client);
                ExpectGolden(dialog->m_hWnd, TESSEL_GOLDEN_DIR, "dialog_mode3", client);
            }
            // The second Cancel closes with an empty document.
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1027, BN_CLICKED), 0);
        }});
        // The second Cancel gives result code 0 and a result document with no device element.
        EXPECT_EQ(dialog->GetResultCode(), 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(out))).find(L"<device>"), std::wstring::npos);
        GlobalUnlock(out);
        GlobalFree(out);
        out = nullptr;
    }
}

// Modes 2 and 3 with the real font: mode 2 with an error, a warning and a
// ready row; mode 3's profile panel closed and after Advance, its list with
// a logged-in row (checked) and one behind a login (the padlock).
TEST_F(LoginModes, PicturesOfModesTwoAndThreeWithTheRealFont)
{
    // The real font is used for every face so that these pictures show real text. It is switched
    // back at the end of the test.
    UseTestFontForAllFaces(false);
    // Compares the client area with a tolerance of 48 per pixel and up to 1% of the pixels
    // mismatched. For a 700 by 400 client that allows 2800 pixels. It also requires every text to
    // fit its control.
    auto expectPicture = [](CBrisk2_SearcherDlg& dialog, const char* golden) {
        dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        CRect client;
        dialog.GetClientRect(&client);
        ExpectGolden(dialog.m_hWnd, TESSEL_GOLDEN_DIR, golden, client, 48, client.Width() * client.Height() / 100);
        EXPECT_TRUE(TextsFit(dialog.m_hWnd)) << golden;
    };
    // Builds a record, with its columns filled as each mode's titles name them. With profiles it
    // is mode 3's name, address, location, colour space and profile; without, it is mode 2's
    // model, name, address and location.
    auto record = [](const wchar_t* name, const wchar_t* address, int statuscode, int loggedin, bool profiles) {
        PrinterInfo info;
        info.devicename = name;
        info.modelname = L"LX-4200";
        info.ipaddress = address;
        info.location = L"Floor 2";
        info.iotype = L"Network";
        info.statuscode = statuscode;
        info.loggedin = loggedin;
        // The columns as each mode's titles name them.
        if (profiles) {
            info.column1 = name;
            info.column2 = address;
            info.column3 = L"Floor 2";
            info.column4 = L"sRGB";
            info.column5 = L"Office";
        } else {
            info.column1 = L"LX-4200";
            info.column2 = name;
            info.column3 = address;
            info.column4 = L"Floor 2";
        }
        return info;
    };
    {
        auto dialog = Make(LoginOptions(2, L""));
        Run(*dialog, {[&] {
                          struct Row {
                              const wchar_t* name;
                              const wchar_t* address;
                              int statuscode;
                          } rows[] = {{L"A", L"10.77.0.2", 0}, {L"B", L"10.77.0.3", 2}, {L"C", L"10.77.0.4", 1}};
                          for (const Row& row : rows) {
                              PrinterInfo info = record(row.name, row.address, row.statuscode, 1, false);
                              if (row.statuscode == 1)
                                  info.statusmessage = L"Printer is not operating \r\nCheck printer connection status.";
                              int index = -1;
                              dialog->InputPrinterInfo(&info, &index, 0, 0, 1);
                          }
                          // After the rows are put in, the list is laid out again and must land at
                          // mode 2's default rectangle.
                          dialog->AdjustListLayout();
                          EXPECT_EQ(LoginClientRect(*dialog, 1111), CRect(24, 24, 683, 344));
                          expectPicture(*dialog, "dialog_mode2_dejavu");
                          // The notice under the error row (C, on top), its text from the
                          // record's status message.
                          CRect bounds;
                          dialog->m_listCtrl.GetItemRect(0, &bounds, LVIR_BOUNDS);
                          // The mouse rests on the middle of row 0, C's error row. The next step
                          // then waits for the notice's delay to pass.
                          MoveTo(dialog->m_listCtrl.m_hWnd, POINT{300, bounds.top + bounds.Height() / 2});
                          ProcessPendingMessages();
                          Wait(5);
                      },
                      [&] {
                          // The 200 ms of waiting goes beyond the notice's delay, since the clock
                          // ticks on under RunTicking's ticker.
                          Wait(200);
                          ProcessPendingMessages();
                          CBrisk2_ToolTipDlg* notice = dialog->m_listCtrl.m_pToolTip;
                          ASSERT_NE(notice, nullptr);
                          EXPECT_TRUE(notice->IsWindowVisible());
                          // 709 by 446 is mode 2's window size, so up to 3162 pixels (1%) may
                          // differ in the combined picture.
                          const int pixels = 709 * 446;
                          ExpectDialogWithNotice(*dialog, *notice, "dialog_mode2_notice_dejavu", 48, pixels / 100);
                          dialog->EndDialog(IDCANCEL);
                      }});
    }
    {
        auto dialog = Make(LoginOptions(3, L""));
        Run(*dialog, {[&] {
            // Locked is not logged in and shows the padlock. Upstairs is logged in. Upstairs is
            // put in second, so it becomes row 0.
            PrinterInfo locked = record(L"Locked", L"10.77.0.5", 0, 0, true);
            PrinterInfo open = record(L"Upstairs", L"10.77.0.2", 0, 1, true);
            int index = -1;
            dialog->InputPrinterInfo(&locked, &index, 0, 0, 1);
            index = -1;
            dialog->InputPrinterInfo(&open, &index, 0, 0, 1);
            // Row 0 is logged in, so its check stays; a row that is not logged in refuses the
            // check, as the Login button test shows. CheckbtnEnableState then sets the buttons
            // from the new check.
            dialog->m_listCtrl.SetItemCheck(0, true);
            dialog->CheckbtnEnableState();
            expectPicture(*dialog, "dialog_mode3_dejavu");
            // The ID-1006 command is Advance, so the second picture shows the panel with its
            // search area open.
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
            expectPicture(*dialog, "dialog_mode3_advanced_dejavu");
            dialog->EndDialog(IDCANCEL);
        }});
    }
    UseTestFontForAllFaces(true);
}

TEST_F(LoginModes, TheLoginButtonLogsTheFirstSelectedRowIn)
{
    const std::wstring printer = StartWebLoginPrinter();
    ASSERT_FALSE(printer.empty());
    SetMessageBoxResponder([](const MessageBoxRecord&) { return IDOK; });
    // Opened without a login step (no device), the rows come as a search
    // lists them.
    auto dialog = Make(LoginOptions(3, L""));
    // Adds a network row the way a search would list it, with the given login state. New rows go
    // on top.
    auto addRow = [&](const wchar_t* name, const std::wstring& address, int loggedin) {
        PrinterInfo record;
        record.devicename = name;
        record.ipaddress = address.c_str();
        record.iotype = L"Network";
        record.column1 = name;
        record.loggedin = loggedin;
        int index = -1;
        dialog->InputPrinterInfo(&record, &index, 0, 0, 1);
    };
    // Counts the login dialogs answered, showing whether a click on Login opened one.
    int typed = 0;
    const wchar_t* password = L"wrong";
    // Queues an answer for the next login dialog. It must be queued before the click, because
    // SendMessage runs the login dialog modally and returns only once it has closed. Every login
    // dialog opened from the button starts with an empty ID field.
    auto answerLogin = [&] {
        RunWhenIdle([&] {
            CBrisk2_LoginDlg* login = OpenLogin();
            ASSERT_NE(login, nullptr);
            ++typed;
            EXPECT_EQ(LoginText(login, 1047), L"") << "always fresh fields";
            login->SetDlgItemText(1047, L"admin");
            login->SetDlgItemText(1119, password);
            login->SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
        });
    };
    // RunTicking keeps the clock moving so that the later silent address times out.
    RunTicking(*dialog, {[&] {
                             // Nothing selected: the message, no login.
                             dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9001, BN_CLICKED), 0);
                             // With no row selected, clicking Login only shows this message and
                             // opens no login dialog.
                             ASSERT_EQ(MessageBoxes().size(), 1u);
                             EXPECT_EQ(MessageBoxes()[0].text, L"Please check device.");
                             ClearMessageBoxes();

                             // The printer-sim host with the web login, not logged in yet.
                             addRow(L"Web", printer, 0);
                             // Not logged in: its check does not stay.
                             dialog->m_listCtrl.SetItemCheck(0, true);
                             // Checking a row that is not logged in does not stick.
                             EXPECT_FALSE(dialog->m_listCtrl.GetCheck(0));
                             // A click on the row (the list shows once the search area is open)
                             // selects it and sets the button from its record.
                             dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
                             // The search area is opened first, because the list shows only then,
                             // and UpdateWindow paints it before the click point is taken.
                             dialog->UpdateWindow();
                             CRect bounds;
                             dialog->m_listCtrl.GetItemRect(0, &bounds, LVIR_BOUNDS);
                             Click(dialog->m_listCtrl.m_hWnd, POINT{300, bounds.top + 5});
                         },
                         [&] {
                             // The click selected row 0 and enabled Login, since the selected row
                             // is not logged in.
                             EXPECT_TRUE(dialog->m_listCtrl.IsItemSelected(0));
                             EXPECT_TRUE(dialog->m_btnLogin.IsWindowEnabled());
                             // Selecting in code and then UpdateSelButtonState gives the same
                             // result as the click.
                             dialog->m_listCtrl.SelectItem(0, true);
                             dialog->UpdateSelButtonState(-1);
                             EXPECT_TRUE(dialog->m_btnLogin.IsWindowEnabled());
                             // While a search runs the button stays as it is.
                             dialog->m_bIdle = 0;
                             // While m_bIdle is 0, UpdateSelButtonState leaves the button as it
                             // finds it: disabled here, although the row would enable it. Setting
                             // m_bIdle back to 1 enables it again.
                             dialog->m_btnLogin.EnableWindow(FALSE);
                             dialog->UpdateSelButtonState(-1);
                             EXPECT_FALSE(dialog->m_btnLogin.IsWindowEnabled());
                             dialog->m_bIdle = 1;
                             dialog->UpdateSelButtonState(-1);

                             // A wrong login: the failure box, still not logged in.
                             answerLogin();
                             // The wrong password opens one login dialog, shows the failure box
                             // and leaves the row not logged in with Login still enabled.
                             dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9001, BN_CLICKED), 0);
                             EXPECT_EQ(typed, 1);
                             EXPECT_EQ((*dialog->m_pListItems)[0].loggedin, 0);
                             EXPECT_TRUE(dialog->m_btnLogin.IsWindowEnabled());
                             ASSERT_EQ(MessageBoxes().size(), 1u);
                             EXPECT_EQ(MessageBoxes()[0].text, L"Authentication failed.");
                             ClearMessageBoxes();
                             // The right one: logged in, the button disabled.
                             password = L"s3cret";
                             // The right password logs the row in. Login is disabled, and
                             // UpdateSelButtonState keeps it disabled because the selected row is
                             // logged in.
                             answerLogin();
                             dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9001, BN_CLICKED), 0);
                             EXPECT_EQ(typed, 2);
                             EXPECT_EQ((*dialog->m_pListItems)[0].loggedin, 1);
                             EXPECT_FALSE(dialog->m_btnLogin.IsWindowEnabled());
                             EXPECT_TRUE(MessageBoxes().empty());
                             dialog->UpdateSelButtonState(-1);
                             EXPECT_FALSE(dialog->m_btnLogin.IsWindowEnabled());

                             // Nothing answers at this address: it counts as logged in, no dialog.
                             addRow(L"Silent", L"10.255.255.1", 0);
                             // Silent went on top as row 0, and the web row moved to row 1. Row 1
                             // is deselected and Silent selected, which enables Login, since
                             // Silent is not logged in yet.
                             dialog->m_listCtrl.SelectItem(1, false);
                             dialog->m_listCtrl.SelectItem(0, true);
                             dialog->UpdateSelButtonState(-1);
                             EXPECT_TRUE(dialog->m_btnLogin.IsWindowEnabled());
                             // Nothing answers at Silent's address, so Login opens no dialog
                             // (typed stays 2) and marks the row logged in, which disables the
                             // button.
                             dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9001, BN_CLICKED), 0);
                             EXPECT_EQ(typed, 2);
                             EXPECT_EQ((*dialog->m_pListItems)[0].loggedin, 1);
                             EXPECT_FALSE(dialog->m_btnLogin.IsWindowEnabled());
                             dialog->EndDialog(IDCANCEL);
                         }});
}

// The end of a search sets the Login button from the selected row (the
// button stays as it is while the search runs).
TEST_F(LoginModes, TheEndOfASearchSetsTheLoginButtonFromTheSelectedRow)
{
    // A mode-3 dialog with no devices, so it opens without a login dialog.
    auto dialog = Make(LoginOptions(3, L""));
    // The search area is opened first, so the list is shown before the row is added.
    Run(*dialog, {[&] {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
        // A row of a search that runs, selected.
        PrinterInfo record = Record(0, L"Ready", 0, 0);
        // The shared Record helper gives a ready row that is not logged in.
        int index = -1;
        dialog->InputPrinterInfo(&record, &index, 0, 0, 1);
        dialog->m_listCtrl.SelectItem(0, true);
        dialog->m_btnLogin.EnableWindow(FALSE);
        // m_bSearchRunning and m_bIdle are set as they are during a search. UpdateSelButtonState
        // then leaves the disabled button as it is.
        dialog->m_bSearchRunning = 1;
        dialog->m_bIdle = 0;
        dialog->UpdateSelButtonState(-1);
        EXPECT_FALSE(dialog->m_btnLogin.IsWindowEnabled());
        // The search's end, as its worker has the dialog's thread call it.
        dialog->EndSearch();
        // EndSearch keeps the selection and sets Login from the selected row. That row is not
        // logged in, so Login becomes enabled.
        EXPECT_TRUE(dialog->m_listCtrl.IsItemSelected(0));
        EXPECT_TRUE(dialog->m_btnLogin.IsWindowEnabled()) << "the selected row is not logged in";
        dialog->EndDialog(IDCANCEL);
    }});
}

// A host's handler that tells the dialog nothing back.
class QuietHost : public IAppHandler {
public:
    // Answers every add-device and control event with fixed codes and never writes the output
    // handle, so the dialog gets nothing back.
    int OnAddDevice(HGLOBAL, HGLOBAL*) override { return 1; }
    int OnControlEvent(const wchar_t*, HGLOBAL, const wchar_t*, int*) override { return 2; }
};

TEST_F(LoginModes, WithAHostHandlerTheWindowKeepsItsModesSize)
{
    // The host is told the window and may restyle it: the window is placed
    // again, at its mode's size (not mode 1's).
    QuietHost host;
    // Each mode builds the dialog on the stack with the quiet host as its last argument. The
    // window must have its own mode's size: 709 by 446 for mode 2, and 386 by 238 for modes 3 and
    // 4.
    for (int mode : {2, 3, 4}) {
        SCOPED_TRACE(mode);
        optionText = LoginOptions(mode, L"");
        // The host handler is the last constructor argument; Make always passes null there.
        CBrisk2_SearcherDlg dialog(nullptr, "EN", &out, nullptr, optionText.c_str(), nullptr, &host);
        Run(dialog, {[&] {
                CRect window;
                dialog.GetWindowRect(&window);
                EXPECT_EQ(window.Size(), mode == 2 ? CSize(709, 446) : CSize(386, 238));
                dialog.EndDialog(IDCANCEL);
            }});
    }
}

TEST_F(LoginModes, ModeTwoShowsTheNoticeUnderAHoveredRowWithAProblem)
{
    // A mode-2 dialog with no devices. The rows are put in by hand.
    auto dialog = Make(LoginOptions(2, L""));
    // Rows as the option list puts them in: 16 records, every third with an
    // error, the one after it with a warning.
    auto fill = [&] {
        // Records are put in from 15 down to 0, and each new row goes on top, so row i holds
        // record i. Status code 1 (error) goes to i % 3 == 0, code 2 (warning) to i % 3 == 1, and
        // 0 otherwise. So row 0 is an error, row 1 a warning, row 2 ready and row 3 an error
        // again. Every record has a message, so a ready row shows no notice by its status alone.
        for (int i = 15; i >= 0; --i) {
            PrinterInfo record = Record(i, L"Ready", i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 0);
            record.statusmessage = i % 3 == 0 ? L"Printer is not operating" : L"Printer value was changed";
            int index = -1;
            dialog->InputPrinterInfo(&record, &index, 1, 0, 1);
        }
    };
    // Set in the first step, once the list's window exists.
    CBrisk2_ToolTipDlg* notice = nullptr;
    CRect list;
    // The middle of row `row` in the list's client area.
    auto rowPoint = [&](int row, int x = 300) {
        // The point is in the list's client coordinates. Its y is the middle of the row's bounds,
        // so a row 28 pixels high with its top at 0 gives y = 14.
        CRect bounds;
        dialog->m_listCtrl.GetItemRect(row, &bounds, LVIR_BOUNDS);
        return POINT{x, bounds.top + bounds.Height() / 2};
    };
    // Moves the mouse to the row, pumps, waits 5 ms and pumps again, so both the move and any
    // hover message it leads to are handled.
    auto hover = [&](int row, int x = 300) {
        MoveTo(dialog->m_listCtrl.m_hWnd, rowPoint(row, x));
        ProcessPendingMessages();
        Wait(5);
        ProcessPendingMessages();
    };
    // The notice counts as shown exactly when its window is visible.
    auto shown = [&] { return notice->IsWindowVisible() != FALSE; };
    // RunTicking keeps the virtual clock moving, so the notice's delay passes while the steps
    // wait.
    RunTicking(*dialog,
               {[&] {
                    fill();
                    notice = dialog->m_listCtrl.m_pToolTip;
                    ASSERT_NE(notice, nullptr) << "made with the list's window";
                    EXPECT_FALSE(shown());
                    dialog->m_listCtrl.GetWindowRect(&list);
                    hover(0);
                },
                [&] {
                    // The 150 ms have passed (the clock ticks on): under row 0.
                    Wait(200);
                    // The notice for row 0 lies 24 to the right of and 38 below the list's
                    // top-left corner, and measures 342 by 90 on screen. Its state is the row's
                    // status code 1, and its kind is 3 for this even row.
                    ProcessPendingMessages();
                    ASSERT_TRUE(shown());
                    CRect rect;
                    notice->GetWindowRect(&rect);
                    EXPECT_EQ(rect, CRect(list.left + 24, list.top + 38, list.left + 24 + 342, list.top + 38 + 90));
                    EXPECT_EQ(notice->m_nState, 1);
                    EXPECT_EQ(notice->m_nKind, 3);
                    // Showing the notice does not take activation from the dialog.
                    EXPECT_NE(::GetActiveWindow(), notice->m_hWnd) << "shown without activation";
                    CString text;
                    notice->m_staticText.GetWindowText(text);
                    EXPECT_EQ(text, L"Printer is not operating");
                    // A move within the row leaves it shown.
                    hover(0, 200);
                    // A move to another point within the same row keeps the notice shown.
                    EXPECT_TRUE(shown());
                    // Its close button.
                    notice->SendMessage(WM_COMMAND, MAKEWPARAM(5000, BN_CLICKED), 0);
                    // ID 5000 is the notice's close button, and clicking it hides the notice.
                    EXPECT_FALSE(shown());
                    // Row 1 (a warning, an odd row).
                    hover(1);
                    // Row 1, the warning row, shows state 2 and kind 4, the odd row's balloon.
                    Wait(200);
                    ProcessPendingMessages();
                    EXPECT_TRUE(shown());
                    EXPECT_EQ(notice->m_nState, 2);
                    EXPECT_EQ(notice->m_nKind, 4);
                    // Up hides it.
                    MSG up{dialog->m_listCtrl.m_hWnd, WM_KEYDOWN, VK_UP, 0, 0, {0, 0}};
                    // The Up key, passed through the dialog's PreTranslateMessage, hides the
                    // notice.
                    dialog->PreTranslateMessage(&up);
                    EXPECT_FALSE(shown());
                    // A row without a problem: none.
                    hover(2);
                    // Row 2 has status 0, so no notice appears despite its message.
                    Wait(200);
                    ProcessPendingMessages();
                    EXPECT_FALSE(shown());
                    // The wheel hides it.
                    hover(3);
                    // Row 3 is an error row, so its notice shows. One wheel notch down (delta
                    // -120) hides it, and EnsureVisible(0) takes back any scroll the wheel made,
                    // so the later row points stay valid.
                    Wait(200);
                    ProcessPendingMessages();
                    EXPECT_TRUE(shown());
                    dialog->m_listCtrl.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
                    EXPECT_FALSE(shown());
                    dialog->m_listCtrl.EnsureVisible(0, FALSE);
                    ProcessPendingMessages();
                    // Down hides it, and so does the dialog's own hover (the mouse
                    // resting on the dialog beside the list).
                    hover(4);
                    // Row 4 is a warning row. Down hides its notice, as Up did.
                    Wait(200);
                    ProcessPendingMessages();
                    EXPECT_TRUE(shown());
                    MSG down{dialog->m_listCtrl.m_hWnd, WM_KEYDOWN, VK_DOWN, 0, 0, {0, 0}};
                    dialog->PreTranslateMessage(&down);
                    EXPECT_FALSE(shown());
                    hover(1);
                    Wait(200);
                    ProcessPendingMessages();
                    EXPECT_TRUE(shown());
                    // A hover message on the dialog itself at (5, 5), outside the list, hides the
                    // notice.
                    dialog->SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
                    EXPECT_FALSE(shown());
                    // Moving the dialog hides it.
                    hover(0);
                    Wait(200);
                    ProcessPendingMessages();
                    EXPECT_TRUE(shown());
                    CRect window;
                    dialog->GetWindowRect(&window);
                    // Moving the dialog by one pixel hides the notice. The dialog is moved back
                    // and the list's screen rectangle read again, because the later expectations
                    // are measured from it.
                    dialog->SetWindowPos(nullptr, window.left + 1, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                    EXPECT_FALSE(shown());
                    dialog->SetWindowPos(nullptr, window.left, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                    dialog->m_listCtrl.GetWindowRect(&list);
                },
                [&] {
                    // Scrolled by five rows: the notice of the sixth visible row.
                    dialog->m_listCtrl.Scroll(CSize(0, 5 * 28));
                    // Scrolling by 5 × 28 pixels, five rows of 28, makes row 5 the top row.
                    ProcessPendingMessages();
                    const int top = dialog->m_listCtrl.GetTopIndex();
                    EXPECT_EQ(top, 5);
                    // The sixth visible row is row 10, a warning row because 10 % 3 == 1. Its
                    // notice top follows the visible place, not the index: list top + 38 + 28 × 5,
                    // which is 178 below the list's top.
                    hover(top + 5);  // the sixth visible row
                    Wait(200);
                    ProcessPendingMessages();
                    ASSERT_TRUE(shown());
                    CRect rect;
                    notice->GetWindowRect(&rect);
                    EXPECT_EQ(rect.top, list.top + 38 + 28 * 5);
                    // Scrolling back and hovering row 0 again gives the error notice that the
                    // exact pictures expect.
                    dialog->m_listCtrl.Scroll(CSize(0, -5 * 28));
                    hover(0);
                    Wait(200);
                    ProcessPendingMessages();
                    ASSERT_TRUE(shown());
                    notice->UpdateWindow();
                    CRect client;
                    notice->GetClientRect(&client);
                    ExpectGolden(notice->m_hWnd, TESSEL_GOLDEN_DIR, "notice_error", client);
                    ExpectDialogWithNotice(*dialog, *notice, "dialog_mode2_notice", 0, 0);
                    // The mouse on the close button: its hover cross.
                    MoveTo(notice->m_btnClose.m_hWnd, POINT{5, 5});
                },
                [&] {
                    // The move onto the close button keeps the notice shown and sets the button's
                    // hover flag, so the button paints its hover frame, 2. At (2, 2) that frame's
                    // pixel is light blue.
                    Wait(5);
                    ProcessPendingMessages();
                    EXPECT_TRUE(shown()) << "moves over the close button keep it";
                    EXPECT_EQ(notice->m_btnClose.m_bHover, 1);
                    notice->m_btnClose.UpdateWindow();
                    HBITMAP button = SnapshotWindow(notice->m_btnClose.m_hWnd, false);
                    HDC dc = CreateCompatibleDC(nullptr);
                    HGDIOBJ previous = SelectObject(dc, button);
                    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(51, 153, 255)) << "frame 2, light blue";
                    SelectObject(dc, previous);
                    DeleteDC(dc);
                    DeleteObject(button);
                    // A move below the notch hides it.
                    notice->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 40));
                    // This move within the notice hides it.
                    EXPECT_FALSE(shown());
                    // The close button's frames: normal, pressed, hover, disabled.
                    CBrisk2_HoverButton& close = notice->m_btnClose;
                    // Each frame of the close button is 10 by 10. FrameFor gives 0 when normal, 1
                    // when pressed, 2 on hover, and 3 when disabled, even while pressed.
                    EXPECT_EQ(close.m_sizeFrame, CSize(10, 10));
                    close.m_bHover = 0;
                    EXPECT_EQ(close.FrameFor(0), 0);
                    EXPECT_EQ(close.FrameFor(ODS_SELECTED), 1);
                    close.m_bHover = 1;
                    EXPECT_EQ(close.FrameFor(0), 2);
                    close.EnableWindow(FALSE);
                    EXPECT_EQ(close.FrameFor(ODS_SELECTED), 3);
                    close.EnableWindow(TRUE);
                    close.m_bHover = 0;
                    // The balloon by the row's parity and selection, the icon by
                    // the state (none but for errors and warnings).
                    struct Look {
                        // Each look sets kind, state and selection, then loads the balloon. The
                        // outside corner pixel depends on kind and selection: white for kind 3,
                        // light grey for kind 4, and a blue-grey when selected for either kind.
                        // The inside pixel at (100, 40) is the same in every look. The icon exists
                        // only for states 1 and 2, the error and the warning.
                        int kind;
                        int selected;
                        int state;
                        COLORREF outside;
                        bool icon;
                    } looks[] = {
                        {3, 0, 1, RGB(255, 255, 255), true},  {4, 0, 2, RGB(245, 245, 245), true},
                        {3, 1, 2, RGB(214, 227, 235), true},  {4, 1, 1, RGB(214, 227, 235), true},
                        {3, 0, 0, RGB(255, 255, 255), false}, {4, 0, 4, RGB(245, 245, 245), false},
                    };
                    // The background bitmap must exist for every look before its pixels are read.
                    for (const Look& look : looks) {
                        SCOPED_TRACE(testing::Message() << look.kind << look.selected << look.state);
                        notice->SetKind(look.kind);
                        notice->SetState(look.state);
                        notice->LoadBitmaps(look.selected);
                        ASSERT_NE(notice->m_hBackground, nullptr);
                        HDC dc = CreateCompatibleDC(nullptr);
                        HGDIOBJ previous = SelectObject(dc, notice->m_hBackground);
                        EXPECT_EQ(GetPixel(dc, 0, 0), look.outside);
                        EXPECT_EQ(GetPixel(dc, 100, 40), RGB(249, 249, 249)) << "the balloon's inside";
                        SelectObject(dc, previous);
                        DeleteDC(dc);
                        EXPECT_EQ(notice->m_hIcon != nullptr, look.icon);
                    }
                },
                [&] { dialog->EndDialog(IDCANCEL); }});
}

// The login dialog on its own: what it shows, its keys, and what it writes
// back (on OK only).
class LoginDialog : public ListDialogTest {
protected:
    // The test font is restored even when a picture test switched it off and failed part-way.
    void TearDown() override
    {
        UseTestFontForAllFaces(true);
        ListDialogTest::TearDown();
    }
    // Runs the login dialog modally after queuing the steps. Unlike the searcher fixture's Run, it
    // makes no thread check.
    INT_PTR Run(CBrisk2_LoginDlg& login, std::vector<std::function<void()>> steps)
    {
        for (auto& step : steps)
            RunWhenIdle(std::move(step));
        return login.DoModal();
    }
    // The login dialog receives pointers to these three variables and writes them back only when
    // OK closes it.
    CString id = L"admin";
    CString password = L"s3cret";
    int saveId = 1;
};

TEST_F(LoginDialog, ItLaysItselfOutInPixelsCentredOnTheDesktopWithItsTexts)
{
    // With saveId 1 the dialog shows the given ID and password.
    CBrisk2_LoginDlg login(&id, &password, &saveId, 1033);
    Run(login, {[&] {
            CRect desktop;
            ::GetClientRect(::GetDesktopWindow(), &desktop);
            CRect window;
            login.GetWindowRect(&window);
            // The window is 385 by 279, centred on the desktop: 192 pixels to the left of the
            // middle and 193 to the right, 139 above and 140 below. On a 1920 by 1080 desktop that
            // gives (768, 401, 1153, 680).
            EXPECT_EQ(window, CRect(desktop.Width() / 2 - 192, desktop.Height() / 2 - 139, desktop.Width() / 2 + 193,
                                    desktop.Height() / 2 + 140));
            // Each control must be at its client rectangle in pixels and carry its text. The edits
            // hold the values passed in.
            struct Place {
                int id;
                CRect rect;
                const wchar_t* text;
            } places[] = {
                {1127,
                 {63, 24, 297, 88},
                 L"In order to apply the new color profile, admin confirmation is required. "
                 L"Please input log-in ID and password for certification."},
                {1122, {57, 90, 140, 111}, L"ID"},
                {1121, {57, 127, 140, 148}, L"Password"},
                {1047, {151, 90, 297, 111}, L"admin"},
                {1119, {151, 127, 297, 148}, L"s3cret"},
                {1120, {151, 164, 385, 185}, L"Save ID"},
                {1006, {193, 217, 275, 244}, L"OK"},
                {1011, {280, 217, 362, 244}, L"Cancel"},
            };
            for (const Place& place : places) {
                SCOPED_TRACE(place.id);
                CRect rect;
                login.GetDlgItem(place.id)->GetWindowRect(&rect);
                login.ScreenToClient(&rect);
                EXPECT_EQ(rect, place.rect);
                EXPECT_EQ(LoginText(&login, place.id), place.text);
            }
            // The Save ID box starts ticked, following saveId.
            EXPECT_EQ(login.m_checkSaveId.GetCheck(), 1);
            // Only the password edit has the password style. Both edits have their owner-text flag
            // set.
            EXPECT_TRUE(login.m_editPassword.GetStyle() & ES_PASSWORD);
            EXPECT_FALSE(login.m_editId.GetStyle() & ES_PASSWORD);
            EXPECT_EQ(login.m_editId.m_bOwnerText, 1);
            EXPECT_EQ(login.m_editPassword.m_bOwnerText, 1);
            login.EndDialog(IDCANCEL);
        }});
}

TEST_F(LoginDialog, EnterAndCtrlCloseNothingEscCancelsAndOkWritesTheThreeVariables)
{
    // Enter, F1 and Ctrl+V: the dialog stays, the fields as they were.
    {
        // Enter, F1, Ctrl+V and Ctrl+X are injected with the focus in the password field. None of
        // them closes the dialog or changes the field.
        CBrisk2_LoginDlg login(&id, &password, &saveId, 1033);
        const INT_PTR result = Run(login, {[&] {
                                               login.m_editPassword.SetFocus();
                                               InjectKeyPress(VK_RETURN);
                                               InjectKeyPress(VK_F1);
                                               InjectKey(VK_CONTROL, true);
                                               InjectKeyPress('V');
                                               InjectKeyPress('X');
                                               InjectKey(VK_CONTROL, false);
                                           },
                                           [&] {
                                               EXPECT_TRUE(login.IsWindowVisible());
                                               EXPECT_EQ(LoginText(&login, 1119), L"s3cret");
                                               // Enter passed through PreTranslateMessage comes
                                               // back with wParam 1, a key that no button answers.
                                               MSG enter{login.m_editId.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
                                               login.PreTranslateMessage(&enter);
                                               EXPECT_EQ(enter.wParam, 1u) << "Enter becomes a key of no button";
                                               // Typed characters, each drawn as one password character.
                                               login.m_editPassword.SetWindowText(L"");
                                               // The field is emptied, then three characters are
                                               // typed as real key input.
                                               InjectText(L"abc");
                                           },
                                           [&] {
                                               login.m_editPassword.UpdateWindow();
                                               // After a repaint, the edit's drawn text is three
                                               // password characters, one for each typed character,
                                               // while the control's text stays the typed abc.
                                               EXPECT_EQ(LoginText(&login, 1119), L"abc");
                                               login.m_editPassword.Invalidate();
                                               login.m_editPassword.UpdateWindow();
                                               EXPECT_EQ(login.m_editPassword.m_strText,
                                                         CString(login.m_editPassword.GetPasswordChar(), 3));
                                               // The box is unticked and the field changed, but
                                               // Escape writes nothing back, so password and saveId
                                               // keep their earlier values.
                                               login.m_checkSaveId.SetCheck(0);
                                               InjectKeyPress(VK_ESCAPE);
                                           }});
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(password, L"s3cret") << "Esc writes nothing back";
        EXPECT_EQ(saveId, 1);
    }
    // Its control-colour brushes and fonts go with it (counted once the
    // first dialog has made what the process keeps).
    const size_t objects = GdiObjectCount();
    // OK: the texts as typed (empty allowed) and the box's state.
    {
        // With saveId 0 the ID and password fields start empty, although id and password hold
        // values.
        saveId = 0;
        CBrisk2_LoginDlg login(&id, &password, &saveId, 1033);
        const INT_PTR result = Run(login, {[&] {
                                       EXPECT_EQ(LoginText(&login, 1047), L"") << "not saved: the fields start empty";
                                       login.SetDlgItemText(1047, L" root ");
                                       login.m_checkSaveId.SetCheck(1);
                                       // The ID is typed with spaces around it and the password is
                                       // left empty. OK writes both back as they are, spaces kept
                                       // and the empty password included, together with the box's
                                       // ticked state.
                                       login.m_btnOk.SendMessage(BM_CLICK);
                                   }});
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(id, L" root ");
        EXPECT_EQ(password, L"");
        EXPECT_EQ(saveId, 1);
    }
    // The second dialog must leave the GDI object count where the first left it, so its brushes
    // and fonts are released when it closes.
    EXPECT_EQ(GdiObjectCount(), objects);
}

TEST_F(LoginDialog, Pictures)
{
    // Each picture is taken twice. With the test font it must match exactly; with the real font it
    // allows a tolerance of 48 on up to 1% of the pixels and requires every text to fit.
    for (bool testFont : {true, false}) {
        UseTestFontForAllFaces(testFont);
        CBrisk2_LoginDlg login(&id, &password, &saveId, 1033);
        Run(login, {[&] {
                login.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                CRect client;
                login.GetClientRect(&client);
                if (testFont)
                    ExpectGolden(login.m_hWnd, TESSEL_GOLDEN_DIR, "login_dialog", client);
                else
                    ExpectGolden(login.m_hWnd, TESSEL_GOLDEN_DIR, "login_dialog_dejavu", client, 48,
                                 client.Width() * client.Height() / 100);
                // The fit check is made only for the real font, since its text widths differ from
                // the test font's.
                if (!testFont)
                    EXPECT_TRUE(TextsFit(login.m_hWnd));
                login.EndDialog(IDCANCEL);
            }});
    }
}

}  // namespace
