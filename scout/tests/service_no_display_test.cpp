// The dialog exports where nobody would see the dialog (no display, and no
// headless screen driven on purpose): a host that loads ScoutDlg by name, in
// a process of its own, gets at once what a host that sees the dialog gets
// when Cancel is pressed as it opens; one line on stderr says why; the
// stored device lists and the registry stay as they were. On a driven
// headless screen the same host's dialog opens.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TempRegistry.h"
#include "sim/harness/TestNetwork.h"
#include "support/ScoutDlgHost.h"
#include "support/StoredListFile.h"
#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/window.h"
#include "win/winmsg.h"
#include "win/wtext.h"

namespace scout_test {
namespace {

constexpr char kHostMode[] = "no-display-host";
constexpr char kCaseVariable[] = "SCOUT_NO_DISPLAY_CASE";

enum class Form { Plain, Two, LCode, Three };

struct Case {
    const char* name;
    Form form;
    const wchar_t* options;  // null: none
    int outChars;            // GetDeviceList3's buffer (0: room enough)
    int cancel;              // the Cancel a person sees (the second one in modes 3 and 4)
    size_t entries;          // devices in the document
    bool driven;             // the host's screen is headless and driven: the dialog opens
};

constexpr wchar_t kSearch[] = L"<option><dialogmode>1</dialogmode><appname>NoDisplay</appname></option>";
constexpr wchar_t kDelete[] =
    L"<option><dialogmode>2</dialogmode><appname>NoDisplay</appname><devicelist><device><devicename>Listed"
    L"</devicename><ipaddress>10.77.9.95</ipaddress><iotype>Network</iotype></device></devicelist></option>";
constexpr wchar_t kProfile[] =
    L"<option><dialogmode>3</dialogmode><appname>NoDisplay</appname><login_id>admin</login_id>"
    L"<login_password>s3cret</login_password><login_issavedid>1</login_issavedid></option>";
constexpr wchar_t kProfileColourTool[] =
    L"<option><dialogmode>4</dialogmode><appname>NoDisplay</appname><isopenedcts>1</isopenedcts></option>";
// Update mode on the stored list (StoreUpdateList): one of the caller's
// devices is stored already, the other is new.
constexpr wchar_t kUpdate[] =
    L"<option><dialogmode>5</dialogmode><appname>NoDisplay</appname><devicelist>"
    L"<device><devicename>Renamed</devicename><ipaddress>10.77.9.90</ipaddress><macaddress>02ABCD004790"
    L"</macaddress><productname>LX</productname></device>"
    L"<device><devicename>New</devicename><ipaddress>10.77.9.92</ipaddress><macaddress>02ABCD004792"
    L"</macaddress><productname>LX</productname></device></devicelist></option>";

const Case kCases[] = {
    {"SearchThroughLCode", Form::LCode, kSearch, 0, 1012, 0, false},
    {"SearchWithoutOptions", Form::Plain, nullptr, 0, 1012, 0, false},
    {"DeleteModeThroughTwo", Form::Two, kDelete, 0, 1012, 0, false},
    {"ProfileModeThroughThree", Form::Three, kProfile, 0, 1027, 0, false},
    {"ProfileModeWithTheColourTool", Form::LCode, kProfileColourTool, 0, 1027, 0, false},
    {"UpdateModeThroughLCode", Form::LCode, kUpdate, 0, 1012, 4, false},
    {"UpdateModeThroughThreeWithTooSmallABuffer", Form::Three, kUpdate, 64, 1012, 0, false},
    {"UpdateModeThroughPlain", Form::Plain, kUpdate, 0, 1012, 4, false},
    {"SearchThroughThreeOnADrivenScreen", Form::Three, kSearch, 0, 1012, 0, true},
};

// Update mode on a stored list whose first device was stored without its
// MAC address (UpdateModeAsksNoPrinter).
constexpr wchar_t kUpdateWithoutMac[] = L"<option><dialogmode>5</dialogmode><appname>NoDisplayMac</appname></option>";
const Case kWithoutMacCase = {"UpdateModeWithoutAMac", Form::LCode, kUpdateWithoutMac, 0, 1012, 2, false};

const Case* FindCase(const std::string& name)
{
    for (const Case& c : kCases) {
        if (name == c.name)
            return &c;
    }
    return name == kWithoutMacCase.name ? &kWithoutMacCase : nullptr;
}

struct Outcome {
    int result = -1;
    int modal = 7;
    std::wstring document;  // the block's text, or GetDeviceList3's buffer up to its terminator
};

template <class Entry> Entry Bind(HMODULE module, const char* name)
{
    return reinterpret_cast<Entry>(GetProcAddress(module, name));
}

// The export of the case as a host calls it: the library loaded by name, the
// export bound by name, the block freed with FreeDeviceList.
Outcome CallDialog(const Case& c)
{
    Outcome outcome;
    HMODULE module = LoadLibraryW(L"ScoutDlg.dll");
    if (!module)
        return outcome;
    HGLOBAL out = nullptr;
    switch (c.form) {
    case Form::Plain:
        if (auto call = Bind<GetDeviceList_FN>(module, "GetDeviceList"))
            outcome.result = call(nullptr, WORD(1033), nullptr, c.options, &outcome.modal, &out, nullptr);
        break;
    case Form::Two:
        if (auto call = Bind<GetDeviceList2_FN>(module, "GetDeviceList2"))
            outcome.result = call(nullptr, WORD(0), c.options, &outcome.modal, &out, nullptr);
        break;
    case Form::LCode:
        if (auto call = Bind<GetDeviceList_LCode_FN>(module, "GetDeviceList_LCode"))
            outcome.result = call(nullptr, "EN", c.options, &outcome.modal, &out, nullptr);
        break;
    case Form::Three:
        if (auto call = Bind<GetDeviceList3_FN>(module, "GetDeviceList3")) {
            std::vector<wchar_t> buffer(4096, L'#');
            buffer.back() = L'\0';
            const int chars = c.outChars ? c.outChars : static_cast<int>(buffer.size());
            outcome.result =
                call(nullptr, nullptr, WORD(0), nullptr, c.options, &outcome.modal, buffer.data(), chars, nullptr);
            outcome.document = buffer.data();
        }
        break;
    }
    if (out) {
        outcome.document = static_cast<const wchar_t*>(out);
        if (auto free = Bind<FreeDeviceList_FN>(module, "FreeDeviceList"))
            free(&out);
    }
    FreeLibrary(module);
    return outcome;
}

// Presses Cancel on the search dialog once it shows, from a thread of its
// own: nothing of the test interface drives the host's screen.
class CancelWhenShown {
public:
    explicit CancelWhenShown(int cancel)
    {
        m_thread = std::thread([this, cancel] {
            for (int i = 0; !m_stop && i < 60000; ++i) {
                HWND dialog = nullptr;
                EnumWindows(
                    [](HWND window, LPARAM found) -> BOOL {
                        if (!IsWindowVisible(window) || !GetDlgItem(window, 1111))
                            return TRUE;
                        *reinterpret_cast<HWND*>(found) = window;
                        return FALSE;
                    },
                    reinterpret_cast<LPARAM>(&dialog));
                if (dialog) {
                    m_shown = true;
                    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(cancel, BN_CLICKED), 0);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~CancelWhenShown()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Shown() const { return m_shown; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_shown{false};
    std::thread m_thread;
};

// The host: calls the export of the case named in its environment, writes
// the document (UTF-8) to host-document.txt in its folder and tells the
// result, the modal result, how many windows the call made and whether the
// dialog showed.
int NoDisplayHost()
{
    const char* name = std::getenv(kCaseVariable);
    const Case* found = name ? FindCase(name) : nullptr;
    if (!found)
        return 2;
    const Case& c = *found;
    std::unique_ptr<CancelWhenShown> canceller;
    if (c.driven)
        canceller = std::make_unique<CancelWhenShown>(c.cancel);
    Outcome outcome;
    int windows = -1;
    {
        WindowsMade made;
        outcome = CallDialog(c);
        windows = made.Count();
    }
    const bool shown = canceller && canceller->Shown();
    canceller.reset();
    std::ofstream("host-document.txt", std::ios::binary) << Narrow(outcome.document);
    tessel::harness::TellParent("result " + std::to_string(outcome.result) + " modal " + std::to_string(outcome.modal) +
                                " windows " + std::to_string(windows) + " shown " + (shown ? "1" : "0"));
    return 0;
}
const bool kHostRegistered = tessel::harness::RegisterChildMode(kHostMode, NoDisplayHost);

// What a host could have stored: the user's registry and the data folder's files.
struct Stored {
    std::map<std::wstring, std::string> registry;
    std::map<std::string, std::string> files;
    bool operator==(const Stored&) const = default;
};

void PrintTo(const Stored& stored, std::ostream* os)
{
    for (const auto& [name, value] : stored.registry)
        *os << Narrow(name) << " = " << value.size() << " bytes\n";
    for (const auto& [name, value] : stored.files)
        *os << name << " = " << value.size() << " bytes\n";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ScoutDlgNoDisplay : public NetworkScoutDlgHost {
protected:
    void SetUp() override
    {
        NetworkScoutDlgHost::SetUp();
        if (IsSkipped())
            return;
        // The SNMP settings record, which no dialog may touch here; without
        // its version, as a first SNMP question would store it.
        SetRegistryText(L"Software\\Halvern\\SNMP", L"CommunityName", L"public");
    }

    std::string StoredListPath(const std::string& app) const
    {
        return dataFolder + "/Halvern/NOLT/" + app + "/devices.xml";
    }

    // The application's stored list for update mode: two network devices,
    // the second of them selected, and a USB printer.
    void StoreUpdateList()
    {
        auto device = [](const wchar_t* address, const wchar_t* name, const wchar_t* mac, const wchar_t* iotype) {
            PrinterInfo record;
            record.ipaddress = address;
            record.devicename = name;
            record.modelname = L"Halvern LX-4200";
            record.productname = L"Halvern LX-4200";
            record.macaddress = mac;
            record.location = L"Hall";
            record.iotype = iotype;
            record.port = iotype == std::wstring(L"Local") ? address : L"";
            record.mode = 5;
            return record;
        };
        WriteStoredList(StoredListPath("NoDisplay"),
                        {device(L"10.77.9.90", L"Stored", L"02ABCD004790", L"Network"),
                         device(L"10.77.9.91", L"Chosen", L"02ABCD004791", L"Network"),
                         device(L"USB001", L"Desk", L"", L"Local")},
                        L"10.77.9.91");
    }

    Stored Snapshot() const
    {
        Stored stored;
        stored.registry = tessel::harness::TempRegistry::Dump(HKEY_CURRENT_USER, L"", L"HKCU");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder))
            stored.files[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "folder";
        return stored;
    }

    // The case's export called in a host of its own; its stderr in *errors.
    Outcome CallInHost(const Case& c, std::string* errors, int* windows, bool* shown)
    {
        Outcome outcome;
        tessel::harness::ChildProcess host;
        host.SendStandardErrorTo(folder + "/host.err");
        EXPECT_TRUE(host.Start({"/proc/self/exe"}, {std::string("TESSEL_TEST_CHILD=") + kHostMode,
                                                    std::string(kCaseVariable) + "=" + c.name, "DISPLAY=",
                                                    c.driven ? "TESSEL_PRESENTER=headless" : "TESSEL_PRESENTER="}));
        std::string said;
        EXPECT_TRUE(host.ReadLine(said, tessel::harness::kChildWaitMs)) << "the host's export did not return";
        EXPECT_EQ(host.Wait(tessel::harness::kChildWaitMs), 0) << "the host did not end well";
        std::istringstream words(said);
        std::string word;
        int shownFlag = 0;
        words >> word >> outcome.result >> word >> outcome.modal >> word >> *windows >> word >> shownFlag;
        *shown = shownFlag == 1;
        outcome.document = tessel::platform::Utf8ToWide(ReadFile(folder + "/host-document.txt"));
        *errors = ReadFile(folder + "/host.err");
        return outcome;
    }

    // The one line of a host that shows no dialog.
    static void ExpectTheLine(const std::string& errors, const std::string& exportName)
    {
        const std::vector<std::string> lines = Lines(errors);
        ASSERT_EQ(lines.size(), 1u) << errors;
        const std::string& line = lines[0];
        EXPECT_EQ(line.rfind("ScoutDlg " + exportName + ": ", 0), 0u) << line;
        EXPECT_NE(line.find("no display"), std::string::npos) << line;
        EXPECT_NE(line.find("DISPLAY is not set"), std::string::npos) << line;
        EXPECT_NE(line.find("Cancel"), std::string::npos) << line;
    }
};

class ScoutDlgWithoutDisplay : public ScoutDlgNoDisplay, public ::testing::WithParamInterface<size_t> {};

TEST_P(ScoutDlgWithoutDisplay, TheExportEndsAsItsCancelDoesAndStoresNothing)
{
    const Case& c = kCases[GetParam()];
    if (c.options == kUpdate)
        StoreUpdateList();

    // A host that sees the dialog and presses Cancel as it opens.
    tessel::platform::UseHeadlessScreen();
    tessel::platform::RunWhenIdle(
        [&c] { PostMessageW(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(c.cancel, BN_CLICKED), 0); });
    const Outcome seen = CallDialog(c);
    ASSERT_EQ(seen.modal, IDCANCEL) << "the dialog showed and was cancelled";
    if (c.outChars == 0) {
        const DeviceListDocument document = ParseDeviceList(seen.document);
        ASSERT_TRUE(document.parsed);
        EXPECT_EQ(document.entries.size(), c.entries);
    }

    // The same call in a host of its own.
    const Stored before = Snapshot();
    std::string errors;
    int windows = -1;
    bool shown = false;
    const Outcome unseen = CallInHost(c, &errors, &windows, &shown);
    EXPECT_EQ(unseen.result, seen.result);
    EXPECT_EQ(unseen.modal, seen.modal);
    EXPECT_EQ(Narrow(unseen.document), Narrow(seen.document)) << "the document of Cancel";
    // It ended (a dialog nobody sees would not), and without a window made.
    EXPECT_EQ(shown, c.driven);
    if (c.driven)
        EXPECT_GT(windows, 0);
    else
        EXPECT_EQ(windows, 0);
    if (c.driven) {
        // The dialog opened, and nothing was said.
        EXPECT_EQ(errors, "");
        return;
    }
    ExpectTheLine(errors, c.form == Form::Plain   ? "GetDeviceList"
                          : c.form == Form::Two   ? "GetDeviceList2"
                          : c.form == Form::LCode ? "GetDeviceList_LCode"
                                                  : "GetDeviceList3");
    EXPECT_EQ(Snapshot(), before) << "the registry or a stored list changed";
}

INSTANTIATE_TEST_SUITE_P(Exports, ScoutDlgWithoutDisplay, ::testing::Range<size_t>(0, std::size(kCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) { return kCases[info.param].name; });

// A dialog that shows asks the stored network devices without a MAC
// address for it; the host without a display asks no printer: such a device
// comes as stored (as when it does not answer), and the SNMP settings, which
// a first question would complete with their defaults, stay as they are.
TEST_F(ScoutDlgNoDisplay, UpdateModeAsksNoPrinter)
{
    tessel::harness::TestNetwork network;
    std::string why;
    tessel::harness::TestHost* printer = network.AddHost(&why);
    ASSERT_NE(printer, nullptr) << why;
    tessel::harness::ChildProcess sim;
    ASSERT_TRUE(tessel::harness::StartPrinterSim(sim, {"--snmp", "--community", "public", "--mac", "02:ab:cd:00:47:a1"},
                                                 printer));
    auto device = [](const std::string& address, const wchar_t* name, const wchar_t* mac) {
        PrinterInfo record;
        record.ipaddress = CString(address.c_str());
        record.devicename = name;
        record.productname = L"Halvern LX-4200";
        record.macaddress = mac;
        record.iotype = L"Network";
        record.mode = 5;
        return record;
    };
    WriteStoredList(StoredListPath("NoDisplayMac"),
                    {device(printer->IPv4(), L"Answering", L""), device("10.77.9.90", L"Known", L"02ABCD004790")});

    const Stored before = Snapshot();
    std::string errors;
    int windows = -1;
    bool shown = false;
    const Outcome unseen = CallInHost(kWithoutMacCase, &errors, &windows, &shown);
    EXPECT_EQ(unseen.result, 0);
    EXPECT_EQ(unseen.modal, IDCANCEL);
    EXPECT_EQ(windows, 0);
    const DeviceListDocument document = ParseDeviceList(unseen.document);
    ASSERT_TRUE(document.parsed);
    ASSERT_EQ(document.entries.size(), kWithoutMacCase.entries);
    EXPECT_EQ(document.entries[0].text.at("devicename"), "Answering");
    EXPECT_EQ(document.entries[0].text.at("macaddress"), "");
    EXPECT_EQ(document.entries[1].text.at("devicename"), "Known");
    EXPECT_EQ(document.entries[1].text.at("macaddress"), "02ABCD004790");
    ExpectTheLine(errors, "GetDeviceList_LCode");
    EXPECT_EQ(Snapshot(), before) << "the registry or a stored list changed";
}

}  // namespace
}  // namespace scout_test
