// USB printer ports, device IDs and vendor requests against simulated printers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/util/DeviceData.h"
#include "engine/util/DeviceFiles.h"
#include "engine/util/DeviceListUtil.h"
#include "engine/util/SysUtil.h"
#include "engine/util/USBDeviceFinder.h"
#include "engine/util/UsbPrinterInterfaces.h"
#include "engine/util/UsbPrinterPorts.h"
#include "engine/util/ZIZUsbDeviceInfo.h"
#include "support/FrameworkUsbPrinters.h"
#include "tessel/debug.h"
#include "tessel/registry.h"
#include "tessel/spooler.h"
#include "win/debug.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/registry.h"
#include "win/winspool.h"

namespace {

// kXp1000 carries FWV and EXT keys and kLx4200 carries neither, so the firmware and extension
// tests below can show that a request is sent only when the device ID lists its key.
const char kXp1000[] = "MFG:Halvern;CMD:PJL;MDL:XP-1000 Series;FWV:1;EXT:1;DES:Halvern XP-1000 Series;";
const char kLx4200[] = "MFG:Halvern;CMD:PJL;MDL:LX-4200;DES:Halvern LX-4200;";

// Adds two helpers to the simulated-printer fixture; printers get port numbers from one in plug
// order, so the first Plug is USB001 and the second USB002.
class UsbPorts : public FrameworkUsbPrinters {
protected:
    // Opens the named control port with an empty first argument and a full-size path buffer. A
    // miss is recorded as a non-fatal failure and the null handle is still returned, so the test
    // goes on. The caller closes the handle.
    HANDLE Open(const wchar_t* port)
    {
        wchar_t path[kDevicePathChars] = {};
        HANDLE handle = GetUSBControlPortName(L"", port, nullptr, path);
        EXPECT_NE(handle, nullptr) << port;
        return handle;
    }
    // StatusReplies calls this right after a Plug, when nodes.size() equals the new printer's
    // number, so the third printer plugged gets the name of port 3.
    static CString FormPortNameFor(size_t number) { return FormPortName(L"USB", static_cast<DWORD>(number)); }
};

}  // namespace

