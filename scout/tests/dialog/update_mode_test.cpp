// The search dialog in update mode (dialog mode 5), run modally from the
// test's thread against printer-sim test hosts of the test's own network and
// printers on a simulated USB bus: the stored list with its live status, the
// banner, deleting, adding through a nested search dialog, confirming one
// device, closing; pictures of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/XmlDocument.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TempRegistry.h"
#include "sim/harness/TestNetwork.h"
#include "sim/model/PrinterUsbFace.h"
#include "support/ListDialog.h"
#include "support/ScoutDlgHost.h"
#include "support/StoredListFile.h"
#include "tessel/gdi.h"
#include "tessel/usbbus.h"
#include "testing/temp_folder.h"
#include "testing/text_fit.h"
#include "win/globalmem.h"
#include "win/mutex.h"

using namespace tessel::platform;
using namespace scout_dialog_test;

namespace {

constexpr wchar_t kUpdateOption[] =
    L"<option><dialogmode>5</dialogmode><appname>ORRIN</appname><dialogcaption>Available Scan</dialogcaption></option>";

// The host's handler: answers the events it is told to, records every
// event and every window it is given; the chosen-device event may take its time.
class UpdateHandler : public IAppHandler {
public:
    int OnAddDevice(HGLOBAL, HGLOBAL*) override { return 1; }
    void SetParentWindow(HWND window) override
    {
        // A host that restyles the dialog it is told of gives it a thicker frame.
        if (thickFrame && parents.empty()) {
            SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_THICKFRAME);
            SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        }
        parents.push_back(window);
    }
    int OnControlEvent(const wchar_t* eventName, HGLOBAL document, const wchar_t*, int* handled) override
    {
        {
            std::lock_guard<std::mutex> lock(guard);
            events.push_back(eventName);
        }
        if (std::wstring(eventName) == L"selectbtn.event") {
            if (document)
                chosen = static_cast<const wchar_t*>(document);
            if (onSelect)
                onSelect();
            *handled = 1;
            return 0;
        }
        if (handles) {
            *handled = 1;
            return answer;
        }
        return 2;
    }
    std::vector<std::wstring> Events()
    {
        std::lock_guard<std::mutex> lock(guard);
        return events;
    }
    bool handles = true;
    bool thickFrame = false;
    int answer = IDYES;
    std::function<void()> onSelect;
    std::wstring chosen;
    std::vector<HWND> parents;

private:
    std::mutex guard;
    std::vector<std::wstring> events;
};

// The dialog with its busy-timer ticks counted.
class UpdateDialog : public CBrisk2_SearcherDlg {
public:
    UpdateDialog(HGLOBAL* out, const wchar_t* options, IAppHandler* handler, const char* language = "EN")
        : CBrisk2_SearcherDlg(nullptr, language, out, nullptr, options, nullptr, handler)
    {
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == 1002) {
            ++busyTicks;
            // The first tick while the host is told of the chosen device.
            if (m_bNoticePending && onNoticeTick) {
                auto once = std::move(onNoticeTick);
                onNoticeTick = nullptr;
                once();
            }
        }
        if (message == WM_PAINT)
            ++paints;
        return CBrisk2_SearcherDlg::WindowProc(message, wParam, lParam);
    }
    std::atomic<int> busyTicks{0};
    std::atomic<int> paints{0};
    std::function<void()> onNoticeTick;
};

PrinterInfo UpdateStoredDevice(const std::string& address, const wchar_t* name, const wchar_t* mac,
                               const wchar_t* location)
{
    PrinterInfo record;
    record.ipaddress = CString(address.c_str());
    record.devicename = name;
    record.productname = L"Halvern LX-4200";
    record.modelname = L"Halvern LX-4200";
    record.macaddress = mac;
    record.location = location;
    record.iotype = L"Network";
    record.mode = 5;
    return record;
}

std::wstring UpdateWindowText(CWnd* window)
{
    CString text;
    if (window)
        window->GetWindowText(text);
    return std::wstring(text.GetString());
}

