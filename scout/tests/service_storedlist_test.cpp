// The stored device list through its exports: where it lies, what
// GetPrinterList and GetSelectedDevice give, what RemoveDeviceList deletes,
// and the merge of an option document's devices into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scout/service/PrinterInfo.h"
#include "scout/service/XmlDocument.h"
#include "sim/harness/ChildProcess.h"
#include "support/ScoutDlgHost.h"
#include "support/StoredListFile.h"
#include "win/globalmem.h"
#include "win/module.h"

namespace scout_test {
namespace {

using Exports = ScoutDlgExports;
namespace fs = std::filesystem;

// A record with product name and mode set; the I/O type defaults to Network and the device path to
// empty.
PrinterInfo Device(const wchar_t* name, const wchar_t* address, const wchar_t* mac, const wchar_t* ioType = L"Network",
                   const wchar_t* path = L"")
{
    PrinterInfo record;
    record.devicename = name;
    record.ipaddress = address;
    record.macaddress = mac;
    record.iotype = ioType;
    record.devicepath = path;
    record.productname = L"Halvern LX-4200";
    record.mode = 1;
    return record;
}

// One device entry of an option document.
std::wstring OptionEntry(const std::wstring& name, const std::wstring& address, const std::wstring& mac,
                         const std::wstring& extra = L"")
{
    // Texts go in unescaped, so a caller writes "&" as "&amp;" itself, as the USB entry in the
    // merge test does.
    return L"<device><devicename>" + name + L"</devicename><ipaddress>" + address + L"</ipaddress><macaddress>" + mac +
           L"</macaddress>" + extra + L"</device>";
}

// The option document that merges one device of a merger into ORRIN's list;
// each device has a MAC address of its own.
std::wstring MergeOfOne(int merger, int device)
{
    // 12 hex digits and a terminator: the merger and the device as four hex digits each, e.g.
    // merger 6, device 3 gives "02AB00060003" and the name "M6-3", so no merge matches another
    // merge's device.
    wchar_t mac[13];
    swprintf(mac, 13, L"02AB%04X%04X", merger, device);
    const std::wstring name = L"M" + std::to_wstring(merger) + L"-" + std::to_wstring(device);
    return L"<option><appname>ORRIN</appname><devicelist>" + OptionEntry(name, L"10.78.0.1", mac) +
           L"</devicelist></option>";
}

// Each merger, thread or process, runs this many merges.
constexpr int kMergesEach = 8;

// A merger in a process of its own (MERGER: its number): on "go", its
// merges through the library as a host loads it, then "done" and the
// numbers of the merges that did not answer 0.
int MergerProcess()
{
    // The parent passes the merger number in MERGER.
    const int merger = std::atoi(std::getenv("MERGER"));
    // Waiting for "go" lines the processes' merges up with the parent's threads; any other message
    // ends the child with 1.
    if (tessel::harness::HearFromParent() != "go")
        return 1;
    // The export is looked up by name as a host would; 2 if the library or the export is missing.
    HMODULE library = LoadLibraryW(L"ScoutDlg.dll");
    auto merge =
        library ? reinterpret_cast<MergeDevicelistXML_FN>(GetProcAddress(library, "MergeDevicelistXML")) : nullptr;
    if (!merge)
        return 2;
    std::string told = "done";
    for (int i = 0; i < kMergesEach; ++i) {
        // The numbers of merges that did not answer 0 are appended after "done".
        if (merge(MergeOfOne(merger, i).c_str()) != 0)
            told += " " + std::to_string(i);
    }
    // The library is freed before reporting, so its unloading is part of the run the parent waits
    // for.
    FreeLibrary(library);
    tessel::harness::TellParent(told);
    return 0;
}

// The initialiser registers MergerProcess at static start-up, so a ChildProcess started as
// "devicelist-merger" runs it.
const bool kMerger = tessel::harness::RegisterChildMode("devicelist-merger", MergerProcess);

class StoredList : public ScoutDlgHost {
protected:
    std::string Folder(const std::string& name) const { return dataFolder + "/Halvern/NOLT/" + name; }
    std::string File(const std::string& name) const { return Folder(name) + "/devices.xml"; }

    void Store(const char* folder, const PrinterInfoList& devices, const wchar_t* selected = L"")
    {
        WriteStoredList(File(folder), devices, selected);
    }

    // Each entry as "element:devicename"; at throws if an entry has no devicename.
    static std::vector<std::string> Names(const DeviceListDocument& document)
    {
        std::vector<std::string> names;
        for (const DeviceEntry& entry : document.entries)
            names.push_back(entry.element + ":" + entry.text.at("devicename"));
        return names;
    }

    DeviceListDocument StoredFile(const std::string& name) const { return ReadStoredList(File(name)); }

