/*
 * Transfer objects carry one USB control or bulk request from creation to a single completion.
 * Factories fill in the setup packet, the outgoing bytes and the expected in length. A bus then
 * completes each transfer through Complete or CompleteOut, and both lead into Finish. Finish
 * records the result once under the transfer's mutex and runs the handler installed by SetHandler
 * outside that lock; SetHandler on a transfer that has already finished runs the handler at once.
 * UsbFunction supplies a default cancel, an empty detach, and a serial number read that uses only
 * a request Submit finished before it returned.
 */
#include "tessel/usbbus.h"
#include "win/error.h"
#include "win/usbioctl.h"

namespace tessel::platform::usb {

Transfer::Transfer(TransferType type, BYTE endpoint, const SetupPacket& setup, std::vector<BYTE> out, DWORD inLength)
    : type_(type), endpoint_(endpoint), setup_(setup), out_(std::move(out)), inLength_(inLength)
{
}

std::shared_ptr<Transfer> Transfer::Control(const SetupPacket& setup, std::vector<BYTE> outData)
{
    // Bit 7 of bmRequestType marks a device-to-host request. An out request sends exactly
    // setup.length bytes, so its data is zero-padded or cut to that size; an in request expects up
    // to setup.length bytes back.
    bool in = (setup.requestType & 0x80) != 0;
    if (!in)
        outData.resize(setup.length);
    return std::shared_ptr<Transfer>(
        new Transfer(TransferType::Control, 0, setup, std::move(outData), in ? setup.length : 0));
}

std::shared_ptr<Transfer> Transfer::BulkOut(BYTE endpoint, std::vector<BYTE> data)
{
    return std::shared_ptr<Transfer>(new Transfer(TransferType::BulkOut, endpoint, {}, std::move(data), 0));
}

std::shared_ptr<Transfer> Transfer::BulkIn(BYTE endpoint, DWORD length)
{
    return std::shared_ptr<Transfer>(new Transfer(TransferType::BulkIn, endpoint, {}, {}, length));
}

bool Transfer::IsIn() const
{
    if (type_ == TransferType::Control)
        return (setup_.requestType & 0x80) != 0;
    return type_ == TransferType::BulkIn;
}

bool Transfer::Complete(DWORD error, std::vector<BYTE> inData)
{
    // Data beyond the requested length is dropped, so Count never exceeds inLength_. For an out
    // transfer, Count is the whole out buffer on success and 0 on any error.
    if (inData.size() > inLength_)
        inData.resize(inLength_);
    DWORD count = IsIn() ? static_cast<DWORD>(inData.size()) : (error == ERROR_SUCCESS ? out_.size() : 0);
    return Finish(error, std::move(inData), count);
}

bool Transfer::CompleteOut(DWORD error, DWORD count)
{
    // Clamps a reported byte count to the size of the buffer that was sent.
    if (count > out_.size())
        count = static_cast<DWORD>(out_.size());
    return Finish(error, {}, count);
}

bool Transfer::Finish(DWORD error, std::vector<BYTE> inData, DWORD count)
{
    // The handler is taken out under the lock but called after the lock is released, because it
    // may call Error, Count or IsCompleted, which take the same non-recursive mutex. A second
    // completion, such as a cancel racing a normal finish, returns false and changes nothing.
    Handler handler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (completed_)
            return false;
        completed_ = true;
        error_ = error;
        count_ = count;
        in_ = std::move(inData);
        handler = std::move(handler_);
        handler_ = nullptr;
    }
    if (handler)
        handler(*this);
    return true;
}

bool Transfer::IsCompleted() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return completed_;
}

void Transfer::SetHandler(Handler handler)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Until completion the handler is stored; after completion it runs immediately on the
        // caller's thread, so a handler set late is still called once.
        if (!completed_) {
            handler_ = std::move(handler);
            return;
        }
    }
    handler(*this);
}

DWORD Transfer::Error() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return error_;
}

DWORD Transfer::Count() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return count_;
}

const std::vector<BYTE>& Transfer::InData() const
{
    return in_;
}

UsbFunction::~UsbFunction() = default;

void UsbFunction::Cancel(const std::shared_ptr<Transfer>& transfer)
{
    // The default cancel finishes the transfer as aborted; if the transfer already completed,
    // Finish ignores this.
    transfer->Complete(ERROR_OPERATION_ABORTED);
}

void UsbFunction::Detached()
{
}

std::wstring UsbFunction::SerialNumber()
{
    std::vector<BYTE> d = DeviceDescriptor();
    // Offset 16 of the USB device descriptor is the serial number string index; 0 means the device
    // has none.
    if (d.size() < 17 || d[16] == 0)
        return {};
    auto transfer = Transfer::Control(
        {0x80, USB_REQUEST_GET_DESCRIPTOR, static_cast<WORD>((USB_STRING_DESCRIPTOR_TYPE << 8) | d[16]), 0x0409, 255});
    Submit(transfer);
    // Only a result that Submit produced before returning is used; an unfinished request is
    // cancelled and the serial number is reported empty.
    if (!transfer->IsCompleted()) {
        Cancel(transfer);
        return {};
    }
    if (transfer->Error() != ERROR_SUCCESS)
        return {};
    const std::vector<BYTE>& s = transfer->InData();
    std::wstring text;
    for (size_t at = 2; at + 1 < s.size() && at + 1 < s[0]; at += 2)
        text += static_cast<wchar_t>(s[at] | (s[at + 1] << 8));
    return text;
}

}  // namespace tessel::platform::usb
