// The device-list writer, the stored list's place and the option reader of
// the search object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/VendorName.h"
#include "scout/service/XmlDocument.h"
#include "support/ScoutDlgHost.h"
#include "win/globalmem.h"

namespace scout_test {
namespace {

// Every written device element must have exactly these 24 children, in this order; column3 is not
// among them.
const std::vector<std::string> kChildren = {
    "devicename", "modelname",   "location",          "ipaddress",    "status",   "macaddress", "deviceid",
    "ext",        "ipv6address", "systemdescription", "serialnumber", "iotype",   "devicepath", "port",
    "drivername", "printername", "listedprintername", "mode",         "iodetail", "vid",        "pid",
    "vendor",     "productname", "scannerport"};

// A network record with mode 1; every other field keeps its default.
PrinterInfo Device(const wchar_t* address, const wchar_t* name)
{
    PrinterInfo record;
    record.ipaddress = address;
    record.devicename = name;
    record.iotype = L"Network";
    record.mode = 1;
    return record;
}

// The searcher writes each document into the block in out, and Output takes it back.
class DeviceListWriter : public ScoutDlgHost {
protected:
    // Copies the block's text, frees the block and clears out, so a check that out is null means
    // the last call handed out nothing; a null block yields "".
    std::wstring Output()
    {
        std::wstring text = out ? static_cast<const wchar_t*>(out) : L"";
        if (out)
            GlobalFree(out);
        out = nullptr;
        return text;
    }
    // The file a stored list goes to for the application ORRIN under the test's data folder.
    std::string StoredFile() const { return dataFolder + "/Halvern/NOLT/ORRIN/devices.xml"; }

