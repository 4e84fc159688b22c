// The headless exports over USB printers of a simulated bus, called as
// TesselApp calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/model/PrinterUsbFace.h"
#include "support/ScoutDlgHost.h"
#include "tessel/debug.h"
#include "tessel/usbbus.h"
#include "win/globalmem.h"

namespace scout_test {
namespace {

using Exports = ScoutDlgExports;
using tessel::platform::usb::Bus;
using tessel::platform::usb::NodeId;
using tessel::sim::PrinterModel;
using tessel::sim::PrinterUsbFace;

class UsbPrinters : public ScoutDlgHost {
protected:
    void SetUp() override
    {
        ScoutDlgHost::SetUp();
        // The root hub has four ports, and Plug uses them by number: PlugTwo takes ports 1 and 2,
        // and the product-name test fills all four.
        hub = bus->AddRootHub(4);
        tessel::platform::usb::InstallBus(bus);
    }
    void TearDown() override
    {
        // Clears the globally installed bus before the host's own teardown, so no export that runs
        // after this point reaches this fixture's simulated printers.
        tessel::platform::usb::InstallBus(nullptr);
        ScoutDlgHost::TearDown();
    }

    // Builds a printer model from the identity, wraps it in a USB face (with a still-image
    // interface when asked), and plugs it into the given hub port. A zero node id means the plug
    // failed; the check is non-fatal, so the face is still returned.
    std::shared_ptr<PrinterUsbFace> Plug(BYTE port, const PrinterModel::Identity& identity, bool stillImage = false)
    {
        PrinterUsbFace::Options options;
        options.stillImage = stillImage;
        auto face = std::make_shared<PrinterUsbFace>(std::make_shared<PrinterModel>(identity), options);
        // Node ids are kept by port so a test can later Hold or Release a printer by its port
        // number.
        nodes[port] = bus->Plug(hub, port, face);
        EXPECT_NE(nodes[port], 0u);
        return face;
    }
    // A printer of the maker that answers the extension request, and a
    // multifunction printer of another maker.
    void PlugTwo()
    {
        PrinterModel::Identity first;
        first.model = "LX-4200";
        first.deviceId = "MFG:Halvern;MDL:LX-4200;CMD:PJL,EXT;";
        // The answer has a zero byte before a trailing 'x', and the list test expects ext "EXT-1",
        // so reading stops at the first zero: E X T - 1 0 x gives "EXT-1".
        Plug(1, first)->SetVendorAnswer(0xE0, 0x0100, 0, {'E', 'X', 'T', '-', '1', 0, 'x'});
        PrinterModel::Identity second;
        second.manufacturer = "Two Words";
        second.model = "MF-7";
        second.serialNumber = "MF7000002";
        second.usbProductId = 0xABCD;
        second.deviceId = "EXT:1;MFG:Two Words;MDL:MF-7;";
        // The device ID of this printer starts with "EXT:", and it has a still-image interface,
        // which lets queries fill in its scanner port.
        Plug(2, second, true)->SetVendorAnswer(0xE0, 0x0100, 0, {'n', 'o'});
    }
    // GetDeviceInformation, or GetLocalDeviceInformation when local.
    std::vector<DeviceEntry> Query(bool local, const wchar_t* text)
    {
        // The export not selected takes no text argument, so `none` passes a typed null pointer.
        // The two exports take the out handle and that null in opposite positions.
        HGLOBAL out = nullptr;
        const wchar_t* none = nullptr;
        const int result = local ? Call(&Exports::GetLocalDeviceInformation, text, none, &out)
                                 : Call(&Exports::GetDeviceInformation, text, &out, none);
        EXPECT_EQ(result, 0);
        // Take turns the returned global block into text, which ParseDeviceList splits into
        // entries.
        return ParseDeviceList(Take(out)).entries;
    }

