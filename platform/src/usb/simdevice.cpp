/*
 * Implements a simulated USB function whose descriptors come from settable fields and whose
 * transfers go to overridable handlers. Submit first takes any queued fault for the transfer's
 * pipe: a stall holds the transfer, an error completes it. Otherwise standard control requests go
 * to StandardRequest and the rest to HandleControl, HandleBulkOut or HandleBulkIn. Held transfers
 * stay in held_ until Take, Cancel or Detached removes them. A recursive mutex guards all state,
 * so the descriptor builders can run while StandardRequest holds it.
 */
#include "tessel/usbsimdevice.h"

#include <algorithm>

#include "win/error.h"
#include "win/usbioctl.h"

namespace tessel::platform::usb {

namespace {
// Little-endian order: 0x0200 is written as 0x00, 0x02.
void PutWord(std::vector<BYTE>& out, WORD value)
{
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>(value >> 8));
}
}  // namespace

// Interface n gets endpoint n+1 for OUT and 0x80|(n+1) for IN: interface 0 uses 0x01 and 0x81.
SimDevice::Interface SimDevice::PrinterInterface(BYTE number)
{
    Interface printer;
    printer.number = number;
    printer.interfaceClass = USB_DEVICE_CLASS_PRINTER;
    printer.subClass = 1;
    printer.protocol = 2;
    BYTE endpoint = static_cast<BYTE>(1 + number);
    printer.endpoints = {endpoint, static_cast<BYTE>(0x80 | endpoint)};
    return printer;
}

SimDevice::SimDevice()
{
    interfaces_.push_back(PrinterInterface());
}

SimDevice::~SimDevice() = default;

void SimDevice::SetIds(WORD vendorId, WORD productId, WORD bcdDevice)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    vendorId_ = vendorId;
    productId_ = productId;
    bcdDevice_ = bcdDevice;
}

void SimDevice::SetDeviceClass(BYTE deviceClass, BYTE subClass, BYTE protocol)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    class_ = deviceClass;
    subClass_ = subClass;
    protocol_ = protocol;
}

// Indices are fixed at 1, 2 and 3; an empty text leaves its index at 0, meaning the descriptor
// names no string, and clearing first drops texts set earlier.
void SimDevice::SetStrings(const std::wstring& manufacturer, const std::wstring& product, const std::wstring& serial)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    strings_.clear();
    auto put = [this](BYTE index, const std::wstring& text) -> BYTE {
        if (text.empty())
            return 0;
        strings_[index] = text;
        return index;
    };
    iManufacturer_ = put(1, manufacturer);
    iProduct_ = put(2, product);
    iSerial_ = put(3, serial);
}

void SimDevice::SetInterfaces(std::vector<Interface> interfaces)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    interfaces_ = std::move(interfaces);
}

void SimDevice::SetNumConfigurations(BYTE count)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    numConfigurations_ = count;
}

// Faults from StallNext and FailNext share one FIFO per pipe, and each entry is consumed by one
// later Submit on that pipe.
void SimDevice::StallNext(Pipe pipe, int count)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (int i = 0; i < count; ++i)
        faults_[pipe].push_back({true, 0});
}

void SimDevice::FailNext(Pipe pipe, DWORD error, int count)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (int i = 0; i < count; ++i)
        faults_[pipe].push_back({false, error});
}

void SimDevice::ClearFaults()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    faults_.clear();
}

size_t SimDevice::PendingCount() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return held_.size();
}

// The 18-byte device descriptor: USB 2.0, 64-byte control packets, then ids, string indices and
// configuration count.
std::vector<BYTE> SimDevice::DeviceDescriptor()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    std::vector<BYTE> d{18, USB_DEVICE_DESCRIPTOR_TYPE};
    PutWord(d, 0x0200);
    d.push_back(class_);
    d.push_back(subClass_);
    d.push_back(protocol_);
    d.push_back(64);
    PutWord(d, vendorId_);
    PutWord(d, productId_);
    PutWord(d, bcdDevice_);
    d.push_back(iManufacturer_);
    d.push_back(iProduct_);
    d.push_back(iSerial_);
    d.push_back(numConfigurations_);
    return d;
}

// Header: total length filled in at the end, interface count, configuration value 1, no string,
// attributes 0xC0, max power 1. Every endpoint is described as bulk with 512-byte packets. One
// printer interface with two endpoints gives 9 + 9 + 2*7 = 32 bytes.
std::vector<BYTE> SimDevice::ConfigurationDescriptor()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    std::vector<BYTE> d{9, USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, static_cast<BYTE>(interfaces_.size()), 1, 0, 0xC0,
                        1};
    for (const Interface& i : interfaces_) {
        d.insert(d.end(), {9, USB_INTERFACE_DESCRIPTOR_TYPE, i.number, 0, static_cast<BYTE>(i.endpoints.size()),
                           i.interfaceClass, i.subClass, i.protocol, 0});
        for (BYTE address : i.endpoints) {
            d.insert(d.end(), {7, USB_ENDPOINT_DESCRIPTOR_TYPE, address, USB_ENDPOINT_TYPE_BULK});
            PutWord(d, 512);
            d.push_back(0);
        }
    }
    d[2] = static_cast<BYTE>(d.size() & 0xFF);
    d[3] = static_cast<BYTE>(d.size() >> 8);
    return d;
}

