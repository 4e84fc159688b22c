// The device-list page's device details that need no window: a record's
// status text, and two further ways of finding printers that nothing calls.
#include <algorithm>
#include <cstring>
#include <string>

#include "VorSNMP.h"
#include "app/discovery/AppDeviceInfo.h"
#include "app/discovery/CSetipSocket.h"
#include "app/discovery/PrinterAccess.h"
#include "app/discovery/SNMPDeviceQueries.h"
#include "app/program/AppSettings.h"
#include "app/program/DebugPrint.h"
#include "app/wizard/CDlgDeviceList.h"
#include "app/wizard/CZELClientHelper.h"
#include "engine/core/GetSNMPCommunity.h"
#include "engine/util/NetworkPrinterCheck.h"
#include "engine/util/SNMPHelper.h"
#include "engine/util/UsbPrinterInterfaces.h"
#include "win/file.h"
#include "win/handle.h"

namespace {

constexpr int kDetailsIniTextChars = 256;
// The most devices one network probe asks in turn (the page keeps the check
// state of 256 rows).
constexpr size_t kMaxProbedPrinters = 256;

}  // namespace

void CDlgDeviceList::UpdateDeviceStatusText(AppDeviceInfoRecord& record)
{
    CString text;
    if (record.connectionKind == 1) {
        HANDLE device = CreateFileW(record.devicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        // A printer that does not open keeps its text.
        if (device == INVALID_HANDLE_VALUE)
            return;
        CloseHandle(device);
        text = L"USB printer status is not available";
        // The printer is asked; its answer is not kept.
        AppDeviceInfoRecord scratch = record;
        AppUsbDeviceInfo printer(&scratch);
        int status = 5;
        printer.GetDeviceStatus(&status, false);
    } else {
        text = L"Network printer status is not available";
        std::memset(record.rawStatus, 0, sizeof record.rawStatus);
        SNMPHelper().GetDeviceStatusBySNMP(&record, record.rawStatus, sizeof record.rawStatus);
        CZELClientHelper().GetNetworkGBXML(record, 0, &text);
    }
    record.statusText = text;
}

void CDlgDeviceList::EnumerateUSBPrintersDirect()
{
    ScoutUSBPrinters.clear();
    CString modelId = ReadIniString(L"ModelID", L"", kDetailsIniTextChars);
    if (modelId.IsEmpty())
        return;
    modelId.MakeUpper();
    UsbPrinterInterfaces interfaces;
    if (!interfaces.HasList())
        return;
    while (interfaces.Next()) {
        CString description = interfaces.PortDescription();
        description.MakeUpper();
        if (description.Find(modelId) < 0)
            continue;
        AppDeviceInfoRecord record;
        record.connectionKind = 1;
        record.portName = interfaces.PortName();
        record.modelName = modelId;
        interfaces.ReadDevicePath(&record.devicePath);
        WakeUsbPrinter(modelId, record.portName);
        AppUsbDeviceInfo device(&record);
        int mode = 0;
        device.FindDevice(&record, &mode);
        record.firmwareVersion = ReadUsbFirmwareVersion(record.devicePath, record.deviceId);
        if (!record.firmwareVersion.IsEmpty())
            ScoutUSBPrinters.push_back(record);
    }
}

void CDlgDeviceList::ProbeNetworkPrinters()
{
    ScoutNetworkPrinters.clear();
    CSetipSocket probe;
    std::vector<CString> answering;
    if (SendProbeRequest(probe)) {
        // Ends with 0 at the latest at the search's end, whatever keeps coming.
        for (;;) {
            BYTE reply[kProbePacketSize];
            const int size = probe.Receive(reply, kProbePacketSize);
            if (size == 0)
                break;
            // Only whole replies of the maker's printers count, each device
            // once, and no more devices than the page has rows for.
            if (size != kProbePacketSize || reply[0] != kProbeReplyType || answering.size() >= kMaxProbedPrinters)
                continue;
            const CString address(ParseProbeReply(reply).ipAddress.c_str());
            if (std::find(answering.begin(), answering.end(), address) == answering.end())
                answering.push_back(address);
        }
    }
    DebugPrintRaw(L"End of While loop\n");
    const CString filter = ReadIniString(L"ModelID", L"", kDetailsIniTextChars);
    CString community;
    GetSNMPCommunity(&community);
    SNMPStartup();
    for (const CString& address : answering) {
        CString model;
        CString ownAddress;
        if (AskProbedPrinter(address, community, filter, address, &model, &ownAddress) != ProbedPrinter::Found)
            continue;
        AppDeviceInfoRecord record;
        record.vendorName = L"Halvern";
        record.modelName = L"Halvern " + model;
        record.ipAddress = address;
        record.connectionKind = 0;
        if (!CheckNetworkPrinter(record))
            continue;
        AskNetworkPowerSave(record.ipAddress);
        record.portName = record.ipAddress;
        GetNetworkFirmwareVersion(record.ipAddress, record.modelName, record.modelName, &record.firmwareVersion,
                                  record.portName);
        ScoutNetworkPrinters.push_back(record);
    }
    SNMPCleanup();
}
