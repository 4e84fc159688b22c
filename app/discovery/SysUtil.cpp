/*
 * Turns the spooler's installed printers carrying the maker's name into the app's records, and
 * forwards spooler, port and folder calls to the engine's helpers. VisitMakersPrinters is the
 * shared walk: it queries local printers, keeps those whose driver name matches, builds each base
 * record and sorts them by port monitor. CollectInstalledPrinters then adds USB firmware and
 * network checks, while ListInstalledPrinters records only spooler fields and deduplicates through
 * PrinterListFilter. GetFirmwareVersionViaPortLibrary reads a version through the device-port
 * library, freeing it only if this call loaded it.
 */
#include "app/discovery/SysUtil.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "app/discovery/AppDeviceInfo.h"
#include "app/discovery/PortLibrary.h"
#include "app/discovery/PrinterAccess.h"
#include "app/discovery/PrinterListFilter.h"
#include "app/discovery/SNMPDeviceQueries.h"
#include "app/program/AddressChecks.h"
#include "app/program/AppSettings.h"
#include "engine/core/NetworkHelpers.h"
#include "engine/util/AddressUtil.h"
#include "engine/util/NetworkPrinterCheck.h"
#include "engine/util/PrinterPortSteps.h"
#include "engine/util/SpoolerQuery.h"
#include "engine/util/SpoolerRecords.h"
#include "engine/util/StatusSection.h"
#include "engine/util/UsbPrinterPorts.h"
#include "win/module.h"
#include "win/winspool.h"

namespace {

bool IsMakersDriver(const wchar_t* driver)
{
    // Only the three exact spellings match, so a driver name in any other mix of cases is not
    // taken as the maker's; null never matches.
    return driver && (wcsstr(driver, L"Halvern") || wcsstr(driver, L"HALVERN") || wcsstr(driver, L"halvern"));
}

CString Text(const wchar_t* text)
{
    return text ? CString(text) : CString();
}

bool IsAppIPv4(const wchar_t* text)
{
    // Adapts the address check to the plain function form NetworkPortAddressOf takes, next to
    // IsValidIPv6Address.
    return IsValidIPv4Address(text);
}

// The fields the spooler gives of an installed printer of the maker's.
AppDeviceInfoRecord InstalledRecord(const PRINTER_INFO_2W& info)
{
    AppDeviceInfoRecord record;
    record.vendorName = L"Halvern";
    record.modelName = L"Halvern Printer";  // until the printer names its model
    record.location = L"Not Available";
    record.spareText = Text(info.pDriverName);
    record.deviceName = Text(info.pPrinterName);
    // This mark makes RemoveDuplicates keep an installed network record over a later duplicate.
    record.spareValue4 = 1;
    return record;
}

// The network side of an installed printer's record from its port.
void TakeNetworkPort(AppSysUtil& util, const CString& portName, const CString& monitor, AppDeviceInfoRecord* record)
{
    CString address;
    int isIPv6 = 0;
    int resolved = 0;
    util.GetNetworkPortAddress(&address, monitor, portName, &isIPv6, &resolved);
    record->ipAddress = address;
    if (isIPv6) {
        CString bare = address;
        // Only ipv6Address loses the scope ID; ipAddress keeps the text as the port gave it.
        StripScopeId(&bare);
        record->ipv6Address = bare;
    }
    // When no address came back, or it was resolved from a host name, the port name is kept as the
    // host name.
    if (address.IsEmpty() || resolved)
        record->hostName = portName;
    record->spareValue10 = resolved;
    record->spareValue2 = isIPv6;
    // Kind 0 makes RemoveDuplicates key this record by ipAddress.
    record->connectionKind = 0;
}

}  // namespace

int AppSysUtil::GetPortMonitor(const CString& portName, CString* monitor, int* isUsb)
{
    return PortMonitorKindOf(portName, monitor, isUsb);
}

void AppSysUtil::GetNetworkPortAddress(CString* address, const CString& monitor, const CString& portName, int* isIPv6,
                                       int* resolvedFromName)
{
    bool v6 = false;
    bool resolved = false;
    // Both flags go out as 0 or 1 ints from the engine's bools.
    NetworkPortAddressOf(portName, monitor, {IsAppIPv4, IsValidIPv6Address}, address, &v6, &resolved);
    *isIPv6 = v6 ? 1 : 0;
    *resolvedFromName = resolved ? 1 : 0;
}

namespace {

// Each local printer whose driver carries the maker's name: its record of
// the spooler's fields, its port and the port's monitor (isUsb; isNetwork
// for the network monitors).
template <class Visit> void VisitMakersPrinters(AppSysUtil& util, Visit visit)
{
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (!QueryLocalPrinters(&buffer, &count))
        return;
    // The records point into buffer, so they are read only inside this loop while buffer lives.
    const PRINTER_INFO_2W* printers = Records<PRINTER_INFO_2W>(buffer);
    for (DWORD i = 0; i < count; ++i) {
        if (!IsMakersDriver(printers[i].pDriverName))
            continue;
        AppDeviceInfoRecord record = InstalledRecord(printers[i]);
        const CString portName = Text(printers[i].pPortName);
        CString monitor;
        int isUsb = 0;
        // The monitor kind 1 marks a network port; isUsb comes back separately, so a port can be
        // neither.
        const bool isNetwork = util.GetPortMonitor(portName, &monitor, &isUsb) == 1;
        visit(record, portName, monitor, isUsb != 0, isNetwork);
    }
}

}  // namespace