    std::shared_ptr<Bus> bus = std::make_shared<Bus>();
    NodeId hub = 0;
    std::map<BYTE, NodeId> nodes;
};

TEST_F(UsbPrinters, WithoutPrintersTheDocumentIsNull)
{
    // A real 16-byte block lets the test check that, with no printers, the export frees whatever
    // the variable held and sets it to null.
    HGLOBAL out = GlobalAlloc(GMEM_FIXED, 16);
    HGLOBAL held = out;
    EXPECT_EQ(Call(&Exports::GetConnectedUSBDevices, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(GlobalSize(held), 0u);  // the block the variable held is freed
}

TEST_F(UsbPrinters, ListsEveryPrinterInEnumerationOrder)
{
    PlugTwo();
    HGLOBAL out = nullptr;
    ASSERT_EQ(Call(&Exports::GetConnectedUSBDevices, &out), 0);
    const std::wstring text = Take(out);
    DeviceListDocument document = ParseDeviceList(text);
    ASSERT_EQ(document.entries.size(), 2u);
    std::map<std::string, std::string>& first = document.entries[0].text;
    std::map<std::string, std::string>& second = document.entries[1].text;
    // The port name fills three address fields, numbered in plug order: port 1 gives USB001 and
    // port 2 gives USB002.
    for (const char* field : {"ipaddress", "port", "ipv6address"}) {
        EXPECT_EQ(first[field], "USB001") << field;
        EXPECT_EQ(second[field], "USB002") << field;
    }
    EXPECT_EQ(first["vid"], "0x3a5c");
    EXPECT_EQ(first["pid"], "0x0042");
    EXPECT_EQ(second["pid"], "0xabcd");
    EXPECT_EQ(first["ext"], "EXT-1");
    EXPECT_EQ(second["ext"], "");  // "EXT" at the start asks nothing
    EXPECT_EQ(first["modelname"], "LX-4200");
    EXPECT_EQ(first["devicename"], "LX-4200");
    // The listed printer name is the bracketed port followed by the device name: "[USB001]" +
    // "LX-4200".
    EXPECT_EQ(first["listedprintername"], "[USB001]LX-4200");
    EXPECT_EQ(first["productname"], "Halvern LX-4200");
    // The vendor is only the first word of the manufacturer "Two Words", and the product name is
    // that vendor, a space, then the model: "Two MF-7".
    EXPECT_EQ(second["vendor"], "Two");
    EXPECT_EQ(second["productname"], "Two MF-7");
    EXPECT_EQ(first["iotype"], "Local");
    EXPECT_EQ(first["iodetail"], "printer");
    EXPECT_EQ(first["mode"], "1");
    EXPECT_EQ(first["serialnumber"], "HLX4200000001");
    EXPECT_EQ(first["deviceid"], "MFG:Halvern;MDL:LX-4200;CMD:PJL,EXT;");
    EXPECT_NE(first["devicepath"].find("vid_3a5c&pid_0042"), std::string::npos);
    // The plain listing leaves the scanner port empty even for the still-image printer; only the
    // queries fill it.
    EXPECT_EQ(second["scannerport"], "");  // the list is not completed
    // An independent parser cross-checks the raw text: 50 lines are 25 per entry, so the second
    // entry's ipaddress sits at index 25 + 3.
    std::vector<std::string> lines = ParseWithPython(text);
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[3], "ipaddress=USB001");
    EXPECT_EQ(lines[25 + 3], "ipaddress=USB002");
}

// The product name names the maker once, also for a model name that begins
// with it (in any case); a model name that only starts with its letters
// still gets the maker before it.
TEST_F(UsbPrinters, TheProductNameNamesTheMakerOnce)
{
    const struct {
        const char* model;
        const char* productname;
    } cases[] = {
        {"Halvern LX-4200", "Halvern LX-4200"},
        {"HALVERN LX-9", "HALVERN LX-9"},
        {"HalvernLX", "Halvern HalvernLX"},
        {"LX-4200", "Halvern LX-4200"},
    };
    BYTE port = 1;
    for (const auto& c : cases) {
        PrinterModel::Identity identity;
        identity.model = c.model;
        // Each device ID carries the maker Halvern and the same model text, so only the model
        // spelling changes between cases.
        identity.deviceId = std::string("MFG:Halvern;MDL:") + c.model + ";CMD:PJL;";
        // port++ plugs the four cases at ports 1 to 4, which is every port of the hub.
        Plug(port++, identity);
    }
    HGLOBAL out = nullptr;
    ASSERT_EQ(Call(&Exports::GetConnectedUSBDevices, &out), 0);
    std::vector<DeviceEntry> entries = ParseDeviceList(Take(out)).entries;
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].text["modelname"], cases[i].model);
        EXPECT_EQ(entries[i].text["productname"], cases[i].productname) << cases[i].model;
    }
}

TEST_F(UsbPrinters, AZorezodDeviceNamesItselfInItsDeviceId)
{
    PrinterModel::Identity identity;
    identity.manufacturer = "Other Maker";
    // The identity names "Other Maker", but the expected vendor is "Zorezod", taken from the
    // device ID's MFG field. No model is set, so the product name is the vendor plus a space and
    // nothing else.
    identity.deviceId = "MFG:Zorezod Systems;CMD:PJL;CLS:PRINTER;";
    Plug(1, identity);
    HGLOBAL out = nullptr;
    ASSERT_EQ(Call(&Exports::GetConnectedUSBDevices, &out), 0);
    DeviceListDocument document = ParseDeviceList(Take(out));
    ASSERT_EQ(document.entries.size(), 1u);
    EXPECT_EQ(document.entries[0].text["devicename"], "");
    EXPECT_EQ(document.entries[0].text["modelname"], "");
    EXPECT_EQ(document.entries[0].text["vendor"], "Zorezod");
    EXPECT_EQ(document.entries[0].text["productname"], "Zorezod ");
}

