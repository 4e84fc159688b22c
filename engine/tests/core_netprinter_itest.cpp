// Network printers asked by the engine's power-save library and its SNMP
// value reader: printer-sim in test hosts of a network of the test's own.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/PowerSaveLibrary.h"
#include "engine/core/SNMPValueReader.h"
#include "engine/util/SNMPHelper.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TempRegistry.h"
#include "win/registry.h"

using tessel::harness::ChildProcess;
using tessel::harness::TempRegistry;
using tessel::harness::TestHost;

namespace {

const char kDeviceId[] = "MFG:Halvern;CMD:PJL;MDL:XP-1000;CLS:PRINTER;DES:Halvern XP-1000;";
// The object the value reader's other indexes read.
const char kOtherObject[] = "1.3.6.1.4.1.32473.11.5.1.12.2.5.0";

class NetPrinterQueries : public tessel::harness::NetnsTest {
protected:
    TestHost* StartPrinter(ChildProcess& sim, std::vector<std::string> extra = {})
    {
        TestHost* host = AddHost();
        if (!host)
            return nullptr;
        std::vector<std::string> args = {"--snmp",      "--serial", "SN-NET7",     "--model",  "XP-1000",
                                         "--device-id", kDeviceId,  "--community", "c0mmunity"};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_TRUE(tessel::harness::StartPrinterSim(sim, args, host));
        return host;
    }

    static CString Wide(const std::string& text) { return CString(text.c_str()); }

    void SetCommunity(const wchar_t* community)
    {
        ASSERT_TRUE(TempRegistry::SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Halvern", L"SNMP Community", community));
    }

    TempRegistry registry;
};

}  // namespace

TEST_F(NetPrinterQueries, PowerSaveOfNetworkPrinters)
{
    ChildProcess sleeping, awake;
    TestHost* sleeper = StartPrinter(sleeping, {"--power-save"});
    TestHost* other = StartPrinter(awake);
    TestHost* empty = AddHost();
    ASSERT_TRUE(sleeper && other && empty);
    PowerSaveLibrary library;
    ASSERT_TRUE(library.IsAvailable());
    // The library asks with the maker's community.
    EXPECT_FALSE(library.IsSleepingNetwork(Wide(sleeper->IPv4()))) << "the default community is refused";
    SetCommunity(L"c0mmunity");
    EXPECT_TRUE(library.IsSleepingNetwork(Wide(sleeper->IPv4())));
    EXPECT_TRUE(library.IsSleepingNetwork(Wide(sleeper->IPv6())));
    EXPECT_FALSE(library.IsSleepingNetwork(Wide(other->IPv4())));
    // Nobody answers: no, after the library's bounded wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(library.IsSleepingNetwork(Wide(empty->IPv4())));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(NetPrinterQueries, ValuesChosenByIndex)
{
    ChildProcess sim;
    TestHost* host = StartPrinter(sim, {"--snmp-value", std::string(kStatusOid) + "=\x12\x01", "--snmp-value",
                                        std::string(kOtherObject) + "=Caf\xc3\xa9 B"});
    ASSERT_TRUE(host);
    const CString address = Wide(host->IPv4());
    SNMPValueReader reader;
    CString value = L"old";
    struct Case {
        int index;
        const wchar_t* value;
    };
    const Case cases[] = {
        {0, L"MFG:Halvern;CMD:PJL;MDL:XP-1000;CLS:PRINTER;DES:Halvern XP-1000;"},
        {5, L"Warning"},  // the low four bits of the first status byte
        {6, L"XP-1000 network printer"},
        {7, L"SN-NET7"},
        {4, L"Caf\u00e9 B"},  // UTF-8
        {3, L"Caf\u00e9 B"},  // the ANSI code page, UTF-8 here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader.ReadSNMPValueByIndex(address, L"c0mmunity", value, c.index), 1) << c.index;
        EXPECT_STREQ(value, c.value) << c.index;
    }
    // The printer has no object of index 8, and the wrong community gets no answer.
    EXPECT_EQ(reader.ReadSNMPValueByIndex(address, L"c0mmunity", value, 8), 0);
    EXPECT_STREQ(value, L"");
    value = L"old";
    EXPECT_EQ(reader.ReadSNMPValueByIndex(address, L"public", value, 0), 0);
    EXPECT_STREQ(value, L"");
}
