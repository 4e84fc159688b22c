// The engine's USB status monitor and printer information readers against
// simulated USB printers: the printer's status table over vendor request
// 0x0D, the port library's status and vendor words, the counters and the
// capability document over the bulk pipes, and the option request 0x0A.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/PrinterInformation.h"
#include "engine/core/UsbStatusMonitor.h"
#include "engine/util/DeviceFiles.h"
#include "engine/util/USBDeviceFinder.h"
#include "engine/util/UsbPrinterPorts.h"
#include "support/FrameworkUsbPrinters.h"
#include "win/file.h"
#include "win/handle.h"

namespace {

// The model code LX-4200 in this ID is what ExtractModelFromDeviceId returns, and what lets
// GetStatusViaPortLibrary open the printer where "MDL:XP-9" is refused.
const char kDeviceId[] = "MFG:Halvern;CMD:PJL;MDL:LX-4200;FWV:1;DES:Halvern LX-4200;";

// A status table with entries for the edge cases: a plain pattern, one
// whose bytes 4 to 7 are FF, one with an all-zero mask; element names in
// other capitals.
const char kStatusTable[] =
    "<StatusMonitorInfo><Status>"
    "<Ready STRING=\"Ready to print\" GeneralMSG=\"ok\"><Status>[00][01][00][00][00][00][00][00]</Status></Ready>"
    "<Jam STRING=\"Paper jam\" GeneralMSG=\"\"><STATUS>[00][02][00][00][FF][FF][FF][FF]</STATUS></Jam>"
    "<Never STRING=\"Never\" GeneralMSG=\"\"><Status>[00][03][00][00][00][00][00][00]</Status>"
    "<mask>[00][00][00][00][00][00][00][00]</mask></Never>"
    "<Masked STRING=\"Toner low\" GeneralMSG=\"\"><Status>[00][04][F0][00][00][00][00][00]</Status>"
    "<Mask>[00][FF][F0][00][00][00][00][00]</Mask></Masked>"
    "</Status></StatusMonitorInfo>";

// Each character becomes one byte and no terminator is added, so a vendor or bulk answer is
// exactly as long as its text.
std::vector<BYTE> Bytes(const std::string& text)
{
    return std::vector<BYTE>(text.begin(), text.end());
}

// The length answer of request 0x0D: bytes 2 to 5, big-endian.
std::vector<BYTE> LengthAnswer(uint32_t length)
{
    // Example: 300 is 0x12C, so the answer is {0, 0, 0, 0, 0x01, 0x2C, 0, 0}; bytes 0, 1, 6 and 7
    // stay zero.
    return {0, 0, BYTE(length >> 24), BYTE(length >> 16), BYTE(length >> 8), BYTE(length), 0, 0};
}

// Reads the whole file as raw bytes; a file that does not exist gives an empty string, so a
// comparison with it fails.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Plugs simulated USB printers through the base fixture and keeps a list of the files written
// beside the engine, so that each test leaves none of them behind.
class PrinterStatus : public FrameworkUsbPrinters {
protected:
    void TearDown() override
    {
        // A file that was never written is not an error here: std::filesystem::remove returns
        // false for it without throwing.
        for (const std::filesystem::path& file : m_files)
            std::filesystem::remove(file);
        FrameworkUsbPrinters::TearDown();
    }

    // The status table served in pieces of 255 bytes (one more piece than
    // the length needs, as the printer answers it).
    void ServeTable(tessel::sim::PrinterUsbFace& printer, const std::string& table)
    {
        // Piece 0 of request 0x0D is the length answer; the table itself starts at piece 1.
        printer.SetVendorAnswer(0x0D, 0, 0, LengthAnswer(static_cast<uint32_t>(table.size())));
        // Example: 300 bytes give pieces 1 (255 bytes) and 2 (45 bytes); 510 bytes give pieces 1
        // and 2 full and a piece 3 of "junk", since 510 / 255 is 2 and the loop runs to it
        // inclusive.
        for (size_t piece = 0; piece <= table.size() / 255; ++piece) {
            const std::string part = piece * 255 < table.size() ? table.substr(piece * 255, 255) : "junk";
            printer.SetVendorAnswer(0x0D, static_cast<WORD>(piece + 1), 0, Bytes(part));
        }
    }

