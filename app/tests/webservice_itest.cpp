// TesselApp's web-service helper: its work files, the printer's
// status-monitor and ZEL documents (web server and simulated USB face), the
// host information, and the service's three requests against a service made
// of Python's http.server, all in a network namespace of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/program/ModuleDirectory.h"
#include "app/program/WorkFolder.h"
#include "app/wizard/CZELClientHelper.h"
#include "engine/util/UsbPrinterPorts.h"
#include "sim/harness/ChildProcess.h"
#include "sim/web/WebServer.h"
#include "support/CStringPrinter.h"
#include "support/PrinterTestBed.h"
#include "testing/temp_folder.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/path.h"
#include "win/registry.h"
#include "win/wtext.h"

using tessel::harness::ChildProcess;
using tessel::sim::WebServer;
using tessel::sim::WebServerOptions;

namespace {

const char kDeviceId[] = "MFG:Halvern;CMD:PJL;MDL:LX-4200;FWV:1;";

::testing::Environment* const kWorkFolder = ::testing::AddGlobalTestEnvironment(new WorkFolderEnvironment);

// Builds a CString from the wide text of the UTF-8 input. Model names and paths go through it
// before they reach the helper.
CString Wide(const std::string& text)
{
    return tessel::platform::Utf8ToWide(text).c_str();
}

// Reads the whole file as bytes. A file that cannot be opened yields "<missing>", which none of
// the expected contents equal, so a file that was never written fails the comparison instead of
// passing as empty.
std::string ReadFile(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return "<missing>";
    std::string text;
    char chunk[4096];
    size_t n = 0;
    // Appends chunks of up to 4096 bytes until fread returns 0, which covers both the end of the
    // file and a read error.
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, n);
    fclose(file);
    return text;
}

// The ASSERT returns only from this helper, so the calling test records the failure and goes on.
void WriteFile(const std::string& path, const std::string& text)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

// The reverse of Wide. It gives std::string paths for the filesystem calls and for comparing with
// expected texts.
std::string Native(const CString& path)
{
    return tessel::platform::WideToUtf8(path.GetString());
}

// A printer on loopback with kind 0, the kind whose work-file names carry the IP address instead
// of the port (see WorkFileNames). Each test passes its own model name, so the work files of
// different tests, whose names begin with the model, never share a name.
AppDeviceInfoRecord NetworkRecord(const char* model = "LX-4200")
{
    AppDeviceInfoRecord record;
    record.modelName = Wide(model);
    record.ipAddress = L"127.0.0.1";
    record.portName = L"127.0.0.1";
    record.connectionKind = 0;
    return record;
}

// A status-monitor document with an entry of each kind the matcher tells
// apart: a pattern whose byte 4 is FF (that byte is not compared), one with
// an all-zero mask (nothing compared, so it never matches) and a plain one.
const char kStatusMonitor[] =
    "<StatusMonitorInfo><Status>"
    "<PaperJam STRING=\"Paper jam\" GeneralMSG=\"\"><Status>[00][01][00][00][FF][00][00][00]</Status></PaperJam>"
    "<NeverMatches STRING=\"Never\" GeneralMSG=\"\"><Status>[00][02][00][00][00][00][00][00]</Status>"
    "<Mask>[00][00][00][00][00][00][00][00]</Mask></NeverMatches>"
    "<Ready STRING=\"Ready\" GeneralMSG=\"\"><Status>[00][00][00][00][00][00][00][00]</Status></Ready>"
    "</Status></StatusMonitorInfo>";

// Runs PrinterTestBed's setup first, then points the helper at loopback. The ini names the server
// and the client-id, version and diagnosis request paths that the script in StartService answers.
class WebService : public PrinterTestBed {
protected:
    void SetUp() override
    {
        PrinterTestBed::SetUp();
        // The tests expect V1.10 as the current version and as the host information's
        // ClientVersion, and the service never sends it, which matches Util_Version here.
        WriteIni("WEBSERVER=127.0.0.1\nCLIENTID_REQ=/cid\nVERSION_REQ=/version\nDIGNOSIS_REQ=/diagnosis\n"
                 "Util_Version=V1.10\n");
        // HostInformationFromTheTemplate expects this code in the written Langauge element.
        gAppSettings.languageCode = L"DE";
    }

