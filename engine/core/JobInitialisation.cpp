/*
 * Prepares a firmware update job from an input file. It reads the configuration, finds the ROM
 * file, identifies the printer over USB or the network, and decides by model and version whether
 * an update is needed. Every call enters a new job into the job table with the outcome's status
 * and text, and records the same-version permission and the message in LastInitialisation.
 * Identification also fills the job with the device path, flags and device state that the worker
 * reads later. ReadDeviceIdViaPortLibrary is a separate version request made through the port
 * library.
 */
#include "engine/core/JobInitialisation.h"

#include <memory>
#include <string>
#include <vector>

#include "SNMPDataType.h"
#include "engine/core/EngineStatus.h"
#include "engine/core/FirmwareVersion.h"
#include "engine/core/GetSNMPCommunity.h"
#include "engine/core/LastInitialisation.h"
#include "engine/core/PortLibrary.h"
#include "engine/core/PowerSaveLibrary.h"
#include "engine/core/TesselDLL.h"
#include "engine/core/UpdateProbes.h"
#include "engine/core/UpgradeConfigReader.h"
#include "engine/core/UpgradeJobTable.h"
#include "engine/util/AddressUtil.h"
#include "engine/util/StringUtil.h"
#include "engine/util/USBDeviceFinder.h"
#include "engine/util/UsbPrinterPorts.h"
#include "engine/util/ZIZUsbDeviceInfo.h"
#include "win/clock.h"
#include "win/codepage.h"
#include "win/debug.h"
#include "win/file.h"
#include "win/module.h"
#include "win/path.h"
#include "win/usbprint.h"

