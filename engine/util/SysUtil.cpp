/*
 * Fills the engine's device records from the maker's installed printers. Most methods only forward
 * to the spooler, port and USB helpers. FillFromPrinter does the real work: it keeps a printer
 * only when the driver name holds the maker's name, and it sets the record's connection fields
 * from the port's monitor kind and address. GetPrinterInfoByName, GetDefaultPrinterInfo and the
 * two enumerations all feed spooler records into it. The enumerations then merge what they found
 * into the caller's vectors through the DeviceListUtil instance.
 */
#include "engine/util/SysUtil.h"

#include <string>

#include "engine/core/NetworkHelpers.h"
#include "engine/util/AddressUtil.h"
#include "engine/util/DeviceListUtil.h"
#include "engine/util/FrameworkText.h"
#include "engine/util/NetworkPrinterCheck.h"
#include "engine/util/PrinterPortSteps.h"
#include "engine/util/SNMPHelper.h"
#include "engine/util/SpoolerQuery.h"
#include "engine/util/SpoolerRecords.h"
#include "engine/util/StatusSection.h"
#include "engine/util/StringUtil.h"
#include "engine/util/UsbPrinterPorts.h"
#include "engine/util/ZIZNetDeviceInfo.h"
#include "engine/util/ZIZUsbDeviceInfo.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/globalmem.h"
#include "win/path.h"

namespace {

bool IsMakersDriver(const wchar_t* driver)
{
    // Only these three spellings match, so a mixed spelling such as "HalVern" is rejected; a null
    // driver name gives false.
    return driver && (wcsstr(driver, L"Halvern") || wcsstr(driver, L"HALVERN") || wcsstr(driver, L"halvern"));
}

}  // namespace

int SysUtil::GetPortMonitorKind(const CString& portName, CString* monitor, int* isUsb)
{
    return PortMonitorKindOf(portName, monitor, isUsb);
}

namespace {

bool IsEngineIPv4(const wchar_t* text)
{
    return IsValidIPv4Address(text, true);
}

}  // namespace

void SysUtil::GetPortAddress(const CString& portName, const CString& monitor, CString* address, bool* isIPv6,
                             bool* resolvedByName)
{
    // The address helper is given this file's IPv4 check (which calls IsValidIPv4Address with
    // true) together with IsIPv6Address.
    NetworkPortAddressOf(portName, monitor, {IsEngineIPv4, IsIPv6Address}, address, isIPv6, resolvedByName);
}

int SysUtil::ProbePrinterAlert(const CString& printerName)
{
    return ReadPrinterSupportAlert(printerName);
}

namespace {

// Fills a record from an installed printer of the maker; false for another maker's.
bool FillFromPrinter(SysUtil& util, const PRINTER_INFO_2W& info, DeviceInfoRecord* record, bool withResolution)
{
    // The check comes before any write, so a printer of another maker leaves the record untouched.
    if (!IsMakersDriver(info.pDriverName))
        return false;
    const CString printerName = TextOrEmpty(info.pPrinterName);
    const CString portName = TextOrEmpty(info.pPortName);
    record->vendorName = L"Halvern";
    record->modelName = L"Halvern Printer";
    record->spareText = TextOrEmpty(info.pDriverName);
    record->deviceName = printerName;
    CString monitor;
    int isUsb = 0;
    const int kind = util.GetPortMonitorKind(portName, &monitor, &isUsb);
    util.ProbePrinterAlert(printerName);
    // USB is tested before the monitor kind, so a USB port takes this branch whatever kind was
    // reported. A port that is neither USB nor kind 1 still returns true, with only the name
    // fields set.
    if (isUsb) {
        record->connectionKind = 1;
        record->portName = portName;
        record->spareValue4 = 1;
    } else if (kind == 1) {
        CString address;
        bool isIPv6 = false;
        bool resolvedByName = false;
        util.GetPortAddress(portName, monitor, &address, &isIPv6, &resolvedByName);
        record->ipAddress = address;
        record->connectionKind = 0;
        record->spareValue4 = 1;
        record->spareValue2 = isIPv6 ? 1 : 0;
        if (isIPv6) {
            CString bare = address;
            // Only the copy is stripped; ipAddress keeps the address as the helper returned it.
            StripScopeId(&bare);
            record->ipv6Address = bare;
        }
        // Only the enumerations pass true; GetPrinterInfoByName passes false and gets no host
        // name.
        if (withResolution) {
            record->spareValue10 = resolvedByName ? 1 : 0;
            // The port name stands in as host name when no address came back or the address was
            // resolved from a name.
            if (address.IsEmpty() || resolvedByName)
                record->hostName = portName;
        }
    }
    return true;
}

}  // namespace

int SysUtil::GetPrinterInfoByName(const CString& printerName, DeviceInfoRecord* record)
{
    if (printerName.IsEmpty())
        return 0;
    std::vector<BYTE> buffer;
    if (!QueryPrinterByName(printerName, &buffer))
        return 0;
    // Records reads the buffer's start as the printer's record, so this relies on
    // QueryPrinterByName having filled it on success.
    return FillFromPrinter(*this, *Records<PRINTER_INFO_2W>(buffer), record, false) ? 1 : 0;
}

int SysUtil::GetDefaultPrinterInfo(DeviceInfoRecord* record)
{
    DWORD characters = 0;
    // The first call has no buffer and must fail with ERROR_INSUFFICIENT_BUFFER and a nonzero
    // length. A success, another error or a length of 0 all give 0.
    if (SpoolerDefaultPrinterQueryW(nullptr, &characters) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        characters == 0)
        return 0;
    // One zeroed element more than reported, so the name ends in a zero even when the count leaves
    // out the terminator.
    std::vector<WCHAR> name(characters + 1, 0);
    if (!SpoolerDefaultPrinterQueryW(name.data(), &characters))
        return 0;
    return GetPrinterInfoByName(name.data(), record);
}