TEST_F(UsbPrinters, QueriesFindAPortNamedInAnyCase)
{
    PlugTwo();
    // Three spellings of the port, each sent to both exports, makes six queries that must each
    // find exactly one entry.
    for (const wchar_t* key : {L"usb002", L"USB002", L"Usb002"}) {
        for (bool local : {false, true}) {
            std::vector<DeviceEntry> found = Query(local, key);
            ASSERT_EQ(found.size(), 1u) << Narrow(key);
            EXPECT_EQ(found[0].text["ipaddress"], "USB002");
            // Completed with the port of the still-image interface of the same ids.
            EXPECT_EQ(found[0].text["scannerport"], "\\\\.\\Usbscan0");
        }
    }
    // The printer on port 1 has no still-image interface, so even a query leaves its scanner port
    // empty.
    std::vector<DeviceEntry> first = Query(false, L"USB001");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].text["scannerport"], "");
    // The local query also takes a model name.
    std::vector<DeviceEntry> byModel = Query(true, L"mf-7");
    ASSERT_EQ(byModel.size(), 1u);
    EXPECT_EQ(byModel[0].text["ipaddress"], "USB002");
    // An unknown port, an invalid IPv4 address, a host name and an IPv6 address each still return
    // 0, but with an empty list.
    for (const wchar_t* nothing : {L"USB009", L"1.2.3.256", L"printer.test", L"fd77::2"})
        EXPECT_TRUE(Query(false, nothing).empty()) << Narrow(nothing);
}

TEST_F(UsbPrinters, APrinterHeldByAnotherProgramIsOffline)
{
    PlugTwo();
    // Starting at -1 shows that the export really writes the flag.
    int online = -1;
    EXPECT_EQ(Call(&Exports::IsOnlineDevice, L"usb001", L"ORRIN", &online), 0);
    EXPECT_EQ(online, 1);
    // Hold marks the node as opened by another program, which makes the same port report offline
    // until Release.
    bus->Hold(nodes[1]);
    EXPECT_EQ(Call(&Exports::IsOnlineDevice, L"USB001", L"ORRIN", &online), 0);
    EXPECT_EQ(online, 0);
    bus->Release(nodes[1]);
    EXPECT_EQ(Call(&Exports::IsOnlineDevice, L"USB001", L"ORRIN", &online), 0);
    EXPECT_EQ(online, 1);
    // An unknown port reports offline rather than failing the call.
    EXPECT_EQ(Call(&Exports::IsOnlineDevice, L"USB009", L"ORRIN", &online), 0);
    EXPECT_EQ(online, 0);
}

TEST_F(UsbPrinters, MultiDeviceInformationListsEachPortOnceAndStoresWhatItFound)
{
    PlugTwo();
    tessel::platform::DebugOutputCapture capture;
    HGLOBAL out = nullptr;
    const wchar_t* ports = L"<ports><port>USB002</port><port>usb002</port><port>USB001</port></ports>";
    // USB002 is named twice in different case. The result lists each port once, in first-seen
    // order: USB002, then USB001.
    ASSERT_EQ(Call(&Exports::GetMultiDeviceInformation, ports, L"ORRIN", &out, L"ORRIN", 1), 0);
    DeviceListDocument handed = ParseDeviceList(Take(out));
    ASSERT_EQ(handed.entries.size(), 2u);
    EXPECT_EQ(handed.entries[0].text["ipaddress"], "USB002");
    EXPECT_EQ(handed.entries[1].text["ipaddress"], "USB001");
    int starts = 0;
    int ends = 0;
    for (const std::wstring& line : capture.Messages()) {
        // rfind with start position 0 only matches at the beginning, so this counts lines that
        // begin with the prefix.
        starts += line.rfind(L"NOLT GetMultiDeviceInformation start time :  ", 0) == 0 ? 1 : 0;
        ends += line.rfind(L"NOLT GetMultiDeviceInformation end time :  ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);

    const std::string stored = dataFolder + "/Halvern/NOLT/ORRIN/devices.xml";
    auto read = [&stored] {
        std::ifstream file(stored, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    };
    const std::string written = read();
    ASSERT_FALSE(written.empty());
    // The stored file loads again with the same devices.
    std::u16string utf16(written.size() / 2, u'\0');
    std::memcpy(utf16.data(), written.data(), utf16.size() * 2);
    ASSERT_EQ(utf16[0], u'\xFEFF');
    DeviceListDocument reloaded = ParseDeviceList(std::wstring(utf16.begin() + 1, utf16.end()));
    ASSERT_TRUE(reloaded.parsed);
    EXPECT_EQ(reloaded.entries.size(), 2u);

    // A ports document that does not parse replaces nothing.
    EXPECT_EQ(Call(&Exports::GetMultiDeviceInformation, L"<ports><port>USB001</ports>", L"ORRIN", &out, nullptr, 1), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(read(), written);
    // A document that finds nothing stores the empty list.
    EXPECT_EQ(
        Call(&Exports::GetMultiDeviceInformation, L"<ports><port>USB009</port></ports>", L"ORRIN", &out, nullptr, 1),
        0);
    EXPECT_EQ(out, nullptr);
    // Finding nothing still rewrites the file, so its contents differ from the two-device version.
    EXPECT_NE(read(), written);
}

}  // namespace
}  // namespace scout_test
