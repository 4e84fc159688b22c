/*
 * Reads one length-prefixed block from a printer through SDevice. A fixed length request is
 * written, and its fixed-size answer carries a big-endian byte count. Then a data request is
 * written and exactly that many bytes are read. ReadDeviceDataOverUSB opens its own device with
 * fixed time-outs, decodes the block as ANSI text and closes the device on every path.
 * ReadUsbDocument works on a device that is already open, sets no time-outs of its own and keeps
 * the raw bytes.
 */
#include "engine/util/DeviceData.h"

#include <cstring>
#include <string>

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

// Success is judged by the result code alone; the count of bytes moved is never compared with
// size.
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

// One announced block: the length request, an answer of headerSize bytes
// with the big-endian length at lengthOffset, then the data request and
// that many bytes. A length above maxBytes is refused before anything is
// allocated or asked.
bool ReadAnnouncedBlock(SDevice& device, const BYTE* lengthRequest, const BYTE* dataRequest, uint32_t requestSize,
                        uint32_t headerSize, uint32_t lengthOffset, uint32_t maxBytes, std::string* block)
{
    // Sixteen bytes covers both answers used here (10 and 16 bytes); headerSize and lengthOffset +
    // 4 must stay within it.
    BYTE header[16] = {};
    if (!Write(device, lengthRequest, requestSize) || !Read(device, header, headerSize))
        return false;
    const BYTE* bytes = header + lengthOffset;
    // Example: answer bytes 00 00 01 2C at lengthOffset give 0x12C, so 300 bytes are expected.
    const uint32_t length = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                            (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    if (length > maxBytes)
        return false;
    std::string data(length, '\0');
    // With length 0 the data request is still written but nothing is read, which gives an empty
    // block.
    if (!Write(device, dataRequest, requestSize) ||
        (length > 0 && !Read(device, reinterpret_cast<BYTE*>(data.data()), length)))
        return false;
    *block = std::move(data);
    return true;
}

bool Exchange(SDevice& device, CString* text)
{
    std::string block;
    if (!ReadAnnouncedBlock(device, kLengthRequest, kBlockRequest, sizeof kLengthRequest, 10, 6, kMaxDeviceDataBytes,
                            &block))
        return false;
    *text = MultiByteToWide(std::string(block.c_str()), CP_ACP).c_str();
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
    return ReadAnnouncedBlock(device, kDocumentLengthRequest, kDocumentDataRequest, sizeof kDocumentLengthRequest, 16,
                              12, kMaxUsbDocumentBytes, document);
}
