// Device records: the IPv4 text rules, the address split and device identity.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "support/framework_name_files.h"

namespace {

TEST(AddressText, IsValidIPv4AddressTakesOnlyFourGroupsOfAtMost255)
{
    const struct {
        const wchar_t* text;
        // The expected return as the int the function gives, 1 or 0.
        int valid;
    } cases[] = {
        {L"255.255.255.255", 1}, {L"10.0.0.1", 1}, {L"10.01.0.1", 1}, {L"256.1.1.1", 0},  {L"0.1.2.3", 0},
        {L"1.2.3", 0},           {L"1.2..3.4", 0}, {L"1.2.3.4 ", 0},  {L"1234.1.1.1", 0}, {L"10.0.0.300", 0},
        {L"1.2.3.a", 0},         {L".1.2.3.4", 0}, {L"1.2.3.4.", 0},  {L"1.2.3.4.5", 0},  {L"fd77::2", 0},
    };
    // The streamed length tells which case failed, since the wide text itself is not printed.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidIPv4Address(c.text), c.valid) << std::wstring(c.text).size();
    // A null pointer is answered with 0 like any other invalid text.
    EXPECT_EQ(IsValidIPv4Address(nullptr), 0);
}

// With the second argument 1 each part is zero-padded to three digits, and with 0 it is kept as
// written; the split looks only for the first three dots and is no validity check.
TEST(AddressText, SplitIPAddressPadsOrStripsItsFourParts)
{
    IPAddressParts padded = SplitIPAddress(L"192.168.1.5", 1);
    EXPECT_EQ(padded.valid, 1);
    // Padding traced: 192, 168, 1 and 5 become "192", "168", "001" and "005", joined here as
    // "192168001005".
    EXPECT_EQ(padded.octet1 + padded.octet2 + padded.octet3 + padded.octet4, L"192168001005");
    IPAddressParts bare = SplitIPAddress(L"192.168.1.5", 0);
    EXPECT_EQ(bare.octet3, L"1");
    EXPECT_EQ(bare.octet4, L"5");
    // "1.2.3.4.5" is split after its third dot, leaving "4.5" as the fourth part.
    EXPECT_EQ(SplitIPAddress(L"1.2.3.4.5", 0).octet4, L"4.5");
    // Three groups or an empty text give valid 0 and four empty parts, even when padding is asked
    // for.
    for (const wchar_t* invalid : {L"192.168.1", L""}) {
        IPAddressParts parts = SplitIPAddress(invalid, 1);
        EXPECT_EQ(parts.valid, 0);
        EXPECT_TRUE(parts.octet1.IsEmpty() && parts.octet2.IsEmpty() && parts.octet3.IsEmpty() &&
                    parts.octet4.IsEmpty());
    }
}

// Builds a record with only the I/O type, address and MAC set; every other field keeps its
// default, so the identity tests below rest on these three alone.
PrinterInfo Record(const wchar_t* iotype, const wchar_t* address, const wchar_t* mac = L"")
{
    PrinterInfo record;
    record.iotype = iotype;
    record.ipaddress = address;
    record.macaddress = mac;
    return record;
}

// The rules these cases pin down: when either side is not "Network" the address texts decide; when
// both are network records with a MAC each, the MACs decide, compared case-sensitively; when a MAC
// is missing the addresses decide.
TEST(DeviceIdentity, UsbByPortNetworkByMacThenByAddress)
{
    PrinterInfo usb = Record(L"Local", L"USB001");
    PrinterInfo otherUsb = Record(L"Local", L"USB001");
    otherUsb.devicename = L"another name";
    // Only the device name differs, and it plays no part.
    EXPECT_EQ(CBrisk2_SearcherDlg::IsSamePrinter(usb, otherUsb), 1);
    EXPECT_EQ(CBrisk2_SearcherDlg::IsSamePrinter(usb, Record(L"Local", L"USB002")), 0);
    // One side not on the network is enough to compare the address texts.
    EXPECT_EQ(CBrisk2_SearcherDlg::IsSamePrinter(usb, Record(L"Network", L"USB001", L"0015993A0B1C")), 1);

    PrinterInfo upper = Record(L"Network", L"10.77.0.2", L"0015993A0B1C");
    // Same address, and MACs that differ only in case: 0, so a MAC mismatch outweighs an equal
    // address.
    EXPECT_EQ(CBrisk2_SearcherDlg::IsSamePrinter(upper, Record(L"Network", L"10.77.0.2", L"0015993a0b1c")), 0);
    // The same MAC at another address is the same device.
    EXPECT_EQ(CBrisk2_SearcherDlg::IsSamePrinter(upper, Record(L"Network", L"10.77.0.9", L"0015993A0B1C")), 1);
    // One MAC is empty, so the equal addresses give 1; the next case, with unequal addresses,
    // gives 0.
    EXPECT_EQ(CBrisk2_SearcherDlg::IsSamePrinter(upper, Record(L"Network", L"10.77.0.2")), 1);
    EXPECT_EQ(CBrisk2_SearcherDlg::IsSamePrinter(upper, Record(L"Network", L"10.77.0.3")), 0);
}

// A host name in the address is resolved before comparing, whichever side it is on; neither side
// has a MAC here, so the resolved address decides.
TEST(DeviceIdentity, AHostNameIsTheAddressItResolvesTo)
{
    std::string why;
    if (!framework_test::UseOwnNameFiles("10.77.0.9 printer.test\n", &why))
        GTEST_SKIP() << why;
    PrinterInfo byName = Record(L"Network", L"printer.test");
    EXPECT_EQ(CBrisk2_SearcherDlg::IsSamePrinter(byName, Record(L"Network", L"10.77.0.9")), 1);
    EXPECT_EQ(CBrisk2_SearcherDlg::IsSamePrinter(Record(L"Network", L"10.77.0.9"), byName), 1);
    EXPECT_EQ(CBrisk2_SearcherDlg::IsSamePrinter(byName, Record(L"Network", L"10.77.0.8")), 0);
    // Texts that convert to no address are different devices, every time.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            CBrisk2_SearcherDlg::IsSamePrinter(Record(L"Network", L"unknown.test"), Record(L"Network", L"other.test")),
            0);
}

