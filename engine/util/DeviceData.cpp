#include "engine/util/DeviceData.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/util/StringUtil.h"
#include "hfdll/Common/SDevice.h"
#include "win/codepage.h"

using HalvernFramework::Common::SDevice;
using HalvernFramework::Common::SDeviceRes;

namespace {

const BYTE kLengthRequest[10] = {0x1B, 0x24, 0xF4, 0x00, 0, 0, 0, 0, 0, 0};
const BYTE kBlockRequest[10] = {0x1B, 0x24, 0xF4, 0x01, 0, 0, 0, 0, 0, 0};
const BYTE kDocumentLengthRequest[16] = {0x1B, 0x91, 0, 0, 0, 0, 0, 0x06, 0, 0, 0, 0x01, 0, 0, 0, 0};
const BYTE kDocumentDataRequest[16] = {0x1B, 0x91, 0, 0, 0, 0, 0, 0x06, 0, 0, 0, 0x02, 0, 0, 0, 0};

bool Write(SDevice& device, const BYTE* data, uint32_t size)
{
    uint32_t written = 0;
    return device.write(data, size, written, true) == SDeviceRes::SUCCESS;
}

bool Read(SDevice& device, BYTE* data, uint32_t size)
{
    uint32_t read = 0;
    return device.read(data, size, read, true) == SDeviceRes::SUCCESS;
}

bool Exchange(SDevice& device, CString* text)
{
    BYTE header[10] = {};
    if (!Write(device, kLengthRequest, sizeof kLengthRequest) || !Read(device, header, sizeof header))
        return false;
    const uint32_t length = (static_cast<uint32_t>(header[6]) << 24) | (static_cast<uint32_t>(header[7]) << 16) |
                            (static_cast<uint32_t>(header[8]) << 8) | header[9];
    if (length > kMaxDeviceDataBytes)
        return false;
    std::vector<BYTE> block(static_cast<size_t>(length) + 1, 0);
    if (!Write(device, kBlockRequest, sizeof kBlockRequest) || (length > 0 && !Read(device, block.data(), length)))
        return false;
    const char* bytes = reinterpret_cast<const char*>(block.data());
    *text = MultiByteToWide(std::string(bytes, strnlen(bytes, length)), CP_ACP).c_str();
    return true;
}

}  // namespace

bool ReadDeviceDataOverUSB(const HalvernFramework::Common::ISDeviceInfo& info, CString* text)
{
    SDevice device;
    device.open(info);
    device.setWholeTimeout(12000);
    device.setWriteCommandTimeout(5000);
    device.setReadCommandTimeout(5000);
    device.setErrorRetryCount(0);
    device.setBetweenWriteAndReadPause(2000);
    text->Empty();
    const bool read = Exchange(device, text);
    if (!read)
        text->Empty();
    device.close();
    return read;
}

bool ReadUsbDocument(SDevice& device, std::string* document)
{
    document->clear();
    BYTE answer[16] = {};
    if (!Write(device, kDocumentLengthRequest, sizeof kDocumentLengthRequest) || !Read(device, answer, sizeof answer))
        return false;
    const uint32_t length = (static_cast<uint32_t>(answer[12]) << 24) | (static_cast<uint32_t>(answer[13]) << 16) |
                            (static_cast<uint32_t>(answer[14]) << 8) | answer[15];
    if (length > kMaxUsbDocumentBytes)
        return false;
    std::string data(length, '\0');
    if (!Write(device, kDocumentDataRequest, sizeof kDocumentDataRequest) ||
        (length > 0 && !Read(device, reinterpret_cast<BYTE*>(data.data()), length)))
        return false;
    *document = std::move(data);
    return true;
}