CRect UpdateControlRect(CWnd& dialog, int id)
{
    CRect rect;
    CWnd* control = dialog.GetDlgItem(id);
    if (!control)
        return rect;
    control->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

class UpdateMode : public OwnNetworkDialogTest {
protected:
    UpdateMode() : OwnNetworkDialogTest(true) {}

    void SetUpOwnParts() override
    {
        network = std::make_unique<tessel::harness::TestNetwork>();
        hub = bus->AddRootHub(4);
        tessel::platform::usb::InstallBus(bus);
    }

    void TearDown() override
    {
        if (setUp)
            StopClock();
        OwnNetworkDialogTest::TearDown();
    }

    void TearDownOwnParts() override
    {
        tessel::platform::usb::InstallBus(nullptr);
        sims.clear();
        network.reset();
    }

    std::string StartPrinter(const std::string& mac, const std::string& name, const std::string& location)
    {
        std::string why;
        tessel::harness::TestHost* host = network->AddHost(&why);
        EXPECT_NE(host, nullptr) << why;
        if (!host)
            return "";
        sims.push_back(std::make_unique<tessel::harness::ChildProcess>());
        EXPECT_TRUE(tessel::harness::StartPrinterSim(
            *sims.back(), {"--snmp", "--community", "public", "--mac", mac, "--sys-name", name, "--location", location},
            host));
        return host->IPv4();
    }

    // A test host where nothing answers.
    std::string SilentHost()
    {
        std::string why;
        tessel::harness::TestHost* host = network->AddHost(&why);
        EXPECT_NE(host, nullptr) << why;
        return host ? host->IPv4() : "";
    }

    // A bound of virtual time only for a refresh that never ends: far above
    // any number of time-outs asked together.
    static constexpr ULONGLONG kRefreshLimitMs = 3600000;

    // Moves virtual time on while the dialog serves its refresh, a step once
    // `asked` timed waits have begun (or after a short real while), until the
    // refresh has ended or `limit` has passed; the virtual time it took.
    ULONGLONG DriveRefresh(CBrisk2_SearcherDlg& dialog, size_t asked, ULONGLONG limit)
    {
        const ULONGLONG start = clock.Tick();
        while (dialog.m_bStatusThreadRunning && clock.Tick() - start < limit) {
            ProcessPendingMessages();
            clock.AwaitTimedWaiters(asked, 10);
            clock.Advance(10);
        }
        ProcessPendingMessages();
        return clock.Tick() - start;
    }

    // A printer on the simulated bus; its record as the USB search reports it.
    PrinterInfo Plug(BYTE port, const std::string& model)
    {
        tessel::sim::PrinterModel::Identity identity;
        identity.model = model;
        identity.deviceId = "MFG:Halvern;MDL:" + model + ";CMD:PJL;";
        auto face = std::make_shared<tessel::sim::PrinterUsbFace>(std::make_shared<tessel::sim::PrinterModel>(identity),
                                                                  tessel::sim::PrinterUsbFace::Options{});
        EXPECT_NE(bus->Plug(hub, port, face), 0u);
        HFWrapper wrapper;
        std::vector<HalvernFramework::Common::USB::SUSBDeviceInfo> usb;
        wrapper.SearchAllUSBPrinters(&usb);
        for (const auto& device : usb) {
            PrinterInfo record = wrapper.GetPrinterInfo(device);
            if (record.modelname == CString(model.c_str()))
                return record;
        }
        ADD_FAILURE() << "no USB printer " << model;
        return PrinterInfo();
    }

    std::string StoredFile() const { return data.Native() + "/Halvern/NOLT/ORRIN/devices.xml"; }

    std::unique_ptr<UpdateDialog> Make(IAppHandler* handler, const wchar_t* options = kUpdateOption,
                                       const char* language = "EN")
    {
        return std::make_unique<UpdateDialog>(&out, options, handler, language);
    }

    // Lets the running refresh come to its end: virtual time moves on in
    // small steps while the dialog serves what the refresh sends.
    void FinishRefresh(CBrisk2_SearcherDlg& dialog, ULONGLONG stepMs = 10)
    {
        for (int step = 0; step < 6000 && dialog.m_bStatusThreadRunning; ++step) {
            clock.Advance(stepMs);
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ProcessPendingMessages();
        EXPECT_EQ(dialog.m_bStatusThreadRunning, 0);
    }

    // The steps, then (unless the last step closes it) Cancel.
    INT_PTR Show(CBrisk2_SearcherDlg& dialog, std::vector<std::function<void()>> steps, bool cancel = true)
    {
        for (auto& step : steps)
            RunWhenIdle(std::move(step));
        if (cancel)
            RunWhenIdle([&dialog] { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0); });
        const size_t threads = ProcessThreadCount();
        const INT_PTR result = dialog.DoModal();
        // However it closed, none of its threads outlives the window (the
        // test's own clock runner aside).
        EXPECT_EQ(SettledThreadCount(threads + (clockRuns ? 1u : 0u)), threads + (clockRuns ? 1u : 0u));
        EXPECT_EQ(dialog.m_hStatusThread, nullptr);
        EXPECT_EQ(dialog.m_bStatusThreadRunning, 0);
        EXPECT_FALSE(dialog.m_bNoticePending);
        return result;
    }

    // Virtual time that moves on by itself, for steps whose waits are on
    // the dialog's own thread.
    void RunClock()
    {
        clockRuns = true;
        clockRunner = std::thread([this] {
            while (clockRuns) {
                clock.Advance(5);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void StopClock()
    {
        clockRuns = false;
        if (clockRunner.joinable())
            clockRunner.join();
    }

    // In the nested search dialog that Add opened: once its own search has
    // ended, the records as its found devices, all checked, then its Add.
    // Its option document is kept.
    void AnswerNestedSearch(CBrisk2_SearcherDlg& dialog, std::vector<PrinterInfo> records, std::wstring* option)
    {
        auto* nested = dynamic_cast<CBrisk2_SearcherDlg*>(CWnd::FromHandlePermanent(GetActiveWindow()));
        ASSERT_NE(nested, nullptr);
        ASSERT_NE(nested, &dialog);
        *option = nested->m_pszOptionXml;
        for (int step = 0; step < 1200 && (nested->m_bSearchBusy || nested->m_nSearchState >= 4); ++step) {
            clock.Advance(50);
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (PrinterInfo& record : records) {
            int index = -1;
            nested->InputPrinterInfo(&record, &index, 1, 0, 1);
        }
        for (int row = 0; row < nested->m_listCtrl.GetItemCount(); ++row)
            nested->m_listCtrl.SetItemCheck(row, true);
        nested->SendMessage(WM_COMMAND, MAKEWPARAM(1007, BN_CLICKED), 0);
    }

    static std::wstring RowText(CBrisk2_SearcherDlg& dialog, int row, int column)
    {
        return std::wstring(dialog.m_listCtrl.GetItemText(row, column).GetString());
    }

    std::unique_ptr<tessel::harness::TestNetwork> network;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> sims;
    std::shared_ptr<tessel::platform::usb::Bus> bus = std::make_shared<tessel::platform::usb::Bus>();
    tessel::platform::usb::NodeId hub = 0;
    std::atomic<bool> clockRuns{false};
    std::thread clockRunner;
};

// ---------------------------------------------------------------------------
// The rows' sync with the held devices

// A device of the sync's cases: its tag is its first column and (unless it
// is given a name) its name, so the list's texts tell which record a row took.
PrinterInfo SyncDevice(const wchar_t* tag, const wchar_t* address, const wchar_t* mac, int status = 0,
                       const wchar_t* name = nullptr, const wchar_t* iotype = L"Network", const wchar_t* iodetail = L"")
{
    PrinterInfo record;
    record.devicename = name ? name : tag;
    record.ipaddress = address;
    record.macaddress = mac;
    record.iotype = iotype;
    record.iodetail = iodetail;
    record.statuscode = status;
    record.column1 = tag;
    record.column2 = record.devicename;
    record.column3 = address;
    record.column4 = CString(L"at ") + tag;
    return record;
}

PrinterInfo SyncScanner(const wchar_t* tag, const wchar_t* address, const wchar_t* name, int status)
{
    return SyncDevice(tag, address, L"", status, name, L"Network", L"scan");
}

std::wstring SyncDescribe(const PrinterInfo& record)
{
    std::wostringstream text;
    text << record.column1.GetString() << " [" << record.ipaddress.GetString() << " " << record.macaddress.GetString()
         << " " << record.devicename.GetString() << " " << record.iotype.GetString() << " "
         << record.iodetail.GetString() << "] status " << record.statuscode << " login " << record.loggedin;
    return text.str();
}

// The rows, the held devices and the list's texts, synced as the dialog did
// before it went by key: each row against every held device in their order.
struct SyncWalk {
    PrinterInfoList rows;
    PrinterInfoList held;
    std::vector<std::array<CString, 5>> texts;

    SyncWalk(const std::vector<PrinterInfo>& rowList, const std::vector<PrinterInfo>& heldList)
        : rows(rowList.begin(), rowList.end()), held(heldList.begin(), heldList.end())
    {
        for (PrinterInfo& row : rows) {
            // A row's login state stays its own.
            row.loggedin = 1;
            texts.push_back({row.column1, row.column2, row.column3, row.column4, row.column5});
        }
    }
    void Take(size_t i, const PrinterInfo& y, bool withTexts)
    {
        const int loggedin = rows[i].loggedin;
        rows[i] = y;
        rows[i].loggedin = loggedin;
        if (withTexts)
            texts[i] = {y.column1, y.column2, y.column3, y.column4, y.column5};
    }
    void SyncAll()
    {
        for (size_t i = 0; i < rows.size(); ++i) {
            PrinterInfo& x = rows[i];
            for (const PrinterInfo& y : held) {
                if (!x.ipaddress.IsEmpty() && CBrisk2_SearcherDlg::IsSamePrinter(x, y)) {
                    Take(i, y, y.statuscode != 1);
                    break;
                }
                if (x.statuscode != 0 && x.devicename == y.devicename && y.iodetail == L"scan") {
                    Take(i, y, true);
                    break;
                }
                if (x.ipaddress.IsEmpty())
                    x.statuscode = y.statuscode;
            }
        }
    }
    void Refreshed(const PrinterInfo& before, const PrinterInfo& after)
    {
        for (PrinterInfo& y : held) {
            if (CBrisk2_SearcherDlg::IsSamePrinter(y, before) && y.devicename == before.devicename) {
                y = after;
                break;
            }
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            PrinterInfo& x = rows[i];
            for (const PrinterInfo& y : held) {
                if (x.ipaddress.IsEmpty()) {
                    if (x.statuscode != 0 && x.devicename == y.devicename && y.iodetail == L"scan") {
                        Take(i, y, true);
                        break;
                    }
                    x.statuscode = y.statuscode;
                    continue;
                }
                if (CBrisk2_SearcherDlg::IsSamePrinter(after, y) && CBrisk2_SearcherDlg::IsSamePrinter(x, y)) {
                    Take(i, y, y.statuscode != 1);
                    break;
                }
                if (x.statuscode != 0 && x.devicename == y.devicename && y.iodetail == L"scan") {
                    Take(i, y, true);
                    break;
                }
            }
        }
    }
};

void SyncLoad(CBrisk2_SearcherDlg& dialog, const SyncWalk& walk)
{
    dialog.m_listCtrl.DeleteAllItems();
    dialog.m_pListItems->clear();
    for (size_t i = 0; i < walk.rows.size(); ++i) {
        const int row = dialog.m_listCtrl.InsertItem(static_cast<int>(i), L"");
        for (int column = 1; column <= 5; ++column)
            dialog.m_listCtrl.SetItemText(row, column, walk.texts[i][static_cast<size_t>(column - 1)]);
        dialog.m_pListItems->push_back(walk.rows[i]);
    }
    dialog.m_printerList = walk.held;
    // As a refresh's start leaves it.
    dialog.m_pSyncIndex.reset();
}

void SyncExpect(CBrisk2_SearcherDlg& dialog, const SyncWalk& walk, const std::string& when)
{
    ASSERT_EQ(dialog.m_pListItems->size(), walk.rows.size()) << when;
    for (size_t i = 0; i < walk.rows.size(); ++i) {
        EXPECT_EQ(SyncDescribe((*dialog.m_pListItems)[i]), SyncDescribe(walk.rows[i])) << when << ", row " << i;
        for (int column = 1; column <= 5; ++column) {
            EXPECT_EQ(std::wstring(dialog.m_listCtrl.GetItemText(static_cast<int>(i), column).GetString()),
                      std::wstring(walk.texts[i][static_cast<size_t>(column - 1)].GetString()))
                << when << ", row " << i << ", column " << column;
        }
    }
    ASSERT_EQ(dialog.m_printerList.size(), walk.held.size()) << when;
    for (size_t k = 0; k < walk.held.size(); ++k)
        EXPECT_EQ(SyncDescribe(dialog.m_printerList[k]), SyncDescribe(walk.held[k])) << when << ", held " << k;
}

TEST_F(UpdateMode, TheRowsTakeTheHeldDeviceThatTheWalkOverThemFound)
{
    const wchar_t* mac1 = L"02ABCD000001";
    const wchar_t* mac2 = L"02ABCD000002";
    struct Case {
        const char* what;
        std::vector<PrinterInfo> rows;
        std::vector<PrinterInfo> held;
        // Which held device each row takes (its tag), or "" for none.
        std::vector<const wchar_t*> takes;
    };
    const std::vector<Case> cases = {
        {"a MAC address before an equal address",
         {SyncDevice(L"row", L"10.77.1.1", mac1)},
         {SyncDevice(L"by MAC", L"10.77.1.9", mac1), SyncDevice(L"by address", L"10.77.1.1", L"")},
         {L"by MAC"}},
        {"an equal address before a MAC address",
         {SyncDevice(L"row", L"10.77.1.1", mac1)},
         {SyncDevice(L"by address", L"10.77.1.1", L""), SyncDevice(L"by MAC", L"10.77.1.9", mac1)},
         {L"by address"}},
        {"two MAC addresses decide against an equal address",
         {SyncDevice(L"row", L"10.77.1.1", mac1)},
         {SyncDevice(L"other", L"10.77.1.1", mac2), SyncDevice(L"mine", L"10.77.1.7", mac1)},
         {L"mine"}},
        {"a host name and its dotted address",
         {SyncDevice(L"by name", L"localhost", L""), SyncDevice(L"by dots", L"127.0.0.1", L"02ABCD0000EE"),
          SyncDevice(L"long", L"0:0:0:0:0:0:0:1", L"")},
         {SyncDevice(L"far", L"10.77.1.5", L""), SyncDevice(L"dots", L"127.0.0.1", L"02ABCD00000F"),
          SyncDevice(L"name", L"localhost", L""), SyncDevice(L"short", L"::1", L"02ABCD000010")},
         {L"dots", L"name", L"short"}},
        {"a device that is not on the network is its address text",
         {SyncDevice(L"net", L"USB001", mac1), SyncDevice(L"usb", L"USB002", L"", 0, nullptr, L"Local")},
         {SyncDevice(L"net 2", L"USB002", mac2), SyncDevice(L"usb 1", L"USB001", L"", 0, nullptr, L"Local"),
          SyncDevice(L"usb 2", L"USB002", L"", 0, nullptr, L"Local")},
         {L"usb 1", L"net 2"}},
        {"a device that does not operate keeps the row's texts",
         {SyncDevice(L"row", L"10.77.1.3", mac1), SyncDevice(L"row 2", L"10.77.1.4", mac2)},
         {SyncDevice(L"off", L"10.77.1.3", mac1, 1), SyncDevice(L"changed", L"10.77.1.4", mac2, 2)},
         {L"off", L"changed"}},
        {"a scanner entry of the row's name while its status is not 0",
         {SyncDevice(L"busy", L"10.77.1.4", mac1, 2, L"Scan A"), SyncDevice(L"idle", L"10.77.1.5", mac2, 0, L"Scan A")},
         {SyncScanner(L"scanner", L"10.77.2.1", L"Scan A", 0), SyncDevice(L"b", L"10.77.1.4", mac1),
          SyncDevice(L"i", L"10.77.1.5", mac2)},
         {L"scanner", L"i"}},
        {"the same device before a scanner entry at one place",
         {SyncDevice(L"both", L"10.77.1.6", mac1, 3, L"Scan B")},
         {SyncDevice(L"scan off", L"10.77.1.6", mac1, 1, L"Scan B", L"Network", L"scan")},
         {L"scan off"}},
        {"rows without an address",
         {SyncDevice(L"first", L"", L"", 4, L"Scan C"), SyncDevice(L"later", L"", L"", 0, L"Scan C"),
          SyncDevice(L"nobody", L"", L"", 0, L"Nobody")},
         {SyncScanner(L"c0", L"10.77.3.1", L"Scan C", 0), SyncDevice(L"z", L"10.77.3.2", L"", 0),
          SyncScanner(L"c2", L"10.77.3.3", L"Scan C", 6), SyncScanner(L"c3", L"10.77.3.4", L"Scan C", 0),
          SyncDevice(L"last", L"10.77.3.5", L"", 7)},
         {L"c0", L"c3", L""}},
        {"nothing to take",
         {SyncDevice(L"alone", L"10.77.4.1", mac1, 2), SyncDevice(L"empty", L"", L"", 5)},
         {},
         {L"", L""}},
    };
    auto dialog = Make(nullptr);
    Show(*dialog, {[&] {
        FinishRefresh(*dialog);
        for (const Case& c : cases) {
            SyncWalk walk(c.rows, c.held);
            SyncLoad(*dialog, walk);
            walk.SyncAll();
            // The case itself: each row took the device it names.
            for (size_t i = 0; i < c.takes.size(); ++i) {
                const std::wstring wanted = *c.takes[i] ? c.takes[i] : c.rows[i].column1.GetString();
                EXPECT_EQ(std::wstring(walk.rows[i].column1.GetString()), wanted) << c.what << ", row " << i;
            }
            dialog->SyncListWithPrinterList();
            SyncExpect(*dialog, walk, std::string(c.what) + ", at the refresh's end");
        }

        // A refresh's devices one by one: a device moves to another address
        // (its MAC address stays), another learns its MAC address, a third
        // gets a new name, a scanner entry's status changes; each as the
        // walks did, then the sync at the end.
        SyncWalk walk({SyncDevice(L"a", L"10.77.5.1", mac1), SyncDevice(L"b", L"10.77.5.2", L""),
                       SyncDevice(L"c", L"10.77.5.3", L"", 2, L"Scan D", L"Network", L"scan"),
                       SyncDevice(L"d", L"10.77.5.4", L"02ABCD0000D1"), SyncDevice(L"e", L"", L"", 4, L"Scan D"),
                       SyncDevice(L"a again", L"10.77.5.9", mac1),
                       SyncDevice(L"named", L"10.77.5.20", L"", 2, L"Scan D"), SyncDevice(L"f", L"localhost", L"", 3)},
                      {SyncDevice(L"a", L"10.77.5.1", mac1), SyncDevice(L"b", L"10.77.5.2", L""),
                       SyncScanner(L"c", L"10.77.5.3", L"Scan D", 0), SyncDevice(L"d", L"10.77.5.4", L"02ABCD0000D1"),
                       SyncDevice(L"f", L"127.0.0.1", L"", 0)});
        SyncLoad(*dialog, walk);
        const PrinterInfoList before = walk.held;
        std::vector<std::pair<size_t, PrinterInfo>> steps;
        PrinterInfo moved = before[0];
        moved.ipaddress = moved.column3 = L"10.77.5.11";
        moved.statuscode = 1;
        steps.emplace_back(0, moved);
        PrinterInfo learned = before[1];
        learned.macaddress = L"02ABCD0000B1";
        learned.statuscode = 2;
        steps.emplace_back(1, learned);
        PrinterInfo scanner = before[2];
        scanner.statuscode = 5;
        steps.emplace_back(2, scanner);
        PrinterInfo renamed = before[3];
        renamed.devicename = renamed.column2 = L"Scan D";
        renamed.ipaddress = renamed.column3 = L"10.77.5.44";
        steps.emplace_back(3, renamed);
        PrinterInfo local = before[4];
        local.statuscode = 0;
        local.column4 = L"answered";
        steps.emplace_back(4, local);
        // The first device once more, from the record the refresh began with.
        PrinterInfo again = before[0];
        again.statuscode = 0;
        again.column4 = L"back";
        steps.emplace_back(0, again);
        for (size_t step = 0; step < steps.size(); ++step) {
            const PrinterInfo& after = steps[step].second;
            StatusRefreshResult result{&before[steps[step].first], &after};
            walk.Refreshed(before[steps[step].first], after);
            dialog->SendMessage(WM_STATUS_CALL, kStatusRefreshRow, reinterpret_cast<LPARAM>(&result));
            SyncExpect(*dialog, walk, "refreshed device " + std::to_string(step));
            if (step == 1) {
                // A row and its held device go (as Delete takes them) while
                // the refresh runs: the rest is synced on the lists as they are.
                walk.rows.erase(walk.rows.begin() + 1);
                walk.texts.erase(walk.texts.begin() + 1);
                walk.held.erase(walk.held.begin() + 1);
                dialog->m_pListItems->erase(dialog->m_pListItems->begin() + 1);
                dialog->m_listCtrl.DeleteItem(1);
                dialog->m_printerList.erase(dialog->m_printerList.begin() + 1);
            }
        }
        walk.SyncAll();
        dialog->SyncListWithPrinterList();
        SyncExpect(*dialog, walk, "the refresh's end");
    }});
}

// ---------------------------------------------------------------------------
// The stored list and its status

TEST_F(UpdateMode, TheStoredListShowsEachDevicesStatusAfterTheFirstRefresh)
{
    const std::string same = StartPrinter("02:ab:cd:00:47:01", "Same", "Room 4");
    const std::string other = StartPrinter("02:ab:cd:00:47:02", "Other", "Room 5");
    const PrinterInfo now = Plug(1, "MF-7");
    ASSERT_EQ(now.ipaddress, L"USB001");
    PrinterInfo replaced = now;
    replaced.devicename = L"Old LX";
    replaced.modelname = L"LX-1";
    replaced.productname = L"LX-1";
    replaced.mode = 5;
    PrinterInfo switchedOff = replaced;
    switchedOff.devicename = L"Off";
    switchedOff.ipaddress = L"USB009";
    switchedOff.port = L"USB009";
    switchedOff.devicepath = L"\\\\?\\usb#vid_3a5c&pid_0042#gone#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    // A host where nothing answers keeps the refresh running until the
    // test moves the clock on.
    const std::string silent = SilentHost();
    scout_test::WriteStoredList(StoredFile(),
                                {UpdateStoredDevice(same, L"Same", L"02ABCD004701", L"Old room"),
                                 UpdateStoredDevice(other, L"Before", L"02ABCD0047FF", L"Kept"), replaced, switchedOff,
                                 UpdateStoredDevice(silent, L"Quiet", L"02ABCD004703", L"Cellar")},
                                CString(same.c_str()).GetString());

    UpdateHandler handler;
    auto dialog = Make(&handler);
    Show(*dialog, {[&] {
        // While the refresh runs: the busy banner and its animation, the
        // list's edit buttons off.
        EXPECT_EQ(dialog->m_bStatusThreadRunning, 1);
        dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(dialog->m_strBannerText, L"Checking device status...");
        EXPECT_FALSE(dialog->GetDlgItem(9002)->IsWindowEnabled());
        EXPECT_FALSE(dialog->GetDlgItem(9015)->IsWindowEnabled());
        ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 5);
        // The stored selected device: the top row, chosen and current.
        EXPECT_EQ(RowText(*dialog, 0, 2), L"Same");
        EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), 0);
        EXPECT_EQ(dialog->m_listCtrl.GetCurSel(), 0);
        const int ticks = dialog->busyTicks;
        FinishRefresh(*dialog);
        EXPECT_GT(dialog->busyTicks, ticks) << "the busy timer ran meanwhile";

        std::map<std::wstring, PrinterInfo> rows;
        for (const PrinterInfo& row : *dialog->m_pListItems)
            rows[row.devicename.GetString()] = row;
        ASSERT_EQ(rows.size(), 5u) << "the replaced USB printer reads MF-7 now";
        EXPECT_EQ(rows[L"Quiet"].statuscode, 1);
        EXPECT_EQ(rows[L"Same"].statuscode, 0);
        EXPECT_EQ(rows[L"Same"].location, L"Room 4");
        EXPECT_EQ(rows[L"Before"].statuscode, 1);
        EXPECT_EQ(rows[L"Before"].location, L"Kept");
        EXPECT_EQ(rows[L"Off"].statuscode, 1);
        const std::wstring usbName = now.devicename.GetString();
        EXPECT_EQ(rows[usbName].statuscode, 0);
        EXPECT_EQ(rows[usbName].modelname, L"MF-7");
        // The rows' texts follow the fresh records, not those of the
        // printer that went offline.
        for (int row = 0; row < 5; ++row) {
            const std::wstring name = RowText(*dialog, row, 2);
            if (name == L"Same")
                EXPECT_EQ(RowText(*dialog, row, 4), L"Room 4");
            if (name == L"Before")
                EXPECT_EQ(RowText(*dialog, row, 4), L"Kept");
        }
        // The two-line banner, the buttons back, the stored selection kept.
        dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(dialog->m_strBannerText, L"Select the device you want to use.\nDevices can be added or deleted.");
        EXPECT_FALSE(dialog->m_bShowRefreshIndicator);
        EXPECT_TRUE(dialog->GetDlgItem(9015)->IsWindowEnabled());
        EXPECT_TRUE(dialog->GetDlgItem(9002)->IsWindowEnabled());
        EXPECT_TRUE(dialog->GetDlgItem(1010)->IsWindowEnabled());
        EXPECT_TRUE(dialog->GetDlgItem(1015)->IsWindowEnabled());
        EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), 0);
        EXPECT_EQ(dialog->m_listCtrl.GetSelectedAddress(-1), CString(same.c_str()));
        EXPECT_TRUE(dialog->m_listCtrl.m_header.m_bSortEnabled);
    }});
}

TEST_F(UpdateMode, TheOptionDocumentsDevicesJoinTheStoredOnesAndTheTopRowIsChosen)
{
    scout_test::WriteStoredList(StoredFile(), {UpdateStoredDevice("10.77.9.90", L"Old", L"02ABCD004790", L"Hall"),
                                               UpdateStoredDevice("10.77.9.91", L"Kept", L"02ABCD004791", L"Hall")});
    auto device = [](const wchar_t* address, const wchar_t* name, const wchar_t* mac) {
        return std::wstring(L"<device><devicename>") + name + L"</devicename><ipaddress>" + address +
               L"</ipaddress><macaddress>" + mac +
               L"</macaddress><productname>LX</productname><location>Lab</location><Column5>five</Column5></device>";
    };
    const std::wstring options = L"<option><dialogmode>5</dialogmode><appname>ORRIN</appname><devicelist>" +
                                 device(L"10.77.9.90", L"Renamed", L"02ABCD004790") +
                                 device(L"10.77.9.92", L"New", L"02ABCD004792") + L"</devicelist></option>";
    UpdateHandler handler;
    auto dialog = Make(&handler, options.c_str());
    Show(*dialog, {[&] {
        // The device stored already replaces its row; the new one comes on top.
        ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 3);
        const wchar_t* names[] = {L"New", L"Renamed", L"Kept"};
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(RowText(*dialog, row, 2), names[row]) << row;
        EXPECT_EQ(RowText(*dialog, 0, 1), L"LX");
        EXPECT_EQ(RowText(*dialog, 0, 4), L"Lab");
        EXPECT_EQ(dialog->m_pListItems->front().column5, L"five");
        EXPECT_EQ(dialog->m_pListItems->front().iotype, L"Network");
        EXPECT_EQ(dialog->m_printerList.size(), 3u);
        // The top row chosen and current.
        EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), 0);
        EXPECT_EQ(dialog->m_listCtrl.GetCurSel(), 0);
        EXPECT_EQ(dialog->m_listCtrl.m_nCheckedCount, 1);
        EXPECT_FALSE(CBrisk2_SearcherDlg::s_bFirstStatusRefresh);
    }});
}