namespace {

// SNMP identification is tried at most four times.
constexpr int kSnmpTries = 4;
// The power-save library is called at most four times, with 100 ms between calls but no pause
// after the last.
constexpr int kPowerSaveCalls = 4;

bool IsFile(const CString& path)
{
    const DWORD attributes = GetFileAttributesW(path);
    // An empty path or a directory does not count as a file.
    return !path.IsEmpty() && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The firmware file as given, else below the running program's folder; the
// path tried last when neither exists.
bool FindRomFile(const CString& given, CString* romPath)
{
    *romPath = given;
    if (IsFile(given))
        return true;
    // The program's path is bounded at 520 characters; a failed or truncated lookup returns false
    // with romPath still holding the given path.
    wchar_t program[520] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, 520);
    if (length == 0 || length >= 520)
        return false;
    *romPath = CString(tessel::platform::JoinPath(tessel::platform::PathFolder(program), given.GetString()).c_str());
    return IsFile(*romPath);
}

// The version and model checks shared by both transports; the outcome status.
int CompareVersions(const CString& version, const UpgradeConfig& config, bool usb)
{
    // The model check comes first, so a wrong model is reported even when the versions would
    // match.
    if (!MatchModelCodeInVersion(version, config.ModelCode))
        return kStatusWrongModel;
    switch (CompareFirmwareVersions(version, config.NewFWVersion)) {
    case 0:
        OutputDebugStringW(usb ? L"TesselDLL:INITFWUPGRADE:: F/W Version Unknown!\n"
                               : L"TesselDLL:INITFWUPGRADE::F/W Version Unknown!\n");
        return kStatusUnknownFirmware;
    case 1:
        OutputDebugStringW(L"TesselDLL:INITFWUPGRADE::Download - new f/w version!!\n");
        return kStatusUpdateNeeded;
    case 2:
        // Equal versions count as needing an update only when the caller allowed the same version
        // at initialisation.
        if (LastInitialisation::Instance().AllowSameVersion()) {
            OutputDebugStringW(L"TesselDLL:INITFWUPGRADE::Download - new f/w version!!\n");
            return kStatusUpdateNeeded;
        }
        OutputDebugStringW(L"TesselDLL:INITFWUPGRADE::Don't need to upgrade f/w - same f/w version!!\n");
        return kStatusSameFirmware;
    // Result 3, where the device's version is newer, ends here, as does any other result.
    default:
        OutputDebugStringW(usb ? L"TesselDLL:INITFWUPGRADE:: Don't need to upgrade f/w - latest version!!\n"
                               : L"TesselDLL:INITFWUPGRADE::Don't need to upgrade f/w - latest version!!\n");
        return kStatusLatestFirmware;
    }
}

// The outcome of a printer's identification (USB device ID or network model
// text) and version; without either there is nothing to decide on.
int Decide(UpgradeJob& job, const CString& identification, const CString& version, const UpgradeConfig& config,
           bool usb)
{
    // An empty identification or version is treated as no answer, and the job's flags and texts
    // stay unset.
    if (identification.IsEmpty() || version.IsEmpty())
        return kStatusNotResponding;
    // Flags are parsed before the version decision, so they are set for every decided outcome,
    // including a wrong model.
    ParseDeviceIdFlags(identification, &job.notFMVFlag, &job.picFlag, &job.bdnFlag, &job.deviceState);
    job.deviceIdText = identification;
    job.deviceFWVersion = version;
    return CompareVersions(version, config, usb);
}

// The printer on the job's USB port: its device ID, version and device.
int IdentifyUsbPrinter(UpgradeJob& job, const UpgradeConfig& config)
{
    const CString& port = config.ConnectionPort;
    // A port of another kind cannot be a USB printer's.
    if (port.Find(L"USB") < 0)
        return kStatusBadConnectionType;
    const std::shared_ptr<PowerSaveLibrary> powerSave = LastInitialisation::Instance().PowerSave();
    // The loop stops at the first non-zero result from WakeIfSleepingUSB, and identification goes
    // on whatever that result was.
    for (int call = 1; call <= kPowerSaveCalls && powerSave->WakeIfSleepingUSB(config.ModelID, port) == 0; ++call)
        if (call < kPowerSaveCalls)
            Sleep(100);

    DeviceInfoRecord record;
    record.connectionKind = 1;
    record.portName = port;
    ZIZUsbDeviceInfo info(&record);
    wchar_t path[kDevicePathChars] = {};
    // Only the device path is needed here, so any handle returned is closed at once.
    HANDLE opened = GetUSBControlPortName(record.modelName, port, nullptr, path);
    if (opened && opened != INVALID_HANDLE_VALUE)
        CloseHandle(opened);
    int mode = 0;
    // FindDevice fills record with the device ID and printer name used below.
    info.FindDevice(&record, &mode);
    record.deviceName = record.printerName;
    const CString deviceId = record.deviceId;

    HANDLE device = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    CString reply;
    // A device that opens but gives no version reply is handled like one that does not open.
    if (device != INVALID_HANDLE_VALUE && !GetFWVersionFromDeviceID(device, deviceId, &reply))
        reply.Empty();
    if (device == INVALID_HANDLE_VALUE || reply.IsEmpty()) {
        if (device != INVALID_HANDLE_VALUE)
            CloseHandle(device);
        return kStatusNotResponding;
    }
    // The path is kept on the job so the worker can reopen the device for its time-out query.
    job.usbDevicePath = path;
    USBDeviceFinder finder;
    finder.IdentifyDevice(&device, CString(path), port, nullptr, &job.usbDeviceInfo);  // closes the device

    return Decide(job, deviceId, VersionTextOfReply(reply), config, true);
}

CString Text(const SNMPDataType& value)
{
    // A value that is not a string gives an empty text, which Decide reports as status 9.
    return value.getDataType() == SNMP_SYNTAX_OCTET_STRING ? CString(MultiByteToWide(value.toString(), CP_ACP).c_str())
                                                           : CString();
}

// The network printer at the job's address: its model, version and up-time.
int IdentifyNetworkPrinter(UpgradeJob& job, const UpgradeConfig& config)
{
    CString address;
    // A name that does not resolve leaves address empty, and the port text is then used as the
    // address itself.
    GetIPAddressFromName(config.ConnectionPort, &address);
    if (address.IsEmpty())
        address = config.ConnectionPort;
    const bool valid = IsValidIPv4Address(address, true);
    // Credentials are copied only when one of them is given; the decrypted password replaces the
    // copy InitialiseJob made.
    if (!config.Username.IsEmpty() || !config.Password.IsEmpty()) {
        CString plain;
        Decrypt(config.Password, &plain);
        job.Password = plain;
        job.Username = config.Username;
    }
    // Credentials are kept on the job even when the address is invalid.
    if (!valid)
        return kStatusNotResponding;
    const std::shared_ptr<PowerSaveLibrary> powerSave = LastInitialisation::Instance().PowerSave();
    // The loop stops once IsSleepingNetwork returns true, and a fixed 1 s pause follows either
    // way.
    for (int call = 1; call <= kPowerSaveCalls && !powerSave->IsSleepingNetwork(address); ++call)
        if (call < kPowerSaveCalls)
            Sleep(100);
    Sleep(1000);

    // The community is stored on the job, while the reader below is built from the address alone.
    GetSNMPCommunity(&job.snmpCommunity);
    JobSnmpReader reader(address);
    std::vector<SNMPDataType> values;
    bool answered = false;
    for (int attempt = 0; attempt < kSnmpTries && !answered; ++attempt)
        answered = reader.Get({UpdateOid::DeviceId, UpdateOid::UpdateVersion, UpdateOid::SysUpTime}, &values);
    if (!answered)
        return kStatusNotResponding;
    // The up-time is converted whatever its type, unlike the device ID and the version.
    job.upTimeText = CString(MultiByteToWide(values[2].toString(), CP_ACP).c_str());
    return Decide(job, Text(values[0]), VersionTextOfReply(Text(values[1])), config, false);
}

}  // namespace

