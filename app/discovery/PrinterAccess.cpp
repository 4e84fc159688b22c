/*
 * Reads what the app learns of a printer from its device ID and USB printing interface: flags
 * parsed from the ID text, a firmware version read over an opened device handle, and a walk over
 * the present USB printing interfaces whose port description holds a model. Both
 * GetConnectedPrinters overloads share VisitModelPorts, which trims the model, skips interfaces
 * whose description lacks it, and forms each port name from the first four characters of the base
 * name and the port number. It then hands the name to a callback that can stop the walk by
 * returning false. CheckVersionScript hands the engine's check an empty kept version.
 */
#include "app/discovery/PrinterAccess.h"

#include <cstdlib>

#include "app/program/DebugPrint.h"
#include "engine/core/FirmwareVersion.h"
#include "engine/util/UsbPrinterInterfaces.h"
#include "engine/util/UsbPrinterPorts.h"
#include "win/file.h"
#include "win/handle.h"

void ParseDeviceIdFlags(const CString& deviceId, int& notFMV, int& pic, int& bdn)
{
    // All three are cleared first, so every early return leaves them 0; e.g. an ID holding the
    // maker's name and "PIC" but not "FMV" gives notFMV 1, pic 1, bdn 0.
    notFMV = pic = bdn = 0;
    if (deviceId.Find(L"Halvern") < 0 || deviceId.Find(L"FMV") >= 0)
        return;
    notFMV = 1;
    pic = deviceId.Find(L"PIC") >= 0 ? 1 : 0;
    bdn = deviceId.Find(L"BDN") >= 0 ? 1 : 0;
}

CString ReadUsbFirmwareVersion(const CString& devicePath, const CString& deviceId)
{
    HANDLE device = CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    // Nothing was opened, so there is no handle to close and the empty text goes back at once.
    if (device == INVALID_HANDLE_VALUE)
        return CString();
    CString version;
    if (GetFWVersionFromDeviceID(device, deviceId, &version)) {
        version.Replace(L"Main Firmware Version@", L"");
        const int semicolon = version.Find(L';');
        if (semicolon >= 0)
            version = version.Left(semicolon);
    } else {
        // Clears whatever the failed read may have left, so only a successful read yields text.
        version.Empty();
    }
    // The handle is closed on both branches before returning.
    CloseHandle(device);
    return version;
}

namespace {

// The base name is cut to this many characters before FormPortName; e.g. base "USB" with port
// number 1 gives "USB001" by the three-digit port number rule.
constexpr int kBaseNameKept = 4;

// Calls visit(interfaces, port name) for each present interface whose
// description holds the model; false when the list cannot be had or visit
// ends the walk by returning false.
template <class Visit> bool VisitModelPorts(const CString& model, Visit visit)
{
    UsbPrinterInterfaces interfaces;
    if (!interfaces.HasList())
        return false;
    CString wanted = model;
    wanted.Trim();
    while (interfaces.Next(L"[GetConnectedPrinters]")) {
        CString description = interfaces.PortDescription();
        // An empty description is only traced; it still goes through the search below, where it
        // can't hold a non-empty model.
        if (description.IsEmpty())
            DebugPrint(L"[GetConnectedPrinters] Get Port Description Fail!");
        description.Trim();
        // The search is case-sensitive and both sides were trimmed, so leading or trailing blanks
        // in either never block a match.
        if (description.Find(wanted) < 0) {
            DebugPrint(L"[GetConnectedPrinters] fail");
            continue;
        }
        DebugPrint(L"[GetConnectedPrinters] pass");
        bool read = false;
        const CString base = interfaces.BaseName(&read).Left(kBaseNameKept);
        // A base name that fails to read is only traced; the interface is still visited with the
        // name BaseName gave.
        if (!read)
            DebugPrint(L"[GetConnectedPrinters] Get Base Name Fail!");
        if (!visit(interfaces, FormPortName(base, interfaces.PortNumber())))
            return false;
    }
    return true;
}

}  // namespace

int GetConnectedPrinters(const CString& model, const CString& portName)
{
    CString last;
    // The callback always returns true, so the whole list is walked and last ends as the name of
    // the final matching interface.
    VisitModelPorts(model, [&](const UsbPrinterInterfaces&, const CString& name) {
        last = name;
        return true;
    });
    // An empty last means no interface matched or the list could not be had; both give 0 without a
    // comparison.
    return !last.IsEmpty() && last.CompareNoCase(portName) == 0 ? 1 : 0;
}

int GetConnectedPrinters(const CString& model, CString* portName)
{
    return VisitModelPorts(
               model,
               [&](const UsbPrinterInterfaces& interfaces, const CString& name) {
                   *portName = name;
                   // ReadDetail fills this block; it stays owned here and is freed with free()
                   // right after CreateFileW, which still needs DevicePath, so the free must not
                   // move above the open.
                   PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail = nullptr;
                   const DWORD error = interfaces.ReadDetail(&detail);
                   if (error != ERROR_SUCCESS) {
                       if (error == ERROR_NOT_ENOUGH_MEMORY)
                           DebugPrint(L"[GetConnectedPrinters] Error in GetUSBControlPortName = psp_ddi = %x", 0);
                       else
                           DebugPrint(L"[GetConnectedPrinters] Error in SetupDiGetDeviceInterfaceDetail");
                       // Returning false ends the walk, so the overload gives 0, with *portName
                       // already holding this interface's name.
                       return false;
                   }
                   // The device is opened only to be closed again; a failed open is not reported
                   // and the walk goes on.
                   HANDLE device = CreateFileW(detail->DevicePath, GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
                   free(detail);
                   if (device != INVALID_HANDLE_VALUE)
                       CloseHandle(device);
                   return true;
               })
               ? 1
               : 0;
}

int TesselApp::CheckVersionScript(const CString& deviceVersion)
{
    // The kept version is empty, so the check depends only on whether deviceVersion is empty.
    return CheckVersionScriptAgainst(deviceVersion, CString());
}
