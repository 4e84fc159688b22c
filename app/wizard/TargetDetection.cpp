// CZELClientHelper's detection of single printers: the command line's target
// and the rows the device list re-reads.
#include <set>
#include <string>

#include "VorSNMP.h"
#include "app/discovery/AppDeviceInfo.h"
#include "app/discovery/CSetipSocket.h"
#include "app/discovery/PrinterAccess.h"
#include "app/discovery/SNMPDeviceQueries.h"
#include "app/program/AppSettings.h"
#include "app/program/DebugPrint.h"
#include "app/wizard/CZELClientHelper.h"
#include "engine/core/GetSNMPCommunity.h"
#include "engine/util/NetworkPrinterCheck.h"
#include "engine/util/SNMPHelper.h"
#include "engine/util/StringUtil.h"
#include "engine/util/UsbPrinterInterfaces.h"
#include "engine/util/UsbPrinterPorts.h"
#include "win/file.h"
#include "win/handle.h"

namespace {

// The longest ModelID value read from the settings, in characters.
constexpr int kModelFilterChars = 256;
constexpr int kLocationChars = 64;
// How many times the location is asked over SNMP before Not Configured stands.
constexpr int kLocationTries = 4;

// At most kLocationChars characters of the printer's location, a character
// of two code units kept whole or left out.
CString LocationText(const CString& value)
{
    int keep = kLocationChars;
    // Example: a 70-unit value whose unit 63 is a high surrogate keeps 63 units, so that pair is
    // dropped rather than split.
    if (value.GetLength() > keep && value[keep - 1] >= 0xD800 && value[keep - 1] <= 0xDBFF)
        --keep;
    return value.Left(keep);
}

CString ModelFilter()
{
    // The default is empty, so without a ModelID entry the USB search finds nothing.
    return ReadIniString(L"ModelID", L"", kModelFilterChars);
}

}  // namespace

bool CZELClientHelper::FindUSBDevice(const CString& port, AppDeviceInfoRecord* out)
{
    CString wanted = port;
    wanted.MakeLower();
    CString filter = ModelFilter();
    // Without a filter, out is reset and nothing is searched; a missing interface list instead
    // leaves out untouched.
    if (filter.IsEmpty()) {
        *out = AppDeviceInfoRecord();
        return false;
    }
    filter.TrimLeft();
    UsbPrinterInterfaces interfaces;
    if (!interfaces.HasList())
        return false;
    AppDeviceInfoRecord working;
    bool found = false;
    while (!found && interfaces.Next()) {
        CString description = interfaces.PortDescription();
        description.TrimLeft();
        // The filter must appear in the port description, compared case-sensitively after both are
        // left-trimmed.
        if (description.Find(filter) < 0)
            continue;
        working.connectionKind = 1;
        working.portName = interfaces.PortName();
        working.spareValue4 = 0;
        AppUsbDeviceInfo device(&working);
        int mode = 0;
        // FindDevice fills devicePath and deviceId from the port, and the firmware read below
        // needs both.
        device.FindDevice(&working, &mode);
        working.deviceName = working.printerName;
        working.firmwareVersion = ReadUsbFirmwareVersion(working.devicePath, working.deviceId);
        CString name = working.portName;
        name.MakeLower();
        // Port names are compared in lower case, so usb001 matches USB001. Each matching interface
        // is filled in turn, and out gets the last one filled even when none had the wanted port.
        found = name == wanted;
    }
    *out = working;
    return found;
}

