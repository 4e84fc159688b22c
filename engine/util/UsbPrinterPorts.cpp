/*
 * Each lookup here starts its own walk over the present USB printing interfaces and matches the
 * port names formed from their base name and port number. It then reads the matching interface's
 * device path and opens it with CreateFileW. The open handle is the input to GetDeviceID and to
 * the maker's vendor requests, all sent through DeviceIoControl. A returned handle belongs to the
 * caller, except that GetUSBPrinterStatus closes the one it is given. The firmware and extension
 * readers first check that the device ID names their field. GetUSBSerialFromDevicePath and
 * IsModelMatched work from text alone, the former with a registry lookup.
 */
#include "engine/util/UsbPrinterPorts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/DebugTrace.h"
#include "engine/util/DeviceRecordRules.h"
#include "engine/util/StringUtil.h"
#include "engine/util/UsbPrinterInterfaces.h"
#include "win/codepage.h"
#include "win/debug.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/registry.h"
#include "win/usbprint.h"

namespace {

constexpr DWORD kStatusReplySize = 4096;
constexpr DWORD kVersionReplySize = 64;
constexpr DWORD kExtensionReplySize = 255;
constexpr DWORD kDefaultIdSize = 255;
// This is the upper bound put on the device ID size the printer reports.
constexpr DWORD kMaxIdSize = 64 * 1024;

HANDLE OpenPort(const wchar_t* path)
{
    HANDLE port = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW fails with INVALID_HANDLE_VALUE; it is turned into nullptr so that every caller
    // here tests handles against null.
    return port == INVALID_HANDLE_VALUE ? nullptr : port;
}

void CopyBounded(const CString& text, wchar_t* buffer, size_t capacity)
{
    if (!buffer || capacity == 0)
        return;
    // The text is cut to leave room for the terminator: "ABCDEF" into capacity 4 gives "ABC" and a
    // zero.
    const size_t length = std::min(static_cast<size_t>(text.GetLength()), capacity - 1);
    std::memcpy(buffer, text.GetString(), length * sizeof(wchar_t));
    buffer[length] = 0;
}

// The status request; false when the printer did not answer.
bool StatusRequest(HANDLE port, std::vector<BYTE>& reply)
{
    reply.assign(kStatusReplySize, 0);
    return VendorRequest(port, 0x02, 0x00, 0x00, reply.data(), kStatusReplySize);
}

// The highest of the three low bits that is set wins: 0x06 gives 4, 0x03 gives 3, 0x01 gives bit0,
// and 0x08 alone gives none.
int StatusOfFlags(BYTE first, int bit0, int none)
{
    if (first & 0x04)
        return 4;
    if (first & 0x02)
        return 3;
    if (first & 0x01)
        return bit0;
    return none;
}

// The firmware-version reply as text; false without "FWV" or a reply.
bool VersionReply(HANDLE port, const CString& deviceId, std::string* text)
{
    if (deviceId.Find(L"FWV") < 0)
        return false;
    // One zeroed byte beyond the size offered to the printer keeps the reply terminated for the
    // assign below.
    std::vector<BYTE> reply(kVersionReplySize + 1, 0);
    if (!VendorRequest(port, 0x56, 0x00, 0x00, reply.data(), kVersionReplySize))
        return false;
    text->assign(reinterpret_cast<const char*>(reply.data()));
    return true;
}

CString FromAnsi(const std::string& text)
{
    return CString(MultiByteToWide(text, CP_ACP).c_str());
}

// Whether the port's description holds the model; both lose their leading
// white space, the model in the caller's text.
bool DescriptionHoldsModel(const UsbPrinterInterfaces& ports, CString* model)
{
    CString description = ports.PortDescription();
    description.TrimLeft();
    model->TrimLeft();
    return description.Find(*model) >= 0;
}

}  // namespace

bool VendorRequest(HANDLE port, BYTE request, BYTE valueHigh, BYTE valueLow, BYTE* reply, DWORD size, DWORD* returned)
{
    // The three input bytes are the request code, then the high and low value bytes, in that
    // order.
    BYTE input[3] = {request, valueHigh, valueLow};
    DWORD count = 0;
    const bool answered = DeviceIoControl(port, IOCTL_USBPRINT_VENDOR_GET_COMMAND, input, sizeof input, reply, size,
                                          &count, nullptr) != FALSE;
    if (returned)
        *returned = answered ? count : 0;
    return answered;
}

