// The device-list page's printer search end to end: printers installed in
// the spooler store, printers on the simulated USB bus and printer-sim test
// hosts in a network of the test's own, found through the real ScoutDlg;
// and the device-list parsers on texts the test writes.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/wizard/CDlgDeviceList.h"
#include "engine/util/UsbPrinterPorts.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "support/CStringPrinter.h"
#include "support/PrinterTestBed.h"
#include "tessel/modulefault.h"
#include "tessel/spooler.h"
#include "win/globalmem.h"
#include "win/handle.h"
#include "win/imagehlp.h"
#include "win/module.h"
#include "win/thread.h"
#include "win/virtualmem.h"
#include "win/wtext.h"

namespace sp = tessel::platform::spooler;
using tessel::harness::ChildProcess;

namespace {

const char kPackagePrinter[] = "MFG:Halvern;CMD:PJL;MDL:LX-4200 Series;FWV:1;";
const char kNoVersionPrinter[] = "MFG:Halvern;CMD:PJL;MDL:LX-4200 Series;";

// Counts this program's calls of two of the system's functions through its
// import table (the search's code is linked into the program).
std::atomic<int> gThreadsStarted{0};
std::atomic<int> gScoutDlgLoads{0};
HANDLE(WINAPI* gCreateThread)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD);
HMODULE(WINAPI* gLoadLibraryW)(LPCWSTR);

HANDLE WINAPI CountingCreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stack, LPTHREAD_START_ROUTINE routine,
                                   LPVOID parameter, DWORD flags, LPDWORD id)
{
    ++gThreadsStarted;
    return gCreateThread(attributes, stack, routine, parameter, flags, id);
}

HMODULE WINAPI CountingLoadLibraryW(LPCWSTR name)
{
    if (name && std::wstring(name) == L"ScoutDlg.dll")
        ++gScoutDlgLoads;
    return gLoadLibraryW(name);
}

// Rewrites the program's import slot that holds oldValue.
bool RewriteImport(void* oldValue, void* newValue)
{
    HMODULE module = GetModuleHandleW(nullptr);
    ULONG size = 0;
    auto* descriptor = static_cast<IMAGE_IMPORT_DESCRIPTOR*>(
        ImageDirectoryEntryToData(module, TRUE, IMAGE_DIRECTORY_ENTRY_IMPORT, &size));
    auto* base = reinterpret_cast<BYTE*>(module);
    for (; descriptor && descriptor->Name; ++descriptor) {
        if (strcasecmp(reinterpret_cast<const char*>(base + descriptor->Name), "KERNEL32.DLL") != 0)
            continue;
        for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk); slot->u1.Function;
             ++slot) {
            if (slot->u1.Function != reinterpret_cast<ULONGLONG>(oldValue))
                continue;
            MEMORY_BASIC_INFORMATION memory;
            DWORD protection = 0;
            if (!VirtualQuery(slot, &memory, sizeof memory) ||
                !VirtualProtect(memory.BaseAddress, memory.RegionSize, PAGE_READWRITE, &protection))
                return false;
            slot->u1.Function = reinterpret_cast<ULONGLONG>(newValue);
            VirtualProtect(memory.BaseAddress, memory.RegionSize, protection, &protection);
            return true;
        }
    }
    return false;
}

// Stand-ins for ScoutDlg's two searches, handed out in place of the
// library's own exports: they count their calls and answer nothing.
std::atomic<int> gSearchCalls{0};
FARPROC(WINAPI* gGetProcAddress)(HMODULE, LPCSTR);

int WINAPI CountingUsbSearch(HGLOBAL*)
{
    ++gSearchCalls;
    return 1;
}

int WINAPI CountingNetworkSearch(HGLOBAL*, const wchar_t*)
{
    ++gSearchCalls;
    return 1;
}

FARPROC WINAPI StandInGetProcAddress(HMODULE module, LPCSTR name)
{
    const FARPROC found = gGetProcAddress(module, name);
    if (!found || reinterpret_cast<uintptr_t>(name) <= 0xFFFF)
        return found;
    if (std::string(name) == "GetConnectedUSBDevices")
        return reinterpret_cast<FARPROC>(&CountingUsbSearch);
    if (std::string(name) == "GetConnectedNWDevices")
        return reinterpret_cast<FARPROC>(&CountingNetworkSearch);
    return found;
}