void SysUtil::GetInstalledPrinters(std::vector<DeviceInfoRecord>* printers)
{
    std::vector<BYTE> buffer;
    DWORD count = 0;
    std::vector<DeviceInfoRecord> found;
    if (QueryLocalPrinters(&buffer, &count)) {
        const PRINTER_INFO_2W* infos = Records<PRINTER_INFO_2W>(buffer);
        for (DWORD i = 0; i < count; ++i) {
            DeviceInfoRecord record;
            if (FillFromPrinter(*this, infos[i], &record, true))
                found.push_back(record);
        }
    }
    // The merge runs even when the query fails, then with an empty list.
    DeviceListUtil::GetInstance()->MergeDeviceList(*printers, found);
}

void SysUtil::GetInstalledPrintersByConnection(std::vector<DeviceInfoRecord>* usbPrinters,
                                               std::vector<DeviceInfoRecord>* networkPrinters)
{
    std::vector<BYTE> buffer;
    DWORD count = 0;
    std::vector<DeviceInfoRecord> usb;
    std::vector<DeviceInfoRecord> network;
    if (QueryLocalPrinters(&buffer, &count)) {
        const PRINTER_INFO_2W* infos = Records<PRINTER_INFO_2W>(buffer);
        for (DWORD i = 0; i < count; ++i) {
            DeviceInfoRecord record;
            if (!FillFromPrinter(*this, infos[i], &record, true))
                continue;
            int ownRecord = 0;
            // A nonzero connectionKind is the USB case that FillFromPrinter sets to 1.
            if (record.connectionKind) {
                ZIZUsbDeviceInfo device(&record);
                // The status starts at 5, and a printer whose status is 5 after the refresh is
                // left out of the list.
                int status = 5;
                device.RefreshStatus(&status);
                if (status == 5)
                    continue;
                record.statusText = L"USB printer status is not available";
                device.FindDevice(&record, &ownRecord);
                usb.push_back(record);
            } else if (record.spareValue4) {
                // A network printer is kept only when CheckNetworkPrinter accepts its record.
                if (!CheckNetworkPrinter(record))
                    continue;
                network.push_back(record);
            }
        }
    }
    // Both lists are merged, including an empty one.
    DeviceListUtil::GetInstance()->MergeDeviceList(*usbPrinters, usb);
    DeviceListUtil::GetInstance()->MergeDeviceList(*networkPrinters, network);
}

bool SysUtil::ReadStatusSection(const CString& path, std::map<CString, CString>* values)
{
    return ReadStatusTexts(path, values, false);
}

DWORD SysUtil::GetPortInfo(const CString& portName, PORT_INFO_2W** port)
{
    return SpoolerPortRecord(portName, port);
}

DWORD SysUtil::GetPrinterInfo2(const CString& printerName, PRINTER_INFO_2W** printer)
{
    return SpoolerPrinterRecord(printerName, printer);
}

DWORD SysUtil::GetPrinterJobs(const CString& printerName, JOB_INFO_2W** jobs, DWORD* count)
{
    return SpoolerJobRecords(printerName, jobs, count);
}

DWORD SysUtil::GetJobInfo(const CString& printerName, DWORD jobId, JOB_INFO_2W** job)
{
    return SpoolerJobRecord(printerName, jobId, job);
}

HANDLE SysUtil::OpenPrinterOfJob(const CString& printerName, DWORD jobId)
{
    return SpoolerOpenPrinterWithJob(printerName, jobId);
}

DWORD SysUtil::FindPrinterOfJob(DeviceInfoRecord* record, DWORD jobId)
{
    CString printer, driver, port;
    const DWORD result = SpoolerFindPrinterOfJob(jobId, &printer, &driver, &port);
    // The record is written only when the look-up returns 0; on any other result it is unchanged.
    if (result == 0) {
        record->deviceName = printer;
        record->portName = port;
        record->spareText = driver;
    }
    return result;
}

int SysUtil::IsPrinterIdle(const CString& printerName)
{
    return SpoolerIsPrinterIdle(printerName) ? 1 : 0;
}

DWORD SysUtil::GetPrinterPortName(const CString& printerName, CString* portName)
{
    return SpoolerPrinterPortName(printerName, portName);
}

DWORD SysUtil::GetPortMonitorType(const CString& portName, int* type)
{
    return SpoolerPortKind(portName, type);
}

HRESULT SysUtil::GetPortIPAddress(const CString& portName, CString* address)
{
    return SpoolerPortIPAddress(portName, address);
}

bool SysUtil::IsFileLargeEnough(const CString& path)
{
    return HasMinimumFileSize(path) != 0;
}

DWORD SysUtil::GetImageFolder(CString* path)
{
    return ImageDatabaseFolder(path);
}

int SysUtil::CheckUSBPrinterStatus(HANDLE* port)
{
    return UsbStatusOfVendorRequest(port);
}

bool SysUtil::GetDeviceID(HANDLE port, wchar_t* deviceId, size_t capacity)
{
    // The global qualifier calls the free function; without it, the call would resolve to this
    // member and recurse.
    return ::GetDeviceID(port, deviceId, capacity);
}

bool SysUtil::GetEXTInfoFromDeviceID(HANDLE* port, CString deviceId, CString* text)
{
    return ::GetEXTInfoFromDeviceID(port, deviceId, text);
}

void SysUtil::GetModelFromDeviceID(CString deviceId, CString* model)
{
    ::GetModelFromDeviceID(deviceId, model);
}
