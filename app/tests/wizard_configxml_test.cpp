// The engine input file as TesselApp writes it: the template from the
// current folder, the printer's record and TesselApp.ini beside the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/program/ModuleDirectory.h"
#include "app/wizard/CZELClientHelper.h"
#include "win/path.h"

namespace fs = std::filesystem;

namespace {

// A complete template. VendorID and the login have fixed values, so the tests can tell what was
// kept from what was filled in.
const char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tessel><VendorID>HV-77</VendorID><ConnectionType/>"
    "<ConnectionPort/><Username>tmpl-user</Username><Password>tmpl-pass</Password><ModelID/><ModelName/>"
    "<ModelCode/><NewFWVersion/><FWFilePath/><FWUpdateTime/><Timeout/></Tessel>\n";

// A file that cannot be opened gives an empty text.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The text of <name> in the written file.
std::string Element(const std::string& xml, const std::string& name)
{
    // Only an opening tag counts. A self-closing node such as <ModelCode/> therefore also reads as
    // "(empty element)".
    const std::string open = "<" + name + ">";
    const size_t at = xml.find(open);
    if (at == std::string::npos)
        return "(empty element)";
    // Without a closing tag, the rest of the text from the opening tag on is returned.
    const size_t end = xml.find("</" + name + ">", at);
    return xml.substr(at + open.size(), end - at - open.size());
}

class ConfigWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs from sharing a folder.
        work_ = fs::temp_directory_path() / ("tessel-configxml-" + std::to_string(getpid()));
        fs::create_directories(work_);
        // The writer takes the template from the current folder, so the test moves into work_ and
        // restores the old folder in TearDown.
        previous_ = fs::current_path();
        fs::current_path(work_);
        programFolder_ = tessel::platform::NativePathUtf8(GetModuleDirectory().GetString());
        WriteFile(work_ / "Tesselconfig.xml", kTemplate);
        // TMPDIR is pointed at temp_, so each write's new folder lands there. Write checks this.
        temp_ = work_ / "tmp";
        fs::create_directories(temp_);
        const char* previousTemp = getenv("TMPDIR");
        previousTemp_ = previousTemp ? previousTemp : "";
        setenv("TMPDIR", temp_.c_str(), 1);
    }
    void TearDown() override
    {
        // A TMPDIR that was set but empty is left unset afterwards.
        if (previousTemp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", previousTemp_.c_str(), 1);
        fs::current_path(previous_);
        fs::remove_all(work_);
        // The ini beside the program would otherwise reach every later run of this program.
        fs::remove(programFolder_ / "TesselApp.ini");
    }

    // Each write goes to a new folder of its own in the temporary folder,
    // never beside the program; the file is read and removed with its folder.
    std::string Write(AppDeviceInfoRecord& record)
    {
        CString path;
        // Every failure comes back as "(failed)", which no real file content equals.
        if (!CZELClientHelper().WriteConfigXML(&record, &path))
            return "(failed)";
        const fs::path file = tessel::platform::NativePathUtf8(path.GetString());
        EXPECT_EQ(file.filename(), "TesselInput.xml");
        EXPECT_EQ(file.parent_path().parent_path(), temp_);
        EXPECT_EQ(written_.count(file.parent_path()), 0u) << "a folder of its own for each write";
        written_.insert(file.parent_path());
        EXPECT_FALSE(fs::exists(programFolder_ / "TesselInput.xml"));
        const std::string xml = ReadFile(file);
        // RemoveConfigXML takes the file together with its own folder. The next check confirms the
        // folder is gone.
        CZELClientHelper::RemoveConfigXML(path);
        EXPECT_FALSE(fs::exists(file.parent_path()));
        return xml;
    }

    // Members so they can use Write and the fixture's folders. The single test calls them in this
    // order, and the second relies on the ini already being gone.
    void UsbPrinterKeepsTheTemplatesLogin();
    void MissingOrIncompleteTemplateWritesNothing();

    fs::path work_, previous_, programFolder_, temp_;
    std::string previousTemp_;
    std::set<fs::path> written_;
};

