// The XML document helper on the shared fixtures (selections cross-checked
// with xmllint) and on documents of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "engine/util/XmlDocHelper.h"
#include "win/com.h"
#include "win/wtext.h"

namespace fs = std::filesystem;
using tessel::platform::Utf8ToWide;
using tessel::platform::WideToUtf8;

namespace {

// Directory of the shared fixtures, taken from the build's TESSEL_XML_FIXTURES setting; every
// fixture path and every xmllint run is joined onto it.
const fs::path kFixtures = fs::path(TESSEL_XML_FIXTURES);

// What xmllint makes of an XPath expression on a file (its standard output).
std::string Xmllint(const fs::path& file, const std::string& expression)
{
    // The expression is wrapped in single quotes for the shell, and each quote inside it becomes
    // '\'' (close, escaped quote, reopen), so a selection such as //Firmware[@version='0.9']
    // reaches xmllint as written.
    std::string quoted = "'";
    for (char c : expression)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    // Standard error is discarded, so a failed evaluation gives empty output instead of an error
    // message inside the compared value.
    const std::string command = "xmllint --xpath " + quoted + " '" + file.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    // The marker text matches no expected value, so a missing xmllint makes the comparison fail
    // visibly instead of comparing two empty strings.
    if (!pipe)
        return "<xmllint did not start>";
    std::string out;
    char buffer[512];
    size_t n;
    // Reads in 512-byte chunks until fread returns 0 at the end of the output.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    // Trailing newlines are dropped so that a result printed as a line, such as the "0" of
    // count(//Missing), equals the bare value.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Turns a fixture name into the wide CString path the helper's constructor takes.
CString Fixture(const char* name)
{
    return CString(Utf8ToWide((kFixtures / name).string()).c_str());
}

// Whether COM is initialised on this thread: creating a document tells.
bool ComReady()
{
    // The tests take a failed creation to mean that COM is not initialised on the calling thread.
    IXMLDOMDocumentPtr probe;
    return SUCCEEDED(probe.CreateInstance(CLSID_DOMDocument30));
}

// Gives a test a fresh directory and removes it, with everything in it, when the object goes out
// of scope.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/xmlhelper-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path operator/(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The braced argument is the default end-of-stream iterator, so the whole file is read into
    // the string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Each case compares the helper's value for the first selected node with what xmllint prints for
// the same file and expression.
TEST(XmlDocHelper, SelectionsOnTheSharedFixturesMatchXmllint)
{
    const struct {
        const char* file;
        const char* xpath;
        // A null attribute compares the node's text; otherwise the named attribute of that node is
        // compared.
        const char* attribute;  // or null: the node's text
    } cases[] = {
        {"engine_input.xml", "/Tessel/VendorID", nullptr},
        {"engine_input.xml", "//Tessel/ConnectionPort", nullptr},
        {"engine_input.xml", "//Firmware", nullptr},
        {"engine_input.xml", "//Firmware", "file"},
        {"engine_input.xml", "//Firmware[@version='0.9']", "file"},
        {"engine_input.xml", "/Tessel/Password", nullptr},
        {"devicelist.xml", "//device[ipaddress='192.168.1.21']/location", nullptr},
        {"devicelist.xml", "/devicelist/selecteddevice/deviceid", nullptr},
        {"devicelist.xml", "/devicelist", "version"},
        {"status_utf16.xml", "//StatusMonitorInfo/Status/Toner", nullptr},
        {"status_utf16.xml", "//Status/Cover", "code"},
        {"status_utf16.xml", "//*[@level='error']", "level"},
    };
    for (const auto& c : cases) {
        // Failures are labelled with the file and the expression of the case that produced them.
        SCOPED_TRACE(std::string(c.file) + " " + c.xpath);
        XmlDocHelper helper(Fixture(c.file), true);
        ASSERT_TRUE(helper.IsLoaded());
        const CString xpath(Utf8ToWide(c.xpath).c_str());
        EXPECT_TRUE(helper.HasNodes(xpath));
        CString value;
        if (c.attribute) {
            ASSERT_EQ(helper.GetAttributeAt(xpath, CString(Utf8ToWide(c.attribute).c_str()), value), 0u);
            // The parentheses in string((expr)[1]/@attr) take the first match in document order;
            // //Firmware[1] would instead select each Firmware that is first among its siblings.
            // For example, //Firmware with "file" becomes string((//Firmware)[1]/@file).
            EXPECT_EQ(WideToUtf8(value.GetString()),
                      Xmllint(kFixtures / c.file, std::string("string((") + c.xpath + ")[1]/@" + c.attribute + ")"));
        } else {
            // string((expr)[1]) yields the concatenated text of the first matching node, which is
            // the value GetNodeTextAt is expected to return.
            ASSERT_EQ(helper.GetNodeTextAt(xpath, value), 0u);
            EXPECT_EQ(WideToUtf8(value.GetString()),
                      Xmllint(kFixtures / c.file, std::string("string((") + c.xpath + ")[1])"));
        }
    }
    XmlDocHelper helper(Fixture("engine_input.xml"), true);
    EXPECT_FALSE(helper.HasNodes(L"//Missing"));
    // xmllint also counts no match, so the expected absence comes from the fixture and not from
    // the helper.
    EXPECT_EQ(Xmllint(kFixtures / "engine_input.xml", "count(//Missing)"), "0");
    // When the result is ERROR_NOT_FOUND, the output string keeps the value it had before the
    // call.
    CString untouched = L"untouched";
    EXPECT_EQ(helper.GetNodeTextAt(L"//Missing", untouched), static_cast<DWORD>(ERROR_NOT_FOUND));
    EXPECT_STREQ(untouched, L"untouched");
}

// Combines direct DOM calls on the document from GetDocument with the helper's node-level readers.
TEST(XmlDocHelper, TheEnginesWayThroughADocument)
{
    XmlDocHelper helper(Fixture("engine_input.xml"), true);
    ASSERT_TRUE(helper.IsLoaded());
    IXMLDOMDocumentPtr document = helper.GetDocument();
    ASSERT_TRUE(document);
    IXMLDOMNodePtr root = document->selectSingleNode(L"/Tessel");
    ASSERT_TRUE(root);
    IXMLDOMNodePtr first = root->GetfirstChild();
    CString text;
    ASSERT_EQ(helper.GetNodeText(first, text), 0u);
    EXPECT_STREQ(text, L"Halvern");
    EXPECT_STREQ(text.GetString(), Utf8ToWide(Xmllint(kFixtures / "engine_input.xml", "string(/Tessel/*[1])")).c_str());
    IXMLDOMNodePtr firmware = document->selectSingleNode(L"//Firmware");
    CString version;
    ASSERT_EQ(helper.GetAttribute(firmware, L"version", version), 0u);
    EXPECT_STREQ(version, L"1.23");
    // Attribute names are matched by case: "Version" is not found, although "version" is.
    EXPECT_EQ(helper.GetAttribute(firmware, L"Version", version), static_cast<DWORD>(ERROR_NOT_FOUND));
    EXPECT_EQ(helper.GetAttribute(firmware, L"size", version), static_cast<DWORD>(ERROR_NOT_FOUND));
    EXPECT_EQ(helper.GetAttribute(first, L"version", version), static_cast<DWORD>(ERROR_NOT_FOUND));
    // A null node gives ERROR_NOT_FOUND and leaves text at the "Halvern" read earlier.
    EXPECT_EQ(helper.GetNodeText(nullptr, text), static_cast<DWORD>(ERROR_NOT_FOUND));
    EXPECT_STREQ(text, L"Halvern");

    // CollectAttributes merges into the map. The node's "file" overwrites the entry already there,
    // "other" stays, and "version" is added.
    XmlAttributeMap attributes = {{L"file", L"kept?"}, {L"other", L"stays"}};
    ASSERT_EQ(helper.CollectAttributes(firmware, attributes), 0u);
    EXPECT_EQ(attributes, (XmlAttributeMap{{L"file", L"fw_2270.djf"}, {L"other", L"stays"}, {L"version", L"1.23"}}));
    EXPECT_EQ(helper.CollectAttributes(first, attributes), static_cast<DWORD>(ERROR_NOT_FOUND));
}

TEST(XmlDocHelper, LoadingAndSaving)
{
    TempDir dir;
    {
        // Text read from /a joins every descendant text in document order: "one", then "two"
        // inside c, then "three".
        XmlDocHelper markup(L"<a><b>one<c>two</c></b>three</a>", true);  // no such file: parsed as markup
        ASSERT_TRUE(markup.IsLoaded());
        CString text;
        ASSERT_EQ(markup.GetNodeTextAt(L"/a", text), 0u);
        EXPECT_STREQ(text, L"onetwothree");
        EXPECT_TRUE(markup.Save(CString(Utf8ToWide((dir / "copy.xml").string()).c_str())));
        EXPECT_NE(ReadFile(dir / "copy.xml").find("<c>two</c>"), std::string::npos);
    }
    // With true, a path to a file that does not exist gives no loaded document.
    EXPECT_FALSE(XmlDocHelper(Utf8ToWide((dir / "missing.xml").string()).c_str(), true).IsLoaded());
    // With false, the argument is markup, and unbalanced markup does not load.
    EXPECT_FALSE(XmlDocHelper(L"<broken>", false).IsLoaded());

    XmlDocHelper text(L"<r/>", false);
    ASSERT_TRUE(text.IsLoaded());
    EXPECT_FALSE(text.Save(L""));  // nothing to save to

    const fs::path source = dir / "source.xml";
    std::ofstream(source) << "<r><v>1</v></r>";
    XmlDocHelper file(Utf8ToWide(source.string()).c_str(), true);
    ASSERT_TRUE(file.IsLoaded());
    ASSERT_EQ(file.SetNodeTextAt(L"/r/v", L"2"), 0u);
    // A document loaded from a file saves back to that file when given an empty name; the
    // markup-built document above had no such file and refused.
    EXPECT_TRUE(file.Save(L""));
    EXPECT_NE(ReadFile(source).find("<v>2</v>"), std::string::npos);
    // An unwritable target makes Save throw _com_error rather than return false.
    EXPECT_THROW(file.Save(L"/nonexistent-folder/x.xml"), _com_error);
}

// Each case runs on a new thread, so its COM state starts from nothing and cannot affect the other
// cases.
TEST(XmlDocHelper, ApartmentOfTheThread)
{
    // No COM yet: the helper starts and ends it.
    std::thread([] {
        {
            XmlDocHelper helper(L"<r/>", false);
            EXPECT_TRUE(helper.IsLoaded());
        }
        // Once the helper is destroyed, COM is no longer initialised: the helper undid the
        // initialisation it made.
        EXPECT_FALSE(ComReady());
    }).join();
    // Already single-threaded: the helper works and leaves the apartment alone.
    std::thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        {
            XmlDocHelper helper(L"<r/>", false);
            EXPECT_TRUE(helper.IsLoaded());
        }
        // The apartment the caller entered outlives the helper, and the caller's single
        // CoUninitialize closes it, so the helper left no extra initialisation behind.
        EXPECT_TRUE(ComReady());
        CoUninitialize();
        EXPECT_FALSE(ComReady());
    }).join();
    // Already multithreaded: the helper's own initialisation is balanced.
    std::thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            XmlDocHelper helper(L"<r/>", false);
            EXPECT_TRUE(helper.IsLoaded());
        }
        // As in the single-threaded case, one CoUninitialize by the caller is enough to end COM,
        // whatever the helper did inside.
        EXPECT_TRUE(ComReady());
        CoUninitialize();
        EXPECT_FALSE(ComReady());
    }).join();
}