// Index 0 returns the language list; an unknown index returns an empty vector, which
// StandardRequest turns into a failure.
std::vector<BYTE> SimDevice::StringDescriptor(BYTE index) const
{
    std::vector<BYTE> d;
    if (index == 0) {
        d = {4, USB_STRING_DESCRIPTOR_TYPE, 0x09, 0x04};  // US English only
        return d;
    }
    auto it = strings_.find(index);
    if (it == strings_.end())
        return d;
    d = {0, USB_STRING_DESCRIPTOR_TYPE};
    // A descriptor holds at most 126 UTF-16 units.
    for (size_t i = 0; i < it->second.size() && d.size() < 254; ++i)
        PutWord(d, static_cast<WORD>(it->second[i]));
    d[0] = static_cast<BYTE>(d.size());
    return d;
}

// The high byte of wValue picks the descriptor type and the low byte the string index. An unknown
// descriptor type or string fails with ERROR_GEN_FAILURE.
void SimDevice::StandardRequest(const std::shared_ptr<Transfer>& transfer)
{
    const SetupPacket& setup = transfer->Setup();
    std::vector<BYTE> answer;
    bool ok = true;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        switch (setup.request) {
        case USB_REQUEST_GET_DESCRIPTOR:
            switch (setup.value >> 8) {
            case USB_DEVICE_DESCRIPTOR_TYPE:
                answer = DeviceDescriptor();
                break;
            case USB_CONFIGURATION_DESCRIPTOR_TYPE:
                answer = ConfigurationDescriptor();
                break;
            case USB_STRING_DESCRIPTOR_TYPE:
                answer = StringDescriptor(static_cast<BYTE>(setup.value & 0xFF));
                ok = !answer.empty();
                break;
            default:
                ok = false;
            }
            break;
        case USB_REQUEST_GET_STATUS:
            answer = {0, 0};
            break;
        case USB_REQUEST_GET_CONFIGURATION:
            answer = {1};
            break;
        default:
            answer.clear();  // SET_CONFIGURATION, SET_INTERFACE and the like: accepted
        }
    }
    transfer->Complete(ok ? ERROR_SUCCESS : ERROR_GEN_FAILURE, std::move(answer));
}

// A stall returns without completing, so the transfer waits in held_ until it is cancelled, taken
// or detached. A queued error completes it after the lock is released.
void SimDevice::Submit(const std::shared_ptr<Transfer>& transfer)
{
    Pipe pipe = transfer->Type() == TransferType::Control   ? Pipe::Control
                : transfer->Type() == TransferType::BulkOut ? Pipe::BulkOut
                                                            : Pipe::BulkIn;
    bool failed = false;
    DWORD error = ERROR_SUCCESS;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        auto it = faults_.find(pipe);
        if (it != faults_.end() && !it->second.empty()) {
            Fault fault = it->second.front();
            it->second.pop_front();
            if (fault.stall) {
                held_.push_back(transfer);
                return;
            }
            failed = true;
            error = fault.error;
        }
    }
    if (failed) {
        transfer->Complete(error);
        return;
    }
    switch (transfer->Type()) {
    case TransferType::Control:
        // Bits 5-6 of bmRequestType give the request type; 0 means a standard request.
        if ((transfer->Setup().requestType & 0x60) == 0)
            StandardRequest(transfer);
        else
            HandleControl(transfer);
        break;
    case TransferType::BulkOut:
        HandleBulkOut(transfer);
        break;
    case TransferType::BulkIn:
        HandleBulkIn(transfer);
        break;
    }
}

// A held transfer goes to HandleCancel; one not held is completed as aborted here.
void SimDevice::Cancel(const std::shared_ptr<Transfer>& transfer)
{
    bool held = false;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        auto it = std::find(held_.begin(), held_.end(), transfer);
        if (it != held_.end()) {
            held_.erase(it);
            held = true;
        }
    }
    if (held)
        HandleCancel(transfer);
    else
        transfer->Complete(ERROR_OPERATION_ABORTED);
}

// held_ is swapped out under the lock and completed after it is released, so completion handlers
// run without it.
void SimDevice::Detached()
{
    std::deque<std::shared_ptr<Transfer>> held;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        held.swap(held_);
    }
    for (auto& transfer : held)
        transfer->Complete(ERROR_DEVICE_NOT_CONNECTED);
}

// By default class and vendor control requests fail, bulk OUT data is accepted and dropped, and
// bulk IN waits in held_ until Take.
void SimDevice::HandleControl(const std::shared_ptr<Transfer>& transfer)
{
    transfer->Complete(ERROR_GEN_FAILURE);
}

void SimDevice::HandleBulkOut(const std::shared_ptr<Transfer>& transfer)
{
    transfer->Complete(ERROR_SUCCESS);
}

void SimDevice::HandleBulkIn(const std::shared_ptr<Transfer>& transfer)
{
    Hold(transfer);
}

void SimDevice::HandleCancel(const std::shared_ptr<Transfer>& transfer)
{
    transfer->Complete(ERROR_OPERATION_ABORTED);
}

void SimDevice::Hold(const std::shared_ptr<Transfer>& transfer)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    held_.push_back(transfer);
}

// Returns the oldest held transfer of the given type, removed from held_, or null when none is
// held.
std::shared_ptr<Transfer> SimDevice::Take(TransferType type)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if ((*it)->Type() == type) {
            std::shared_ptr<Transfer> transfer = *it;
            held_.erase(it);
            return transfer;
        }
    }
    return nullptr;
}

}  // namespace tessel::platform::usb