TEST_F(UpdateMode, RefreshAsksEveryDeviceAgainAndCancelDuringItEndsAfterTheCurrentDevice)
{
    UpdateHandler handler;
    // A dialog before warms up what the process keeps once made.
    {
        auto first = Make(&handler);
        Show(*first, {[&] { FinishRefresh(*first); }});
    }
    const std::string silent = SilentHost();
    scout_test::WriteStoredList(StoredFile(), {UpdateStoredDevice(silent, L"Quiet", L"02ABCD004711", L"A")});
    const size_t threads = ProcessThreadCount();
    auto dialog = Make(&handler);
    const INT_PTR result = Show(*dialog, {[&] {
        FinishRefresh(*dialog, 100);
        for (const PrinterInfo& row : *dialog->m_pListItems)
            EXPECT_EQ(row.statuscode, 1);
        // Refresh: every row waits for its status again, the buttons go off.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9015, BN_CLICKED), 0);
        EXPECT_EQ(dialog->m_bStatusThreadRunning, 1);
        EXPECT_TRUE(dialog->m_bShowRefreshIndicator);
        for (const PrinterInfo& row : *dialog->m_pListItems)
            EXPECT_EQ(row.statuscode, 4);
        for (int id : {9002, 1010, 9015})
            EXPECT_FALSE(dialog->GetDlgItem(id)->IsWindowEnabled()) << id;
        // A second press while it runs starts nothing.
        const HANDLE running = dialog->m_hStatusThread;
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9015, BN_CLICKED), 0);
        EXPECT_EQ(dialog->m_hStatusThread, running);
    }});
    // Cancel stopped the refresh and waited for it: every row as the document.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dialog->m_bStatusThreadRunning, 0);
    EXPECT_EQ(dialog->m_hStatusThread, nullptr);
    ASSERT_NE(out, nullptr);
    const scout_test::DeviceListDocument document =
        scout_test::ParseDeviceList(static_cast<const wchar_t*>(GlobalLock(out)));
    GlobalUnlock(out);
    ASSERT_EQ(document.entries.size(), 1u);
    EXPECT_EQ(document.entries[0].text.at("devicename"), "Quiet");
    dialog.reset();
    EXPECT_EQ(SettledThreadCount(threads), threads);
}

