// The printer-side utilities on a spooler store in a registry database of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/util/DeviceListUtil.h"
#include "engine/util/SysUtil.h"
#include "engine/util/WSDPrinterPort.h"
#include "sim/harness/TempRegistry.h"
#include "tessel/spooler.h"
#include "win/globalmem.h"
#include "win/registry.h"
#include "win/winspool.h"

namespace sp = tessel::platform::spooler;

using tessel::harness::TempRegistry;

namespace {

// Default driver for AddPrinter; GetPrinterInfoByName reports it in spareText.
const wchar_t kDriver[] = L"Halvern XP-1000 Series";

class Spooler : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sp::InstallStandardMonitors(), ERROR_SUCCESS);
        // A monitor whose display name differs from its own name, used by USB002.
        ASSERT_EQ(sp::AddMonitor({L"Dynamic", L"dynmon.dll", L"Dynamic Print Monitor"}), ERROR_SUCCESS);
        // Its DLL name is lower case, which GetPortMonitorKind reports for the Lowered port,
        // unlike TCPMON.DLL for standard ports.
        ASSERT_EQ(sp::AddMonitor({L"Lower TCP", L"tcpmon.dll", L"tcpmon.dll"}), ERROR_SUCCESS);
        ASSERT_EQ(sp::AddPort({L"USB001", sp::kUsbMonitor}), ERROR_SUCCESS);
        ASSERT_EQ(sp::AddPort({L"USB002", L"Dynamic"}), ERROR_SUCCESS);
        ASSERT_EQ(sp::AddPort({L"LPT1:", sp::kLocalMonitor}), ERROR_SUCCESS);
        ASSERT_EQ(sp::AddPort({L"Lowered", L"Lower TCP"}), ERROR_SUCCESS);
        // The TCP ports cover an address in IPAddress, host names that resolve or not, an IPv6
        // host, and a dotted port name with no texts.
        AddTcpPort(L"IP_192.168.0.5", L"", L"192.168.0.5");
        AddTcpPort(L"Named", L"localhost", L"");
        AddTcpPort(L"localhost", L"printer.invalid", L"");
        AddTcpPort(L"V6", L"2001:db8::7", L"");
        AddTcpPort(L"10.1.2.3", L"", L"");
    }

    void AddTcpPort(const wchar_t* name, const wchar_t* host, const wchar_t* address)
    {
        sp::Port port(name, sp::kStandardTcpIpMonitor);
        // Both texts are always set, even when empty.
        port.texts = {{L"HostName", host}, {L"IPAddress", address}};
        ASSERT_EQ(sp::AddPort(port), ERROR_SUCCESS);
    }

    // A WSD port and the device entry that holds its location.
    void AddWsdPort(const wchar_t* name, const std::wstring& location)
    {
        sp::Port port(name, sp::kWsdMonitor);
        // DeviceID names the enum key, and PnPXID matches only the second UMB subkey, so the
        // other-device location must be passed over.
        port.texts = {{L"DeviceID", std::wstring(L"SWD\\PRINTENUM\\") + name}, {L"PnPXID", L"urn:uuid:77"}};
        ASSERT_EQ(sp::AddPort(port), ERROR_SUCCESS);
        const std::wstring base = std::wstring(L"System\\CurrentControlSet\\Enum\\SWD\\PRINTENUM\\") + name + L"\\UMB";
        SetText(base + L"\\other-device", L"LocationInformation", L"http://192.0.2.200:80/");
        SetText(base + L"\\umb-urn:uuid:77-x", L"LocationInformation", location);
    }

    void SetText(const std::wstring& path, const wchar_t* name, const std::wstring& text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // The size is in bytes and includes the terminator; the result of the call is not checked.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }

    void AddPrinter(const wchar_t* name, const wchar_t* port, const wchar_t* driver = kDriver)
    {
        ASSERT_EQ(sp::AddPrinter({name, driver, port}), ERROR_SUCCESS);
    }

    TempRegistry registry;
    SysUtil util;
};

}  // namespace