    HGLOBAL out = nullptr;
};

TEST_F(DeviceListWriter, WritesEveryFieldOfEveryRecordInOrder)
{
    // A short text such as "ORRIN" is taken as the application's name, not as an option document.
    CBrisk2_SearcherDlg searcher(L"ORRIN", &out);
    // An empty list still gives a devicelist root with only the version attribute, and the count
    // becomes 0.
    searcher.MakeDeviceListXML({}, false);
    DeviceListDocument empty = ParseDeviceList(Output());
    ASSERT_TRUE(empty.parsed);
    EXPECT_EQ(empty.root, "devicelist");
    EXPECT_EQ(empty.attributeOrder, std::vector<std::string>{"version"});
    EXPECT_EQ(empty.attributes["version"], "1.0.1");
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_EQ(searcher.m_nLastDeviceCount, 0);

    PrinterInfo full = Device(L"10.77.0.2", L"LX4200");
    full.mode = -3;
    full.scannerport = L"\\\\.\\Usbscan0";
    full.column3 = L"not written";
    // The default record shows that even empty fields are written as children.
    searcher.MakeDeviceListXML({full, PrinterInfo()}, false);
    const std::wstring text = Output();
    // rfind at position 0 tests that the text starts with this: the declaration, CRLF, then the
    // root.
    EXPECT_EQ(text.rfind(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<devicelist version=\"1.0.1\">", 0), 0u);
    DeviceListDocument document = ParseDeviceList(text);
    ASSERT_EQ(document.entries.size(), 2u);
    for (const DeviceEntry& entry : document.entries) {
        EXPECT_EQ(entry.element, "device");
        EXPECT_EQ(entry.children, kChildren);
    }
    // A negative mode is written as it is; the default record's mode is written as 0.
    EXPECT_EQ(document.entries[0].text["mode"], "-3");
    EXPECT_EQ(document.entries[0].text["scannerport"], "\\\\.\\Usbscan0");
    EXPECT_EQ(document.entries[1].text["mode"], "0");
    EXPECT_EQ(document.entries[1].text["devicename"], "");
    // The count follows the records written, two here.
    EXPECT_EQ(searcher.m_nLastDeviceCount, 2);
}

TEST_F(DeviceListWriter, LoginModesCarryTheLoginAttributes)
{
    CBrisk2_SearcherDlg searcher(L"ORRIN", &out);
    searcher.m_nDialogMode = 3;
    searcher.m_nUpdate = 1;
    searcher.m_nLoginIsSavedId = 12;
    searcher.m_strLoginId = L"admin";
    // The ampersand comes back as "p&ss" after parsing, so the writer escaped it.
    searcher.m_strLoginPassword = L"p&ss";
    searcher.MakeDeviceListXML({}, false);
    DeviceListDocument document = ParseDeviceList(Output());
    // In dialog mode 3 the login attributes follow version, in this fixed order.
    EXPECT_EQ(document.attributeOrder,
              (std::vector<std::string>{"version", "update", "saveid", "loginid", "loginpassword"}));
    EXPECT_EQ(document.attributes["update"], "1");
    EXPECT_EQ(document.attributes["saveid"], "12");
    EXPECT_EQ(document.attributes["loginpassword"], "p&ss");
    searcher.m_nDialogMode = 4;
    searcher.m_nUpdate = 0;
    searcher.MakeDeviceListXML({}, false);
    // Mode 4 also carries the attributes, and an update of 0 is still written.
    EXPECT_EQ(ParseDeviceList(Output()).attributes["update"], "0");
}

TEST_F(DeviceListWriter, StoresTheSelectionAndHandsOutOnlyWhatTheCallerAskedFor)
{
    CBrisk2_SearcherDlg searcher(L"ORRIN", &out);
    PrinterInfo byColumn = Device(L"printer.test", L"A");
    // The address is a name, but column3 matches the selected address.
    byColumn.column3 = L"10.77.0.5";
    const PrinterInfoList list = {Device(L"10.77.0.2", L"B"), byColumn, Device(L"10.77.0.5", L"C")};
    searcher.m_strSelectedAddress = L"10.77.0.5";

    // A second write frees the first block.
    searcher.MakeDeviceListXML(list, false);
    HGLOBAL first = out;
    searcher.MakeDeviceListXML(list, false);
    EXPECT_NE(out, nullptr);
    // The first block was freed by the second write, which the shim reports as size 0.
    EXPECT_EQ(GlobalSize(first), 0u);
    // Unstored documents carry no selection.
    EXPECT_EQ(ParseDeviceList(Output()).entries.size(), 3u);

    // Storing outside a multi-device query frees the block and hands out none.
    searcher.MakeDeviceListXML(list, false);
    first = out;
    // With the multi-device flag at 0, storing writes the file, frees the block and leaves out
    // null.
    searcher.MakeDeviceListXML(list, true);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(GlobalSize(first), 0u);
    ASSERT_TRUE(std::filesystem::exists(StoredFile()));

    searcher.m_nMultiInfoFlag = 1;
    searcher.MakeDeviceListXML(list, true);
    DeviceListDocument handed = ParseDeviceList(Output());
    // The three devices, then two selecteddevice entries in list order: A, matched through
    // column3, and C, matched through its address.
    ASSERT_EQ(handed.entries.size(), 5u);
    EXPECT_EQ(handed.entries[3].element, "selecteddevice");
    EXPECT_EQ(handed.entries[3].text["devicename"], "A");
    EXPECT_EQ(handed.entries[4].text["devicename"], "C");

    // The stored file is the same document, whole.
    IXMLDOMDocumentPtr stored = CreateXmlDocument();
    ASSERT_TRUE(stored);
    const std::string file = StoredFile();
    // Loads the file the searcher stored, to compare it with what it handed out.
    EXPECT_EQ(stored->load(_variant_t(std::wstring(file.begin(), file.end()).c_str())), VARIANT_TRUE);
    EXPECT_EQ(ParseDeviceList(static_cast<const wchar_t*>(stored->Getxml())).entries.size(), 5u);

    // SaveDeviceListXML stores the same and never touches the output.
    std::filesystem::remove(StoredFile());
    // Writes the same file as MakeDeviceListXML with storing on, but leaves out untouched.
    searcher.SaveDeviceListXML(list, true);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(std::filesystem::exists(StoredFile()));
}

TEST_F(DeviceListWriter, TextsThatXmlForbidsStillGiveADocumentThatParses)
{
    CBrisk2_SearcherDlg searcher(L"ORRIN", &out);
    PrinterInfo odd = Device(L"10.77.0.2", L"");
    // Holds markup characters, two control characters and a tab.
    odd.devicename = CString(L"<&\"name\"\x01\x1F\tok");
    // A noncharacter and then a lone high surrogate, which XML forbids too.
    odd.devicename.AppendChar(static_cast<wchar_t>(0xFFFE));
    odd.devicename.AppendChar(static_cast<wchar_t>(0xD800));
    odd.devicename += L"end";
    // A well-formed surrogate pair, which must survive as one character.
    odd.location = L"\xD83D\xDE00 pair";
    searcher.MakeDeviceListXML({odd}, false);
    const std::wstring text = Output();
    DeviceListDocument document = ParseDeviceList(text);
    ASSERT_TRUE(document.parsed);
    ASSERT_EQ(document.entries.size(), 1u);
    // Each of the four forbidden characters becomes the same three bytes; the tab and the markup
    // characters are kept as text.
    EXPECT_EQ(document.entries[0].text["devicename"], "<&\"name\"\xEF\xBF\xBD\xEF\xBF\xBD\tok\xEF\xBF\xBD\xEF\xBF\xBD"
                                                      "end");
    EXPECT_EQ(document.entries[0].text["location"], "\xF0\x9F\x98\x80 pair");
    // A second, independent parser must accept the document too.
    std::vector<std::string> lines = ParseWithPython(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "devicename=<&\"name\"\xEF\xBF\xBD\xEF\xBF\xBD\tok\xEF\xBF\xBD\xEF\xBF\xBD"
                        "end");
}

// The path comes from the vendor and the application name or xmldevicepath, and it stays empty for
// names that would leave the vendor's folder.
class StoredListPath : public ScoutDlgHost {};

TEST_F(StoredListPath, LiesBelowTheVendorsFolderAndRefusesNamesThatLeaveIt)
{
    HGLOBAL out = nullptr;
    CBrisk2_SearcherDlg searcher(L"ORRIN", &out);
    const CString path = searcher.GetStoredListPath();
    EXPECT_EQ(Narrow(path.GetString()), dataFolder + "/Halvern/NOLT/ORRIN/devices.xml");
    // Asking for the path creates its folder.
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder + "/Halvern/NOLT/ORRIN"));
    searcher.m_strXmlDevicePath = L"Shared";
    // xmldevicepath takes the place of the application name as the folder.
    EXPECT_EQ(Narrow(searcher.GetStoredListPath().GetString()), dataFolder + "/Halvern/NOLT/Shared/devices.xml");

