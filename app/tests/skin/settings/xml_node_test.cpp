// The XML node store: compact and element mode, sections by pattern, the
// enumerators, loading, saving with the declaration and the formatting;
// saved files are read back by xmllint and by Python's minidom.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/skin/settings/SKPropExchangeXMLNode.h"
#include "sim/harness/ChildProcess.h"
#include "win/file.h"
#include "win/path.h"
#include "win/process.h"
#include "win/wtext.h"

namespace {

class XmlNodeStore : public testing::Test {
protected:
    // Asserting in SetUp skips the test body when COM cannot be initialised, and TearDown still
    // runs its CoUninitialize.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override
    {
        // Each path handed out by File is deleted, even one never written (such as none.xml). The
        // failed delete is ignored, so a test that stops midway still leaves no temp files.
        for (const std::wstring& file : files_)
            DeleteFileW(file.c_str());
        CoUninitialize();
    }

    // File builds a temp path that carries the process id, such as xmlnode-4242-compact.xml, so
    // parallel runs do not collide. It also records the path for TearDown.
    std::wstring File(const wchar_t* name)
    {
        wchar_t folder[MAX_PATH + 1] = {};
        // The buffer is zeroed and one wider than the count passed, so it stays terminated. The
        // return value is not checked.
        GetTempPathW(MAX_PATH, folder);
        files_.push_back(std::wstring(folder) + L"xmlnode-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name);
        return files_.back();
    }

    // Read returns the file's raw bytes, so CRLF pairs compare exactly against the expected text.
    // A missing file reads as an empty string.
    static std::string Read(const std::wstring& path)
    {
        // Each wide unit is cut to one char, so the path must be plain ASCII.
        std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // Both second parsers accept the file.
    static void ExpectParsesElsewhere(const std::wstring& path)
    {
        const std::string narrow(path.begin(), path.end());
        // xmllint with --noout prints nothing and exits 0 only when the file is well-formed.
        EXPECT_EQ(tessel::harness::RunToEnd({"xmllint", "--noout", narrow}), 0);
        std::string out;
        // minidom parses the file and prints the root element's tag. A zero exit with non-empty
        // output shows that Python accepted the file.
        EXPECT_EQ(tessel::harness::RunToEnd({"python3", "-c",
                                             "import sys, xml.dom.minidom as m; "
                                             "print(m.parse(sys.argv[1]).documentElement.tagName)",
                                             narrow},
                                            -1, 10000, &out),
                  0);
        EXPECT_FALSE(out.empty());
    }

    std::vector<std::wstring> files_;
};

}  // namespace

TEST_F(XmlNodeStore, CompactAndElementModeFiles)
{
    ASSERT_TRUE(CSKPropExchangeXMLNode::IsXMLSupported());
    // In compact mode each value is an attribute and the root carries CompactMode="1". In element
    // mode each value becomes a tab-indented child element. Both modes end lines with CRLF.
    struct Case {
        BOOL compact;
        const char* file;
    } cases[] = {
        {TRUE, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Settings CompactMode=\"1\" Width=\"5\"/>\r\n"},
        {FALSE, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Settings>\r\n\t<Width>5</Width>\r\n</Settings>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compact);
        const std::wstring path = File(c.compact ? L"compact.xml" : L"elements.xml");
        {
            // Built with FALSE, as each test does before storing values. The loads below construct
            // with TRUE.
            CSKPropExchangeXMLNode px(FALSE, nullptr, L"Settings");
            px.SetCompactMode(c.compact);
            LONG width = 5;
            EXPECT_TRUE(ExchangeLong(&px, L"Width", width, 0));
            // Two saves in a row check that the second replaces the file rather than adding a
            // second declaration.
            EXPECT_EQ(px.SaveToFile(path.c_str(), TRUE), S_OK);
            // A second save keeps the one declaration.
            EXPECT_EQ(px.SaveToFile(path.c_str(), TRUE), S_OK);
        }
        // The bytes are compared only after px has gone out of scope.
        EXPECT_EQ(Read(path), c.file);
        ExpectParsesElsewhere(path);
        // Loading reads the mode from the document.
        CSKPropExchangeXMLNode px(TRUE, nullptr, L"Settings");
        ASSERT_TRUE(px.LoadFromFile(path.c_str()));
        LONG width = 0;
        EXPECT_TRUE(ExchangeLong(&px, L"Width", width, 0));
        EXPECT_EQ(width, 5);
        // m_bCompact is not set here, so matching c.compact shows that the mode came from the
        // loaded document.
        EXPECT_EQ(px.m_bCompact, c.compact);
        EXPECT_EQ(px.GetSectionName(), CString(L"Settings"));
    }
    CSKPropExchangeXMLNode missing(TRUE, nullptr, L"Settings");
    // A path that was never written makes LoadFromFile return false.
    EXPECT_FALSE(missing.LoadFromFile(File(L"none.xml").c_str()));
}

TEST_F(XmlNodeStore, DefaultsLeaveAttributesAndEmptyBinaryLoadsUntouched)
{
    CSKPropExchangeXMLNode px(FALSE, nullptr, L"Settings");
    ASSERT_TRUE(px.LoadXML(L"<Settings CompactMode=\"1\" Width=\"7\" Bytes=\"\" Odd=\"PBA\"/>"));
    LONG width = 0;
    // Storing 0 when the default is also 0 returns true. The loaded attribute Width="7" stays in
    // place, as the Find below checks.
    EXPECT_TRUE(ExchangeLong(&px, L"Width", width, 0));
    EXPECT_TRUE(px.PropertyExists(L"Width"));
    EXPECT_NE(px.GetXML().Find(L"Width=\"7\""), -1);

    px.SetLoading(TRUE);
    // The buffer is seeded with 1,2 and count 2, so a load that changes nothing can be detected.
    BYTE kept[2] = {1, 2};
    BYTE* buffer = kept;
    DWORD count = 2;
    // An empty Bytes attribute returns true but leaves the buffer and count as they were.
    EXPECT_TRUE(ExchangeBinaryData(&px, L"Bytes", &buffer, &count));
    EXPECT_EQ(kept[0], 1);
    EXPECT_EQ(count, 2u);
    // The Odd attribute and a missing attribute both make the binary exchange return false.
    EXPECT_FALSE(ExchangeBinaryData(&px, L"Odd", &buffer, &count));
    EXPECT_FALSE(ExchangeBinaryData(&px, L"Missing", &buffer, &count));
    // A system string is unescaped and handed over.
    px.SetLoading(FALSE);
    // The tab is written as backslash-t inside the attribute, as the Find below checks.
    BSTR text = SysAllocString(L"a\tb");
    EXPECT_TRUE(ExchangeBstr(&px, L"Bstr", text, L""));
    SysFreeString(text);
    EXPECT_NE(px.GetXML().Find(L"Bstr=\"a\\tb\""), -1);
    px.SetLoading(TRUE);
    // Resetting to nullptr shows that the load hands back a new string, which is freed afterwards.
    text = nullptr;
    EXPECT_TRUE(ExchangeBstr(&px, L"Bstr", text, L""));
    EXPECT_STREQ(text, L"a\tb");
    SysFreeString(text);
}

TEST_F(XmlNodeStore, EnumeratorsWalkChildrenOrNumberedSections)
{
    struct Case {
        const wchar_t* xml;
        // The first case counts only children named exactly Item, in document order, so Other is
        // skipped. With Count="2", the numbered Item0 and Item1 are walked and the plain Item is
        // not.
        int sections;
    } cases[] = {
        {L"<List><Item Name=\"a\"/><Other/><Item Name=\"b\"/><Item Name=\"c\"/></List>", 3},
        {L"<List/>", 0},
        {L"<List Count=\"2\"><Item0 Name=\"a\"/><Item1 Name=\"b\"/><Item Name=\"x\"/></List>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xml);
        CSKPropExchangeXMLNode px(TRUE, nullptr, L"List");
        ASSERT_TRUE(px.LoadXML(c.xml));
        px.Prepare();
        px.SetCompactMode(TRUE);  // the documents keep values as attributes
        std::unique_ptr<CSKPropExchangeEnumerator> items(px.CreateEnumerator(L"Item"));
        // Begin(0) while loading gives a nonzero position while sections remain. Next returns the
        // section and advances the position, and zero ends the loop.
        int position = items->Begin(0);
        int found = 0;
        while (position) {
            CSKPropExchange* section = items->Next(position);
            static_cast<CSKPropExchangeXMLNode*>(section)->SetCompactMode(TRUE);
            CString name;
            EXPECT_TRUE(ExchangeString(section, L"Name", name));
            // Names are checked by position: found 0 expects a, found 1 expects b, and so on.
            EXPECT_EQ(name, CString(static_cast<wchar_t>(L'a' + found)));
            // Each section returned by Next is released before the next one is fetched.
            section->InternalRelease();
            ++found;
        }
        EXPECT_EQ(found, c.sections);
    }

    // Storing three items makes three Item children of the section.
    CSKPropExchangeXMLNode px(FALSE, nullptr, L"List");
    // A store built with FALSE gets Begin(3), which yields three positions. They become three Item
    // children holding Value 1, 2 and 3.
    CSKPropExchange* inner = px.OpenSection(L"Inner");
    std::unique_ptr<CSKPropExchangeEnumerator> items(inner->CreateEnumerator(L"Item"));
    int position = items->Begin(3);
    for (LONG i = 0; position; ++i) {
        CSKPropExchange* section = items->Next(position);
        LONG value = i + 1;
        ExchangeLong(section, L"Value", value, 0);
        section->InternalRelease();
    }
    // A child's text, formatted: a line and a tab per level.
    EXPECT_EQ(static_cast<CSKPropExchangeXMLNode*>(inner)->GetXML(),
              CString(L"<Inner><Item Value=\"1\"/><Item Value=\"2\"/><Item Value=\"3\"/></Inner>"));
    inner->InternalRelease();
    // Child is opened and prepared but given no values, so it appears as an empty element.
    // GetXML(TRUE) lays it out with CRLF and one tab per level.
    CSKPropExchange* empty = px.OpenSection(L"Empty");
    CSKPropExchange* child = empty->OpenSection(L"Child");
    EXPECT_TRUE(child->Prepare());
    child->InternalRelease();
    EXPECT_EQ(static_cast<CSKPropExchangeXMLNode*>(empty)->GetXML(TRUE), CString(L"<Empty>\r\n\t<Child/>\r\n</Empty>"));
    empty->InternalRelease();
}

TEST_F(XmlNodeStore, SectionsByPatternTextsAndDocumentsThatDoNotLoad)
{
    CSKPropExchangeXMLNode px(TRUE, nullptr, L"resource");
    // LoadFromText takes narrow text, including the declaration.
    ASSERT_TRUE(
        px.LoadFromText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<resource><string id=\"5\" value=\"five\"/><string id=\"6\" value=\"six\"/></resource>"));
    EXPECT_TRUE(px.Prepare());
    EXPECT_FALSE(px.m_bCompact);  // no CompactMode attribute: element mode
    px.SetCompactMode(TRUE);
    // The section name is an XPath-style predicate, so a section is chosen by its id attribute's
    // value.
    EXPECT_TRUE(px.SectionExists(L"string[@id = \"6\"]"));
    EXPECT_FALSE(px.SectionExists(L"string[@id = \"7\"]"));
    CSKPropExchange* six = px.OpenSection(L"string[@id = \"6\"]");
    CString value;
    EXPECT_TRUE(ExchangeString(six, L"value", value));
    EXPECT_EQ(value, CString(L"six"));
    six->InternalRelease();

    // A document that does not parse fails and leaves the section unusable
    // until a good one loads.
    EXPECT_FALSE(px.LoadXML(L"<resource><string></resource>"));
    // After the failed parse, a well-formed document loads again.
    EXPECT_TRUE(px.LoadXML(L"<resource CompactMode=\"1\" LANGID=\"1031\"/>"));
    LONG language = 0;
    // The default 1033 goes unused because the attribute is present.
    EXPECT_TRUE(ExchangeLong(&px, L"LANGID", language, 1033));
    EXPECT_EQ(language, 1031);

    // Two documents joined by AppendSection.
    CSKPropExchangeXMLNode top(FALSE, nullptr, L"Top");
    CSKPropExchangeXMLNode other(FALSE, nullptr, L"Other");
    LONG one = 1;
    ExchangeLong(&other, L"One", one, 0);
    // AppendSection nests other inside top. The expected file shows that both stores, built with
    // FALSE, save in compact mode.
    EXPECT_TRUE(top.AppendSection(&other));
    const std::wstring path = File(L"joined.xml");
    EXPECT_EQ(top.SaveToFile(path.c_str(), TRUE), S_OK);
    EXPECT_EQ(Read(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Top CompactMode=\"1\">\r\n\t<Other "
                          "CompactMode=\"1\" One=\"1\"/>\r\n</Top>\r\n");
    ExpectParsesElsewhere(path);
}

namespace {

// The files of a folder whose names match the pattern.
int XmlFilesMatching(const std::wstring& folder, const wchar_t* pattern)
{
    // The pattern is appended straight to the folder, so the folder must end with a separator. The
    // result is the number of matches.
    int count = 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + pattern).c_str(), &found);
    // No match gives INVALID_HANDLE_VALUE, which is counted as zero.
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    // The do-while counts the first match, then each one FindNextFileW returns.
    do {
        ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

// While it lives, no file of the process grows past the limit: a write
// beyond it fails (EFBIG) as on a full disk.
class XmlFileSizeLimit {
public:
    // The current limits are saved first so they can be restored. SIGXFSZ is ignored so an
    // oversized write fails with EFBIG instead of killing the process. Only the soft limit
    // changes; the hard limit is kept.
    explicit XmlFileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        const rlimit wanted{limit, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &wanted);
    }
    ~XmlFileSizeLimit()
    {
        // The file size limit is restored before the signal handler, in the reverse order of the
        // constructor.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }
    // Copying is deleted so that one saved limit is not restored twice.
    XmlFileSizeLimit(const XmlFileSizeLimit&) = delete;
    XmlFileSizeLimit& operator=(const XmlFileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

}  // namespace

// A save that cannot be written whole (the document's own save, or its
// layout, stopped by the disk) reports the failure, throws nothing and
// leaves the earlier file as it was, with no temporary file beside it.
TEST_F(XmlNodeStore, AFailedSaveLeavesTheEarlierFileAndThrowsNothing)
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    // Giving the test its own folder means the *.tmp count sees only this test's files. The
    // trailing slash is what XmlFilesMatching needs.
    const std::wstring folder = std::wstring(temp) + L"xmlnode-" + std::to_wstring(GetCurrentProcessId()) + L"-save/";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring path = folder + L"settings.xml";
    {
        // The earlier file is saved with no limit, and its bytes become the reference for every
        // failed save.
        CSKPropExchangeXMLNode earlier(FALSE, nullptr, L"Settings");
        CString name = L"earlier";
        ExchangeString(&earlier, L"Name", name, L"");
        ASSERT_EQ(earlier.SaveToFile(path.c_str(), TRUE), S_OK);
    }
    const std::string before = Read(path);
    ASSERT_FALSE(before.empty());

    // Two hundred sections: the layout makes the file longer by a line each.
    CSKPropExchangeXMLNode later(FALSE, nullptr, L"Settings");
    for (int i = 0; i < 200; ++i) {
        CString section;
        section.Format(L"Item%i", i);
        // The deleter releases each section at the end of its loop pass.
        std::unique_ptr<CSKPropExchange, void (*)(CSKPropExchange*)> item(
            later.OpenSection(section), [](CSKPropExchange* px) { px->InternalRelease(); });
        CString name = L"a later value";
        ExchangeString(item.get(), L"Name", name, L"");
    }
    const std::wstring plain = folder + L"plain.xml";
    const std::wstring laidOut = folder + L"laid-out.xml";
    // Both sizes are measured without a limit, and the two files are removed afterwards.
    ASSERT_EQ(later.SaveToFile(plain.c_str(), FALSE), S_OK);
    ASSERT_EQ(later.SaveToFile(laidOut.c_str(), TRUE), S_OK);
    const rlim_t plainSize = Read(plain).size();
    const rlim_t laidOutSize = Read(laidOut).size();
    DeleteFileW(plain.c_str());
    DeleteFileW(laidOut.c_str());
    // Each of the 200 sections gains at least a CRLF and a tab, 3 bytes, so the layout adds at
    // least 600 bytes, more than 400.
    ASSERT_GT(laidOutSize, plainSize + 400);

    struct Case {
        const char* what;
        rlim_t limit;
        BOOL format;
    };
    // Half the plain size stops the unformatted write. The same limit with formatting on stops
    // before the layout starts. The third limit lies midway between the two sizes: with plain
    // 10000 and laid-out 10800 it is 10400, so the plain bytes fit but the laid-out file does not.
    const Case cases[] = {
        {"the document's save stops", plainSize / 2, FALSE},
        {"the document's save stops before the layout", plainSize / 2, TRUE},
        {"the layout stops", plainSize + (laidOutSize - plainSize) / 2, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HRESULT result = S_OK;
        {
            // The limit holds only inside this block, so Read below works normally.
            XmlFileSizeLimit limit(c.limit);
            EXPECT_NO_THROW(result = later.SaveToFile(path.c_str(), c.format));
        }
        EXPECT_TRUE(FAILED(result));
        EXPECT_EQ(Read(path), before) << "the earlier settings are kept";
        EXPECT_EQ(XmlFilesMatching(folder, L"*.tmp"), 0) << "no temporary file is left";
    }
    // Places that take no file: a folder of the path's name (the rename
    // fails), a folder that is missing and one of a file system that takes
    // no writes, not even root's (the temporary file cannot be made).
    const std::wstring occupied = folder + L"occupied.xml";
    // A directory with the target's name means the final file cannot take that name.
    ASSERT_TRUE(CreateDirectoryW(occupied.c_str(), nullptr));
    for (const std::wstring& place :
         {occupied, folder + L"missing/settings.xml", std::wstring(L"/proc/tessel-settings.xml")}) {
        SCOPED_TRACE(tessel::platform::WideToUtf8(place));
        HRESULT result = S_OK;
        EXPECT_NO_THROW(result = later.SaveToFile(place.c_str(), TRUE));
        EXPECT_TRUE(FAILED(result));
        EXPECT_EQ(XmlFilesMatching(folder, L"*.tmp"), 0) << "no temporary file is left";
    }
    // The failed save left the directory in place as a directory.
    EXPECT_EQ(GetFileAttributesW(occupied.c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    RemoveDirectoryW(occupied.c_str());
    EXPECT_EQ(Read(path), before);
    // Without the limit the later document replaces the earlier one.
    ASSERT_EQ(later.SaveToFile(path.c_str(), TRUE), S_OK);
    EXPECT_EQ(XmlFilesMatching(folder, L"*.tmp"), 0);
    CSKPropExchangeXMLNode loaded(TRUE, nullptr, L"Settings");
    ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
    // Item199, the last section stored, shows that the whole later document was written.
    EXPECT_TRUE(loaded.SectionExists(L"Item199"));
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}