TEST_F(Spooler, MonitorKindsAndTypes)
{
    struct Case {
        const wchar_t* port;
        int kind;
        int isUsb;
        int type;
        const wchar_t* monitor;
    } cases[] = {
        {L"USB001", 0, 1, 0, L"USB Print Monitor"},
        {L"usb002", 0, 1, -1, L"Dynamic Print Monitor"},  // kind: any case of the port name
        {L"USB002", 0, 1, 0, L"Dynamic Print Monitor"},
        {L"IP_192.168.0.5", 1, 0, 1, L"TCPMON.DLL"},
        {L"Lowered", 1, 0, 2, L"tcpmon.dll"},
        {L"LPT1:", 0, 0, 2, L"Local Port"},
        {L"Nowhere", 0, 0, -1, L""},
    };
    for (const Case& c : cases) {
        CString monitor;
        int isUsb = 0;
        EXPECT_EQ(util.GetPortMonitorKind(c.port, &monitor, &isUsb), c.kind) << c.port;
        EXPECT_EQ(isUsb, c.isUsb) << c.port;
        EXPECT_STREQ(monitor, c.monitor) << c.port;
        // Preset to -1 so a failed type lookup is seen to leave it alone.
        int type = -1;
        const DWORD result = util.GetPortMonitorType(c.port, &type);
        // Failure gives kSysUtilFailed and success gives 0.
        EXPECT_EQ(result, c.type < 0 ? kSysUtilFailed : 0u) << c.port;
        EXPECT_EQ(type, c.type) << c.port;
    }
}

TEST_F(Spooler, StandardTcpIpPortAddresses)
{
    struct Case {
        const wchar_t* port;
        const wchar_t* address;
        bool isIPv6;
        bool resolved;
    } cases[] = {
        {L"IP_192.168.0.5", L"192.168.0.5", false, false},  // IPAddress when there is no host name
        // A host name makes the port's own name resolve, not the host name.
        {L"Named", L"", false, true},
        {L"localhost", L"127.0.0.1", false, true},
        {L"V6", L"2001:db8::7", true, false},
        {L"10.1.2.3", L"10.1.2.3", false, false},  // the port's own name
    };
    for (const Case& c : cases) {
        // Every output is preset to a stale value, so each case checks that all three are written.
        CString address = L"old";
        bool isIPv6 = true;
        bool resolved = true;
        util.GetPortAddress(c.port, L"TCPMON.DLL", &address, &isIPv6, &resolved);
        EXPECT_STREQ(address, c.address) << c.port;
        EXPECT_EQ(isIPv6, c.isIPv6) << c.port;
        EXPECT_EQ(resolved, c.resolved) << c.port;
    }
    CString address;
    // GetPortIPAddress returns S_OK and the same address that GetPortAddress yields.
    EXPECT_EQ(util.GetPortIPAddress(L"IP_192.168.0.5", &address), S_OK);
    EXPECT_STREQ(address, L"192.168.0.5");
    EXPECT_EQ(util.GetPortIPAddress(L"localhost", &address), S_OK);
    EXPECT_STREQ(address, L"127.0.0.1");
}

