/*
 * Finds the network host of a WSD printer port through steps that each feed the next. GetWSDPort
 * reads a printer's port name from its level-2 record. GetWsdIP checks with IsWSDPort that the
 * spooler lists that port under the WSD port monitor. GetXcvData then asks the monitor, through an
 * Xcv handle, for the device's "DeviceID" and "PnPXID". QueryRegistryWsdIP finds the device's
 * entry under the Enum key and takes the host from its "LocationInformation" URL. Every step
 * returns 1 or 0 and the class keeps no state, so each can be called on its own.
 */
#include "engine/util/WSDPrinterPort.h"

#include <vector>

#include "engine/util/SpoolerQuery.h"
#include "win/codepage.h"
#include "win/registry.h"
#include "win/winspool.h"

namespace {

constexpr int kXcvNameRoom = 260;  // the Xcv name with its terminator
constexpr int kMaxHostLength = 129;

// One text the port monitor keeps for the port.
bool QueryXcvText(HANDLE xcv, const wchar_t* name, CString* text)
{
    DWORD needed = 0;
    DWORD status = ERROR_SUCCESS;
    // The first call offers no buffer. A text comes back as ERROR_INSUFFICIENT_BUFFER with its
    // size in needed, which leads to a second call.
    if (!XcvDataW(xcv, name, nullptr, 0, nullptr, 0, &needed, &status))
        return false;
    std::vector<WCHAR> buffer;
    if (status == ERROR_INSUFFICIENT_BUFFER) {
        // One element more than the monitor asked for keeps the text terminated.
        buffer.assign(needed / sizeof(WCHAR) + 1, 0);
        if (!XcvDataW(xcv, name, nullptr, 0, reinterpret_cast<BYTE*>(buffer.data()),
                      static_cast<DWORD>((buffer.size() - 1) * sizeof(WCHAR)), &needed, &status))
            return false;
    }
    if (status != ERROR_SUCCESS)
        return false;
    *text = buffer.empty() ? CString() : CString(buffer.data());
    return true;
}

// The host of an "http://host[:port][/path]" location (or "https://"); an
// IPv6 host keeps its brackets.
bool HostOfLocation(const CString& location, CString* host)
{
    int scheme = 0;
    // The scheme is compared without case.
    if (location.GetLength() >= 7 && _wcsnicmp(location, L"http://", 7) == 0)
        scheme = 7;
    else if (location.GetLength() >= 8 && _wcsnicmp(location, L"https://", 8) == 0)
        scheme = 8;
    else
        return false;
    CString authority = location.Mid(scheme);
    // The authority ends at the first '/', '?' or '#'.
    const int end = authority.FindOneOf(L"/?#");
    if (end >= 0)
        authority = authority.Left(end);
    const int at = authority.ReverseFind(L'@');
    if (at >= 0)
        authority = authority.Mid(at + 1);
    CString found;
    if (authority.Left(1) == L"[") {
        const int close = authority.Find(L']');
        if (close < 0)
            return false;
        // The closing bracket is kept and any port after it is dropped: "[fe80::1]:5357" gives
        // "[fe80::1]".
        found = authority.Left(close + 1);
    } else {
        const int colon = authority.Find(L':');
        found = colon >= 0 ? authority.Left(colon) : authority;
    }
    // An empty host, empty brackets, or a host longer than 129 characters is refused.
    if (found.IsEmpty() || found == L"[]" || found.GetLength() > kMaxHostLength)
        return false;
    *host = found;
    return true;
}

CString WithoutBrackets(CString text)
{
    text.Remove(L'[');
    text.Remove(L']');
    return text;
}

}  // namespace

int WSDPrinterPort::IsWSDPort(const CString& portName)
{
    for (const PORT_INFO_2W& port : PortList()) {
        // Names compare exactly, case included.
        if (!port.pPortName || portName != port.pPortName)
            continue;
        // A listed port without a monitor name ends the search with 0. A port under another
        // monitor lets the search go on to later entries of the same name.
        if (!port.pMonitorName)
            return 0;
        if (wcscmp(port.pMonitorName, L"WSD Port Monitor") == 0)
            return 1;
    }
    return 0;
}

int WSDPrinterPort::GetXcvData(const CString& portName, CString* host)
{
    CString xcvName = L",XcvPort ";
    xcvName += portName;
    // A name that would not fit in 260 characters with its terminator is refused before any open.
    if (xcvName.GetLength() >= kXcvNameRoom)
        return 0;
    HANDLE xcv = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(xcvName.GetString()), &xcv, nullptr))
        return 0;
    CString deviceId;
    CString pnpxId;
    // PnPXID is asked for only if DeviceID answered. The handle is closed either way before the
    // registry lookup.
    const bool answered = QueryXcvText(xcv, L"DeviceID", &deviceId) && QueryXcvText(xcv, L"PnPXID", &pnpxId);
    ClosePrinter(xcv);
    return answered ? QueryRegistryWsdIP(deviceId, pnpxId, host) : 0;
}

int WSDPrinterPort::QueryRegistryWsdIP(const CString& deviceId, const CString& pnpxId, CString* host)
{
    CString path = L"System\\CurrentControlSet\\Enum\\";
    path += deviceId;
    path += L"\\UMB";
    HKEY devices = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &devices) != ERROR_SUCCESS)
        return 0;
    CString chosen;
    for (DWORD index = 0;; ++index) {
        WCHAR name[261] = {};
        // 260 of the 261 elements are offered, so the name stays terminated. The first subkey
        // whose name contains the PnP-X id is chosen, with case counted.
        const LONG result = RegEnumKeyW(devices, index, name, 260);
        if (result == ERROR_NO_MORE_ITEMS || result == ERROR_INVALID_HANDLE)
            break;
        if (result == ERROR_SUCCESS && wcsstr(name, pnpxId) != nullptr) {
            chosen = name;
            break;
        }
    }
    CString location;
    HKEY device = nullptr;
    if (!chosen.IsEmpty() && RegOpenKeyExW(devices, chosen, 0, KEY_READ, &device) == ERROR_SUCCESS) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExW(device, L"LocationInformation", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
            type == REG_SZ && size > 0) {
            // One extra zeroed element keeps the location text terminated.
            std::vector<WCHAR> text(size / sizeof(WCHAR) + 1, 0);
            if (RegQueryValueExW(device, L"LocationInformation", nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                                 &size) == ERROR_SUCCESS)
                location = text.data();
        }
        RegCloseKey(device);
    }
    RegCloseKey(devices);
    // The host comes back as HostOfLocation found it, with IPv6 brackets kept.
    return !location.IsEmpty() && HostOfLocation(location, host) ? 1 : 0;
}

int WSDPrinterPort::GetWsdIP(const CString& portName, CString* address)
{
    CString host;
    if (!IsWSDPort(portName) || !GetXcvData(portName, &host))
        return 0;
    *address = WithoutBrackets(host);
    return 1;
}

int WSDPrinterPort::GetWSDPort(const CString& printerName, CString* address)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName.GetString()), &printer, nullptr))
        return 0;
    std::vector<BYTE> buffer;
    CString portName;
    // The port name is taken from the level-2 record before the printer handle is closed. A record
    // without a port name leaves it empty.
    const bool read = QueryPrinter(printer, 2, &buffer);
    if (read && Records<PRINTER_INFO_2W>(buffer)->pPortName)
        portName = Records<PRINTER_INFO_2W>(buffer)->pPortName;
    ClosePrinter(printer);
    if (!read)
        return 0;
    CString found;
    const int result = GetWsdIP(portName, &found);
    if (result)
        *address = WithoutBrackets(found);
    return result;
}
