// The wizard started on a target of its command line ("/nowelcome" with a
// USB port or a network address), run from the test's thread with the
// program's own resources and the shipped English texts: printer-sim as the
// printers, USB over its socket (TESSEL_USB_SIM), network printers in hosts
// of the test's own network. The program's folder is the wizard sheet's
// tests' (support/SheetProgramFolder.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/wizard/CZELClientMainApp.h"
#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/WizardResources.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "support/ProgramFolderTurn.h"
#include "support/SheetProgramFolder.h"
#include "support/WizardTestEnvironment.h"
#include "tessel/registry.h"
#include "tessel/ui.h"
#include "testing/dialog_driver.h"
#include "testing/golden.h"
#include "testing/temp_folder.h"
#include "win/mutex.h"
#include "win/wtext.h"

namespace {

namespace tp = tessel::platform;

const char kTargetIni[] = "[TesselApp]\nModelID=LX-4200\nModelCode=HLX4200\nFW_VERSION=HLX4200_V1.00.01.21\n";

// Command-line targets: printer-sim as the printers, USB over its socket
// (TESSEL_USB_SIM), network printers in hosts of the test's own network;
// the shipped English texts and TesselApp.ini of the package's model beside
// the program.
class WizardTargets : public tessel::harness::NetnsTest {
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        if (IsSkipped())
            return;
        turn_ = std::make_unique<ProgramFolderTurn>(SheetProgramFolder() / ".wizard-sheet-tests.lock");
        wizard_.UseScreen();
        PrepareProgramFolder(false, kTargetIni);
        wizard_.UseTextsBesideProgram();
        tp::SetRegistryDatabase((folder_.Native() + "/registry.db").c_str());
        usbSocket_ = folder_.Native() + "/usb.sock";
        setenv("TESSEL_USB_SIM", usbSocket_.c_str(), 1);
        wizard_.RecordMessageBoxes();
    }
    void TearDown() override
    {
        unsetenv("TESSEL_USB_SIM");
        tp::SetRegistryDatabase(nullptr);
        wizard_.Leave();
        ClearProgramFolder();
        turn_.reset();
    }

    std::unique_ptr<ProgramFolderTurn> turn_;
    WizardTestEnvironment wizard_;

    void Target(int connectionType, const std::string& port)
    {
        gAppSettings.noWelcomeTarget = true;
        gAppSettings.connectionType = connectionType;
        gAppSettings.targetPort = tp::Utf8ToWide(port).c_str();
    }

    // A network printer of the package's model in a new host asking for the
    // web login admin / secret; its address.
    std::string StartLoginPrinter(tessel::harness::ChildProcess& printer)
    {
        tessel::harness::TestHost* host = AddHost();
        if (!host || !tessel::harness::StartPrinterSim(printer,
                                                       {"--snmp", "--probe", "--bind-any", "--http-port", "80",
                                                        "--web-user", "admin", "--web-password", "secret", "--firmware",
                                                        "HLX4200_V1.00.01.10"},
                                                       host))
            return std::string();
        return host->IPv4();
    }

    TempFolder folder_;
    std::string usbSocket_;
};

}  // namespace

