// USB printer ports (USB001, ...) and the printer behind them: finding and
// opening a port's printing interface, its IEEE-1284 device ID, the maker's
// vendor requests (status, firmware version, extension text) and fields of
// a device ID.
#pragma once

#include <cstddef>

#include "win/cstring.h"
#include "win/setupapi.h"
#include "win/types.h"

// Room of the callers' fixed buffers, in characters with the terminator.
constexpr size_t kDevicePathChars = 256;
constexpr size_t kDeviceIdChars = 255;

// Results of OpenUSBControlPortByName.
constexpr int kUsbPortFound = 30;
constexpr int kUsbPortNotFound = 20;

// Codes of GetUSBInterfaceDetail: 0x80000000 with a Windows error number.
constexpr DWORD kUsbNoDeviceList = 0x80000006;
constexpr DWORD kUsbNoSuchPort = 0x800010DF;
constexpr DWORD kUsbDetailFailed = 0x8000065B;
constexpr DWORD kUsbNoMemory = 0x8000000E;

// Opens the port of that name (compared without case); its device path goes
// to devicePath. 0 when there is no such port, it does not open, or its path
// does not fit the buffer (ERROR_INSUFFICIENT_BUFFER; the buffer is left as it
// was).
HANDLE GetUSBControlPortName(const wchar_t* model, const wchar_t* portName, void* reserved, wchar_t* devicePath,
                             size_t pathCapacity = kDevicePathChars);
// The same, with the port's device ID; *result is kUsbPortFound with an open
// handle, else kUsbPortNotFound. The device path is set whenever the port exists.
HANDLE OpenUSBControlPortByName(const wchar_t* model, const wchar_t* portName, int* result, CString* deviceId,
                                CString* devicePath);
DWORD GetUSBInterfaceDetail(CString portName, PSP_DEVICE_INTERFACE_DETAIL_DATA_W* detail);
// The port name is upper-cased in place; names compare without case.
bool IsUSBPortPresent(CString* portName);
// A present port of that name (any case) whose description holds the model.
// The model loses its leading white space and the port name is upper-cased, in place.
bool GetConnectedPrinters(CString* model, CString* portName);
// The last present port whose description holds the model goes to portName.
bool FindConnectedPrinterPort(CString* model, CString* portName);

// The whole device ID (its size asked first).
bool GetDeviceID(HANDLE port, CString* deviceId);
// The device ID cut to the buffer and terminated inside it.
bool GetDeviceID(HANDLE port, wchar_t* deviceId, size_t capacity = kDeviceIdChars);

// One of the maker's vendor requests (IOCTL_USBPRINT_VENDOR_GET_COMMAND):
// request code and value bytes; the reply in the caller's buffer and its
// length in *returned (when given). False when the printer did not answer.
bool VendorRequest(HANDLE port, BYTE request, BYTE valueHigh, BYTE valueLow, BYTE* reply, DWORD size,
                   DWORD* returned = nullptr);

// The printer's status from the first byte of its status reply: 4, 3 or 2
// by its highest flag, else 5. Closes the handle and clears *port.
int GetUSBPrinterStatus(HANDLE* port, BYTE* statusBytes);
// The same with the handle left open; bit 0 alone gives 15; without a
// reply the status bytes are zero.
int QueryUSBPrinterStatus(HANDLE port, BYTE* statusBytes);

// Firmware version when the device ID offers one ("FWV"); "N/A" for an empty reply.
bool GetFWVersionFromDeviceID(HANDLE port, CString deviceId, CString* version);
// The part of the version after its first '_' and before the next blank.
bool GetShortFWVersionFromDeviceID(HANDLE port, CString deviceId, CString* version);
// Extension text when the device ID offers one ("EXT"); false when the printer did not answer.
bool GetEXTInfoFromDeviceID(HANDLE* port, CString deviceId, CString* text);
// The MDL field; an MDL without a closing ';' gives an empty model.
void GetModelFromDeviceID(CString deviceId, CString* model);
// The serial number of the USB device behind a device path.
void GetUSBSerialFromDevicePath(CString devicePath, CString* serial);
// Whether the text (a device ID) holds the model, or the model without the
// maker's name and cut after "Series" (or after five characters).
bool IsModelMatched(const char* model, const char* text);