// A device-list text in a fixed global block, as ScoutDlg hands one out.
class DeviceListBlock {
public:
    explicit DeviceListBlock(const std::wstring& text)
    {
        m_block = GlobalAlloc(GPTR, (text.size() + 1) * sizeof(wchar_t));
        std::copy(text.begin(), text.end(), static_cast<wchar_t*>(GlobalLock(m_block)));
        GlobalUnlock(m_block);
    }
    ~DeviceListBlock() { GlobalFree(m_block); }
    HGLOBAL* operator&() { return &m_block; }

private:
    HGLOBAL m_block;
};

std::wstring Entry(const std::wstring& address, const std::wstring& deviceId,
                   const std::wstring& serial = L"<serialnumber>S1</serialnumber>")
{
    return L"<device><devicename>P</devicename><modelname>Halvern LX-4200</modelname><location>L</location>"
           L"<ipaddress> " +
           address + L" </ipaddress><status>Normal</status><macaddress>M</macaddress><deviceid>" + deviceId +
           L"</deviceid><ext>E</ext><ipv6address>fe80::9%3</ipv6address><systemdescription>D</systemdescription>" +
           serial + L"</device>";
}

class PrinterSearch : public PrinterTestBed {
protected:
    void SetUp() override
    {
        PrinterTestBed::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(sp::InstallStandardMonitors(), ERROR_SUCCESS);
        WriteIni("ModelID=LX-4200\nModelCode=HLX4200\n");
        // ScoutDlg's framework reads its log settings from the working folder.
        std::filesystem::copy_file(TESSEL_PACKAGE "/WinDebugAndFile.cfg", folder.Native() + "/WinDebugAndFile.cfg");
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder.Native());
    }
    void TearDown() override
    {
        if (!previousFolder.empty())
            std::filesystem::current_path(previousFolder);
        PrinterTestBed::TearDown();
    }

    static CString Wide(const std::string& text) { return tessel::platform::Utf8ToWide(text).c_str(); }

    static void WaitForSearch()
    {
        for (int i = 0; i < 1200 && SearchInProgress.load(std::memory_order_acquire); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(SearchInProgress.load(std::memory_order_acquire), 0) << "the search ends";
    }

    static std::vector<CString> Keys(const DeviceRecordMap& map)
    {
        std::vector<CString> keys;
        for (const auto& entry : map)
            keys.push_back(entry.first);
        return keys;
    }
    static std::vector<CString> Keys(const DeviceRecordList& list)
    {
        std::vector<CString> keys;
        for (const auto& entry : list)
            keys.push_back(entry.first);
        return keys;
    }

    std::filesystem::path previousFolder;
};

}  // namespace

