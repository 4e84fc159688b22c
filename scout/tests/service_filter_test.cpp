// Device filtering through the caller: the one-device and content documents,
// the caller's filter function or handler, a content block the caller
// replaces, the selection mode's drop of devices the caller lists, and filter
// calls from several threads on one object.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "support/ScoutDlgHost.h"
#include "win/globalmem.h"

namespace scout_test {
namespace {

// A small document as libxml2 reads it: the root's name and its children.
struct SmallDocument {
    // Set from the parser's own verdict on the text, so a block that is present but malformed
    // reads as unparsed rather than as empty.
    bool parsed = false;
    bool declared = false;  // begins with the XML declaration
    std::string root;
    std::vector<std::pair<std::string, std::string>> children;
};

// Returns a document with parsed false and no children for a null block. Otherwise it takes the
// block as a null-terminated wide string, which works because Block allocates GMEM_FIXED blocks
// whose handle is the text's address.
SmallDocument Read(HGLOBAL block)
{
    SmallDocument result;
    if (!block)
        return result;
    // Reads only up to the first zero character, so the terminator that Block's zero-initialised
    // extra character supplies is what ends the text.
    const std::wstring text(static_cast<const wchar_t*>(block));
    // The declaration as the document holds it.
    result.declared = text.rfind(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<", 0) == 0;
    // Children are kept as element and content pairs in document order, so tests can check both
    // positions and values.
    const DeviceListDocument document = ParseDeviceList(text);
    result.parsed = document.parsed;
    result.root = document.root;
    for (const DeviceEntry& child : document.entries)
        result.children.emplace_back(child.element, child.content);
    return result;
}

// Returns the first child with the given name, so a duplicate name later in the document is never
// seen.
std::string Child(const SmallDocument& document, const std::string& name)
{
    for (const auto& [key, value] : document.children)
        if (key == name)
            return value;
    // A name that cannot be content distinguishes an absent child from one with empty content,
    // such as comparemodelname being "" when no row is listed.
    return "<missing>";
}

// Builds a block as a filter would hand one back, so the object can read it and later free it like
// its own.
HGLOBAL Block(const std::wstring& text)
{
    // One character more than the text, and GMEM_ZEROINIT leaves that extra character zero as the
    // terminator: "ab" takes 3 × sizeof(WCHAR) bytes, and only the first two characters are
    // copied.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (text.size() + 1) * sizeof(WCHAR));
    std::memcpy(block, text.c_str(), text.size() * sizeof(WCHAR));
    return block;
}

// What the caller's filter saw and how it answers; the filter function
// reaches it through a pointer, as a host's plain function would reach its
// own state.
struct FilterScript {
    // Serialises Answer, so records from filter calls on several threads do not interleave inside
    // the vectors.
    std::mutex lock;
    // Returned unchanged as the filter's answer: 1 keeps the device and 0 drops it.
    int keep = 1;
    // Replaces the content block with a document of the caller's own.
    std::wstring ownContent;
    // One entry is added per filter call, in call order, so a test can index the nth device it
    // offered.
    std::vector<SmallDocument> devices;
    std::vector<SmallDocument> contents;
    // Raw handles are kept so a test can check afterwards that the object freed them, since
    // GlobalSize gives 0 for a freed block.
    std::vector<HGLOBAL> deviceBlocks;
};
// A plain filter function has no context argument, so SetUp points this at the fixture's script
// and TearDown clears it.
FilterScript* g_script = nullptr;

// Records the object's blocks before any replacement, so contents shows what the object offered,
// never the caller's own document.
int Answer(FilterScript& script, HGLOBAL deviceXml, HGLOBAL* contentXml)
{
    std::lock_guard<std::mutex> guard(script.lock);
    script.devices.push_back(Read(deviceXml));
    script.contents.push_back(Read(*contentXml));
    script.deviceBlocks.push_back(deviceXml);
    if (!script.ownContent.empty()) {
        // The object's block is freed before the handle is overwritten; the object then owns the
        // caller's block and frees it itself.
        GlobalFree(*contentXml);
        *contentXml = Block(script.ownContent);
    }
    return script.keep;
}

// Matches FilterFn, including its WINAPI calling convention, so it can be passed wherever the
// object takes a filter function.
int WINAPI RecordingFilter(HGLOBAL deviceXml, HGLOBAL* contentXml)
{
    return Answer(*g_script, deviceXml, contentXml);
}

// The handler form of the same filter; it shares the script with RecordingFilter, so both forms
// are checked against the same records.
class RecordingHandler : public IAppHandler {
public:
    explicit RecordingHandler(FilterScript& script) : script_(script) {}
    int OnAddDevice(HGLOBAL deviceXml, HGLOBAL* contentXml) override { return Answer(script_, deviceXml, contentXml); }

private:
    FilterScript& script_;
};

// Fixed model, product and location, with columns "c1" to "c5", make any column that SetContent
// rewrites easy to see. In mode 1, for example, column1 turns into the product name while column5
// stays "c5".
PrinterInfo Found(const wchar_t* name, const wchar_t* address, const wchar_t* mac = L"",
                  const wchar_t* ioType = L"Network")
{
    PrinterInfo record;
    record.devicename = name;
    record.modelname = L"LX-4200";
    record.productname = L"Halvern LX-4200";
    record.ipaddress = address;
    record.location = L"Room 4";
    record.macaddress = mac;
    record.iotype = ioType;
    record.column1 = L"c1";
    record.column2 = L"c2";
    record.column3 = L"c3";
    record.column4 = L"c4";
    record.column5 = L"c5";
    return record;
}

class DeviceFilter : public ScoutDlgHost {
protected:
    void SetUp() override
    {
        ScoutDlgHost::SetUp();
        // Set after the base set-up and cleared before the base tear-down, so the global never
        // points at a script outside a test.
        g_script = &script;
    }
    void TearDown() override
    {
        g_script = nullptr;
        ScoutDlgHost::TearDown();
    }

    // The object of the dialog exports, with a filter function or a handler.
    std::unique_ptr<CBrisk2_SearcherDlg> Searcher(FilterFn filter, IAppHandler* handler = nullptr)
    {
        // The object writes its output to the fixture's out handle; the remaining constructor
        // arguments are passed as null here.
        return std::make_unique<CBrisk2_SearcherDlg>(nullptr, "EN", &out, filter, nullptr, nullptr, handler);
    }

    FilterScript script;
    // Output slot handed to every object this fixture creates.
    HGLOBAL out = nullptr;
};

TEST_F(DeviceFilter, WithoutAFilterEveryDeviceIsKeptWithTheColumnsOfItsMode)
{
    struct Case {
        int mode;
        std::vector<std::string> columns;  // column1 to column5 after SetContent
    };
    // With mode 3 or 4 the content has five children, and column4 and column5 become "None". In
    // the other modes it has four, so column5 keeps its "c5".
    const Case cases[] = {
        {1, {"Halvern LX-4200", "P1", "10.77.0.2", "Room 4", "c5"}},
        {2, {"Halvern LX-4200", "P1", "10.77.0.2", "Room 4", "c5"}},
        {3, {"Halvern LX-4200", "10.77.0.2", "Room 4", "None", "None"}},
        {4, {"Halvern LX-4200", "10.77.0.2", "Room 4", "None", "None"}},
        {5, {"Halvern LX-4200", "P1", "10.77.0.2", "Room 4", "c5"}},
    };
    for (const Case& c : cases) {
        // A new object for each mode, so no content block from an earlier mode carries over.
        auto searcher = Searcher(nullptr);
        searcher->m_nDialogMode = c.mode;
        PrinterInfo record = Found(L"P1", L"10.77.0.2");
        // With no filter function and no handler, the object keeps the device by itself but still
        // builds the content block that is read next.
        ASSERT_NE(searcher->Filter(record), 0) << c.mode;
        SmallDocument content = Read(searcher->m_hContentXml);
        EXPECT_TRUE(content.declared);
        EXPECT_EQ(content.root, "content");
        EXPECT_EQ(content.children.size(), c.mode == 3 || c.mode == 4 ? 5u : 4u);
        searcher->SetContent(record);
        const std::vector<std::string> columns = {
            Narrow(record.column1.GetString()), Narrow(record.column2.GetString()), Narrow(record.column3.GetString()),
            Narrow(record.column4.GetString()), Narrow(record.column5.GetString())};
        EXPECT_EQ(columns, c.columns) << "mode " << c.mode;
    }
}

// keep is 0, so each Filter call must return the caller's answer rather than a default of its own.
TEST_F(DeviceFilter, TheCallersAnswerDecidesAndItIsAskedForEveryDevice)
{
    script.keep = 0;
    RecordingHandler handler(script);
    for (bool useHandler : {false, true}) {
        script.devices.clear();
        // In the handler pass both a function and a handler are given. The count of three records
        // below shows that each device is recorded only once, so only one of the two is asked.
        auto searcher = useHandler ? Searcher(RecordingFilter, &handler) : Searcher(nullptr, nullptr);
        if (!useHandler)
            searcher->m_pfnFilter = RecordingFilter;
        PrinterInfo devices[] = {Found(L"P1", L"10.77.0.2", L"02ABCD000101"), Found(L"P2", L"10.77.0.3"),
                                 Found(L"LX", L"USB001", L"", L"Local")};
        for (PrinterInfo& device : devices)
            EXPECT_EQ(searcher->Filter(device), 0);
        // Three records for three devices: the filter is asked even though it drops every one of
        // them.
        ASSERT_EQ(script.devices.size(), 3u) << (useHandler ? "handler" : "function");
        const SmallDocument& first = script.devices[0];
        EXPECT_TRUE(first.declared);
        EXPECT_EQ(first.root, "device");
        // A device document holds 24 children in a fixed order, from devicename to scannerport.
        ASSERT_EQ(first.children.size(), 24u);
        EXPECT_EQ(first.children[0].first, "devicename");
        EXPECT_EQ(first.children[23].first, "scannerport");
        EXPECT_EQ(Child(first, "macaddress"), "02ABCD000101");
        EXPECT_EQ(Child(script.devices[2], "iotype"), "Local");
        EXPECT_EQ(Child(script.contents[1], "column2"), "P2");
    }
}

// The caller's document puts column2 inside an extra element. The "Chosen" below shows that the
// object finds column2 at that depth, and that columns absent from the document keep their values.
TEST_F(DeviceFilter, AContentBlockOfTheCallersOwnIsReadBackAndFreedByTheObject)
{
    // Only column2, and not where the library puts it.
    script.ownContent =
        L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><content><x><column2>Chosen</column2></x></content>";
    auto searcher = Searcher(RecordingFilter);
    PrinterInfo record = Found(L"P1", L"10.77.0.2");
    ASSERT_EQ(searcher->Filter(record), 1);
    searcher->SetContent(record);
    EXPECT_EQ(record.column1, L"c1");
    EXPECT_EQ(record.column2, L"Chosen");
    EXPECT_EQ(record.column5, L"c5");
    // The next call frees the caller's block; the last one goes with the object.
    const HGLOBAL caller = searcher->m_hContentXml;
    PrinterInfo second = Found(L"P2", L"10.77.0.3");
    ASSERT_EQ(searcher->Filter(second), 1);
    searcher->SetContent(second);
    EXPECT_EQ(GlobalSize(caller), 0u);
    // The object also frees each device block once the filter has returned.
    EXPECT_EQ(GlobalSize(script.deviceBlocks[0]), 0u);

    // A caller that frees the block and leaves none: the columns stay.
    script.ownContent.clear();
    // Frees the content block and hands back null: SetContent then has nothing to read, so the
    // record keeps its own columns.
    class Freeing : public IAppHandler {
    public:
        int OnAddDevice(HGLOBAL, HGLOBAL* contentXml) override
        {
            GlobalFree(*contentXml);
            *contentXml = nullptr;
            return 1;
        }
    } freeing;
    auto other = Searcher(nullptr, &freeing);
    PrinterInfo third = Found(L"P3", L"10.77.0.4");
    ASSERT_EQ(other->Filter(third), 1);
    other->SetContent(third);
    EXPECT_EQ(third.column2, L"c2");
}

// The first call runs in mode 3 with no rows listed, so comparemodelname is empty. After a row
// with model MF-7 is added, the mode-4 call carries that row's model name.
TEST_F(DeviceFilter, CompareModesCarryTheFirstRowsModelName)
{
    auto searcher = Searcher(RecordingFilter);
    searcher->m_nDialogMode = 3;
    PrinterInfo record = Found(L"P1", L"10.77.0.2");
    searcher->Filter(record);
    searcher->SetContent(record);
    PrinterInfo row;
    row.modelname = L"MF-7";
    searcher->m_pListItems->push_back(row);
    searcher->m_nDialogMode = 4;
    searcher->Filter(record);
    searcher->SetContent(record);
    ASSERT_EQ(script.devices.size(), 2u);
    ASSERT_EQ(script.devices[0].children.size(), 25u);
    // comparemodelname is the 25th child, after the 24 that every mode has.
    EXPECT_EQ(script.devices[0].children[24], (std::pair<std::string, std::string>{"comparemodelname", ""}));
    EXPECT_EQ(Child(script.devices[1], "comparemodelname"), "MF-7");
    EXPECT_EQ(Child(script.contents[1], "column4"), "None");
    EXPECT_EQ(Child(script.contents[1], "column5"), "None");
}

// Mode 1 drops a device that matches a listed one by MAC, or by address or port when the found
// device has no MAC. A listed address with a different MAC is kept. Mode 2 keeps every case.
TEST_F(DeviceFilter, SelectionModeDropsDevicesTheCallerListsAfterAskingTheFilter)
{
    struct Case {
        const char* what;
        PrinterInfo found;
        bool kept;
    };
    const Case cases[] = {
        {"same MAC at another address", Found(L"P1", L"10.77.0.9", L"02ABCD000101"), false},
        {"another MAC at a listed address", Found(L"P2", L"10.77.0.3", L"02ABCD000999"), true},
        {"no MAC at a listed address", Found(L"P2", L"10.77.0.3"), false},
        {"no MAC elsewhere", Found(L"P2", L"10.77.0.8"), true},
        {"a listed port", Found(L"LX", L"USB001", L"", L"Local"), false},
        {"another port", Found(L"LX", L"USB002", L"02ABCD000101", L"Local"), true},
    };
    for (int mode : {1, 2}) {
        for (const Case& c : cases) {
            auto searcher = Searcher(RecordingFilter);
            searcher->m_nDialogMode = mode;
            // A and B are network printers with MACs; U is listed under a port with no MAC.
            searcher->m_listedPrinters = {Found(L"A", L"10.77.0.2", L"02ABCD000101"),
                                          Found(L"B", L"10.77.0.3", L"02ABCD000102"), Found(L"U", L"USB001")};
            script.devices.clear();
            PrinterInfo found = c.found;
            const int keep = searcher->Filter(found);
            // SetContent runs only for kept devices, as in the object's own callers.
            if (keep)
                searcher->SetContent(found);
            // In mode 2 every device is kept, whatever c.kept says.
            EXPECT_EQ(keep != 0, c.kept || mode != 1) << c.what << ", mode " << mode;
            // Exactly one record, even for a dropped device, because the filter is asked before
            // the listed devices are compared.
            EXPECT_EQ(script.devices.size(), 1u) << c.what;
        }
    }
}

TEST_F(DeviceFilter, CallsFromSeveralThreadsOnOneObjectDoNotOverlap)
{
    // The caller proposes the device's own name as column2; a call that
    // overlapped another would read the other's proposal.
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    // Static, because a lambda that captures cannot convert to the FilterFn function pointer;
    // these pointers give the captureless lambda its state.
    static std::atomic<int>* s_inside = nullptr;
    static std::atomic<bool>* s_overlapped = nullptr;
    s_inside = &inside;
    s_overlapped = &overlapped;
    FilterFn ownName = [](HGLOBAL deviceXml, HGLOBAL* contentXml) -> int {
        if (++*s_inside > 1)
            *s_overlapped = true;
        const std::string name = Child(Read(deviceXml), "devicename");
        // Widens the window in which a second, overlapping call would raise s_inside above 1.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        GlobalFree(*contentXml);
        *contentXml = Block(L"<content><column2>" + std::wstring(name.begin(), name.end()) + L"</column2></content>");
        --*s_inside;
        // Names ending in '0', such as T2D0, T2D10 and T2D20, are dropped, so each thread keeps 22
        // of its 25 devices.
        return name.back() == '0' ? 0 : 1;  // every tenth device is dropped
    };
    auto searcher = Searcher(ownName);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads of 25 devices each use the one object; a kept record whose column2 is not
        // its own name counts as wrong.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                CString name;
                name.Format(L"T%dD%d", t, i);
                PrinterInfo record = Found(name, L"10.77.0.2");
                if (searcher->Filter(record)) {
                    searcher->SetContent(record);
                    wrong += record.column2 != name;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace scout_test