    // The device path is kept because QueryUsbPrinterInfo takes the path, not the handle, and is
    // called after the handle is closed.
    HANDLE OpenPort(const wchar_t* port = L"USB001")
    {
        wchar_t path[kDevicePathChars] = {};
        HANDLE handle = GetUSBControlPortName(L"", port, nullptr, path);
        m_devicePath = path;
        return handle;
    }

    // Ids of this test's own, so that parallel runs do not share a file beside the engine.
    CString Unique(const char* name)
    {
        CString id;
        // The wide Format's "%S" takes the narrow name; with process ID 4321, "LX" becomes
        // "LX4321".
        id.Format(L"%S%d", name, static_cast<int>(getpid()));
        return id;
    }

    // Registers each path before returning it, so TearDown removes the file even when an assertion
    // ends the test early.
    std::filesystem::path BesideEngine(const CString& name)
    {
        wchar_t folder[520] = {};
        GetModuleDirectory(folder, 520);
        // The wide name is narrowed one character at a time, which keeps only ASCII intact; the
        // names built by these tests are ASCII.
        const std::wstring wide = std::wstring(folder) + name.GetString();
        m_files.emplace_back(std::string(wide.begin(), wide.end()));
        return m_files.back();
    }

    // The identified device description is what ReadDeviceCounters, GetCapabilityXml and
    // DetermineAutoConfig take to reach the printer's bulk pipes.
    HalvernFramework::Common::USB::SUSBDeviceInfo Describe()
    {
        wchar_t path[kDevicePathChars] = {};
        HANDLE port = GetUSBControlPortName(L"", L"USB001", nullptr, path);
        USBDeviceFinder finder;
        HalvernFramework::Common::USB::SUSBDeviceInfo info;
        finder.IdentifyDevice(&port, path, L"USB001", nullptr, &info);
        return info;
    }

    CString m_devicePath;
    // Paths that TearDown deletes; filled by BesideEngine only.
    std::vector<std::filesystem::path> m_files;
};

}  // namespace