    searcher.m_strAppName.Empty();
    searcher.m_strXmlDevicePath.Empty();
    // With neither an application name nor a device path set, the path is empty.
    EXPECT_TRUE(searcher.GetStoredListPath().IsEmpty());

    // Cleared so that the check at the end can show the refused names created nothing.
    std::filesystem::remove_all(dataFolder + "/Halvern");
    const struct {
        const wchar_t* vendor;
        const wchar_t* folder;
    } refused[] = {{L"Halvern", L".."},   {L"Halvern", L"a\\..\\..\\b"},
                   {L"Halvern", L"/tmp"}, {L"Halvern", L"C:x"},
                   {L"..", L"ORRIN"},     {L"a/b", L"ORRIN"},
                   {L"Halvern", L"."}};
    for (const auto& c : refused) {
        searcher.m_strVendor = c.vendor;
        searcher.m_strAppName = c.folder;
        EXPECT_TRUE(searcher.GetStoredListPath().IsEmpty()) << Narrow(c.vendor) << " " << Narrow(c.folder);
    }
    // No refused name created a folder.
    EXPECT_TRUE(std::filesystem::is_empty(dataFolder));
}

class OptionReader : public ScoutDlgHost {
protected:
    // A search object whose option document holds these elements.
    std::unique_ptr<CBrisk2_SearcherDlg> With(const std::wstring& elements)
    {
        // The document is kept as a member because the searcher stores the text's pointer, as the
        // test at 721 shows, so the text must outlive the searcher.
        document = L"<option>" + elements + L"</option>";
        return std::make_unique<CBrisk2_SearcherDlg>(document.c_str(), &out);
    }
    std::wstring document;
    HGLOBAL out = nullptr;
};

