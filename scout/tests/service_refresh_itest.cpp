// The headless status refresh of a stored list (the work of
// RefreshDeviceList) against printers in test hosts of the test's own network
// and on a simulated USB bus: who is still there, who was replaced, and what
// the rewritten list holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/StillImageScanners.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TestNetwork.h"
#include "sim/model/PrinterUsbFace.h"
#include "support/ScoutDlgHost.h"
#include "support/StoredListFile.h"
#include "tessel/usbbus.h"

namespace scout_test {
namespace {

using tessel::harness::ChildProcess;
using tessel::harness::TestHost;
using tessel::harness::TestNetwork;
using tessel::sim::PrinterModel;
using tessel::sim::PrinterUsbFace;

// The application name decides the stored list's folder, the ORRIN folder that StoredFile names.
const wchar_t kOption[] = L"<option><appname>ORRIN</appname></option>";

// A network record as the tests store it, with mode 1 and a fixed model name; callers pass the MAC
// as 12 upper-case hex digits without separators, e.g. "02ABCD000201" for the simulator's
// "02:ab:cd:00:02:01".
PrinterInfo Stored(const std::string& address, const wchar_t* name, const wchar_t* mac, const wchar_t* location)
{
    PrinterInfo record;
    record.ipaddress = CString(address.c_str());
    record.devicename = name;
    record.macaddress = mac;
    record.location = location;
    record.modelname = L"Halvern LX-4200";
    record.iotype = L"Network";
    record.mode = 1;
    return record;
}

// Each test gets a test network, simulator processes it owns and a USB bus with one root hub,
// installed as the platform's bus for the test's duration.
class StatusRefresh : public NetworkScoutDlgHost {
protected:
    void SetUp() override
    {
        NetworkScoutDlgHost::SetUp();
        // A skipped base setup leaves the bus uninstalled, and TearDown's removal then has nothing
        // to undo.
        if (IsSkipped())
            return;
        // Plug attaches printer faces to ports of this hub.
        hub = bus->AddRootHub(4);
        tessel::platform::usb::InstallBus(bus);
    }
    void TearDown() override
    {
        // The bus is removed before the base teardown so no later test sees this test's devices.
        tessel::platform::usb::InstallBus(nullptr);
        NetworkScoutDlgHost::TearDown();
    }

    // A printer in a test host of its own; its address.
    std::string StartPrinter(const std::string& mac, const std::string& name, const std::string& location)
    {
        std::string why;
        TestHost* host = network.AddHost(&why);
        EXPECT_NE(host, nullptr) << why;
        // The failed host is already recorded by the EXPECT; the empty address lets the test go on
        // and fail on its own checks.
        if (!host)
            return "";
        // The fixture owns the simulator processes, so each printer keeps answering until the
        // fixture is destroyed.
        sims.push_back(std::make_unique<ChildProcess>());
        // The simulator answers SNMP under the community "public" and reports the given MAC,
        // system name and location, which the refresh reads back.
        EXPECT_TRUE(tessel::harness::StartPrinterSim(
            *sims.back(), {"--snmp", "--community", "public", "--mac", mac, "--sys-name", name, "--location", location},
            host));
        return host->IPv4();
    }

    std::shared_ptr<PrinterUsbFace> Plug(BYTE port, const std::string& model, bool stillImage = false)
    {
        PrinterModel::Identity identity;
        identity.model = model;
        // The device ID text carries manufacturer, model and command set fields, each ended by a
        // semicolon.
        identity.deviceId = "MFG:Halvern;MDL:" + model + ";CMD:PJL;";
        PrinterUsbFace::Options options;
        // A still-image face is also enumerated as a scanner, as the USB test's single scanner
        // shows.
        options.stillImage = stillImage;
        auto face = std::make_shared<PrinterUsbFace>(std::make_shared<PrinterModel>(identity), options);
        // A node id of 0 counts as a failed plug.
        EXPECT_NE(bus->Plug(hub, port, face), 0u);
        return face;
    }

    // The stored list refreshed by the object RefreshDeviceList builds; the
    // records it wrote, by address.
    std::map<std::wstring, PrinterInfo> Refresh(const wchar_t* option = kOption)
    {
        HGLOBAL own = nullptr;
        std::map<std::wstring, PrinterInfo> refreshed;
        {
            // The language-code constructor with EN, the given option and no window, handler or
            // other inputs.
            CBrisk2_SearcherDlg searcher(nullptr, "EN", &own, nullptr, option, nullptr, nullptr);
            searcher.RefreshStoredList();
            EXPECT_EQ(searcher.GetResultCode(), 0);
            // After RefreshStoredList returns, the status thread has ended, so the records read
            // below are final.
            EXPECT_EQ(searcher.m_bStatusThreadRunning, 0);
            // Keyed by device name, so stored records need distinct names, and a record the
            // refresh renamed is found under its new name.
            for (const PrinterInfo& record : *searcher.m_pListItems)
                refreshed[record.devicename.GetString()] = record;
        }
        // Checked once the object is gone: the refresh hands no document to the caller's variable.
        EXPECT_EQ(own, nullptr);
        return refreshed;
    }

