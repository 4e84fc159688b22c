// The printing class driver on a printer's device path: bulk reads and
// writes, and its I/O controls as printing-class and vendor requests.
#include <algorithm>
#include <cstring>

#include "tessel/fileobject.h"
#include "usb/devicefile.h"
#include "win/error.h"
#include "win/file.h"
#include "win/usbprint.h"

namespace tessel::platform::usb {

namespace {

// An outside printer driver's code that answers the raw device ID; served
// here as GET_1284_ID is.
constexpr DWORD kDriverDeviceIdCode = 0x00232420;
// Printing-class request numbers, sent as the request byte of class control transfers addressed to
// the printer's interface.
constexpr BYTE kGetDeviceId = 0;
constexpr BYTE kGetPortStatus = 1;
constexpr BYTE kSoftReset = 2;
// How long a handle without FILE_FLAG_OVERLAPPED waits for the device.
constexpr DWORD kControlTimeoutMs = 5000;
// The bulk counterpart of kControlTimeoutMs; Read and Write pass it to Run.
constexpr DWORD kBulkTimeoutMs = 30000;

// The ID text of a GET_DEVICE_ID answer: after its two length bytes, up to
// the end of the answer or the first zero byte.
std::string DeviceIdText(const std::vector<BYTE>& answer)
{
    std::string text;
    // Starting at index 2 skips the two length bytes, so an answer of two bytes or fewer gives
    // empty text; for example {0,6,'A','B',0,'C'} gives "AB".
    for (size_t i = 2; i < answer.size() && answer[i] != 0; ++i)
        text += static_cast<char>(answer[i]);
    return text;
}

// Each request is either finished at once through Immediate, without the device, or built into a
// Transfer and handed to Run along with a completion that copies any answer into the caller's
// buffer and sets the returned count.
class PrinterFile : public DeviceFile {
public:
    using DeviceFile::DeviceFile;

    BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override
    {
        // access_ holds the access the handle was opened with, so a handle opened without
        // GENERIC_READ cannot read.
        if (!(access_ & GENERIC_READ))
            return Immediate(ERROR_ACCESS_DENIED, 0, overlapped, done);
        if (!node_->printing->bulkIn)
            return Immediate(ERROR_INVALID_FUNCTION, 0, overlapped, done);
        // Checked before the buffer, so a zero-length read with a null buffer succeeds without any
        // transfer.
        if (size == 0)
            return Immediate(ERROR_SUCCESS, 0, overlapped, done);
        if (!buffer)
            return Immediate(ERROR_NOACCESS, 0, overlapped, done);
        BYTE* target = static_cast<BYTE*>(buffer);
        // The transfer asks for at most size bytes, and the completion copies whatever bytes came
        // back to the start of the caller's buffer.
        return Run(
            Transfer::BulkIn(node_->printing->bulkIn, size), overlapped, done,
            [target](Transfer& t, DWORD& count) {
                if (!t.InData().empty())  // an empty answer has no bytes to copy
                    std::memcpy(target, t.InData().data(), t.InData().size());
                count = t.Count();
                return static_cast<DWORD>(ERROR_SUCCESS);
            },
            kBulkTimeoutMs);
    }

    BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override
    {
        if (!(access_ & GENERIC_WRITE))
            return Immediate(ERROR_ACCESS_DENIED, 0, overlapped, done);
        if (!node_->printing->bulkOut)
            return Immediate(ERROR_INVALID_FUNCTION, 0, overlapped, done);
        if (size == 0)
            return Immediate(ERROR_SUCCESS, 0, overlapped, done);
        if (!buffer)
            return Immediate(ERROR_NOACCESS, 0, overlapped, done);
        const BYTE* source = static_cast<const BYTE*>(buffer);
        // The data goes as a vector copied from the caller's buffer at the time of the call.
        return Run(
            Transfer::BulkOut(node_->printing->bulkOut, std::vector<BYTE>(source, source + size)), overlapped, done,
            [](Transfer& t, DWORD& count) {
                count = t.Count();
                return static_cast<DWORD>(ERROR_SUCCESS);
            },
            kBulkTimeoutMs);
    }

    BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                   OVERLAPPED* overlapped) override
    {
        // An injected error takes precedence over every other check, including the buffer checks
        // below.
        if (DWORD injected = InjectedError(code))
            return Immediate(injected, 0, overlapped, returned);
        const PrintingInfo& printing = *node_->printing;
        // The interface number goes in the high byte and the alternate setting in the low byte;
        // interface 1 with alternate setting 2 gives 0x0102.
        WORD idIndex = static_cast<WORD>((printing.interfaceNumber << 8) | printing.altSetting);
        const BYTE* input = static_cast<const BYTE*>(in);
        BYTE* target = static_cast<BYTE*>(out);
        // One check for every code: a nonzero output size needs a buffer.
        if (outSize > 0 && !out)
            return Immediate(ERROR_NOACCESS, 0, overlapped, returned);
        switch (code) {
        case IOCTL_USBPRINT_GET_1284_ID:
        case kDriverDeviceIdCode:
            if (outSize == 0)
                return Immediate(ERROR_INSUFFICIENT_BUFFER, 0, overlapped, returned);
            // The setup length is only 16 bits, so larger output buffers ask for at most 0xFFFF
            // bytes.
            return Control({0xA1, kGetDeviceId, 0, idIndex, Clamp(outSize)}, {}, target, overlapped, returned);
        case IOCTL_PAR_QUERY_DEVICE_ID_SIZE:
            if (outSize < sizeof(PAR_DEVICE_ID_SIZE_INFORMATION))
                return Immediate(ERROR_INSUFFICIENT_BUFFER, 0, overlapped, returned);
            // Asks for the largest answer the setup length allows and reports only the text's
            // length plus one for the terminator; for example "MFG:X;" gives 7.
            return Run(
                Transfer::Control({0xA1, kGetDeviceId, 0, idIndex, 0xFFFF}), overlapped, returned,
                [target](Transfer& t, DWORD& count) {
                    PAR_DEVICE_ID_SIZE_INFORMATION info{static_cast<ULONG>(DeviceIdText(t.InData()).size() + 1)};
                    std::memcpy(target, &info, sizeof info);
                    count = sizeof info;
                    return static_cast<DWORD>(ERROR_SUCCESS);
                },
                kControlTimeoutMs);
        case IOCTL_PAR_QUERY_DEVICE_ID:
            if (outSize == 0)
                return Immediate(ERROR_INSUFFICIENT_BUFFER, 0, overlapped, returned);
            return Run(
                Transfer::Control({0xA1, kGetDeviceId, 0, idIndex, 0xFFFF}), overlapped, returned,
                [target, outSize](Transfer& t, DWORD& count) {
                    std::string text = DeviceIdText(t.InData());
                    // The text and its terminator; what does not fit is reported, not dropped silently.
                    DWORD need = static_cast<DWORD>(text.size() + 1);
                    // With text "ABCDEF" and outSize 4, need is 7, so "ABCD" is copied without a
                    // terminator and ERROR_MORE_DATA is returned.
                    count = std::min(need, outSize);
                    std::memcpy(target, text.c_str(), count);
                    return static_cast<DWORD>(need <= outSize ? ERROR_SUCCESS : ERROR_MORE_DATA);
                },
                kControlTimeoutMs);
        case IOCTL_USBPRINT_GET_LPT_STATUS:
            if (outSize < 1)
                return Immediate(ERROR_INSUFFICIENT_BUFFER, 0, overlapped, returned);
            // Unlike the device ID request, wIndex here is the interface number alone, and the
            // answer is a single byte.
            return Control({0xA1, kGetPortStatus, 0, printing.interfaceNumber, 1}, {}, target, overlapped, returned);
        case IOCTL_USBPRINT_SOFT_RESET:
            // A host-to-device class request with no data stage, so nothing is written to out and
            // the count is 0.
            return Control({0x21, kSoftReset, 0, printing.interfaceNumber, 0}, {}, nullptr, overlapped, returned);
        case IOCTL_USBPRINT_VENDOR_GET_COMMAND:
        case IOCTL_USBPRINT_VENDOR_SET_COMMAND: {
            // Input layout: byte 0 is the request, bytes 1–2 the value (high byte first), and
            // optionally bytes 3–4 the index; for example {0x10,0x01,0x02} gives request 0x10,
            // value 0x0102, index 0.
            if (!input || inSize < 3)
                return Immediate(ERROR_INVALID_PARAMETER, 0, overlapped, returned);
            bool get = code == IOCTL_USBPRINT_VENDOR_GET_COMMAND;
            WORD value = static_cast<WORD>((input[1] << 8) | input[2]);
            WORD index = inSize >= 5 ? static_cast<WORD>((input[3] << 8) | input[4]) : 0;
            if (get)
                return Control({0xC1, input[0], value, index, Clamp(outSize)}, {}, target, overlapped, returned);
            // The index counts as present only at five or more bytes; with inSize 4, byte 3
            // becomes the first data byte.
            DWORD header = inSize >= 5 ? 5 : 3;
            std::vector<BYTE> data(input + header, input + inSize);
            // The data length must fit the 16-bit setup length.
            if (data.size() > 0xFFFF)
                return Immediate(ERROR_INVALID_PARAMETER, 0, overlapped, returned);
            return Control({0x41, input[0], value, index, static_cast<WORD>(data.size())}, std::move(data), nullptr,
                           overlapped, returned);
        }
        default:
            return Immediate(ERROR_INVALID_FUNCTION, 0, overlapped, returned);
        }
    }

private:
    // For example, 70000 becomes 65535, and 12 stays 12.
    static WORD Clamp(DWORD size) { return static_cast<WORD>(std::min<DWORD>(size, 0xFFFF)); }

    // Shared by the class and vendor requests; only IN transfers copy data to target, so OUT
    // callers pass null.
    BOOL Control(const SetupPacket& setup, std::vector<BYTE> data, BYTE* target, OVERLAPPED* overlapped,
                 DWORD* returned)
    {
        return Run(
            Transfer::Control(setup, std::move(data)), overlapped, returned,
            [target](Transfer& t, DWORD& count) {
                if (t.IsIn() && !t.InData().empty())  // an empty answer has no bytes to copy
                    std::memcpy(target, t.InData().data(), t.InData().size());
                // An OUT request returns no bytes to the caller, whatever count the transfer
                // reports.
                count = t.IsIn() ? t.Count() : 0;
                return static_cast<DWORD>(ERROR_SUCCESS);
            },
            kControlTimeoutMs);
    }
};

}  // namespace

// Wraps an open the tree has already granted; tree, node and openId are moved into the
// PrinterFile.
std::shared_ptr<FileObject> OpenPrinter(std::shared_ptr<Tree> tree, std::shared_ptr<DevNode> node, uint64_t openId,
                                        DWORD access, DWORD flags)
{
    return std::make_shared<PrinterFile>(std::move(tree), std::move(node), openId, access, flags);
}

}  // namespace tessel::platform::usb