TEST_F(UpdateMode, StoredDevicesWithoutAMacAreAskedBesideTheShownWindowAndJoinTheRowsInTheirOrder)
{
    // A stored device with its MAC address, then four silent ones without.
    constexpr int kSilent = 4;
    PrinterInfoList stored = {UpdateStoredDevice(SilentHost(), L"Known", L"02ABCD004720", L"Hall")};
    for (int i = 0; i < kSilent; ++i)
        stored.push_back(UpdateStoredDevice(SilentHost(), (L"Quiet " + std::to_wstring(i)).c_str(), L"", L"Cellar"));
    scout_test::WriteStoredList(StoredFile(), stored);

    UpdateHandler handler;
    auto dialog = Make(&handler);
    // Should the start wait for the answers, time moves on after a while
    // (so that the test ends and tells it).
    std::atomic<bool> shown{false};
    std::atomic<bool> closed{false};
    std::thread watchdog([&] {
        for (int i = 0; !closed; ++i) {
            if (!shown && i >= 2000)
                clock.Advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(i >= 2000 ? 1 : 10));
        }
    });
    const ULONGLONG opened = clock.Tick();
    Show(*dialog, {[&] {
        shown = true;
        // The window shows before the silent ones' time-outs: the device
        // that needs no question is listed, the others are still asked.
        EXPECT_EQ(clock.Tick(), opened);
        EXPECT_GT(dialog->StoredMacsPending(), 0);
        ASSERT_GE(dialog->m_listCtrl.GetItemCount(), 1);
        EXPECT_LT(dialog->m_listCtrl.GetItemCount(), 1 + kSilent);
        EXPECT_EQ(RowText(*dialog, 0, 2), L"Known");
        EXPECT_EQ(dialog->m_bStatusThreadRunning, 1);
        EXPECT_FALSE(dialog->GetDlgItem(9015)->IsWindowEnabled());
        // Time moves on once every question still asked waits, or after a
        // short real while, until all have their answers.
        for (int step = 0; step < 100000 && dialog->StoredMacsPending() > 0; ++step) {
            ProcessPendingMessages();
            const int waiting = dialog->StoredMacsPending();
            if (waiting > 0) {
                clock.AwaitTimedWaiters(static_cast<size_t>(waiting), 10);
                clock.Advance(10);
            }
        }
        ASSERT_EQ(dialog->StoredMacsPending(), 0);
        // Every stored device listed in the stored order, each once, and the
        // refresh begun after them.
        ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 1 + kSilent);
        ASSERT_EQ(dialog->m_printerList.size(), 1u + kSilent);
        for (int row = 0; row <= kSilent; ++row)
            EXPECT_EQ(RowText(*dialog, row, 2), std::wstring(stored[static_cast<size_t>(row)].devicename.GetString()))
                << row;
        // The refresh that follows is stopped by Cancel; time moves on meanwhile.
        RunClock();
    }});
    shown = true;
    closed = true;
    watchdog.join();
    // Cancel gives back every stored device.
    ASSERT_NE(out, nullptr);
    const scout_test::DeviceListDocument document =
        scout_test::ParseDeviceList(static_cast<const wchar_t*>(GlobalLock(out)));
    GlobalUnlock(out);
    ASSERT_EQ(document.entries.size(), 1u + kSilent);
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(CString(document.entries[i].text.at("devicename").c_str()), stored[i].devicename) << i;
}

TEST_F(UpdateMode, ARefreshAsksTheNetworkDevicesSideBySideSoSilentOnesCostOneTimeOutTogether)
{
    // Silent devices around the ones that answer: the stored printer, another
    // printer at a stored address, and a USB printer.
    const std::string same = StartPrinter("02:ab:cd:00:48:01", "Same", "Room 4");
    const std::string other = StartPrinter("02:ab:cd:00:48:02", "Other", "Room 5");
    PrinterInfo usb = Plug(1, "MF-7");
    usb.mode = 5;
    constexpr int kSilent = 8;
    PrinterInfoList stored;
    std::vector<std::wstring> quiet;
    auto addSilent = [&](int count) {
        for (int i = 0; i < count; ++i) {
            quiet.push_back(L"Quiet " + std::to_wstring(quiet.size()));
            wchar_t mac[16];
            swprintf(mac, 16, L"02ABCD0048%02d", 10 + static_cast<int>(quiet.size()));
            stored.push_back(UpdateStoredDevice(SilentHost(), quiet.back().c_str(), mac, L"Cellar"));
        }
    };
    addSilent(3);
    stored.push_back(UpdateStoredDevice(same, L"Same", L"02ABCD004801", L"Old room"));
    addSilent(3);
    stored.push_back(usb);
    stored.push_back(UpdateStoredDevice(other, L"Before", L"02ABCD0048FF", L"Kept"));
    addSilent(kSilent - 6);
    scout_test::WriteStoredList(StoredFile(), stored, CString(same.c_str()).GetString());
    const std::wstring usbName = usb.devicename.GetString();

    UpdateHandler handler;
    auto dialog = Make(&handler);
    auto statuses = [&] {
        std::map<std::wstring, int> codes;
        for (const PrinterInfo& row : *dialog->m_pListItems)
            codes[row.devicename.GetString()] = row.statuscode;
        return codes;
    };
    auto rowOf = [&](const wchar_t* name) {
        for (int row = 0; row < dialog->m_listCtrl.GetItemCount(); ++row) {
            if (RowText(*dialog, row, 2) == name)
                return row;
        }
        return -1;
    };
    Show(*dialog,
         {[&] {
              ASSERT_EQ(dialog->m_bStatusThreadRunning, 1);
              ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), static_cast<int>(stored.size()));
              std::vector<std::wstring> order;
              for (int row = 0; row < dialog->m_listCtrl.GetItemCount(); ++row)
                  order.push_back(RowText(*dialog, row, 2));
              // Before any time-out the devices that answer have their rows,
              // wherever they stand in the list; the silent ones are still asked.
              auto answered = [&] {
                  std::map<std::wstring, int> codes = statuses();
                  return codes[L"Same"] == 0 && codes[L"Before"] == 1 && codes[usbName] == 0;
              };
              for (int step = 0; step < 30000 && !answered(); ++step) {
                  ProcessPendingMessages();
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              EXPECT_TRUE(answered()) << "the rows of the devices that answer fill in first";
              for (const std::wstring& name : quiet)
                  EXPECT_EQ(statuses()[name], 4) << "still asked: " << name;
              // Every silent device is asked at once.
              ASSERT_TRUE(clock.AwaitTimedWaiters(kSilent, 10000));

              // Their time-outs pass together; the refresh ends with them
              // (the limit only lets a refresh that never ends tell so).
              const ULONGLONG took = DriveRefresh(*dialog, kSilent, kRefreshLimitMs);
              ASSERT_EQ(dialog->m_bStatusThreadRunning, 0) << "not ended after " << took << " ms";
              EXPECT_FALSE(dialog->m_bShowRefreshIndicator);

              // Every row with the status and the texts a refresh gives it.
              std::map<std::wstring, PrinterInfo> rows;
              for (const PrinterInfo& row : *dialog->m_pListItems)
                  rows[row.devicename.GetString()] = row;
              ASSERT_EQ(rows.size(), stored.size());
              for (const std::wstring& name : quiet) {
                  EXPECT_EQ(rows[name].statuscode, 1) << name;
                  EXPECT_EQ(rows[name].location, L"Cellar") << name;
              }
              EXPECT_EQ(rows[L"Same"].statuscode, 0);
              EXPECT_EQ(rows[L"Same"].location, L"Room 4");
              EXPECT_EQ(rows[L"Before"].statuscode, 1);
              EXPECT_EQ(rows[L"Before"].location, L"Kept");
              EXPECT_EQ(rows[usbName].statuscode, 0);
              ASSERT_GE(rowOf(L"Same"), 0);
              ASSERT_GE(rowOf(L"Before"), 0);
              EXPECT_EQ(RowText(*dialog, rowOf(L"Same"), 4), L"Room 4");
              EXPECT_EQ(RowText(*dialog, rowOf(L"Before"), 4), L"Kept");
              // The rows stay where they were, the stored selection chosen.
              for (size_t row = 0; row < order.size(); ++row)
                  EXPECT_EQ(RowText(*dialog, static_cast<int>(row), 2), order[row]) << row;
              EXPECT_EQ(dialog->m_listCtrl.GetSelectedAddress(-1), CString(same.c_str()));
          },
          [&] {
              // Refresh again, and Cancel once every silent device is asked: it
              // ends with those questions.
              dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9015, BN_CLICKED), 0);
              EXPECT_EQ(dialog->m_bStatusThreadRunning, 1);
              bool asked = false;
              for (int step = 0; step < 3000 && !asked; ++step) {
                  ProcessPendingMessages();
                  asked = clock.AwaitTimedWaiters(kSilent, 10);
              }
              EXPECT_TRUE(asked);
              dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
              EXPECT_EQ(dialog->m_hStatusThread, nullptr);
          }},
         false);
    // Cancel gives back every stored device.
    ASSERT_NE(out, nullptr);
    const scout_test::DeviceListDocument document =
        scout_test::ParseDeviceList(static_cast<const wchar_t*>(GlobalLock(out)));
    GlobalUnlock(out);
    ASSERT_EQ(document.entries.size(), stored.size());
}

