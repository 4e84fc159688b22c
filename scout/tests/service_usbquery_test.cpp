// The USB printer query and the scanner list below the discovery framework.
#include <gtest/gtest.h>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/StillImageScanners.h"
#include "scout/service/UsbPrinterQuery.h"
#include "sim/model/PrinterUsbFace.h"
#include "tessel/handle.h"
#include "tessel/usbbus.h"
#include "tessel/usbsimdevice.h"
#include "win/file.h"

namespace {

using tessel::platform::usb::Bus;
using tessel::platform::usb::NodeId;
using tessel::sim::PrinterModel;
using tessel::sim::PrinterUsbFace;

// A printing interface whose device ID answer is given bytes.
class RawIdPrinter : public tessel::platform::usb::SimDevice {
public:
    // Answers every control transfer with status 0 and the fixed bytes, whatever the request asks
    // for, so a test can hand the query malformed device-ID replies.
    explicit RawIdPrinter(std::vector<BYTE> answer) : m_answer(std::move(answer)) {}

protected:
    void HandleControl(const std::shared_ptr<tessel::platform::usb::Transfer>& transfer) override
    {
        transfer->Complete(0, m_answer);
    }

private:
    std::vector<BYTE> m_answer;
};

class UsbQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The open-handle count is recorded before any query runs so that TearDown can check each
        // query closed what it opened.
        m_handles = tessel::platform::OpenHandleCount();
        hub = bus->AddRootHub(4);
        tessel::platform::usb::InstallBus(bus);
    }
    void TearDown() override
    {
        tessel::platform::usb::InstallBus(nullptr);
        // Every handle a query opened is closed on every path.
        EXPECT_EQ(tessel::platform::OpenHandleCount(), m_handles);
    }

    // A printer whose device ID is the text, and the path of its printing interface.
    CString Printer(BYTE port, const std::string& deviceId, bool stillImage = false, uint16_t productId = 0x0042)
    {
        // Faces and nodes are stored by port so a test can change vendor answers or Hold a printer
        // later. The product id defaults to 0x0042.
        PrinterModel::Identity identity;
        identity.deviceId = deviceId;
        identity.usbProductId = productId;
        PrinterUsbFace::Options options;
        options.stillImage = stillImage;
        faces[port] = std::make_shared<PrinterUsbFace>(std::make_shared<PrinterModel>(identity), options);
        nodes[port] = bus->Plug(hub, port, faces[port]);
        return bus->InterfacePath(nodes[port]).c_str();
    }

    std::shared_ptr<Bus> bus = std::make_shared<Bus>();
    NodeId hub = 0;
    std::map<BYTE, std::shared_ptr<PrinterUsbFace>> faces;
    std::map<BYTE, NodeId> nodes;

private:
    size_t m_handles = 0;
};

TEST_F(UsbQuery, TheDeviceIdLosesItsLastByteAndStopsAt254Characters)
{
    // 39 'A' plus ';' is 40 characters; the query returns the 39 'A' without the final byte. A
    // 298-character ID comes back as 254.
    const std::string forty = std::string(39, 'A') + ";";
    EXPECT_EQ(UsbPrinterQuery::Query(Printer(1, forty), 0), CString(std::string(39, 'A').c_str()));
    const std::string long298(298, 'B');
    CString cut = UsbPrinterQuery::Query(Printer(2, long298), 0);
    EXPECT_EQ(cut.GetLength(), 254);
    // An answer of the length prefix alone, or less, carries no identifier.
    for (std::vector<BYTE> answer : {std::vector<BYTE>{0, 2}, std::vector<BYTE>{0}, std::vector<BYTE>{0, 3, 'A'}}) {
        NodeId node = bus->Plug(hub, 3, std::make_shared<RawIdPrinter>(answer));
        EXPECT_TRUE(UsbPrinterQuery::Query(bus->InterfacePath(node).c_str(), 0).IsEmpty()) << answer.size();
        bus->Unplug(node);
    }
    // A path that names no device on the bus gives an empty result.
    EXPECT_TRUE(UsbPrinterQuery::Query(L"\\\\?\\usb#vid_0000&pid_0000#none", 0).IsEmpty());
    // With 1 as the second argument, the query returns nothing even for a working printer; 0 reads
    // the device ID and 2 reads the vendor data.
    EXPECT_TRUE(UsbPrinterQuery::Query(Printer(4, "MFG:A;MDL:B;"), 1).IsEmpty());
}