    // The service: Python's http.server on port 80 of loopback. GET answers
    // from a table, a path beginning "/slow" after 3 s; POST bodies go to
    // "posted.bin" in the folder, answered with a diagnosis reply.
    bool StartService()
    {
        // ThreadingHTTPServer lets a request wait on "/slow" without holding up others. The server
        // binds in its constructor, before "ready" is printed and flushed, so a caller that has
        // seen the line can connect at once. Any GET path not in the table gets 404 with body
        // "no". log_message is silenced.
        static const char kScript[] = R"(
import http.server, sys, time
folder = sys.argv[1]
answers = {
    '/cid0': b'<CustomerID>4711</CustomerID>',
    '/slowcid7': b'<CustomerID>99</CustomerID>',
    '/version': b'<ZELClient><LastestVersion>V2.00</LastestVersion><UpdateDate>2026-01-02</UpdateDate>'
                b'<ZELHomeURL>http://zel/home</ZELHomeURL>'
                b'<MinimumCompatibleVersion>V1.9</MinimumCompatibleVersion></ZELClient>',
}
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def answer(self, status, body):
        self.send_response(status)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        if self.path.startswith('/slow'):
            time.sleep(3)
        body = answers.get(self.path)
        self.answer(200 if body else 404, body or b'no')
    def do_POST(self):
        body = self.rfile.read(int(self.headers['Content-Length']))
        with open(folder + '/posted.bin', 'wb') as out:
            out.write(body)
        with open(folder + '/posted.type', 'w') as out:
            out.write(self.headers['Content-Type'])
        self.answer(200, b'<ZEL>SUCCESS<URL>http://zel/report/1</URL></ZEL>')
server = http.server.ThreadingHTTPServer(('127.0.0.1', 80), Handler)
print('ready', flush=True)
server.serve_forever()
)";
        // The script runs through -c with the fixture's folder as argv[1], which is where a POST
        // leaves posted.bin and posted.type. The start counts only once "ready" appears within
        // kChildWaitMs.
        return service.Start({"python3", "-c", kScript, folder.Native()}) &&
               service.WaitForLine("ready", tessel::harness::kChildWaitMs);
    }

    // A member, so the child lives for the whole test. LateAnswerLeavesTheCallerAlone stops it
    // early.
    ChildProcess service;
};

}  // namespace

TEST_F(WebService, WorkFileNames)
{
    const std::string work = WorkFolderEnvironment::Work();
    // The expected paths join this folder and a file name with no separator, so
    // GetModuleDirectory's result must already end in one.
    const std::string program = Native(GetModuleDirectory());
    AppDeviceInfoRecord usb;
    usb.modelName = L"ABC";
    usb.portName = L"USB001";
    usb.ipAddress = L"10.0.0.9";
    usb.connectionKind = 1;
    AppDeviceInfoRecord network = usb;
    network.connectionKind = 0;
    network.ipAddress = L"10.0.0.5";
    struct Case {
        const AppDeviceInfoRecord& record;
        int type;
        std::string path;
    } cases[] = {
        {usb, 0, work + "/ABC_USB001_ZEL.xml"}, {network, 0, work + "/ABC_10.0.0.5_ZEL.xml"},
        {usb, 1, work + "/hostinfo.xml"},       {usb, 2, program + "hostinfo.xml"},
        {usb, 3, work + "/ABC_Diagnosis.XML"},  {network, 4, work + "/ABC_10.0.0.5_GB.xml"},
        {usb, 5, work + "/ABC_Request.txt"},    {usb, 6, work + "/ABC_FW.hd"},
        {usb, 7, program + "Tesselconfig.xml"}, {usb, 8, work + "TesselInput.xml"},  // no separator added
    };
    // The type is streamed into each failure so the case that broke can be found.
    for (const Case& c : cases)
        EXPECT_EQ(Native(CZELClientHelper::GetWorkFileName(c.record, c.type)), c.path) << c.type;
    // FolderOfPath keeps the trailing separator and accepts both '/' and '\'. A name without any
    // separator gives an empty folder.
    EXPECT_EQ(CZELClientHelper::FolderOfPath(L"/a/b/c.xml"), L"/a/b/");
    EXPECT_EQ(CZELClientHelper::FolderOfPath(L"C:\\W\\f.xml"), L"C:\\W\\");
    EXPECT_EQ(CZELClientHelper::FolderOfPath(L"plain"), L"");
}