HANDLE GetUSBControlPortName(const wchar_t*, const wchar_t* portName, void*, wchar_t* devicePath, size_t pathCapacity)
{
    UsbPrinterInterfaces ports;
    while (ports.Next()) {
        // Names compare without case. A null portName matches nothing, so the walk runs to its end
        // and returns nullptr.
        if (!portName || ports.PortName().CompareNoCase(portName) != 0)
            continue;
        CString path;
        // A path that cannot be read ends the search; later interfaces are not tried.
        if (!ports.ReadDevicePath(&path))
            return nullptr;
        // A cut path names no device: the caller could not use it.
        if (!devicePath || static_cast<size_t>(path.GetLength()) >= pathCapacity) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return nullptr;
        }
        // The path is copied before the open, so the buffer holds it even when the open fails.
        CopyBounded(path, devicePath, pathCapacity);
        return OpenPort(path);
    }
    return nullptr;
}

HANDLE OpenUSBControlPortByName(const wchar_t* model, const wchar_t* portName, int* result, CString* deviceId,
                                CString* devicePath)
{
    *result = kUsbPortNotFound;
    UsbPrinterInterfaces ports;
    while (ports.Next()) {
        if (!portName || ports.PortName().CompareNoCase(portName) != 0)
            continue;
        CString path;
        if (!ports.ReadDevicePath(&path))
            return nullptr;
        *devicePath = path;
        // *devicePath was set before this open, so it holds the path even when the open or the ID
        // read fails.
        HANDLE port = OpenPort(path);
        CString id;
        // Both the open and the ID read must succeed. A handle that opened but gave no ID is
        // closed here, and *result stays kUsbPortNotFound.
        if (!port || !GetDeviceID(port, &id)) {
            if (port)
                CloseHandle(port);
            return nullptr;
        }
        *result = kUsbPortFound;
        *deviceId = id;
        // Whether the printer is the one asked for is only looked at, not
        // acted on: the callers go by the handle and the device ID.
        IsModelMatched(WideToMultiByte(model ? model : L"", CP_ACP).c_str(),
                       WideToMultiByte(std::wstring(id.GetString()), CP_ACP).c_str());
        return port;
    }
    return nullptr;
}

DWORD GetUSBInterfaceDetail(CString portName, PSP_DEVICE_INTERFACE_DETAIL_DATA_W* detail)
{
    UsbPrinterInterfaces ports;
    if (!ports.HasList())
        return kUsbNoDeviceList;
    while (ports.Next()) {
        // Unlike the other lookups, this name comparison is case-sensitive.
        if (ports.PortName() != portName)
            continue;
        const DWORD error = ports.ReadDetail(detail);
        if (error == ERROR_NOT_ENOUGH_MEMORY)
            return kUsbNoMemory;
        // Any other failure of ReadDetail maps to kUsbDetailFailed. On success, *detail holds a
        // block the caller frees with free.
        return error == ERROR_SUCCESS ? 0 : kUsbDetailFailed;
    }
    return kUsbNoSuchPort;
}

bool IsUSBPortPresent(CString* portName)
{
    portName->MakeUpper();
    UsbPrinterInterfaces ports;
    while (ports.Next()) {
        // The formed name goes through the ANSI code page and back before it is upper-cased and
        // compared.
        CString name = FromAnsi(WideToMultiByte(std::wstring(ports.PortName().GetString()), CP_ACP));
        name.MakeUpper();
        if (name != *portName)
            continue;
        CString path;
        // The port counts as present only if its device path can also be read.
        return ports.ReadDevicePath(&path);
    }
    return false;
}

bool GetConnectedPrinters(CString* model, CString* portName)
{
    UsbPrinterInterfaces ports;
    if (!ports.HasList())
        return false;
    while (ports.Next(L"[GetConnectedPrinters]")) {
        // An empty description is traced, but the interface is still checked against the model.
        if (ports.PortDescription().IsEmpty())
            DebugTrace(L"[GetConnectedPrinters] Get Port Description Fail!");
        // DescriptionHoldsModel trims the caller's model in place on each call.
        if (!DescriptionHoldsModel(ports, model)) {
            DebugTrace(L"[GetConnectedPrinters] fail");
            continue;
        }
        DebugTrace(L"[GetConnectedPrinters] pass");
        bool baseNameRead = false;
        CString name = FormPortName(ports.BaseName(&baseNameRead), ports.PortNumber());
        if (!baseNameRead)
            DebugTrace(L"[GetConnectedPrinters] Get Base Name Fail!");
        // Both sides are upper-cased, so names match in any case. The first interface that passes
        // both checks ends the walk.
        name.MakeUpper();
        portName->MakeUpper();
        if (name == *portName)
            return true;
    }
    return false;
}

