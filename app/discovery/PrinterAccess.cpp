#include "app/discovery/PrinterAccess.h"

#include "engine/util/UsbPrinterPorts.h"
#include "win/file.h"
#include "win/handle.h"

void ParseDeviceIdFlags(const CString& deviceId, int& notFMV, int& pic, int& bdn)
{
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
    if (device == INVALID_HANDLE_VALUE)
        return CString();
    CString version;
    if (GetFWVersionFromDeviceID(device, deviceId, &version)) {
        version.Replace(L"Main Firmware Version@", L"");
        const int semicolon = version.Find(L';');
        if (semicolon >= 0)
            version = version.Left(semicolon);
    } else {
        version.Empty();
    }
    CloseHandle(device);
    return version;
}