TEST_F(Spooler, WsdPortAddressFromTheDeviceLocation)
{
    // Locations cover IPv6 with a zone and port, IPv4 without a port, an unknown scheme, and an
    // upper-case scheme with IPv6.
    AddWsdPort(L"WSD-1", L"http://[fe80::1%4]:5357/dev:ice/x");
    AddWsdPort(L"WSD-2", L"http://192.168.0.9/device");  // no port
    AddWsdPort(L"WSD-3", L"https-ish://192.168.0.9/");
    AddWsdPort(L"WSD-4", L"HTTPS://[2001:db8::7]:443/dev");
    WSDPrinterPort wsd;
    EXPECT_TRUE(wsd.IsWSDPort(L"WSD-1"));
    // Port names are matched with case, so "wsd-1" is not a WSD port.
    EXPECT_FALSE(wsd.IsWSDPort(L"wsd-1"));
    EXPECT_FALSE(wsd.IsWSDPort(L"USB001"));

    CString host;
    // GetXcvData gives the host part with its brackets, and GetWsdIP strips them.
    ASSERT_TRUE(wsd.GetXcvData(L"WSD-1", &host));
    EXPECT_STREQ(host, L"[fe80::1%4]");
    CString address;
    ASSERT_TRUE(wsd.GetWsdIP(L"WSD-1", &address));
    EXPECT_STREQ(address, L"fe80::1%4");
    ASSERT_TRUE(wsd.GetWsdIP(L"WSD-2", &address));
    EXPECT_STREQ(address, L"192.168.0.9");
    ASSERT_TRUE(wsd.GetWsdIP(L"WSD-4", &address));
    EXPECT_STREQ(address, L"2001:db8::7");
    address = L"untouched";
    // The unknown scheme is refused, and the output keeps "untouched".
    EXPECT_FALSE(wsd.GetWsdIP(L"WSD-3", &address));
    EXPECT_FALSE(wsd.GetWsdIP(L"USB001", &address));
    EXPECT_STREQ(address, L"untouched");
    // A port name that does not fit the monitor's name buffer is refused.
    EXPECT_FALSE(wsd.GetXcvData(CString(L'W', 260), &host));

    AddPrinter(L"Hall", L"WSD-1");
    DeviceInfoRecord record;
    ASSERT_EQ(util.GetPrinterInfoByName(L"Hall", &record), 1);
    // ipAddress keeps the zone suffix, while ipv6Address drops "%4".
    EXPECT_STREQ(record.ipAddress, L"fe80::1%4");
    EXPECT_STREQ(record.ipv6Address, L"fe80::1");
    EXPECT_EQ(record.spareValue2, 1);
    EXPECT_EQ(record.connectionKind, 0);
    EXPECT_EQ(record.spareValue4, 1);
    // GetWSDPort takes a printer name, not a port name.
    ASSERT_TRUE(wsd.GetWSDPort(L"Hall", &address));
    EXPECT_STREQ(address, L"fe80::1%4");
    EXPECT_FALSE(wsd.GetWSDPort(L"Nobody", &address));
}

TEST_F(Spooler, PrintersOfTheMaker)
{
    AddPrinter(L"Desk", L"USB001");
    // A second printer on USB001 with another driver name; the listing below keeps this one for
    // the port.
    AddPrinter(L"Desk copy", L"USB001", L"HALVERN universal");
    AddPrinter(L"Office", L"localhost");
    AddPrinter(L"Direct", L"IP_192.168.0.5");
    AddPrinter(L"Foreign", L"USB002", L"Other Maker Laser");

    DeviceInfoRecord record;
    ASSERT_EQ(util.GetPrinterInfoByName(L"Desk", &record), 1);
    EXPECT_STREQ(record.vendorName, L"Halvern");
    EXPECT_STREQ(record.modelName, L"Halvern Printer");
    EXPECT_STREQ(record.spareText, kDriver);
    EXPECT_STREQ(record.deviceName, L"Desk");
    EXPECT_STREQ(record.portName, L"USB001");
    EXPECT_EQ(record.connectionKind, 1);
    EXPECT_EQ(record.spareValue4, 1);
    DeviceInfoRecord other;
    // A printer whose driver is not the maker's is not reported, just like an unknown or empty
    // name.
    EXPECT_EQ(util.GetPrinterInfoByName(L"Foreign", &other), 0);
    EXPECT_EQ(util.GetPrinterInfoByName(L"Nobody", &other), 0);
    EXPECT_EQ(util.GetPrinterInfoByName(L"", &other), 0);

    DeviceInfoRecord byDefault;
    // No default printer is set yet, so this gives 0.
    EXPECT_EQ(util.GetDefaultPrinterInfo(&byDefault), 0);
    ASSERT_EQ(sp::SetDefaultPrinter(L"Office"), ERROR_SUCCESS);
    ASSERT_EQ(util.GetDefaultPrinterInfo(&byDefault), 1);
    EXPECT_STREQ(byDefault.ipAddress, L"127.0.0.1");
    // For the default printer the localhost port resolves and hostName stays empty, while the
    // listing below reports "localhost".
    EXPECT_STREQ(byDefault.hostName, L"");

    std::vector<DeviceInfoRecord> printers;
    util.GetInstalledPrinters(&printers);
    // Foreign is left out. Desk and Desk copy share USB001, and Office and Direct each have an
    // address. Address entries come before the USB entry.
    ASSERT_EQ(printers.size(), 3u);  // one entry for USB001, one per address
    EXPECT_STREQ(printers[0].ipAddress, L"127.0.0.1");
    EXPECT_STREQ(printers[0].hostName, L"localhost");
    EXPECT_EQ(printers[0].spareValue10, 1);
    EXPECT_STREQ(printers[1].ipAddress, L"192.168.0.5");
    EXPECT_STREQ(printers[1].hostName, L"");
    EXPECT_STREQ(printers[2].portName, L"USB001");
    EXPECT_STREQ(printers[2].deviceName, L"Desk copy");  // the later record replaced the first
    // Releases DeviceListUtil's static instance that GetInstalledPrinters filled.
    DeviceListUtil::ReleaseInstance();
}

