// Dialog modes 2 to 4: the option document's devices as records and rows,
// the web login of the top device as the dialog starts, the login dialog
// with its keys and pictures, the profile panel, Advance and the Login
// button. The dialogs run modally from the test's thread inside a network
// of the test's own, where printer-sim's test hosts are the printers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/LoginDlg.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TempRegistry.h"
#include "sim/harness/TestNetwork.h"
#include "support/ListDialog.h"
#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "testing/temp_folder.h"
#include "win/globalmem.h"

using namespace tessel::platform;
using namespace scout_dialog_test;

namespace {

size_t LoginThreadCount()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

std::wstring LoginText(CWnd* window, int id)
{
    CString text;
    if (CWnd* control = window->GetDlgItem(id))
        control->GetWindowText(text);
    return std::wstring(text.GetString());
}

// An option document of the mode with the given device elements.
std::wstring LoginOptions(int mode, const std::wstring& devices, const std::wstring& extra = L"")
{
    return L"<option><dialogmode>" + std::to_wstring(mode) + L"</dialogmode><appname>ScoutDialogTests</appname>" +
           extra + L"<devicelist>" + devices + L"</devicelist></option>";
}

std::wstring NetworkDevice(const std::wstring& name, const std::wstring& address, const std::wstring& model)
{
    return L"<device><devicename>" + name + L"</devicename><modelname>" + model + L"</modelname><ipaddress>" + address +
           L"</ipaddress><iotype>Network</iotype><column1>" + name + L"</column1><column2>" + address +
           L"</column2></device>";
}

class LoginModes : public ListDialogTest {
protected:
    void SetUp() override
    {
        std::string why;
        if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
            GTEST_SKIP() << why;
        setenv("XDG_RUNTIME_DIR", runtime.Native().c_str(), 1);
        registry = std::make_unique<tessel::harness::TempRegistry>();
        ListDialogTest::SetUp();
        threads = LoginThreadCount();
        setUp = true;
    }
    void TearDown() override
    {
        if (!setUp)
            return;
        if (out)
            GlobalFree(out);
        SetMessageBoxResponder({});
        ClearMessageBoxes();
        ListDialogTest::TearDown();
        sim.reset();
        network.reset();
        registry.reset();
        unsetenv("XDG_RUNTIME_DIR");
    }

    // printer-sim on a host of the test's network, its web face behind the
    // login admin / s3cret; its address.
    std::wstring StartWebLoginPrinter()
    {
        network = std::make_unique<tessel::harness::TestNetwork>();
        std::string why;
        tessel::harness::TestHost* host = network->AddHost(&why);
        EXPECT_NE(host, nullptr) << why;
        if (!host)
            return L"";
        sim = std::make_unique<tessel::harness::ChildProcess>();
        EXPECT_TRUE(tessel::harness::StartPrinterSim(*sim,
                                                     {"--snmp", "--community", "public", "--device-id",
                                                      "MFG:Halvern;MDL:LX-4200;CMD:PJL;", "--http-port", "80",
                                                      "--bind-any", "--web-user", "admin", "--web-password", "s3cret"},
                                                     host));
        return std::wstring(host->IPv4().begin(), host->IPv4().end());
    }

    // The login dialog that is open now (null when none is).
    static CBrisk2_LoginDlg* OpenLogin()
    {
        CWnd* window = CWnd::FromHandlePermanent(::GetActiveWindow());
        return dynamic_cast<CBrisk2_LoginDlg*>(window);
    }

    std::unique_ptr<CBrisk2_SearcherDlg> Make(const std::wstring& options)
    {
        optionText = options;
        return std::make_unique<CBrisk2_SearcherDlg>(nullptr, "EN", &out, nullptr, optionText.c_str(), nullptr,
                                                     nullptr);
    }

    // The steps queued, then the dialog run: its result.
    INT_PTR Run(CBrisk2_SearcherDlg& dialog, std::vector<std::function<void()>> steps)
    {
        for (auto& step : steps)
            RunWhenIdle(std::move(step));
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(LoginThreadCount(), threads);
        return result;
    }