bool FindConnectedPrinterPort(CString* model, CString* portName)
{
    UsbPrinterInterfaces ports;
    if (!ports.HasList())
        return false;
    // The walk does not stop at a match, so each later matching interface overwrites portName and
    // the last one remains.
    while (ports.Next()) {
        if (!DescriptionHoldsModel(ports, model))
            continue;
        *portName = ports.PortName();
        CString path;
        // A match whose device path cannot be read makes the whole call false, even though
        // portName was already set.
        if (!ports.ReadDevicePath(&path))
            return false;
    }
    return true;
}

bool GetDeviceID(HANDLE port, CString* deviceId)
{
    if (port == INVALID_HANDLE_VALUE)
        return false;
    // The size first, so that a long ID comes back whole.
    PAR_DEVICE_ID_SIZE_INFORMATION sizeInfo{};
    DWORD returned = 0;
    DWORD size = kDefaultIdSize;
    // If the size query fails or reports zero, 255 bytes are asked for; a reported size is capped
    // at kMaxIdSize.
    if (DeviceIoControl(port, IOCTL_PAR_QUERY_DEVICE_ID_SIZE, nullptr, 0, &sizeInfo, sizeof sizeInfo, &returned,
                        nullptr) &&
        sizeInfo.DeviceIdSize > 0)
        size = std::min<DWORD>(sizeInfo.DeviceIdSize, kMaxIdSize);
    // One zeroed byte beyond the size given to the driver keeps the ID terminated.
    std::vector<char> buffer(size + 1, 0);
    returned = 0;
    if (!DeviceIoControl(port, IOCTL_PAR_QUERY_DEVICE_ID, buffer.data(), size, buffer.data(), size, &returned,
                         nullptr) ||
        returned == 0)
        return false;
    // The length is bounded by both the bytes returned and the buffer size, and stops at the first
    // zero byte.
    const size_t length = strnlen(buffer.data(), std::min<size_t>(returned, size));
    *deviceId = NarrowToWide(buffer.data(), length).c_str();
    return true;
}

bool GetDeviceID(HANDLE port, wchar_t* deviceId, size_t capacity)
{
    CString id;
    if (!GetDeviceID(port, &id))
        return false;
    // The ID is read whole first, then cut to the caller's buffer.
    CopyBounded(id, deviceId, capacity);
    return true;
}

int GetUSBPrinterStatus(HANDLE* port, BYTE* statusBytes)
{
    std::vector<BYTE> reply;
    // The status stays 5 when the printer does not answer, and statusBytes is then left untouched.
    int status = 5;
    if (StatusRequest(*port, reply)) {
        // The first eight reply bytes are copied, so statusBytes must hold at least eight.
        if (statusBytes)
            std::memcpy(statusBytes, reply.data(), 8);
        status = StatusOfFlags(reply[0], 2, 5);
    }
    // The handle is closed and cleared whether or not the printer answered.
    if (*port)
        CloseHandle(*port);
    *port = nullptr;
    return status;
}

int QueryUSBPrinterStatus(HANDLE port, BYTE* statusBytes)
{
    std::vector<BYTE> reply;
    const bool answered = StatusRequest(port, reply);
    if (!answered)
        reply.assign(kStatusReplySize, 0);
    if (statusBytes)
        std::memcpy(statusBytes, reply.data(), 8);
    // Here bit 0 alone gives 15 instead of 2; the other flags map as in GetUSBPrinterStatus.
    return answered ? StatusOfFlags(reply[0], 15, 5) : 5;
}

bool GetFWVersionFromDeviceID(HANDLE port, CString deviceId, CString* version)
{
    std::string text;
    if (!VersionReply(port, deviceId, &text))
        return false;
    *version = FromAnsi(text);
    // A reply that was answered but is empty becomes "N/A".
    if (version->IsEmpty())
        *version = L"N/A";
    return true;
}

bool GetShortFWVersionFromDeviceID(HANDLE port, CString deviceId, CString* version)
{
    std::string text;
    if (!VersionReply(port, deviceId, &text))
        return false;
    const size_t underscore = text.find('_');
    // "ABC_1.02 build" gives "1.02". With no '_' or nothing after it, *version is left as it was,
    // and it becomes "N/A" only if it was empty.
    if (underscore != std::string::npos && underscore + 1 < text.size()) {
        std::string shortVersion = text.substr(underscore + 1);
        const size_t blank = shortVersion.find(' ');
        if (blank != std::string::npos)
            shortVersion.resize(blank);
        *version = FromAnsi(shortVersion);
    }
    if (version->IsEmpty())
        *version = L"N/A";
    return true;
}