// Without a prepared work folder the program's own folder stands in:
// RemoveWorkFolder deletes only a folder that PrepareWorkFolder chose.
TEST_F(WebService, OnlyAPreparedWorkFolderIsRemoved)
{
    // Remembers the path that PrepareWorkFolder chose, to check that preparing again lands on the
    // same folder.
    const CString prepared = WorkFolder();
    const std::string standIn = folder.Native() + "/program";
    std::filesystem::create_directories(standIn);
    folder.Write("program/TesselApp.ini", "[TesselApp]\n");
    SetWorkFolder(Wide(standIn));
    EXPECT_TRUE(CZELClientHelper::RemoveWorkFolder());
    EXPECT_TRUE(std::filesystem::exists(standIn + "/TesselApp.ini"));

    // The prepared folder goes with its files, and is made again for the tests that follow.
    SetWorkFolder(L"");
    ASSERT_TRUE(CZELClientHelper::PrepareWorkFolder());
    EXPECT_EQ(WorkFolder(), prepared);
    // The prepared folder gets a file first, so the removal below has to delete contents, not just
    // an empty folder.
    folder.Write("ZEL-file", "x");
    std::filesystem::copy_file(folder.Native() + "/ZEL-file", WorkFolderEnvironment::Work() + "/file");
    EXPECT_TRUE(CZELClientHelper::RemoveWorkFolder());
    EXPECT_FALSE(std::filesystem::exists(WorkFolderEnvironment::Work()));
    SetWorkFolder(L"");
    ASSERT_TRUE(CZELClientHelper::PrepareWorkFolder());
}

