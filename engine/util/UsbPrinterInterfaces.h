// A walk over the present USB printer interfaces and their port names
// ("%s%03d" of "Base Name" and "Port Number", "USB" when the base name
// cannot be read).
#pragma once

#include <vector>

#include "win/cstring.h"
#include "win/registry.h"
#include "win/setupapi.h"

class UsbPrinterInterfaces {
public:
    UsbPrinterInterfaces();
    ~UsbPrinterInterfaces();
    UsbPrinterInterfaces(const UsbPrinterInterfaces&) = delete;
    UsbPrinterInterfaces& operator=(const UsbPrinterInterfaces&) = delete;

    // False when the device list could not be had.
    bool HasList() const { return m_list != INVALID_HANDLE_VALUE; }
    // Moves to the next interface whose registry key opens and whose port
    // number reads; false at the end of the list. With a trace prefix, an
    // interface skipped for its key or its number is traced (DebugTrace).
    bool Next(const wchar_t* tracePrefix = nullptr);

    DWORD PortNumber() const { return m_portNumber; }
    // "USB" when the value cannot be read (*read is then false).
    CString BaseName(bool* read = nullptr) const;
    // Empty when it cannot be read.
    CString PortDescription() const;
    CString PortName() const;

    // The interface's device path; false when its detail cannot be read.
    bool ReadDevicePath(CString* path) const;
    // The detail record in memory from malloc that the caller frees;
    // ERROR_NOT_ENOUGH_MEMORY or the read's error on failure.
    DWORD ReadDetail(PSP_DEVICE_INTERFACE_DETAIL_DATA_W* detail) const;

private:
    CString ReadText(const wchar_t* name, DWORD characters) const;
    void CloseKey();

    HDEVINFO m_list;
    DWORD m_index = 0;
    SP_DEVICE_INTERFACE_DATA m_interface{};
    HKEY m_key = nullptr;
    DWORD m_portNumber = 0;
};

// "%s%03d": USB and 1 give USB001.
CString FormPortName(const CString& baseName, DWORD portNumber);
