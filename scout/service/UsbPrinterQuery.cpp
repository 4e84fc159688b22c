#include "scout/service/UsbPrinterQuery.h"

#include <string>

#include "win/file.h"
#include "win/handle.h"
#include "win/usbprint.h"

namespace {

constexpr DWORD kDeviceIdBufferSize = 4096;
constexpr DWORD kVendorReplySize = 255;
// The longest device ID taken: 255 bytes, the last of them dropped.
constexpr DWORD kLongestDeviceId = 255;

// The text of the first bytes of data up to the first zero byte, read in the
// ANSI code page.
CString NarrowText(const BYTE* data, DWORD count)
{
    std::string text;
    for (DWORD i = 0; i < count && data[i] != 0; ++i)
        text += static_cast<char>(data[i]);
    return CString(text.c_str());
}

}  // namespace

CString UsbPrinterQuery::Query(CString devicePath, int kind)
{
    HANDLE device = CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return CString();
    BYTE input[8] = {};
    BYTE answer[kDeviceIdBufferSize] = {};
    DWORD returned = 0;
    CString deviceId;
    // An answer of its length prefix alone, or less, carries no identifier.
    if (DeviceIoControl(device, IOCTL_USBPRINT_GET_1284_ID, input, sizeof input, answer, sizeof answer, &returned,
                        nullptr) &&
        returned > 2) {
        DWORD count = returned - 2;
        if (count > kLongestDeviceId)
            count = kLongestDeviceId;
        deviceId = NarrowText(answer + 2, count - 1);
    }
    CloseHandle(device);
    if (kind == 0)
        return deviceId;
    if (kind == 2) {
        CString reply;
        return QueryVendorData(&reply, devicePath) ? reply : CString();
    }
    return CString();
}

int UsbPrinterQuery::QueryVendorData(CString* out, CString devicePath)
{
    HANDLE device = CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return 0;
    BYTE request[3] = {0xE0, 0x01, 0x00};
    BYTE reply[kVendorReplySize] = {};
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, request, sizeof request, reply,
                                    sizeof reply, &returned, nullptr);
    if (ok && out)
        *out = NarrowText(reply, returned < kVendorReplySize ? returned : kVendorReplySize);
    CloseHandle(device);
    return ok && returned > 0 ? 1 : 0;
}