TEST(XmlDocHelper, EditingNodesAndAttributes)
{
    XmlDocHelper helper(L"<root><item id=\"1\" kind=\"a\"/><item id=\"2\"/><list><x>1</x><x>2</x></list></root>",
                        false);
    ASSERT_TRUE(helper.IsLoaded());

    // With false as the last argument, the existing "kind" keeps "a" and only the missing "new" is
    // added. Only the first /root/item is changed.
    EXPECT_EQ(helper.SetAttributesAt(L"/root/item", {{L"kind", L"b"}, {L"new", L"n"}}, false), 0u);
    XmlAttributeMap attributes;
    helper.CollectAttributesAt(L"/root/item", attributes);
    EXPECT_EQ(attributes, (XmlAttributeMap{{L"id", L"1"}, {L"kind", L"a"}, {L"new", L"n"}}));
    EXPECT_EQ(helper.SetAttributeAt(L"/root/item", L"kind", L"c"), 0u);
    // UpdateAttributeAt only changes an attribute the node already has; an absent name gives
    // ERROR_NOT_FOUND.
    EXPECT_EQ(helper.UpdateAttributeAt(L"/root/item", L"absent", L"x"), static_cast<DWORD>(ERROR_NOT_FOUND));
    // The plural form still returns 0 when a name is absent; that name is skipped, not added, as
    // the collected map below shows.
    EXPECT_EQ(helper.UpdateAttributesAt(L"/root/item", {{L"id", L"one"}, {L"absent", L"x"}}), 0u);
    attributes.clear();
    helper.CollectAttributesAt(L"/root/item", attributes);
    EXPECT_EQ(attributes, (XmlAttributeMap{{L"id", L"one"}, {L"kind", L"c"}, {L"new", L"n"}}));
    // A name that is not a valid XML name makes the DOM call fail, and the helper throws
    // _com_error.
    EXPECT_THROW(helper.SetAttributeAt(L"/root/item", L"1 bad name", L"x"), _com_error);

    IXMLDOMNodePtr child;
    ASSERT_EQ(helper.AppendChildElementAt(L"/root/list", L"x", L"3", child), 0u);
    // An empty text gives an element with no child, which serialises as <empty/>.
    ASSERT_EQ(helper.AppendChildElementAt(L"/root/list", L"empty", L"", child), 0u);
    CString inner;
    ASSERT_EQ(helper.GetInnerXml(helper.GetDocument()->selectSingleNode(L"/root/list"), inner), 0u);
    EXPECT_STREQ(inner, L"<x>1</x><x>2</x><x>3</x><empty/>");
    // The appended empty element has no content, so GetInnerXml reports ERROR_NOT_FOUND.
    EXPECT_EQ(helper.GetInnerXml(child, inner), static_cast<DWORD>(ERROR_NOT_FOUND));

    IXMLDOMNodePtr found;
    ASSERT_EQ(helper.FindChildElementAt(L"/root", L"item", L"id", L"2", found), 0u);
    CString id;
    helper.GetAttribute(found, L"id", id);
    EXPECT_STREQ(id, L"2");
    EXPECT_EQ(helper.FindChildElementAt(L"/root", L"item", L"id", L"9", found), static_cast<DWORD>(ERROR_NOT_FOUND));
    // On failure the output node is cleared, unlike the text outputs, which are left as they were.
    EXPECT_FALSE(found);
    // Empty name, attribute and value match the first child element of /root.
    ASSERT_EQ(helper.FindChildElementAt(L"/root", L"", L"", L"", found), 0u);
    EXPECT_EQ(_bstr_t(found->GetnodeName()), _bstr_t(L"item"));

    // Removes only the first item (id 1); the expected document further down still holds item id
    // 2.
    EXPECT_EQ(helper.RemoveNodeAt(L"/root/item"), 0u);
    EXPECT_EQ(helper.RemoveNodeAt(L"/root/none"), static_cast<DWORD>(ERROR_NOT_FOUND));
    // The document node itself cannot be removed, and the result is ERROR_NOT_FOUND.
    EXPECT_EQ(helper.RemoveNode(helper.GetDocument()), static_cast<DWORD>(ERROR_NOT_FOUND));

    IXMLDOMNodePtr list = helper.GetDocument()->selectSingleNode(L"/root/list");
    helper.SetAttribute(list, L"size", L"4");
    // ReplaceNodeContent replaces only the children; the element and its size attribute stay.
    ASSERT_EQ(helper.ReplaceNodeContent(list, L"<y>new</y>"), 0u);
    EXPECT_EQ(_bstr_t(list->Getxml()), _bstr_t(L"<list size=\"4\"><y>new</y></list>"));
    // ReplaceNodeXml replaces the whole element, attributes included, at the same place under
    // root.
    ASSERT_EQ(helper.ReplaceNodeXml(list, L"<list other=\"1\"><z/></list>"), 0u);
    EXPECT_EQ(_bstr_t(helper.GetDocument()->GetdocumentElement()->Getxml()),
              _bstr_t(L"<root><item id=\"2\"/><list other=\"1\"><z/></list></root>"));

    // The default selection counts positions from 0; XPath from 1.
    XmlDocHelper positions(L"<r><p>a</p><p>b</p></r>", false);
    CString text;
    positions.GetNodeTextAt(L"/r/p[1]", text);
    EXPECT_STREQ(text, L"b");
    EXPECT_EQ(positions.SetProperty(L"SelectionLanguage", L"XPath"), S_OK);
    positions.GetNodeTextAt(L"/r/p[1]", text);
    EXPECT_STREQ(text, L"a");
    // An unknown property name makes the helper throw instead of returning an HRESULT.
    EXPECT_THROW(positions.SetProperty(L"NoSuchProperty", L"x"), _com_error);

    CString markup = L"a<!-- one -->b<!--two-->c<!-- open";
    // Each closed <!-- ... --> is removed; an unterminated one at the end is left as it is.
    XmlDocHelper::StripComments(markup);
    EXPECT_STREQ(markup, L"abc<!-- open");
}

