// What a job starts from: the engine input file as the engine reads it and
// the firmware file it names, the flags a printer's identification gives,
// the time-out a printer gives for the transfer, and the update-status record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/EngineStatus.h"
#include "engine/core/FWUpgradeWorker.h"
#include "engine/core/JobInitialisation.h"
#include "engine/core/UpdateStatusRecord.h"
#include "engine/core/UpgradeConfigReader.h"
#include "engine/core/UpgradeJobTable.h"
#include "sim/harness/TempRegistry.h"
#include "win/registry.h"

namespace fs = std::filesystem;

using tessel::harness::TempRegistry;

namespace {

class ConfigFile : public ::testing::Test {
protected:
    void TearDown() override { fs::remove(path_); }

    UpgradeConfig Read(const std::string& xml, int* status = nullptr)
    {
        // The temporary stream closes at the end of the statement, so the XML is on disk before
        // the reader opens it.
        std::ofstream(path_) << xml;
        UpgradeConfig config;
        int code = 0;
        // A caller that passes no status gets it written to a local int; EXPECT rather than ASSERT
        // lets this function return a value.
        EXPECT_TRUE(UpgradeConfigReader().read(CString(path_.c_str()), &config, status ? status : &code));
        return config;
    }

    // The process id in the name keeps concurrent test runs from sharing one input file.
    const std::string path_ = (fs::temp_directory_path() / ("tessel-input-" + std::to_string(::getpid()) + ".xml"));
};

TEST_F(ConfigFile, EveryElementIsReadInWhateverOrder)
{
    // The elements come in an order of their own, and FWUpdateTime's leading space still yields 7.
    const UpgradeConfig c =
        Read("<?xml version=\"1.0\"?><Tessel><Timeout>9</Timeout><FWUpdateTime> 7</FWUpdateTime><VendorID>HV</VendorID>"
             "<ConnectionType>NW</ConnectionType><ConnectionPort>10.0.0.5</ConnectionPort><Username>u</Username>"
             "<Password>cA==</Password><ModelID>Halvern LX</ModelID><ModelName>Halvern LX</ModelName>"
             "<ModelCode>LX4200</ModelCode><NewFWVersion>LX4200_V1.00.02.00</NewFWVersion>"
             "<FWFilePath>fw.rom</FWFilePath></Tessel>");
    EXPECT_EQ(c.VendorID, L"HV");
    EXPECT_EQ(c.ConnectionType, L"NW");
    EXPECT_EQ(c.ConnectionPort, L"10.0.0.5");
    EXPECT_EQ(c.Username, L"u");
    EXPECT_EQ(c.Password, L"cA==");
    EXPECT_EQ(c.ModelID, L"Halvern LX");
    EXPECT_EQ(c.ModelCode, L"LX4200");
    EXPECT_EQ(c.NewFWVersion, L"LX4200_V1.00.02.00");
    EXPECT_EQ(c.FWFilePath, L"fw.rom");
    EXPECT_EQ(c.FWUpdateTime, 7);
    EXPECT_EQ(c.Timeout, 9);
}

TEST_F(ConfigFile, MissingElementsKeepTheirFieldsAndNumbersTakeTheirLeadingDigits)
{
    // VendorID counts only under the document element; the others anywhere.
    const UpgradeConfig nested =
        Read("<Package><Tessel><VendorID>HV</VendorID><ConnectionPort>USB001</ConnectionPort></Tessel></Package>");
    // VendorID under a nested Tessel element is ignored, while ConnectionPort at the same depth is
    // read.
    EXPECT_EQ(nested.VendorID, L"");
    EXPECT_EQ(nested.ConnectionPort, L"USB001");
    EXPECT_EQ(nested.FWUpdateTime, 15) << "the defaults TesselApp writes";
    EXPECT_EQ(nested.Timeout, 20);

    const struct {
        const char* text;
        int value;
    } numbers[] = {{"42abc", 42}, {"  +8", 8}, {"-3", -3}, {"x1", 0}, {"", 0}, {"99999999999", 2147483647}};
    for (const auto& n : numbers)
        EXPECT_EQ(Read(std::string("<Tessel><Timeout>") + n.text + "</Timeout></Tessel>").Timeout, n.value) << n.text;
}

TEST_F(ConfigFile, UnloadableFileIsStatusFive)
{
    // An unterminated element makes the file fail to load with status 5; a file that does not
    // exist also fails, though its status is not checked.
    std::ofstream(path_) << "<Tessel><Timeout>";
    UpgradeConfig config;
    int status = 0;
    EXPECT_FALSE(UpgradeConfigReader().read(CString(path_.c_str()), &config, &status));
    EXPECT_EQ(status, 5);
    EXPECT_FALSE(UpgradeConfigReader().read(L"/no/such/TesselInput.xml", &config, &status));
}

// TesselApp names the firmware file as its ini file gives it, often relative
// to the program's folder rather than to the current one.
TEST_F(ConfigFile, FirmwareFileIsLookedForBesideTheProgram)
{
    const std::string name = "tessel-rom-" + std::to_string(::getpid()) + ".rom";
    // /proc/self/exe names the test executable, so the file lands in the program's folder.
    const fs::path besideProgram = fs::read_symlink("/proc/self/exe").parent_path() / name;
    // The same name must not exist relative to the current folder, so finding the file can only
    // mean it was looked for beside the program.
    ASSERT_FALSE(fs::exists(name)) << "not in the current folder";
    std::ofstream(besideProgram) << "image";
    // A connection type of neither kind ends the job right after the file check.
    std::ofstream(path_) << "<Tessel><ConnectionType>FAX</ConnectionType><ConnectionPort>rom-test</ConnectionPort>"
                         << "<FWFilePath>" << name << "</FWFilePath></Tessel>";
    int status = 0;
    EXPECT_EQ(InitialiseJob(CString(path_.c_str()), 0, &status), 0);
    EXPECT_EQ(status, kStatusBadConnectionType) << "the file was found";
    // The job keeps the path it found the file under.
    static std::wstring romPath;
    // The job entered by InitialiseJob stays in the table despite the bad connection type, so a
    // worker can still be started on it.
    ASSERT_TRUE(UpgradeJobTable::Instance().StartWorker(L"rom-test", [](LPVOID job) -> DWORD {
        romPath = static_cast<UpgradeJob*>(job)->romPath.GetString();
        return 0;
    }));
    // Waiting for the worker to end guarantees romPath is written before it is compared.
    while (UpgradeJobTable::Instance().IsWorkerRunning(L"rom-test"))
        std::this_thread::yield();
    EXPECT_EQ(fs::path(romPath), besideProgram);

    fs::remove(besideProgram);
    EXPECT_EQ(InitialiseJob(CString(path_.c_str()), 0, &status), 0);
    EXPECT_EQ(status, kStatusNoRomFile);
}

// Each output starts at -1 and every case expects a value, so every call writes all four flags.
TEST(DeviceIdFlags, EachPrinterIsJudgedByItsOwnIdentification)
{
    const struct {
        const wchar_t* id;
        int notFMV, pic, bdn, state;
    } cases[] = {
        {L"MFG:Halvern;MDL:LX;FWV;PIC;BDN;", 1, 1, 1, 0},
        {L"MFG:Halvern;MDL:LX;PIC;", 1, 1, 0, 0},
        {L"MFG:Halvern;MDL:LX;", 1, 0, 0, 0},
        {L"MFG:Halvern;FMV;PIC;BDN;", 0, 0, 0, 0},
        {L"MFG:Other;PIC;BDN;STATUS:RECOVERY;", 0, 0, 0, 0},
        {L"MFG:Halvern;status:recover;", 1, 0, 0, 2},
        {L"MFG:Halvern;MDL:LX;", 1, 0, 0, 0},  // after a printer in recovery mode: not carried over
    };
    for (const auto& c : cases) {
        int notFMV = -1, pic = -1, bdn = -1, state = -1;
        // FMV clears all three flags despite PIC and BDN; another manufacturer gives zeros even
        // with a recovery status; a lower-case recover status gives state 2.
        ParseDeviceIdFlags(c.id, &notFMV, &pic, &bdn, &state);
        EXPECT_EQ(notFMV, c.notFMV) << c.id;
        EXPECT_EQ(pic, c.pic) << c.id;
        EXPECT_EQ(bdn, c.bdn) << c.id;
        EXPECT_EQ(state, c.state) << c.id;
    }
}

TEST(DeviceTimeout, TakenOnlyFromAnAnswerWithStatusZeroOrFive)
{
    const struct {
        BYTE answer[6];
        int timeout;
    } usb[] = {
        {{0, 0, 0, 0, 0, 30}, 30}, {{0, 0, 0, 5, 0x01, 0x2C}, 300}, {{0, 0, 0, 3, 0, 30}, 5},
        {{0, 0, 0, 0, 0, 0}, 5},   {{0, 0, 1, 0, 0, 30}, 5},        {{0, 0, 0, 0, 0xFF, 0xFF}, 65535},
    };
    // Byte 3 must be 0 or 5 and byte 2 zero; bytes 4 and 5 hold the time-out high byte first
    // (0x01, 0x2C gives 256 + 44 = 300), and any rejected or zero answer gives 5.
    for (const auto& c : usb)
        EXPECT_EQ(DeviceTimeoutOfUsbAnswer(c.answer), c.timeout) << c.timeout;
    const struct {
        const char* hex;
        int timeout;
    } network[] = {
        {"0000030000000000", 30},  // the time-out's digits stand the other way round
        {"5000210000000000", 12},  // status 5, written last digit first
        {"0300300000000000", 5},   // status 30
        {"0000000000000000", 5},   // no time-out
        {"00000", 5},              // too short to hold one
        {"00009x", 5},             // no digit where the time-out begins
    };
    for (const auto& c : network)
        EXPECT_EQ(DeviceTimeoutOfNetworkText(c.hex), c.timeout) << c.hex;
}

// Returns marker texts to tell a missing key apart from a missing or non-string value.
CString UpdateStatus(const wchar_t* port)
{
    HKEY key = nullptr;
    const CString path = CString(L"Software\\Halvern\\HalvernPatchRelay\\FW\\") + port;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"(no key)";
    wchar_t value[32] = {};
    // One character short of the zero-filled buffer, so the text stays terminated even if the
    // stored string has no terminator.
    DWORD size = sizeof value - sizeof(wchar_t), type = 0;
    const LONG read = RegQueryValueExW(key, L"UpdateStatus", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS && type == REG_SZ ? CString(value) : CString(L"(no value)");
}

TEST(UpdateStatusRecord, EntryMadeAtStartAndDoneAfterSuccess)
{
    TempRegistry registry;
    UpgradeJob job;
    job.ConnectionPort = L"USB001";
    // Without the port's key, marking done writes nothing and returns 0.
    EXPECT_EQ(MarkUpdateStatusDone(L"USB001"), 0) << "no key to write";
    EnsureUpdateStatusEntry(&job);
    EXPECT_EQ(UpdateStatus(L"USB001"), L"");
    EXPECT_EQ(MarkUpdateStatusDone(L"USB001"), 1);
    EXPECT_EQ(UpdateStatus(L"USB001"), L"Done");
    // A new run keeps the earlier "Done" until it succeeds itself.
    EnsureUpdateStatusEntry(&job);
    // Ensuring the entry again leaves an existing value in place.
    EXPECT_EQ(UpdateStatus(L"USB001"), L"Done");
    EXPECT_EQ(UpdateStatus(L"USB002"), L"(no key)");
}

TEST(UpdateStatusRecord, MainProgressMovesOnMultiplesOfFive)
{
    UpgradeJob job;
    const struct {
        int percent;
        float main, sub;
    } steps[] = {{3, 0, 3}, {5, 1, 5}, {7, 1, 7}, {0, 1, 0}, {100, 20, 100}};
    for (const auto& s : steps) {
        EXPECT_EQ(SetJobProgress(s.percent, &job), 1);
        EXPECT_EQ(job.mainProgress.load(), s.main) << s.percent;
        EXPECT_EQ(job.subProgress.load(), s.sub) << s.percent;
    }
}

}  // namespace