TEST_F(UpdateMode, ARefreshAsksSixteenDevicesAtOnceAndCancelAsksNoMoreThanThose)
{
    // Twenty devices that never answer in time: the first and the last four
    // are printers that tell each request they take (and answer each only
    // long after the question has timed out), the others hosts where nothing
    // answers.
    auto slowPrinter = [&](int n) {
        std::string why;
        tessel::harness::TestHost* host = network->AddHost(&why);
        EXPECT_NE(host, nullptr) << why;
        if (!host)
            return std::string();
        sims.push_back(std::make_unique<tessel::harness::ChildProcess>());
        char mac[32];
        snprintf(mac, sizeof mac, "02:ab:cd:00:49:%02d", n);
        EXPECT_TRUE(tessel::harness::StartPrinterSim(
            *sims.back(), {"--snmp", "--community", "public", "--mac", mac, "--snmp-delay", "20000", "--snmp-trace"},
            host));
        return host->IPv4();
    };
    constexpr int kDevices = 20;
    PrinterInfoList stored;
    std::vector<tessel::harness::ChildProcess*> traced;
    for (int i = 0; i < kDevices; ++i) {
        const bool tells = i == 0 || i >= kDevices - 4;
        const std::string address = tells ? slowPrinter(i) : SilentHost();
        if (tells)
            traced.push_back(sims.back().get());
        wchar_t mac[16];
        swprintf(mac, 16, L"02ABCD0049%02d", i);
        stored.push_back(UpdateStoredDevice(address, (L"Slow " + std::to_wstring(i)).c_str(), mac, L"Cellar"));
    }
    scout_test::WriteStoredList(StoredFile(), stored);

    auto asked = [](tessel::harness::ChildProcess* printer, int waitMs) {
        std::string line;
        while (printer->ReadLine(line, waitMs)) {
            if (line.rfind("snmp ", 0) == 0)
                return true;
        }
        return false;
    };
    UpdateHandler handler;
    auto dialog = Make(&handler);
    Show(*dialog, {[&] {
        EXPECT_EQ(dialog->m_bStatusThreadRunning, 1);
        bool inFlight = false;
        for (int step = 0; step < 3000 && !inFlight; ++step) {
            ProcessPendingMessages();
            inFlight = clock.AwaitTimedWaiters(16, 10);
        }
        EXPECT_TRUE(inFlight);
        EXPECT_FALSE(clock.AwaitTimedWaiters(17, 300)) << "at most sixteen asked at once";
        EXPECT_TRUE(asked(traced.front(), 10000)) << "the first device is asked";
        // Cancel: the refresh ends with the sixteen questions asked; the
        // last four devices are never asked.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
        EXPECT_EQ(dialog->m_hStatusThread, nullptr);
        for (size_t i = 1; i < traced.size(); ++i)
            EXPECT_FALSE(asked(traced[i], 200)) << "device " << kDevices - 5 + static_cast<int>(i);
        for (const PrinterInfo& row : *dialog->m_pListItems)
            EXPECT_EQ(row.statuscode, 4) << "a stopped refresh hands nothing over";
    }},
         false);
}

// ---------------------------------------------------------------------------
// Deleting

TEST_F(UpdateMode, DeletingRowsTwoAndFiveMovesTheCurrentRowUpByTwoAndLeavesTheFileAlone)
{
    PrinterInfoList stored;
    for (int i = 0; i < 10; ++i) {
        wchar_t name[16];
        swprintf(name, 16, L"Dev %d", i);
        wchar_t mac[16];
        swprintf(mac, 16, L"02ABCD0047%02d", 20 + i);
        stored.push_back(UpdateStoredDevice("10.77.9." + std::to_string(10 + i), name, mac, L"Hall"));
    }
    scout_test::WriteStoredList(StoredFile(), stored);
    const auto before = std::filesystem::last_write_time(StoredFile());
    const size_t bytes = std::filesystem::file_size(StoredFile());
    std::vector<MessageBoxRecord> boxes;
    SetMessageBoxResponder([&](const MessageBoxRecord& box) {
        boxes.push_back(box);
        return IDYES;
    });
    auto dialog = Make(nullptr);
    Show(*dialog, {[&] {
        FinishRefresh(*dialog);
        ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 10);
        EXPECT_EQ(dialog->m_listCtrl.GetColumnWidth(4), 143 - 17) << "ten rows narrow the last column";
        // Nothing chosen.
        dialog->m_listCtrl.m_selectedRows.clear();
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9002, BN_CLICKED), 0);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, L"Do you want to delete selected device(s)?");
        EXPECT_EQ(boxes[0].caption, L"Delete Device - ORRIN");
        EXPECT_EQ(boxes[1].text, L"Please select device.");
        EXPECT_EQ(dialog->m_listCtrl.GetItemCount(), 10);
        boxes.clear();

        // Rows 2 and 5 chosen, the current row 6 below both.
        dialog->m_listCtrl.m_selectedRows = {{2, 2}, {5, 5}};
        dialog->m_listCtrl.m_nCheckedCount = 2;
        dialog->m_listCtrl.SetCurSel(6);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9002, BN_CLICKED), 0);
        ASSERT_EQ(boxes.size(), 1u);
        ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 8);
        const wchar_t* left[] = {L"Dev 0", L"Dev 1", L"Dev 3", L"Dev 4", L"Dev 6", L"Dev 7", L"Dev 8", L"Dev 9"};
        for (int row = 0; row < 8; ++row) {
            EXPECT_EQ(RowText(*dialog, row, 2), left[row]);
            EXPECT_EQ((*dialog->m_pListItems)[static_cast<size_t>(row)].devicename, left[row]);
            EXPECT_EQ(dialog->m_listCtrl.GetSelectedName(row), left[row]) << row;
        }
        EXPECT_EQ(dialog->m_listCtrl.GetCurSel(), 4) << "the current row keeps its device";
        EXPECT_EQ(dialog->m_printerList.size(), 8u);
        EXPECT_EQ(dialog->m_listCtrl.GetColumnWidth(4), 143) << "fewer than ten rows: laid out again";
        EXPECT_TRUE(dialog->m_listCtrl.m_selectedRows.empty());
        EXPECT_EQ(dialog->m_listCtrl.m_nCheckedCount, 0);
        // The caller's document holds the rows left; the file is untouched.
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(scout_test::ParseDeviceList(static_cast<const wchar_t*>(out)).entries.size(), 8u);
        EXPECT_EQ(std::filesystem::last_write_time(StoredFile()), before);
        EXPECT_EQ(std::filesystem::file_size(StoredFile()), bytes);
    }});
    // Cancel does not store either.
    EXPECT_EQ(scout_test::ReadStoredList(StoredFile()).entries.size(), 10u);
}

TEST_F(UpdateMode, DeletingWhileARefreshHoldsTheListsTellsTheHostToWait)
{
    scout_test::WriteStoredList(StoredFile(), {UpdateStoredDevice(SilentHost(), L"Quiet", L"02ABCD004731", L"A")});
    UpdateHandler handler;
    auto dialog = Make(&handler);
    Show(*dialog, {[&] {
        ASSERT_EQ(dialog->m_bStatusThreadRunning, 1);
        // Another dialog of the same program holds the lists.
        std::atomic<bool> held{false};
        std::atomic<bool> release{false};
        const HANDLE mutex = dialog->m_pAppMutex;
        std::thread holder([&] {
            WaitForSingleObject(mutex, 0);
            held = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ReleaseMutex(mutex);
        });
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        dialog->m_listCtrl.m_selectedRows = {{0, 0}};
        // The 200 ms wait runs on virtual time.
        std::atomic<bool> answered{false};
        std::thread ticker([&] {
            while (!answered) {
                clock.Advance(5);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9002, BN_CLICKED), 0);
        answered = true;
        ticker.join();
        release = true;
        holder.join();
        const std::vector<std::wstring> events = handler.Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), L"deletebtn.event");
        EXPECT_EQ(std::count(events.begin(), events.end(), L"deletebtn.onclick"), 0);
        EXPECT_EQ(dialog->m_listCtrl.GetItemCount(), 1);
    }});
}

