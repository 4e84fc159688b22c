#include "engine/util/SysUtil.h"

#include <string>

#include "engine/core/NetworkHelpers.h"
#include "engine/util/AddressUtil.h"
#include "engine/util/DeviceListUtil.h"
#include "engine/util/NetworkPrinterCheck.h"
#include "engine/util/PrinterPortSteps.h"
#include "engine/util/SNMPHelper.h"
#include "engine/util/SpoolerQuery.h"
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
    return driver && (wcsstr(driver, L"Halvern") || wcsstr(driver, L"HALVERN") || wcsstr(driver, L"halvern"));
}

CString Text(const wchar_t* text)
{
    return text ? CString(text) : CString();
}

HANDLE OpenForUse(const CString& printerName)
{
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName.GetString()), &printer, &defaults))
        return nullptr;
    return printer;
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
    if (!IsMakersDriver(info.pDriverName))
        return false;
    const CString printerName = Text(info.pPrinterName);
    const CString portName = Text(info.pPortName);
    record->vendorName = L"Halvern";
    record->modelName = L"Halvern Printer";
    record->spareText = Text(info.pDriverName);
    record->deviceName = printerName;
    CString monitor;
    int isUsb = 0;
    const int kind = util.GetPortMonitorKind(portName, &monitor, &isUsb);
    util.ProbePrinterAlert(printerName);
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
            StripScopeId(&bare);
            record->ipv6Address = bare;
        }
        if (withResolution) {
            record->spareValue10 = resolvedByName ? 1 : 0;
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
    return FillFromPrinter(*this, *Records<PRINTER_INFO_2W>(buffer), record, false) ? 1 : 0;
}

int SysUtil::GetDefaultPrinterInfo(DeviceInfoRecord* record)
{
    DWORD characters = 0;
    if (SpoolerDefaultPrinterQueryW(nullptr, &characters) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        characters == 0)
        return 0;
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
            if (record.connectionKind) {
                ZIZUsbDeviceInfo device(&record);
                int status = 5;
                device.RefreshStatus(&status);
                if (status == 5)
                    continue;
                record.statusText = L"USB printer status is not available";
                device.FindDevice(&record, &ownRecord);
                usb.push_back(record);
            } else if (record.spareValue4) {
                if (!CheckNetworkPrinter(record))
                    continue;
                network.push_back(record);
            }
        }
    }
    DeviceListUtil::GetInstance()->MergeDeviceList(*usbPrinters, usb);
    DeviceListUtil::GetInstance()->MergeDeviceList(*networkPrinters, network);
}

bool SysUtil::ReadStatusSection(const CString& path, std::map<CString, CString>* values)
{
    return ReadStatusTexts(path, values, false);
}

DWORD SysUtil::GetPortInfo(const CString& portName, PORT_INFO_2W** port)
{
    DWORD count = 0;
    BYTE* memory = TwoCallsLocal(
        [&](BYTE* data, DWORD size, DWORD* needed) { return EnumPortsW(nullptr, 2, data, size, needed, &count); });
    if (!memory)
        return kSysUtilFailed;
    PORT_INFO_2W* ports = reinterpret_cast<PORT_INFO_2W*>(memory);
    for (DWORD i = 0; i < count; ++i) {
        if (ports[i].pPortName && portName == ports[i].pPortName) {
            ports[0] = ports[i];  // its texts stay where they are, in the same buffer
            *port = ports;
            return 0;
        }
    }
    LocalFree(memory);
    return kSysUtilFailed;
}

