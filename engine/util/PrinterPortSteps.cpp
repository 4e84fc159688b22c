/*
 * Classifies a printer port by its monitor from the spooler's port list and finds a network port's
 * address through WSD or the Standard TCP/IP port keys, and holds two small printer probes. The
 * functions are independent; NetworkPortAddressOf takes as input the monitor name that
 * PortMonitorKindOf reports.
 */
#include "engine/util/PrinterPortSteps.h"

#include "engine/util/AddressUtil.h"
#include "engine/util/FrameworkText.h"
#include "engine/util/RegistryUtil.h"
#include "engine/util/SpoolerQuery.h"
#include "engine/util/UsbPrinterPorts.h"
#include "engine/util/WSDPrinterPort.h"
#include "win/codepage.h"
#include "win/handle.h"

namespace {

// The port's name and a backslash are appended to reach the port's own key.
const wchar_t kStandardTcpIpPorts[] =
    L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\";

}  // namespace

int PortMonitorKindOf(const CString& portName, CString* monitor, int* isUsb)
{
    for (const PORT_INFO_2W& port : PortList()) {
        if (!port.pPortName || _wcsicmp(port.pPortName, portName) != 0)
            continue;
        *monitor = TextOrEmpty(port.pMonitorName);
        // The first port whose name matches decides; a USB monitor returns 0, and only *isUsb sets
        // it apart from an unknown port.
        if (monitor->CompareNoCase(L"USB Print Monitor") == 0 ||
            monitor->CompareNoCase(L"Dynamic Print Monitor") == 0) {
            *isUsb = 1;
            return 0;
        }
        if (monitor->CompareNoCase(L"TCPMON.DLL") == 0 || monitor->CompareNoCase(L"WSD Port Monitor") == 0)
            return 1;
    }
    return 0;
}

void NetworkPortAddressOf(const CString& portName, const CString& monitor, const AddressChecks& checks,
                          CString* address, bool* isIPv6, bool* resolvedByName)
{
    *isIPv6 = false;
    *resolvedByName = false;
    CString found;
    // A text that is no address makes the port's own name resolve as a host name.
    auto decide = [&](const CString& text) {
        if (checks.isIPv4(text)) {
            found = text;
        } else if (checks.isIPv6(text)) {
            found = text;
            *isIPv6 = true;
        } else {
            found.Empty();
            GetIPAddressFromName(portName, &found);
            *resolvedByName = true;
        }
    };
    // Compared with case, unlike the match in PortMonitorKindOf.
    if (monitor == L"WSD Port Monitor") {
        CString wsd;
        WSDPrinterPort().GetWsdIP(portName, &wsd);
        decide(wsd);
        *address = found;
        return;
    }
    RegistryUtil registry;
    CString key = kStandardTcpIpPorts;
    key += portName;
    key += L"\\";
    CString host;
    registry.ReadRegistryString(key + L"HostName", &host, false);
    // Without a host name the IPAddress value is taken as it is, without the address checks.
    if (host.IsEmpty())
        registry.ReadRegistryString(key + L"IPAddress", &found, false);
    else
        decide(host);
    // When every source left the result empty, the port name is used if it passes the IPv4 check.
    if (found.IsEmpty() && checks.isIPv4(portName))
        found = portName;
    *address = found;
}

int ReadPrinterSupportAlert(const CString& printerName)
{
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName.GetString()), &printer, &defaults))
        return 0;
    DWORD value = 0;
    DWORD type = 0;
    DWORD needed = 0;
    // Its result and the value are discarded; the return depends only on OpenPrinterW.
    GetPrinterDataW(printer, const_cast<LPWSTR>(L"SupportAlert"), &type, reinterpret_cast<BYTE*>(&value), sizeof value,
                    &needed);
    ClosePrinter(printer);
    return 1;
}

int UsbStatusOfVendorRequest(HANDLE* port)
{
    BYTE statusBytes[8] = {};
    const int status = QueryUSBPrinterStatus(*port, statusBytes);
    if (*port) {
        CloseHandle(*port);
        *port = nullptr;
    }
    // No reply, or one without a flag.
    return status == 5 ? 12 : status == 15 ? 2 : status;
}