// "usb001 /nowelcome" with the printer there: the wizard opens on the update
// page with the printer as the one chosen record.
TEST_F(WizardTargets, UsbTargetPresentOpensTheUpdatePage)
{
    tessel::harness::ChildProcess printer;
    ASSERT_TRUE(
        tessel::harness::StartPrinterSim(printer, {"--usb-socket", usbSocket_, "--firmware", "HLX4200_V1.00.01.10"}));
    Target(0, "usb001");
    CZELPropertySheet sheet;
    sheet.SetWizardMode();
    QueueSteps({[&] {
        EXPECT_EQ(sheet.GetActiveIndex(), kUpdatePage);
        ASSERT_EQ(sheet.selection.size(), 1u);
        EXPECT_EQ(sheet.selection.begin()->first, L"USB001");
        EXPECT_EQ(sheet.selection.begin()->second, &sheet.currentDevice);
        EXPECT_EQ(sheet.currentDevice.modelName, L"Halvern LX-4200");
        sheet.EndDialog(IDCANCEL);
    }});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

// The same with no printer: prompt 4; its Cancel ends the wizard at once and
// the program with 1.
TEST_F(WizardTargets, UsbTargetAbsentEndsOnTheRetryPromptsCancel)
{
    HANDLE probe = CreateMutexW(nullptr, FALSE, L"TESSELAPP");
    const bool taken = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(probe);
    if (taken)
        GTEST_SKIP() << "the start sequence runs once a process (ctest runs each test alone)";
    std::vector<std::wstring> prompts;
    std::function<void()> answer = [&] {
        HWND prompt = GetActiveWindow();
        if (prompt && GetDlgItem(prompt, kIdcMessageText)) {
            prompts.push_back(ItemText(prompt, kIdcMessageText));
            ClickItem(prompt, kIdcMessageCancel);
        } else if (prompts.empty()) {
            tp::RunWhenIdle(answer);
        }
    };
    tp::RunWhenIdle(answer);
    CZELClientMainApp app;
    std::wstring commandLine = L"usb001 /nowelcome";
    app.m_lpCmdLine = commandLine.data();
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 1);
    EXPECT_EQ(prompts,
              std::vector<std::wstring>{L"The printer cannot be reached over USB.\r\nDo you want to try again?"});
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
    }
}

// A network target whose printer asks for a web login: the login dialog; a
// wrong password shows the red line and the dialog stays; the right one is
// remembered by the sheet and goes into the record (the password as the
// engine's Encrypt gives it, Base64), and the update page shows. A second
// printer that takes the remembered login needs no dialog.
TEST_F(WizardTargets, NetworkTargetAsksForTheWebLogin)
{
    tessel::harness::ChildProcess first, second;
    const std::string address = StartLoginPrinter(first);
    const std::string other = StartLoginPrinter(second);
    ASSERT_FALSE(address.empty());
    ASSERT_FALSE(other.empty());
    Target(1, address);
    CZELPropertySheet sheet;
    sheet.SetWizardMode();
    HWND login = nullptr;
    std::function<void()> findLogin = [&] {
        HWND active = GetActiveWindow();
        if (active && GetDlgItem(active, 1093)) {
            login = active;
            EXPECT_EQ(ItemText(login, 1135), L": " + tp::Utf8ToWide(address));
            EXPECT_EQ(ItemText(login, 1133), L": LX-4200");
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(login, 1090)));
            SetDlgItemTextW(login, 1094, L"admin");
            SetDlgItemTextW(login, 1093, L"wrong");
            ClickItem(login, 1087);
            QueueSteps({
                [&] {
                    EXPECT_TRUE(IsWindowVisible(login)) << "the dialog stays";
                    EXPECT_TRUE(IsWindowVisible(GetDlgItem(login, 1090)));
                    EXPECT_EQ(ItemText(login, 1090), L"The user name or password is not correct.");
                    EXPECT_TRUE(WindowLooksLike(login, "wizard_login_refused"));
                    SetDlgItemTextW(login, 1093, L"secret");
                    ClickItem(login, 1087);
                },
                [&] {
                    EXPECT_EQ(sheet.GetActiveIndex(), kUpdatePage);
                    EXPECT_EQ(sheet.RememberedUser(), L"admin");
                    EXPECT_EQ(sheet.RememberedPassword(), L"secret");
                    EXPECT_EQ(sheet.currentDevice.login.userName, L"admin");
                    EXPECT_EQ(sheet.currentDevice.login.password, L"c2VjcmV0");
                    AppDeviceInfoRecord record;
                    record.ipAddress = record.portName = tp::Utf8ToWide(other).c_str();
                    sheet.selection[record.portName] = &record;
                    EXPECT_TRUE(sheet.NetworkLoginCheck(record.portName)) << "no dialog: the remembered login";
                    EXPECT_EQ(record.login.userName, L"admin");
                    EXPECT_EQ(record.login.password, L"c2VjcmV0");
                    sheet.selection.erase(record.portName);
                    sheet.EndDialog(IDCANCEL);
                },
            });
        } else {
            tp::RunWhenIdle(findLogin);
        }
    };
    tp::RunWhenIdle(findLogin);
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_NE(login, nullptr);
}
