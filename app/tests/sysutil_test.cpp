// TesselApp's installed-printer scan over the layer's spooler store, with
// simulated USB printers behind the USB ports. The test runs in a network
// namespace of its own, so that a network port's address is never asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/discovery/PortLibrary.h"
#include "app/discovery/PrinterAccess.h"
#include "app/discovery/SysUtil.h"
#include "app/program/AppSettings.h"
#include "engine/util/UsbPrinterPorts.h"
#include "support/CStringPrinter.h"
#include "support/PrinterTestBed.h"
#include "tessel/debug.h"
#include "tessel/spooler.h"
#include "testing/temp_folder.h"
#include "win/file.h"
#include "win/globalmem.h"
#include "win/usbprint.h"

namespace sp = tessel::platform::spooler;
using tessel::harness::TempRegistry;

namespace {

// Device ID strings for the simulated printers, differing only in the FWV field;
// FirmwareVersionThroughThePortLibrary shows that the one without FWV gives an empty version.
const char kWithVersion[] = "MFG:Halvern;CMD:PJL;MDL:LX-4200;FWV:1;";
const char kWithoutVersion[] = "MFG:Halvern;CMD:PJL;MDL:LX-4200;";

// Fixture on the printer test bed. A skipped bed skips the monitor setup as well, so every test
// body first runs on a bed that is in use.
class InstalledPrinters : public PrinterTestBed {
protected:
    void SetUp() override
    {
        PrinterTestBed::SetUp();
        if (IsSkipped())
            return;
        // The ports the tests add name these monitors: Dynamic and Other by their short names, and
        // the standard ones through the sp::k constants. Lookups report a monitor's third field,
        // such as "Dynamic Print Monitor".
        ASSERT_EQ(sp::InstallStandardMonitors(), ERROR_SUCCESS);
        ASSERT_EQ(sp::AddMonitor({L"Dynamic", L"dynamon.dll", L"Dynamic Print Monitor"}), ERROR_SUCCESS);
        ASSERT_EQ(sp::AddMonitor({L"Other", L"other.dll", L"Other Monitor"}), ERROR_SUCCESS);
    }

    // The optional name/value texts become the port's values (HostName, IPAddress, DeviceID and so
    // on). A refused port fails the test, with the port's name in the message.
    void AddPort(const wchar_t* name, const wchar_t* monitor,
                 std::vector<std::pair<std::wstring, std::wstring>> texts = {})
    {
        sp::Port port(name, monitor);
        port.texts = std::move(texts);
        ASSERT_EQ(sp::AddPort(port), ERROR_SUCCESS) << name;
    }

    // A WSD port whose device entry holds the location URL.
    void AddWsdPort(const wchar_t* name, const std::wstring& location)
    {
        // The device ID doubles as the key under Enum where the location is kept. The UMB subkey
        // ends in the same urn:uuid:1 given to the port as PnPXID, which is how the port leads to
        // its location.
        const std::wstring device = std::wstring(L"SWD\\PRINTENUM\\") + name;
        AddPort(name, sp::kWsdMonitor, {{L"DeviceID", device}, {L"PnPXID", L"urn:uuid:1"}});
        ASSERT_TRUE(TempRegistry::SetText(
            HKEY_LOCAL_MACHINE, (L"System\\CurrentControlSet\\Enum\\" + device + L"\\UMB\\umb-urn:uuid:1").c_str(),
            L"LocationInformation", location));
    }

    // The scanner under test; each test gets a fresh one.
    AppSysUtil util;
};

}  // namespace