TEST_F(PrinterSearch, InstalledUsbAndNetworkPrintersMergedAndShown)
{
    // The package's model, whose firmware carries the model code; another
    // model; one whose device ID names the maker in capitals only.
    const std::string package = StartHost({"--snmp", "--firmware", "HLX4200_V1.00.01.10", "--device-id",
                                           kPackagePrinter, "--serial", "NET001", "--mac", "02:00:00:00:77:01"});
    const std::string other = StartHost({"--snmp", "--model", "Halvern XP-9000", "--firmware", "HXP9000_V2.00.00.01",
                                         "--serial", "NET002", "--mac", "02:00:00:00:77:02"});
    const std::string capitals =
        StartHost({"--snmp", "--firmware", "HLX4200_V1.00.01.10", "--device-id", "MFG:HALVERN;MDL:LX-4200 Series;",
                   "--serial", "NET003", "--mac", "02:00:00:00:77:03"});
    ASSERT_FALSE(package.empty() || other.empty() || capitals.empty());
    // On USB: the package's printer, and one that reports no firmware version.
    auto usb = std::make_shared<tessel::sim::PrinterUsbFace>(std::make_shared<tessel::sim::PrinterModel>([] {
        tessel::sim::PrinterModel::Identity identity;
        identity.model = "LX-4200 Series";
        identity.serialNumber = "USB0000001";
        identity.deviceId = kPackagePrinter;
        return identity;
    }()));
    usb->SetVendorAnswer(0x02, 0, 0, {0x01});
    usb->SetVendorAnswer(0x56, 0, 0, {'H', 'L', 'X', '4', '2', '0', '0', '_', 'V', '1', '.', '0', '0'});
    nodes.push_back(bus->Plug(Hub(), 1, usb));
    ASSERT_NE(nodes.back(), 0u);
    Plug("USB0000002", kNoVersionPrinter, {0x01});
    // Installed: the USB printer on its port, the package's network printer on a Standard TCP/IP port.
    ASSERT_EQ(sp::AddPort({L"USB001", sp::kUsbMonitor}), ERROR_SUCCESS);
    sp::Port tcp(L"IP_" + std::wstring(package.begin(), package.end()), sp::kStandardTcpIpMonitor);
    tcp.texts = {{L"HostName", L""}, {L"IPAddress", std::wstring(package.begin(), package.end())}};
    ASSERT_EQ(sp::AddPort(tcp), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"Desk", L"Halvern LX-4200 Series", L"USB001"}), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"Office", L"Halvern LX-4200 Series", tcp.name}), ERROR_SUCCESS);

    gCreateThread = CreateThread;
    gLoadLibraryW = LoadLibraryW;
    ASSERT_TRUE(RewriteImport(reinterpret_cast<void*>(gCreateThread), reinterpret_cast<void*>(&CountingCreateThread)));
    ASSERT_TRUE(RewriteImport(reinterpret_cast<void*>(gLoadLibraryW), reinterpret_cast<void*>(&CountingLoadLibraryW)));
    {
        CDlgDeviceList page;
        page.StartSearch();
        page.StartSearch();  // while the first runs: no second worker
        EXPECT_EQ(gThreadsStarted, 1);
        WaitForSearch();
        EXPECT_EQ(gScoutDlgLoads, 2) << "loaded for each call";

        ASSERT_EQ(page.InstalledUSBPrinters.size(), 1u);
        ASSERT_EQ(page.InstalledNetworkPrinters.size(), 1u);
        ASSERT_EQ(page.ScoutUSBPrinters.size(), 2u);
        ASSERT_EQ(page.ScoutNetworkPrinters.size(), 2u) << "the one with the maker in capitals only is left out";
        EXPECT_EQ(page.ListSource(), 1);
        const AppDeviceInfoRecord& installed = page.InstalledNetworkPrinters[0];
        EXPECT_EQ(installed.ipAddress, Wide(package));
        EXPECT_EQ(installed.firmwareVersion, L"HLX4200_V1.00.01.10");
        const CString scoutUsbName = page.ScoutUSBPrinters[0].printerName;
        EXPECT_EQ(scoutUsbName, page.InstalledUSBPrinters[0].printerName) << "the same port and printer name";

        page.MergeFoundDevices();
        EXPECT_EQ(currentModelId, L"LX-4200");
        const CString installedKey = Wide(package) + L"-" + installed.printerName;
        // ScoutDlg lists the network printers in the order they answered.
        auto found = [&](const std::string& address) {
            for (const AppDeviceInfoRecord& record : page.ScoutNetworkPrinters)
                if (record.ipAddress == Wide(address))
                    return Wide(address) + L"-" + record.modelName;
            return CString(L"missing");
        };
        const CString foundKey = found(package);
        const CString otherKey = found(other);
        const CString usbKey = L"USB001-" + scoutUsbName;
        const CString noVersionKey = L"USB002-" + page.ScoutUSBPrinters[1].printerName;
        std::vector<CString> expected = {installedKey, foundKey, otherKey, usbKey, noVersionKey};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Keys(page.DeviceMap), expected);
        // The installed network printer keeps its record under its address
        // and printer name; ScoutDlg's report of it goes beside it.
        EXPECT_EQ(page.DeviceMap[installedKey].spareValue4, 1);
        EXPECT_EQ(page.DeviceMap[foundKey].spareValue4, 0);
        // ScoutDlg's USB record replaces the installed one of the same port and printer name.
        EXPECT_EQ(page.DeviceMap[usbKey].spareValue4, 0);
        EXPECT_EQ(page.DeviceMap[usbKey].firmwareVersion, L"HLX4200_V1.00");
        // Shown: the printers whose firmware carries the model code.
        std::vector<CString> shown = {installedKey, foundKey, usbKey};
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(Keys(page.ShownDevices), shown);

        // With "FilterZEL", no record from ScoutDlg with a firmware mark
        // ("FWV", also in "FWVER"): the installed records stay, as they name the model.
        gAppSettings.filterZel = 1;
        page.MergeFoundDevices();
        std::vector<CString> filtered = {installedKey, L"USB001-" + page.InstalledUSBPrinters[0].printerName,
                                         noVersionKey};
        std::sort(filtered.begin(), filtered.end());
        EXPECT_EQ(Keys(page.DeviceMap), filtered);
        EXPECT_EQ(page.DeviceMap[L"USB001-" + page.InstalledUSBPrinters[0].printerName].spareValue4, 1);
        gAppSettings.filterZel = 0;

        // A second search: ScoutDlg loaded and unloaded again.
        page.StartSearch();
        WaitForSearch();
        EXPECT_EQ(gThreadsStarted, 2);
        EXPECT_EQ(gScoutDlgLoads, 4);
        EXPECT_EQ(page.ScoutNetworkPrinters.size(), 2u) << "the lists start empty for each search";
    }
    RewriteImport(reinterpret_cast<void*>(&CountingCreateThread), reinterpret_cast<void*>(gCreateThread));
    RewriteImport(reinterpret_cast<void*>(&CountingLoadLibraryW), reinterpret_cast<void*>(gLoadLibraryW));
}

