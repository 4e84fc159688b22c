// The binding of the maker's device-port library "vordevm.dll", loaded by
// name at run time, for the engine and for TesselApp: each side has its own
// process-wide module handle and table of entry points (one instance of the
// template each) and its own trace routine (Rules::Trace). The wrappers
// report failure (0) while the library is not loaded or lacks the entry point.
#pragma once

#include "platform/vordevm/vordevm.h"
#include "win/cstring.h"
#include "win/types.h"

struct PortLibraryTable {
    DeviceOpenFunc DeviceOpen = nullptr;
    DeviceWriteFunc DeviceWrite = nullptr;
    DeviceReadFunc DeviceRead = nullptr;
    DeviceCloseFunc DeviceClose = nullptr;
    SetDeviceTimeoutFunc SetDeviceTimeout = nullptr;
    GetDeviceIoControlFunc GetDeviceIoControl = nullptr;
};

// The port the device functions name, and the set-up after a failed open.
constexpr int kPortLibraryPrinterPort = 4;
constexpr uint32_t kPortLibraryOpenTimeoutMs = 5000;
constexpr uint32_t kPortLibrarySetupCode = 0x182014;

// Rules: static void Trace(const wchar_t* text) takes the library's trace lines.
template <class Rules> class PortLibraryT {
public:
    // Loads the library when it is not loaded; true when it is.
    static bool Load();
    // Frees the library and clears the handle and the table.
    static void Free();
    static bool IsLoaded();
    // Binds the table's six entry points when the library is loaded (a missing one as null).
    static void Bind();
    // The table as bound now.
    static PortLibraryTable Table();

    // Takes the printer port (then binds the table); 1, or 0 when the
    // library refuses or is not loaded.
    static int PortAcquire(unsigned char flags);
    // 1 when released; 0 (without a trace) when the library is not loaded.
    static int PortRelease(unsigned char flags);
    // Whether a printer of that port name is there.
    static int DeviceCheck(const CString& portName);
    // The bytes written, 0 when the library refuses the write.
    static int DeviceWrite(const void* data, int length);
    // The bytes read.
    static int DeviceRead(void* buffer, int length);
    static void DeviceClose();
    // With the library loaded and bound: the printer of the first name, else
    // of the second name (twice), the second time followed by the library's
    // port set-up and time-out; the last open's result, 0 when the library is
    // not loaded or has no DeviceOpen.
    static int OpenDevice(const CString& firstName, const CString& secondName);
};