    std::wstring PrinterList(const wchar_t* optionOrName)
    {
        HGLOBAL out = nullptr;
        // Both an option document and a bare application name are accepted.
        EXPECT_EQ(Call(&Exports::GetPrinterList, optionOrName, &out), 0);
        return Take(out);
    }
};

// The xmldevicepath folder is used before the application's; with neither, or with "..", every
// export answers 0 and touches nothing.
TEST_F(StoredList, TheStoredListFolderBeforeTheApplicationAndNothingWithoutEither)
{
    Store("Shared", {Device(L"S", L"10.77.0.2", L"02ABCD000001")});
    Store("ORRIN", {Device(L"O", L"10.77.0.3", L"02ABCD000002")});
    const std::wstring both = L"<option><appname>ORRIN</appname><xmldevicepath>Shared</xmldevicepath></option>";
    const std::wstring app = L"<option><appname>ORRIN</appname></option>";
    EXPECT_EQ(Names(ParseDeviceList(PrinterList(both.c_str()))), std::vector<std::string>{"device:S"});
    EXPECT_EQ(Names(ParseDeviceList(PrinterList(app.c_str()))), std::vector<std::string>{"device:O"});

    // Neither, or a folder name that leaves the store: no file or folder is
    // touched and the caller's variable keeps its value.
    fs::remove_all(dataFolder + "/Halvern");
    const std::wstring neither = L"<option><dialogmode>5</dialogmode></option>";
    const std::wstring escaping = L"<option><appname>ORRIN</appname><xmldevicepath>..</xmldevicepath></option>";
    for (const std::wstring* option : {&neither, &escaping}) {
        // A value no export would write, to show the variable is left as it was.
        HGLOBAL const untouched = reinterpret_cast<HGLOBAL>(0x1234);
        HGLOBAL out = untouched;
        EXPECT_EQ(Call(&Exports::GetPrinterList, option->c_str(), &out), 0);
        EXPECT_EQ(Call(&Exports::GetSelectedDevice, option->c_str(), &out), 0);
        EXPECT_EQ(out, untouched);
        EXPECT_EQ(Call(&Exports::RemoveDeviceList, option->c_str()), 0);
        // Cutting the 9 characters of "</option>" and appending a devicelist keeps the option's
        // other elements.
        const std::wstring merge = option->substr(0, option->size() - 9) + L"<devicelist>" +
                                   OptionEntry(L"N", L"10.77.0.9", L"") + L"</devicelist></option>";
        EXPECT_EQ(Call(&Exports::MergeDevicelistXML, merge.c_str()), 0);
        // No file or folder appeared under the data folder.
        EXPECT_TRUE(fs::is_empty(dataFolder)) << Narrow(*option);
    }
}

TEST_F(StoredList, GetPrinterListGivesTheDevicesWithoutAttributesOrSelection)
{
    Store("ORRIN", {Device(L"A", L"10.77.0.2", L"02ABCD000001"), Device(L"B", L"USB001", L"", L"Local")}, L"USB001");
    const std::wstring text = PrinterList(L"ORRIN");
    // The text begins with exactly this declaration and devicelist root.
    EXPECT_EQ(text.rfind(L"<?xml version=\"1.0\" encoding=\"UTF-16\" ?><devicelist><device>", 0), 0u);
    DeviceListDocument document = ParseDeviceList(text);
    ASSERT_TRUE(document.parsed);
    // The root carries no attributes, and the stored selection is left out.
    EXPECT_TRUE(document.attributes.empty());
    EXPECT_EQ(Names(document), (std::vector<std::string>{"device:A", "device:B"}));
    EXPECT_EQ(document.entries[1].children.size(), 11u);  // the entry as it is stored

    // No file: an empty list.
    DeviceListDocument none = ParseDeviceList(PrinterList(L"NOBODY"));
    EXPECT_EQ(none.root, "devicelist");
    EXPECT_TRUE(none.entries.empty());
}

TEST_F(StoredList, GetSelectedDeviceGivesTheSelectionAsADeviceEntry)
{
    Store("ORRIN", {Device(L"A", L"10.77.0.2", L"02ABCD000001"), Device(L"B", L"10.77.0.3", L"02ABCD000002")},
          L"10.77.0.3");
    Store("OTHER", {Device(L"A", L"10.77.0.2", L"02ABCD000001")});
    HGLOBAL out = nullptr;
    EXPECT_EQ(Call(&Exports::GetSelectedDevice, L"ORRIN", &out), 0);
    DeviceListDocument selected = ParseDeviceList(Take(out));
    EXPECT_EQ(Names(selected), std::vector<std::string>{"device:B"});

    // Without a selection the result is NULL; a block the variable held is freed.
    out = GlobalAlloc(GMEM_FIXED, 16);
    HGLOBAL held = out;
    EXPECT_EQ(Call(&Exports::GetSelectedDevice, L"OTHER", &out), 0);
    // Without a selection the result is null.
    EXPECT_EQ(out, nullptr);
    // The block the variable held is freed, so GlobalSize on it reports 0.
    EXPECT_EQ(GlobalSize(held), 0u);
}

// Removing the application's folder also removes the NOLT folder once it is empty, while the
// folder above it stays.
TEST_F(StoredList, RemoveDeviceListTakesTheFolderAndAnEmptyNoltFolder)
{
    Store("ORRIN", {Device(L"A", L"10.77.0.2", L"02ABCD000001")});
    Store("OTHER", {Device(L"B", L"10.77.0.3", L"02ABCD000002")});
    EXPECT_EQ(Call(&Exports::RemoveDeviceList, L"ORRIN"), 0);
    EXPECT_FALSE(fs::exists(Folder("ORRIN")));
    EXPECT_TRUE(fs::exists(File("OTHER"))) << "another application's list stays";
    EXPECT_EQ(Call(&Exports::RemoveDeviceList, L"OTHER"), 0);
    EXPECT_FALSE(fs::exists(dataFolder + "/Halvern/NOLT"));
    EXPECT_TRUE(fs::exists(dataFolder + "/Halvern"));
    // Nothing left to remove.
    EXPECT_EQ(Call(&Exports::RemoveDeviceList, L"OTHER"), 0);
}

// Traced: "A again" shares A's MAC and "B again" has B's I/O type and device path, so both are
// skipped; the rest are appended in reverse option order, F, E, E, D, C, and E's duplicate is not
// collapsed.
TEST_F(StoredList, MergeAppendsWhatTheStoredListLacksLastOptionEntryFirst)
{
    PrinterInfo a = Device(L"A", L"10.77.0.2", L"02ABCD000001");
    // This stored text must survive the merge of "A again".
    a.systemdescription = L"Halvern LX-4200 rev 2";
    const PrinterInfo b = Device(L"B", L"USB001", L"", L"Local", L"\\\\?\\usb#vid_3a5c&pid_0042#1");
    Store("ORRIN", {a, b}, L"USB001");
    const std::wstring option =
        L"<option><appname>ORRIN</appname><devicelist>" + OptionEntry(L"A again", L"10.77.0.20", L"02ABCD000001") +
        OptionEntry(L"C", L"10.77.0.4", L"02ABCD000003", L"<systemdescription>C's text</systemdescription>") +
        OptionEntry(L"D", L"10.77.0.5", L"02ABCD000004") +
        // The stored USB printer without a MAC address: the same I/O type and device path.
        OptionEntry(L"B again", L"USB009", L"",
                    L"<iotype>Local</iotype><devicepath>\\\\?\\usb#vid_3a5c&amp;pid_0042#1</devicepath>") +
        // One new device twice; entries without an I/O type.
        OptionEntry(L"E", L"10.77.0.6", L"02ABCD000005") + OptionEntry(L"E", L"10.77.0.6", L"02ABCD000005") +
        OptionEntry(L"F", L"USB002", L"") + L"</devicelist></option>";
    EXPECT_EQ(Call(&Exports::MergeDevicelistXML, option.c_str()), 0);

    DeviceListDocument stored = StoredFile("ORRIN");
    EXPECT_EQ(Names(stored), (std::vector<std::string>{"device:A", "device:B", "device:F", "device:E", "device:E",
                                                       "device:D", "device:C", "selecteddevice:B"}));
    // A stored entry keeps its own fields; the option's texts apply only to entries it adds.
    EXPECT_EQ(stored.entries[0].text["systemdescription"], "Halvern LX-4200 rev 2");
    EXPECT_EQ(stored.entries[6].text["systemdescription"], "C's text");
    // Entries without an I/O type are stored as Local at USB002 and as Network at an IPv4 address.
    EXPECT_EQ(stored.entries[2].text["iotype"], "Local");
    EXPECT_EQ(stored.entries[3].text["iotype"], "Network");
    EXPECT_EQ(stored.entries[1].text["iotype"], "Local");
}

// With no stored list the devices are written in reverse option order, B before A.
TEST_F(StoredList, MergeWithoutAStoredListWritesTheOptionDevices)
{
    const std::wstring option = L"<option><xmldevicepath>Shared</xmldevicepath><devicelist>" +
                                OptionEntry(L"A", L"10.77.0.2", L"02ABCD000001") +
                                OptionEntry(L"B", L"10.77.0.3", L"02ABCD000002") + L"</devicelist></option>";
    EXPECT_EQ(Call(&Exports::MergeDevicelistXML, option.c_str()), 0);
    EXPECT_EQ(Names(StoredFile("Shared")), (std::vector<std::string>{"device:B", "device:A"}));
}

// A stored list beyond the bound of a list file is not read, and neither a
// merge nor a refresh writes over it: each says so and leaves the file as
// it was.
TEST_F(StoredList, AListFileBeyondTheBoundIsNotReadAndAMergeOrARefreshLeavesItAlone)
{
    Store("Big", {Device(L"A", L"10.77.0.2", L"02ABCD000001")});
    // The file is padded past the bound.
    fs::resize_file(File("Big"), kMaxXmlFileBytes + 1u);
    const auto written = fs::last_write_time(File("Big"));
    const std::wstring option = L"<option><xmldevicepath>Big</xmldevicepath><devicelist>" +
                                OptionEntry(L"B", L"10.77.0.3", L"02ABCD000002") + L"</devicelist></option>";
    // The merge refuses with a nonzero answer.
    EXPECT_NE(Call(&Exports::MergeDevicelistXML, option.c_str()), 0);
    // The oversize file is not read, so the list has no device.
    EXPECT_EQ(PrinterList(option.c_str()).find(L"<device>"), std::wstring::npos);
    // The refresh names the application, but the option's xmldevicepath points it at Big, and it
    // answers nonzero.
    EXPECT_NE(Call(&Exports::RefreshDeviceList, L"ORRIN", option.c_str()), 0);
    EXPECT_EQ(fs::file_size(File("Big")), kMaxXmlFileBytes + 1u);
    // Size and write time are unchanged: nothing wrote over the file.
    EXPECT_EQ(fs::last_write_time(File("Big")), written);
}

// Six threads of this process and three child processes each merge eight devices of their own into
// ORRIN's list at once, 72 merges in all.
TEST_F(StoredList, ConcurrentMergesInThreadsAndProcessesKeepEveryDevice)
{
    Store("ORRIN", {Device(L"A", L"10.77.0.2", L"02ABCD000001")});
    constexpr int kThreads = 6;
    constexpr int kProcesses = 3;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> processes;
    for (int p = 0; p < kProcesses; ++p) {
        processes.push_back(std::make_unique<tessel::harness::ChildProcess>(
            "devicelist-merger", std::vector<std::string>{"MERGER=" + std::to_string(kThreads + p)}));
        ASSERT_TRUE(processes.back()->Started());
    }
    // Which merges answered 0, by merger and merge.
    std::vector<std::vector<bool>> merged(kThreads + kProcesses, std::vector<bool>(kMergesEach, true));
    std::vector<std::thread> threads;
    // "go" goes out before the threads start, so processes and threads merge at the same time.
    for (auto& process : processes)
        process->Tell("go");
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &merged] {
            for (int i = 0; i < kMergesEach; ++i)
                merged[t][i] = Call(&Exports::MergeDevicelistXML, MergeOfOne(t, i).c_str()) == 0;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int p = 0; p < kProcesses; ++p) {
        std::istringstream told(processes[p]->Hear());
        std::string done;
        told >> done;
        EXPECT_EQ(done, "done") << "merger process " << p << " did not end its merges";
        // The numbers after "done" are the refused merges; numbers out of range are ignored.
        for (int i; told >> i;) {
            if (i >= 0 && i < kMergesEach)
                merged[kThreads + p][i] = false;
        }
        // Each child must exit with 0.
        EXPECT_EQ(processes[p]->Wait(tessel::harness::kChildWaitMs), 0);
    }

    // A merge may be refused on a very busy machine, when it did not get the
    // lock in time; it says so. Every merge that answered 0 is in the list
    // once, and none of the refused ones is.
    std::vector<std::string> expected = {"device:A"};
    int refused = 0;
    for (int m = 0; m < kThreads + kProcesses; ++m) {
        for (int i = 0; i < kMergesEach; ++i) {
            if (merged[m][i])
                expected.push_back("device:M" + std::to_string(m) + "-" + std::to_string(i));
            else
                ++refused;
        }
    }
    // At least one merge must have got the lock.
    EXPECT_LT(refused, (kThreads + kProcesses) * kMergesEach) << "no merge got the lock";
    std::vector<std::string> stored = Names(StoredFile("ORRIN"));
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.front(), "device:A") << "the stored device stays first";
    // Both are sorted because concurrent merges append in no fixed order.
    std::sort(expected.begin(), expected.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, expected) << "each merged device once, none lost";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Folder("ORRIN")))
        left.push_back(entry.path().filename().string());
    // Only the list file remains; no merge left a temporary file behind.
    EXPECT_EQ(left, std::vector<std::string>{"devices.xml"}) << "no temporary file stays";
}

}  // namespace
}  // namespace scout_test