TEST_F(InstalledPrinters, PortMonitorsAndNetworkAddresses)
{
    AddPort(L"USB001", sp::kUsbMonitor);
    AddPort(L"USB002", L"Dynamic");
    AddPort(L"LPT1:", L"Other");
    AddPort(L"IP_10.0.0.5", sp::kStandardTcpIpMonitor, {{L"HostName", L""}, {L"IPAddress", L"10.0.0.5"}});
    AddPort(L"localhost", sp::kStandardTcpIpMonitor, {{L"HostName", L"printer.invalid"}});
    AddPort(L"10.1.2.3", sp::kStandardTcpIpMonitor);
    AddPort(L"V6", sp::kStandardTcpIpMonitor, {{L"HostName", L"2001:db8::7"}});
    AddPort(L"Upper", sp::kStandardTcpIpMonitor, {{L"HostName", L"2001:DB8::7"}});
    AddWsdPort(L"WSD-1", L"http://[fe80::5%12]:5357/device");
    AddWsdPort(L"WSD-2", L"http://192.168.7.9:80/device");

    // result is 1 for network monitors (standard TCP/IP, WSD), and isUsb is 1 for the USB monitor
    // and for Dynamic. Lookup ignores case here (usb001 finds USB001). An unknown port gives 0 and
    // an empty monitor. The standard TCP/IP port reports TCPMON.DLL.
    struct MonitorCase {
        const wchar_t* port;
        int result;
        int isUsb;
        const wchar_t* monitor;
    } monitors[] = {
        {L"usb001", 0, 1, L"USB Print Monitor"}, {L"USB002", 0, 1, L"Dynamic Print Monitor"},
        {L"IP_10.0.0.5", 1, 0, L"TCPMON.DLL"},   {L"WSD-1", 1, 0, L"WSD Port Monitor"},
        {L"LPT1:", 0, 0, L"Other Monitor"},      {L"Nowhere", 0, 0, L""},
    };
    // isUsb starts at 0 and the monitor empty, so a lookup that writes nothing still reads as not
    // USB with no monitor.
    for (const MonitorCase& c : monitors) {
        CString monitor;
        int isUsb = 0;
        EXPECT_EQ(util.GetPortMonitor(c.port, &monitor, &isUsb), c.result) << c.port;
        EXPECT_EQ(isUsb, c.isUsb) << c.port;
        EXPECT_EQ(monitor, c.monitor) << c.port;
    }

    // resolved is 1 when a name lookup was needed. The WSD address is the host of the location
    // URL, with brackets and port removed but the zone (%12) kept. An IPv6 literal counts only in
    // lower case, so Upper falls to a name lookup that finds nothing.
    struct AddressCase {
        const wchar_t* port;
        const wchar_t* monitor;
        const wchar_t* address;
        int isIPv6;
        int resolved;
    } addresses[] = {
        {L"IP_10.0.0.5", L"TCPMON.DLL", L"10.0.0.5", 0, 0},  // no host name: the IP address value
        {L"localhost", L"TCPMON.DLL", L"127.0.0.1", 0, 1},   // a DNS host name resolves the port's name
        {L"10.1.2.3", L"TCPMON.DLL", L"10.1.2.3", 0, 0},     // neither value: the port's own name
        {L"V6", L"TCPMON.DLL", L"2001:db8::7", 1, 0},
        {L"Upper", L"TCPMON.DLL", L"", 0, 1},  // no IPv6 text for TesselApp: a name
        {L"WSD-1", L"WSD Port Monitor", L"fe80::5%12", 1, 0},
        {L"WSD-2", L"WSD Port Monitor", L"192.168.7.9", 0, 0},
    };
    // The outputs start at values no case expects ("old", -1, -1), so every case proves all three
    // are written.
    for (const AddressCase& c : addresses) {
        CString address = L"old";
        int isIPv6 = -1;
        int resolved = -1;
        util.GetNetworkPortAddress(&address, c.monitor, c.port, &isIPv6, &resolved);
        EXPECT_EQ(address, c.address) << c.port;
        EXPECT_EQ(isIPv6, c.isIPv6) << c.port;
        EXPECT_EQ(resolved, c.resolved) << c.port;
    }
}