TEST(XmlDocHelper, ElementSets)
{
    XmlElementSet set;
    set.SetPath(L"/settings");
    // In the default mode a key is the element name and the id joined by a dot.
    EXPECT_EQ(XmlElementSet::JoinKey(L"port", L"p1"), CString(L"port.p1"));
    CString element, id;
    set.SplitKey(L"port.p1", &element, &id);
    EXPECT_STREQ(element, L"port");
    EXPECT_STREQ(id, L"p1");
    // In the default mode a key without a dot cannot be split and throws out_of_range.
    EXPECT_THROW(set.SplitKey(L"nodot", &element, &id), std::out_of_range);

    XmlDocHelper helper(L"<settings/>", false);
    set.SetNode(L"port.p1", nullptr);
    set.SetNode(L"port.p2", nullptr);
    set.SetAttributeSet(L"port.p1", {{L"enabled", L"yes"}});
    // Each registered key becomes an element under /settings with its id attribute followed by the
    // key's attribute set. A non-empty value goes into a value child; an empty value leaves the
    // element without one.
    ASSERT_EQ(helper.WriteElementValues(set, L"value", {{L"port.p1", L"9100"}, {L"port.p2", L""}}), 0u);
    EXPECT_EQ(_bstr_t(helper.GetDocument()->GetdocumentElement()->Getxml()),
              _bstr_t(L"<settings><port id=\"p1\" enabled=\"yes\"><value>9100</value></port><port id=\"p2\"/>"
                      L"</settings>"));

    XmlElementSet reader;
    reader.SetPath(L"/settings");
    reader.SetNode(L"port.p1", nullptr);
    reader.SetNode(L"port.p2", nullptr);
    reader.SetNode(L"port.p3", nullptr);
    std::map<CString, CString> values;
    // Only keys whose elements exist get an entry: p3 has none, and its node stays null. The
    // attribute sets read back include id.
    ASSERT_EQ(helper.ReadElementValues(reader, L"value", values), 0u);
    EXPECT_EQ(values, (std::map<CString, CString>{{L"port.p1", L"9100"}, {L"port.p2", L""}}));
    EXPECT_EQ(reader.GetAttributeSet(L"port.p1"), (XmlAttributeMap{{L"enabled", L"yes"}, {L"id", L"p1"}}));
    EXPECT_FALSE(reader.GetNode(L"port.p3"));

    XmlElementSet byName;
    // In this mode the element name is fixed and the whole key is the id.
    byName.SetElementNameMode(L"port");
    byName.SplitKey(L"p7", &element, &id);
    EXPECT_STREQ(element, L"port");
    EXPECT_STREQ(id, L"p7");
    // In this mode the id is fixed and the whole key is the element name.
    byName.SetIdMode(L"main");
    byName.SplitKey(L"tray", &element, &id);
    EXPECT_STREQ(element, L"tray");
    EXPECT_STREQ(id, L"main");
    EXPECT_EQ(byName.GetKeyMode(), 2);
    byName.Reset();
    EXPECT_EQ(byName.GetKeyMode(), 1);
}
