// IEEE 1284 device IDs: fields, MODE tokens, the device-kind test with the
// maker's model table, and vendor names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scout/framework/Cmn/DiscoverySDK/SDeviceIdRoutines.h"
#include "scout/framework/Cmn/DiscoverySDK/SModelTable.h"

using namespace HalvernFramework;
using namespace HalvernFramework::DiscoverySDK;

namespace {

// Turns an HFString into a std::wstring so EXPECT_EQ can compare it with wide literals and print
// both sides.
std::wstring Text(const HFString& text)
{
    return std::wstring(text.c_str());
}

// GetDeviceIdField matches a key without regard to case, and only at the start of a field, after a
// ';' and any blanks or tabs. The key must be followed by ':'. Blanks around the value are trimmed
// and a quote at either end is dropped. The last field needs no ';'. A field without ':' is
// skipped. A missing key, a missing ':', an empty ID and an empty key all give an empty value.
TEST(DeviceId, Fields)
{
    struct {
        const wchar_t* id;
        const wchar_t* key;
        const wchar_t* value;
    } cases[] = {
        {L"MFG:Halvern;MDL:TQ-5100;", L"MDL", L"TQ-5100"},
        {L"MFG:Halvern;MDL:TQ-5100 \"x\"", L"MDL", L"TQ-5100 \"x"},  // last, without ";"
        {L"mfg: \"Halvern\" ;", L"MFG", L"Halvern"},
        {L"MFG:A; \tMDL:B;", L"mdl", L"B"},
        {L"MODEL:X;MODE:PRN,SCN;", L"MODE", L"PRN,SCN"},  // not the front of MODEL
        {L"MODEL:X;", L"MODE", L""},
        {L"DES:say MDL:fake;MDL:real;", L"MDL", L"real"},  // a key inside a value is no key
        {L"MDL;MDL:after;", L"MDL", L"after"},
        {L"MDL=x;", L"MDL", L""},
        {L"", L"MDL", L""},
        {L"MDL:x;", L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(GetDeviceIdField(HFString(c.id), c.key)), c.value) << c.id << " " << c.key;
    EXPECT_EQ(Text(GetDeviceIdModel(HFString(L"MFG:A;MDL:B;"))), L"B");
    EXPECT_EQ(Text(GetDeviceIdManufacturer(HFString(L"MFG:A;MDL:B;"))), L"A");
}

// The list is split at commas and each piece must equal the token whole, case aside. A trailing
// comma leaves an empty piece that harms nothing. An empty list or an empty token never matches.
TEST(DeviceId, ModeTokens)
{
    EXPECT_TRUE(ListContainsToken(HFString(L"PRN,SCN"), L"scn"));
    EXPECT_FALSE(ListContainsToken(HFString(L"PRN, SCN"), L"SCN")) << "pieces are not trimmed";
    EXPECT_FALSE(ListContainsToken(HFString(L"PRN,SCNX"), L"SCN"));
    EXPECT_FALSE(ListContainsToken(HFString(L"FAX2"), L"FAX"));
    EXPECT_TRUE(ListContainsToken(HFString(L"FAX,"), L"FAX"));
    EXPECT_FALSE(ListContainsToken(HFString(L""), L"FAX"));
    EXPECT_FALSE(ListContainsToken(HFString(L"FAX"), L""));
    EXPECT_TRUE(DeviceIdModeHas(HFString(L"MODE:PRN,FAX3;"), L"FAX3"));
    EXPECT_TRUE(DeviceIdModeHasFax(HFString(L"MODE:FAX3;")));
    // Only the MODE field is searched: FAX inside the MODEL value does not count.
    EXPECT_FALSE(DeviceIdModeHasFax(HFString(L"MODE:PRN;MODEL:FAX;")));
}

// "what" is a bit mask of wanted device kinds, and "network" picks which scanner model list
// applies. A model counts as a scanner after both maker prefixes are removed: "Halvern TQ-1100"
// passes only when network is false, and "halvern VNR-6300N" passes only when it is true. With
// mask 0 nothing conforms.
TEST(DeviceId, KindsOfDevice)
{
    struct {
        const wchar_t* id;
        uint32_t what;
        bool network;
        bool conform;
    } cases[] = {
        {L"", 0x01, true, true},                              // printers: any device
        {L"MODE:PRN,SCN;", 0x02, true, true},                 // SCN without a list lookup
        {L"MODE:PRN, SCN;MDL:LX-1;", 0x02, true, false},      // blank before the token
        {L"MDL:Halvern Halvern TQ-5100;", 0x02, true, true},  // both maker prefixes go
        {L"MDL:halvern\"VNR-6300N\";", 0x02, true, true},     // network-only scanner
        {L"MDL:VNR-6300N;", 0x02, false, false},
        {L"MDL:Halvern TQ-1100;", 0x02, false, true},  // USB-only scanner
        {L"MDL:TQ-1100;", 0x02, true, false},
        {L"MDL:Halvern;", 0x02, true, false},
        {L"MODE:FAX2;", 0x1C, true, true},  // any fax kind
        {L"MODE:PRN;", 0x1C, true, false},
        {L"MODE:FAX2;", 0x04, true, false},  // FAX exactly
        {L"MODE:FAX;", 0x04, true, true},
        {L"MODE:FAX3;", 0x10, true, true},
        {L"MODE:FAX3;", 0x0C, true, false},
        {L"MODE:PRN,SCN,FAX;", 0x00, true, false},  // nothing wanted
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDeviceIdConform(HFString(c.id), c.what, c.network), c.conform)
            << c.id << " 0x" << std::hex << c.what << " " << c.network;

    // The list ends at nullptr and names match whole, case aside. An empty name matches only an
    // empty entry.
    const wchar_t* const list[] = {L"A-1", L"b-2", nullptr};
    EXPECT_TRUE(IsInModelList(list, HFString(L"B-2")));
    EXPECT_FALSE(IsInModelList(list, HFString(L"B-")));
    EXPECT_FALSE(IsInModelList(list, HFString()));
    const wchar_t* const withEmpty[] = {L"", nullptr};
    EXPECT_TRUE(IsInModelList(withEmpty, HFString()));
}

// Returns false when the ID has neither MFG nor MDL. Otherwise the vendor is the first word of
// MFG. When MFG is a placeholder or missing, the vendor comes from the model, and is empty for an
// unknown model. The uppercase MFG "MFP" is mapped by model, while "mfp" is kept as written.
TEST(DeviceId, ModelAndVendorNames)
{
    struct {
        const wchar_t* id;
        bool named;
        const wchar_t* model;
        const wchar_t* vendor;
    } cases[] = {
        {L"MFG:Halvern Printing Systems;MDL:TQ-5100;", true, L"TQ-5100", L"Halvern"},
        {L"MFG:halvern;MDL:x;", true, L"x", L"halvern"},
        {L"MFG:Xerox Corporation;MDL:x;", true, L"x", L"Xerox"},
        {L"MFG:DELL Inc.;MDL:x;", true, L"x", L"DELL"},
        {L"MFG:FF FF FF FF;MDL:WorkCentre 7;", true, L"WorkCentre 7", L"Xerox"},
        {L"MFG:FF FF FF FF;MDL:VNR-6100;", true, L"VNR-6100", L"Halvern"},
        {L"MDL:Model BHT-7100 plus;", true, L"Model BHT-7100 plus", L"Halvern"},
        {L"MDL:DLX-7100n;", true, L"DLX-7100n", L"DELL"},
        {L"MDL:Other;", true, L"Other", L""},
        {L"MFG:MFP;MDL:Aficio Type 103;", true, L"Aficio Type 103", L"Ricoh"},
        {L"MFG:mfp;MDL:Aficio Type 103;", true, L"Aficio Type 103", L"mfp"},
        {L"MFG:Acme;", true, L"", L"Acme"},
        {L"CMD:PJL;", false, L"", L""},
        {L"", false, L"", L""},
    };
    for (const auto& c : cases) {
        // Both outputs start as "before" so the checks show they are overwritten, even with an
        // empty string as for "MFG:Acme;".
        HFString model(L"before"), vendor(L"before");
        EXPECT_EQ(GetModelAndVendorNames(HFString(c.id), model, vendor), c.named) << c.id;
        if (c.named) {
            EXPECT_EQ(Text(model), c.model) << c.id;
            EXPECT_EQ(Text(vendor), c.vendor) << c.id;
        }
    }
}

TEST(DeviceId, TheModelTableComesFromItsFile)
{
    // The built-in table has 26 scanner names in a nullptr-terminated array, and 4 family
    // prefixes.
    const SModelTable defaults = SModelTable::Defaults();
    size_t n = 0;
    for (const wchar_t* const* name = defaults.scanners(); *name; ++name)
        ++n;
    EXPECT_EQ(n, 26u);
    EXPECT_EQ(defaults.familyPrefixes().size(), 4u);

    const std::string path = std::filesystem::temp_directory_path() / "framework-device-models.ini";
    // A CRLF ini file: Scanners replaces the default list with trimmed entries, and the empty
    // PartnerModel clears the default.
    std::ofstream(path) << "[Models]\r\nScanners= ZZ-1 ,ZZ-2\r\nPartnerModel=\r\n";
    SModelTable table = SModelTable::Defaults();
    table.loadFile(HFString(std::wstring(path.begin(), path.end()).c_str()));
    // The file is removed right after loadFile, so the table must already hold its own copy of
    // what it read.
    std::filesystem::remove(path);
    EXPECT_TRUE(IsInModelList(table.scanners(), HFString(L"zz-2")));
    EXPECT_FALSE(IsInModelList(table.scanners(), HFString(L"TQ-5100")));
    EXPECT_TRUE(IsInModelList(table.usbScanners(), HFString(L"TQ-1100"))) << "a missing key keeps the default";
    EXPECT_TRUE(table.partnerModel().empty());
}

}  // namespace
