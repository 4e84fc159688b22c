// Device-ID keys, printer identification from an agent's answer, and USB
// discovery over a simulated bus.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hfdll/Common/Net/SNetDeviceInfo.h"
#include "hfdll/Common/USB/SUSBDeviceInfo.h"
#include "hfdll/DiscoverySDK/DeviceId.h"
#include "hfdll/DiscoverySDK/SDiscoveryHost.h"
#include "hfdll/DiscoverySDK/SUSBDiscovery.h"
#include "sim/model/PrinterModel.h"
#include "sim/model/PrinterUsbFace.h"
#include "support/TestText.h"
#include "tessel/usbbus.h"

namespace HalvernFramework::DiscoverySDK {
namespace {

typedef Inner::THFString<wchar_t> WString;
using SNMPSDK::SSNMPHost;
using SNMPSDK::SSNMPOidDesc;
using SNMPSDK::SSNMPOidValue;
using snmptest::S;

TEST(DeviceIdTest, KeysMatchOnlyWholeFieldNames)
{
    // Each case holds a device ID, a key and the expected value. The rows show these rules: a key
    // must match a whole field name, so MODE is not found in MODEL and MDL is not found inside
    // CMD's value. A value runs to the next semicolon or to the end. Blanks and surrounding quotes
    // are trimmed. A missing key or an empty ID gives an empty value.
    struct Case {
        const wchar_t* id;
        const wchar_t* key;
        const wchar_t* value;
    } cases[] = {
        {L"MFG:X;CMD:PCL;MODE:PRN,SCN;", L"MODE", L"PRN,SCN"},
        {L"MDL: Model 1 ", L"MDL", L"Model 1"},
        {L"MODE:PRN", L"MODE", L"PRN"},
        {L"CMD:PCL;", L"MODE", L""},
        {L"MODEL:TQ-1;MODE:FAX;", L"MODE", L"FAX"},
        {L"MODEL:TQ-1;", L"MODE", L""},
        {L"MFG:Halvern; MDL:\"TQ-2020\";", L"MDL", L"TQ-2020"},
        {L"CMD:MDL:x;", L"MDL", L""},
        {L"", L"MDL", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(GetDeviceIdKeyValue(WString(c.id), c.key)), c.value) << c.id << " " << c.key;
}

TEST(DeviceIdTest, ConformityFollowsTheModeField)
{
    // By these rows, an empty ID conforms to any mask, and an ID without a MODE field fails mask
    // 2. Matching is by whole comma-separated token and is case-sensitive: mask 8 accepts FAX2 but
    // not FAX, and mask 2 rejects a lowercase scn and a MODEL field holding SCN.
    struct Case {
        const wchar_t* id;
        unsigned long mask;
        bool conforms;
    } cases[] = {
        {L"", 15, true},           {L"", 1, true},           {L"MFG:X;", 2, false},    {L"MODE:PCL,SCN;", 2, true},
        {L"MODE:FAX2;", 4, true},  {L"MODE:FAX;", 8, false}, {L"MODE:FAX2;", 8, true}, {L"MODE:scn;", 2, false},
        {L"MODEL:SCN;", 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDeviceIdConform(WString(c.id), c.mask), c.conforms) << c.id << " " << c.mask;
}

TEST(DeviceIdTest, TrimRemovesBlanksAndQuotes)
{
    // Leading and trailing blanks, tabs and double quotes are removed and inner blanks stay. A
    // string made only of these characters trims to empty.
    for (auto [in, out] : {std::pair{L" \t\"\" ", L""}, std::pair{L"\"Halvern\"", L"Halvern"},
                           std::pair{L" a b ", L"a b"}, std::pair{L"x", L"x"}}) {
        WString text(in);
        TrimValue(text);
        EXPECT_EQ(S(text), out);
    }
}

TEST(PrinterIdentificationTest, VendorNormalisation)
{
    // Only the vendor is rewritten; the model always comes back unchanged. The rows show a long
    // vendor name cut to its first word. An FF-filled or empty vendor is filled in from the
    // model's prefix, and an unrecognised model leaves it empty. A generic vendor is replaced only
    // when the model names a known line, and a lowercase vendor is kept as given.
    struct Case {
        const wchar_t* model;
        const wchar_t* vendor;
        const wchar_t* normalised;
    } cases[] = {
        {L"TQ-2020", L"Halvern Printing Systems", L"Halvern"},
        {L"x", L"Xerox Corporation", L"Xerox"},
        {L"x", L"Dell Inc.", L"Dell"},
        {L"VNR-4600", L"FF FF FF FF", L"Halvern"},
        {L"BHT-1", L"", L"Halvern"},
        {L"DLX-7100n", L"", L"DELL"},
        {L"WorkCentre 7", L"", L"Xerox"},
        {L"Other", L"", L""},
        {L"Aficio Type 103", L"MFP", L"Ricoh"},
        {L"Aficio", L"MFP", L"MFP"},
        {L"TQ-1", L"halvern", L"halvern"},
    };
    for (const Case& c : cases) {
        WString model(c.model), vendor(c.vendor);
        SDiscoveryHost::NormalizeModelAndVendor(model, vendor);
        EXPECT_EQ(S(vendor), c.normalised) << c.model << " / " << c.vendor;
        EXPECT_EQ(S(model), c.model);
    }
}

TEST(PrinterIdentificationTest, OnlyADescriptionNamingEverythingIsNoPrinter)
{
    // By these checks, a description fails only when it contains every listed marker word, and
    // even unrelated text passes. Dropping the final six characters (the last word and its blank)
    // makes the long text pass again.
    EXPECT_TRUE(SDiscoveryHost::IsPrinterDescription(WString(L"Halvern TQ-2020")));
    EXPECT_TRUE(SDiscoveryHost::IsPrinterDescription(WString(L"Linux box")));
    const std::wstring all = L"Halvern TQ Halvern VNR Halvern DWG Halvern BHT WorkCentre Phaser printer HP ETHERNET "
                             L"Xerox Dell Canon Ricoh";
    EXPECT_FALSE(SDiscoveryHost::IsPrinterDescription(WString(all.c_str())));
    EXPECT_TRUE(SDiscoveryHost::IsPrinterDescription(WString((all.substr(0, all.size() - 6)).c_str())));
}

TEST(PrinterIdentificationTest, InfoListFollowsTheMaskInBitOrder)
{
    std::vector<SSNMPOidDesc> list;
    // 0xFA has six set bits, and the list holds one entry per set bit, in ascending bit order.
    // Entries 3 and 4 carry the byte-buffer and integer types.
    SDiscoveryHost::MakeInfoOidList(0xFA, list);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(S(list[0].getName()), L"1.3.6.1.2.1.1.1.0");
    EXPECT_EQ(S(list[1].getName()), L"1.3.6.1.4.1.32473.11.5.1.1.1.4.0");
    EXPECT_EQ(list[3].getType(), SSNMPOidDesc::OID_VALUE_BYTE_BUFFER);
    EXPECT_EQ(list[4].getType(), SSNMPOidDesc::OID_VALUE_INTEGER);
    EXPECT_EQ(S(list[5].getName()), L"1.3.6.1.2.1.2.2.1.6.1");
}

class AnswerTest : public ::testing::Test {
protected:
    // Each helper stores an answer in host directly, so SDiscoveryHost reads it without any
    // network request.
    void Text(const WString& oid, const wchar_t* text)
    {
        SSNMPOidValue value(SSNMPOidDesc(oid, SSNMPOidDesc::OID_VALUE_STRING));
        value.setStringValue(WString(text));
        host.getOidValues().emplace(oid, value);
    }
    void Bytes(const WString& oid, const std::string& bytes)
    {
        Common::SDynamicBuffer<unsigned char> buffer;
        // Copies the text byte by byte, so non-ASCII bytes reach the buffer unchanged.
        buffer.resize(static_cast<unsigned>(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i)
            buffer[static_cast<unsigned>(i)] = static_cast<unsigned char>(bytes[i]);
        SSNMPOidValue value(SSNMPOidDesc(oid, SSNMPOidDesc::OID_VALUE_BYTE_BUFFER));
        value.setByteBufferValue(buffer);
        host.getOidValues().emplace(oid, value);
    }
    void Number(const WString& oid, long n)
    {
        SSNMPOidValue value(SSNMPOidDesc(oid, SSNMPOidDesc::OID_VALUE_INTEGER));
        value.setIntegerValue(n);
        host.getOidValues().emplace(oid, value);
    }

    // The agent's address and the local address; fillInfo copies them into the IP and local-IP
    // fields.
    SSNMPHost host{WString(L"10.0.0.5"), WString(L"10.0.0.1")};
};

TEST_F(AnswerTest, NamesComeFromTheDeviceIdElseFromTheOldObjects)
{
    SDiscoveryHost reader(host, WString(L"public"), 100);
    WString model, vendor;
    // With no answers stored, both names stay empty and the call reports failure.
    EXPECT_FALSE(reader.getModelAndVendorNames(model, vendor));
    EXPECT_TRUE(model.isEmpty() && vendor.isEmpty());

    // The older model object alone is enough: quotes and blanks are trimmed, and the vendor is
    // derived from the model.
    Text(SDiscoveryHost::m_halvern_old_model_name, L" \"DWG-11\" ");
    EXPECT_TRUE(reader.getModelAndVendorNames(model, vendor));
    EXPECT_EQ(S(model), L"DWG-11");
    EXPECT_EQ(S(vendor), L"Halvern");

    // Once a device ID answer exists it takes precedence, even though the old model object is
    // still stored.
    Text(SDiscoveryHost::m_device_id, L"MFG:Halvern;MDL:TQ-2020;");
    EXPECT_TRUE(reader.getModelAndVendorNames(model, vendor));
    EXPECT_EQ(S(model), L"TQ-2020");
    EXPECT_EQ(S(vendor), L"Halvern");
}

TEST_F(AnswerTest, FillInfoSetsWhatTheMaskSelectsWithoutAskingAgain)
{
    Text(SDiscoveryHost::m_device_id, L"MFG:Halvern Corp;MDL:VNR-4600;MODE:PRN;");
    Text(SDiscoveryHost::m_sys_descr, L"  Halvern VNR-4600  ");
    Text(SDiscoveryHost::m_halvern_serial_number, L" SN-9 ");
    Text(SDiscoveryHost::m_sys_name, L"\"front desk\"");
    // Location arrives as raw bytes that are decoded as UTF-8. Its trailing blank survives, unlike
    // the trimmed text fields.
    Bytes(SDiscoveryHost::m_sys_location, "Flur \xC3\xB6stlich ");
    Number(SDiscoveryHost::m_if_number, 1);
    Text(SDiscoveryHost::m_mac_address_1, L"02 00 00 00 00 2A");
    SDiscoveryHost reader(host, WString(L"public"), 100);

    Common::Net::SNetDeviceInfo info;
    // Any field the mask does not select keeps its earlier value.
    info.setDns(L"kept");
    reader.fillInfo(info, 0xFB);
    EXPECT_EQ(S(info.getIpAddress()), L"10.0.0.5");
    EXPECT_EQ(S(info.getLocalIpAddress()), L"10.0.0.1");
    EXPECT_EQ(S(info.getModelName()), L"VNR-4600");
    // The vendor from the device ID is cut to its first word, while getDeviceId returns the ID
    // text unchanged.
    EXPECT_EQ(S(info.getVendorName()), L"Halvern");
    EXPECT_EQ(S(info.getDeviceId()), L"MFG:Halvern Corp;MDL:VNR-4600;MODE:PRN;");
    EXPECT_EQ(S(info.getDescription()), L"Halvern VNR-4600");
    EXPECT_EQ(S(info.getSerialNumber()), L"SN-9");
    EXPECT_EQ(S(info.getSysName()), L"front desk");
    EXPECT_EQ(S(info.getSysLocation()), L"Flur \u00F6stlich ");
    EXPECT_EQ(info.getIfNumber(), 1);
    EXPECT_EQ(S(info.getMacAddress()), L"02 00 00 00 00 2A");
    EXPECT_EQ(S(info.getDns()), L"kept");

    EXPECT_TRUE(reader.isConform(SWhatDiscover(0x2), 0xFA));  // no device ID asked: any agent
    // Mask 0x01 asks for the device ID, and mode PRN does not satisfy kind 0x2; kind 0x1 does.
    EXPECT_FALSE(reader.isConform(SWhatDiscover(0x2), 0x01));
    EXPECT_TRUE(reader.isConform(SWhatDiscover(0x1), 0x03));
}

// USB discovery over a simulated bus of three printers.
class USBDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulated bus is installed before plugging, so each test's discovery enumerates
        // these three printers. TearDown removes it again.
        tessel::platform::usb::InstallBus(bus);
        auto root = bus->AddRootHub(4);
        Plug(root, 1, "PRN-1", "MFG:Halvern;MDL:TQ-1;MODE:PRN;");
        Plug(root, 2, "SCN-2", "MFG:Halvern;MDL:TQ-2;MODE:PCL,SCN;");
        Plug(root, 3, "FAX-3", "MFG:Halvern;MDL:TQ-3;MODE:FAX2;");
    }
    void TearDown() override { tessel::platform::usb::InstallBus(nullptr); }

    void Plug(tessel::platform::usb::NodeId hub, unsigned char port, const std::string& serial, const std::string& id)
    {
        tessel::sim::PrinterModel::Identity identity;
        identity.serialNumber = serial;
        identity.deviceId = id;
        auto face = std::make_shared<tessel::sim::PrinterUsbFace>(std::make_shared<tessel::sim::PrinterModel>(identity),
                                                                  tessel::sim::PrinterUsbFace::Options{});
        // Records each interface path in plug order, so paths[1] belongs to the scanner.
        paths.push_back(bus->InterfacePath(bus->Plug(hub, port, face)));
    }

    static std::vector<std::wstring> Serials(unsigned long mask)
    {
        // Returns the serial numbers in the order discovery reports them for the given kind mask.
        std::vector<Common::USB::SUSBDeviceInfo> found;
        SUSBDiscovery(mask).getDevices(found);
        std::vector<std::wstring> serials;
        for (const auto& info : found)
            serials.push_back(S(info.getSerialNumber()));
        return serials;
    }

    std::shared_ptr<tessel::platform::usb::Bus> bus = std::make_shared<tessel::platform::usb::Bus>();
    std::vector<std::wstring> paths;
};

TEST_F(USBDiscoveryTest, MasksSelectTheKindsOfDevice)
{
    // Results come in port order. Masks 0x4 and 0x8 both select the FAX2 printer.
    EXPECT_EQ(Serials(15), (std::vector<std::wstring>{L"PRN-1", L"SCN-2", L"FAX-3"}));
    EXPECT_EQ(Serials(0x2), (std::vector<std::wstring>{L"SCN-2"}));
    EXPECT_EQ(Serials(0x4), (std::vector<std::wstring>{L"FAX-3"}));
    EXPECT_EQ(Serials(0x8), (std::vector<std::wstring>{L"FAX-3"}));
    EXPECT_EQ(Serials(0x6), (std::vector<std::wstring>{L"SCN-2", L"FAX-3"}));
}

TEST_F(USBDiscoveryTest, FindByRegistryPathAndByFunctor)
{
    Common::USB::SUSBDeviceInfo wanted;
    wanted.setRegistryPath(paths[1].c_str());
    ASSERT_TRUE(SUSBDiscovery().findDevice(wanted));
    EXPECT_EQ(S(wanted.getSerialNumber()), L"SCN-2");
    EXPECT_EQ(S(wanted.getDeviceId()), L"MFG:Halvern;MDL:TQ-2;MODE:PCL,SCN;");

    Common::USB::SUSBDeviceInfo missing;
    // An unknown path fails, and the description it was given keeps its fields.
    missing.setRegistryPath(L"\\\\?\\usb#none");
    missing.setSerialNumber(L"untouched");
    EXPECT_FALSE(SUSBDiscovery().findDevice(missing));
    EXPECT_EQ(S(missing.getSerialNumber()), L"untouched");

    struct Seek : ISUSBSearchFunctor {
        bool operator()(const Common::USB::SUSBDeviceInfo& info) override
        {
            seen.push_back(S(info.getSerialNumber()));
            return S(info.getSerialNumber()) == target;
        }
        std::wstring target;
        std::vector<std::wstring> seen;
    } seek;
    seek.target = L"SCN-2";
    EXPECT_TRUE(SUSBDiscovery().findDevice(seek));
    // The search stops at the first match, so the third printer is never offered.
    EXPECT_EQ(seek.seen, (std::vector<std::wstring>{L"PRN-1", L"SCN-2"}));
    seek.target = L"none";
    seek.seen.clear();
    // With kind mask 0x4, only the fax printer is offered to the functor.
    EXPECT_FALSE(SUSBDiscovery(0x4).findDevice(seek));
    EXPECT_EQ(seek.seen, (std::vector<std::wstring>{L"FAX-3"}));

    struct Count : ISUSBForEachFunctor {
        void operator()(const Common::USB::SUSBDeviceInfo&) override { ++n; }
        int n = 0;
    } count;
    // forEachDevice visits every device the mask admits, and only the scanner fits 0x2.
    SUSBDiscovery(0x2).forEachDevice(count);
    EXPECT_EQ(count.n, 1);
}

}  // namespace
}  // namespace HalvernFramework::DiscoverySDK