TEST_F(InstalledPrinters, TheMakersPrintersByTheirPorts)
{
    // The fourth argument is the printer's answer to the version read. Plugged printers take
    // USB001, USB002 and so on in plug order, as the serial numbers on the ports below show.
    Plug("SER001", kWithVersion, {0x01}, "Main Firmware Version@HLX4200_V1.00.01.10;Boot 2");
    Plug("SER002", kWithVersion, {0x01}, "HLX4200_V1.00.01.11");
    Plug("SER003", kWithoutVersion);
    AddPort(L"USB001", sp::kUsbMonitor);
    AddPort(L"USB002", L"Dynamic");
    AddPort(L"USB003", sp::kUsbMonitor);
    AddPort(L"LPT1:", L"Other");
    AddPort(L"IP_10.0.0.5", sp::kStandardTcpIpMonitor, {{L"IPAddress", L"10.0.0.5"}});
    ASSERT_EQ(sp::AddPrinter({L"Desk", L"Halvern LX-4200 Series", L"USB001"}), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"Lab", L"HALVERN universal", L"USB002"}), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"No version", L"halvern", L"USB003"}), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"Parallel", L"Halvern LX-4200 Series", L"LPT1:"}), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"Mixed", L"HalVern LX-4200", L"USB001"}), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"Away", L"Halvern LX-4200 Series", L"IP_10.0.0.5"}), ERROR_SUCCESS);

    std::vector<AppDeviceInfoRecord> usb;
    std::vector<AppDeviceInfoRecord> network;
    util.CollectInstalledPrinters(&usb, &network);
    // Of the six printers only Desk and Lab come back, in the order added. No version, Parallel,
    // Mixed and Away are not collected.
    ASSERT_EQ(usb.size(), 2u);
    EXPECT_TRUE(network.empty()) << "a network printer that is not found is dropped";
    EXPECT_EQ(usb[0].deviceName, L"Desk");
    EXPECT_EQ(usb[0].portName, L"USB001");
    EXPECT_EQ(usb[0].firmwareVersion, L"HLX4200_V1.00.01.10");
    EXPECT_EQ(usb[0].spareText, L"Halvern LX-4200 Series");
    EXPECT_EQ(usb[0].vendorName, L"Halvern");
    // A USB record reports the fixed location text, carries the whole device ID, and has
    // connectionKind 1. Away's record below shows 0 for a network printer.
    EXPECT_EQ(usb[0].location, L"Not Available");
    EXPECT_EQ(usb[0].serialNumber, L"SER001");
    EXPECT_EQ(usb[0].deviceId, CString(kWithVersion));
    EXPECT_EQ(usb[0].connectionKind, 1);
    EXPECT_EQ(usb[0].spareValue4, 1);
    EXPECT_EQ(usb[1].deviceName, L"Lab");
    EXPECT_EQ(usb[1].portName, L"USB002");
    EXPECT_EQ(usb[1].firmwareVersion, L"HLX4200_V1.00.01.11");

    // The readers nothing calls: from the spooler's records alone.
    std::vector<AppDeviceInfoRecord> listed;
    util.ListInstalledPrinters(&listed);
    // Six printers on five ports give four records here: the network address first, then USB001.
    ASSERT_EQ(listed.size(), 4u) << "one per port or address";
    EXPECT_EQ(listed[0].ipAddress, L"10.0.0.5");
    EXPECT_EQ(listed[1].portName, L"USB001");
    AppDeviceInfoRecord record;
    // No default printer is set yet, so the call gives 0; once Away is the default, its record is
    // filled.
    EXPECT_EQ(util.GetDefaultPrinterRecord(&record), 0);
    ASSERT_EQ(sp::SetDefaultPrinter(L"Away"), ERROR_SUCCESS);
    ASSERT_EQ(util.GetDefaultPrinterRecord(&record), 1);
    EXPECT_EQ(record.ipAddress, L"10.0.0.5");
    EXPECT_EQ(record.connectionKind, 0);
    // Mixed is installed yet gives 0, and so does an empty name.
    EXPECT_EQ(util.GetInstalledPrinterRecord(L"Mixed", &record), 0);
    EXPECT_EQ(util.GetInstalledPrinterRecord(L"", &record), 0);
    // 1 for an installed printer, 0 for an unknown name.
    EXPECT_EQ(util.ReadSupportAlert(L"Desk", &record), 1);
    EXPECT_EQ(util.ReadSupportAlert(L"Nobody", &record), 0);
}