bool CZELClientHelper::FindNetworkDevice(const CString& address, AppDeviceInfoRecord* out)
{
    // Every exit after this point is paired with SNMPCleanup.
    SNMPStartup();
    bool result = false;
    CSetipSocket probe;
    if (!address.IsEmpty()) {
        const std::string narrow =
            WideToNarrow(std::wstring(address.GetString(), address.GetLength()), tessel::platform::GetCrtLocale());
        // The narrowed address is cut so that it fits targetAddress with room left for its
        // terminator.
        narrow.copy(probe.targetAddress, sizeof probe.targetAddress - 1);
    }
    if (!SendProbeRequest(probe)) {
        SNMPCleanup();
        return false;
    }
    const CString filter = ModelFilter();
    CString community;
    GetSNMPCommunity(&community);
    // pending makes the given target be asked once, on the first Receive result, whatever that
    // result is.
    bool pending = !address.IsEmpty();
    // The devices whose reply has been answered: a device that repeats its
    // reply is counted once.
    std::set<std::string> answered;
    for (;;) {
        BYTE reply[kProbePacketSize];
        // Ends with 0 at the latest at the search's end, whatever keeps coming.
        const int size = probe.Receive(reply, kProbePacketSize);
        // With nothing pending, an empty receive ends the search.
        if (size == 0 && !pending) {
            DebugPrintRaw(L"End of While loop\n");
            break;
        }
        // Only whole replies count; a pending target is checked once whatever came.
        if (size != 0 && size != kProbePacketSize)
            continue;
        if (reply[0] != kProbeReplyType && !pending)
            continue;
        const std::string replyAddress = ParseProbeReply(reply).ipAddress;
        const bool wholeReply = size == kProbePacketSize && reply[0] == kProbeReplyType;
        // A whole reply from an address already seen is skipped once nothing is pending.
        if (wholeReply && !answered.insert(replyAddress).second && !pending)
            continue;
        pending = false;
        // With no address no printer is asked: each reply is only logged, the search runs to its
        // end, and false is returned.
        if (address.IsEmpty()) {
            DebugPrintRaw(L"%d [Try/SNMP] SNMP is Error for %S\n", 1, replyAddress.c_str());
            continue;
        }
        CString model;
        CString ownAddress;
        const ProbedPrinter asked =
            AskProbedPrinter(address, community, filter, CString(replyAddress.c_str()), &model, &ownAddress);
        // A target that does not answer ends the search; one of another model lets the loop wait
        // for more replies.
        if (asked == ProbedPrinter::NoAnswer)
            break;
        if (asked == ProbedPrinter::NotWanted)
            continue;
        DebugPrintRaw(L" Auto detection  ");
        AppDeviceInfoRecord record;
        record.vendorName = L"Halvern";
        record.modelName = model;
        record.deviceName = L"Halvern " + model;
        record.ipAddress = ownAddress;
        record.connectionKind = 0;
        record.spareValue4 = 0;
        record.spareValue10 = 0;
        // A printer that CheckNetworkPrinter rejects is passed over; the first accepted one fills
        // out and ends the loop.
        if (!CheckNetworkPrinter(record))
            continue;
        record.portName = record.ipAddress;
        GetNetworkFirmwareVersion(record.ipAddress, record.modelName, record.modelName, &record.firmwareVersion,
                                  record.portName);
        *out = record;
        result = true;
        break;
    }
    SNMPCleanup();
    return result;
}

bool CZELClientHelper::CheckNetworkDevice(const CString& address)
{
    if (address.IsEmpty())
        return false;
    CString community;
    GetSNMPCommunity(&community);
    std::vector<CString> values;
    // True only when all three texts are read with status 0; an empty address is refused without
    // any SNMP request.
    return GetSNMPTexts(address, community, {kDeviceIdOid, kOwnAddressOid, kFirmwareVersionOid}, 0, -1, &values) == 0;
}

CString CZELClientHelper::GetFirmwareVersion(AppDeviceInfoRecord* record)
{
    CString version;
    // A nonzero connectionKind is treated as USB, and FindDevice first fills the device path and
    // ID that the read uses; zero asks the printer over the network.
    if (record->connectionKind != 0) {
        AppUsbDeviceInfo device(record);
        int mode = 0;
        device.FindDevice(record, &mode);
        version = ReadUsbFirmwareVersion(record->devicePath, record->deviceId);
    } else {
        GetNetworkFirmwareVersion(record->ipAddress, record->modelName, record->modelName, &version, record->portName);
    }
    return version;
}

void CZELClientHelper::GetPrinterLocation(AppDeviceInfoRecord* record)
{
    if (record->connectionKind != 0) {
        // Only network printers have a location to ask.
        record->location = L"Not Available";
        return;
    }
    CString community;
    GetSNMPCommunity(&community);
    CString location = L"Not Configured";
    std::vector<CString> values;
    for (int i = 0; i < kLocationTries; ++i) {
        // Up to kLocationTries reads are made, and the first success with a value is cut by
        // LocationText; an empty value still ends the tries and becomes Not Configured below.
        if (GetSNMPTexts(record->ipAddress, community, {kSysLocationOid}, 1, 0, &values) == 0 && !values.empty()) {
            location = LocationText(values[0]);
            break;
        }
    }
    record->location = location.IsEmpty() ? CString(L"Not Configured") : location;
}