// The answer is the index of the first row IsSamePrinter accepts, or -1 for an empty list or no
// match.
TEST(DeviceIdentity, IsPrinterAlreadyInListFindsTheFirstMatchingRow)
{
    HGLOBAL out = nullptr;
    CBrisk2_SearcherDlg searcher(&out, 1);
    EXPECT_EQ(searcher.IsPrinterAlreadyInList(Record(L"Local", L"USB001")), -1);
    searcher.m_pListItems->push_back(Record(L"Local", L"USB002"));
    searcher.m_pListItems->push_back(Record(L"Local", L"USB001"));
    searcher.m_pListItems->push_back(Record(L"Local", L"USB001"));
    // Rows 1 and 2 both match; the earlier index, 1, is returned.
    EXPECT_EQ(searcher.IsPrinterAlreadyInList(Record(L"Local", L"USB001")), 1);
    EXPECT_EQ(searcher.IsPrinterAlreadyInList(Record(L"Local", L"USB003")), -1);
}

// While an intake batch counts the rows, a device that no row can be is
// told by the counts: every record finds the row the scan finds.
TEST(DeviceIdentity, ABatchFindsTheRowsTheScanFinds)
{
    std::string why;
    if (!framework_test::UseOwnNameFiles("10.77.0.9 printer.test\n", &why))
        GTEST_SKIP() << why;
    HGLOBAL out = nullptr;
    CBrisk2_SearcherDlg searcher(&out, 1);
    const PrinterInfo rows[] = {
        Record(L"Local", L"USB001"),      Record(L"Network", L"10.77.0.2", L"0015993A0B1C"),
        Record(L"Network", L"10.77.0.3"), Record(L"Network", L"fd77::5", L"0015993A0B1D"),
        Record(L"Network", L"fd77:0::6"), Record(L"Local", L"10.77.0.7"),
        Record(L"Scanner", L"Usbscan2"),
    };
    const PrinterInfo records[] = {
        Record(L"Local", L"USB001"),
        Record(L"Network", L"USB001", L"0015993A0B1C"),
        Record(L"Local", L"10.77.0.2"),
        Record(L"Network", L"10.77.0.2"),
        Record(L"Network", L"10.77.0.9", L"0015993A0B1C"),
        Record(L"Network", L"10.77.0.2", L"0015993A0B1F"),
        Record(L"Network", L"10.77.0.3", L"0015993A0B20"),
        Record(L"Network", L"10.77.0.4"),
        Record(L"Network", L"fd77:0:0::5"),
        Record(L"Network", L"fd77::6", L"0015993A0B21"),
        Record(L"Network", L"10.77.0.7"),
        Record(L"Network", L"Usbscan2"),
        Record(L"Scanner", L"Usbscan3"),
    };
    std::vector<int> scanned;
    for (const PrinterInfo& row : rows)
        searcher.m_pListItems->push_back(row);
    for (const PrinterInfo& record : records)
        scanned.push_back(searcher.IsPrinterAlreadyInList(record));
    EXPECT_EQ(scanned, (std::vector<int>{0, 0, 1, 1, 1, -1, 2, -1, 3, 4, 5, 6, -1}));
    {
        // The batch lives only in this block, and its lookups must give exactly the scan's
        // indices.
        CBrisk2_SearcherDlg::IntakeBatch batch(searcher);
        for (size_t i = 0; i < std::size(records); ++i)
            EXPECT_EQ(searcher.IsPrinterAlreadyInList(records[i]), scanned[i]) << i;
    }
    // A row whose address is a host name may be any device: the rows are
    // gone over (printer.test is 10.77.0.9).
    searcher.m_pListItems->push_front(Record(L"Network", L"printer.test"));
    scanned.clear();
    for (const PrinterInfo& record : records)
        scanned.push_back(searcher.IsPrinterAlreadyInList(record));
    EXPECT_EQ(scanned[4], 0);
    // This batch lasts to the end of the test and must agree with the scan even with a host-name
    // row in the list.
    CBrisk2_SearcherDlg::IntakeBatch batch(searcher);
    for (size_t i = 0; i < std::size(records); ++i)
        EXPECT_EQ(searcher.IsPrinterAlreadyInList(records[i]), scanned[i]) << i;
}

}  // namespace