TEST_F(UpdateMode, ARefreshChoosesTheStoredSelectionAgainAndNeverWritesTheCallersDocument)
{
    scout_test::WriteStoredList(StoredFile(),
                                {UpdateStoredDevice("10.77.9.70", L"Chosen", L"02ABCD004770", L"Hall"),
                                 UpdateStoredDevice("10.77.9.71", L"Other", L"02ABCD004771", L"Hall")},
                                L"10.77.9.70");
    SetMessageBoxResponder([](const MessageBoxRecord&) { return IDYES; });
    auto dialog = Make(nullptr);
    Show(*dialog, {[&] {
        FinishRefresh(*dialog);
        ASSERT_EQ(RowText(*dialog, 0, 2), L"Chosen");
        EXPECT_EQ(dialog->m_strSelectedAddress, L"10.77.9.70");
        // With no row chosen, a refresh chooses the stored selected device
        // again, and the caller's document stays as it is; the library's
        // first refresh also makes it the current row, later ones do not.
        for (bool first : {true, false}) {
            SCOPED_TRACE(first);
            dialog->m_listCtrl.SetFocusItem(-1);
            dialog->m_listCtrl.SetCurSel(-1);
            CBrisk2_SearcherDlg::s_bFirstStatusRefresh = first;
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9015, BN_CLICKED), 0);
            FinishRefresh(*dialog);
            EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), 0);
            EXPECT_EQ(dialog->m_listCtrl.GetSelectedAddress(-1), L"10.77.9.70");
            EXPECT_EQ(dialog->m_listCtrl.GetCurSel(), first ? 0 : -1);
            EXPECT_FALSE(CBrisk2_SearcherDlg::s_bFirstStatusRefresh);
            EXPECT_EQ(out, nullptr);
        }
        // Deleting it.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9002, BN_CLICKED), 0);
        ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 1);
        EXPECT_TRUE(dialog->m_strSelectedAddress.IsEmpty()) << "the next OK stores no selection";
        EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), -1);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9015, BN_CLICKED), 0);
        FinishRefresh(*dialog);
        // The refresh looked the stored selection up for itself.
        ASSERT_NE(out, nullptr);
        const scout_test::DeviceListDocument document = scout_test::ParseDeviceList(static_cast<const wchar_t*>(out));
        ASSERT_EQ(document.entries.size(), 1u);
        EXPECT_EQ(document.entries[0].element, "device");
        EXPECT_EQ(document.entries[0].text.at("devicename"), "Other");
        EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), -1);
    }});
}

// The stored list's selected device as a host stored it: without its MAC address.
PrinterInfo SelectionWithoutMac(const std::string& address)
{
    PrinterInfo selected;
    selected.devicename = L"Chosen";
    selected.ipaddress = CString(address.c_str());
    selected.iotype = L"Network";
    return selected;
}

TEST_F(UpdateMode, TheStoredSelectionWithoutAMacIsAskedBesideTheWindowAndChosenByItsAnswer)
{
    // The printer at the selected address gives the MAC address that the
    // other device holds: the selection follows the answer there, not the
    // address.
    const std::string quiet = SilentHost();
    const std::string here = StartPrinter("02:ab:cd:00:47:90", "Here", "Room 3");
    const PrinterInfoList stored = {UpdateStoredDevice(quiet, L"Moved", L"02ABCD004790", L"Hall"),
                                    UpdateStoredDevice(here, L"Here", L"02ABCD004791", L"Room 3")};
    scout_test::WriteStoredList(StoredFile(), stored, SelectionWithoutMac(here));
    auto settle = [&](CBrisk2_SearcherDlg& dialog) {
        for (int step = 0; step < 100000 && dialog.m_pSelectionMac; ++step) {
            ProcessPendingMessages();
            if (dialog.m_pSelectionMac) {
                clock.AwaitTimedWaiters(1, 10);
                clock.Advance(10);
            }
        }
        ASSERT_EQ(dialog.m_pSelectionMac, nullptr);
    };
    // Should the dialog's thread ask, time moves on after a while (so that
    // the test ends and tells it).
    std::atomic<bool> closed{false};
    std::thread watchdog([&] {
        for (int i = 0; !closed; ++i) {
            if (i >= 2000)
                clock.Advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(i >= 2000 ? 1 : 10));
        }
    });
    auto dialog = Make(nullptr);
    Show(*dialog, {[&] {
        FinishRefresh(*dialog);
        // With no row chosen, a refresh chooses the stored selected device.
        dialog->m_listCtrl.SetFocusItem(-1);
        dialog->m_listCtrl.SetCurSel(-1);
        CBrisk2_SearcherDlg::s_bFirstStatusRefresh = false;
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9015, BN_CLICKED), 0);
        FinishRefresh(*dialog);
        settle(*dialog);
        const int moved = RowText(*dialog, 0, 2) == L"Moved" ? 0 : 1;
        ASSERT_EQ(RowText(*dialog, moved, 2), L"Moved");
        EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), moved);
        EXPECT_EQ(dialog->m_listCtrl.GetCurSel(), -1);

        // A selected device that does not answer: the refresh ends with the
        // question still asked and the window free; the device is chosen by
        // its address once its time-out has passed (and made the current
        // row on the library's first refresh).
        scout_test::WriteStoredList(StoredFile(), stored, SelectionWithoutMac(quiet));
        dialog->m_listCtrl.SetFocusItem(-1);
        dialog->m_listCtrl.SetCurSel(-1);
        CBrisk2_SearcherDlg::s_bFirstStatusRefresh = true;
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(9015, BN_CLICKED), 0);
        FinishRefresh(*dialog);
        const ULONGLONG ended = clock.Tick();
        ASSERT_NE(dialog->m_pSelectionMac, nullptr);
        EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), -1);
        settle(*dialog);
        EXPECT_GT(clock.Tick(), ended);
        EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), moved);
        EXPECT_EQ(dialog->m_listCtrl.GetCurSel(), moved);
        EXPECT_FALSE(CBrisk2_SearcherDlg::s_bFirstStatusRefresh);
    }});
    closed = true;
    watchdog.join();
}

// ---------------------------------------------------------------------------
// Confirming one device

TEST_F(UpdateMode, OkStoresTheListWithTheChosenDeviceAndTellsTheHostWhileTheDialogGoesOn)
{
    const std::string first = StartPrinter("02:ab:cd:00:47:41", "First", "Room 1");
    const std::string second = StartPrinter("02:ab:cd:00:47:42", "Second", "Room 2");
    scout_test::WriteStoredList(StoredFile(), {UpdateStoredDevice(first, L"First", L"02ABCD004741", L"Room 1"),
                                               UpdateStoredDevice(second, L"Second", L"02ABCD004742", L"Room 2")});
    UpdateHandler handler;
    UpdateDialog* shown = nullptr;
    int ticksDuringNotice = 0;
    int paintsDuringNotice = 0;
    bool buttonsOff = false;
    // The host's handler takes two seconds while the dialog goes on. Each
    // step lets the dialog's thread take the tick it made due (up to a second
    // of real time, so a loaded machine's slow turn costs no tick; a dialog
    // that waits for the handler ticks at none of them).
    handler.onSelect = [&] {
        const int ticks = shown->busyTicks;
        const int paints = shown->paints;
        buttonsOff = !shown->GetDlgItem(1010)->IsWindowEnabled() && !shown->GetDlgItem(1012)->IsWindowEnabled();
        for (int step = 0; step < 20; ++step) {
            const int before = shown->busyTicks;
            Sleep(100);
            for (int wait = 0; wait < 200 && shown->busyTicks == before; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ticksDuringNotice = shown->busyTicks - ticks;
        paintsDuringNotice = shown->paints - paints;
    };
    auto dialog = Make(&handler);
    shown = dialog.get();
    const INT_PTR result = Show(*dialog,
                                {[&] {
                                     FinishRefresh(*dialog);
                                     ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 2);
                                     // Enter does not close the dialog.
                                     dialog->SendMessage(WM_COMMAND, IDOK, 0);
                                     EXPECT_TRUE(::IsWindow(dialog->m_hWnd));
                                     EXPECT_FALSE(dialog->m_bOkConfirmed);
                                     // The second row chosen by a click.
                                     CRect row;
                                     dialog->m_listCtrl.GetItemRect(1, &row, LVIR_BOUNDS);
                                     Click(dialog->m_listCtrl.m_hWnd, row.CenterPoint());
                                 },
                                 [&] {
                                     EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), 1);
                                     EXPECT_TRUE(dialog->GetDlgItem(1010)->IsWindowEnabled());
                                     RunClock();
                                     dialog->PostMessage(WM_COMMAND, MAKEWPARAM(1010, BN_CLICKED), 0);
                                 }},
                                false);
    StopClock();
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(dialog->m_bOkConfirmed);
    EXPECT_TRUE(buttonsOff);
    EXPECT_GE(ticksDuringNotice, 10) << "the busy timer ticks while the host's handler runs";
    EXPECT_GE(paintsDuringNotice, 1);
    // The host saw the chosen device's document with the event.
    EXPECT_EQ(scout_test::ParseDeviceList(handler.chosen).entries.size(), 1u);
    // The caller's document: the chosen device alone.
    ASSERT_NE(out, nullptr);
    const scout_test::DeviceListDocument answer = scout_test::ParseDeviceList(static_cast<const wchar_t*>(out));
    ASSERT_EQ(answer.entries.size(), 1u);
    EXPECT_EQ(answer.entries[0].text.at("ipaddress"), second);
    // The stored list: both devices and the chosen one as selecteddevice.
    scout_test::DeviceListDocument file = scout_test::ReadStoredList(StoredFile());
    ASSERT_EQ(file.entries.size(), 3u);
    EXPECT_EQ(file.entries[2].element, "selecteddevice");
    EXPECT_EQ(file.entries[2].text["ipaddress"], second);
    EXPECT_EQ(file.entries[2].text["location"], "Room 2");
}