TEST_F(OptionReader, ReadsEachKeyByItsRule)
{
    auto defaults = With(L"<appname>ORRIN</appname>");
    EXPECT_EQ(defaults->m_nDialogMode, 0);  // absent: 0, not the dialog's 1
    EXPECT_EQ(defaults->m_nBasicColumn, 3);
    EXPECT_TRUE(defaults->m_bShowStatusIcon);
    EXPECT_FALSE(defaults->m_bSearchUsbScanner);
    EXPECT_EQ(defaults->m_strVendor, L"Halvern");
    // The process-wide vendor name follows the vendor the last searcher read.
    EXPECT_EQ(GetVendorName(), L"Halvern");
    EXPECT_EQ(defaults->m_strIoType, L"Network");
    EXPECT_EQ(defaults->m_strDialogCaption, L"Select Printer");
    EXPECT_EQ(defaults->m_strMuiFileName, L"vorMUIDLL.dll");
    EXPECT_EQ(defaults->m_strAppName, L"ORRIN");

    auto set = With(L"<dialogmode>5</dialogmode><basiccolumn>abc</basiccolumn><showstatusicon>false</showstatusicon>"
                    L"<searchusbscanner>true</searchusbscanner><vendor>Orrin</vendor><login_issavedid>12x"
                    L"</login_issavedid><snmp_community_key>ORRIN</snmp_community_key><xmldevicepath>Shared"
                    L"</xmldevicepath>");
    EXPECT_EQ(set->m_nDialogMode, 5);
    // A non-numeric basiccolumn reads as 0 and not as the default 3; login_issavedid "12x" reads
    // its leading 12.
    EXPECT_EQ(set->m_nBasicColumn, 0);
    // The words "false" and "true" leave both flags at their defaults; the next case shows that 0
    // and 1 set them.
    EXPECT_TRUE(set->m_bShowStatusIcon);
    EXPECT_FALSE(set->m_bSearchUsbScanner);
    EXPECT_EQ(set->m_nLoginIsSavedId, 12);
    EXPECT_EQ(set->m_strSnmpCommunityKey, L"ORRIN");
    EXPECT_EQ(set->m_strXmlDevicePath, L"Shared");
    EXPECT_EQ(GetVendorName(), L"Orrin");

    auto only = With(L"<showstatusicon>0</showstatusicon><searchusbscanner>1</searchusbscanner><basiccolumn>"
                     L"</basiccolumn><vendor></vendor>");
    EXPECT_FALSE(only->m_bShowStatusIcon);
    EXPECT_TRUE(only->m_bSearchUsbScanner);
    // An empty basiccolumn keeps 3, and an empty vendor keeps the default vendor.
    EXPECT_EQ(only->m_nBasicColumn, 3);
    EXPECT_EQ(GetVendorName(), L"Halvern");
}

TEST_F(OptionReader, ShortTextsAndTextsThatDoNotParseAreApplicationNames)
{
    // 20 characters of well-formed XML name the application; 21 are an option document.
    const wchar_t* twenty = L"<aaaaaaaaaaaaaaaaa/>";
    const wchar_t* twentyOne = L"<aaaaaaaaaaaaaaaaaa/>";
    ASSERT_EQ(std::wstring(twenty).size(), 20u);
    CBrisk2_SearcherDlg named(twenty, &out);
    // At 20 characters the text names the application even though it is well-formed XML.
    EXPECT_EQ(named.m_strAppName, twenty);
    EXPECT_EQ(named.m_strVendor, L"Halvern");
    CBrisk2_SearcherDlg document(twentyOne, &out);
    EXPECT_TRUE(document.m_strAppName.IsEmpty());
    // The option document is kept as the caller's own pointer, not as a copy.
    EXPECT_EQ(document.m_pszOptionXml, twentyOne);
    const wchar_t* broken = L"<option><appname>ORRIN</option>";
    CBrisk2_SearcherDlg notParsed(broken, &out);
    // A text that does not parse names the application, whatever its length.
    EXPECT_EQ(notParsed.m_strAppName, broken);
    EXPECT_EQ(notParsed.m_pszOptionXml, nullptr);
}

// Attributes named a<from> to a<to - 1>, each with the value.
std::wstring Attributes(int from, int to, const std::wstring& value)
{
    // For example, Attributes(0, 2, L"x") gives " a0='x' a1='x'".
    std::wstring text;
    for (int i = from; i < to; ++i)
        text += L" a" + std::to_wstring(i) + L"='" + value + L"'";
    return text;
}