TEST_F(WebService, LanguageIdClientIdAndSmallHelpers)
{
    CZELClientHelper helper;
    // SaveLanguageId stores LANGID as REG_SZ under HKCU\SOFTWARE\Halvern\TESSELAPP. The lines
    // below read it back directly.
    ASSERT_TRUE(helper.SaveLanguageId(L"EN"));
    wchar_t text[16] = {};
    // RegGetValueW takes the buffer size in bytes, hence sizeof and not the element count.
    DWORD size = sizeof text;
    DWORD type = 0;
    ASSERT_EQ(
        RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Halvern\\TESSELAPP", L"LANGID", RRF_RT_ANY, &type, text, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(text, L"EN");

    // No client id has been stored in this test bed yet, and the getter then reports 0.
    EXPECT_EQ(CZELClientHelper::GetClientId(), 0);
    ASSERT_TRUE(CZELClientHelper::SetClientId(4711));
    EXPECT_EQ(CZELClientHelper::GetClientId(), 4711);

    CString levels[4];
    // Values 0 to 100 are shown with a percent sign and anything above 100 as "N/A". Both 101 and
    // 255 give "N/A", and 0 still gives "0%".
    const BYTE values[4] = {100, 101, 0, 255};
    CZELClientHelper::FormatLevels(values, &levels[0], &levels[1], &levels[2], &levels[3]);
    EXPECT_EQ(levels[0], L"100%");
    EXPECT_EQ(levels[1], L"N/A");
    EXPECT_EQ(levels[2], L"0%");
    EXPECT_EQ(levels[3], L"N/A");
    // Only four dotted parts of digits pass. Three parts or a letter in a part fail.
    for (const auto& [address, valid] :
         std::vector<std::pair<const wchar_t*, bool>>{{L"1.2.3.4", true}, {L"1.2.3", false}, {L"1.2.3.a", false}})
        EXPECT_EQ(CZELClientHelper::IsIpAddressText(address), valid) << address;

    // The shell's delete: the folder with everything below it, also when
    // the recycle bin is asked for (there is none here).
    for (bool permanent : {true, false}) {
        // The tree is built again on each pass because the previous pass deleted it.
        std::filesystem::create_directories(folder.Native() + "/tree/sub");
        folder.Write("tree/a.txt", "a");
        folder.Write("tree/sub/b.txt", "b");
        EXPECT_TRUE(DeleteFolderTree(Wide(folder.Native() + "/tree"), permanent));
        EXPECT_FALSE(std::filesystem::exists(folder.Native() + "/tree"));
    }
    // Deleting a folder that no longer exists reports failure.
    EXPECT_FALSE(DeleteFolderTree(Wide(folder.Native() + "/tree"), true)) << "nothing to delete";

    // Worked case: "V1.10" against "V1.9" differs first at the fourth character, '1' below '9', so
    // the current version counts as below the minimum and the result is 1. Against minimum "V1.0",
    // '1' is above '0'. Against latest "V2.00", '1' is below '2', so the result is 2. When current
    // equals latest, the result is 0.
    VersionRecord version;
    version.currentVersion = L"V1.10";
    version.minimumCompatibleVersion = L"V1.9";
    version.latestVersion = L"V2.00";
    EXPECT_EQ(CZELClientHelper::CompareVersions(version), 1) << "compared as texts, V1.10 sorts below V1.9";
    version.minimumCompatibleVersion = L"V1.0";
    EXPECT_EQ(CZELClientHelper::CompareVersions(version), 2);
    version.latestVersion = L"V1.10";
    EXPECT_EQ(CZELClientHelper::CompareVersions(version), 0);
}

TEST_F(WebService, StatusEntryMatching)
{
    AppDeviceInfoRecord record = NetworkRecord("Match");
    // The document is placed under the type-4 work-file name, the status-monitor file, so the
    // matcher finds it without any fetch.
    WriteFile(Native(CZELClientHelper::GetWorkFileName(record, 4)), kStatusMonitor);
    struct Case {
        std::vector<BYTE> raw;
        bool matched;
        const wchar_t* text;
        const wchar_t* element;
    } cases[] = {
        {{0x00, 0x01, 0, 0, 0x42, 0, 0, 0}, true, L"Paper jam", L"PaperJam"},  // byte 4 skipped: the pattern's FF
        {{0x55, 0x01, 0, 0, 0x00, 0, 0, 0}, true, L"Paper jam", L"PaperJam"},  // byte 0 never compared
        {{0x00, 0x02, 0, 0, 0, 0, 0, 0}, false, L"kept", L""},                 // an all-zero mask never matches
        {{0x00, 0x00, 0, 0, 0, 0, 0, 1}, false, L"kept", L""},
        {{0x00, 0x00, 0, 0, 0, 0, 0, 0}, true, L"Ready", L"Ready"},
    };
    CZELClientHelper helper;
    for (const Case& c : cases) {
        // Overwrites the eight status bytes of the record for this case.
        std::copy(c.raw.begin(), c.raw.end(), record.rawStatus);
        // Cleared so each case sees only what this call writes. A failed match must leave it
        // empty.
        record.statusElement.Empty();
        // Preset so the cases can prove that a failed match leaves the caller's text untouched.
        CString text = L"kept";
        // The fourth case fails on both patterns: PaperJam needs byte 1 to be 01, and Ready
        // compares byte 7, which is 1 here. The all-zero last case matches only Ready.
        EXPECT_EQ(helper.MatchStatusEntry(record, &text), c.matched);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(record.statusElement, c.element);
    }
    std::filesystem::remove(Native(CZELClientHelper::GetWorkFileName(record, 4)));
}

TEST_F(WebService, StatusMonitorDocumentFetchedOnlyWhenNeeded)
{
    WebServerOptions options;
    options.port = 80;
    // An in-process server on port 80 of loopback, the address the network record names. It keeps
    // every request it receives, which the counts below rely on.
    WebServer web(options);
    std::string error;
    ASSERT_TRUE(web.Start(&error)) << error;
    web.SetAnswer("/GlanceBoard/GB.xml", {200, {}, kStatusMonitor});
    AppDeviceInfoRecord record = NetworkRecord("Fetch");
    // Byte 1 set to 01 matches the PaperJam pattern; the other bytes stay as the record left them.
    record.rawStatus[1] = 0x01;
    const std::string workFile = Native(CZELClientHelper::GetWorkFileName(record, 4));
    CZELClientHelper helper;
    // Each fetch of the document is one request to the server, so this count shows whether the
    // helper used the network or its work file.
    auto fetches = [&] { return web.Requests().size(); };

    CString text;
    EXPECT_TRUE(helper.GetNetworkGBXML(record, 0, &text)) << "missing: fetched";
    EXPECT_EQ(text, L"Paper jam");
    EXPECT_EQ(fetches(), 1u);
    EXPECT_EQ(ReadFile(workFile), kStatusMonitor);
    EXPECT_TRUE(helper.GetNetworkGBXML(record, 0, &text)) << "usable: kept";
    EXPECT_EQ(fetches(), 1u);
    WriteFile(workFile, "<StatusMonitorInfo/>");  // shorter than 30 bytes
    EXPECT_TRUE(helper.GetNetworkGBXML(record, 0, &text));
    EXPECT_EQ(fetches(), 2u);
    // The file is kept only when it is at least 30 bytes long and is XML. Here the fetch replaces
    // the bad file with the server's document.
    WriteFile(workFile, std::string(40, 'x'));  // long enough, but no XML
    EXPECT_TRUE(helper.GetNetworkGBXML(record, 0, &text));
    EXPECT_EQ(fetches(), 3u);
    EXPECT_EQ(ReadFile(workFile), kStatusMonitor);

    // A printer without the document leaves no work file.
    std::filesystem::remove(workFile);
    // With a 404 the call fails, the text keeps its earlier value and no work file is created.
    web.SetAnswer("/GlanceBoard/GB.xml", {404, {}, "not here"});
    text = L"kept";
    EXPECT_FALSE(helper.GetNetworkGBXML(record, 0, &text));
    EXPECT_EQ(text, L"kept");
    EXPECT_FALSE(std::filesystem::exists(workFile));

    // The ZEL document: "/ZEL/ZEL.xml" into work file 0.
    web.SetAnswer("/ZEL/ZEL.xml", {200, {}, "<ZEL>doc</ZEL>"});
    // The document is written as received to work file 0.
    EXPECT_TRUE(helper.GetNetworkZelXML(record));
    const std::string zelFile = Native(CZELClientHelper::GetWorkFileName(record, 0));
    EXPECT_EQ(ReadFile(zelFile), "<ZEL>doc</ZEL>");
    web.SetAnswer("/ZEL/ZEL.xml", {500, {}, "error page"});
    // The file written just above does not survive a failed fetch: after the 500 no work file 0
    // remains.
    EXPECT_FALSE(helper.GetNetworkZelXML(record));
    EXPECT_FALSE(std::filesystem::exists(zelFile));
}

TEST_F(WebService, VendorBlocksAndTheZelDocumentOverUsb)
{
    // Plugs a simulated printer with the device ID above.
    auto printer = Plug("ZEL001", kDeviceId);
    wchar_t path[kDevicePathChars] = {};
    // Looks the printer up by the port name USB001. A null handle means no printer was found.
    HANDLE port = GetUSBControlPortName(L"", L"USB001", nullptr, path);
    ASSERT_NE(port, nullptr);
    CZELClientHelper helper;

    // 510 bytes: three pieces, the last one with no bytes kept.
    const std::string block = std::string(255, 'a') + std::string(255, 'b');
    // Answer 0 gives the length in bytes 4 and 5, high byte first: 0x01 * 256 + 0xFE = 510.
    // Answers 1 and 2 hold 255 bytes each.
    printer->SetVendorAnswer(0x0D, 0, 0, {0, 0, 0, 0, 0x01, 0xFE, 0, 0});
    printer->SetVendorAnswer(0x0D, 1, 0, std::vector<BYTE>(block.begin(), block.begin() + 255));
    printer->SetVendorAnswer(0x0D, 2, 0, std::vector<BYTE>(block.begin() + 255, block.end()));
    const std::string file = folder.Native() + "/block.xml";
    CString text;
    EXPECT_EQ(helper.ReadVendorBlock(&text, true, Wide(file), port), 0) << "the third piece is asked for";
    // The third piece's 'zz' is fetched but not kept: the text and the file hold exactly the 510
    // bytes of the first two pieces.
    printer->SetVendorAnswer(0x0D, 3, 0, {'z', 'z'});
    ASSERT_EQ(helper.ReadVendorBlock(&text, true, Wide(file), port), 1);
    EXPECT_EQ(text, Wide(block));
    EXPECT_EQ(ReadFile(file), block);

    // A length past 1 MiB is refused before anything is allocated.
    printer->SetVendorAnswer(0x0D, 0, 0, {0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0});
    // The read fails both without a file and with a file in a folder that does not exist.
    EXPECT_EQ(helper.ReadVendorBlock(&text, false, L"", port), 0);
    EXPECT_EQ(helper.ReadVendorBlock(&text, true, Wide(folder.Native() + "/no/such/folder.xml"), port), 0);

    // The status-monitor document over USB, then its lookup.
    printer->ClearVendorAnswers();
    const std::string table = kStatusMonitor;
    // The document must fit the two pieces of 255 bytes that are set up below.
    ASSERT_LT(table.size(), 510u);
    // The same length layout as above: the size split into a high and a low byte at bytes 4 and 5.
    printer->SetVendorAnswer(0x0D, 0, 0,
                             {0, 0, 0, 0, static_cast<BYTE>(table.size() >> 8), static_cast<BYTE>(table.size()), 0, 0});
    printer->SetVendorAnswer(0x0D, 1, 0, std::vector<BYTE>(table.begin(), table.begin() + 255));
    printer->SetVendorAnswer(0x0D, 2, 0, std::vector<BYTE>(table.begin() + 255, table.end()));
    AppDeviceInfoRecord record;
    record.modelName = L"LX-4200";
    record.portName = L"USB001";
    record.connectionKind = 1;
    CString status;
    // The document read over the port goes to work file 4 and is then matched. "Ready" is the
    // entry whose pattern is all zero.
    ASSERT_TRUE(helper.GetUSBGBXML(record, &status, port));
    EXPECT_EQ(status, L"Ready");
    EXPECT_EQ(ReadFile(Native(CZELClientHelper::GetWorkFileName(record, 4))), table);
    // The handle is closed here. GetUSBZelXML takes only the record, so it reaches the printer
    // through the record's ids set below.
    CloseHandle(port);

    // The ZEL document through the port library: the 1B 91 exchange on the bulk pipes.
    record.vendorId = 0x3A5C;
    // GetUSBZelXML reaches the printer only through the record, so the ids and device ID set here
    // are its way to it.
    record.productId = 0x0042;
    record.deviceId = kDeviceId;
    const std::string zel = "<ZEL><Counter>12</Counter></ZEL>";
    std::vector<BYTE> length(16, 0);
    // A 16-byte length answer whose last byte is the data length. The 32-byte document plus the 4
    // trailing bytes gives 36.
    length[15] = static_cast<BYTE>(zel.size() + 4);
    // Queued answers are handed back in order, one for each read.
    printer->QueueAnswer(length);
    std::vector<BYTE> data(zel.begin(), zel.end());
    data.insert(data.end(), {0, 'x', 'y', 'z'});  // the document ends at its first zero byte
    printer->QueueAnswer(data);
    // Of the 36 bytes, only the 32 before the first zero reach work file 0.
    ASSERT_TRUE(helper.GetUSBZelXML(record));
    EXPECT_EQ(ReadFile(Native(CZELClientHelper::GetWorkFileName(record, 0))), zel);
    // Two 16-byte requests that are equal except for byte 11, which is 1 in the first and 2 in the
    // second.
    const std::vector<BYTE> asked = {0x1B, 0x91, 0, 0, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 0,
                                     0x1B, 0x91, 0, 0, 0, 0, 0, 6, 0, 0, 0, 2, 0, 0, 0, 0};
    EXPECT_EQ(printer->Received(), asked);

    printer->ClearReceived();
    printer->QueueAnswer({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF});
    EXPECT_FALSE(helper.GetUSBZelXML(record));
    // With the length refused, only the first 16-byte request reaches the printer.
    EXPECT_EQ(printer->Received().size(), 16u) << "no data request after a refused length";
}

TEST_F(WebService, HostInformationFromTheTemplate)
{
    // The template is read from beside the program, the type-2 path in WorkFileNames.
    const std::string templatePath = Native(GetModuleDirectory()) + "hostinfo.xml";
    // Every node starts empty. The element names are spelled as the helper looks them up.
    WriteFile(templatePath, "<HostInfo><ClientVersion/><CustomerID/>"
                            "<CustomerEnvironment><OSInfo name=\"\" major=\"\" minor=\"\"/>"
                            "<ProcessorArchetecture id=\"\" arch=\"\"/><Langauge code=\"\"/></CustomerEnvironment>"
                            "<PrinterDriver><PrinterName/><PortName type=\"\"/></PrinterDriver>"
                            "<GlanceBoard><StatusType/><StatusMessage/></GlanceBoard></HostInfo>");
    AppDeviceInfoRecord record;
    record.modelName = L"LX-4200";
    record.serialNumber = L"SN77";
    record.portName = L"USB003";
    record.connectionKind = 1;
    // Status 3 is the case expected to write WARNING as the status type.
    record.status = 3;
    record.statusText = L"Toner low";
    CZELClientHelper helper;
    const bool filled = helper.GetHostInfoXML(record, 4711);
    // Removed before the ASSERT, so a failed fill does not leave the template behind for later
    // tests.
    std::filesystem::remove(templatePath);
    ASSERT_TRUE(filled);
    // The filled document goes to work file 1, the hostinfo.xml in the work folder.
    const std::string written = ReadFile(Native(CZELClientHelper::GetWorkFileName(record, 1)));
    // The printer name comes from the serial number, not the model. Kind 1 is written as port type
    // "USB".
    for (const char* part :
         {"<ClientVersion>V1.10</ClientVersion>", "<CustomerID>4711</CustomerID>", "<OSInfo name=\"Windows\" major=\"",
          "<Langauge code=\"DE\"/>", "<PrinterName>SN77</PrinterName>", "<PortName type=\"USB\">USB003</PortName>",
          "<StatusType>WARNING</StatusType>", "<StatusMessage>Toner low</StatusMessage>"})
        EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;
    // The processor id's value varies by machine, so only the attribute's start and a fragment of
    // its text are checked.
    EXPECT_NE(written.find("<ProcessorArchetecture id=\""), std::string::npos);
    EXPECT_NE(written.find(" Family "), std::string::npos) << "every attribute: the processor's identifier";
    EXPECT_EQ(written.find("StatusElement"), std::string::npos) << "a node the template lacks is skipped";
    EXPECT_FALSE(helper.GetHostInfoXML(record, 1)) << "no template";
}

TEST_F(WebService, TheServicesRequests)
{
    ASSERT_TRUE(StartService());
    CZELClientHelper helper;
    int clientId = 0;
    // The wait is in milliseconds. The id comes from the service's "/cid0" answer.
    EXPECT_TRUE(helper.RequestClientId(&clientId, 5000));
    EXPECT_EQ(clientId, 4711);

    VersionRecord version;
    EXPECT_TRUE(helper.RequestVersionInfo(&version, 5000));
    // The current version comes from the ini's Util_Version, not from the service's reply.
    EXPECT_EQ(version.currentVersion, L"V1.10");
    EXPECT_EQ(version.latestVersion, L"V2.00");
    EXPECT_EQ(version.updateDate, L"2026-01-02");
    EXPECT_EQ(version.homeUrl, L"http://zel/home");
    // The reply has no download element, so the field stays empty.
    EXPECT_EQ(version.downloadUrl, L"");
    EXPECT_EQ(version.minimumCompatibleVersion, L"V1.9");
    EXPECT_EQ(CZELClientHelper::CompareVersions(version), 1);

    // The diagnosis: both work files as a multipart form, sent as UTF-8.
    AppDeviceInfoRecord record = NetworkRecord("Diag");
    // Non-ASCII UTF-8 bytes. The posted body must carry them unchanged for the comparison below to
    // hold.
    const std::string zel = "<ZEL>Gr\xC3\xBC\xC3\x9F"
                            "e \xE2\x82\xAC</ZEL>";
    const std::string hostInfo = "<HostInfo>h</HostInfo>";
    // Work files 0 and 1 are the two parts of the form, in that order.
    WriteFile(Native(CZELClientHelper::GetWorkFileName(record, 0)), zel);
    WriteFile(Native(CZELClientHelper::GetWorkFileName(record, 1)), hostInfo);
    EXPECT_TRUE(helper.RequestDiagnosisURL(record, 5000));
    // Each part has a boundary line, its headers and a blank line, then the file and a CRLF. A
    // closing boundary ending in "--" comes last.
    const std::string body = "--$$$$$$$$$$AaB03x\r\n"
                             "Content-disposition: attachment; filename=\"ZEL.XML\"\r\n"
                             "Content-Type: text/xml; charset=utf-8\r\n\r\n" +
                             zel +
                             "\r\n--$$$$$$$$$$AaB03x\r\n"
                             "Content-disposition: attachment; filename=\"HOSTINFO.XML\"\r\n"
                             "Content-Type: text/xml; charset=utf-8\r\n\r\n" +
                             hostInfo + "\r\n--$$$$$$$$$$AaB03x--\r\n";
    EXPECT_EQ(ReadFile(folder.Native() + "/posted.bin"), body);
    // No space is sent between the type and "boundary=".
    EXPECT_EQ(ReadFile(folder.Native() + "/posted.type"), "multipart/form-data;boundary=$$$$$$$$$$AaB03x");
    // Work file 5 keeps a log of the request: the server and path, then the same body between
    // marker lines.
    EXPECT_EQ(ReadFile(Native(CZELClientHelper::GetWorkFileName(record, 5))),
              "******************full URL requested = 127.0.0.1/diagnosis ******************\n\n"
              " ******************data packet sent to above URL START below total size "
              "*************************\n\n\n" +
                  body + "\n\n\n ******************data packet sent END here *************************\n");
    EXPECT_TRUE(helper.LaunchDiagnosisURL(record));
    // The URL is the one in the <URL> element of the POST's reply.
    EXPECT_EQ(CZELClientHelper::GetDiagnosisUrl(), L"http://zel/report/1");
}

// A service that answers after the wait: the caller's variables stay as they
// were, also once the worker has its answer.
TEST_F(WebService, LateAnswerLeavesTheCallerAlone)
{
    ASSERT_TRUE(StartService());
    // The client id now comes from a path that the service answers only after 3 s.
    WriteIni("WEBSERVER=127.0.0.1\nCLIENTID_REQ=/slowcid\n");
    CZELClientHelper helper;
    int clientId = 7;
    const auto start = std::chrono::steady_clock::now();
    // A 500 ms wait fails. The check below shows the call returned at the end of its wait, well
    // before the answer.
    EXPECT_FALSE(helper.RequestClientId(&clientId, 500));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Waits for the background request to end, so its late answer has arrived before clientId is
    // checked.
    CZELClientHelper::JoinRequestWorkers();
    EXPECT_EQ(clientId, 7);
    // No service at all: the request fails at once.
    service.Stop();
    // The service is gone, so this request has no server to reach.
    WriteIni("WEBSERVER=127.0.0.1\nCLIENTID_REQ=/cid\n");
    EXPECT_FALSE(helper.RequestClientId(&clientId, 5000));
    EXPECT_EQ(clientId, 7);
}
