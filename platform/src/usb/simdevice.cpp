#include "tessel/usbsimdevice.h"

#include <algorithm>

#include "win/error.h"
#include "win/usbioctl.h"

namespace tessel::platform::usb {

namespace {
void PutWord(std::vector<BYTE>& out, WORD value)
{
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>(value >> 8));
}
}  // namespace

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
    m_interfaces.push_back(PrinterInterface());
}

SimDevice::~SimDevice() = default;

void SimDevice::SetIds(WORD vendorId, WORD productId, WORD bcdDevice)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_vendorId = vendorId;
    m_productId = productId;
    m_bcdDevice = bcdDevice;
}

void SimDevice::SetDeviceClass(BYTE deviceClass, BYTE subClass, BYTE protocol)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_class = deviceClass;
    m_subClass = subClass;
    m_protocol = protocol;
}

void SimDevice::SetStrings(const std::wstring& manufacturer, const std::wstring& product, const std::wstring& serial)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_strings.clear();
    auto put = [this](BYTE index, const std::wstring& text) -> BYTE {
        if (text.empty())
            return 0;
        m_strings[index] = text;
        return index;
    };
    m_iManufacturer = put(1, manufacturer);
    m_iProduct = put(2, product);
    m_iSerial = put(3, serial);
}

void SimDevice::SetInterfaces(std::vector<Interface> interfaces)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_interfaces = std::move(interfaces);
}

void SimDevice::SetNumConfigurations(BYTE count)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_numConfigurations = count;
}

void SimDevice::StallNext(Pipe pipe, int count)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (int i = 0; i < count; ++i)
        m_faults[pipe].push_back({true, 0});
}

void SimDevice::FailNext(Pipe pipe, DWORD error, int count)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (int i = 0; i < count; ++i)
        m_faults[pipe].push_back({false, error});
}

void SimDevice::ClearFaults()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_faults.clear();
}

size_t SimDevice::PendingCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_held.size();
}

std::vector<BYTE> SimDevice::DeviceDescriptor()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::vector<BYTE> d{18, USB_DEVICE_DESCRIPTOR_TYPE};
    PutWord(d, 0x0200);
    d.push_back(m_class);
    d.push_back(m_subClass);
    d.push_back(m_protocol);
    d.push_back(64);
    PutWord(d, m_vendorId);
    PutWord(d, m_productId);
    PutWord(d, m_bcdDevice);
    d.push_back(m_iManufacturer);
    d.push_back(m_iProduct);
    d.push_back(m_iSerial);
    d.push_back(m_numConfigurations);
    return d;
}

std::vector<BYTE> SimDevice::ConfigurationDescriptor()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::vector<BYTE> d{9, USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, static_cast<BYTE>(m_interfaces.size()), 1, 0,
                        0xC0, 1};
    for (const Interface& i : m_interfaces) {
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

std::vector<BYTE> SimDevice::StringDescriptor(BYTE index) const
{
    std::vector<BYTE> d;
    if (index == 0) {
        d = {4, USB_STRING_DESCRIPTOR_TYPE, 0x09, 0x04};  // US English only
        return d;
    }
    auto it = m_strings.find(index);
    if (it == m_strings.end())
        return d;
    d = {0, USB_STRING_DESCRIPTOR_TYPE};
    // A descriptor holds at most 126 UTF-16 units.
    for (size_t i = 0; i < it->second.size() && d.size() < 254; ++i)
        PutWord(d, static_cast<WORD>(it->second[i]));
    d[0] = static_cast<BYTE>(d.size());
    return d;
}

void SimDevice::StandardRequest(const std::shared_ptr<Transfer>& transfer)
{
    const SetupPacket& setup = transfer->Setup();
    std::vector<BYTE> answer;
    bool ok = true;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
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

void SimDevice::Submit(const std::shared_ptr<Transfer>& transfer)
{
    Pipe pipe = transfer->Type() == TransferType::Control  ? Pipe::Control
                : transfer->Type() == TransferType::BulkOut ? Pipe::BulkOut
                                                            : Pipe::BulkIn;
    bool failed = false;
    DWORD error = ERROR_SUCCESS;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        auto it = m_faults.find(pipe);
        if (it != m_faults.end() && !it->second.empty()) {
            Fault fault = it->second.front();
            it->second.pop_front();
            if (fault.stall) {
                m_held.push_back(transfer);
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

void SimDevice::Cancel(const std::shared_ptr<Transfer>& transfer)
{
    bool held = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        auto it = std::find(m_held.begin(), m_held.end(), transfer);
        if (it != m_held.end()) {
            m_held.erase(it);
            held = true;
        }
    }
    if (held)
        HandleCancel(transfer);
    else
        transfer->Complete(ERROR_OPERATION_ABORTED);
}

void SimDevice::Detached()
{
    std::deque<std::shared_ptr<Transfer>> held;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        held.swap(m_held);
    }
    for (auto& transfer : held)
        transfer->Complete(ERROR_GEN_FAILURE);
}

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
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_held.push_back(transfer);
}

std::shared_ptr<Transfer> SimDevice::Take(TransferType type)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
        if ((*it)->Type() == type) {
            std::shared_ptr<Transfer> transfer = *it;
            m_held.erase(it);
            return transfer;
        }
    }
    return nullptr;
}

}  // namespace tessel::platform::usb