// A hostile option document's elements carry as many attributes as the
// service keeps at the most; the devices, their children and the option
// values are read as from a sane one. The bound is the work the parser's
// check of each attribute against the earlier ones can cost.
TEST_F(OptionReader, ElementsKeepAtMostTheBoundOfAttributes)
{
    // Quoted '>' and '/' check that the bounding scan does not end the tag inside a value.
    const std::wstring many = Attributes(0, 2000, L"x>/y");
    // Placed where '=' is not an attribute's, so those places must not count toward the bound.
    const std::wstring equals(5000, L'=');
    const std::wstring hidden = L"<device" + Attributes(0, 2000, L"x") + L"/>";
    std::wstring referenced = hidden;
    // Each '=' becomes the five-character &#61;, and stepping by 5 skips the text just inserted.
    for (size_t at = 0; (at = referenced.find(L'=', at)) != std::wstring::npos; at += 5)
        referenced.replace(at, 1, L"&#61;");
    const wchar_t* device = L"<device><ipaddress>10.0.0.1</ipaddress></device>";
    struct Case {
        const char* name;
        std::wstring devices;  // in <devicelist>
        std::wstring declaration;
        BoundedMarkup::Outcome outcome;
        long attributes;  // of the first device; -1: not read
        const wchar_t* lastKept;
    };
    // The bound is 256, so a0 to a255 are kept; in the duplicate case the repeated a0 lies past
    // the bound and is cut, so the document parses; entities that expand to too many attributes
    // are refused whole.
    const Case cases[] = {
        {"a few", L"<device id='1' kind=\"x\"><ipaddress>10.0.0.1</ipaddress></device>", L"", BoundedMarkup::kWhole, 2,
         nullptr},
        {"2,000 with '>' and '/' in their values", L"<device" + many + L"><ipaddress>10.0.0.1</ipaddress></device>",
         L"", BoundedMarkup::kCut, 256, L"x>/y"},
        {"2,000 on an empty element", L"<device" + many + L"/>" + device, L"", BoundedMarkup::kCut, 256, L"x>/y"},
        {"a name twice beyond the bound",
         L"<device" + Attributes(0, 300, L"x") + L" a0='again'><ipaddress>10.0.0.1</ipaddress></device>", L"",
         BoundedMarkup::kCut, 256, L"x"},
        {"'=' in a comment, a CDATA section, a processing instruction and text",
         L"<!--" + equals + L"--><?pi " + equals + L"?><device><ipaddress>10.0.0.1</ipaddress><location><![CDATA[<" +
             equals + L"]]>" + equals + L"</location></device>",
         L"", BoundedMarkup::kWhole, 0, nullptr},
        {"a small entity", L"<device><ipaddress>&address;</ipaddress></device>",
         L"<!DOCTYPE option [<!-- \" ' --><!ENTITY address \"10.0.0.1\">]>", BoundedMarkup::kWhole, 0, nullptr},
        {"an entity of an element with 2,000", L"&hidden;" + std::wstring(device),
         L"<!DOCTYPE option [<!ENTITY hidden \"" + hidden + L"\">]>", BoundedMarkup::kRefused, -1, nullptr},
        {"the same through character references", L"&hidden;" + std::wstring(device),
         L"<!DOCTYPE option [<!ENTITY hidden \"" + referenced + L"\">]>", BoundedMarkup::kRefused, -1, nullptr},
    };
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("scout-listfile-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "list.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring text =
            c.declaration + L"<option><appname>ORRIN</appname><devicelist>" + c.devices + L"</devicelist></option>";
        const BoundedMarkup bounded = BoundElementAttributes(text.c_str());
        EXPECT_EQ(bounded.outcome, c.outcome);
        // A problem text appears exactly when the outcome is not kWhole.
        EXPECT_EQ(bounded.problem.IsEmpty(), c.outcome == BoundedMarkup::kWhole) << bounded.problem.GetString();
        // The search object reads its values from it, or takes a refused
        // text for an application's name as any that does not parse.
        CBrisk2_SearcherDlg reader(text.c_str(), &out);
        // A refused text is taken whole as the name, so the name is ORRIN only for the documents
        // that can be read.
        EXPECT_EQ(reader.m_strAppName == L"ORRIN", c.attributes >= 0);
        // The same document as a list file, in UTF-16 with its mark and in
        // UTF-8, is held to the same bound.
        for (const bool utf16 : {true, false}) {
            // UTF-16 starts with the little-endian byte-order mark.
            std::string bytes = utf16 ? std::string("\xFF\xFE", 2) : std::string();
            for (wchar_t character : text) {
                // Low byte, then high byte for UTF-16; the UTF-8 form keeps only the low byte,
                // which is enough because every case is ASCII.
                bytes.push_back(static_cast<char>(character & 0xFF));
                if (utf16)
                    bytes.push_back(static_cast<char>(character >> 8));
            }
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
            bool refused = false;
            IXMLDOMDocumentPtr fromFile = LoadXmlFile(file.wstring().c_str(), &refused);
            ASSERT_NE(fromFile, nullptr);
            // Only the entity cases are refused when loaded from a file.
            EXPECT_EQ(refused, c.attributes < 0) << utf16;
            IXMLDOMNodePtr first = fromFile->selectSingleNode(L"/option/devicelist/device");
            if (c.attributes < 0) {
                EXPECT_EQ(first, nullptr) << utf16;
                // A refused file yields no device node, so there is nothing more to check.
                continue;
            }
            ASSERT_NE(first, nullptr) << utf16;
            EXPECT_EQ(first->Getattributes()->Getlength(), c.attributes) << utf16;
            EXPECT_EQ(SelectNodeText(fromFile, L"/option/devicelist/device/ipaddress"), L"10.0.0.1") << utf16;
        }
        bool parsed = false;
        IXMLDOMDocumentPtr document = LoadXmlText(text.c_str(), &parsed);
        // Loading from text refuses the same cases as loading from a file.
        EXPECT_EQ(parsed, c.attributes >= 0);
        if (c.attributes < 0)
            continue;
        IXMLDOMNodePtr first = document->selectSingleNode(L"/option/devicelist/device");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->Getattributes()->Getlength(), c.attributes);
        if (c.lastKept) {
            // The first ones are kept, with their values.
            IXMLDOMElementPtr element = first;
            // a255 is the last attribute kept and keeps its value; a256 is gone.
            EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(_bstr_t(element->getAttribute(L"a255")))), c.lastKept);
            EXPECT_EQ(element->getAttributeNode(L"a256"), nullptr);
        }
        EXPECT_EQ(SelectNodeText(document, L"/option/devicelist/device/ipaddress"), L"10.0.0.1");
    }
    // Removes the per-process folder and the list file it held.
    std::filesystem::remove_all(folder);
}