TEST_F(PrinterStatus, StatusTableInPiecesAndTheMaskedLookup)
{
    auto printer = Plug("STAT01", kDeviceId);
    // The table is padded with blanks to whole pieces of 255 bytes. Example: 600 bytes leave 600 %
    // 255 = 90, so 165 blanks make 765, three full pieces, and ServeTable adds a fourth piece of
    // "junk" past the announced length.
    std::string table = kStatusTable;
    // Whole pieces of 255 bytes: the last piece the length asks for keeps none of its bytes.
    table.append(255 - table.size() % 255, ' ');
    ServeTable(*printer, table);
    const CString first = Unique("LX");
    // PrepareStatusXml stores the table under the model name, the port and "_GB.xml" beside the
    // engine; this is the file it must write.
    const std::filesystem::path file = BesideEngine(first + L"_USB001_GB.xml");

    HANDLE port = OpenPort();
    ASSERT_NE(port, nullptr);
    UsbStatusMonitor monitor;
    ASSERT_TRUE(monitor.PrepareStatusXml(first, L"USB001", port));
    EXPECT_EQ(ReadFile(file), table) << "the last piece's bytes are not kept";

    struct Case {
        std::vector<BYTE> status;
        const wchar_t* text;
    } cases[] = {
        {{0x00, 0x01, 0, 0, 0, 0, 0, 0}, L"Ready to print"},
        {{0x7E, 0x01, 0, 0, 0, 0, 0, 0}, L"Ready to print"},                       // byte 0 is never compared
        {{0x00, 0x02, 0, 0, 0x42, 0x13, 0, 9}, L"Paper jam"},                      // FF from byte 4 on matches anything
        {{0x00, 0x03, 0, 0, 0, 0, 0, 0}, L"USB Printer status is not available"},  // an all-zero mask never matches
        {{0x00, 0x04, 0xF7, 0x55, 0, 0, 0, 0}, L"Toner low"},                      // only the masked bits count
        {{0x00, 0x05, 0, 0, 0, 0, 0, 0}, L"USB Printer status is not available"},
    };
    // The cases trace the lookup: for "Toner low", byte 2 is 0xF7 & 0xF0 = 0xF0, equal to the
    // pattern, byte 3 (0x55) has mask 00 and is ignored, and byte 1 is 0x04 under mask FF; status
    // 0x05 matches no entry and gets the fallback text.
    for (const Case& c : cases) {
        CString text;
        monitor.LookupStatusText(c.status.data(), &text);
        EXPECT_STREQ(text, c.text);
    }
    // A null status gives the fallback text and replaces what the string held before.
    CString text = L"old";
    monitor.LookupStatusText(nullptr, &text);
    EXPECT_STREQ(text, L"USB Printer status is not available");

    // The kept table is used as it is: the printer is not asked again.
    printer->ClearVendorAnswers();
    const BYTE ready[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(monitor.GetUSBPrinterStatus(first, L"USB001", ready, &text, port));
    EXPECT_STREQ(text, L"Ready to print");
    CloseHandle(port);
}

TEST_F(PrinterStatus, StatusTableThatCannotBeReadLeavesNoFile)
{
    auto printer = Plug("STAT02", kDeviceId);
    HANDLE port = OpenPort();
    ASSERT_NE(port, nullptr);
    UsbStatusMonitor monitor;
    const CString first = Unique("Refused");
    const std::filesystem::path file = BesideEngine(first + L"_USB001_GB.xml");

    // An announced length past 1 MiB is refused before anything is allocated or asked.
    printer->SetVendorAnswer(0x0D, 0, 0, LengthAnswer(0x7FFFFFFF));
    printer->SetVendorAnswer(0x0D, 1, 0, Bytes("<x/>"));
    EXPECT_FALSE(monitor.PrepareStatusXml(first, L"USB001", port));
    EXPECT_FALSE(std::filesystem::exists(file));
    CString text;
    // Reading the table straight into a string refuses the same length and returns 0.
    EXPECT_EQ(monitor.ReadStatusXmlOverUsb(&text, false, L"", port), 0);

    // A printer that stops answering midway leaves no half table behind.
    printer->ClearVendorAnswers();
    // A length of 300 needs pieces 1 and 2; only piece 1 answers, so the read fails after 255
    // bytes and must not leave them in the file.
    printer->SetVendorAnswer(0x0D, 0, 0, LengthAnswer(300));
    printer->SetVendorAnswer(0x0D, 1, 0, Bytes(std::string(255, 'x')));
    EXPECT_FALSE(monitor.PrepareStatusXml(first, L"USB001", port));
    EXPECT_FALSE(std::filesystem::exists(file));

    // A length with its top bit set counts as 0: one empty piece.
    printer->SetVendorAnswer(0x0D, 0, 0, LengthAnswer(0x80000010));
    EXPECT_EQ(monitor.ReadStatusXmlOverUsb(&text, false, L"", port), 1);
    EXPECT_STREQ(text, L"");
    CloseHandle(port);
}

TEST_F(PrinterStatus, StatusAndVendorWordsThroughThePortLibrary)
{
    auto printer = Plug("STAT03", kDeviceId, {0x02, 0, 0, 0});
    // Request 0xE0 with value 0x0100 answers the port library's query of index 2.
    printer->SetVendorAnswer(0xE0, 0x0100, 0, Bytes("Finisher F-10"));
    HANDLE port = OpenPort();
    ASSERT_NE(port, nullptr);
    // Closing the port right away is enough: the queries below use only the recorded device path.
    CloseHandle(port);

    UsbStatusMonitor monitor;
    // Index 0 gives the device ID, 2 the text of request 0xE0, 5 a status word and 7 nothing at
    // all.
    EXPECT_STREQ(monitor.QueryUsbPrinterInfo(m_devicePath, 0), CString(kDeviceId));
    EXPECT_STREQ(monitor.QueryUsbPrinterInfo(m_devicePath, 2), L"Finisher F-10");
    EXPECT_STREQ(monitor.QueryUsbPrinterInfo(m_devicePath, 5), L"Warning");
    EXPECT_STREQ(monitor.QueryUsbPrinterInfo(m_devicePath, 7), L"");

    struct Case {
        BYTE status;
        const char* word;
    } cases[] = {{0x01, "Normal"}, {0x12, "Warning"}, {0x04, "Error"}, {0x08, "kept"}};
    // Each pass replaces the answer of request 0x02; the status byte 0x08 gives no word, leaves
    // "kept" untouched, and still returns 1.
    for (const Case& c : cases) {
        printer->SetVendorAnswer(0x02, 0, 0, {c.status});
        std::string word = "kept";
        EXPECT_EQ(monitor.GetStatusViaPortLibrary(&word, kDeviceId), 1);
        EXPECT_EQ(word, c.word);
    }
    // Another model's printer is not opened.
    std::string word = "kept";
    // The model in the given ID is compared with the plugged printer's; a mismatch returns 0
    // before anything is written to the word.
    EXPECT_EQ(monitor.GetStatusViaPortLibrary(&word, "MFG:Halvern;MDL:XP-9;"), 0);
    EXPECT_EQ(word, "kept");
    EXPECT_STREQ(UsbStatusMonitor::ExtractModelFromDeviceId(L""), L"");
    EXPECT_STREQ(UsbStatusMonitor::ExtractModelFromDeviceId(CString(kDeviceId)), L"LX-4200");
}

TEST_F(PrinterStatus, CountersOnlyWithTheMarker)
{
    auto printer = Plug("CNT001", kDeviceId);
    const auto info = Describe();
    const std::string counts =
        "<Count><DevTotalMonoCount>1234</DevTotalMonoCount><DevTotalColorCount>56</DevTotalColorCount></Count>";

    CString mono, colour;
    // The printer name lacks the "AMPV" marker, so both counters read "N/A" and not a byte is sent
    // to the printer.
    EXPECT_EQ(ReadDeviceCounters(info, L"Halvern LX-4200", &mono, &colour), E_FAIL);
    EXPECT_STREQ(mono, L"N/A");
    EXPECT_STREQ(colour, L"N/A");
    EXPECT_TRUE(printer->Received().empty()) << "nothing is asked without the marker";

    // The length answer is 16 bytes with the size in its last byte; the 101-byte count document
    // fits in that byte alone.
    std::vector<BYTE> length(16, 0);
    length[15] = static_cast<BYTE>(counts.size());
    printer->QueueAnswer(length);
    printer->QueueAnswer(Bytes(counts));
    // Two answers are queued in order: the 16-byte length first, then the document it announces.
    EXPECT_EQ(ReadDeviceCounters(info, L"Halvern LX-4200 AMPV", &mono, &colour), S_OK);
    EXPECT_STREQ(mono, L"1234");
    EXPECT_STREQ(colour, L"56");
    // Two 16-byte requests, the first for the length and the second for the data; they differ only
    // in byte 11.
    const std::vector<BYTE> expected = {0x1B, 0x91, 0, 0, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 0,
                                        0x1B, 0x91, 0, 0, 0, 0, 0, 6, 0, 0, 0, 2, 0, 0, 0, 0};
    EXPECT_EQ(printer->Received(), expected);

    // A length past 1 MiB is refused before the data is asked for.
    printer->ClearReceived();
    // Bytes 12 to 15 announce 0x7FFFFFFF, past the 1 MiB limit.
    printer->QueueAnswer({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF});
    // The marker is found in lower case and on its own, since the length request below is still
    // sent.
    EXPECT_EQ(ReadDeviceCounters(info, L"ampv", &mono, &colour), E_FAIL);
    EXPECT_STREQ(mono, L"N/A");
    // Only the 16-byte length request went out; the data request never followed.
    EXPECT_EQ(printer->Received().size(), 16u);
}

TEST_F(PrinterStatus, CapabilityCacheReusedRefreshedAndSkipped)
{
    auto printer = Plug("CAP001", kDeviceId);
    const auto info = Describe();
    DeviceInfoRecord record;
    // A model name of this process's own makes the cache file name unique as well.
    record.modelName = Unique("Cap");
    record.portName = L"USB001";
    record.deviceId = L"MFG:Halvern;MDL:LX-4200;";
    const std::filesystem::path cache = BesideEngine(record.modelName + L"_USB001_CAP.xml");
    // Each document is served as a 10-byte length answer with its size in byte 9, then the
    // document; every document here is under 256 bytes.
    auto serve = [&](const std::string& document) {
        printer->QueueAnswer({0, 0, 0, 0, 0, 0, 0, 0, 0, BYTE(document.size())});
        printer->QueueAnswer(Bytes(document));
    };

    CString text = L"old";
    // "ZIZ" is looked for in the device ID and in text4; with neither holding it, the text is
    // cleared and the printer is not asked.
    EXPECT_FALSE(GetCapabilityXml(info, record, &text, false)) << "neither the device ID nor field 4 holds ZIZ";
    EXPECT_STREQ(text, L"");
    EXPECT_TRUE(printer->Received().empty());

    record.text4 = L"ZIZ ALL";
    serve("<DeviceCapability><Version>1</Version></DeviceCapability>");
    ASSERT_TRUE(GetCapabilityXml(info, record, &text, false));
    EXPECT_NE(text.Find(L"<Version>1</Version>"), -1);
    ASSERT_TRUE(std::filesystem::exists(cache));
    // The number of bytes sent so far, to prove that the next call sends none.
    const size_t asked = printer->Received().size();

    // The cache is used as it is ...
    ASSERT_TRUE(GetCapabilityXml(info, record, &text, false));
    EXPECT_NE(text.Find(L"<Version>1</Version>"), -1);
    EXPECT_EQ(printer->Received().size(), asked);
    // ... and read anew on refresh.
    serve("<DeviceCapability><Version>2</Version></DeviceCapability>");
    ASSERT_TRUE(GetCapabilityXml(info, record, &text, true));
    EXPECT_NE(text.Find(L"<Version>2</Version>"), -1);
    EXPECT_NE(ReadFile(cache).find("<Version>2</Version>"), std::string::npos);

    // A printer that gives nothing leaves no empty cache behind.
    std::filesystem::remove(cache);
    printer->QueueAnswer({0, 0, 0, 0, 0, 0, 0x7F, 0, 0, 0});
    EXPECT_FALSE(GetCapabilityXml(info, record, &text, true));
    EXPECT_FALSE(std::filesystem::exists(cache));

    // Auto configuration: the cached answer is asked for anew.
    serve("<DeviceCapability><SoftwareInterfaceInfo><AutoConfiguration><USB Support=\"true\"/>"
          "</AutoConfiguration></SoftwareInterfaceInfo></DeviceCapability>");
    serve("<DeviceCapability><SoftwareInterfaceInfo><AutoConfiguration><USB Support=\"FALSE\"/>"
          "</AutoConfiguration></SoftwareInterfaceInfo></DeviceCapability>");
    // A value other than 0 or 1, so that a call that left number35 untouched would be seen.
    record.number35 = 7;
    // Both queued documents are used: with the cache gone, the printer is asked twice, and the
    // later FALSE answer decides, taking number35 from 7 to 0.
    DetermineAutoConfig(info, record);
    EXPECT_EQ(record.number35, 0) << "the refreshed answer says FALSE";

    DeviceInfoRecord other;
    other.text4 = L"ALL";
    // Without "ZIZ" in text4 no capability document is read; "ALL" alone sets number35 to 1.
    DetermineAutoConfig(info, other);
    EXPECT_EQ(other.number35, 1) << "without ZIZ the options text decides";
}

TEST(PrinterInformation, AutoConfigurationSupport)
{
    // A null support value puts a Network element where the USB element would be, so the document
    // has no USB answer at all.
    auto capability = [](const char* support) {
        return CString(L"<DeviceCapability><SoftwareInterfaceInfo><AutoConfiguration>") +
               (support ? CString(L"<USB Support=\"") + support + L"\"/>" : CString(L"<Network/>")) +
               L"</AutoConfiguration></SoftwareInterfaceInfo></DeviceCapability>";
    };
    struct Case {
        CString xml;
        const wchar_t* options;
        bool supported;
    } cases[] = {
        {capability("TRUE"), L"ZIZ;ALL", true},
        {capability("true"), L"ALL", true},
        {capability("FALSE"), L"ALL", false},
        {capability("TRUE"), L"ZIZ", false},
        {capability(nullptr), L"ALL", false},
        {L"", L"ALL", false},
        {L"not xml", L"ALL", false},
    };
    // Support needs both "ALL" in the options and a USB Support of "true" in any case; "ZIZ"
    // alone, a missing USB element, an empty text or text that is not XML each give false.
    for (const Case& c : cases)
        EXPECT_EQ(IsAutoConfigSupported(c.xml, c.options), c.supported) << c.xml.GetString() << c.options;
}

TEST(PrinterInformation, NameTablesAndCapacities)
{
    PrinterOptionReader reader;
    CString text;
    // Values past the paper table give "Not Available", while 255 is kept for "Not Installed".
    reader.PaperSizeName(&text, 10);
    EXPECT_STREQ(text, L"A4");
    reader.PaperSizeName(&text, 42);
    EXPECT_STREQ(text, L"Not Available");
    reader.PaperSizeName(&text, 255);
    EXPECT_STREQ(text, L"Not Installed");
    reader.MediaTypeName(&text, 41);
    EXPECT_STREQ(text, L"Thick Envelope");
    reader.MediaTypeName(&text, 42);
    EXPECT_STREQ(text, L"Not Available");

    struct Case {
        unsigned value;
        const wchar_t* text;
    } cases[] = {{250, L"250"}, {0, L"Not Installed"}, {65534, L"65534"}, {65535, L"Not Available"}};
    for (const Case& c : cases) {
        // 0 means no tray and 65535 an unknown capacity; every value between them is printed in
        // decimal.
        PrinterOptionReader::FormatCapacity(&text, c.value);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST_F(PrinterStatus, OptionReadersWithSupportedAndRefusedAnswers)
{
    auto printer = Plug("OPT001", kDeviceId);
    HANDLE port = OpenPort();
    ASSERT_NE(port, nullptr);
    PrinterOptionReader reader;
    DeviceInfoRecord record;

    // Request 0x0A carries the question in its value; here the paper code 10 gives "A4" and 255
    // "Not Installed", as in the name table.
    printer->SetVendorAnswer(0x0A, 0x00, 0, {10, 0, 0, 0, 255, 0, 1, 0});
    printer->SetVendorAnswer(0x0A, 0x01, 0, {11, 0, 1});
    printer->SetVendorAnswer(0x0A, 0x02, 0, {0, 1, 0, 0, 0, 64});
    // Big-endian capacities at bytes 0, 4, 8, 12, 16 and 20.
    printer->SetVendorAnswer(0x0A, 0x05, 0,
                             {0, 250, 0, 0, 0x01, 0x2C, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 50, 0, 0, 0, 100});
    printer->SetVendorAnswer(0x0A, 0x06, 0, {12, 0, 13});
    EXPECT_EQ(reader.ReadTrayOptions(port, record), 1);
    EXPECT_STREQ(record.text16, L"A4");
    EXPECT_STREQ(record.text21, L"Letter");
    EXPECT_STREQ(record.text17, L"Not Installed");
    EXPECT_STREQ(record.text24, L"Installed");
    EXPECT_STREQ(record.text23, L"Not Installed");
    EXPECT_EQ(reader.ReadTraySettingsB(port, record), 1);
    EXPECT_STREQ(record.text18, L"A5");
    EXPECT_STREQ(record.text19, L"Legal");
    CString memory;
    EXPECT_EQ(reader.ReadMemorySize(port, &memory), 1);
    // The memory answer is shown in megabytes, with " MB" after the number.
    EXPECT_STREQ(memory, L"64 MB");
    // Each capacity is two bytes big-endian: 0x00, 0xFA is 250, 0x01, 0x2C is 300, 0xFF, 0xFF is
    // 65535 and so "Not Available"; these overwrite the paper names ReadTrayOptions put into
    // text16 to text19.
    EXPECT_EQ(reader.ReadTrayCapacities(port, record), 1);
    EXPECT_STREQ(record.text16, L"250");
    EXPECT_STREQ(record.text21, L"300");
    EXPECT_STREQ(record.text17, L"Not Installed");
    EXPECT_STREQ(record.text18, L"Not Available");
    EXPECT_STREQ(record.text19, L"50");
    EXPECT_STREQ(record.text20, L"100");
    EXPECT_EQ(reader.ReadTraySettingsA(port, record), 1);
    EXPECT_STREQ(record.text22, L"A6");
    EXPECT_STREQ(record.text20, L"ISO B5");

    // "NOTSPPRT" refuses the question for all trays, "NOTSPPR" the others.
    printer->SetVendorAnswer(0x0A, 0x00, 0, Bytes("NOTSPPRT"));
    printer->SetVendorAnswer(0x0A, 0x02, 0, Bytes("NOTSPPR"));
    printer->SetVendorAnswer(0x0A, 0x06, 0, Bytes("NOTSPPR"));
    // A copy, so that the refused questions can be shown to leave every field as it was.
    const DeviceInfoRecord before = record;
    EXPECT_EQ(reader.ReadTrayOptions(port, record), 0);
    EXPECT_EQ(reader.ReadMemorySize(port, &memory), 0);
    // A refused memory question still writes "N/A" into the string.
    EXPECT_STREQ(memory, L"N/A");
    EXPECT_EQ(reader.ReadTraySettingsA(port, record), 0);
    EXPECT_STREQ(record.text16, before.text16);
    EXPECT_STREQ(record.text22, before.text22);
    // "NOTSPPR" alone is an answer to the question for all trays.
    printer->SetVendorAnswer(0x0A, 0x00, 0, Bytes("NOTSPPR"));
    // For question 0x00 the shorter "NOTSPPR" is not the refusal, so its bytes are read as tray
    // data and the call succeeds.
    EXPECT_EQ(reader.ReadTrayOptions(port, record), 1);
    CloseHandle(port);
}

TEST(PrinterInformation, DocumentReadBackWithLibxml2)
{
    DeviceInfoRecord record;
    record.portName = L"USB001";
    record.serialNumber = L"SN-7";
    record.text14 = L"V1.20";
    record.modelName = L"Halvern LX-4200";
    record.statusText = L"Bereit \u00fcberall";
    record.deviceId = L"MFG:Halvern;MDL:LX-4200;";
    char pattern[] = "/tmp/printer-information-XXXXXX";
    // A fresh directory of this run's own, removed at the end with everything in it.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/info.xml";
    ASSERT_TRUE(WritePrinterInformationXml(record, CString(path.c_str())));

    const std::string bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 2u);
    // The file is written as UTF-16LE and must start with the byte-order mark FF FE.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF) << "UTF-16LE with its byte-order mark";
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
    // libxml2 detects UTF-16 from the mark and hands back UTF-8; XML_PARSE_NONET keeps it off the
    // network and XML_PARSE_NOBLANKS drops the whitespace between elements.
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    ASSERT_NE(document, nullptr);
    xmlNodePtr root = xmlDocGetRootElement(document);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "PrinterInformation");
    std::vector<std::pair<std::string, std::string>> children;
    for (xmlNodePtr child = root->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // The content comes back as a new copy that must be released with xmlFree.
        xmlChar* text = xmlNodeGetContent(child);
        children.emplace_back(reinterpret_cast<const char*>(child->name), reinterpret_cast<const char*>(text));
        xmlFree(text);
    }
    xmlFreeDoc(document);
    // Elements in their written order; "Reason" is always "ORRIN", and fields never set are
    // written as empty elements; the umlaut comes back as UTF-8.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"USBPortName", "USB001"},
        {"ConnectionStatus", "Connected"},
        {"Reason", "ORRIN"},
        {"SerialNumber", "SN-7"},
        {"FirmwareVersion", "V1.20"},
        {"ModelName", "Halvern LX-4200"},
        {"PrinterStatusMessage", "Bereit \xC3\xBC"
                                 "berall"},
        {"DeviceID", "MFG:Halvern;MDL:LX-4200;"},
        {"MemorySize", ""},
        {"TonerRemaining_K", ""},
        {"TonerRemaining_C", ""},
        {"TonerRemaining_M", ""},
        {"TonerRemaining_Y", ""},
    };
    EXPECT_EQ(children, expected);
    std::filesystem::remove_all(pattern);
}
