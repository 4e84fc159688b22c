/*
 * Runs the recovery-mode handshake over the printer's USB print interface.
 * UsbAuthenticationHandshake sends a 16-bit challenge as a vendor request and hands the answer to
 * MakeAuthenticationFrame. That function checks the answer's status and length, then enciphers its
 * data under the key that AssembleHandshakeKey builds. The key is wiped afterwards.
 */
#include "engine/core/UsbHandshake.h"

#include <cstdlib>

#include "engine/core/AesCipher.h"
#include "win/clock.h"
#include "win/file.h"
#include "win/usbprint.h"

namespace {

constexpr BYTE kStatusRequest = 0x33;
constexpr WORD kWantsFrame = 6;
constexpr size_t kAnswerHead = 8;
constexpr size_t kFrameHead = 12;

}  // namespace

void AssembleHandshakeKey(BYTE key[16])
{
    // Put together on the caller's stack each time; no copy of it stays.
    const BYTE parts[4][4] = {
        {0x5A, 0x1C, 0x93, 0xE7}, {0x40, 0xB2, 0x6D, 0x0F}, {0xC8, 0x37, 0x81, 0xFA}, {0x2E, 0x64, 0xD9, 0x15}};
    for (int i = 0; i < 16; ++i)
        key[i] = parts[i / 4][i % 4];
}

bool MakeAuthenticationFrame(const BYTE* answer, size_t received, std::vector<BYTE>* frame)
{
    if (received < kAnswerHead || ((answer[2] << 8) | answer[3]) != kWantsFrame)
        return false;
    // The field counts bits: a value of 1024 gives 128 data bytes (eight AES blocks) and a frame
    // of 140 bytes.
    const size_t length = static_cast<size_t>((answer[6] << 8) | answer[7]) / 8;
    if (length % 16 != 0 || kAnswerHead + length > received)
        return false;
    frame->assign(kFrameHead + length, 0);
    BYTE* out = frame->data();
    out[0] = '$', out[1] = 'P', out[2] = 'I', out[3] = 'C';
    // Bytes 4 to 6 stay zero from assign; bytes 8 to 11 then hold the data length in bytes,
    // big-endian.
    out[7] = 0x01;
    out[8] = static_cast<BYTE>(length >> 24);
    out[9] = static_cast<BYTE>(length >> 16);
    out[10] = static_cast<BYTE>(length >> 8);
    out[11] = static_cast<BYTE>(length);
    BYTE key[16];
    AssembleHandshakeKey(key);
    const int result = AesEncrypt128Cbc(key, answer + kAnswerHead, out + kFrameHead, static_cast<uint32_t>(length));
    // The key is zeroed whatever the cipher returned, before the result is looked at.
    for (BYTE& b : key)
        b = 0;
    // On failure the caller gets an empty frame rather than a half-filled one.
    if (result != 0)
        frame->clear();
    return result == 0;
}

bool UsbAuthenticationHandshake(const CString& devicePath, std::vector<BYTE>* frame)
{
    HANDLE device = CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return false;
    srand(static_cast<unsigned>(_time64(nullptr)));
    // The OR of two rand values, cut to 16 bits, is sent big-endian in request bytes 1 and 2.
    const unsigned challenge = static_cast<unsigned>(rand() | rand()) & 0xFFFF;
    BYTE request[3] = {kStatusRequest, static_cast<BYTE>(challenge >> 8), static_cast<BYTE>(challenge)};
    BYTE answer[kHandshakeAnswerBytes] = {};
    DWORD received = 0;
    const BOOL asked = DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, request, sizeof request, answer,
                                       sizeof answer, &received, nullptr);
    // The handle is closed before the answer is parsed, and received limits how much of the
    // 256-byte buffer the parser may read.
    CloseHandle(device);
    return asked && MakeAuthenticationFrame(answer, received, frame);
}