// The page's owner may go while a search runs: the worker is waited for.
TEST_F(PrinterSearch, PageGoesWhileItsSearchRuns)
{
    Plug("USB0000001", kPackagePrinter, {0x01}, "HLX4200_V1.00.01.10");
    auto page = std::make_unique<CDlgDeviceList>();
    page->StartSearch();
    page.reset();
    EXPECT_EQ(SearchInProgress.load(), 0);
}

// An answer that could not be given back to ScoutDlg would stay unfreed:
// without FreeDeviceList neither search is called.
TEST_F(PrinterSearch, ScoutDlgWithoutFreeDeviceListIsNotCalled)
{
    gGetProcAddress = GetProcAddress;
    ASSERT_TRUE(
        RewriteImport(reinterpret_cast<void*>(gGetProcAddress), reinterpret_cast<void*>(&StandInGetProcAddress)));
    gSearchCalls = 0;
    {
        CDlgDeviceList page;
        page.StartSearch();
        WaitForSearch();
        EXPECT_EQ(gSearchCalls, 2) << "both searches with the whole library";
        {
            tessel::platform::ModuleFault noFree("", "FreeDeviceList");
            page.StartSearch();
            WaitForSearch();
        }
        EXPECT_EQ(gSearchCalls, 2);
    }
    RewriteImport(reinterpret_cast<void*>(&StandInGetProcAddress), reinterpret_cast<void*>(gGetProcAddress));
}