void ParseDeviceIdFlags(const CString& identification, int* notFMV, int* pic, int* bdn, int* deviceState)
{
    // Every flag needs the maker's name in the identification; without it, all four are 0.
    const bool maker = identification.Find(L"Halvern") >= 0;
    *notFMV = maker && identification.Find(L"FMV") < 0 ? 1 : 0;
    *pic = *notFMV && identification.Find(L"PIC") >= 0 ? 1 : 0;
    *bdn = *notFMV && identification.Find(L"BDN") >= 0 ? 1 : 0;
    CString upper = identification;
    // Only the recovery check ignores case; the other checks match exact case.
    upper.MakeUpper();
    // "STATUS:RECOVER" also finds "STATUS:RECOVERY".
    *deviceState = maker && upper.Find(L"STATUS:RECOVER") >= 0 ? 2 : 0;
}

int InitialiseJob(const CString& configPath, BYTE allowSameVersion, int* status)
{
    OutputDebugStringW(L"TesselDLL:INITFWUPGRADE:: Started");
    // The job is created before the input is read, so even a failed read enters a job with status
    // 5.
    auto job = std::make_unique<UpgradeJob>();
    LastInitialisation& last = LastInitialisation::Instance();
    // The permission is stored globally because CompareVersions reads it through
    // LastInitialisation, not through a parameter.
    last.SetAllowSameVersion(allowSameVersion);

    UpgradeConfig config;
    int outcome = kStatusNew;
    bool usb = true;
    // The reader may write outcome itself, but every branch below overwrites it.
    if (!UpgradeConfigReader().read(configPath, &config, &outcome)) {
        outcome = kStatusBadInputFile;
    } else {
        job->VendorID = config.VendorID;
        job->ConnectionType = config.ConnectionType;
        job->ConnectionPort = config.ConnectionPort;
        job->Username = config.Username;
        job->Password = config.Password;
        job->ModelID = config.ModelID;
        job->ModelName = config.ModelName;
        job->ModelCode = config.ModelCode;
        job->NewFWVersion = config.NewFWVersion;
        job->FWFilePath = config.FWFilePath;
        job->FWUpdateTime = config.FWUpdateTime;
        job->Timeout = config.Timeout;
        last.SetNewFWVersion(config.NewFWVersion);
        // Status 25 stops before any printer is contacted, and no power-save library is created.
        if (!FindRomFile(config.FWFilePath, &job->romPath)) {
            outcome = kStatusNoRomFile;
        } else {
            last.SetPowerSave(std::make_shared<PowerSaveLibrary>());
            // The connection type is matched by substring with USB tested first, so a type that
            // contains both counts as USB.
            if (config.ConnectionType.Find(L"USB") >= 0) {
                job->transportKind = 0;
                outcome = IdentifyUsbPrinter(*job, config);
            } else if (config.ConnectionType.Find(L"NW") >= 0) {
                job->transportKind = 1;
                usb = false;
                outcome = IdentifyNetworkPrinter(*job, config);
            } else {
                outcome = kStatusBadConnectionType;
            }
        }
    }

    // usb stays true except for a network job, so it changes only the wrong-model text.
    const wchar_t* text = InitStatusText(outcome, usb);
    job->SetStatus(outcome, text);
    last.SetMessage(text);
    if (status)
        *status = outcome;
    // Only the four version outcomes return 1; a wrong model, no answer and input errors return 0,
    // though their job is still entered.
    const bool decided = outcome == kStatusUnknownFirmware || outcome == kStatusLatestFirmware ||
                         outcome == kStatusUpdateNeeded || outcome == kStatusSameFirmware;
    if (decided) {
        OutputDebugStringW(L"TesselDLL:INITFWUPGRADE:: completed");
    } else {
        CString line;
        line.Format(L"TesselDLL:INITFWUPGRADE:: %s returning false \n", text);
        OutputDebugStringW(line);
    }
    // The table takes ownership, and the job pointer is not used after the move.
    UpgradeJobTable::Instance().Enter(std::move(job));
    return decided ? 1 : 0;
}

int ReadDeviceIdViaPortLibrary(BYTE* reply, int, int, int, const CString& portName)
{
    // A null reply buffer, or a library that does not load, gives 0 before anything is bound.
    if (!reply || !LoadPortLibrary())
        return 0;
    BindPortLibrary();
    const PortLibraryTable table = BoundPortLibrary();
    if (!table.DeviceOpen || !table.GetDeviceIoControl || !table.DeviceClose)
        return 0;
    // The port name is converted to the ANSI code page for the library.
    const std::string name = WideToMultiByte(std::wstring(portName.GetString(), portName.GetLength()), CP_ACP);
    if (!table.DeviceOpen(0, 4, 0, 0, name.c_str()))
        return 0;
    // Whether a printer reports recovery mode is judged from its own device
    // ID at initialisation, so only the version request is sent here.
    const BYTE request[3] = {'V', 0, 0};
    uint32_t returned = 0;
    const int asked =
        table.GetDeviceIoControl(IOCTL_USBPRINT_VENDOR_GET_COMMAND, request, sizeof request, reply, 64, &returned);
    // The device is closed whether or not the request succeeded; a result of 1 needs both success
    // and a non-empty reply.
    table.DeviceClose(4);
    return asked && returned > 0 ? 1 : 0;
}
