// The wizard's connection checks before an update, run from the test's
// thread with the program's own resources and the shipped English texts:
// the USB check against simulated USB printers, the network check against
// printer-sim in hosts of the test's own network; each prompt they show
// answered as a person answers it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/wizard/CZELClientHelper.h"
#include "app/wizard/WizardResources.h"
#include "app/wizard/WizardResult.h"
#include "hfdll/Logger/SLogger.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/UsbPrinters.h"
#include "support/WizardTestEnvironment.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/dialog_driver.h"
#include "win/dialog.h"
#include "win/input.h"
#include "win/winmsg.h"
#include "win/wtext.h"

namespace {

namespace tp = tessel::platform;

const std::wstring kPackage = tp::Utf8ToWide(TESSEL_APP_PACKAGE_SOURCE);

// The shipped English texts and TesselApp.ini, the test font for every face
// on a headless screen.
void UseShippedTexts(WizardTestEnvironment& wizard)
{
    wizard.UseScreen();
    wizard.UseTexts(kPackage + L"/TesselApp_STR_EN.DAT", kPackage + L"/TesselApp.ini");
}

const char kCheckDeviceId[] = "MFG:Halvern;CMD:PJL;MDL:LX-4200;FWV:1;";

// Answers each prompt of the connection checks: records its code's
// message and presses the button that answer() gives.
class PromptAnswerer {
public:
    explicit PromptAnswerer(std::function<int(int prompt)> answer) : state_(std::make_shared<State>())
    {
        state_->answer = std::move(answer);
        Queue(state_);
    }
    ~PromptAnswerer() { state_->stopped = true; }

    const std::vector<std::wstring>& messages() const { return state_->messages; }

private:
    struct State {
        std::function<int(int)> answer;
        std::vector<std::wstring> messages;
        bool stopped = false;
    };

    // One look an idle moment until the answerer is gone.
    static void Queue(std::shared_ptr<State> state)
    {
        tp::RunWhenIdle([state] {
            if (state->stopped)
                return;
            HWND prompt = GetActiveWindow();
            if (prompt && GetDlgItem(prompt, kIdcMessageText) && IsWindowVisible(prompt)) {
                state->messages.push_back(ItemText(prompt, kIdcMessageText));
                ClickItem(prompt, state->answer(static_cast<int>(state->messages.size())));
            }
            Queue(state);
        });
    }

    std::shared_ptr<State> state_;
};

class DialogsUsbConnection : public tessel::harness::UsbPrinters {
protected:
    void SetUp() override
    {
        // The thread's message queue is made on its first use and kept:
        // made before the fixture counts the test's handles.
        // So is the device framework's log file.
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        HalvernFramework::Logger::SLogger::getInstance(L"HF_USB_SDK");
        UsbPrinters::SetUp();
        UseShippedTexts(wizard);
        wizard.UseClock(clock);
        record.vendorId = 0x3A5C;
        record.productId = 0x0042;
        record.deviceId = kCheckDeviceId;
        record.portName = L"USB001";
        record.connectionKind = 1;
    }
    void TearDown() override
    {
        wizard.Leave();
        UsbPrinters::TearDown();
    }

    tp::VirtualClock clock;
    WizardTestEnvironment wizard;
    AppDeviceInfoRecord record;
};

}  // namespace

TEST_F(DialogsUsbConnection, APresentPrinterPassesAtOnce)
{
    Plug("CHK001", kCheckDeviceId);
    PromptAnswerer answerer([](int) { return kIdcMessageCancel; });
    CZELClientHelper helper;
    EXPECT_TRUE(helper.CheckUsbConnection(record));
    EXPECT_TRUE(answerer.messages().empty());
}

// Unplugged: prompt 4; OK plugs it in again and the check after 10 seconds
// finds it. Cancel, or the wizard's result code 2, gives up.
TEST_F(DialogsUsbConnection, AnUnpluggedPrinterIsAskedFor)
{
    Plug("CHK001", kCheckDeviceId);
    ASSERT_TRUE(bus->Unplug(nodes.front()));
    const ULONGLONG start = clock.Tick();
    {
        PromptAnswerer answerer([this](int) {
            Plug("CHK001", kCheckDeviceId);
            return kIdcMessageOk;
        });
        CZELClientHelper helper;
        EXPECT_TRUE(helper.CheckUsbConnection(record));
        ASSERT_EQ(answerer.messages().size(), 1u);
        EXPECT_EQ(answerer.messages()[0], L"The printer cannot be reached over USB.\r\nDo you want to try again?");
        EXPECT_GE(clock.Tick() - start, 10000u);
    }
    ASSERT_TRUE(bus->Unplug(nodes.back()));
    {
        PromptAnswerer answerer([](int) { return kIdcMessageCancel; });
        CZELClientHelper helper;
        EXPECT_FALSE(helper.CheckUsbConnection(record));
        EXPECT_EQ(answerer.messages().size(), 1u);
    }
    {
        SetWizardResultCode(2);
        PromptAnswerer answerer([](int) { return kIdcMessageOk; });
        CZELClientHelper helper;
        EXPECT_FALSE(helper.CheckUsbConnection(record));
        EXPECT_EQ(answerer.messages().size(), 1u);
    }
}

namespace {

class DialogsNetworkConnection : public tessel::harness::NetnsTest {
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        if (IsSkipped())
            return;
        UseShippedTexts(wizard);
    }
    void TearDown() override { wizard.Leave(); }

    WizardTestEnvironment wizard;
};

}  // namespace

// A printer's web server passes at once; an address where nothing listens
// shows prompt 5 each time until the user gives up.
TEST_F(DialogsNetworkConnection, ListeningAndSilentPrinters)
{
    tessel::harness::TestHost* printerHost = AddHost();
    tessel::harness::TestHost* silentHost = AddHost();
    ASSERT_TRUE(printerHost && silentHost);
    tessel::harness::ChildProcess printer;
    ASSERT_TRUE(tessel::harness::StartPrinterSim(printer, {"--http-port", "80", "--bind-any"}, printerHost));

    AppDeviceInfoRecord record;
    record.ipAddress = tp::Utf8ToWide(printerHost->IPv4()).c_str();
    {
        PromptAnswerer answerer([](int) { return kIdcMessageCancel; });
        CZELClientHelper helper;
        EXPECT_TRUE(helper.CheckNetworkConnection(record));
        EXPECT_TRUE(answerer.messages().empty());
    }
    record.ipAddress = tp::Utf8ToWide(silentHost->IPv4()).c_str();
    {
        PromptAnswerer answerer([](int prompt) { return prompt == 1 ? kIdcMessageOk : kIdcMessageCancel; });
        CZELClientHelper helper;
        EXPECT_FALSE(helper.CheckNetworkConnection(record));
        ASSERT_EQ(answerer.messages().size(), 2u) << "OK tries again at once";
        EXPECT_EQ(answerer.messages()[0],
                  L"The printer cannot be reached over the network.\r\nDo you want to try again?");
    }
}