TEST_F(Spooler, JobAndPortRecords)
{
    AddPrinter(L"Desk", L"USB001");
    AddPrinter(L"Office", L"Named");
    DWORD first = 0, second = 0;
    // The spooler writes each new job's ID into first and second.
    ASSERT_EQ(sp::AddPrintJob(L"Office", sp::Job(L"report.pdf", L"ann"), &first), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrintJob(L"Office", sp::Job(L"memo.txt", L"bob"), &second), ERROR_SUCCESS);

    PORT_INFO_2W* port = nullptr;
    // The buffer is the caller's to free with LocalFree. The lower-case name fails and leaves port
    // null, so names are matched with case.
    ASSERT_EQ(util.GetPortInfo(L"Named", &port), 0u);
    EXPECT_STREQ(port->pPortName, L"Named");
    EXPECT_STREQ(port->pMonitorName, L"TCPMON.DLL");
    LocalFree(port);
    port = nullptr;
    EXPECT_EQ(util.GetPortInfo(L"named", &port), kSysUtilFailed);
    EXPECT_EQ(port, nullptr);

    PRINTER_INFO_2W* printer = nullptr;
    ASSERT_EQ(util.GetPrinterInfo2(L"Office", &printer), 0u);
    EXPECT_STREQ(printer->pPortName, L"Named");
    // cJobs counts the two queued jobs.
    EXPECT_EQ(printer->cJobs, 2u);
    LocalFree(printer);
    EXPECT_EQ(util.GetPrinterInfo2(L"Nobody", &printer), kSysUtilFailed);

    JOB_INFO_2W* jobs = nullptr;
    DWORD count = 0;
    ASSERT_EQ(util.GetPrinterJobs(L"Office", &jobs, &count), 0u);
    ASSERT_EQ(count, 2u);
    // Jobs come back in the order they were added.
    EXPECT_STREQ(jobs[1].pDocument, L"memo.txt");
    LocalFree(jobs);
    JOB_INFO_2W* job = nullptr;
    ASSERT_EQ(util.GetJobInfo(L"Office", first, &job), 0u);
    EXPECT_STREQ(job->pUserName, L"ann");
    LocalFree(job);
    // A valid job ID under a printer that does not hold the job fails.
    EXPECT_EQ(util.GetJobInfo(L"Desk", first, &job), kSysUtilFailed);

    // The caller owns the returned handle and must ClosePrinter it; the result is null when the
    // job is not on that printer.
    HANDLE holder = util.OpenPrinterOfJob(L"Office", second);
    ASSERT_NE(holder, nullptr);
    ClosePrinter(holder);
    EXPECT_EQ(util.OpenPrinterOfJob(L"Desk", second), nullptr);

    DeviceInfoRecord record;
    ASSERT_EQ(util.FindPrinterOfJob(&record, second), 0u);
    EXPECT_STREQ(record.deviceName, L"Office");
    EXPECT_STREQ(record.portName, L"Named");
    EXPECT_STREQ(record.spareText, kDriver);
    // No printer holds job 999.
    EXPECT_EQ(util.FindPrinterOfJob(&record, 999), kSysUtilFailed);

    // Desk has no jobs and is idle; Office has two jobs and is not, and an unknown printer also
    // gives 0.
    EXPECT_EQ(util.IsPrinterIdle(L"Desk"), 1);
    EXPECT_EQ(util.IsPrinterIdle(L"Office"), 0);
    EXPECT_EQ(util.IsPrinterIdle(L"Nobody"), 0);
    CString portName;
    ASSERT_EQ(util.GetPrinterPortName(L"Desk", &portName), 0u);
    EXPECT_STREQ(portName, L"USB001");
    EXPECT_EQ(util.ProbePrinterAlert(L"Desk"), 1);
    EXPECT_EQ(util.ProbePrinterAlert(L"Nobody"), 0);
}