void AppSysUtil::CollectInstalledPrinters(std::vector<AppDeviceInfoRecord>* usb,
                                          std::vector<AppDeviceInfoRecord>* network)
{
    VisitMakersPrinters(*this, [&](AppDeviceInfoRecord& record, const CString& portName, const CString& monitor,
                                   bool isUsb, bool isNetwork) {
        if (isUsb) {
            record.connectionKind = 1;
            record.portName = portName;
            AppUsbDeviceInfo device(&record);
            int targetMode = 0;
            // FindDevice runs on the record before the version read below, which reads devicePath
            // and deviceId from it.
            device.FindDevice(&record, &targetMode);
            record.firmwareVersion = ReadUsbFirmwareVersion(record.devicePath, record.deviceId);
            // A USB printer that gives no firmware version is not listed.
            if (!record.firmwareVersion.IsEmpty())
                usb->push_back(record);
        } else if (isNetwork) {
            TakeNetworkPort(*this, portName, monitor, &record);
            // Returning from the lambda only skips this printer; the walk goes on.
            if (!CheckNetworkPrinter(record))
                return;
            // The port name is replaced by the address before the version read, which gets it as
            // its unused port text.
            record.portName = record.ipAddress;
            GetNetworkFirmwareVersion(record.ipAddress, record.modelName, record.modelName, &record.firmwareVersion,
                                      record.portName);
            // Pushed even when the version read left firmwareVersion empty, since that read writes
            // only on an address match.
            network->push_back(record);
        }
    });
}

void AppSysUtil::ListInstalledPrinters(std::vector<AppDeviceInfoRecord>* printers)
{
    std::vector<AppDeviceInfoRecord> found;
    VisitMakersPrinters(*this, [&](AppDeviceInfoRecord& record, const CString& portName, const CString& monitor,
                                   bool isUsb, bool isNetwork) {
        // Read for every maker's printer, including ones dropped below for an unknown monitor.
        ReadSupportAlert(record.deviceName, &record);
        if (isUsb) {
            record.connectionKind = 1;
            record.portName = portName;
        } else if (isNetwork) {
            TakeNetworkPort(*this, portName, monitor, &record);
        } else {
            // Neither USB nor network: the printer stays out of the list.
            return;
        }
        found.push_back(record);
    });
    *printers = PrinterListFilter::GetInstance()->RemoveDuplicates(found);
}

int AppSysUtil::GetDefaultPrinterRecord(AppDeviceInfoRecord* record)
{
    DWORD characters = 0;
    // The first call with no buffer must fail with ERROR_INSUFFICIENT_BUFFER and give the needed
    // size; any other outcome, or a size of 0, means no default printer.
    if (GetDefaultPrinterW(nullptr, &characters) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || characters == 0)
        return 0;
    // One element more than asked, zero-filled, so the name ends in a zero even at full size.
    std::vector<WCHAR> name(characters + 1, 0);
    if (!GetDefaultPrinterW(name.data(), &characters))
        return 0;
    return GetInstalledPrinterRecord(name.data(), record);
}

int AppSysUtil::GetInstalledPrinterRecord(const CString& printerName, AppDeviceInfoRecord* record)
{
    // An empty name gives 0 without asking the spooler.
    if (printerName.IsEmpty())
        return 0;
    std::vector<BYTE> buffer;
    if (!QueryPrinterByName(printerName, &buffer))
        return 0;
    const PRINTER_INFO_2W& info = *Records<PRINTER_INFO_2W>(buffer);
    if (!IsMakersDriver(info.pDriverName))
        return 0;
    AppDeviceInfoRecord filled = InstalledRecord(info);
    const CString portName = Text(info.pPortName);
    CString monitor;
    int isUsb = 0;
    const int kind = GetPortMonitor(portName, &monitor, &isUsb);
    ReadSupportAlert(printerName, &filled);
    if (isUsb) {
        filled.connectionKind = 1;
        filled.portName = portName;
    } else if (kind == 1) {
        CString address;
        int isIPv6 = 0;
        int resolved = 0;
        GetNetworkPortAddress(&address, monitor, portName, &isIPv6, &resolved);
        filled.ipAddress = address;
        filled.connectionKind = 0;
    }
    *record = filled;
    return 1;
}

int AppSysUtil::ReadSupportAlert(const CString& printerName, AppDeviceInfoRecord*)
{
    // The record is not written; only the open result is returned.
    return ReadPrinterSupportAlert(printerName);
}