TEST_F(UpdateMode, OkWithNoRowChosenStoresEveryRowAndReturnsAnEmptyList)
{
    scout_test::WriteStoredList(StoredFile(), {UpdateStoredDevice("10.77.9.50", L"A", L"02ABCD004751", L"Hall"),
                                               UpdateStoredDevice("10.77.9.51", L"B", L"02ABCD004752", L"Hall")});
    UpdateHandler handler;
    auto dialog = Make(&handler);
    const INT_PTR result = Show(*dialog, {[&] {
        FinishRefresh(*dialog);
        EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), -1);
        dialog->PostMessage(WM_COMMAND, MAKEWPARAM(1010, BN_CLICKED), 0);
    }},
                                false);
    EXPECT_EQ(result, IDOK);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(scout_test::ParseDeviceList(static_cast<const wchar_t*>(out)).entries.empty());
    scout_test::DeviceListDocument file = scout_test::ReadStoredList(StoredFile());
    ASSERT_EQ(file.entries.size(), 2u);
    EXPECT_EQ(file.entries[1].element, "device");
}

TEST_F(UpdateMode, AStoredListBeyondTheBoundShowsNoRowsAndOkLeavesItsFileAlone)
{
    scout_test::WriteStoredList(StoredFile(), {UpdateStoredDevice("10.77.9.52", L"A", L"02ABCD004753", L"Hall")});
    std::filesystem::resize_file(StoredFile(), kMaxXmlFileBytes + 1u);
    const auto written = std::filesystem::last_write_time(StoredFile());
    UpdateHandler handler;
    auto dialog = Make(&handler);
    const INT_PTR result = Show(*dialog, {[&] {
        FinishRefresh(*dialog);
        EXPECT_EQ(dialog->m_listCtrl.GetItemCount(), 0);
        dialog->PostMessage(WM_COMMAND, MAKEWPARAM(1010, BN_CLICKED), 0);
    }},
                                false);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(std::filesystem::file_size(StoredFile()), kMaxXmlFileBytes + 1u);
    EXPECT_EQ(std::filesystem::last_write_time(StoredFile()), written);
}

// ---------------------------------------------------------------------------
// Adding through the nested search dialog

TEST_F(UpdateMode, AddTakesTheNestedSearchsPrintersSelectsTheUsbPrinterAndOkStoresThem)
{
    // A stored USB printer (on no port now) and a network printer.
    PrinterInfo shelf;
    shelf.ipaddress = shelf.port = L"USB007";
    shelf.devicename = L"Shelf";
    shelf.productname = shelf.modelname = L"Halvern MF-7";
    shelf.iotype = L"Local";
    // Six more, so that the two added pass nine rows.
    PrinterInfoList stored = {shelf, UpdateStoredDevice("10.77.9.60", L"Stored", L"02ABCD004760", L"Hall")};
    for (int i = 0; i < 6; ++i) {
        wchar_t mac[16];
        swprintf(mac, 16, L"02ABCD0047%02d", 30 + i);
        stored.push_back(UpdateStoredDevice("10.77.9." + std::to_string(30 + i), L"More", mac, L"Hall"));
    }
    scout_test::WriteStoredList(StoredFile(), stored);
    UpdateHandler handler;
    auto dialog = Make(&handler);
    std::wstring nestedOption;
    const INT_PTR result =
        Show(*dialog,
             {[&] {
                  FinishRefresh(*dialog);
                  EXPECT_EQ(dialog->m_listCtrl.GetColumnWidth(4), 143);
                  dialog->m_listCtrl.m_selectedRows.clear();
                  dialog->m_listCtrl.m_nSelectedIndex = -1;
                  dialog->PostMessage(WM_COMMAND, MAKEWPARAM(1015, BN_CLICKED), 0);
              },
              [&] {
                  // The nested search dialog, which searched as it opened,
                  // finds a network printer and a USB printer.
                  PrinterInfo network = UpdateStoredDevice("10.77.9.61", L"Found", L"02ABCD004761", L"Lab");
                  network.column1 = network.productname;
                  network.column2 = network.devicename;
                  network.column3 = network.ipaddress;
                  PrinterInfo usb;
                  usb.ipaddress = usb.port = usb.column3 = L"USB001";
                  usb.devicename = usb.column2 = L"Desk";
                  usb.iotype = L"Local";
                  AnswerNestedSearch(*dialog, {network, usb}, &nestedOption);
              },
              [&] {
                  // The new USB printer on top, chosen; the network one last.
                  ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 10);
                  const wchar_t* names[] = {L"Desk", L"Shelf", L"Stored", L"More", L"More",
                                            L"More", L"More",  L"More",   L"More", L"Found"};
                  for (int row = 0; row < 10; ++row)
                      EXPECT_EQ(RowText(*dialog, row, 2), names[row]) << row;
                  EXPECT_EQ(RowText(*dialog, 0, 3), L"USB001");
                  EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), 0);
                  EXPECT_EQ(dialog->m_printerList.size(), 10u);
                  EXPECT_EQ(dialog->m_listCtrl.GetColumnWidth(4), 143 - 17) << "laid out again over nine rows";
                  // The caller's document: every row.
                  ASSERT_NE(out, nullptr);
                  EXPECT_EQ(scout_test::ParseDeviceList(static_cast<const wchar_t*>(out)).entries.size(), 10u);
                  ASSERT_FALSE(handler.parents.empty());
                  EXPECT_EQ(handler.parents.back(), dialog->m_hWnd);
                  EXPECT_EQ(handler.parents.size(), 3u) << "this dialog, the nested one, this one again";
                  // The file is not written before OK.
                  EXPECT_EQ(scout_test::ReadStoredList(StoredFile()).entries.size(), 8u);
                  dialog->PostMessage(WM_COMMAND, MAKEWPARAM(1010, BN_CLICKED), 0);
              }},
             false);
    // OK: the stored file, read back with libxml2, holds every row and the
    // chosen USB printer as its selection; the caller gets that printer alone.
    EXPECT_EQ(result, IDOK);
    const scout_test::DeviceListDocument file = scout_test::ReadStoredList(StoredFile());
    ASSERT_EQ(file.entries.size(), 11u);
    const char* kept[] = {"Desk", "Shelf", "Stored", "More", "More", "More", "More", "More", "More", "Found", "Desk"};
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(file.entries[i].element, i < 10 ? "device" : "selecteddevice") << i;
        EXPECT_EQ(file.entries[i].text.at("devicename"), kept[i]) << i;
    }
    EXPECT_EQ(file.entries[10].text.at("ipaddress"), "USB001");
    ASSERT_NE(out, nullptr);
    const scout_test::DeviceListDocument chosen = scout_test::ParseDeviceList(static_cast<const wchar_t*>(out));
    ASSERT_EQ(chosen.entries.size(), 1u);
    EXPECT_EQ(chosen.entries[0].text.at("ipaddress"), "USB001");
    // The nested dialog's options, read with libxml2: the nine settings,
    // no application name, and the rows as device entries.
    const scout_test::DeviceListDocument option = scout_test::ParseDeviceList(nestedOption);
    ASSERT_TRUE(option.parsed);
    EXPECT_EQ(option.root, "option");
    std::vector<std::string> settings;
    for (const scout_test::DeviceEntry& entry : option.entries)
        settings.push_back(entry.element);
    EXPECT_EQ(settings,
              (std::vector<std::string>{"basiccolumn", "dialogmode", "snmp_community_key", "iotype", "searchusbscanner",
                                        "mui_filename", "vendor", "xmldevicepath", "iprangepath", "devicelist"}));
    ASSERT_EQ(option.entries.size(), 10u);
    EXPECT_EQ(option.entries[0].content, "3");
    EXPECT_EQ(option.entries[1].content, "1");
    EXPECT_EQ(option.entries[6].content, "Halvern");
    const size_t from = nestedOption.find(L"<devicelist");
    const size_t to = nestedOption.find(L"</devicelist>");
    ASSERT_NE(from, std::wstring::npos);
    ASSERT_NE(to, std::wstring::npos);
    const scout_test::DeviceListDocument devices =
        scout_test::ParseDeviceList(nestedOption.substr(from, to + 13 - from));
    EXPECT_EQ(devices.attributes.at("version"), "1.0.1");
    ASSERT_EQ(devices.entries.size(), 8u);
    const std::vector<std::string> children = {
        "devicename", "modelname", "location",    "ipaddress",         "status",       "macaddress",
        "deviceid",   "ext",       "ipv6address", "systemdescription", "serialnumber", "column1",
        "column2",    "column3",   "column4",     "column5",           "iotype"};
    for (const scout_test::DeviceEntry& device : devices.entries)
        EXPECT_EQ(device.children, children);
    // The rows in their order; a USB printer's first column stays empty.
    EXPECT_EQ(devices.entries[0].text.at("devicename"), "Shelf");
    EXPECT_EQ(devices.entries[0].text.at("column1"), "");
    EXPECT_EQ(devices.entries[0].text.at("column3"), "USB007");
    EXPECT_EQ(devices.entries[1].text.at("devicename"), "Stored");
    EXPECT_EQ(devices.entries[1].text.at("column1"), "Halvern LX-4200");
    EXPECT_EQ(scout_test::Narrow(nestedOption).find("appname"), std::string::npos);
}

TEST_F(UpdateMode, AddOfNetworkPrintersOnlySelectsTheLastRow)
{
    scout_test::WriteStoredList(StoredFile(), {UpdateStoredDevice("10.77.9.62", L"Stored", L"02ABCD004762", L"Hall")});
    UpdateHandler handler;
    auto dialog = Make(&handler);
    std::wstring nestedOption;
    Show(*dialog, {[&] {
                       FinishRefresh(*dialog);
                       dialog->m_listCtrl.m_selectedRows.clear();
                       dialog->m_listCtrl.m_nSelectedIndex = -1;
                       dialog->PostMessage(WM_COMMAND, MAKEWPARAM(1015, BN_CLICKED), 0);
                   },
                   [&] {
                       PrinterInfo found[2] = {UpdateStoredDevice("10.77.9.63", L"First", L"02ABCD004763", L"Lab"),
                                               UpdateStoredDevice("10.77.9.64", L"Second", L"02ABCD004764", L"Lab")};
                       for (PrinterInfo& record : found) {
                           record.column2 = record.devicename;
                           record.column3 = record.ipaddress;
                       }
                       AnswerNestedSearch(*dialog, {found[0], found[1]}, &nestedOption);
                   },
                   [&] {
                       // Appended after the stored one; the last row is chosen.
                       ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 3);
                       EXPECT_EQ(RowText(*dialog, 0, 2), L"Stored");
                       EXPECT_EQ(dialog->m_listCtrl.GetSelectedIndex(), 2);
                       EXPECT_EQ(dialog->m_listCtrl.GetSelectedAddress(-1), RowText(*dialog, 2, 3).c_str());
                   }});
}

