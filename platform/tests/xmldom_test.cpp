// The XML DOM component: loading, selection (checked against xmllint),
// serialisation, saving, editing and the lifetime of its objects.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include "win/codepage.h"
#include "win/wtext.h"
#include "win/xmldom.h"

namespace {

namespace fs = std::filesystem;
using tessel::platform::Utf8ToWide;
using tessel::platform::WideToUtf8;

// Directory of the XML fixture files, taken from the TESSEL_XML_FIXTURES macro.
const fs::path kFixtures = fs::path(TESSEL_XML_FIXTURES);

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// xmllint --xpath: its output and exit code (10 when the set is empty).
struct Xmllint {
    std::string out;
    // Stays at -1 when the pipe cannot be made or xmllint does not exit normally.
    int status = -1;
};

// Forks a child whose standard output goes into a pipe and whose standard error is discarded, then
// execs xmllint through PATH; the parent collects the output and the exit code.
Xmllint RunXmllint(const fs::path& file, const std::string& expression)
{
    int pipeFds[2];
    Xmllint result;
    if (pipe(pipeFds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 2);
        close(pipeFds[0]);
        execlp("xmllint", "xmllint", "--xpath", expression.c_str(), file.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails; the exit code 127 is later rejected by callers, which
        // accept only 0 and 10.
        _exit(127);
    }
    // The parent closes the write end so read sees end of file once the child exits.
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t got;
    // Reading to end of file before waitpid means a large output cannot block the child on a full
    // pipe.
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.out.append(buffer, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Trailing newlines are stripped because Lines adds none after its last node.
    while (!result.out.empty() && result.out.back() == '\n')
        result.out.pop_back();
    return result;
}

// Each selected node's markup on a line of its own, as xmllint prints them.
std::string Lines(IXMLDOMNodeListPtr list)
{
    std::string lines;
    for (LONG i = 0; i < list->Getlength(); ++i) {
        IXMLDOMNodePtr node = list->Getitem(i);
        if (i)
            lines += "\n";
        // Attributes get a leading space because xmllint prints them as ` name="value"`.
        if (node->GetnodeType() == NODE_ATTRIBUTE)
            lines += " ";
        // Each node's markup is converted to UTF-8 so it compares directly with xmllint's output.
        lines += WideToUtf8(static_cast<const wchar_t*>(node->Getxml()));
    }
    return lines;
}

class XmlDom : public testing::Test {
protected:
    // COM is initialised per test; the test body's smart pointers are destroyed before TearDown
    // calls CoUninitialize.
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE), S_OK); }
    void TearDown() override
    {
        std::error_code ignored;
        // temp_ is set only when Temp was called, so a test that never asked for a file removes
        // nothing.
        if (!temp_.empty())
            fs::remove_all(temp_, ignored);
        CoUninitialize();
    }

    static IXMLDOMDocument2Ptr NewDocument()
    {
        IXMLDOMDocument2Ptr document;
        EXPECT_EQ(document.CreateInstance(CLSID_DOMDocument30), S_OK);
        // With async off, load returns only after the whole document has been read.
        document->Putasync(VARIANT_FALSE);
        return document;
    }