// One test: TesselApp.ini beside the program is shared by everything this
// program runs, so the cases run one after the other.
TEST_F(ConfigWriter, NetworkAndUsbPrintersAndTemplatesThatDoNotServe)
{
    // These values should come through unchanged as the firmware and timing elements.
    WriteFile(programFolder_ / "TesselApp.ini",
              "[TesselApp]\nFW_VERSION=LX4200_V1.00.02.00\nFW_FilePath=fw\\lx4200.rom\nFWUpdateTime=7\nTimeout=9\n");
    AppDeviceInfoRecord record;
    record.ipAddress = L"10.77.0.5";
    record.ipv6Address = L"fd77::5";
    record.modelName = L"Halvern LX-4200";
    record.firmwareVersion = L"LX4200_V1.00.01.05";
    record.login.userName = L"admin";
    record.login.password = L"c2VjcmV0";
    const std::string xml = Write(record);
    EXPECT_EQ(Element(xml, "VendorID"), "HV-77");
    EXPECT_EQ(Element(xml, "ConnectionType"), "NW");
    EXPECT_EQ(Element(xml, "ConnectionPort"), "10.77.0.5");
    EXPECT_EQ(Element(xml, "Username"), "admin");
    EXPECT_EQ(Element(xml, "Password"), "c2VjcmV0");
    EXPECT_EQ(Element(xml, "ModelID"), "Halvern LX-4200");
    EXPECT_EQ(Element(xml, "ModelName"), "Halvern LX-4200");
    // The code is the part of a version before its first "_V", as the last test below shows.
    EXPECT_EQ(Element(xml, "ModelCode"), "LX4200");
    EXPECT_EQ(Element(xml, "NewFWVersion"), "LX4200_V1.00.02.00");
    EXPECT_EQ(Element(xml, "FWFilePath"), "fw\\lx4200.rom");
    EXPECT_EQ(Element(xml, "FWUpdateTime"), "7");
    EXPECT_EQ(Element(xml, "Timeout"), "9");

    // The ipv6Address then becomes the connection port.
    record.spareValue2 = 1;  // an IPv6 port
    EXPECT_EQ(Element(Write(record), "ConnectionPort"), "fd77::5");

    // A USB printer keeps the template's login; without an ini the defaults apply.
    fs::remove(programFolder_ / "TesselApp.ini");
    UsbPrinterKeepsTheTemplatesLogin();
    MissingOrIncompleteTemplateWritesNothing();
}

void ConfigWriter::UsbPrinterKeepsTheTemplatesLogin()
{
    AppDeviceInfoRecord record;
    record.connectionKind = 1;
    record.portName = L"USB003";
    record.login.userName = L"not-for-usb";
    record.firmwareVersion = L"1.00";  // no "_V": no model code
    const std::string xml = Write(record);
    EXPECT_EQ(Element(xml, "ConnectionType"), "USB");
    EXPECT_EQ(Element(xml, "ConnectionPort"), "USB003");
    EXPECT_EQ(Element(xml, "Username"), "tmpl-user");
    EXPECT_EQ(Element(xml, "Password"), "tmpl-pass");
    EXPECT_EQ(Element(xml, "ModelCode"), "(empty element)");
    // 15 and 20 are the values written when no ini exists.
    EXPECT_EQ(Element(xml, "FWUpdateTime"), "15");
    EXPECT_EQ(Element(xml, "Timeout"), "20");
}

void ConfigWriter::MissingOrIncompleteTemplateWritesNothing()
{
    AppDeviceInfoRecord record;
    // Only the current folder counts, not the program's.
    fs::remove(work_ / "Tesselconfig.xml");
    // A template beside the program does not count, so the write fails.
    WriteFile(programFolder_ / "Tesselconfig.xml", kTemplate);
    EXPECT_EQ(Write(record), "(failed)");
    fs::remove(programFolder_ / "Tesselconfig.xml");

    // A template that lacks nodes the writer fills, or that is not well-formed XML, also makes the
    // write fail.
    WriteFile(work_ / "Tesselconfig.xml", "<Tessel><ConnectionType/><ConnectionPort/></Tessel>");
    EXPECT_EQ(Write(record), "(failed)");
    WriteFile(work_ / "Tesselconfig.xml", "<Tessel><unclosed></Tessel>");
    EXPECT_EQ(Write(record), "(failed)");
    EXPECT_FALSE(fs::exists(programFolder_ / "TesselInput.xml"));

    // A temporary folder that takes no folder: nothing is written.
    WriteFile(work_ / "Tesselconfig.xml", kTemplate);
    // TMPDIR now names a file, so no folder can be made under it.
    setenv("TMPDIR", (work_ / "Tesselconfig.xml").c_str(), 1);
    EXPECT_EQ(Write(record), "(failed)");
    setenv("TMPDIR", temp_.c_str(), 1);
    // Successful writes removed their folders and failed ones left nothing behind.
    EXPECT_TRUE(fs::is_empty(temp_)) << "nothing is left of the writes";
}

// The match on "_V" is case-sensitive and stops at the first one. A version that starts with "_V"
// or has none gives an empty code.
TEST(ModelCodeFromVersion, TakesWhatPrecedesTheFirstUnderscoreV)
{
    const struct {
        const wchar_t* version;
        const wchar_t* code;
    } cases[] = {{L"LX4200_V1.00.01.05", L"LX4200"},
                 {L"A_B_V2_V3", L"A_B"},
                 {L"LX4200_v1.00", L""},
                 {L"1.00", L""},
                 {L"", L""},
                 {L"_V1", L""}};
    for (const auto& c : cases)
        EXPECT_EQ(CZELClientHelper::ModelCodeFromVersion(c.version), CString(c.code)) << c.version;
}

}  // namespace
