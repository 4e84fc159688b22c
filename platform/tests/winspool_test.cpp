/*
 * Tests the spooler emulation through its Win32-style entry points (EnumPrintersW, EnumPortsW,
 * GetPrinterW, EnumJobsW, XcvDataW and the printer-data and default-printer calls). The fixture
 * gives each test a fresh registry database, and InstallMachine fills it with a fixed set of
 * monitors, ports and printers. TwoCalls sends each variable-size query through the same
 * size-then-read protocol and returns an Answer, whose At reads records and whose Inside checks
 * where string pointers land. OpenedPrinter closes its handle at scope exit, and TearDown compares
 * the open-handle count with the one taken in SetUp, so every handle a test opens must be closed
 * before the test ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tessel/handle.h"
#include "tessel/registry.h"
#include "tessel/spooler.h"
#include "win/handle.h"
#include "win/registry.h"
#include "win/winspool.h"

using namespace tessel::platform;
namespace sp = tessel::platform::spooler;

namespace {

// Casts away const so wide literals can be passed to parameters typed LPWSTR; the callee must not
// write through the pointer.
LPWSTR W(const wchar_t* text)
{
    return const_cast<LPWSTR>(text);
}

// What a two-call query gave: the buffer and the record count.
struct Answer {
    // Holds the record array at the front, followed by the strings those records point into.
    std::vector<BYTE> buffer;
    // Number of records at the front of buffer, as the final call reported it.
    DWORD count = 0;
    // Reinterprets the buffer start as an array of T with no bounds check, so i must be below
    // count and T must match the level that was queried.
    template <class T> const T& At(size_t i) const { return reinterpret_cast<const T*>(buffer.data())[i]; }
    // A text pointer must lie inside the caller's buffer.
    bool Inside(const wchar_t* text) const
    {
        auto p = reinterpret_cast<const BYTE*>(text);
        return p >= buffer.data() + count && p < buffer.data() + buffer.size();
    }
};

using EnumCall = std::function<BOOL(LPBYTE, DWORD, LPDWORD, LPDWORD)>;

// The size query, then the read with exactly the size reported; also checks
// that one byte less is refused.
Answer TwoCalls(const EnumCall& call)
{
    Answer a;
    // count starts at 99 so the check below proves the size query writes zero into it instead of
    // leaving it untouched.
    DWORD needed = 0, count = 99;
    // No buffer and zero size: any non-empty answer must fail with ERROR_INSUFFICIENT_BUFFER and
    // report the bytes it needs.
    BOOL first = call(nullptr, 0, &needed, &count);
    EXPECT_EQ(count, 0u);
    // A success here is accepted only when nothing is needed, and it returns an Answer with an
    // empty buffer and a count of 0.
    if (first) {
        EXPECT_EQ(needed, 0u) << "only an empty answer fits into no buffer";
        return a;
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // A buffer one byte short must still be refused and must report the same size, which proves
    // the reported size is exact and not an overestimate.
    std::vector<BYTE> small(needed - 1);
    DWORD again = 0;
    EXPECT_FALSE(call(small.data(), needed - 1, &again, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(again, needed);
    // The last call gets exactly the reported size and must succeed, filling a.count.
    a.buffer.resize(needed);
    EXPECT_TRUE(call(a.buffer.data(), needed, &again, &a.count));
    return a;
}

// flags selects which printers are listed and level selects the record layout; the null server
// name means the local machine.
Answer Printers(DWORD flags, DWORD level)
{
    // Captures by reference; this is sound because TwoCalls calls the lambda only while flags and
    // level are still alive.
    return TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need, LPDWORD count) {
        return EnumPrintersW(flags, nullptr, level, b, n, need, count);
    });
}

Answer Ports(DWORD level)
{
    return TwoCalls(
        [&](LPBYTE b, DWORD n, LPDWORD need, LPDWORD count) { return EnumPortsW(nullptr, level, b, n, need, count); });
}

// GetPrinterW has no count parameter, so the adapter zeroes count and sets it to 1 on success,
// which lets TwoCalls apply its count checks to a single record.
Answer PrinterInfo(HANDLE printer, DWORD level)
{
    return TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need, LPDWORD count) {
        *count = 0;
        BOOL ok = GetPrinterW(printer, level, b, n, need);
        if (ok)
            *count = 1;
        return ok;
    });
}

// first is the zero-based index of the first job to return, and number is the most jobs to return.
Answer Jobs(HANDLE printer, DWORD first, DWORD number, DWORD level)
{
    return TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need, LPDWORD count) {
        return EnumJobsW(printer, first, number, level, b, n, need, count);
    });
}

// Every test gets a registry database of its own, and with it an empty spooler.
class Spooler : public ::testing::Test {
protected:
    // mkdtemp replaces the X's with a unique name and creates that directory, and TESSEL_REGISTRY
    // then points at a database file inside it.
    void SetUp() override
    {
        char pattern[] = "/tmp/tessel-spooler-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("TESSEL_REGISTRY", (dir_ + "/registry.db").c_str(), 1);
        // Runs only after setenv has set the path; TearDown calls it again before the directory is
        // removed.
        SetRegistryDatabase(nullptr);
        // The baseline is taken after the database is set up, so TearDown's comparison counts only
        // the handles the test itself opened.
        handles_ = OpenHandleCount();
    }
    void TearDown() override
    {
        // Locals such as OpenedPrinter have already been destroyed when TearDown runs, so anything
        // still counted here was never closed.
        EXPECT_EQ(OpenHandleCount(), handles_) << "a handle was left open";
        SetRegistryDatabase(nullptr);
        // Removes the temporary directory together with the registry database inside it.
        std::filesystem::remove_all(dir_);
    }

    // The machine of the engine's utilities: a USB printer, a Standard TCP/IP
    // printer, a WSD printer, another maker's printer and a connection.
    void InstallMachine()
    {
        // The monitors must come first, because AddPort refuses a port whose monitor is unknown
        // (ERROR_UNKNOWN_PRINT_MONITOR in the last test).
        ASSERT_EQ(sp::InstallStandardMonitors(), ERROR_SUCCESS);
        ASSERT_EQ(sp::AddPort({L"USB001", sp::kUsbMonitor, L"Virtual printer port for USB"}), ERROR_SUCCESS);
        sp::Port tcp{L"IP_192.168.0.5", sp::kStandardTcpIpMonitor, L"Standard TCP/IP Port"};
        // The texts become REG_SZ values and the numbers become numeric values under the port's
        // key; the first test reads them back, including the empty IPAddress.
        tcp.texts = {{L"HostName", L"printer.example"}, {L"IPAddress", L""}, {L"SNMP Community", L"internal"}};
        tcp.numbers = {{L"PortNumber", 9100}};
        ASSERT_EQ(sp::AddPort(tcp), ERROR_SUCCESS);
        // The fourth field sets the port type, which comes back as fPortType from level 2.
        sp::Port wsd{L"WSD-1234", sp::kWsdMonitor, L"WSD Port", PORT_TYPE_WRITE | PORT_TYPE_NET_ATTACHED};
        wsd.texts = {{L"DeviceID", L"SWD\\PRINTENUM\\{ABC}"}, {L"PnPXID", L"urn:uuid:1234"}};
        ASSERT_EQ(sp::AddPort(wsd), ERROR_SUCCESS);
        ASSERT_EQ(sp::AddPrinter({L"Halvern XP-1000", L"Halvern XP-1000 Series", L"USB001"}), ERROR_SUCCESS);
        sp::Printer net{L"Office", L"Halvern XP-2000", L"IP_192.168.0.5"};
        net.shareName = L"office";
        // The share name and the shared attribute make this the only printer that
        // PRINTER_ENUM_SHARED returns.
        net.attributes |= PRINTER_ATTRIBUTE_SHARED;
        net.location = L"2nd floor";
        ASSERT_EQ(sp::AddPrinter(net), ERROR_SUCCESS);
        ASSERT_EQ(sp::AddPrinter({L"Hall", L"Halvern WF", L"WSD-1234"}), ERROR_SUCCESS);
        ASSERT_EQ(sp::AddPrinter({L"Other", L"Other Maker Laser", L"LPT1:"}), ERROR_SUCCESS);
        // A name with a leading double backslash and a server part makes a connection: it is
        // listed only with PRINTER_ENUM_CONNECTIONS and carries PRINTER_ATTRIBUTE_NETWORK.
        ASSERT_EQ(sp::AddPrinter({L"\\\\server\\Shared One", L"Halvern XP-1000 Series", L"IP_10.0.0.9"}),
                  ERROR_SUCCESS);
    }

    // Temporary directory that holds registry.db for this test.
    std::string dir_;
    // Open-handle count taken in SetUp, checked again in TearDown.
    size_t handles_ = 0;
};

// Closes the printer when the test leaves the scope.
struct OpenedPrinter {
    HANDLE h = nullptr;
    explicit OpenedPrinter(const wchar_t* name)
    {
        // On failure h is reset to nullptr, so the destructor skips ClosePrinter and tests can
        // assert on h.
        if (!OpenPrinterW(W(name), &h, nullptr))
            h = nullptr;
    }
    ~OpenedPrinter()
    {
        if (h)
            ClosePrinter(h);
    }
    // Copying is deleted so two objects can never close the same handle.
    OpenedPrinter(const OpenedPrinter&) = delete;
    // Lets the wrapper be passed directly wherever the API expects a HANDLE.
    operator HANDLE() const { return h; }
};

}  // namespace

TEST_F(Spooler, PortsReportTheirMonitorAndLiveWhereTheRegistryReadersLook)
{
    InstallMachine();
    // Level 2 adds the monitor name and the description to each port name.
    Answer ports = Ports(2);
    ASSERT_EQ(ports.count, 3u);
    std::wstring seen;
    for (DWORD i = 0; i < ports.count; ++i) {
        const auto& p = ports.At<PORT_INFO_2W>(i);
        // Every string pointer must land inside the caller's buffer, after the record array.
        EXPECT_TRUE(ports.Inside(p.pPortName) && ports.Inside(p.pMonitorName) && ports.Inside(p.pDescription));
        seen += std::wstring(p.pPortName) + L"=" + p.pMonitorName + L";";
    }
    // By monitor, each list in key order.
    EXPECT_EQ(seen, L"IP_192.168.0.5=TCPMON.DLL;USB001=USB Print Monitor;WSD-1234=WSD Port Monitor;");
    // Index 2 is the WSD port, following the order checked just above.
    EXPECT_EQ(ports.At<PORT_INFO_2W>(2).fPortType, static_cast<DWORD>(PORT_TYPE_WRITE | PORT_TYPE_NET_ATTACHED));

    Answer names = Ports(1);
    ASSERT_EQ(names.count, 3u);
    EXPECT_STREQ(names.At<PORT_INFO_1W>(1).pName, L"USB001");

    // The Standard TCP/IP port's values, as the engine's registry helpers read them.
    HKEY key = nullptr;
    // The port's values live under its monitor's Ports subkey, named after the port.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\"
                            L"IP_192.168.0.5",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    wchar_t text[64] = {};
    // The size is in bytes, so 64 wide characters; RegQueryValueExW overwrites it with the byte
    // count it read, hence the resets before each later query.
    DWORD size = sizeof text, type = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"HostName", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(text, L"printer.example");
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, L"IPAddress", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, L"");
    DWORD number = 0;
    size = sizeof number;
    EXPECT_EQ(RegQueryValueExW(key, L"PortNumber", nullptr, &type, reinterpret_cast<LPBYTE>(&number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(number, 9100u);
    RegCloseKey(key);

    Answer monitors = TwoCalls(
        [](LPBYTE b, DWORD n, LPDWORD need, LPDWORD count) { return EnumMonitorsW(nullptr, 2, b, n, need, count); });
    // InstallStandardMonitors registers four monitors; index 1 is the TCP/IP monitor.
    ASSERT_EQ(monitors.count, 4u);
    EXPECT_STREQ(monitors.At<MONITOR_INFO_2W>(1).pName, L"Standard TCP/IP Port");
    EXPECT_STREQ(monitors.At<MONITOR_INFO_2W>(1).pDLLName, L"tcpmon.dll");
}

TEST_F(Spooler, EnumeratingPrintersByLevelAndFlags)
{
    // Before InstallMachine no printers exist, so TwoCalls' first call must succeed with needed at
    // 0.
    Answer none = Printers(PRINTER_ENUM_LOCAL, 2);
    EXPECT_EQ(none.count, 0u) << "no printers is an empty success";

    InstallMachine();
    Answer local = Printers(PRINTER_ENUM_LOCAL, 2);
    // The connection is not local, so only four of the five printers appear.
    ASSERT_EQ(local.count, 4u);
    // The local printers come back sorted by name, which puts Office third, at index 2.
    const auto& office = local.At<PRINTER_INFO_2W>(2);
    EXPECT_STREQ(office.pPrinterName, L"Office");
    // A local printer has no server name.
    EXPECT_EQ(office.pServerName, nullptr);
    EXPECT_STREQ(office.pPortName, L"IP_192.168.0.5");
    EXPECT_STREQ(office.pDriverName, L"Halvern XP-2000");
    EXPECT_STREQ(office.pShareName, L"office");
    EXPECT_STREQ(office.pLocation, L"2nd floor");
    EXPECT_STREQ(office.pPrintProcessor, L"winprint");
    // No device mode is stored, so the pointer stays null.
    EXPECT_EQ(office.pDevMode, nullptr);
    // The spooler adds PRINTER_ATTRIBUTE_LOCAL to the SHARED bit that InstallMachine set.
    EXPECT_EQ(office.Attributes, static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_SHARED));
    EXPECT_EQ(office.cJobs, 0u);
    for (DWORD i = 0; i < local.count; ++i)
        EXPECT_TRUE(local.Inside(local.At<PRINTER_INFO_2W>(i).pDriverName));

    Answer both = Printers(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, 4);
    ASSERT_EQ(both.count, 5u);
    // The connection comes last, after the four local printers.
    const auto& connection = both.At<PRINTER_INFO_4W>(4);
    EXPECT_STREQ(connection.pPrinterName, L"\\\\server\\Shared One");
    // The server name is the part of the connection name before its second backslash.
    EXPECT_STREQ(connection.pServerName, L"\\\\server");
    EXPECT_TRUE(connection.Attributes & PRINTER_ATTRIBUTE_NETWORK);

    Answer shared = Printers(PRINTER_ENUM_SHARED, 1);
    ASSERT_EQ(shared.count, 1u);
    // Level 1 joins name, driver and location with commas.
    EXPECT_STREQ(shared.At<PRINTER_INFO_1W>(0).pDescription, L"Office,Halvern XP-2000,2nd floor");
    EXPECT_EQ(Printers(PRINTER_ENUM_REMOTE, 2).count, 0u) << "the network is never browsed";

    DWORD needed = 0, count = 0;
    // Level 3 is refused for enumeration.
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 3, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    // Any server name other than null is refused.
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, W(L"\\\\elsewhere"), 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    // A null buffer with a nonzero size is refused before anything else is checked.
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 100, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
}

TEST_F(Spooler, PrinterHandles)
{
    InstallMachine();
    {
        // The lower-case name still opens the printer.
        OpenedPrinter printer(L"office");  // names ignore case
        ASSERT_NE(printer.h, nullptr);
        Answer info = PrinterInfo(printer, 2);
        ASSERT_EQ(info.count, 1u);
        EXPECT_STREQ(info.At<PRINTER_INFO_2W>(0).pPrinterName, L"Office") << "the stored spelling";
        EXPECT_EQ(PrinterInfo(printer, 4).At<PRINTER_INFO_4W>(0).Attributes & PRINTER_ATTRIBUTE_SHARED,
                  static_cast<DWORD>(PRINTER_ATTRIBUTE_SHARED));
        DWORD needed = 0;
        // GetPrinterW refuses level 5.
        EXPECT_FALSE(GetPrinterW(printer, 5, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

        // A printer deleted under an open handle.
        ASSERT_EQ(sp::DeletePrinter(L"Office"), ERROR_SUCCESS);
        // The handle survives the delete, but queries through it now fail; it is still closed by
        // the destructor at the closing brace.
        EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    }
    // Case is ignored in both the server part and the printer part of a connection name.
    OpenedPrinter connection(L"\\\\SERVER\\shared one");
    ASSERT_NE(connection.h, nullptr);
    EXPECT_STREQ(PrinterInfo(connection, 2).At<PRINTER_INFO_2W>(0).pServerName, L"\\\\server");

    struct Case {
        // Names that must not open: the deleted printer, an unknown name, a backslash after a
        // printer name, an unknown Xcv port, an unknown Xcv monitor, and an unknown printer on a
        // known server.
        const wchar_t* name;
    } missing[] = {{L"Office"},           {L"Nobody"}, {L"Hall\\x"}, {L",XcvPort LPT9:"}, {L",XcvMonitor Nothing"},
                   {L"\\\\server\\other"}};
    for (const Case& c : missing) {
        // h starts out non-null so the check below proves that a failed open writes nullptr.
        HANDLE h = reinterpret_cast<HANDLE>(1);
        EXPECT_FALSE(OpenPrinterW(W(c.name), &h, nullptr)) << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME)) << c.name;
        EXPECT_EQ(h, nullptr);
    }

    // Handles of the wrong kind, and a closed one.
    OpenedPrinter server(nullptr);
    // A null name opens a server handle.
    ASSERT_NE(server.h, nullptr);
    // The ",XcvPort " prefix opens a port handle.
    OpenedPrinter xcv(L",XcvPort USB001");
    ASSERT_NE(xcv.h, nullptr);
    DWORD needed = 0, count = 0;
    // Neither a server handle nor an Xcv handle answers printer or job queries.
    for (HANDLE wrong : {server.h, xcv.h}) {
        EXPECT_FALSE(GetPrinterW(wrong, 2, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(EnumJobsW(wrong, 0, 10, 1, nullptr, 0, &needed, &count));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    HANDLE closed = nullptr;
    // Opened without the wrapper so it can be closed by hand, twice.
    ASSERT_TRUE(OpenPrinterW(W(L"Hall"), &closed, nullptr));
    EXPECT_TRUE(ClosePrinter(closed));
    // A second close of the same handle is refused with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(ClosePrinter(closed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(GetPrinterW(closed, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Spooler, PortMonitorAnswersThroughXcvData)
{
    InstallMachine();
    OpenedPrinter xcv(L",XcvPort WSD-1234");
    ASSERT_NE(xcv.h, nullptr);
    // The system's pattern: no buffer first, then the size reported.
    DWORD needed = 0, status = 0;
    // Unlike GetPrinterW, XcvDataW returns TRUE when the output is too small; the shortfall is
    // reported only through status.
    ASSERT_TRUE(XcvDataW(xcv, L"DeviceID", nullptr, 0, nullptr, 0, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // needed counts the terminator, in bytes.
    EXPECT_EQ(needed, (wcslen(L"SWD\\PRINTENUM\\{ABC}") + 1) * sizeof(WCHAR));
    // The buffer starts out filled with a nonzero byte, so a terminator that is not written would
    // make the comparison below fail.
    std::vector<BYTE> out(needed, 0xCC);
    ASSERT_TRUE(XcvDataW(xcv, L"DeviceID", nullptr, 0, out.data(), needed, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(out.data()), L"SWD\\PRINTENUM\\{ABC}");

    wchar_t text[64];
    ASSERT_TRUE(XcvDataW(xcv, L"PnPXID", nullptr, 0, reinterpret_cast<PBYTE>(text), sizeof text, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_STREQ(text, L"urn:uuid:1234");
    // An unknown command also succeeds as a call, and the refusal comes back in status.
    ASSERT_TRUE(
        XcvDataW(xcv, L"NoSuchCommand", nullptr, 0, reinterpret_cast<PBYTE>(text), sizeof text, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_NOT_SUPPORTED));

    // The port name matches regardless of case.
    OpenedPrinter tcp(L",XcvPort ip_192.168.0.5");
    DWORD number = 0;
    // A numeric port value comes back as a DWORD.
    ASSERT_TRUE(
        XcvDataW(tcp, L"PortNumber", nullptr, 0, reinterpret_cast<PBYTE>(&number), sizeof number, &needed, &status));
    EXPECT_EQ(number, 9100u);
    OpenedPrinter monitor(L",XcvMonitor Standard TCP/IP Port");
    // A monitor handle answers "Driver" with the monitor's DLL name.
    ASSERT_TRUE(XcvDataW(monitor, L"Driver", nullptr, 0, reinterpret_cast<PBYTE>(text), sizeof text, &needed, &status));
    EXPECT_STREQ(text, L"tcpmon.dll");

    // Not an Xcv handle; a port that went away.
    OpenedPrinter printer(L"Hall");
    // An ordinary printer handle is not an Xcv handle.
    EXPECT_FALSE(XcvDataW(printer, L"DeviceID", nullptr, 0, nullptr, 0, &needed, &status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    ASSERT_EQ(sp::DeletePort(L"WSD-1234"), ERROR_SUCCESS);
    // Deleting the port invalidates the open Xcv handle, so this fails with ERROR_INVALID_HANDLE,
    // unlike a deleted printer, which gives ERROR_INVALID_PRINTER_NAME.
    EXPECT_FALSE(XcvDataW(xcv, L"DeviceID", nullptr, 0, nullptr, 0, &needed, &status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Spooler, PrinterData)
{
    InstallMachine();
    OpenedPrinter printer(L"Halvern XP-1000");
    DWORD type = 0, needed = 0, value = 0;
    // GetPrinterDataW returns the error code itself instead of a BOOL.
    EXPECT_EQ(GetPrinterDataW(printer, W(L"SupportAlert"), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    DWORD alert = 1;
    ASSERT_EQ(SetPrinterDataW(printer, W(L"SupportAlert"), REG_DWORD, reinterpret_cast<LPBYTE>(&alert), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
    // Value names ignore case.
    EXPECT_EQ(GetPrinterDataW(printer, W(L"supportalert"), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(needed, 4u);

    const wchar_t model[] = L"XP-1000";
    // sizeof model includes the terminator, so the stored text reads back with it.
    ASSERT_EQ(SetPrinterDataW(printer, W(L"Model"), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(model)),
                              sizeof model),
              static_cast<DWORD>(ERROR_SUCCESS));
    wchar_t text[4];
    // A four-character buffer is too small: the call returns ERROR_MORE_DATA and sets needed to
    // the full stored size.
    EXPECT_EQ(GetPrinterDataW(printer, W(L"Model"), &type, reinterpret_cast<LPBYTE>(text), sizeof text, &needed),
              static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(needed, sizeof model);
    std::vector<wchar_t> big(needed / sizeof(WCHAR));
    EXPECT_EQ(GetPrinterDataW(printer, W(L"Model"), &type, reinterpret_cast<LPBYTE>(big.data()), needed, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_STREQ(big.data(), model);

    // Data goes with its printer.
    ASSERT_EQ(sp::DeletePrinter(L"Halvern XP-1000"), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"Halvern XP-1000", L"Halvern XP-1000 Series", L"USB001"}), ERROR_SUCCESS);
    // The handle opened before the delete now reaches the re-added printer, which has no data.
    EXPECT_EQ(GetPrinterDataW(printer, W(L"SupportAlert"), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    OpenedPrinter xcv(L",XcvPort USB001");
    // An Xcv handle carries no printer data.
    EXPECT_EQ(GetPrinterDataW(xcv, W(L"SupportAlert"), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
              static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Spooler, JobQueues)
{
    InstallMachine();
    std::vector<DWORD> ids;
    // Eleven jobs, so the ids pass 9 and sorting ids as text would put 10 before 2.
    for (int i = 0; i < 11; ++i) {
        DWORD id = 0;
        ASSERT_EQ(sp::AddPrintJob(L"Office", sp::Job(L"doc " + std::to_wstring(i), L"alice"), &id), ERROR_SUCCESS);
        ids.push_back(id);
    }
    DWORD other = 0;
    ASSERT_EQ(sp::AddPrintJob(L"Hall", sp::Job(L"elsewhere"), &other), ERROR_SUCCESS);
    // A job on a different printer still takes the next id.
    EXPECT_EQ(other, ids.back() + 1) << "ids are unique across printers";
    // Adding a job to an unknown printer is refused.
    EXPECT_EQ(sp::AddPrintJob(L"Nobody", sp::Job(), &other), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

    OpenedPrinter office(L"Office");
    EXPECT_EQ(PrinterInfo(office, 2).At<PRINTER_INFO_2W>(0).cJobs, 11u);
    // The queue goes by id, also past 9 (key names sort as text).
    Answer tail = Jobs(office, 8, 100, 1);
    ASSERT_EQ(tail.count, 3u);
    for (DWORD i = 0; i < tail.count; ++i) {
        const auto& job = tail.At<JOB_INFO_1W>(i);
        EXPECT_EQ(job.JobId, ids[8 + i]);
        EXPECT_EQ(job.Position, 9 + i);
        EXPECT_EQ(std::wstring(job.pDocument), L"doc " + std::to_wstring(8 + i));
        EXPECT_STREQ(job.pPrinterName, L"Office");
        EXPECT_GE(job.Submitted.wYear, 2024);
    }
    // number caps the result at 2 records.
    EXPECT_EQ(Jobs(office, 0, 2, 2).count, 2u);
    // A start past the last job is an empty success.
    EXPECT_EQ(Jobs(office, 20, 2, 2).count, 0u);

    // GetJobW has no count parameter either, so the adapter sets it to 1 on success.
    Answer one = TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need, LPDWORD count) {
        *count = 0;
        BOOL ok = GetJobW(office, ids[3], 2, b, n, need);
        if (ok)
            *count = 1;
        return ok;
    });
    ASSERT_EQ(one.count, 1u);
    EXPECT_STREQ(one.At<JOB_INFO_2W>(0).pDocument, L"doc 3");
    // The job reports the driver of its printer.
    EXPECT_STREQ(one.At<JOB_INFO_2W>(0).pDriverName, L"Halvern XP-2000");
    DWORD needed = 0;
    // The job belongs to Hall, so asking through the Office handle is refused.
    EXPECT_FALSE(GetJobW(office, other, 2, nullptr, 0, &needed)) << "a job of another printer";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    for (DWORD id : ids)
        ASSERT_EQ(sp::RemovePrintJob(L"Office", id), ERROR_SUCCESS);
    // Removing the same job twice is refused.
    EXPECT_EQ(sp::RemovePrintJob(L"Office", ids[0]), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(PrinterInfo(office, 2).At<PRINTER_INFO_2W>(0).cJobs, 0u);
    EXPECT_EQ(Jobs(office, 0, 10, 1).count, 0u);
}

TEST_F(Spooler, DefaultPrinterAndTheQueryByOrdinal)
{
    InstallMachine();
    // Both functions take the same arguments, so one loop runs identical checks on each.
    for (auto query : {&GetDefaultPrinterW, &SpoolerDefaultPrinterQueryW}) {
        DWORD size = 0;
        // With no default set, even the size query fails with ERROR_FILE_NOT_FOUND.
        EXPECT_FALSE(query(nullptr, &size));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
    // The lower-case name is accepted, and the stored spelling comes back.
    ASSERT_EQ(sp::SetDefaultPrinter(L"hall"), ERROR_SUCCESS);
    for (auto query : {&GetDefaultPrinterW, &SpoolerDefaultPrinterQueryW}) {
        DWORD size = 0;
        EXPECT_FALSE(query(nullptr, &size));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(size, 5u) << "characters with the terminator";
        std::vector<wchar_t> name(size);
        // On success size still counts characters including the terminator.
        ASSERT_TRUE(query(name.data(), &size));
        EXPECT_STREQ(name.data(), L"Hall");
        EXPECT_EQ(size, 5u);
    }
    // Where the original keeps it.
    wchar_t device[64] = {};
    DWORD bytes = sizeof device;
    // The stored text joins the printer name, "winspool" and the printer's port with commas.
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", L"Device",
                           RRF_RT_REG_SZ, nullptr, device, &bytes),
              ERROR_SUCCESS);
    EXPECT_STREQ(device, L"Hall,winspool,WSD-1234");

    // An unknown printer cannot become the default.
    EXPECT_EQ(sp::SetDefaultPrinter(L"Nobody"), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    ASSERT_EQ(sp::DeletePrinter(L"Hall"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_FALSE(GetDefaultPrinterW(nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << "the default went with its printer";
    // A null size pointer is refused with ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(GetDefaultPrinterW(nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Spooler, SettingUpRefusesWhatTheStoreCannotHold)
{
    ASSERT_EQ(sp::InstallStandardMonitors(), ERROR_SUCCESS);
    // A second install is accepted, and the monitors installed first are kept.
    EXPECT_EQ(sp::InstallStandardMonitors(), ERROR_SUCCESS) << "again: the monitors are kept";
    ASSERT_EQ(sp::AddPort({L"USB001", sp::kUsbMonitor}), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"P", L"D", L"USB001"}), ERROR_SUCCESS);

    // Each result is computed as the array is initialised, in listed order, and each case must be
    // refused without changing the store.
    struct {
        DWORD result;
        DWORD expected;
    } cases[] = {
        {sp::AddMonitor({sp::kUsbMonitor, L"x.dll"}), ERROR_ALREADY_EXISTS},
        {sp::AddMonitor({L"a\\b", L"x.dll"}), ERROR_INVALID_NAME},
        {sp::AddPort({L"usb001", sp::kStandardTcpIpMonitor}), ERROR_ALREADY_EXISTS},
        {sp::AddPort({L"X", L"No Such Monitor"}), ERROR_UNKNOWN_PRINT_MONITOR},
        {sp::AddPort({L"a,b", sp::kLocalMonitor}), ERROR_INVALID_NAME},
        {sp::AddPort({L"", sp::kLocalMonitor}), ERROR_INVALID_NAME},
        {sp::DeletePort(L"LPT9:"), ERROR_UNKNOWN_PORT},
        {sp::DeleteMonitor(L"No Such Monitor"), ERROR_UNKNOWN_PRINT_MONITOR},
        {sp::AddPrinter({L"p", L"D", L"USB001"}), ERROR_PRINTER_ALREADY_EXISTS},
        {sp::AddPrinter({L"", L"D"}), ERROR_INVALID_PRINTER_NAME},
        {sp::AddPrinter({L"a,b", L"D"}), ERROR_INVALID_PRINTER_NAME},
        {sp::AddPrinter({L"a\\b", L"D"}), ERROR_INVALID_PRINTER_NAME},
        {sp::AddPrinter({L"\\\\server", L"D"}), ERROR_INVALID_PRINTER_NAME},
        {sp::AddPrinter({L"\\\\server\\a\\b", L"D"}), ERROR_INVALID_PRINTER_NAME},
        {sp::AddPrinter({std::wstring(MAX_PRINTER_NAME + 1, L'x'), L"D"}), ERROR_INVALID_PRINTER_NAME},
        {sp::DeletePrinter(L"Nobody"), ERROR_INVALID_PRINTER_NAME},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
    // Only printer P exists, so none of the refused AddPrinter calls left anything behind.
    EXPECT_EQ(Printers(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, 4).count, 1u) << "refused calls add nothing";
    EXPECT_EQ(Ports(1).count, 1u);

    // A monitor goes with its ports.
    ASSERT_EQ(sp::DeleteMonitor(sp::kUsbMonitor), ERROR_SUCCESS);
    // Deleting the monitor also removes the one port that used it.
    EXPECT_EQ(Ports(1).count, 0u);
    HANDLE h = nullptr;
    // An Xcv port handle cannot be opened for the removed port.
    EXPECT_FALSE(OpenPrinterW(W(L",XcvPort USB001"), &h, nullptr));
}