    static IXMLDOMDocument2Ptr Load(const fs::path& path, bool preserveWhiteSpace)
    {
        IXMLDOMDocument2Ptr document = NewDocument();
        // The white-space setting is applied before load, because it decides which text nodes are
        // kept while parsing.
        document->PutpreserveWhiteSpace(preserveWhiteSpace ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_EQ(document->load(_variant_t(path.wstring().c_str())), VARIANT_TRUE) << path;
        return document;
    }

    static IXMLDOMDocument2Ptr Parse(const wchar_t* text)
    {
        IXMLDOMDocument2Ptr document = NewDocument();
        EXPECT_EQ(document->loadXML(text), VARIANT_TRUE);
        return document;
    }

    fs::path Temp(const std::string& name)
    {
        if (temp_.empty()) {
            char pattern[] = "/tmp/xmldom_test.XXXXXX";
            temp_ = mkdtemp(pattern);
        }
        // All files of one test share one directory, created on first use.
        return temp_ / name;
    }

private:
    fs::path temp_;
};

TEST_F(XmlDom, XPathSelectionsMatchXmllint)
{
    const struct {
        const char* file;
        const char* expression;
    } cases[] = {
        {"devicelist.xml", "/devicelist/device"},
        {"devicelist.xml", "//ipaddress"},
        {"devicelist.xml", "/devicelist/device[2]/location"},
        {"devicelist.xml", "//device[ipaddress='192.168.1.21']/devicename"},
        {"devicelist.xml", "/devicelist/@version"},
        {"devicelist.xml", "//device/*[last()]"},
        {"devicelist.xml", "//selecteddevice/ipaddress/text()"},
        {"devicelist.xml", "//*[not(node())]"},
        {"devicelist.xml", "//device[iotype='Local']/port"},
        {"engine_input.xml", "/Tessel/VendorID"},
        {"engine_input.xml", "//Tessel/ConnectionType"},
        {"engine_input.xml", "//Firmware/@file"},
        {"engine_input.xml", "//Firmware[@version='1.23']"},
        {"engine_input.xml", "/Tessel/*[position() > 5]"},
        {"engine_input.xml", "//comment()"},
        {"engine_input.xml", "/Tessel/node()[2]"},
        {"engine_input.xml", "//Missing"},
        {"option.xml", "/option/dialogmode"},
        {"option.xml", "/option/*[3]"},
        {"status_utf16.xml", "//StatusMonitorInfo/Status"},
        {"status_utf16.xml", "//Status/*"},
        {"status_utf16.xml", "//*[@level='low']"},
        {"status_utf16.xml", "//Toner/text()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.expression);
        const fs::path file = kFixtures / c.file;
        // The XPath property is set below because the default language is XSLPattern, as the next
        // test checks.
        IXMLDOMDocument2Ptr document = Load(file, true);  // xmllint keeps white space too
        document->setProperty(L"SelectionLanguage", L"XPath");
        IXMLDOMNodeListPtr nodes = document->selectNodes(c.expression);
        const Xmllint expected = RunXmllint(file, c.expression);
        // Exit code 10 means an empty set; any other nonzero code, such as 127 when xmllint is
        // missing, fails the case.
        ASSERT_TRUE(expected.status == 0 || expected.status == 10) << "xmllint failed";
        EXPECT_EQ(Lines(nodes), expected.out);
        // An empty list must match exactly the cases where xmllint reports an empty set.
        EXPECT_EQ(nodes->Getlength() == 0, expected.status == 10);
        // xmllint prints count() as a plain decimal number, which is compared with Getlength.
        const Xmllint count = RunXmllint(file, std::string("count(") + c.expression + ")");
        EXPECT_EQ(std::to_string(nodes->Getlength()), count.out);
    }
}

TEST_F(XmlDom, DefaultPatternPositionsCountFromZero)
{
    const struct {
        const char* file;
        const char* pattern;
        // Each pattern's zero-based position is one below its XPath twin: [0] against [1], [ 2 ]
        // with spaces against [3], and chained predicates shift only the position.
        const char* xpath;
    } cases[] = {
        {"devicelist.xml", "/devicelist/device[0]/ipaddress", "/devicelist/device[1]/ipaddress"},
        {"devicelist.xml", "/devicelist/*[ 2 ]", "/devicelist/*[3]"},
        {"devicelist.xml", "//device[devicename='Halvern MFC-9340'][0]/location",
         "//device[devicename='Halvern MFC-9340'][1]/location"},
        {"engine_input.xml", "//Tessel/Firmware[1]/@file", "//Tessel/Firmware[2]/@file"},
        {"status_utf16.xml", "//Status/*[@level!='ok'][1]", "//Status/*[@level!='ok'][2]"},
        {"option.xml", "/option/*[12]", "/option/*[13]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.pattern);
        const fs::path file = kFixtures / c.file;
        IXMLDOMDocument2Ptr document = Load(file, false);
        // A new document selects with XSLPattern until the property is changed.
        EXPECT_TRUE(document->getProperty(L"SelectionLanguage") == _variant_t(L"XSLPattern"));
        const std::string byPattern = Lines(document->selectNodes(c.pattern));
        EXPECT_EQ(byPattern, RunXmllint(file, c.xpath).out);
        // The non-empty check keeps the comparison from passing on two empty results.
        ASSERT_FALSE(byPattern.empty());
        document->setProperty(L"SelectionLanguage", L"XPath");
        EXPECT_EQ(Lines(document->selectNodes(c.xpath)), byPattern);
    }

    // Numbers inside literals are not positions.
    IXMLDOMDocument2Ptr document = Parse(L"<r><a n='[0]'>x</a><a n='[1]'>y</a></r>");
    // A bracketed number inside a quoted literal is left as it is.
    EXPECT_EQ(document->selectSingleNode(L"//a[@n='[1]']")->Gettext(), _bstr_t(L"y"));
    // Under XSLPattern, [0] is the first a.
    EXPECT_EQ(document->selectSingleNode(L"//a[0]")->Gettext(), _bstr_t(L"x"));
    // Starts out non-null so the check below proves that an empty result writes null.
    IXMLDOMNode* none = reinterpret_cast<IXMLDOMNode*>(1);
    document->setProperty(L"SelectionLanguage", L"XPath");
    // Under XPath, [0] matches nothing: the raw call returns S_FALSE.
    EXPECT_EQ(document->selectSingleNode(_bstr_t(L"//a[0]"), &none), S_FALSE);
    EXPECT_EQ(none, nullptr);
    // An unknown language is refused, and the wrapper turns the failure into a _com_error.
    EXPECT_THROW(document->setProperty(L"SelectionLanguage", L"XQuery"), _com_error);
}

TEST_F(XmlDom, SavedFilesMatchTheirSourceByteForByte)
{
    for (const char* name : {"devicelist.xml", "engine_input.xml", "option.xml", "status_utf16.xml"}) {
        for (bool preserve : {true, false}) {
            SCOPED_TRACE(std::string(name) + (preserve ? " preserving white space" : ""));
            const std::string original = ReadBytes(kFixtures / name);
            IXMLDOMDocument2Ptr document = Load(kFixtures / name, preserve);
            const fs::path copy = Temp(name);
            EXPECT_EQ(document->save(_variant_t(copy.wstring().c_str())), S_OK);
            // The unindented files come back the same even when white space is dropped.
            const bool indented = std::string(name) == "engine_input.xml" || std::string(name) == "status_utf16.xml";
            if (preserve || !indented)
                EXPECT_EQ(ReadBytes(copy), original);
            else
                EXPECT_EQ(Load(copy, false)->Getxml(), document->Getxml());
        }
    }
}

TEST_F(XmlDom, Utf16DocumentsKeepTheirEncodingAndCharacters)
{
    IXMLDOMDocument2Ptr document = Load(kFixtures / "status_utf16.xml", false);
    const _bstr_t toner = document->selectSingleNode(L"//Toner")->Gettext();
    // The expected text ends in a surrogate pair, so characters outside the Basic Multilingual
    // Plane survive loading.
    EXPECT_EQ(toner, _bstr_t(L"Toner niedrig \u2013 bitte wechseln \xD83D\xDDA8"));  // a surrogate pair
    // Puttext replaces the Cover text, again including a surrogate pair.
    document->selectSingleNode(L"//Cover")->Puttext(L"\u00c9tat \xD83D\xDE00");
    const fs::path path = Temp("status.xml");
    document->save(_variant_t(path.wstring().c_str()));
    const std::string bytes = ReadBytes(path);
    std::wstring text;
    ASSERT_TRUE(tessel::platform::Utf16LeToWide(bytes, text));
    // The saved file starts with the UTF-16 little-endian byte-order mark.
    EXPECT_EQ(bytes.compare(0, 2, "\xFF\xFE"), 0);
    // The declaration comes first and is followed by CRLF.
    EXPECT_EQ(text.rfind(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<StatusMonitorInfo>", 0), 0u);
    EXPECT_NE(text.find(L"<Cover level=\"error\" code=\"2003\">\u00c9tat \xD83D\xDE00</Cover>"), std::wstring::npos);

    IXMLDOMDocument2Ptr again = Load(path, false);
    EXPECT_EQ(again->selectSingleNode(L"//Cover")->Gettext(), _bstr_t(L"\u00c9tat \xD83D\xDE00"));

    // The same file handed over as bytes.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(array);
    _variant_t holder;
    holder.vt = VT_ARRAY | VT_UI1;
    // The variant takes the array, and _variant_t's destructor clears it, destroying the array
    // with it.
    holder.parray = array;
    IXMLDOMDocument2Ptr fromBytes = NewDocument();
    // Loading the same bytes from memory must give the same tree as loading the file.
    EXPECT_EQ(fromBytes->load(holder), VARIANT_TRUE);
    EXPECT_EQ(fromBytes->Getxml(), again->Getxml());
}

TEST_F(XmlDom, TheXmlPropertyIsUnindentedAndKeepsTheDeclaration)
{
    // Built the way the device-list writer builds its document.
    IXMLDOMDocument2Ptr document = NewDocument();
    // The declaration is added as a processing instruction named xml.
    document->appendChild(document->createProcessingInstruction(L"xml", L"version=\"1.0\" encoding=\"UTF-16\""));
    IXMLDOMElementPtr root = document->createElement(L"devicelist");
    root->setAttribute(L"version", L"1.0.1");
    IXMLDOMElementPtr device = document->createElement(L"device");
    for (const wchar_t* name : {L"devicename", L"ext"}) {
        IXMLDOMElementPtr child = document->createElement(name);
        child->appendChild(document->createTextNode(name == std::wstring(L"ext") ? L"" : L"A & B <\"1\">"));
        device->appendChild(child);
        // Appending a node that is already a child moves it to the end; since it is already last,
        // it stays there once.
        root->appendChild(device);  // again: it stays the last child
    }
    // An element with no children serialises as <empty/>, while ext, which holds an empty text
    // node, serialises as <ext></ext>.
    device->appendChild(document->createElement(L"empty"));
    document->appendChild(root);
    // The document's markup puts CRLF after the declaration and after the root; an element's own
    // markup has neither.
    EXPECT_EQ(
        document->Getxml(),
        _bstr_t(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<devicelist version=\"1.0.1\"><device>"
                L"<devicename>A &amp; B &lt;\"1\"&gt;</devicename><ext></ext><empty/></device></devicelist>\r\n"));
    EXPECT_EQ(root->Getxml(), _bstr_t(L"<devicelist version=\"1.0.1\"><device><devicename>A &amp; B &lt;\"1\"&gt;"
                                      L"</devicename><ext></ext><empty/></device></devicelist>"));
    // An attribute node's markup is name="value".
    EXPECT_EQ(root->getAttributeNode(L"version")->Getxml(), _bstr_t(L"version=\"1.0.1\""));

    // The text reads back with its declaration, and save keeps the encoding the declaration names.
    IXMLDOMDocument2Ptr reread = Parse(document->Getxml());
    EXPECT_EQ(reread->selectSingleNode(L"/devicelist/device/devicename")->Gettext(), _bstr_t(L"A & B <\"1\">"));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(reread->Getxml()))
                  .rfind(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<devicelist ", 0),
              0u);
    // A read declaration stays as it was written, whatever it names.
    for (const wchar_t* declaration : {L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>",
                                       L"<?xml version=\"1.0\"?>", L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"})
        EXPECT_EQ(Parse((std::wstring(declaration) + L"<r/>").c_str())->Getxml(),
                  _bstr_t((std::wstring(declaration) + L"\r\n<r/>\r\n").c_str()));
    const fs::path path = Temp("list.xml");
    document->save(_variant_t(path.wstring().c_str()));
    // The saved bytes are the declaration, the root's markup and a CRLF, encoded by WideToUtf16Le,
    // so save adds no indentation.
    EXPECT_EQ(ReadBytes(path),
              tessel::platform::WideToUtf16Le(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n" +
                                                  std::wstring(static_cast<const wchar_t*>(root->Getxml())) + L"\r\n",
                                              true));
}

TEST_F(XmlDom, SaveUsesTheDeclaredEncodingAndKeepsTheOldFileOnFailure)
{
    IXMLDOMDocument2Ptr latin =
        Parse(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\u00e9\">\u00e9\u20ac</r>");
    const fs::path path = Temp("latin.xml");
    latin->save(_variant_t(path.wstring().c_str()));
    const std::string bytes = ReadBytes(path);
    // Non-ASCII characters come out as decimal character references, including ones the declared
    // encoding could hold.
    EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r a=\"&#233;\">&#233;&#8364;</r>\r\n");
    // Reloading turns the references back into characters.
    EXPECT_EQ(Load(path, false)->selectSingleNode(L"/r")->Gettext(), _bstr_t(L"\u00e9\u20ac"));

    IXMLDOMDocument2Ptr plain = Parse(L"<r>\u00e9</r>");
    plain->save(_variant_t(path.wstring().c_str()));
    EXPECT_EQ(ReadBytes(path), "<r>\xc3\xa9</r>\r\n");  // UTF-8 without a declaration

    IXMLDOMDocument2Ptr bogus = Parse(L"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><r/>");
    // A pointer to the raw save method, which returns the HRESULT instead of throwing like the
    // wrapper does.
    HRESULT (IXMLDOMDocument::*rawSave)(VARIANT) = &IXMLDOMDocument::save;
    // An encoding the saver does not know fails with E_FAIL, and the file keeps its earlier
    // contents.
    EXPECT_EQ((bogus.GetInterfacePtr()->*rawSave)(_variant_t(path.wstring().c_str())), E_FAIL);
    EXPECT_EQ(ReadBytes(path), "<r>\xc3\xa9</r>\r\n");
    // A missing directory reports ERROR_PATH_NOT_FOUND as an HRESULT.
    EXPECT_EQ((plain.GetInterfacePtr()->*rawSave)(_variant_t(L"/nonexistent-dir/x.xml")),
              HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_THROW(plain->save(_variant_t(L"/nonexistent-dir/x.xml")), _com_error);
}

TEST_F(XmlDom, SaveReplacesALinksTargetAndClearsWhatKilledSavesLeft)
{
    const fs::path target = Temp("target.xml");
    const fs::path link = Temp("link.xml");
    std::ofstream(target) << "<old/>";
    fs::create_symlink(target, link);
    // Temporaries of this file from a process that has ended, from live
    // processes (this one and its parent), and one of another file.
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const std::string dead = ".target.xml.tmp-" + std::to_string(ended) + "-3";
    const std::string mine = ".target.xml.tmp-" + std::to_string(getpid()) + "-999999";
    const std::string parents = ".target.xml.tmp-" + std::to_string(getppid()) + "-0";
    const std::string other = ".other.xml.tmp-" + std::to_string(ended) + "-0";
    for (const std::string& name : {dead, mine, parents, other})
        std::ofstream(Temp(name)) << "half a save";

    // The save goes through the symbolic link.
    Parse(L"<new/>")->save(_variant_t(link.wstring().c_str()));
    // The link is kept as a link while its target's contents are replaced.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "<new/>\r\n");
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(target.parent_path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // The expected listing leaves out only the temporary of the ended process.
    std::vector<std::string> expected = {other, parents, mine, "link.xml", "target.xml"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

TEST_F(XmlDom, MalformedTextLeavesAnEmptyDocument)
{
    IXMLDOMDocument2Ptr document = Parse(L"<list><item>kept</item></list>");
    IXMLDOMNodePtr item = document->selectSingleNode(L"//item");
    VARIANT_BOOL loaded = VARIANT_TRUE;
    // The raw method, so the S_FALSE result can be seen.
    HRESULT (IXMLDOMDocument::*rawLoadXml)(BSTR, VARIANT_BOOL*) = &IXMLDOMDocument::loadXML;
    EXPECT_EQ((document.GetInterfacePtr()->*rawLoadXml)(_bstr_t(L"<list>\n<item></list>"), &loaded), S_FALSE);
    EXPECT_EQ(loaded, VARIANT_FALSE);
    // A failed load empties the document.
    EXPECT_TRUE(document->GetdocumentElement() == nullptr);
    EXPECT_EQ(document->Getxml(), _bstr_t(L""));
    IXMLDOMParseErrorPtr error = document->GetparseError();
    EXPECT_NE(error->GeterrorCode(), 0);
    EXPECT_EQ(error->Getline(), 2);
    EXPECT_NE(error->Getreason().length(), 0u);
    // A node of the replaced content lives on, in its detached tree.
    EXPECT_EQ(item->Gettext(), _bstr_t(L"kept"));
    EXPECT_EQ(item->GetparentNode()->GetnodeName(), _bstr_t(L"list"));
    EXPECT_TRUE(item->GetparentNode()->GetparentNode() == nullptr);

    // Empty text, bare text, mismatched tags, two roots and a lone declaration are all refused.
    for (const wchar_t* text : {L"", L"just text", L"<a></b>", L"<a/><b/>", L"<?xml version=\"1.0\"?>"}) {
        EXPECT_EQ(document->loadXML(text), VARIANT_FALSE) << WideToUtf8(text);
        EXPECT_TRUE(document->GetdocumentElement() == nullptr);
    }
    EXPECT_EQ(document->loadXML(L"<ok/>"), VARIANT_TRUE);
    // A successful load resets the error code to 0.
    EXPECT_EQ(document->GetparseError()->GeterrorCode(), 0);

    IXMLDOMDocument2Ptr missing = NewDocument();
    // A missing directory and a missing file in an existing directory report different codes, each
    // as an HRESULT.
    EXPECT_EQ(missing->load(_variant_t(L"/no/such/file.xml")), VARIANT_FALSE);
    EXPECT_EQ(missing->GetparseError()->GeterrorCode(), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(missing->load(_variant_t((fs::temp_directory_path() / "no-such-file.xml").wstring().c_str())),
              VARIANT_FALSE);
    EXPECT_EQ(missing->GetparseError()->GeterrorCode(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(XmlDom, LoadedTextKeepsTheDeclarationAsTheFirstNode)
{
    IXMLDOMDocument2Ptr document = Load(kFixtures / "engine_input.xml", false);
    // /node() selects the document's first child, which is the declaration.
    IXMLDOMNodePtr first = document->selectSingleNode(L"/node()");
    EXPECT_EQ(first->GetnodeType(), NODE_PROCESSING_INSTRUCTION);
    EXPECT_EQ(first->GetnodeName(), _bstr_t(L"xml"));
    // The text of a processing instruction is its data.
    EXPECT_EQ(first->Gettext(), _bstr_t(L"version=\"1.0\" encoding=\"UTF-8\""));
    // A declaration goes only first; nothing goes before it.
    IXMLDOMProcessingInstructionPtr second = document->createProcessingInstruction(L"xml", L"version=\"1.0\"");
    IXMLDOMNode* out = nullptr;
    // A second declaration cannot be appended to the document, a comment cannot go before the
    // declaration, and a declaration cannot go inside an element.
    EXPECT_EQ(document->appendChild(second, &out), E_FAIL);
    EXPECT_EQ(document->insertBefore(document->createComment(L"c"), _variant_t(first.GetInterfacePtr()), &out), E_FAIL);
    EXPECT_EQ(document->GetdocumentElement()->appendChild(second, &out), E_FAIL);

    // Without preserveWhiteSpace the indentation is gone.
    IXMLDOMNodePtr vendor = document->GetdocumentElement()->GetfirstChild();
    // With no white-space nodes, the root's first child is VendorID and its next sibling holds
    // "Network".
    EXPECT_EQ(vendor->GetnodeName(), _bstr_t(L"VendorID"));
    EXPECT_EQ(vendor->GetnextSibling()->Gettext(), _bstr_t(L"Network"));
    IXMLDOMDocument2Ptr preserved = Load(kFixtures / "engine_input.xml", true);
    // With white space preserved, the first child is the indentation text.
    EXPECT_EQ(preserved->GetdocumentElement()->GetfirstChild()->GetnodeType(), NODE_TEXT);

    // Paths in the original's form name the same file.
    std::wstring windowsPath = L"C:" + (kFixtures / "engine_input.xml").wstring();
    // A drive prefix and backslashes still name the same fixture file.
    std::replace(windowsPath.begin(), windowsPath.end(), L'/', L'\\');
    EXPECT_EQ(NewDocument()->load(_variant_t(windowsPath.c_str())), VARIANT_TRUE);
}

TEST_F(XmlDom, EditingTheTree)
{
    IXMLDOMDocument2Ptr document = Parse(L"<r><a id=\"1\">one</a><b>two</b></r>");
    IXMLDOMElementPtr root = document->GetdocumentElement();
    IXMLDOMNodePtr a = document->selectSingleNode(L"/r/a");
    IXMLDOMNodePtr b = document->selectSingleNode(L"/r/b");

    // insertBefore moves a node that is already in the tree.
    root->insertBefore(b, _variant_t(a.GetInterfacePtr()));
    // b moved in front of a rather than being copied.
    EXPECT_EQ(root->Getxml(), _bstr_t(L"<r><b>two</b><a id=\"1\">one</a></r>"));
    // replaceChild hands back the old node, detached.
    IXMLDOMNodePtr c = document->createNode(_variant_t(static_cast<short>(NODE_ELEMENT)), L"c", L"");
    c->Puttext(L"three");
    IXMLDOMNodePtr old = root->replaceChild(c, b);
    EXPECT_TRUE(old == b);
    // The returned node no longer has a parent.
    EXPECT_TRUE(b->GetparentNode() == nullptr);
    EXPECT_EQ(root->Getxml(), _bstr_t(L"<r><c>three</c><a id=\"1\">one</a></r>"));
    // A deep clone copies attributes and children; a shallow one only attributes.
    IXMLDOMNodePtr deep = a->cloneNode(VARIANT_TRUE);
    IXMLDOMNodePtr shallow = a->cloneNode(VARIANT_FALSE);
    EXPECT_EQ(deep->Getxml(), _bstr_t(L"<a id=\"1\">one</a>"));
    EXPECT_EQ(shallow->Getxml(), _bstr_t(L"<a id=\"1\"/>"));
    EXPECT_TRUE(deep->GetparentNode() == nullptr);
    // Appending the deep clone and then removing a leaves the same markup, because the clone
    // equals a.
    root->appendChild(deep);
    root->removeChild(a);
    EXPECT_EQ(root->Getxml(), _bstr_t(L"<r><c>three</c><a id=\"1\">one</a></r>"));

    // Attributes.
    IXMLDOMElementPtr element(deep);
    // An integer value is stored as text, so it reads back as "2".
    element->setAttribute(L"id", 2);
    element->setAttribute(L"name", L"x&y");
    EXPECT_TRUE(element->getAttribute(L"id") == _variant_t(L"2"));
    EXPECT_EQ(element->getAttribute(L"ID").vt, VT_NULL);  // names are case-sensitive
    // Removing an attribute that does not exist is not an error; the call returns S_FALSE.
    EXPECT_EQ(element->removeAttribute(L"missing"), S_FALSE);
    IXMLDOMNamedNodeMapPtr attributes = element->Getattributes();
    EXPECT_EQ(attributes->Getlength(), 2);
    // Attributes keep their insertion order, so index 1 is name.
    EXPECT_EQ(attributes->Getitem(1)->Gettext(), _bstr_t(L"x&y"));
    IXMLDOMAttributePtr replacement = document->createAttribute(L"id");
    replacement->Puttext(L"3");
    // setNamedItem replaces the attribute with the same name in place, so id stays first.
    attributes->setNamedItem(replacement);
    EXPECT_EQ(element->Getxml(), _bstr_t(L"<a id=\"3\" name=\"x&amp;y\">one</a>"));
    // A name containing a space is refused.
    EXPECT_THROW(element->setAttribute(L"bad name", L"v"), _com_error);
    element->removeAttribute(L"name");
    EXPECT_EQ(element->Getxml(), _bstr_t(L"<a id=\"3\">one</a>"));
}

TEST_F(XmlDom, StructureRulesAreEnforced)
{
    IXMLDOMDocument2Ptr document = Parse(L"<r><a><b/></a></r>");
    IXMLDOMNodePtr a = document->selectSingleNode(L"//a");
    IXMLDOMNodePtr b = document->selectSingleNode(L"//b");
    IXMLDOMNode* out = nullptr;
    EXPECT_EQ(b->appendChild(a, &out), E_FAIL);                                          // into its own subtree
    EXPECT_EQ(document->appendChild(document->createElement(L"second"), &out), E_FAIL);  // one root
    // Text cannot sit at document level, and an attribute cannot be appended as a child.
    EXPECT_EQ(document->appendChild(document->createTextNode(L"t"), &out), E_FAIL);
    EXPECT_EQ(a->appendChild(document->createAttribute(L"x"), &out), E_FAIL);
    EXPECT_EQ(document->removeChild(b, &out), E_INVALIDARG);  // not its child
    // A name containing pattern characters fails with E_FAIL, and a name starting with a digit
    // throws through the wrapper.
    EXPECT_EQ(document->createElement(_bstr_t(L"Item[@id='x']"), reinterpret_cast<IXMLDOMElement**>(&out)), E_FAIL);
    EXPECT_THROW(document->createElement(L"1st"), _com_error);
    // A syntax error throws, and so does count(), which gives a number instead of a node set.
    EXPECT_THROW(document->selectNodes(L"//a[[["), _com_error);
    EXPECT_THROW(document->selectNodes(L"count(//a)"), _com_error);
    // No match is an empty list or a null node, not an error.
    EXPECT_EQ(document->selectNodes(L"//none")->Getlength(), 0);
    EXPECT_TRUE(document->selectSingleNode(L"//none") == nullptr);
    // None of the refused calls changed the document.
    EXPECT_EQ(document->Getxml(), _bstr_t(L"<r><a><b/></a></r>\r\n"));
}

TEST_F(XmlDom, TextReplacesChildrenAndNodesStayValid)
{
    IXMLDOMDocument2Ptr document = Parse(L"<r><a>x<i>y</i>z</a></r>");
    IXMLDOMNodePtr a = document->selectSingleNode(L"//a");
    IXMLDOMNodePtr inner = document->selectSingleNode(L"//i");
    IXMLDOMNodePtr firstText = a->GetfirstChild();
    // An element's text joins the text of all its descendants.
    EXPECT_EQ(a->Gettext(), _bstr_t(L"xyz"));
    // Puttext replaces all children with a single text node.
    a->Puttext(L"new");
    EXPECT_EQ(a->Getxml(), _bstr_t(L"<a>new</a>"));
    EXPECT_EQ(inner->Getxml(), _bstr_t(L"<i>y</i>"));  // the old children live on while held
    EXPECT_EQ(firstText->Gettext(), _bstr_t(L"x"));
    // Appending text next to text keeps two nodes: nothing is merged away.
    IXMLDOMTextPtr more = document->createTextNode(L"er");
    a->appendChild(more);
    EXPECT_EQ(a->GetchildNodes()->Getlength(), 2);
    EXPECT_EQ(a->Gettext(), _bstr_t(L"newer"));
    // Putdata edits the held node in place, and the parent's text reflects the change.
    more->Putdata(L"est");
    EXPECT_EQ(a->Gettext(), _bstr_t(L"newest"));
    // normalize merges adjacent text nodes into one.
    IXMLDOMElementPtr(a)->normalize();
    EXPECT_EQ(a->GetchildNodes()->Getlength(), 1);
    EXPECT_EQ(more->Gettext(), _bstr_t(L"est"));  // the merged node stays readable while held
}

TEST_F(XmlDom, NodesMoveBetweenDocumentsAndOutliveThem)
{
    IXMLDOMNodePtr moved;
    IXMLDOMDocument2Ptr target = Parse(L"<target/>");
    {
        IXMLDOMDocument2Ptr source =
            Parse(L"<p:src xmlns:p=\"urn:p\"><p:item xml:lang=\"de\" p:k=\"v\">t</p:item></p:src>");
        moved = source->selectSingleNode(L"//*[local-name()='item']");
        // Appending a node that belongs to another document moves it into the target.
        target->GetdocumentElement()->appendChild(moved);
    }  // the source document goes; the moved node belongs to the target now
    EXPECT_TRUE(moved->GetownerDocument() == target);
    // The moved element gets its own xmlns:p declaration, because the one it relied on stayed on
    // the old root; xml:lang needs no declaration.
    EXPECT_EQ(target->Getxml(),
              _bstr_t(L"<target><p:item xmlns:p=\"urn:p\" xml:lang=\"de\" p:k=\"v\">t</p:item></target>\r\n"));

    IXMLDOMNodePtr orphan;
    {
        IXMLDOMDocument2Ptr document = Parse(L"<r><keep>me</keep></r>");
        orphan = document->selectSingleNode(L"//keep");
        // The node is removed, then the only document pointer is released at the closing brace.
        document->GetdocumentElement()->removeChild(orphan);
    }
    // The node keeps its document alive.
    EXPECT_EQ(orphan->GetownerDocument()->Getxml(), _bstr_t(L"<r/>\r\n"));
    EXPECT_EQ(orphan->Gettext(), _bstr_t(L"me"));
}

TEST_F(XmlDom, EntitiesAreExpandedAndExternalOnesNeverFetched)
{
    const fs::path secret = Temp("secret.txt");
    std::ofstream(secret) << "SECRET";
    // An internal entity whose replacement text holds &amp;, and an external SYSTEM entity
    // pointing at the temporary file.
    const std::wstring text = L"<!DOCTYPE r [<!ENTITY in \"inner &amp; text\"><!ENTITY out SYSTEM \"file://" +
                              secret.wstring() + L"\">]><r a=\"&in;\">[&in;][&out;]</r>";
    IXMLDOMDocument2Ptr document = Parse(text.c_str());
    IXMLDOMElementPtr root = document->GetdocumentElement();
    // The internal entity expands, with &amp; resolved; the external one expands to nothing, so
    // the file's contents never appear.
    EXPECT_EQ(root->Gettext(), _bstr_t(L"[inner & text][]"));
    // Entities inside attribute values expand too.
    EXPECT_TRUE(root->getAttribute(L"a") == _variant_t(L"inner & text"));
}

TEST_F(XmlDom, SelectionNamespaces)
{
    IXMLDOMDocument2Ptr document = Parse(L"<r xmlns=\"urn:x\"><v>1</v></r>");
    document->setProperty(L"SelectionLanguage", L"XPath");
    // Under XPath, unprefixed names match only elements with no namespace, so the default
    // namespace hides r.
    EXPECT_TRUE(document->selectSingleNode(L"/r/v") == nullptr);
    document->setProperty(L"SelectionNamespaces", L"xmlns:x='urn:x'");
    EXPECT_EQ(document->selectSingleNode(L"/x:r/x:v")->Gettext(), _bstr_t(L"1"));
    // A value that declares no prefixes is refused.
    EXPECT_THROW(document->setProperty(L"SelectionNamespaces", L"nonsense"), _com_error);
}

TEST_F(XmlDom, EachThreadWorksOnItsOwnDocuments)
{
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&good, t] {
            // Each thread initialises COM for itself; a thread whose initialisation fails counts
            // nothing, so the total falls short.
            if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK)
                return;
            for (int i = 0; i < 50; ++i) {
                IXMLDOMDocumentPtr document(CLSID_DOMDocument);
                // Each thread uses its own numbers, t*100+i, so documents mixed up between threads
                // would show as a wrong value.
                const std::wstring text = L"<r><n>" + std::to_wstring(t * 100 + i) + L"</n></r>";
                if (document->loadXML(text.c_str()) &&
                    document->selectSingleNode(L"/r/n")->Gettext() == _bstr_t(std::to_wstring(t * 100 + i).c_str()))
                    ++good;
            }
            CoUninitialize();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Four threads of fifty loads each.
    EXPECT_EQ(good, 200);
}

}  // namespace

namespace {

// Random edits across two documents while node objects are taken and dropped
// at random: the sanitizers catch a node freed under an object, and every
// document with an element must serialise to text that parses again.
TEST_F(XmlDom, RandomEditsKeepTreesAndObjectsSound)
{
    // A fixed seed makes every run repeat the same sequence, so a failing step number can be
    // reproduced.
    std::mt19937 random(20240611);
    IXMLDOMDocument2Ptr documents[2] = {
        Parse(L"<a:r xmlns:a=\"urn:a\"><x xml:lang=\"en\" a:k=\"1\">t<y/>u</x><z/></a:r>"), Parse(L"<r><p>q</p></r>")};
    std::vector<IXMLDOMNodePtr> held;
    // Picks a random node or attribute from a document, or null when it has none.
    auto pick = [&](IXMLDOMDocument2Ptr& document) {
        IXMLDOMNodeListPtr all = document->selectNodes(L"//node() | //@*");
        const LONG length = all->Getlength();
        return length ? all->Getitem(static_cast<LONG>(random() % length)) : IXMLDOMNodePtr();
    };
    for (int step = 0; step < 3000; ++step) {
        IXMLDOMDocument2Ptr& document = documents[random() % 2];
        // A document whose root was removed, or whose reload failed, gets a fresh tree before the
        // step.
        if (!document->GetdocumentElement())
            document->loadXML(_bstr_t(L"<f xmlns:b=\"urn:b\"><b:n b:i=\"1\">1<m/>2</b:n><o>3</o></f>"));
        // When nodes are held, two picks in three reuse one of them; it may be detached, a clone,
        // or from either document.
        IXMLDOMNodePtr node = random() % 3 && !held.empty() ? held[random() % held.size()] : pick(document);
        IXMLDOMNodePtr other = pick(documents[random() % 2]);
        if (!node)
            continue;
        // Raw calls hand back a referenced node through out, which is released after the switch.
        IXMLDOMNode* out = nullptr;
        switch (random() % 12) {
        case 0:
            // Results are ignored; refused moves, such as into the node's own subtree, must simply
            // leave both trees intact.
            if (other)
                other->appendChild(node, &out);
            break;
        case 1:
            if (other && node->GetparentNode())
                node->GetparentNode()->insertBefore(other, _variant_t(node.GetInterfacePtr()), &out);
            break;
        case 2:
            if (node->GetparentNode())
                node->GetparentNode()->removeChild(node, &out);
            break;
        case 3:
            if (other && node->GetparentNode())
                node->GetparentNode()->replaceChild(other, node, &out);
            break;
        case 4:
            held.push_back(node->cloneNode(random() % 2 ? VARIANT_TRUE : VARIANT_FALSE));
            break;
        case 5:
            if (random() % 4 == 0)
                node->put_text(_bstr_t(L"T&<"));
            break;
        case 6:
            if (IXMLDOMElementPtr element = node)
                element->setAttribute(_bstr_t(random() % 2 ? L"n" : L"a:m"), _variant_t(L"v"));
            break;
        case 7:
            if (IXMLDOMElementPtr element = node) {
                // The attribute may already belong to another element or to the other document.
                if (IXMLDOMAttributePtr attribute = pick(documents[random() % 2]))
                    element->setAttributeNode(attribute, nullptr);
            }
            break;
        case 8:
            if (IXMLDOMElementPtr element = node)
                element->normalize();
            break;
        case 9:
            held.push_back(node);
            break;
        case 10:
            if (!held.empty())
                held.erase(held.begin() + static_cast<long>(random() % held.size()));
            break;
        case 11:
            // Reloading detaches every node still held from this document, one time in ten.
            if (random() % 10 == 0)
                document->loadXML(_bstr_t(L"<g><h>4</h></g>"));
            break;
        }
        if (out)
            out->Release();
        // After each step, every document with a root must serialise to text that parses again.
        for (IXMLDOMDocument2Ptr& each : documents) {
            if (!each->GetdocumentElement())
                continue;  // the root was taken out
            IXMLDOMDocument2Ptr reparsed = NewDocument();
            ASSERT_EQ(reparsed->loadXML(each->Getxml()), VARIANT_TRUE)
                << "step " << step << ": " << WideToUtf8(static_cast<const wchar_t*>(each->Getxml()));
        }
    }
    // Reading every held node at the end touches any node that was freed while still held.
    for (IXMLDOMNodePtr& node : held)
        static_cast<void>(node->Getxml());
}

}  // namespace