TEST_F(UpdateMode, AddDuringARefreshStopsItFirstAndACancelledSearchChangesNothing)
{
    scout_test::WriteStoredList(StoredFile(), {UpdateStoredDevice(SilentHost(), L"Quiet", L"02ABCD004765", L"Hall")});
    UpdateHandler handler;
    auto dialog = Make(&handler);
    Show(*dialog, {[&] {
                       ASSERT_EQ(dialog->m_bStatusThreadRunning, 1);
                       dialog->PostMessage(WM_COMMAND, MAKEWPARAM(1015, BN_CLICKED), 0);
                   },
                   [&] {
                       // The refresh ended before the nested dialog opened.
                       EXPECT_EQ(dialog->m_hStatusThread, nullptr);
                       EXPECT_EQ(dialog->m_bStatusThreadRunning, 0);
                       EXPECT_FALSE(dialog->m_bStopStatusThreads);
                       EXPECT_FALSE(dialog->m_bShowRefreshIndicator);
                       CWnd* nested = CWnd::FromHandlePermanent(GetActiveWindow());
                       ASSERT_NE(nested, nullptr);
                       ASSERT_NE(nested, dialog.get());
                       // The nested dialog's own search ends first: its worker waits on
                       // the test's clock, which nobody moves while the dialog closes.
                       auto* searcher = dynamic_cast<CBrisk2_SearcherDlg*>(nested);
                       ASSERT_NE(searcher, nullptr);
                       for (int step = 0; step < 6000 && searcher->m_bSearchRunning; ++step) {
                           clock.Advance(10);
                           ProcessPendingMessages();
                           std::this_thread::sleep_for(std::chrono::milliseconds(1));
                       }
                       nested->SendMessage(WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
                   },
                   [&] {
                       EXPECT_EQ(dialog->m_listCtrl.GetItemCount(), 1);
                       EXPECT_EQ(out, nullptr) << "the caller's document is not written";
                       EXPECT_EQ(handler.parents.size(), 2u) << "this dialog, the nested one";
                   }});
}

// ---------------------------------------------------------------------------
// The look

TEST_F(UpdateMode, LayoutCaptionColumnsAndTheNarrowingAtTenRows)
{
    // A host that gives the dialog a thicker frame: the window grows by
    // what its client area lost, and stays centred by the same offsets.
    int grownClient = 0;
    {
        UpdateHandler thick;
        thick.thickFrame = true;
        auto dialog = Make(&thick);
        Show(*dialog, {[&] {
            FinishRefresh(*dialog);
            CRect window;
            dialog->GetWindowRect(&window);
            CRect client;
            dialog->GetClientRect(&client);
            EXPECT_EQ(window.left, 1024 / 2 - 354);
            EXPECT_EQ(window.top, 768 / 2 - 223);
            EXPECT_EQ(window.Width(), 709);
            EXPECT_GT(window.Height(), 473);
            grownClient = client.Height();
        }});
    }
    UpdateHandler handler;
    auto dialog = Make(&handler);
    Show(*dialog, {[&] {
        FinishRefresh(*dialog);
        CRect window;
        dialog->GetWindowRect(&window);
        EXPECT_EQ(window.left, 1024 / 2 - 354);
        EXPECT_EQ(window.top, 768 / 2 - 223);
        EXPECT_EQ(window.Width(), 709);
        EXPECT_EQ(window.Height(), 473) << "the host's window style adds nothing here";
        CRect client;
        dialog->GetClientRect(&client);
        EXPECT_EQ(grownClient, client.Height()) << "the thicker frame's window keeps the client area";
        EXPECT_EQ(UpdateWindowText(dialog.get()), L"Available Scanner - ORRIN");
        struct Place {
            int id;
            CRect rect;
        };
        for (const Place& place :
             {Place{1010, {519, 403, 601, 430}}, Place{1012, {606, 403, 688, 430}}, Place{1015, {519, 27, 601, 54}},
              Place{9002, {606, 27, 688, 54}}, Place{9015, {432, 27, 514, 54}}, Place{1111, {15, 92, 688, 384}}}) {
            SCOPED_TRACE(place.id);
            EXPECT_EQ(UpdateControlRect(*dialog, place.id), place.rect);
            EXPECT_TRUE(dialog->GetDlgItem(place.id)->IsWindowVisible());
        }
        for (int id : {1007, 9006, 9005, 1014, 1008, 9001})
            EXPECT_FALSE(dialog->GetDlgItem(id)->IsWindowVisible()) << id;
        const int widths[] = {45, 190, 150, 140, 143};
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(dialog->m_listCtrl.GetColumnWidth(column), widths[column]) << column;
        EXPECT_FALSE(dialog->m_listCtrl.GetExtendedStyle() & LVS_EX_CHECKBOXES);
        for (int rows : {9, 10}) {
            while (dialog->m_listCtrl.GetItemCount() < rows) {
                PrinterInfo record = Record(dialog->m_listCtrl.GetItemCount());
                int index = -1;
                dialog->InputPrinterInfo(&record, &index, 1, 0, 0);
            }
            dialog->AdjustListLayout();
            EXPECT_EQ(dialog->m_listCtrl.GetColumnWidth(4), rows == 10 ? 143 - 17 : 143) << rows;
        }
        // The caption option's fixed texts and what each becomes.
        struct Caption {
            const wchar_t* option;
            const wchar_t* app;
            const wchar_t* shown;
        };
        for (const Caption& caption :
             {Caption{L"Select Scan", L"ORRIN", L"Select Scanner - ORRIN"},
              Caption{L"Select Scanner", L"", L"Select Scanner"}, Caption{L"Select Fax", L"", L"Select Fax"},
              Caption{L"Available Fax", L"ORRIN", L"Available Fax - ORRIN"},
              Caption{L"Available Scanner", L"", L"Available Scanner"},
              Caption{L"Available Printer", L"", L"Available Printer"},
              Caption{L"Select Printer", L"", L"Select Printer"}, Caption{L"available scan", L"", L"Select Printer"},
              Caption{L"", L"ORRIN", L"Select Printer - ORRIN"}}) {
            dialog->m_strDialogCaption = caption.option;
            dialog->m_strAppName = caption.app;
            dialog->InitDialogTexts();
            EXPECT_EQ(UpdateWindowText(dialog.get()), caption.shown) << caption.option;
        }
    }});
}

// ---------------------------------------------------------------------------
// Pictures

// While the status is checked (the banner's text and a frame of its
// animation), after the refresh with the chosen row and an offline mark, and
// while the host is told of the confirmed device (its own banner text, every
// button off); right to left too.
TEST_F(UpdateMode, PicturesWhileCheckingAfterTheRefreshAndWhileUpdating)
{
    const std::string printer = StartPrinter("02:ab:cd:00:47:81", "Front desk", "Room 4");
    struct Look {
        bool testFont;
        const char* language;
        const char* checking;
        const char* refreshed;
        const char* updating;
    };
    for (const Look& look : {Look{true, "EN", "update_mode_checking", "update_mode_refreshed", "update_mode_updating"},
                             Look{false, "EN", "update_mode_checking_dejavu", "update_mode_refreshed_dejavu",
                                  "update_mode_updating_dejavu"},
                             Look{true, "HB", "update_mode_checking_rtl", "update_mode_refreshed_rtl", nullptr}}) {
        SCOPED_TRACE(look.checking);
        UseTestFontForAllFaces(look.testFont);
        // The stored texts are those the printer reports: the picture while
        // checking is the same before and after its answer.
        PrinterInfo front = UpdateStoredDevice(printer, L"Front desk", L"02ABCD004781", L"Room 4");
        front.productname = L"Halvern LX-4200";
        scout_test::WriteStoredList(
            StoredFile(), {front, UpdateStoredDevice("10.77.9.81", L"Back office", L"02ABCD004782", L"Room 9")},
            CString(printer.c_str()).GetString());
        UpdateHandler handler;
        auto dialog =
            Make(&handler, L"<option><dialogmode>5</dialogmode><appname>ORRIN</appname></option>", look.language);
        auto picture = [&](const char* name) {
            dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            CRect client;
            dialog->GetClientRect(&client);
            if (look.testFont)
                ExpectGolden(dialog->m_hWnd, TESSEL_GOLDEN_DIR, name, client);
            else
                ExpectGolden(dialog->m_hWnd, TESSEL_GOLDEN_DIR, name, client, 48,
                             client.Width() * client.Height() / 100);
            if (!look.testFont)
                EXPECT_TRUE(TextsFit(dialog->m_hWnd)) << name;
        };
        // The host takes its time with the confirmed device until the
        // dialog has shown how it waits.
        std::atomic<bool> updatingShown{false};
        std::wstring bannerWhileUpdating;
        dialog->onNoticeTick = [&] {
            dialog->m_nAnimFrame = 3;
            picture(look.updating);
            bannerWhileUpdating = dialog->m_strBannerText.GetString();
            for (int id : {1010, 1012, 1015, 9002, 9015})
                EXPECT_FALSE(dialog->GetDlgItem(id)->IsWindowEnabled()) << id;
            // The confirmed device's row stays chosen meanwhile.
            EXPECT_TRUE(dialog->m_listCtrl.GetCheck(0));
            updatingShown = true;
        };
        handler.onSelect = [&] {
            for (int step = 0; step < 1000 && !updatingShown; ++step)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        const INT_PTR result = Show(*dialog, {[&] {
            ASSERT_EQ(dialog->m_bStatusThreadRunning, 1);
            dialog->m_nAnimFrame = 3;
            picture(look.checking);
            FinishRefresh(*dialog, 100);
            ASSERT_EQ((*dialog->m_pListItems)[1].statuscode, 1);
            picture(look.refreshed);
            if (look.updating) {
                RunClock();
                dialog->PostMessage(WM_COMMAND, MAKEWPARAM(1010, BN_CLICKED), 0);
            } else {
                dialog->PostMessage(WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
            }
        }},
                                    false);
        StopClock();
        EXPECT_EQ(result, look.updating ? IDOK : IDCANCEL);
        if (look.updating) {
            EXPECT_TRUE(updatingShown);
            EXPECT_EQ(bannerWhileUpdating, L"Updating...");
        }
    }
    UseTestFontForAllFaces(true);
}

}  // namespace