TEST_F(InstalledPrinters, StatusTextsAndTheUsbStatusRequest)
{
    // Only the [status] section is read, and a line without '=' is skipped. Keys are upper-cased,
    // with spaces, dots, quotes and colons dropped ("Paper.Jam " becomes PAPERJAM, 'Low:' becomes
    // LOW). Values keep the space after '='.
    folder.Write("lang.dat",
                 "[UISTRINGS]\nA=1\n[status]\nPaper.Jam = Jam: open the cover\n'Low:'=Toner low\nno equals\n");
    gAppSettings.languageFile = folder.Path(L"lang.dat").c_str();
    std::map<CString, CString> texts;
    EXPECT_TRUE(util.LoadStatusTexts(&texts));
    EXPECT_EQ(texts, (std::map<CString, CString>{{L"PAPERJAM", L" Jam: open the cover"}, {L"LOW", L"Toner low"}}));
    // A missing language file makes the load fail.
    gAppSettings.languageFile = folder.Path(L"missing.dat").c_str();
    EXPECT_FALSE(util.LoadStatusTexts(&texts));

    struct Case {
        BYTE status;
        int result;
    } cases[] = {{0x06, 4}, {0x02, 3}, {0x01, 2}, {0x00, 12}};
    auto printer = Plug("STA001", kWithVersion);
    for (const Case& c : cases) {
        // The answer is replaced and the control port reopened for each case, so each read sees
        // only its own byte.
        printer->SetVendorAnswer(0x02, 0, 0, {c.status});
        wchar_t path[256] = {};
        HANDLE port = GetUSBControlPortName(L"", L"USB001", nullptr, path);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(util.ReadUSBStatusByVendorRequest(port), c.result) << int(c.status);
    }
}