TEST_F(OptionReader, XmlValuesAndNodeTexts)
{
    // Built without an option text, through the constructor's other form.
    CBrisk2_SearcherDlg searcher(&out, 1);
    const wchar_t* text = L"<devicelist><device><ipaddress>USB001</ipaddress></device></devicelist>";
    EXPECT_EQ(searcher.GetXMLValue(text, L"/devicelist/device/ipaddress"), L"USB001");
    EXPECT_TRUE(searcher.GetXMLValue(text, L"/devicelist/device/port").IsEmpty());
    // An empty query, a text that does not parse and a null text all give an empty value rather
    // than an error.
    EXPECT_TRUE(searcher.GetXMLValue(text, L"").IsEmpty());
    EXPECT_TRUE(searcher.GetXMLValue(L"<devicelist>", L"/devicelist").IsEmpty());
    EXPECT_TRUE(searcher.GetXMLValue(nullptr, L"/devicelist").IsEmpty());
    IXMLDOMDocumentPtr document = LoadXmlText(text);
    IXMLDOMNodePtr device = document->selectSingleNode(L"/devicelist/device");
    EXPECT_EQ(searcher.GetNodeText(device, L"ipaddress"), L"USB001");
    EXPECT_TRUE(searcher.GetNodeText(device, L"port").IsEmpty());
    // A null node gives an empty text.
    EXPECT_TRUE(searcher.GetNodeText(nullptr, L"ipaddress").IsEmpty());
}

}  // namespace
}  // namespace scout_test
