/*
 * Lists the USB scanners that the still-image service reports, each with its USB vendor and
 * product ids. Enumerate loads STI.dll at run time and creates the service. It takes the service's
 * device list and keeps only the ports containing "Usbscan". For each kept port, ReadDeviceIds
 * fills the ids. The buffer, service, library and COM are each released at the end only when they
 * were obtained.
 */
#include "scout/service/StillImageScanners.h"

#include "win/com.h"
#include "win/file.h"
#include "win/globalmem.h"
#include "win/handle.h"
#include "win/module.h"
#include "win/sti.h"
#include "win/usbscan.h"

void StillImageScanners::Enumerate(std::vector<ScannerInfo>& out)
{
    // COM is uninitialized at the end only when this call succeeded, which keeps the calls
    // balanced.
    const bool comInitialized = SUCCEEDED(CoInitialize(nullptr));
    HMODULE library = LoadLibraryW(L"STI.dll");
    auto create =
        library ? reinterpret_cast<StiCreateInstanceW_FN>(GetProcAddress(library, "StiCreateInstanceW")) : nullptr;
    IStillImageW* service = nullptr;
    // When the library, its export or the service cannot be had, out is left as it was.
    if (create && SUCCEEDED(create(GetModuleHandleW(nullptr), STI_VERSION, &service, nullptr)) && service) {
        DWORD count = 0;
        LPVOID buffer = nullptr;
        if (SUCCEEDED(service->GetDeviceList(0, 0, &count, &buffer)) && buffer) {
            const auto* records = static_cast<const STI_DEVICE_INFORMATIONW*>(buffer);
            for (DWORD i = 0; i < count; ++i) {
                CString port(records[i].pszPortName);
                if (port.Find(L"Usbscan") < 0)
                    continue;
                ScannerInfo scanner;
                scanner.portName = port;
                scanner.vendorDescription = records[i].pszVendorDescription;
                scanner.deviceDescription = records[i].pszDeviceDescription;
                scanner.localName = records[i].pszLocalName;
                ReadDeviceIds(port, &scanner.vendorId, &scanner.productId);
                out.push_back(scanner);
            }
        }
        if (buffer)
            LocalFree(buffer);
        service->Release();
    }
    if (library)
        FreeLibrary(library);
    if (comInitialized)
        CoUninitialize();
}

void StillImageScanners::ReadDeviceIds(const wchar_t* portName, int* vendorId, int* productId)
{
    HANDLE device = CreateFileW(portName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    // A port that cannot be opened leaves the ids as the caller passed them.
    if (device == INVALID_HANDLE_VALUE)
        return;
    DEVICE_DESCRIPTOR descriptor = {};
    DWORD returned = 0;
    // The one descriptor is both input and output buffer; when the query fails, the ids stay
    // unchanged.
    if (DeviceIoControl(device, IOCTL_GET_DEVICE_DESCRIPTOR, &descriptor, sizeof descriptor, &descriptor,
                        sizeof descriptor, &returned, nullptr)) {
        *vendorId = descriptor.usVendorId;
        *productId = descriptor.usProductId;
    }
    CloseHandle(device);
}