TEST_F(InstalledPrinters, SpoolerJobAndPortRecords)
{
    Plug("REC001", kWithVersion);
    AddPort(L"USB001", sp::kUsbMonitor);
    AddPort(L"USB002", L"Dynamic");
    AddPort(L"Named", sp::kStandardTcpIpMonitor);
    AddPort(L"LPT1:", L"Other");
    ASSERT_EQ(sp::AddPrinter({L"Desk", L"Halvern LX-4200 Series", L"USB001"}), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"Office", L"Halvern LX-4200 Series", L"Named"}), ERROR_SUCCESS);
    DWORD first = 0, second = 0;
    ASSERT_EQ(sp::AddPrintJob(L"Office", sp::Job(L"report.pdf", L"ann"), &first), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrintJob(L"Office", sp::Job(L"memo.txt", L"bob"), &second), ERROR_SUCCESS);

    PORT_INFO_2W* port = nullptr;
    // The block comes back allocated for LocalFree, which the caller must call.
    ASSERT_EQ(util.FindPortInfo(L"Named", &port), 0u);
    EXPECT_STREQ(port->pMonitorName, L"TCPMON.DLL");
    LocalFree(port);
    port = nullptr;
    // This lookup, unlike GetPortMonitor, compares names with case. On failure the pointer stays
    // null.
    EXPECT_EQ(util.FindPortInfo(L"named", &port), kSysUtilFailed) << "port names compare with case";
    EXPECT_EQ(port, nullptr);
    // USB and Dynamic ports give kind 0, standard TCP/IP gives 1, and the Other monitor gives 2.
    // An unknown port fails and leaves kind at -1.
    struct KindCase {
        const wchar_t* port;
        DWORD result;
        int kind;
    } kinds[] = {
        {L"USB001", 0, 0}, {L"USB002", 0, 0}, {L"Named", 0, 1}, {L"LPT1:", 0, 2}, {L"Nowhere", kSysUtilFailed, -1}};
    for (const KindCase& c : kinds) {
        int kind = -1;
        EXPECT_EQ(util.GetPortKind(c.port, &kind), c.result) << c.port;
        EXPECT_EQ(kind, c.kind) << c.port;
    }

    PRINTER_INFO_2W* printer = nullptr;
    ASSERT_EQ(util.GetPrinterInfo(L"Office", &printer), 0u);
    EXPECT_EQ(printer->cJobs, 2u);
    LocalFree(printer);
    EXPECT_EQ(util.GetPrinterInfo(L"Nobody", &printer), kSysUtilFailed);
    JOB_INFO_2W* jobs = nullptr;
    DWORD count = 0;
    // Jobs are listed in the order they were added, so index 1 is the second job.
    ASSERT_EQ(util.GetPrinterJobs(L"Office", &jobs, &count), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(jobs[1].pDocument, L"memo.txt");
    LocalFree(jobs);
    JOB_INFO_2W* job = nullptr;
    ASSERT_EQ(util.GetJobInfo(L"Office", first, &job), 0u);
    EXPECT_STREQ(job->pUserName, L"ann");
    LocalFree(job);
    // A job ID is found only on the printer that holds it.
    EXPECT_EQ(util.GetJobInfo(L"Desk", first, &job), kSysUtilFailed);
    // The returned handle is the caller's to close with ClosePrinter. A printer without that job
    // gives null.
    HANDLE holder = util.OpenPrinterWithJob(L"Office", second);
    ASSERT_NE(holder, nullptr);
    ClosePrinter(holder);
    EXPECT_EQ(util.OpenPrinterWithJob(L"Desk", second), nullptr);
    AppDeviceInfoRecord record;
    // The job's printer is found without naming it, by searching the installed printers; an
    // unknown ID fails.
    ASSERT_EQ(util.FindPrinterOfJob(&record, second), 0u);
    EXPECT_EQ(record.deviceName, L"Office");
    EXPECT_EQ(record.spareText, L"Halvern LX-4200 Series");
    EXPECT_EQ(record.portName, L"Named");
    EXPECT_EQ(util.FindPrinterOfJob(&record, 999), kSysUtilFailed);
    // Desk has no jobs and counts as idle. Office holds two and does not, and an unknown printer
    // is not idle either.
    EXPECT_TRUE(util.IsPrinterIdle(L"Desk"));
    EXPECT_FALSE(util.IsPrinterIdle(L"Office"));
    EXPECT_FALSE(util.IsPrinterIdle(L"Nobody"));
    CString portName;
    ASSERT_EQ(util.GetPrinterPortName(L"Desk", &portName), 0u);
    EXPECT_EQ(portName, L"USB001");
    EXPECT_EQ(util.GetPrinterPortName(L"Nobody", &portName), kSysUtilFailed);

    // The USB printing interface behind a port name, compared with case.
    PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail = nullptr;
    ASSERT_EQ(util.GetUSBPortDevicePath(L"USB001", &detail), 0u);
    // The device path carries the plugged printer's serial in lower case. The block is freed with
    // free, not LocalFree.
    EXPECT_NE(std::wstring(detail->DevicePath).find(L"rec001"), std::wstring::npos) << detail->DevicePath;
    free(detail);
    detail = nullptr;
    // Here too the port name compares with case, and a miss leaves the pointer null.
    EXPECT_EQ(util.GetUSBPortDevicePath(L"usb001", &detail), kUsbNoSuchPort);
    EXPECT_EQ(detail, nullptr);

    // Port addresses, and this host's own (the test's network has loopback alone).
    CString address;
    // Neither of these ports is in the store in this test: the address comes from the port name
    // alone, either read as an address or resolved.
    EXPECT_EQ(util.GetPortIPAddress(L"IP_10.0.0.5", &address), S_OK);
    EXPECT_EQ(address, L"10.0.0.5");
    EXPECT_EQ(util.GetPortIPAddress(L"localhost", &address), S_OK);
    EXPECT_EQ(address, L"127.0.0.1");
    // A name in the reserved .invalid domain never resolves, and the failure empties the address.
    EXPECT_EQ(util.GetIPAddressFromName(L"printer.invalid", &address), E_FAIL);
    EXPECT_EQ(address, L"");
    // The list starts with a stale entry, so the result proves the list is replaced rather than
    // appended to.
    std::vector<CString> local = {L"stale"};
    EXPECT_EQ(GetLocalIPv4Addresses(&local), S_OK);
    EXPECT_EQ(local, std::vector<CString>{L"127.0.0.1"});
}