TEST_F(Spooler, FilesAndFolders)
{
    const std::string folder = registry.Folder();
    // 29 bytes is too small and 30 is enough; a missing file also gives false.
    std::ofstream(folder + "/short.bin") << std::string(29, 'x');
    std::ofstream(folder + "/long.bin") << std::string(30, 'x');
    // The Model line lies before the section and is skipped. Keys drop punctuation and are
    // upper-cased, so "ink:level" overwrites "Ink.Level:". The value is split at the first '=',
    // and the line without '=' is ignored.
    std::ofstream(folder + "/status.txt") << "Model=ignored\n"
                                             "  [STATUS]  \r\n"
                                             "  Ink.Level: = 40 %\r\n"
                                             "no equals sign\n"
                                             "it's=a=b\n"
                                             "ink:level=overwritten\n";
    const std::wstring wide(folder.begin(), folder.end());
    EXPECT_FALSE(util.IsFileLargeEnough((wide + L"/short.bin").c_str()));
    EXPECT_TRUE(util.IsFileLargeEnough((wide + L"/long.bin").c_str()));
    EXPECT_FALSE(util.IsFileLargeEnough((wide + L"/none.bin").c_str()));

    std::map<CString, CString> values;
    ASSERT_TRUE(util.ReadStatusSection((wide + L"/status.txt").c_str(), &values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_STREQ(values[L"INKLEVEL"], L"overwritten");
    EXPECT_STREQ(values[L"ITS"], L"a=b");
    EXPECT_FALSE(util.ReadStatusSection(L"/nonexistent/status.txt", &values));

    // XDG_DATA_HOME is saved here and restored at the end of the test.
    const char* saved = getenv("XDG_DATA_HOME");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    CString images;
    // Creates the image folder tree beneath XDG_DATA_HOME.
    EXPECT_EQ(util.GetImageFolder(&images), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/Halvern/ORRIN/IMG_DB"));
    EXPECT_EQ(util.GetImageFolder(&images), 0u) << "a folder that exists is fine";
    std::ofstream(folder + "/blocked") << "file";
    // Pointing XDG_DATA_HOME at a regular file makes the folder creation fail; the output is then
    // set to a single space.
    setenv("XDG_DATA_HOME", (folder + "/blocked").c_str(), 1);
    EXPECT_EQ(util.GetImageFolder(&images), kSysUtilFailed);
    EXPECT_STREQ(images, L" ");
    if (saved)
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
