// The still-image service, loaded at run time as "STI.dll" (libSTI.so): its
// entry point StiCreateInstanceW and the IStillImageW object. It lists the
// still-image interfaces (USB class 6) of the machine's USB tree as
// scanners: port "\\.\Usbscan<n>", vendor description the manufacturer
// string, device description and local name the manufacturer and product
// strings joined by a blank.
#pragma once

#include "win/unknwn.h"

#define STI_VERSION_REAL 0x00000002
#define STI_VERSION_FLAG_UNICODE 0x01000000
#define STI_VERSION (STI_VERSION_REAL | STI_VERSION_FLAG_UNICODE)

#define STI_MAX_INTERNAL_NAME_LENGTH 128

typedef enum _STI_DEVICE_TYPE {
    StiDeviceTypeDefault = 0,
    StiDeviceTypeScanner = 1,
    StiDeviceTypeDigitalCamera = 2,
    StiDeviceTypeStreamingVideo = 3,
} STI_DEVICE_TYPE;

typedef struct _STI_DEV_CAPS {
    DWORD dwGeneric;
} STI_DEV_CAPS, *PSTI_DEV_CAPS;

typedef struct _STI_DEVICE_INFORMATIONW {
    DWORD dwSize;
    STI_DEVICE_TYPE DeviceType;
    WCHAR szDeviceInternalName[STI_MAX_INTERNAL_NAME_LENGTH];
    STI_DEV_CAPS DeviceCapabilitiesA;
    DWORD dwHardwareConfiguration;
    LPWSTR pszVendorDescription;
    LPWSTR pszDeviceDescription;
    LPWSTR pszPortName;
    LPWSTR pszPropProvider;
    LPWSTR pszLocalName;
} STI_DEVICE_INFORMATIONW, *PSTI_DEVICE_INFORMATIONW;

// {641BD880-2DC8-11D0-90EA-00AA0060F86C}
inline constexpr IID IID_IStillImageW = {0x641BD880, 0x2DC8, 0x11D0, {0x90, 0xEA, 0x00, 0xAA, 0x00, 0x60, 0xF8, 0x6C}};

// The service object; the slots after GetDeviceList are not provided.
struct IStillImageW : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE instance, DWORD version) = 0;
    // Every device of the type (StiDeviceTypeDefault: all) as
    // STI_DEVICE_INFORMATIONW records in one LocalAlloc block that the
    // caller frees with LocalFree; the texts lie in the same block.
    virtual HRESULT STDMETHODCALLTYPE GetDeviceList(DWORD type, DWORD flags, DWORD* count, LPVOID* buffer) = 0;
};

// version: STI_VERSION (only the Unicode object exists); outer must be null.
typedef HRESULT(WINAPI* StiCreateInstanceW_FN)(HINSTANCE instance, DWORD version, IStillImageW** object,
                                               IUnknown* outer);