bool GetEXTInfoFromDeviceID(HANDLE* port, CString deviceId, CString* text)
{
    if (deviceId.Find(L"EXT") < 0)
        return false;
    std::vector<BYTE> reply(kExtensionReplySize, 0);
    if (!VendorRequest(*port, 0xE0, 0x01, 0x00, reply.data(), kExtensionReplySize))
        return false;
    // A full reply has no terminator of its own.
    const char* bytes = reinterpret_cast<const char*>(reply.data());
    *text = FromAnsi(std::string(bytes, strnlen(bytes, reply.size())));
    return true;
}

void GetModelFromDeviceID(CString deviceId, CString* model)
{
    // Without an "MDL:" field the model is left as it was; with one, a failed parse empties it.
    if (deviceId.Find(L"MDL:") < 0)
        return;
    if (!ModelOfDeviceId(deviceId, model))
        model->Empty();
}

void GetUSBSerialFromDevicePath(CString devicePath, CString* serial)
{
    std::vector<CString> pieces;
    int position = 0;
    // Tokenize skips runs of '#' and sets position to -1 once no token remains, which ends the
    // loop.
    for (CString piece = devicePath.Tokenize(L"#", position); position >= 0;
         piece = devicePath.Tokenize(L"#", position))
        pieces.push_back(piece);
    if (pieces.size() < 2)
        return;
    // The piece after the "\\?\usb" prefix: VID_xxxx&PID_xxxx, with &MI_nn for an interface of a composite device.
    CString ids = pieces[1];
    ids.MakeUpper();
    const int mi = ids.Find(L"MI");
    if (mi < 0) {
        if (pieces.size() < 3)
            return;
        CString instance = pieces[2];
        instance.MakeUpper();
        *serial = instance;
        return;
    }
    // Everything before the '&' ahead of "MI" is kept: "VID_1234&PID_5678&MI_00" has MI at 18 and
    // gives "VID_1234&PID_5678".
    const CString vidPid = ids.Left(mi > 0 ? mi - 1 : 0);
    OutputDebugStringW(vidPid);
    if (pieces.size() < 3)
        return;
    CString prefix = pieces[2];
    const int amp = prefix.ReverseFind(L'&');
    // The interface instance loses its last '&' part, and what remains is matched against the
    // parents: "6&1A2B&0&0000" gives "6&1A2B&0".
    prefix = amp < 0 ? CString() : prefix.Left(amp);
    HKEY device = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, CString(L"SYSTEM\\CurrentControlSet\\Enum\\USB\\") + vidPid, 0, KEY_READ,
                      &device) != ERROR_SUCCESS)
        return;
    // Each instance key under the VID/PID key is a candidate parent. The first whose
    // ParentIdPrefix equals the prefix gives its key name as the serial; if none does, *serial is
    // unchanged.
    for (DWORD index = 0;; ++index) {
        WCHAR name[256] = {};
        const LONG result = RegEnumKeyW(device, index, name, 256);
        if (result == ERROR_NO_MORE_ITEMS || result == ERROR_INVALID_HANDLE)
            break;
        if (result != ERROR_SUCCESS)
            continue;
        HKEY instanceKey = nullptr;
        if (RegOpenKeyExW(device, name, 0, KEY_READ, &instanceKey) != ERROR_SUCCESS)
            continue;
        DWORD type = 0;
        DWORD size = 0;
        CString parentPrefix;
        // The first query only learns the size in bytes. The buffer then gets one extra zeroed
        // element so the text stays terminated.
        if (RegQueryValueExW(instanceKey, L"ParentIdPrefix", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
            type == REG_SZ) {
            std::vector<WCHAR> text(size / sizeof(WCHAR) + 1, 0);
            if (RegQueryValueExW(instanceKey, L"ParentIdPrefix", nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                                 &size) == ERROR_SUCCESS)
                parentPrefix = text.data();
        }
        RegCloseKey(instanceKey);
        if (!parentPrefix.IsEmpty() && parentPrefix == prefix) {
            *serial = name;
            break;
        }
    }
    RegCloseKey(device);
}

bool IsModelMatched(const char* model, const char* text)
{
    const CString wideModel = NarrowToWide(model ? std::string(model) : std::string()).c_str();
    const CString wideText = NarrowToWide(text ? std::string(text) : std::string()).c_str();
    // The full model found anywhere in the text is a match at once.
    if (wideText.Find(wideModel) >= 0)
        return true;
    CString reduced = wideModel;
    // The maker's name with its trailing blank is removed wherever it occurs.
    reduced.Replace(L"Halvern ", L"");
    int series = reduced.Find(L"Series");
    if (series < 0)
        series = reduced.Find(L"series");
    // The model is kept through "Series", which is six characters: "Foo Series 100" has it at 4
    // and cuts to "Foo Series". Without either spelling, Find gives -1 and the cut keeps five
    // characters.
    reduced = reduced.Left(series + 6);
    return wideText.Find(reduced) >= 0;
}
