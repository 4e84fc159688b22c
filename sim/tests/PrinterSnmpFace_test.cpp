// The objects of the printer's SNMP face follow its model.
#include <gtest/gtest.h>

#include "sim/model/PrinterSnmpFace.h"

namespace tessel::sim {
namespace {

// Parses text into an OID and reports the text as a test failure if it does not parse; on failure
// the returned OID holds whatever ParseOid left in it.
SnmpOid Oid(const char* text)
{
    SnmpOid oid;
    EXPECT_TRUE(PrinterSnmpFace::ParseOid(text, oid)) << text;
    return oid;
}

TEST(PrinterSnmpFaceTest, ObjectsFollowTheModelAndTheNetworkIdentity)
{
    auto model = std::make_shared<PrinterModel>();
    PrinterModel::Identity id = model->GetIdentity();
    // A UTF-8 location whose last two bytes form one character; the face must hand it back byte
    // for byte.
    id.location = "Raum 4 \xC3\xBC";
    id.macAddress = "02:00:5e:10:20:ff";
    model->SetIdentity(id);
    PrinterNetIdentity net;
    net.ifNumber = 2;
    net.privateSerialNumber = false;
    net.extraValues["1.3.6.1.4.1.32473.9.9.0"] = "extra";
    PrinterSnmpFace face(model, net);

    // Objects() is a map from OID to value, and operator[] inserts an empty value for a missing
    // key, so absence is checked with count instead.
    auto objects = face.Objects();
    EXPECT_EQ(objects[Oid("1.3.6.1.2.1.1.1.0")].bytes, "Halvern LX-4200 network printer");
    EXPECT_EQ(objects[Oid("1.3.6.1.2.1.1.5.0")].bytes, "HalvernLX-4200");
    EXPECT_EQ(objects[Oid("1.3.6.1.2.1.1.6.0")].bytes, "Raum 4 \xC3\xBC");
    EXPECT_EQ(objects[Oid("1.3.6.1.2.1.2.1.0")].number, 2);
    EXPECT_EQ(objects[Oid("1.3.6.1.2.1.2.2.1.6.1")].bytes, std::string("\x02\x00\x5e\x10\x20\xff", 6));
    // With ifNumber 2 a second interface row appears. Its address differs from the first only in
    // the last byte, where 0xff becomes 0x00, and the 0x20 before it is unchanged.
    EXPECT_EQ(objects[Oid("1.3.6.1.2.1.2.2.1.6.2")].bytes, std::string("\x02\x00\x5e\x10\x20\x00", 6));
    EXPECT_EQ(objects[Oid("1.3.6.1.2.1.43.5.1.1.17.1")].bytes, "HLX4200000001");
    // With privateSerialNumber false nothing sits at the SerialNumber OID, while the printer
    // table's serial at 43.5.1.1.17.1 still shows.
    EXPECT_EQ(objects.count(Oid(SnmpOids::SerialNumber)), 0u);
    EXPECT_EQ(objects[Oid(SnmpOids::DeviceId)].bytes, model->DeviceId());
    EXPECT_EQ(objects[Oid("1.3.6.1.4.1.32473.9.9.0")].bytes, "extra");

    EXPECT_EQ(objects[Oid(SnmpOids::StatusByte)].bytes, std::string("\x01", 1));
    EXPECT_EQ(objects.count(Oid(SnmpOids::ExtendedDeviceId)), 0u);

    // Objects() is taken again after the model changes, so the face reads the model on each call.
    // The device ID, the status byte and the extended ID, which was absent until set, all follow
    // the model.
    id.extendedDeviceId = "EXTID:1";
    model->SetIdentity(id);
    model->SetDeviceId("MFG:Other;MDL:X;");
    model->SetStatusByte(0x07);
    objects = face.Objects();
    EXPECT_EQ(objects[Oid(SnmpOids::DeviceId)].bytes, "MFG:Other;MDL:X;");
    EXPECT_EQ(objects[Oid(SnmpOids::StatusByte)].bytes, std::string("\x07", 1));
    EXPECT_EQ(objects[Oid(SnmpOids::ExtendedDeviceId)].bytes, "EXTID:1");
}

TEST(PrinterSnmpFaceTest, ExtraValuesReplaceAndDroppedObjectsGo)
{
    auto model = std::make_shared<PrinterModel>();
    PrinterNetIdentity net;
    std::string bytes;
    // The case of the hex digits does not matter, and each pair becomes one byte, zero bytes
    // included.
    ASSERT_TRUE(PrinterSnmpFace::ParseHex("00ffFF1a", bytes));
    EXPECT_EQ(bytes, std::string("\x00\xff\xff\x1a", 4));
    // An extra value at a built-in OID replaces that object's value rather than adding a second
    // one.
    net.extraValues[SnmpOids::DeviceId] = bytes;
    net.droppedObjects.insert("1.3.6.1.2.1.1.6.0");
    PrinterSnmpFace face(model, net);
    auto objects = face.Objects();
    EXPECT_EQ(objects[Oid(SnmpOids::DeviceId)].bytes, bytes);
    EXPECT_EQ(objects.count(Oid("1.3.6.1.2.1.1.6.0")), 0u);
    EXPECT_EQ(objects.count(Oid("1.3.6.1.2.1.1.5.0")), 1u);
    // Rejected inputs: empty, odd length, a non-hex digit, a sign, a leading space and a 0x
    // prefix.
    for (const char* bad : {"", "0", "0g", "+1", " 1", "0x00"})
        EXPECT_FALSE(PrinterSnmpFace::ParseHex(bad, bytes)) << bad;
}

TEST(PrinterSnmpFaceTest, ParsesOnlyWellFormedOidsAndMacs)
{
    SnmpOid oid;
    std::string mac;
    // An OID needs at least two arcs and digits only, with no empty arc at either end or between
    // dots. Each arc must fit in 32 bits: 4294967296 is one past the largest.
    for (const char* bad : {"", "1", ".1.3", "1.3.", "1..3", "1.3.x", "1.4294967296"})
        EXPECT_FALSE(PrinterSnmpFace::ParseOid(bad, oid)) << bad;
    EXPECT_TRUE(PrinterSnmpFace::ParseOid("1.3.4294967295", oid));
    EXPECT_EQ(oid.back(), 4294967295u);
    // A MAC with dashes between the groups parses. Five groups, a non-hex digit, or dots as
    // separators do not.
    EXPECT_TRUE(PrinterSnmpFace::ParseMac("00-11-22-33-44-55", mac));
    for (const char* bad : {"", "00:11:22:33:44", "00:11:22:33:44:5x", "00.11.22.33.44.55"})
        EXPECT_FALSE(PrinterSnmpFace::ParseMac(bad, mac)) << bad;
}

}  // namespace
}  // namespace tessel::sim