    // Run with the virtual clock moving on beside the dialog, so that the
    // queries of a printer that never answers time out while the dialog
    // starts.
    INT_PTR RunTicking(CBrisk2_SearcherDlg& dialog, std::vector<std::function<void()>> steps)
    {
        std::atomic<bool> stop{false};
        std::thread ticker([&] {
            while (!stop) {
                clock.Advance(50);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        ++threads;
        const INT_PTR result = Run(dialog, std::move(steps));
        stop = true;
        ticker.join();
        --threads;
        return result;
    }

    TempFolder runtime;
    std::unique_ptr<tessel::harness::TempRegistry> registry;
    std::unique_ptr<tessel::harness::TestNetwork> network;
    std::unique_ptr<tessel::harness::ChildProcess> sim;
    std::wstring optionText;
    HGLOBAL out = nullptr;
    size_t threads = 0;
    bool setUp = false;
};

TEST_F(LoginModes, OptionDevicesBecomeRecordsByTheMappingTableAndTheIoTypeRule)
{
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
        auto dialog = Make(LoginOptions(3, std::wstring(L"<device>") + c.device + L"</device>"));
        dialog->m_nDialogMode = 3;
        dialog->LoadDeviceListFromOption(0, 0);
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
    dialog->m_nDialogMode = 3;
    for (int reading = 0; reading < 2; ++reading) {
        dialog->m_pListItems->clear();
        dialog->LoadDeviceListFromOption(0, 0);
        ASSERT_EQ(dialog->m_pListItems->size(), 3u);
        ASSERT_EQ(dialog->m_printerList.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const wchar_t name[2] = {static_cast<wchar_t>(L'A' + i), 0};
            EXPECT_EQ((*dialog->m_pListItems)[2 - static_cast<size_t>(i)].devicename, name);
            EXPECT_EQ(dialog->m_printerList[static_cast<size_t>(i)].devicename, name);
        }
    }
}

TEST_F(LoginModes, ModeThreeLogsTheTopDeviceInAsItStartsOrClosesWithTheRefusal)
{
    const std::wstring printer = StartWebLoginPrinter();
    ASSERT_FALSE(printer.empty());
    const std::wstring devices =
        NetworkDevice(L"Second", L"USB001", L"LX-4200") + NetworkDevice(L"Top", printer, L"LX-4200");
    const std::wstring saved = L"<login_id>admin</login_id><login_password>wrong</login_password>";
    SetMessageBoxResponder([](const MessageBoxRecord&) { return IDOK; });

    // A refused login: the fields were pre-filled from the saved ID; the
    // dialog closes before it shows, with 1323 and an empty document.
    {
        auto dialog = Make(LoginOptions(3, devices, saved + L"<login_issavedid>1</login_issavedid>"));
        bool seen = false;
        Run(*dialog, {[&] {
            CBrisk2_LoginDlg* login = OpenLogin();
            ASSERT_NE(login, nullptr);
            seen = true;
            EXPECT_EQ(LoginText(login, 1047), L"admin");
            EXPECT_EQ(LoginText(login, 1119), L"wrong");
            EXPECT_EQ(login->m_checkSaveId.GetCheck(), 1);
            login->SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
        }});
        EXPECT_TRUE(seen);
        EXPECT_EQ(dialog->GetResultCode(), 1323);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(MessageBoxes()[0].text, L"Authentication failed.");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(out))).find(L"<device>"), std::wstring::npos);
        GlobalUnlock(out);
        GlobalFree(out);
        out = nullptr;
        ClearMessageBoxes();
    }
    // Cancel: closed, no code.
    {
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
        auto dialog = Make(LoginOptions(mode, devices, saved + L"<login_issavedid>0</login_issavedid>"));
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
        EXPECT_EQ(dialog->m_strLoginId, L"admin");
        EXPECT_EQ(dialog->m_strLoginPassword, L"s3cret");
        EXPECT_EQ(dialog->m_nLoginIsSavedId, 1);
        EXPECT_TRUE(MessageBoxes().empty());
    }
}

TEST_F(LoginModes, WithoutALoginOrWithoutDevicesModeThreeOpensAtOnce)
{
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
        const INT_PTR result = RunTicking(*dialog, {[&] {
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

// The login dialog on its own: what it shows, its keys, and what it writes
// back (on OK only).
class LoginDialog : public ListDialogTest {
protected:
    void TearDown() override
    {
        UseTestFontForAllFaces(true);
        ListDialogTest::TearDown();
    }
    INT_PTR Run(CBrisk2_LoginDlg& login, std::vector<std::function<void()>> steps)
    {
        for (auto& step : steps)
            RunWhenIdle(std::move(step));
        return login.DoModal();
    }
    CString id = L"admin";
    CString password = L"s3cret";
    int saveId = 1;
};

TEST_F(LoginDialog, ItLaysItselfOutInPixelsCentredOnTheDesktopWithItsTexts)
{
    CBrisk2_LoginDlg login(&id, &password, &saveId, 1033);
    Run(login, {[&] {
            CRect desktop;
            ::GetClientRect(::GetDesktopWindow(), &desktop);
            CRect window;
            login.GetWindowRect(&window);
            EXPECT_EQ(window, CRect(desktop.Width() / 2 - 192, desktop.Height() / 2 - 139, desktop.Width() / 2 + 193,
                                    desktop.Height() / 2 + 140));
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
            EXPECT_EQ(login.m_checkSaveId.GetCheck(), 1);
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
                                               MSG enter{login.m_editId.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
                                               login.PreTranslateMessage(&enter);
                                               EXPECT_EQ(enter.wParam, 1u) << "Enter becomes a key of no button";
                                               // Typed characters, each drawn as one password character.
                                               login.m_editPassword.SetWindowText(L"");
                                               InjectText(L"abc");
                                           },
                                           [&] {
                                               login.m_editPassword.UpdateWindow();
                                               EXPECT_EQ(LoginText(&login, 1119), L"abc");
                                               login.m_editPassword.Invalidate();
                                               login.m_editPassword.UpdateWindow();
                                               EXPECT_EQ(login.m_editPassword.m_strText,
                                                         CString(login.m_editPassword.GetPasswordChar(), 3));
                                               login.m_checkSaveId.SetCheck(0);
                                               InjectKeyPress(VK_ESCAPE);
                                           }});
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(password, L"s3cret") << "Esc writes nothing back";
        EXPECT_EQ(saveId, 1);
    }
    // OK: the texts as typed (empty allowed) and the box's state.
    {
        saveId = 0;
        CBrisk2_LoginDlg login(&id, &password, &saveId, 1033);
        const INT_PTR result = Run(login, {[&] {
                                       EXPECT_EQ(LoginText(&login, 1047), L"") << "not saved: the fields start empty";
                                       login.SetDlgItemText(1047, L" root ");
                                       login.m_checkSaveId.SetCheck(1);
                                       login.m_btnOk.SendMessage(BM_CLICK);
                                   }});
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(id, L" root ");
        EXPECT_EQ(password, L"");
        EXPECT_EQ(saveId, 1);
    }
}

TEST_F(LoginDialog, Pictures)
{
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
                login.EndDialog(IDCANCEL);
            }});
    }
}

}  // namespace