TEST_F(InstalledPrinters, FilesAndTheImageFolder)
{
    // The check turns at exactly 30 bytes: 29 is too short and 30 passes. A missing file also
    // gives false.
    folder.Write("short.bin", std::string(29, 'x'));
    folder.Write("long.bin", std::string(30, 'x'));
    EXPECT_FALSE(util.IsFileAtLeast30Bytes(folder.Path(L"short.bin").c_str()));
    EXPECT_TRUE(util.IsFileAtLeast30Bytes(folder.Path(L"long.bin").c_str()));
    EXPECT_FALSE(util.IsFileAtLeast30Bytes(folder.Path(L"none.bin").c_str()));

    // XDG_DATA_HOME is process-wide, so the test saves it and restores it, or unsets it, at the
    // end.
    const char* saved = getenv("XDG_DATA_HOME");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", folder.Native().c_str(), 1);
    CString images;
    EXPECT_EQ(util.GetImageDatabaseFolder(&images), 0u);
    // The image folder is created, with its parents, under XDG_DATA_HOME/Halvern/ORRIN/IMG_DB.
    EXPECT_TRUE(std::filesystem::is_directory(folder.Native() + "/Halvern/ORRIN/IMG_DB"));
    EXPECT_EQ(util.GetImageDatabaseFolder(&images), 0u) << "a folder that is there is fine";
    // A regular file where the data folder should be blocks creation. The failure leaves a single
    // space in the output.
    folder.Write("blocked", "a file");
    setenv("XDG_DATA_HOME", (folder.Native() + "/blocked").c_str(), 1);
    EXPECT_EQ(util.GetImageDatabaseFolder(&images), kSysUtilFailed);
    EXPECT_EQ(images, L" ");
    saved ? setenv("XDG_DATA_HOME", savedValue.c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

// The port library as TesselApp binds it: a handle and table of its own,
// no trace lines.
TEST_F(InstalledPrinters, FirmwareVersionThroughThePortLibrary)
{
    tessel::platform::DebugOutputCapture debug;
    char version[kPortLibraryVersionBytes] = {};
    int returned = -1;
    // Before the library is loaded, the raw calls give 0 and report 0 bytes returned.
    EXPECT_EQ(ReadFirmwareVersionViaPortLibrary(version, sizeof version, &returned, L"USB001"), 0) << "not loaded";
    EXPECT_EQ(returned, 0);
    EXPECT_EQ(OpenPortByIniModel(), 0) << "not loaded";
    EXPECT_EQ(AppPortLibrary::PortRelease(0x80), 0);

    Plug("VER001", kWithVersion, {0x01}, "Main Firmware Version@HLX4200_V1.00.01.10;Boot 2");
    Plug("NOV002", kWithoutVersion, {0x01}, "HLX4200_V9.99.99.99");
    // This form matches the port name without case. It loads the library itself and frees it
    // afterwards.
    EXPECT_EQ(util.GetFirmwareVersionViaPortLibrary(L"usb001"), L"HLX4200_V1.00.01.10");
    // The answer carries a version, but the device ID has no FWV field, so the result is empty.
    EXPECT_EQ(util.GetFirmwareVersionViaPortLibrary(L"USB002"), L"") << "the maker's device ID without FWV";
    EXPECT_EQ(util.GetFirmwareVersionViaPortLibrary(L"USB009"), L"") << "no printer on the port";
    EXPECT_FALSE(AppPortLibrary::IsLoaded()) << "the read frees the library it loaded";

    ASSERT_TRUE(AppPortLibrary::Load());
    // The raw read gives the answer's first bytes, not the extracted version, cut to the room the
    // caller gives.
    EXPECT_EQ(ReadFirmwareVersionViaPortLibrary(version, 8, &returned, L"USB001"), 1);
    EXPECT_EQ(returned, 8) << "no more than the caller's room";
    EXPECT_EQ(std::string(version, 8), "Main Fir");
    // The first printer of TesselApp.ini's model; another model is not found.
    WriteIni("ModelID=LX-4200\n");
    ASSERT_NE(OpenPortByIniModel(), 0);
    AppPortLibrary::DeviceClose();
    WriteIni("ModelID=XP-1000\n");
    EXPECT_EQ(OpenPortByIniModel(), 0);
    // A version read does not free a library that was loaded before it.
    EXPECT_EQ(util.GetFirmwareVersionViaPortLibrary(L"USB001"), L"HLX4200_V1.00.01.10");
    EXPECT_TRUE(AppPortLibrary::IsLoaded());
    AppPortLibrary::Free();
    // Trace lines are collected from the capture's start, so none of the calls above may print one
    // containing RCP.
    for (const std::wstring& line : debug.Messages())
        EXPECT_EQ(line.find(L"RCP"), std::wstring::npos) << line;
}

TEST_F(InstalledPrinters, ConnectedPrintersOfAModel)
{
    // These take USB001 to USB003 in order, so the LX-4200 printers are on USB001 and USB003.
    Plug("AAA111", kWithVersion);
    Plug("BBB222", "MFG:Halvern;CMD:PJL;MDL:XP-1000;");
    Plug("CCC333", kWithoutVersion);
    // The first form answers for the last printer of the model only.
    EXPECT_EQ(GetConnectedPrinters(L" LX-4200 ", L"usb003"), 1);
    EXPECT_EQ(GetConnectedPrinters(L"LX-4200", L"USB001"), 0);
    EXPECT_EQ(GetConnectedPrinters(L"LX-4200", L"USB002"), 0);
    EXPECT_EQ(GetConnectedPrinters(L"lx-4200", L"USB003"), 0) << "the model compares with case";
    // No printer matches, and with an empty port the result is 0.
    EXPECT_EQ(GetConnectedPrinters(L"ZZ-1", L""), 0) << "no printer of the model";
    // The second gives the last one's port name.
    CString port = L"none";
    EXPECT_EQ(GetConnectedPrinters(L"XP-1000", &port), 1);
    EXPECT_EQ(port, L"USB002");
    port = L"none";
    // This form gives 1 even when no printer matches, and then leaves the port untouched.
    EXPECT_EQ(GetConnectedPrinters(L"ZZ-1", &port), 1);
    EXPECT_EQ(port, L"none");

    // Base names: "USB" when there is none, at most four characters kept.
    SetPortValue("CCC333", L"Base Name", L"");
    SetPortNumber("CCC333", 12);
    tessel::platform::DebugOutputCapture debug;
    // An empty base name falls back to USB and logs the failure line once. Port number 12 prints
    // as three digits, giving USB012.
    EXPECT_EQ(GetConnectedPrinters(L"LX-4200", L"USB012"), 1);
    const std::vector<std::wstring> lines = debug.Messages();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"[GetConnectedPrinters] Get Base Name Fail!\r"), 1);
    SetPortValue("CCC333", L"Base Name", L"PRINTER");
    EXPECT_EQ(GetConnectedPrinters(L"LX-4200", &port), 1);
    // The base name is cut to four characters: PRINTER with 12 gives PRIN012.
    EXPECT_EQ(port, L"PRIN012");
}