// A start that comes as the worker lets the flag fall, before its thread
// has ended, still ends in a fall: the new search runs.
TEST_F(PrinterSearch, AStartAsTheFlagFallsIsServed)
{
    tessel::platform::ModuleFault noScoutDlg("ScoutDlg.dll");  // short searches
    CDlgDeviceList page;
    for (int search = 0; search < 1000; ++search) {
        page.StartSearch();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (SearchInProgress.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(SearchInProgress.load(std::memory_order_acquire), 0) << "search " << search;
    }
}

TEST_F(PrinterSearch, DeviceListTexts)
{
    // A printer at the loopback address answers the SNMP reads of every entry.
    ChildProcess printer;
    ASSERT_TRUE(tessel::harness::StartPrinterSim(
        printer, {"--snmp", "--firmware", "HLX4200_V1.00.01.10", "--ip-address", "127.0.0.1"}));
    const std::wstring maker = L"MFG:Halvern;MDL:LX-4200;";
    CDlgDeviceList page;

    // 25 entries: only the first 20 are handled.
    std::wstring text = L"<devicelist>";
    for (int i = 0; i < 25; ++i)
        text += Entry(L"127.0.0.1", maker);
    text += L"</devicelist>";
    DeviceListBlock many(text);
    EXPECT_EQ(page.ParseDeviceListXml(&many, 20), 0);
    ASSERT_EQ(page.AddedPrinters.size(), 20u);
    const AppDeviceInfoRecord& record = page.AddedPrinters[0];
    EXPECT_EQ(record.ipAddress, L"127.0.0.1") << "trimmed";
    EXPECT_EQ(record.portName, L"127.0.0.1");
    EXPECT_EQ(record.ipv6Address, L"fe80::9");
    EXPECT_EQ(record.firmwareVersion, L"HLX4200_V1.00.01.10");
    EXPECT_EQ(record.status, 2);
    EXPECT_EQ(record.statusText, L"Network printer status is not available");
    EXPECT_EQ(record.found, 1);
    EXPECT_EQ(record.spareValue10, 0);

    // A host name is resolved in the first entry only; IPv6 entries and
    // entries without the maker's name as written are left out; a missing
    // element reads as empty.
    page.AddedPrinters.clear();
    DeviceListBlock mixed(L"<devicelist>" + Entry(L"localhost", maker) + Entry(L"2001:db8::5", maker) +
                          Entry(L"127.0.0.1", L"MFG:HALVERN;MDL:LX-4200;") + Entry(L"localhost", maker, L"") +
                          L"</devicelist>");
    EXPECT_EQ(page.ParseDeviceListXml(&mixed, 20), 1);
    ASSERT_EQ(page.AddedPrinters.size(), 2u);
    EXPECT_EQ(page.AddedPrinters[0].ipAddress, L"127.0.0.1");
    EXPECT_EQ(page.AddedPrinters[0].hostName, L"localhost");
    EXPECT_EQ(page.AddedPrinters[0].spareValue10, 1);
    EXPECT_EQ(page.AddedPrinters[0].serialNumber, L"S1");
    EXPECT_EQ(page.AddedPrinters[1].ipAddress, L"localhost");
    EXPECT_EQ(page.AddedPrinters[1].portName, L"localhost");
    EXPECT_EQ(page.AddedPrinters[1].hostName, L"");
    EXPECT_EQ(page.AddedPrinters[1].serialNumber, L"");

    // A text that does not parse adds nothing.
    page.AddedPrinters.clear();
    DeviceListBlock broken(L"<devicelist><device><deviceid>MFG:Halvern;");
    EXPECT_EQ(page.ParseDeviceListXml(&broken, 20), 1);
    EXPECT_EQ(page.ParseUSBDeviceListXml(&broken, 20), 1);
    EXPECT_TRUE(page.AddedPrinters.empty());
    HGLOBAL none = nullptr;
    EXPECT_EQ(page.ParseDeviceListXml(&none, 20), 1);
}

TEST_F(PrinterSearch, UsbDeviceListEntries)
{
    Plug("USB0000001", kPackagePrinter, {0x01}, "Main Firmware Version@HLX4200_V1.00.01.10;x");
    Plug("USB0000002", kNoVersionPrinter, {0x01});
    wchar_t first[kDevicePathChars] = {};
    wchar_t second[kDevicePathChars] = {};
    CloseHandle(GetUSBControlPortName(L"", L"USB001", nullptr, first));
    CloseHandle(GetUSBControlPortName(L"", L"USB002", nullptr, second));
    auto usbEntry = [](std::wstring path, const wchar_t* port, const char* deviceId) {
        const std::wstring id(deviceId, deviceId + strlen(deviceId));
        for (size_t at = path.find(L'&'); at != std::wstring::npos; at = path.find(L'&', at + 1))
            path.replace(at, 1, L"&amp;");
        return L"<device><devicename>LX</devicename><modelname>LX-4200 Series</modelname><ipaddress>" +
               std::wstring(port) + L"</ipaddress><deviceid>" + id + L"</deviceid><devicepath>" + path +
               L"</devicepath><port>" + port + L"</port><productname>Halvern LX-4200 Series</productname></device>";
    };
    CDlgDeviceList page;
    DeviceListBlock answer(L"<devicelist>" + usbEntry(first, L"USB001", kPackagePrinter) +
                           usbEntry(second, L"USB002", kNoVersionPrinter) +
                           usbEntry(L"\\\\?\\usb#gone", L"USB003", kPackagePrinter) + L"</devicelist>");
    EXPECT_EQ(page.ParseUSBDeviceListXml(&answer, 20), 1);
    ASSERT_EQ(page.AddedPrinters.size(), 3u);
    EXPECT_EQ(page.AddedPrinters[0].firmwareVersion, L"HLX4200_V1.00.01.10");
    EXPECT_EQ(page.AddedPrinters[0].statusText, L"USB printer status is not available");
    EXPECT_EQ(page.AddedPrinters[0].printerName, L"Halvern LX-4200 Series");
    EXPECT_EQ(page.AddedPrinters[0].connectionKind, 1);
    EXPECT_EQ(page.AddedPrinters[1].firmwareVersion, L"") << "no FWV in its device ID";
    EXPECT_EQ(page.AddedPrinters[2].firmwareVersion, L"") << "a path that does not open";
    EXPECT_EQ(page.AddedPrinters[2].statusText, L"");
}

// The merge's rules on records of the lists, one case each.
TEST_F(PrinterSearch, MergeRules)
{
    auto network = [](const wchar_t* address, const wchar_t* printerName, int status, int installed) {
        AppDeviceInfoRecord record;
        record.ipAddress = address;
        record.printerName = printerName;
        record.modelName = L"Halvern LX-4200";
        record.status = status;
        record.spareValue4 = installed;
        record.firmwareVersion = L"HLX4200_V1.00";
        return record;
    };
    CDlgDeviceList page;
    page.InstalledNetworkPrinters = {network(L"10.0.0.1", L"Halvern Printer", 2, 1),
                                     network(L"10.0.0.1", L"Halvern Printer", 3, 1),
                                     network(L"10.0.0.2", L"Halvern Printer", 5, 1)};
    page.ScoutNetworkPrinters = {network(L"10.0.0.1", L"Halvern Printer", 4, 0),
                                 network(L"10.0.0.3", L"Halvern Printer", 2, 0)};
    page.AddedPrinters = {network(L"10.0.0.3", L"Halvern Printer", 3, 0)};
    page.AddedPrinters[0].firmwareVersion = L"HXP9000_V2.00";
    page.MergeFoundDevices();
    ASSERT_EQ(Keys(page.DeviceMap), (std::vector<CString>{L"10.0.0.1-Halvern Printer", L"10.0.0.3-Halvern LX-4200"}));
    EXPECT_EQ(page.DeviceMap[L"10.0.0.1-Halvern Printer"].status, 2) << "the first installed record stays";
    EXPECT_EQ(page.DeviceMap[L"10.0.0.3-Halvern LX-4200"].status, 3) << "a second report replaces the first";
    EXPECT_EQ(Keys(page.ShownDevices), std::vector<CString>{L"10.0.0.1-Halvern Printer"})
        << "the replacing record lacks the model code";

    page.AddedPrinters.clear();
    page.MergeFoundDevices();
    EXPECT_EQ(Keys(page.ShownDevices),
              (std::vector<CString>{L"10.0.0.1-Halvern Printer", L"10.0.0.3-Halvern LX-4200"}));
    page.ScoutNetworkPrinters[1].status = 3;
    page.MergeFoundDevices();
    EXPECT_EQ(Keys(page.ShownDevices), (std::vector<CString>{L"10.0.0.3-Halvern LX-4200", L"10.0.0.1-Halvern Printer"}))
        << "a printer with a warning or an error first";

    // The page's model-code test takes the code in any case and without "B2B".
    for (const wchar_t* version : {L"hlx4200_V1.00", L"HLX4200B2B_V1.00"}) {
        page.ScoutNetworkPrinters[1].firmwareVersion = version;
        page.MergeFoundDevices();
        EXPECT_EQ(Keys(page.ShownDevices),
                  (std::vector<CString>{L"10.0.0.3-Halvern LX-4200", L"10.0.0.1-Halvern Printer"}))
            << version;
    }
}