DWORD SysUtil::GetPrinterInfo2(const CString& printerName, PRINTER_INFO_2W** printer)
{
    HANDLE handle = OpenForUse(printerName);
    if (!handle)
        return kSysUtilFailed;
    DWORD needed = 0;
    if (!GetPrinterW(handle, 2, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        ClosePrinter(handle);
        return kSysUtilPrinterQueryFailed;
    }
    BYTE* memory =
        TwoCallsLocal([&](BYTE* data, DWORD size, DWORD* asked) { return GetPrinterW(handle, 2, data, size, asked); });
    ClosePrinter(handle);
    if (!memory)
        return kSysUtilFailed;
    *printer = reinterpret_cast<PRINTER_INFO_2W*>(memory);
    return 0;
}

DWORD SysUtil::GetPrinterJobs(const CString& printerName, JOB_INFO_2W** jobs, DWORD* count)
{
    *count = 0;
    PRINTER_INFO_2W* info = nullptr;
    const DWORD result = GetPrinterInfo2(printerName, &info);
    if (result != 0)
        return result;
    const DWORD queued = info->cJobs;
    LocalFree(info);
    HANDLE printer = OpenForUse(printerName);
    if (!printer)
        return kSysUtilFailed;
    DWORD returned = 0;
    BYTE* memory = TwoCallsLocal([&](BYTE* data, DWORD size, DWORD* needed) {
        return EnumJobsW(printer, 0, queued, 2, data, size, needed, &returned);
    });
    ClosePrinter(printer);
    if (!memory)
        return kSysUtilFailed;
    *jobs = reinterpret_cast<JOB_INFO_2W*>(memory);
    *count = returned;
    return 0;
}

DWORD SysUtil::GetJobInfo(const CString& printerName, DWORD jobId, JOB_INFO_2W** job)
{
    HANDLE printer = OpenForUse(printerName);
    if (!printer)
        return kSysUtilFailed;
    BYTE* memory = TwoCallsLocal(
        [&](BYTE* data, DWORD size, DWORD* needed) { return GetJobW(printer, jobId, 2, data, size, needed); });
    ClosePrinter(printer);
    if (!memory)
        return kSysUtilFailed;
    *job = reinterpret_cast<JOB_INFO_2W*>(memory);
    return 0;
}

HANDLE SysUtil::OpenPrinterOfJob(const CString& printerName, DWORD jobId)
{
    PRINTER_INFO_2W* info = nullptr;
    if (GetPrinterInfo2(printerName, &info) != 0)
        return nullptr;
    const DWORD queued = info->cJobs;
    LocalFree(info);
    HANDLE printer = OpenForUse(printerName);
    if (!printer)
        return nullptr;
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (queued > 0 && QueryJobs(printer, queued, 1, &buffer, &count)) {
        const JOB_INFO_1W* jobs = Records<JOB_INFO_1W>(buffer);
        for (DWORD i = 0; i < count; ++i)
            if (jobs[i].JobId == jobId)
                return printer;
    }
    ClosePrinter(printer);
    return nullptr;
}

DWORD SysUtil::FindPrinterOfJob(DeviceInfoRecord* record, DWORD jobId)
{
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (!QueryLocalPrinters(&buffer, &count))
        return kSysUtilFailed;
    const PRINTER_INFO_2W* printers = Records<PRINTER_INFO_2W>(buffer);
    for (DWORD i = 0; i < count; ++i) {
        HANDLE printer = OpenPrinterOfJob(Text(printers[i].pPrinterName), jobId);
        if (!printer)
            continue;
        ClosePrinter(printer);
        record->deviceName = Text(printers[i].pPrinterName);
        record->portName = Text(printers[i].pPortName);
        record->spareText = Text(printers[i].pDriverName);
        return 0;
    }
    return kSysUtilFailed;
}

int SysUtil::IsPrinterIdle(const CString& printerName)
{
    PRINTER_INFO_2W* info = nullptr;
    if (GetPrinterInfo2(printerName, &info) != 0)
        return 0;
    const bool idle = info->cJobs == 0;
    LocalFree(info);
    return idle ? 1 : 0;
}

DWORD SysUtil::GetPrinterPortName(const CString& printerName, CString* portName)
{
    PRINTER_INFO_2W* info = nullptr;
    const DWORD result = GetPrinterInfo2(printerName, &info);
    if (result != 0)
        return result;
    *portName = Text(info->pPortName);
    LocalFree(info);
    return 0;
}

DWORD SysUtil::GetPortMonitorType(const CString& portName, int* type)
{
    PORT_INFO_2W* port = nullptr;
    const DWORD result = GetPortInfo(portName, &port);
    if (result != 0)
        return result;
    const CString monitor = Text(port->pMonitorName);
    LocalFree(port);
    if (monitor.Find(L"USB") >= 0 || monitor == L"Dynamic Print Monitor")
        *type = 0;
    else if (monitor == L"TCPMON.DLL")
        *type = 1;
    else
        *type = 2;
    return 0;
}

HRESULT SysUtil::GetPortIPAddress(const CString& portName, CString* address)
{
    if (portName.Find(L"IP_") >= 0) {
        CString bare = portName;
        bare.Replace(L"IP_", L"");
        *address = bare;
        return S_OK;
    }
    return GetIPAddressFromName(portName, address);
}

bool SysUtil::IsFileLargeEnough(const CString& path)
{
    return HasMinimumFileSize(path) != 0;
}

DWORD SysUtil::GetImageFolder(CString* path)
{
    WCHAR folder[MAX_PATH] = {};
    if (SHGetSpecialFolderPathW(nullptr, folder, CSIDL_APPDATA, TRUE)) {
        CString images = folder;
        images += L"\\Halvern\\ORRIN\\IMG_DB";
        const int result = SHCreateDirectoryExW(nullptr, images, nullptr);
        if (result == ERROR_SUCCESS || result == ERROR_FILE_EXISTS || result == ERROR_ALREADY_EXISTS) {
            *path = images;
            return 0;
        }
    }
    *path = L" ";
    return kSysUtilFailed;
}

int SysUtil::CheckUSBPrinterStatus(HANDLE* port)
{
    return UsbStatusOfVendorRequest(port);
}

bool SysUtil::GetDeviceID(HANDLE port, wchar_t* deviceId, size_t capacity)
{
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