int AppSysUtil::ReadUSBStatusByVendorRequest(HANDLE port)
{
    // The engine helper is given the address of this local copy of the handle.
    return UsbStatusOfVendorRequest(&port);
}

bool AppSysUtil::LoadStatusTexts(std::map<CString, CString>* texts)
{
    // The language file comes from the global settings at the time of the call.
    return ReadStatusTexts(gAppSettings.languageFile, texts, true);
}

HRESULT GetLocalIPv4Addresses(std::vector<CString>* addresses)
{
    return GetLocalIPAddresses(CString(), addresses);
}

bool AppSysUtil::IsPrinterIdle(const CString& printerName)
{
    return SpoolerIsPrinterIdle(printerName);
}

HANDLE AppSysUtil::OpenPrinterWithJob(const CString& printerName, DWORD jobId)
{
    return SpoolerOpenPrinterWithJob(printerName, jobId);
}

DWORD AppSysUtil::FindPrinterOfJob(AppDeviceInfoRecord* printer, DWORD jobId)
{
    CString name, driver, port;
    const DWORD result = SpoolerFindPrinterOfJob(jobId, &name, &driver, &port);
    // The record's fields change only on success; on failure it stays as given.
    if (result == 0) {
        printer->deviceName = name;
        printer->spareText = driver;
        printer->portName = port;
    }
    return result;
}

DWORD AppSysUtil::GetJobInfo(const CString& printerName, DWORD jobId, JOB_INFO_2W** job)
{
    return SpoolerJobRecord(printerName, jobId, job);
}

DWORD AppSysUtil::GetPrinterJobs(const CString& printerName, JOB_INFO_2W** jobs, DWORD* count)
{
    return SpoolerJobRecords(printerName, jobs, count);
}

DWORD AppSysUtil::GetPrinterInfo(const CString& printerName, PRINTER_INFO_2W** printer)
{
    return SpoolerPrinterRecord(printerName, printer);
}

DWORD AppSysUtil::GetPrinterPortName(const CString& printerName, CString* portName)
{
    return SpoolerPrinterPortName(printerName, portName);
}

DWORD AppSysUtil::FindPortInfo(const CString& portName, PORT_INFO_2W** port)
{
    return SpoolerPortRecord(portName, port);
}

DWORD AppSysUtil::GetPortKind(const CString& portName, int* kind)
{
    return SpoolerPortKind(portName, kind);
}

DWORD AppSysUtil::GetUSBPortDevicePath(const CString& portName, PSP_DEVICE_INTERFACE_DETAIL_DATA_W* detail)
{
    return GetUSBInterfaceDetail(portName, detail);
}

DWORD AppSysUtil::GetImageDatabaseFolder(CString* path)
{
    return ImageDatabaseFolder(path);
}

bool AppSysUtil::IsFileAtLeast30Bytes(const CString& path)
{
    return HasMinimumFileSize(path) != 0;
}

HRESULT AppSysUtil::GetIPAddressFromName(const CString& name, CString* address)
{
    return ::GetIPAddressFromName(name, address);
}

HRESULT AppSysUtil::GetPortIPAddress(const CString& portName, CString* address)
{
    return SpoolerPortIPAddress(portName, address);
}

namespace {

constexpr unsigned char kPortFlags = 0x80;
constexpr int kPortNameChars = 256;
constexpr int kVersionBytes = 1024;

}  // namespace

CString AppSysUtil::GetFirmwareVersionViaPortLibrary(const CString& portName)
{
    wchar_t port[kPortNameChars] = {};
    // The array was zeroed and one slot is kept back, so a name of 255 or more characters is cut
    // and still ends in a zero.
    wcsncpy(port, portName, kPortNameChars - 1);
    // The library is freed at the end only when this read loaded it, so that
    // a binding made before stays usable.
    const bool loadedHere = !AppPortLibrary::IsLoaded();
    if (!AppPortLibrary::Load()) {
        AppPortLibraryRules::Trace(L"Initialize failed-vordevm.dll");
        AppPortLibraryRules::Trace(L"Failed to load vordevm.dll");
        return CString();
    }
    if (!AppPortLibrary::PortAcquire(kPortFlags)) {
        AppPortLibraryRules::Trace(L"Failed to Acquire Port");
        return CString();
    }
    CString version;
    if (!AppPortLibrary::DeviceCheck(port)) {
        AppPortLibrary::PortRelease(kPortFlags);
    } else {
        // One byte more than the read may fill, all zero, so the text always ends.
        char text[kVersionBytes + 1] = {};
        int returned = 0;
        if (ReadFirmwareVersionViaPortLibrary(text, kVersionBytes, &returned, port))
            version = CString(text, static_cast<int>(strnlen(text, static_cast<size_t>(returned))));
    }
    version.Replace(L"Main Firmware Version@", L"");
    const int semicolon = version.Find(L';');
    if (semicolon >= 0)
        version = version.Left(semicolon);
    AppPortLibrary::PortRelease(kPortFlags);
    // A library loaded before this call stays loaded for its earlier user.
    if (loadedHere)
        AppPortLibrary::Free();
    return version;
}
