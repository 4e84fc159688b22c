// GetConfigurationUI where nobody would see the sheet (no display, or one
// that does not open, and no headless screen driven on purpose): a host that
// loads ConfigDeck by name, in a process of its own, gets 0 at once as from
// the sheet's Cancel, one line on stderr says why, and the SNMP settings
// record stays as it was. The same host serving its UI channel, which the
// test drives, shows the sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "configdeck/resource.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/TempRegistry.h"
#include "sim/harness/TestNetwork.h"
#include "support/ConfigDeckHost.h"
#include "testing/ui_channel.h"
#include "testing/window_log.h"
#include "win/module.h"
#include "win/registry.h"

namespace configdeck_test {
namespace {

constexpr char kHostMode[] = "configdeck-no-display-host";
constexpr char kCaseVariable[] = "CONFIGDECK_NO_DISPLAY_CASE";

struct Case {
    const char* name;
    const char* options;  // null: none
    bool namedDisplay;    // DISPLAY names a display that does not open (else it is not set)
    bool driven;          // the host serves its UI channel, which the test drives: the sheet opens
};

constexpr char kSnmpPage[] = "<option><dialogmode>6</dialogmode><vendor>Halvern</vendor></option>";
constexpr char kBothPages[] =
    "<option><dialogmode>7</dialogmode><vendor>Halvern</vendor><snmp_community_key>offered</snmp_community_key>"
    "</option>";
constexpr char kDiscoveryFirst[] = "<option><dialogmode>8</dialogmode></option>";

const Case kCases[] = {
    {"SnmpPage", kSnmpPage, false, false},
    {"BothPages", kBothPages, false, false},
    {"DiscoveryPageFirst", kDiscoveryFirst, false, false},
    {"WithoutOptions", nullptr, false, false},
    {"OnADisplayThatDoesNotOpen", kBothPages, true, false},
    {"DrivenThroughTheUiChannel", kBothPages, false, true},
};

const Case* FindCase(const std::string& name)
{
    for (const Case& c : kCases) {
        if (name == c.name)
            return &c;
    }
    return nullptr;
}

// The host: calls GetConfigurationUI with the options of the case named in
// its environment and tells the result and how many windows the call made.
int NoDisplayHost()
{
    const char* name = std::getenv(kCaseVariable);
    const Case* c = name ? FindCase(name) : nullptr;
    if (!c)
        return 2;
    HMODULE module = LoadLibraryW(L"ConfigDeck.dll");
    auto show =
        module ? reinterpret_cast<GetConfigurationUI_FN>(GetProcAddress(module, "GetConfigurationUI")) : nullptr;
    if (!show)
        return 3;
    int result = -1;
    int windows = -1;
    {
        WindowsMade made;
        result = show(0, "EN", c->options);
        windows = made.Count();
    }
    FreeLibrary(module);
    tessel::harness::TellParent("result " + std::to_string(result) + " windows " + std::to_string(windows));
    return 0;
}
const bool kHostRegistered = tessel::harness::RegisterChildMode(kHostMode, NoDisplayHost);

// The record's values: name, type and bytes.
std::map<std::wstring, std::string> RecordValues()
{
    return tessel::harness::TempRegistry::Dump(HKEY_CURRENT_USER, RecordKey(), L"");
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The test's own folders and registry (ConfigDeckHost's).
class ConfigDeckWithoutDisplay : public ConfigDeckHost, public ::testing::WithParamInterface<size_t> {};

TEST_P(ConfigDeckWithoutDisplay, TheSheetEndsAsItsCancelDoesAndStoresNothing)
{
    const Case& c = kCases[GetParam()];
    // A record of SNMPv3 settings that a sheet shown here would offer.
    StoreNumber(L"SNMP", 3);
    StoreSecret(L"Auth_Username", "operator");
    StoreSecret(L"Auth_PW", "authpass1");
    StoreSecret(L"Privacy_PW", "privpass1");
    StoreNumber(L"Auth_Algorithm", 1);
    const std::map<std::wstring, std::string> before = RecordValues();
    ASSERT_EQ(before.size(), 5u);

    const std::string display = c.namedDisplay ? tessel::harness::TestNetwork::UnservedDisplay() : "";
    const std::string socket = folder->Native() + "/ui.sock";
    tessel::harness::ChildProcess host;
    host.SendStandardErrorTo(folder->Native() + "/host.err");
    ASSERT_TRUE(host.Start({"/proc/self/exe"},
                           {std::string("TESSEL_TEST_CHILD=") + kHostMode, std::string(kCaseVariable) + "=" + c.name,
                            registry->Environment(), "DISPLAY=" + display,
                            "TESSEL_PRESENTER=", "TESSEL_UI_CHANNEL=" + (c.driven ? socket : std::string())}));
    if (c.driven) {
        // The sheet shows; a person presses its Cancel.
        UiChannel channel;
        ASSERT_TRUE(channel.Connect(socket, tessel::harness::kChildWaitMs)) << "the host serves its UI channel";
        const std::optional<ChannelWindow> cancel =
            channel.WaitForWindow([](const ChannelWindow& w) { return w.visible && w.id == IDC_BUTTON_SNMP_CANCEL; },
                                  tessel::harness::kChildWaitMs);
        ASSERT_TRUE(cancel) << "the sheet's SNMP page shows";
        ASSERT_TRUE(channel.Ask("click " + std::to_string(cancel->CenterX()) + " " + std::to_string(cancel->CenterY())))
            << channel.LastError();
    }
    std::string said;
    ASSERT_TRUE(host.ReadLine(said, tessel::harness::kChildWaitMs)) << "the host's GetConfigurationUI did not return";
    EXPECT_EQ(host.Wait(tessel::harness::kChildWaitMs), 0) << "the host did not end well";
    std::istringstream words(said);
    std::string word;
    int result = -1;
    int windows = -1;
    words >> word >> result >> word >> windows;
    EXPECT_EQ(result, 0);
    // It ended (a sheet nobody sees would not), and without a window made.
    if (c.driven)
        EXPECT_GT(windows, 0);
    else
        EXPECT_EQ(windows, 0);
    EXPECT_EQ(RecordValues(), before) << "the SNMP settings record changed";

    const std::string errors = ReadText(folder->Native() + "/host.err");
    if (c.driven) {
        // The sheet opened, and nothing was said.
        EXPECT_EQ(errors, "");
        return;
    }
    std::vector<std::string> lines;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << errors;
    EXPECT_EQ(lines[0].rfind("ConfigDeck GetConfigurationUI: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("no display"), std::string::npos) << lines[0];
    const std::string why = c.namedDisplay ? "the display \"" + display + "\" cannot be opened" : "DISPLAY is not set";
    EXPECT_NE(lines[0].find(why), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Cancel"), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Options, ConfigDeckWithoutDisplay, ::testing::Range<size_t>(0, std::size(kCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) { return kCases[info.param].name; });

}  // namespace
}  // namespace configdeck_test