    std::string StoredFile() const { return dataFolder + "/Halvern/NOLT/ORRIN/devices.xml"; }

    TestNetwork network;
    std::vector<std::unique_ptr<ChildProcess>> sims;
    std::shared_ptr<tessel::platform::usb::Bus> bus = std::make_shared<tessel::platform::usb::Bus>();
    tessel::platform::usb::NodeId hub = 0;
};

// Four stored records cover the cases: the same MAC, a different MAC at a live address, no stored
// MAC, and an address where nothing answers.
TEST_F(StatusRefresh, NetworkDevicesAreTheSameWhileTheirMacAddressIs)
{
    const std::string same = StartPrinter("02:ab:cd:00:02:01", "Same", "Room 4");
    const std::string other = StartPrinter("02:ab:cd:00:02:02", "Other", "Room 5");
    const std::string unknown = StartPrinter("02:ab:cd:00:02:03", "Fresh", "Room 6");
    // No simulator is started at this address.
    const std::string absent = "10.77.0.250";
    // The last argument stores other's address as the selected device.
    WriteStoredList(StoredFile(),
                    {Stored(same, L"Same", L"02ABCD000201", L"Old room"),
                     Stored(other, L"Before", L"02ABCD0002FF", L"Kept"), Stored(unknown, L"Unknown", L"", L"Old room"),
                     Stored(absent, L"Gone", L"", L"Old room")},
                    CString(other.c_str()).GetString());

    std::map<std::wstring, PrinterInfo> refreshed = Refresh();
    ASSERT_EQ(refreshed.size(), 4u);
    // The same MAC address: the fresh record.
    EXPECT_EQ(refreshed[L"Same"].statuscode, 0);
    // The fresh location goes into both the location field and column4.
    EXPECT_EQ(refreshed[L"Same"].location, L"Room 4");
    EXPECT_EQ(refreshed[L"Same"].column4, L"Room 4");
    // Another printer at the address: the stored data stay.
    EXPECT_EQ(refreshed[L"Before"].statuscode, 1);
    EXPECT_EQ(refreshed[L"Before"].location, L"Kept");
    // No stored MAC address: whatever answers at the address counts.
    EXPECT_EQ(refreshed[L"Fresh"].statuscode, 0);
    EXPECT_EQ(refreshed[L"Fresh"].location, L"Room 6");
    EXPECT_EQ(refreshed[L"Fresh"].macaddress, L"02ABCD000203");
    // Nothing answers.
    EXPECT_EQ(refreshed[L"Gone"].statuscode, 1);
    EXPECT_EQ(refreshed[L"Gone"].location, L"Old room");

    // The file holds the refreshed records in their order, and the same selection.
    DeviceListDocument file = ReadStoredList(StoredFile());
    // Four device entries and one selecteddevice entry.
    ASSERT_EQ(file.entries.size(), 5u);
    EXPECT_EQ(file.entries[0].text["location"], "Room 4");
    EXPECT_EQ(file.entries[1].text["location"], "Kept");
    EXPECT_EQ(file.entries[2].text["devicename"], "Fresh");
    EXPECT_EQ(file.entries[3].text["devicename"], "Gone");
    EXPECT_EQ(file.entries[4].element, "selecteddevice");
    // The selection keeps the address stored for it.
    EXPECT_EQ(file.entries[4].text["ipaddress"], other);
    // Each device entry is written with 24 child elements.
    EXPECT_EQ(file.entries[0].children.size(), 24u);
}

// Stored USB records meet what the bus reports now: a record with the device path of the printer
// now at USB001 takes that printer's data, one whose device is gone is marked 1, and a scanner
// takes the current still-image name.
TEST_F(StatusRefresh, UsbPrintersAreWhatTheirPortHoldsNow)
{
    // MF-7 on port 1, LX-5 as a still-image device on port 3.
    Plug(1, "MF-7");
    Plug(3, "LX-5", true);
    // The device path and scanner as the searches report them now.
    HFWrapper wrapper;
    std::vector<HalvernFramework::Common::USB::SUSBDeviceInfo> usb;
    wrapper.SearchAllUSBPrinters(&usb);
    ASSERT_EQ(usb.size(), 2u);
    // The first printer the search reports is the one at USB001, whose device path the stored
    // record borrows.
    const PrinterInfo replacing = wrapper.GetPrinterInfo(usb[0]);
    ASSERT_EQ(replacing.port, L"USB001");
    std::vector<ScannerInfo> scanners;
    StillImageScanners::Enumerate(scanners);
    ASSERT_EQ(scanners.size(), 1u);
    const PrinterInfo scanner = CBrisk2_SearcherDlg::ScannerToPrinterInfo(scanners[0]);
    ASSERT_EQ(scanner.ipaddress.Find(L"Usbscan"), 0);

    // Stored as "Old LX" with the device path of the printer now at USB001.
    PrinterInfo replaced = Stored("USB001", L"Old LX", L"", L"");
    replaced.iotype = L"Local";
    replaced.port = L"USB001";
    replaced.devicepath = replacing.devicepath;
    PrinterInfo switchedOff = replaced;
    switchedOff.devicename = L"Off";
    // Port names follow the enumeration: the two printers are USB001 and USB002.
    switchedOff.ipaddress = L"USB009";
    switchedOff.port = L"USB009";
    // A device path that no plugged device has.
    switchedOff.devicepath = L"\\\\?\\usb#vid_3a5c&pid_0042#gone#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    // A scanner stored under an earlier still-image number.
    PrinterInfo earlierScanner = scanner;
    earlierScanner.ipaddress = L"Usbscan7";
    earlierScanner.port = L"\\\\.\\Usbscan7";
    earlierScanner.location = L"stored";
    WriteStoredList(StoredFile(), {replaced, switchedOff, earlierScanner});

    std::map<std::wstring, PrinterInfo> refreshed = Refresh();
    ASSERT_EQ(refreshed.size(), 3u) << "by name: the replaced printer reads MF-7 now";
    EXPECT_EQ(refreshed[L"MF-7"].statuscode, 0);
    EXPECT_EQ(refreshed[L"MF-7"].modelname, L"MF-7");
    EXPECT_EQ(refreshed[L"MF-7"].ipaddress, L"USB001");
    // The vanished printer is marked 1, with its device path kept and no status message.
    EXPECT_EQ(refreshed[L"Off"].statuscode, 1);
    EXPECT_EQ(refreshed[L"Off"].devicepath, switchedOff.devicepath);
    EXPECT_TRUE(refreshed[L"Off"].statusmessage.IsEmpty());
    // The scanner record takes the current still-image name, and its stored location is cleared.
    EXPECT_EQ(refreshed[scanner.devicename.GetString()].statuscode, 0);
    EXPECT_EQ(refreshed[scanner.devicename.GetString()].ipaddress, scanner.ipaddress);
    EXPECT_TRUE(refreshed[scanner.devicename.GetString()].location.IsEmpty());

    // The file keeps the stored order and, with no selection stored, has no selecteddevice entry.
    DeviceListDocument file = ReadStoredList(StoredFile());
    ASSERT_EQ(file.entries.size(), 3u);
    EXPECT_EQ(file.entries[0].text["modelname"], "MF-7");
    EXPECT_EQ(file.entries[1].text["ipaddress"], "USB009");
    EXPECT_EQ(file.entries[2].text["ipaddress"], Narrow(scanner.ipaddress.GetString()));
}

// The address is 311 characters long and the MAC 300; CheckDeviceIdentity still returns, with 1
// here.
TEST_F(StatusRefresh, OverlongTextsAreCutForTheMacCheck)
{
    HGLOBAL own = nullptr;
    CBrisk2_SearcherDlg searcher(nullptr, "EN", &own, nullptr, kOption, nullptr, nullptr);
    PrinterInfo record = Stored("10.77.0.250" + std::string(300, 'x'), L"Long", L"", L"");
    record.macaddress = CString(std::wstring(300, L'A').c_str());
    EXPECT_EQ(searcher.CheckDeviceIdentity(record), 1);
    // Zero-initialised, so after the fill below the last address character stays the terminator.
    MacCheckRecord check = {};
    std::fill(std::begin(check.address), std::end(check.address) - 1, 'x');
    // Preset to true so the test shows the call clearing it.
    check.sameDevice = true;
    // An address of nothing but 'x' characters at full length: 0 is returned and sameDevice ends
    // false.
    EXPECT_EQ(CompareDeviceMacAddress(&check, L"public"), 0);
    EXPECT_FALSE(check.sameDevice);
}

TEST_F(StatusRefresh, AMissingListIsWrittenEmptyAndNoApplicationTouchesNothing)
{
    // With an application named but no file, the refresh has no records and still writes a
    // devicelist root with no entries.
    EXPECT_TRUE(Refresh().empty());
    DeviceListDocument file = ReadStoredList(StoredFile());
    EXPECT_EQ(file.root, "devicelist");
    EXPECT_TRUE(file.entries.empty());

    std::filesystem::remove_all(dataFolder + "/Halvern");
    // Without an application name, no folder under the data folder is created.
    EXPECT_TRUE(Refresh(L"<option><dialogmode>5</dialogmode></option>").empty());
    EXPECT_FALSE(std::filesystem::exists(dataFolder + "/Halvern"));
}

}  // namespace
}  // namespace scout_test