TEST_F(UsbQuery, VendorDataNeedsTheExclusiveOpenFirst)
{
    const CString path = Printer(1, "MFG:A;MDL:B;");
    // The vendor bytes "EXT", 0, 'z' come back as "EXT", because reading stops at the zero byte.
    faces[1]->SetVendorAnswer(0xE0, 0x0100, 0, {'E', 'X', 'T', 0, 'z'});
    EXPECT_EQ(UsbPrinterQuery::Query(path, 2), L"EXT");
    // Another program shares the printer: the shared request works, the query does not.
    bus->Hold(nodes[1], FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_TRUE(UsbPrinterQuery::Query(path, 0).IsEmpty());
    EXPECT_TRUE(UsbPrinterQuery::Query(path, 2).IsEmpty());
    CString reply;
    EXPECT_EQ(UsbPrinterQuery::QueryVendorData(&reply, path), 1);
    EXPECT_EQ(reply, L"EXT");
    bus->Release(nodes[1]);
    faces[1]->ClearVendorAnswers();
    EXPECT_EQ(UsbPrinterQuery::QueryVendorData(&reply, path), 0);
}

TEST_F(UsbQuery, ScannersAreListedWithTheirIdsAndGiveTheirPortToThePrinterOfTheSameIds)
{
    std::vector<ScannerInfo> none;
    StillImageScanners::Enumerate(none);
    EXPECT_TRUE(none.empty());

    // Two still-image printers with product ids 0xABCD and 0x0007 get scanner ports Usbscan0 and
    // Usbscan1 in plug order.
    Printer(1, "MFG:Halvern;MDL:MF-1;", true, 0xABCD);
    Printer(2, "MFG:Halvern;MDL:MF-2;", true, 0x0007);
    std::vector<ScannerInfo> scanners;
    StillImageScanners::Enumerate(scanners);
    ASSERT_EQ(scanners.size(), 2u);
    EXPECT_EQ(scanners[0].portName, L"\\\\.\\Usbscan0");
    EXPECT_EQ(scanners[0].vendorDescription, L"Halvern");
    EXPECT_EQ(scanners[0].deviceDescription, L"Halvern Halvern LX-4200");
    EXPECT_EQ(scanners[0].vendorId, 0x3A5C);
    EXPECT_EQ(scanners[0].productId, 0xABCD);

    // The record's ipaddress is the port name after its last separator, vid and pid are lower-case
    // hex padded to four digits, and mode 2 with iodetail "scan" marks a scanner.
    PrinterInfo record = CBrisk2_SearcherDlg::ScannerToPrinterInfo(scanners[0]);
    EXPECT_EQ(record.devicename, L"Halvern LX-4200");
    EXPECT_EQ(record.ipaddress, L"Usbscan0");
    EXPECT_EQ(record.port, L"\\\\.\\Usbscan0");
    EXPECT_EQ(record.listedprintername, L"[\\\\.\\Usbscan0]Halvern LX-4200");
    EXPECT_EQ(record.productname, L"Halvern Halvern LX-4200");
    EXPECT_EQ(record.vid, L"0x3a5c");
    EXPECT_EQ(record.pid, L"0xabcd");
    EXPECT_EQ(record.iotype, L"Local");
    EXPECT_EQ(record.iodetail, L"scan");
    EXPECT_EQ(record.mode, 2);

    HGLOBAL out = nullptr;
    CBrisk2_SearcherDlg searcher(&out, 1);
    PrinterInfo usb;
    usb.ipaddress = L"USB002";
    usb.vid = L"0x3a5c";
    usb.pid = L"0x0007";
    usb.scannerport = L"old";
    // The ids 0x3a5c/0x0007 match the second scanner, so "old" is replaced by Usbscan1. A record
    // without ids has its scanner port cleared, whether or not m_bSearchUsbScanner is set.
    searcher.AssignScannerPort(usb);
    EXPECT_EQ(usb.scannerport, L"\\\\.\\Usbscan1");
    PrinterInfo network;
    network.ipaddress = L"10.77.0.2";
    network.scannerport = L"old";
    searcher.AssignScannerPort(network);
    EXPECT_TRUE(network.scannerport.IsEmpty());  // no ids match
    network.scannerport = L"old";
    searcher.m_bSearchUsbScanner = true;
    searcher.AssignScannerPort(network);
    EXPECT_TRUE(network.scannerport.IsEmpty());
}

// The description loses as many characters as the vendor name has, plus the following space:
// "Other Scan 9" minus 5 characters for "Orrin" gives "Scan 9". A description equal to the vendor
// leaves the name empty.
TEST(ScannerRecord, TheNameIsTheDescriptionWithoutAsManyCharactersAsTheVendorHas)
{
    ScannerInfo scanner;
    scanner.portName = L"\\\\?\\usb#vid_0005&pid_abcd#x#Usbscan3";
    scanner.vendorDescription = L"Orrin";
    scanner.deviceDescription = L"Other Scan 9";
    scanner.vendorId = 5;
    scanner.productId = 0xABCD;
    PrinterInfo record = CBrisk2_SearcherDlg::ScannerToPrinterInfo(scanner);
    EXPECT_EQ(record.devicename, L"Scan 9");
    EXPECT_EQ(record.ipaddress, L"Usbscan3");
    EXPECT_EQ(record.vid, L"0x0005");
    scanner.deviceDescription = L"Orrin";
    EXPECT_TRUE(CBrisk2_SearcherDlg::ScannerToPrinterInfo(scanner).devicename.IsEmpty());
}

}  // namespace