TEST_F(UsbPorts, PortNamesAndLookUps)
{
    Plug("AAA111", kXp1000);
    Plug("BBB222", kLx4200);

    // The look-up ignores case and rewrites the caller's string to the stored spelling, so
    // "usb002" comes back as "USB002". USB003 is absent because only two printers are plugged.
    CString name = L"usb002";
    EXPECT_TRUE(IsUSBPortPresent(&name));
    EXPECT_STREQ(name, L"USB002");
    name = L"USB003";
    EXPECT_FALSE(IsUSBPortPresent(&name));

    // The buffer is pre-filled so a failed look-up can be shown to leave it unchanged.
    wchar_t path[kDevicePathChars] = L"untouched";
    HANDLE port = GetUSBControlPortName(L"", L"USB001", nullptr, path);
    ASSERT_NE(port, nullptr);
    // The device path holds the printer's serial in lower case.
    EXPECT_NE(std::wstring(path).find(L"aaa111"), std::wstring::npos) << path;
    CloseHandle(port);
    // The whole path is kept to size the exact and the one-short buffers below.
    const std::wstring whole = path;
    wcscpy(path, L"untouched");
    port = GetUSBControlPortName(L"", L"usb001", nullptr, path);
    ASSERT_NE(port, nullptr) << "names compare without case";
    EXPECT_NE(std::wstring(path).find(L"aaa111"), std::wstring::npos) << path;
    CloseHandle(port);
    wcscpy(path, L"untouched");
    // An unknown port gives a null handle and leaves the buffer as it was.
    EXPECT_EQ(GetUSBControlPortName(L"", L"USB009", nullptr, path), nullptr);
    EXPECT_STREQ(path, L"untouched");
    // A path that does not fit the buffer, even by its terminator alone, is
    // no path: the call fails and leaves the buffer alone.
    const size_t length = whole.size();
    // Room for every character plus the terminator, with the capacity passed as length + 1. The
    // '#' fill would show any position the call did not write.
    std::vector<wchar_t> exact(length + 1, L'#');
    port = GetUSBControlPortName(L"", L"USB001", nullptr, exact.data(), length + 1);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(std::wstring(exact.data()), whole);
    CloseHandle(port);
    std::vector<wchar_t> tooShort(length, L'#');
    // The error is cleared first so the check below sees a value set by this call.
    SetLastError(0);
    EXPECT_EQ(GetUSBControlPortName(L"", L"USB001", nullptr, tooShort.data(), length), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Every '#' is still in place, so nothing was written before the call failed.
    EXPECT_EQ(std::wstring(tooShort.begin(), tooShort.end()), std::wstring(length, L'#'));

    // Success is 0 and the detail block is allocated for the caller, who releases it with free.
    PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail = nullptr;
    ASSERT_EQ(GetUSBInterfaceDetail(L"USB002", &detail), 0u);
    EXPECT_NE(std::wstring(detail->DevicePath).find(L"bbb222"), std::wstring::npos);
    free(detail);
    // Unlike the other look-ups, this one does not find the lowercase name.
    EXPECT_EQ(GetUSBInterfaceDetail(L"usb002", &detail), kUsbNoSuchPort);

    // The interface keys: another base name, a number of four digits, no base name.
    SetPortValue("AAA111", L"Base Name", L"DOT4");
    // Names come from the base name plus the number padded to three digits. AAA111 with base name
    // "DOT4" and number 7 becomes "DOT4007", and 1234 keeps all four digits as "USB1234".
    SetPortNumber("AAA111", 7);
    SetPortNumber("BBB222", 1234);
    // The comma operator assigns the name first, then makes the call on it.
    EXPECT_TRUE((name = L"DOT4007", IsUSBPortPresent(&name)));
    EXPECT_TRUE((name = L"USB1234", IsUSBPortPresent(&name)));
    SetPortValue("AAA111", L"Base Name", L"");
    // With its base name emptied, AAA111 falls back to "USB", giving "USB007".
    EXPECT_TRUE((name = L"USB007", IsUSBPortPresent(&name)));
}

// Port numbers are tied to serial numbers. Unplugging AAA111 removes USB001, but its number is not
// reused: CCC333 gets USB003, and AAA111 gets USB001 back when it returns.
TEST_F(UsbPorts, PortNumbersStayWithTheirPrinter)
{
    Plug("AAA111", kXp1000);
    Plug("BBB222", kLx4200);
    CString name = L"USB002";
    ASSERT_TRUE(IsUSBPortPresent(&name));
    bus->Unplug(nodes[0]);
    EXPECT_FALSE((name = L"USB001", IsUSBPortPresent(&name)));
    Plug("CCC333", kLx4200);
    EXPECT_TRUE((name = L"USB003", IsUSBPortPresent(&name))) << "USB001 is still AAA111's";
    Plug("AAA111", kXp1000);
    wchar_t path[kDevicePathChars] = {};
    HANDLE port = GetUSBControlPortName(L"", L"USB001", nullptr, path);
    ASSERT_NE(port, nullptr);
    CloseHandle(port);
    EXPECT_NE(std::wstring(path).find(L"aaa111"), std::wstring::npos);
}

TEST_F(UsbPorts, PortsOfAModel)
{
    Plug("AAA111", kXp1000);
    Plug("BBB222", kLx4200);
    Plug("CCC333", kXp1000);

    // Leading spaces are trimmed from the model and the port is upper-cased. The call is true
    // because USB003 is CCC333, an XP-1000.
    CString model = L"  XP-1000";
    CString port = L"usb003";
    EXPECT_TRUE(GetConnectedPrinters(&model, &port));
    EXPECT_STREQ(model, L"XP-1000");
    EXPECT_STREQ(port, L"USB003");
    port = L"USB002";
    // USB002 holds the LX-4200, so the XP-1000 model does not match there.
    EXPECT_FALSE(GetConnectedPrinters(&model, &port));
    model = L"xp-1000";
    port = L"USB001";
    EXPECT_FALSE(GetConnectedPrinters(&model, &port)) << "the model compares with case";

    model = L"XP-1000";
    CString found = L"none";
    // Both USB001 and USB003 hold an XP-1000, and the port written back is USB003.
    EXPECT_TRUE(FindConnectedPrinterPort(&model, &found));
    EXPECT_STREQ(found, L"USB003");
    model = L"ZZ-1";
    found = L"none";
    // A model with no printer still returns true but leaves the output string unchanged.
    EXPECT_TRUE(FindConnectedPrinterPort(&model, &found));
    EXPECT_STREQ(found, L"none");

    int result = 0;
    CString id, path;
    // The port decides which printer opens: USB002 is the LX-4200, yet it opens under the XP-1000
    // model and yields the LX-4200's device ID.
    HANDLE opened = OpenUSBControlPortByName(L"XP-1000", L"USB002", &result, &id, &path);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(result, kUsbPortFound);
    EXPECT_STREQ(id, CString(kLx4200));
    CloseHandle(opened);
    result = 0;
    // A missing port gives a null handle and kUsbPortNotFound in the result.
    EXPECT_EQ(OpenUSBControlPortByName(L"XP-1000", L"USB009", &result, &id, &path), nullptr);
    EXPECT_EQ(result, kUsbPortNotFound);
}

TEST_F(UsbPorts, ConnectedPrintersTraceWhatTheyCannotRead)
{
    Plug("AAA111", kXp1000);
    Plug("BBB222", kXp1000);
    CString model = L"XP-1000";
    CString port = L"USB002";
    ASSERT_TRUE(GetConnectedPrinters(&model, &port));
    // AAA111's port number of the wrong size does not read; BBB222 has no base name.
    const ULONGLONG wide = 1;
    // Stored as an eight-byte REG_QWORD, AAA111's port number fails to read.
    SetPortValue("AAA111", L"Port Number", REG_QWORD, &wide, sizeof wide);
    SetPortValue("BBB222", L"Base Name", L"");
    tessel::platform::DebugOutputCapture capture;
    EXPECT_TRUE(GetConnectedPrinters(&model, &port));
    // Expected trace: the port-number failure, a pass line, then BBB222's base-name failure. The
    // call still returns true.
    EXPECT_EQ(capture.Messages(), (std::vector<std::wstring>{L"[GetConnectedPrinters] Get Port Name Fail!\r",
                                                             L"[GetConnectedPrinters] pass\r",
                                                             L"[GetConnectedPrinters] Get Base Name Fail!\r"}));
    // Without a registry (a file stands where its folder should) no interface key opens.
    capture.Clear();
    // A regular file named "blocked" stands where the database folder would be, so
    // blocked/registry.db cannot be used.
    const std::string blocked = registry.Folder() + "/blocked";
    std::ofstream(blocked) << "a file";
    tessel::platform::SetRegistryDatabase((blocked + "/registry.db").c_str());
    // Both printers' interface keys fail to open, which gives the two identical messages checked
    // below.
    EXPECT_FALSE(GetConnectedPrinters(&model, &port));
    // The real database is restored right after the failing call, so the rest of the test reads
    // the registry again.
    tessel::platform::SetRegistryDatabase((registry.Folder() + "/registry.db").c_str());
    EXPECT_EQ(capture.Messages(),
              std::vector<std::wstring>(2, L"[GetConnectedPrinters] SetupDiOpenDeviceInterfaceRegKey() Fail!\r"));
}

TEST_F(UsbPorts, DeviceIds)
{
    // The DES value alone is 400 characters, so the ID is longer than the buffer capacity used
    // below.
    const std::string longId = "MFG:Halvern;MDL:LX-4200;DES:" + std::string(400, 'd') + ";";
    Plug("AAA111", longId);
    HANDLE port = Open(L"USB001");
    CString whole;
    // The CString form returns the whole ID, however long.
    ASSERT_TRUE(GetDeviceID(port, &whole));
    EXPECT_STREQ(whole, CString(longId.c_str()));
    wchar_t buffer[kDeviceIdChars + 5];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    // The buffer form writes kDeviceIdChars - 1 characters plus a terminator. The '#' at index
    // kDeviceIdChars shows nothing is written past the capacity.
    ASSERT_TRUE(SysUtil().GetDeviceID(port, buffer, kDeviceIdChars));
    EXPECT_EQ(wcslen(buffer), kDeviceIdChars - 1);
    EXPECT_EQ(buffer[kDeviceIdChars], L'#');
    CloseHandle(port);
    EXPECT_FALSE(GetDeviceID(INVALID_HANDLE_VALUE, &whole));

    // MDL ending in ';' yields its value. MDL with no closing ';' yields an empty model, and an ID
    // without MDL leaves the model untouched. The free function and the SysUtil member must agree
    // on all three.
    struct Case {
        const wchar_t* id;
        const wchar_t* model;
    } models[] = {
        {L"MFG:Halvern;MDL:XP-1000 Series;CMD:PJL;", L"XP-1000 Series"},
        {L"MFG:Halvern;MDL:XP-1000", L""},
        {L"MFG:Halvern;", L"untouched"},
    };
    for (const Case& c : models) {
        CString model = L"untouched";
        GetModelFromDeviceID(c.id, &model);
        EXPECT_STREQ(model, c.model) << c.id;
        model = L"untouched";
        SysUtil().GetModelFromDeviceID(c.id, &model);
        EXPECT_STREQ(model, c.model) << c.id;
    }

    // The expected results pin down the matcher. "Halvern XP-1000 Series" matches MDL "XP-1000
    // Series" and "XP-10009" matches MDL "XP-10". "LX-4200" does not match MDL "XP-1000", and
    // "Halvern LX-4200 Series" does not match MDL "LX-4200".
    struct Match {
        const char* model;
        const char* text;
        bool matched;
    } matches[] = {
        {"Halvern XP-1000 Series", "MDL:XP-1000 Series;", true}, {"XP-10009", "MDL:XP-10;", true},
        {"XP-2000 series", "MDL:XP-2000 series;", true},         {"LX-4200", "MDL:XP-1000;", false},
        {"Halvern LX-4200 Series", "MDL:LX-4200;", false},
    };
    for (const Match& m : matches)
        EXPECT_EQ(IsModelMatched(m.model, m.text), m.matched) << m.model << " in " << m.text;
}

TEST_F(UsbPorts, StatusReplies)
{
    // Each row gives the printer's reply to the status request and the expected results of
    // GetUSBPrinterStatus, QueryUSBPrinterStatus and SysUtil's CheckUSBPrinterStatus.
    struct Case {
        std::vector<BYTE> reply;
        int get;
        int query;
        int check;
    } cases[] = {
        {{0x07, 1, 2, 3, 4, 5, 6, 7, 8}, 4, 4, 4},
        {{0x03}, 3, 3, 3},
        {{0x01}, 2, 15, 2},
        {{0x00}, 5, 5, 12},
    };
    for (const Case& c : cases) {
        // Each row plugs a new printer, with a serial built from the current count so serials stay
        // distinct.
        auto printer = Plug("SN" + std::to_string(nodes.size()), kLx4200, c.reply);
        const CString portName = FormPortNameFor(nodes.size());
        BYTE bytes[8];
        std::memset(bytes, 0xEE, sizeof bytes);
        HANDLE port = Open(portName);
        // This call takes the handle by pointer, closes the port and sets the handle to null. The
        // first reply byte is copied into bytes.
        EXPECT_EQ(GetUSBPrinterStatus(&port, bytes), c.get);
        EXPECT_EQ(port, nullptr) << "closed";
        EXPECT_EQ(bytes[0], c.reply[0]);
        // The port is reopened because the previous call closed it.
        port = Open(portName);
        EXPECT_EQ(QueryUSBPrinterStatus(port, nullptr), c.query);
        EXPECT_EQ(SysUtil().CheckUSBPrinterStatus(&port), c.check);
    }
    // A printer that does not answer the request.
    auto silent = Plug("SILENT", kLx4200);
    // With no answer queued, the status request gets no reply.
    silent->ClearVendorAnswers();
    const CString portName = FormPortNameFor(nodes.size());
    BYTE bytes[8];
    std::memset(bytes, 0xEE, sizeof bytes);
    HANDLE port = Open(portName);
    // No reply gives 5 and leaves the bytes alone, but QueryUSBPrinterStatus below zeroes the
    // first byte. CheckUSBPrinterStatus gives 12, the same results as the {0x00} row.
    EXPECT_EQ(GetUSBPrinterStatus(&port, bytes), 5);
    EXPECT_EQ(bytes[0], 0xEE) << "untouched";
    port = Open(portName);
    EXPECT_EQ(QueryUSBPrinterStatus(port, bytes), 5);
    EXPECT_EQ(bytes[0], 0x00) << "zeroed";
    EXPECT_EQ(SysUtil().CheckUSBPrinterStatus(&port), 12);
}

TEST_F(UsbPorts, FirmwareAndExtensionTexts)
{
    // Each Plug gives a status reply, a firmware text and an extension text.
    Plug("AAA111", kXp1000, {0x00}, "ABC_V1.02.03 build", "Tray 2; Duplex");
    Plug("BBB222", kLx4200, {0x00}, "V9", "ignored");
    Plug("CCC333", kXp1000, {0x00}, "V1.02.03_", std::string(300, 'x'));
    Plug("DDD444", kXp1000, {0x00}, std::string(1, '\0'), std::string(1, '\0'));  // empty texts

    HANDLE port = Open(L"USB001");
    CString version;
    ASSERT_TRUE(GetFWVersionFromDeviceID(port, CString(kXp1000), &version));
    // The full firmware text comes back unchanged.
    EXPECT_STREQ(version, L"ABC_V1.02.03 build");
    ASSERT_TRUE(GetShortFWVersionFromDeviceID(port, CString(kXp1000), &version));
    // The short form of "ABC_V1.02.03 build" is "V1.02.03".
    EXPECT_STREQ(version, L"V1.02.03");
    CString text;
    ASSERT_TRUE(GetEXTInfoFromDeviceID(&port, CString(kXp1000), &text));
    EXPECT_STREQ(text, L"Tray 2; Duplex");
    CloseHandle(port);

    // No FWV or EXT in the device ID: nothing is asked.
    port = Open(L"USB002");
    version = L"kept";
    EXPECT_FALSE(GetFWVersionFromDeviceID(port, CString(kLx4200), &version));
    EXPECT_FALSE(GetShortFWVersionFromDeviceID(port, CString(kLx4200), &version));
    // Without FWV or EXT keys in kLx4200, every call is false and the version keeps its old value.
    EXPECT_FALSE(SysUtil().GetEXTInfoFromDeviceID(&port, CString(kLx4200), &text));
    EXPECT_STREQ(version, L"kept");
    CloseHandle(port);

    port = Open(L"USB003");
    version = L"kept";
    ASSERT_TRUE(GetShortFWVersionFromDeviceID(port, CString(kXp1000), &version));
    // CCC333's text "V1.02.03_" has its only '_' as the last character, so the call succeeds but
    // writes nothing.
    EXPECT_STREQ(version, L"kept") << "the '_' is last";
    // A reply that fills the whole buffer has no terminator of its own.
    ASSERT_TRUE(GetEXTInfoFromDeviceID(&port, CString(kXp1000), &text));
    // The printer sends 300 'x' characters and 255 are kept.
    EXPECT_STREQ(text, CString(L'x', 255));
    CloseHandle(port);

    port = Open(L"USB004");
    // A reply of one NUL counts as empty and reads as "N/A".
    ASSERT_TRUE(GetFWVersionFromDeviceID(port, CString(kXp1000), &version));
    EXPECT_STREQ(version, L"N/A");
    // The version is emptied so the next "N/A" must come from the short-form call itself.
    version.Empty();
    ASSERT_TRUE(GetShortFWVersionFromDeviceID(port, CString(kXp1000), &version));
    EXPECT_STREQ(version, L"N/A");
    CloseHandle(port);

    // A printer that does not answer the requests.
    auto silent = Plug("EEE555", kXp1000);
    silent->ClearVendorAnswers();
    port = Open(L"USB005");
    text = L"kept";
    // With no answers, the extension call fails and leaves the text unchanged. The firmware call
    // fails as well.
    EXPECT_FALSE(GetEXTInfoFromDeviceID(&port, CString(kXp1000), &text));
    EXPECT_STREQ(text, L"kept");
    EXPECT_FALSE(GetFWVersionFromDeviceID(port, CString(kXp1000), &version));
    CloseHandle(port);
}

TEST_F(UsbPorts, SerialNumberFromTheDevicePath)
{
    CString serial = L"untouched";
    // The serial is the third '#'-separated part of the path, upper-cased: "abc123" becomes
    // "ABC123".
    GetUSBSerialFromDevicePath(L"\\\\?\\usb#vid_1234&pid_5678#abc123#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", &serial);
    EXPECT_STREQ(serial, L"ABC123");

    // A composite device's interface: the parent whose ParentIdPrefix matches.
    for (auto [name, prefix] : {std::pair{L"OTHER1", L"6&ffff&0"}, std::pair{L"SERIAL9", L"6&1a2b3c4d&0"}}) {
        // Two instance keys under the VID/PID key, each with a ParentIdPrefix. The interface path
        // below starts its instance part with SERIAL9's prefix "6&1a2b3c4d&0" and not OTHER1's.
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            (std::wstring(L"SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_1234&PID_5678\\") + name).c_str(),
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // The size is in bytes and includes the terminator.
        RegSetValueExW(key, L"ParentIdPrefix", 0, REG_SZ, reinterpret_cast<const BYTE*>(prefix),
                       static_cast<DWORD>((wcslen(prefix) + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    tessel::platform::DebugOutputCapture debug;
    serial = L"untouched";
    GetUSBSerialFromDevicePath(L"\\\\?\\usb#vid_1234&pid_5678&mi_00#6&1a2b3c4d&0&0000#{class}", &serial);
    EXPECT_STREQ(serial, L"SERIAL9");
    // The only trace line is the upper-cased VID/PID key that was searched.
    EXPECT_EQ(debug.Messages(), std::vector<std::wstring>{L"VID_1234&PID_5678"});
    serial = L"untouched";
    // The prefix "6&9999&0" matches neither key, so the serial is left untouched.
    GetUSBSerialFromDevicePath(L"\\\\?\\usb#vid_1234&pid_5678&mi_01#6&9999&0&0001#{class}", &serial);
    EXPECT_STREQ(serial, L"untouched");

    // And a simulated composite printer end to end.
    tessel::sim::PrinterUsbFace::Options composite;
    composite.composite = true;
    Plug("COMP1", kXp1000, {0x00}, "", "", composite);
    wchar_t path[kDevicePathChars] = {};
    HANDLE port = GetUSBControlPortName(L"", L"USB001", nullptr, path);
    ASSERT_NE(port, nullptr);
    CloseHandle(port);
    // A composite printer's control port resolves to its mi_01 interface.
    EXPECT_NE(std::wstring(path).find(L"&mi_01#"), std::wstring::npos) << path;
}

TEST_F(UsbPorts, UsbDeviceInfoFindsThePrinterOnce)
{
    Plug("AAA111", kXp1000, {0x06, 1, 2, 3, 4, 5, 6, 7}, "V1", "EXT ok");
    DeviceInfoRecord stored;
    stored.portName = L"USB001";
    stored.modelName = L"XP-1000 Series";
    // The object keeps a pointer to stored, so FindDevice writes the stored record as well as the
    // caller's. That is checked on the serial and status below.
    ZIZUsbDeviceInfo info(&stored);
    DeviceInfoRecord caller;
    caller.portName = L"USB001";
    int useCaller = 1;
    // With useCaller set, the port name comes from the caller's record. The status reply whose
    // first byte is 0x06 gives status 4, and all eight raw bytes are copied.
    ASSERT_TRUE(info.FindDevice(&caller, &useCaller));
    EXPECT_EQ(caller.connectionKind, 1);
    EXPECT_EQ(caller.found, 1);
    EXPECT_STREQ(caller.serialNumber, L"AAA111");
    EXPECT_STREQ(caller.vendorName, L"Halvern");
    EXPECT_EQ(caller.vendorId, 0x3A5C);
    EXPECT_EQ(caller.productId, 0x0042);
    EXPECT_NE(std::wstring(caller.devicePath.GetString()).find(L"aaa111"), std::wstring::npos);
    EXPECT_STREQ(caller.deviceId, CString(kXp1000));
    EXPECT_STREQ(caller.modelName, L"XP-1000 Series");
    EXPECT_STREQ(caller.printerName, L"Halvern XP-1000 Series");
    EXPECT_STREQ(caller.extInfo, L"EXT ok");
    EXPECT_EQ(caller.status, 4);
    EXPECT_EQ(caller.rawStatus[7], 7);
    EXPECT_STREQ(stored.serialNumber, L"AAA111");
    EXPECT_EQ(stored.status, 4);

    // The second call only copies, even with the printer gone.
    bus->Unplug(nodes[0]);
    DeviceInfoRecord again;
    again.portName = L"USB001";
    ASSERT_TRUE(info.FindDevice(&again, &useCaller));
    EXPECT_STREQ(again.serialNumber, L"AAA111");

    DeviceInfoRecord copy;
    copy.text6 = L"own";
    // Copying returns 1, fills the record from the stored data and leaves text6 as the destination
    // had it.
    EXPECT_EQ(info.CopyDeviceInfo(&copy), 1);
    EXPECT_STREQ(copy.printerName, L"Halvern XP-1000 Series");
    EXPECT_STREQ(copy.text6, L"own");
    EXPECT_EQ(copy.rawStatus[0], 0x06);

    // Looked up again: the printer is gone.
    int status = 0;
    // Asked to look up again, the status call fails because the printer is unplugged.
    EXPECT_FALSE(info.GetDeviceStatus(&status, true));
    status = 0;
    EXPECT_FALSE(info.RefreshStatus(&status));
    // A failed refresh reports 5 and zeroes the stored raw status, whose first byte was 0x06.
    EXPECT_EQ(status, 5);
    EXPECT_EQ(stored.rawStatus[0], 0);
}

TEST_F(UsbPorts, UsbDeviceInfoOfItsOwnRecord)
{
    tessel::sim::PrinterUsbFace::Options composite;
    composite.composite = true;
    Plug("COMP1", kXp1000, {0x01}, "", "", composite);
    // Without an outside record the object works on one of its own.
    ZIZUsbDeviceInfo info;
    DeviceInfoRecord asked;
    int useCaller = 1;
    // An empty port name returns 0 at once.
    EXPECT_EQ(info.FindDevice(&asked, &useCaller), 0) << "no port name: nothing to look for";
    asked.portName = L"usb001";
    ASSERT_TRUE(info.FindDevice(&asked, &useCaller)) << "port names compare without case";
    // The interface of a composite device has no serial number of its own here.
    EXPECT_STREQ(asked.serialNumber, L"N/A");
    EXPECT_EQ(asked.vendorId, 0x3A5C);
    EXPECT_STREQ(asked.modelName, L"XP-1000 Series");
    // The reply 0x01 gives status 2 here.
    EXPECT_EQ(asked.status, 2);
    DeviceInfoRecord own;
    EXPECT_EQ(info.CopyDeviceInfo(&own), 1);
    // The own record keeps the port name as the caller spelled it.
    EXPECT_STREQ(own.portName, L"usb001");
    EXPECT_STREQ(own.devicePath, asked.devicePath);
    int status = 0;
    // Without a new look-up, the status comes from the record: 2.
    EXPECT_TRUE(info.GetDeviceStatus(&status, false));
    EXPECT_EQ(status, 2);
}

TEST_F(UsbPorts, UsbDeviceInfoOfAMissingPortAndStatusRequests)
{
    Plug("AAA111", "MFG:Halvern;MDL:Halvern XP-1000 Series;", {0x02});
    DeviceInfoRecord caller;
    caller.portName = L"USB004";
    caller.modelName = L"XP-1000 Series";
    DeviceInfoRecord stored;
    ZIZUsbDeviceInfo missing(&stored);
    int useCaller = 1;
    // USB004 does not exist. The caller's model "XP-1000 Series" is still rewritten to "XP-1000",
    // in both records, and the status is set to 5.
    EXPECT_FALSE(missing.FindDevice(&caller, &useCaller));
    EXPECT_STREQ(caller.modelName, L"XP-1000");
    EXPECT_EQ(caller.status, 5);
    EXPECT_STREQ(stored.modelName, L"XP-1000");

    // The stored record's own look-up, then status requests with and without a new look-up.
    DeviceInfoRecord own;
    own.portName = L"USB001";
    ZIZUsbDeviceInfo info(&own);
    DeviceInfoRecord result;
    // With mode 0, the look-up uses the port of the record given to the constructor, USB001, and
    // writes the result into the caller's record.
    int ownMode = 0;
    ASSERT_TRUE(info.FindDevice(&result, &ownMode));
    EXPECT_STREQ(result.printerName, L"Halvern XP-1000 Series");
    EXPECT_FALSE(own.devicePath.IsEmpty());
    // The reply 0x02 gives 3, both from the look-up and from the status calls below.
    EXPECT_EQ(result.status, 3);
    int status = 0;
    EXPECT_TRUE(info.QueryDeviceStatus(&status, false));
    EXPECT_EQ(status, 3);
    status = 0;
    EXPECT_TRUE(info.GetDeviceStatus(&status, true));
    EXPECT_EQ(status, 3) << "the printer's own status after a new look-up";
}

TEST_F(UsbPorts, FinderIdentifiesThePrintersOfAModel)
{
    Plug("AAA111", kXp1000, {0x01}, "ABC_V2.00 x", "Duplex");
    Plug("BBB222", kLx4200, {0x02});
    USBDeviceFinder finder;
    const CString wanted = L"XP-1000";
    // Only USB001 holds an XP-1000, so only one record is kept, keyed by its port name.
    ASSERT_TRUE(finder.EnumerateDevices(&wanted));
    ASSERT_EQ(finder.Devices().size(), 1u);
    const DeviceInfoRecord& found = finder.Devices().at(L"USB001");
    EXPECT_STREQ(found.portName, L"USB001");
    EXPECT_STREQ(found.serialNumber, L"AAA111");
    EXPECT_STREQ(found.deviceId, CString(kXp1000));
    EXPECT_EQ(found.vendorId, 0x3A5C);
    EXPECT_EQ(found.productId, 0x0042);
    // text4 holds the extension text and text14 the short firmware, "V2.00" from "ABC_V2.00 x".
    // The reply 0x01 gives status 15.
    EXPECT_STREQ(found.text4, L"Duplex");
    EXPECT_STREQ(found.text14, L"V2.00");
    EXPECT_EQ(found.status, 15);
    EXPECT_NE(std::wstring(found.usbDevicePath.GetString()).find(L"aaa111"), std::wstring::npos);

    // A null model keeps every printer: both are found.
    ASSERT_TRUE(finder.EnumerateDevices(nullptr));
    EXPECT_EQ(finder.Devices().size(), 2u);
}

TEST_F(UsbPorts, DeviceDataBlockThroughTheDeviceFacade)
{
    auto printer = Plug("AAA111", kXp1000);
    std::string block(256, 'c');
    // A 256-byte block beginning with "<caps/>  " followed by 'c' characters.
    block.replace(0, 9, "<caps/>  ");
    // Answers are queued in request order: this ten-byte reply answers the first request, and the
    // block answers the second.
    printer->QueueAnswer({0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x01, 0x00});
    printer->QueueAnswer(std::vector<BYTE>(block.begin(), block.end()));

    wchar_t path[kDevicePathChars] = {};
    HANDLE port = GetUSBControlPortName(L"", L"USB001", nullptr, path);
    ASSERT_NE(port, nullptr);
    USBDeviceFinder finder;
    HalvernFramework::Common::USB::SUSBDeviceInfo info;
    // Identifying the device closes the port and sets the handle to null. The port is not used
    // afterwards.
    finder.IdentifyDevice(&port, path, L"USB001", nullptr, &info);
    EXPECT_EQ(port, nullptr) << "closed";
    CString text;
    ASSERT_TRUE(ReadDeviceDataOverUSB(info, &text));
    EXPECT_STREQ(text, CString(block.c_str()));
    // Two ten-byte requests were sent, differing only in their fourth byte.
    const std::vector<BYTE> expected = {0x1B, 0x24, 0xF4, 0x00, 0, 0, 0, 0, 0, 0,
                                        0x1B, 0x24, 0xF4, 0x01, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(printer->Received(), expected);

    // A length past the limit is refused before anything is allocated or asked.
    printer->ClearReceived();
    // A first reply with these values in its last four bytes makes the read fail.
    printer->QueueAnswer({0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF});
    text = L"old";
    EXPECT_FALSE(ReadDeviceDataOverUSB(info, &text));
    EXPECT_STREQ(text, L"");
    // The output is cleared, and only the ten bytes of the first request reach the printer, so the
    // second request is never sent.
    EXPECT_EQ(printer->Received().size(), 10u);
}

TEST_F(UsbPorts, InstalledUsbPrintersThatAnswer)
{
    Plug("AAA111", kXp1000, {0x04}, "", "Finisher");
    namespace sp = tessel::platform::spooler;
    ASSERT_EQ(sp::InstallStandardMonitors(), ERROR_SUCCESS);
    // Both ports use the USB monitor, but only USB001 has a printer plugged.
    ASSERT_EQ(sp::AddPort({L"USB001", sp::kUsbMonitor}), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPort({L"USB002", sp::kUsbMonitor}), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"Desk", L"Halvern XP-1000 Series", L"USB001"}), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"Gone", L"Halvern XP-1000 Series", L"USB002"}), ERROR_SUCCESS);
    std::vector<DeviceInfoRecord> usb;
    std::vector<DeviceInfoRecord> network;
    SysUtil().GetInstalledPrintersByConnection(&usb, &network);
    EXPECT_TRUE(network.empty());
    // Only "Desk" is returned; "Gone" on USB002 has no device answering and is left out. The reply
    // 0x04 gives status 4, with the printer's extension text.
    ASSERT_EQ(usb.size(), 1u);
    EXPECT_STREQ(usb[0].deviceName, L"Desk");
    EXPECT_STREQ(usb[0].serialNumber, L"AAA111");
    EXPECT_STREQ(usb[0].statusText, L"USB printer status is not available");
    EXPECT_STREQ(usb[0].extInfo, L"Finisher");
    EXPECT_EQ(usb[0].status, 4);
    DeviceListUtil::ReleaseInstance();
}

TEST(DeviceFiles, FilesHandlesAndTheModuleFolder)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\Program Files\\App\\engine.dll", L"C:\\Program Files\\App\\"},
        {L"/opt/tessel/libTesselDLL.so", L"/opt/tessel/"},
        {L"engine.dll", L"e"},
        {L"\\engine.dll", L"\\"},
        {L"", L""},
    };
    // The returned count is the folder length including its trailing separator; '\\' and '/' both
    // count. An empty path gives 0 and an empty string.
    for (const Case& c : cases) {
        wchar_t buffer[520];
        EXPECT_EQ(ModuleDirectoryOf(c.path, buffer, 520), static_cast<int>(wcslen(c.folder))) << c.path;
        EXPECT_STREQ(buffer, c.folder);
    }
    wchar_t folder[520];
    // The module folder ends with '/'.
    const int length = GetModuleDirectory(folder, 520);
    ASSERT_GT(length, 1);
    EXPECT_EQ(folder[length - 1], L'/');
    wchar_t cut[4] = {L'x', L'x', L'x', L'x'};
    // With capacity 3, two characters and a terminator are written and 2 is returned. cut[3] is
    // left untouched.
    EXPECT_EQ(GetModuleDirectory(cut, 3), 2) << "cut to the capacity";
    EXPECT_EQ(cut[2], L'\0');
    EXPECT_EQ(cut[3], L'x');

    char pattern[] = "/tmp/devicefiles-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/capability.xml";
    std::ofstream(file) << "old content";
    const CString wide(std::wstring(file.begin(), file.end()).c_str());
    // Creating the file truncates the existing one to zero bytes. The call fails when the folder
    // does not exist.
    EXPECT_TRUE(CreateEmptyFile(wide));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    EXPECT_FALSE(CreateEmptyFile(L"/nonexistent-folder/x"));

    HANDLE handle = nullptr;
    // Opening returns 0 on success. Closing the same handle a second time gives
    // kDeviceCloseFailed, and a null handle gives kDeviceInvalidHandle.
    EXPECT_EQ(OpenDeviceOverlapped(wide, &handle), 0u);
    EXPECT_EQ(CloseDeviceHandle(handle), 0u);
    EXPECT_EQ(CloseDeviceHandle(handle), kDeviceCloseFailed) << "already closed";
    EXPECT_EQ(CloseDeviceHandle(nullptr), kDeviceInvalidHandle);
    // A failed open also reports kDeviceInvalidHandle.
    EXPECT_EQ(OpenDeviceOverlapped(L"/nonexistent-folder/x", &handle), kDeviceInvalidHandle);
    // The temporary folder and the file in it are removed.
    std::filesystem::remove_all(pattern);
}
