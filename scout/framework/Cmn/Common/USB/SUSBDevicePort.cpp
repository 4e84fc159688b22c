/*
 * Implements the USB printer port. open picks a device record, builds a device with a control
 * handle and a bulk interface on it, and opens the endpoints the port type asks for. write and
 * read go to the bulk pipes, and requestOnEndpointZero goes to the control handle. Results from
 * the USB layer are mapped to port results; a vanished device or a broken pipe during a transfer
 * is reported as a corrupted connection. The port owns the three handles from a successful open
 * until close or destruction, and each IP address query logs and returns false.
 */
#include "scout/framework/Cmn/Common/USB/SUSBDevicePort.h"

#include <new>
#include <vector>

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/USBSDK/SUSBDeviceFinder.h"

#define HF_CMN_USB_LOG(...) HF_LOG(L"HF_CMN_USB", Logger::LEVEL_TRACE, __VA_ARGS__)

namespace HalvernFramework::Common::USB {

namespace {

using USBSDK::SUSBRes;

// Used for any transfer called with a timeout of 0.
constexpr uint32_t kDefaultTimeout = 5000;
// Hex dumps in the log stop after this many bytes.
constexpr unsigned kMaxDumpBytes = 200;

// A printer that is not found and one that is busy both become ACCESS_ERROR, so the caller cannot
// tell them apart; any value not listed becomes UNKNOWN.
SDevicePortRes::E OpenResult(SUSBRes::E result)
{
    switch (result) {
    case SUSBRes::SUCCESS:
        return SDevicePortRes::SUCCESS;
    case SUSBRes::MISUSE:
        return SDevicePortRes::MISUSE;
    case SUSBRes::NOT_SUPPORTED:
        return SDevicePortRes::NOT_SUPPORTED;
    case SUSBRes::ACCESS_ERROR:
    case SUSBRes::NOT_FOUND:
    case SUSBRes::BUSY:
        return SDevicePortRes::ACCESS_ERROR;
    case SUSBRes::TIMEOUT:
        return SDevicePortRes::TIMEOUT;
    case SUSBRes::IO_ERROR:
    case SUSBRes::PIPE:
    case SUSBRes::IO_OVERFLOW:
        return SDevicePortRes::IO_ERROR;
    default:
        return SDevicePortRes::UNKNOWN;
    }
}

// During a transfer a vanished device or a broken pipe corrupts the connection.
SDevicePortRes::E TransferResult(SUSBRes::E result)
{
    switch (result) {
    case SUSBRes::NOT_FOUND:
    case SUSBRes::PIPE:
        return SDevicePortRes::CORRUPTED;
    default:
        return OpenResult(result);
    }
}

const wchar_t* PortTypeName(SUSBDeviceInfo::PortType type)
{
    switch (type) {
    case SUSBDeviceInfo::OnlyPipes:
        return L"OnlyPipes";
    case SUSBDeviceInfo::OnlyEPZ:
        return L"OnlyEPZ";
    case SUSBDeviceInfo::PipesAndEPZ:
        return L"PipesAndEPZ";
    default:
        return L"UNKNOWN!";
    }
}

HFString Dump(const void* data, uint32_t length)
{
    return Logger::HexDump(static_cast<const unsigned char*>(data), length, kMaxDumpBytes);
}

}  // namespace

SUSBDevicePort::SUSBDevicePort(const SUSBDeviceInfo& description, SUSBDeviceInfo::PortType portType,
                               const USBSDK::SUSBDeviceInfo& device)
    : m_description(description), m_portType(portType), m_requestedDevice(device), m_device(nullptr),
      m_control(nullptr), m_pipes(nullptr)
{
    HF_CMN_USB_LOG(L"SUSBDevicePort::SUSBDevicePort - initialized port (%ts)", PortTypeName(portType));
}

SUSBDevicePort::~SUSBDevicePort()
{
    // Destroying an open port frees its handles through close.
    close();
}

bool SUSBDevicePort::releasePort()
{
    const bool closed = close();
    m_description.deletePort(this);  // nothing of this object is touched after
    return closed;
}

SDevicePortRes::E SUSBDevicePort::open()
{
    // A second open succeeds without doing anything and keeps the existing handles and opened
    // record.
    if (isOpened()) {
        HF_CMN_USB_LOG(L"SUCCESS: SUSBDevicePort::open (already open)");
        return SDevicePortRes::SUCCESS;
    }
    if (m_requestedDevice.valid()) {
        m_openedDevice = m_requestedDevice;
    } else {
        HF_CMN_USB_LOG(L"SUSBDevicePort::open (searching for device)");
        std::vector<USBSDK::SUSBDeviceInfo> found;
        // The search requires every identity field of the description to match.
        const SUSBRes::E result = USBSDK::SUSBDeviceFinder::FindDevicesWithANDFilter(
            m_description.getVendorId(), m_description.getProductId(), m_description.getSerialNumber(),
            m_description.getModelName(), m_description.getVendorName(), m_description.getRegistryPath(), found);
        if (result != SUSBRes::SUCCESS) {
            HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::open (cannot enumerate devices)");
            return OpenResult(result);
        }
        if (found.empty()) {
            HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::open (no device found)");
            return SDevicePortRes::ACCESS_ERROR;
        }
        // More than one match fails the open in the same way as none, so the port opens only a
        // printer that is identified uniquely.
        if (found.size() > 1) {
            HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::open (too many devices found)");
            return SDevicePortRes::ACCESS_ERROR;
        }
        m_openedDevice = found.front();
    }
    if (!m_openedDevice.operable()) {
        HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::open (device not operable)");
        return SDevicePortRes::ACCESS_ERROR;
    }
    // All three objects are created before anything is opened, so an allocation failure is undone
    // by deleting whatever was made; deleting null does nothing.
    USBSDK::SUSBDevice* device = new (std::nothrow) USBSDK::SUSBDevice(m_openedDevice);
    USBSDK::SUSBDeviceControl* control = device ? new (std::nothrow) USBSDK::SUSBDeviceControl(*device) : nullptr;
    USBSDK::SUSBInterface* pipes = device ? new (std::nothrow) USBSDK::SUSBInterface(*device) : nullptr;
    if (!device || !control || !pipes) {
        HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::open (can't allocate memory)");
        // Deleted in reverse order of creation, because control and pipes were built on *device.
        delete pipes;
        delete control;
        delete device;
        return SDevicePortRes::UNKNOWN;
    }
    SUSBRes::E result = device->open();
    if (result != SUSBRes::SUCCESS) {
        HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::open (didn't open device)");
    } else {
        // Only the endpoints that the port type names are opened. The others stay constructed but
        // closed, which is how write, read and requestOnEndpointZero later report NOT_SUPPORTED.
        switch (m_portType) {
        case SUSBDeviceInfo::OnlyPipes:
            result = pipes->open();
            if (result != SUSBRes::SUCCESS)
                HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::open (didn't open pipes port)");
            break;
        case SUSBDeviceInfo::OnlyEPZ:
            result = control->open();
            if (result != SUSBRes::SUCCESS)
                HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::open (didn't open EP0 port)");
            break;
        case SUSBDeviceInfo::PipesAndEPZ:
            // Endpoint zero is opened first; if it fails, the pipes are not tried.
            result = control->open();
            if (result != SUSBRes::SUCCESS) {
                HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::open (didn't open EP0 port)");
                break;
            }
            result = pipes->open();
            if (result != SUSBRes::SUCCESS)
                HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::open (didn't open pipes port)");
            break;
        default:
            // A port type outside the enum fails the open.
            result = SUSBRes::UNKNOWN;
            break;
        }
    }
    // Any failure frees all three objects, so the port stays closed with null handles.
    if (result != SUSBRes::SUCCESS) {
        delete pipes;
        delete control;
        delete device;
        return OpenResult(result);
    }
    HF_CMN_USB_LOG(L"SUCCESS: SUSBDevicePort::open");
    // The handles are stored only after every open step has succeeded, so isOpened never reports a
    // half-opened port.
    m_device = device;
    m_control = control;
    m_pipes = pipes;
    return SDevicePortRes::SUCCESS;
}

bool SUSBDevicePort::close()
{
    if (!isOpened()) {
        HF_CMN_USB_LOG(L"SUCCESS: SUSBDevicePort::close (already close)");
        return true;
    }
    // The sub-handles go before the device they were made from, the same order as the open path
    // uses.
    delete m_pipes;
    delete m_control;
    delete m_device;
    m_pipes = nullptr;
    m_control = nullptr;
    m_device = nullptr;
    return true;
}

SDevicePortRes::E SUSBDevicePort::write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout)
{
    // The outgoing bytes are logged even when the port then refuses the write.
    HF_CMN_USB_LOG(L"SUSBDevicePort::write buffer: %ts...", Dump(data, size).c_str());
    if (!isOpened())
        return SDevicePortRes::MISUSE;
    // m_pipes exists on every open port, but it is open only for OnlyPipes and PipesAndEPZ.
    if (!m_pipes->isOpened())
        return SDevicePortRes::NOT_SUPPORTED;
    const SDevicePortRes::E result =
        TransferResult(m_pipes->bulkWrite(data, size, timeout ? timeout : kDefaultTimeout, written));
    if (result == SDevicePortRes::SUCCESS)
        HF_CMN_USB_LOG(L"SUCCESS: SUSBDevicePort::write");
    else
        HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::write");
    return result;
}

SDevicePortRes::E SUSBDevicePort::read(void* data, uint32_t size, uint32_t& read, uint32_t timeout)
{
    if (!isOpened())
        return SDevicePortRes::MISUSE;
    if (!m_pipes->isOpened())
        return SDevicePortRes::NOT_SUPPORTED;
    const SDevicePortRes::E result =
        TransferResult(m_pipes->bulkRead(data, size, timeout ? timeout : kDefaultTimeout, read));
    if (result == SDevicePortRes::SUCCESS)
        HF_CMN_USB_LOG(L"SUSBDevicePort::read buffer: %ts...", Dump(data, read).c_str());
    else
        HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::read %d", static_cast<int>(size));
    return result;
}

SDevicePortRes::E SUSBDevicePort::requestOnEndpointZero(unsigned char requestType, unsigned char request,
                                                        unsigned short value, unsigned short index, void* data,
                                                        unsigned short length, uint32_t& transferred, uint32_t timeout)
{
    HF_CMN_USB_LOG(L"SUSBDevicePort::requestOnEndpointZero send <%02x %02x %04x %04x> ...",
                   static_cast<unsigned>(requestType), static_cast<unsigned>(request), static_cast<unsigned>(value),
                   static_cast<unsigned>(index));
    if (!isOpened())
        return SDevicePortRes::MISUSE;
    // The control handle is open only for OnlyEPZ and PipesAndEPZ.
    if (!m_control->isOpened())
        return SDevicePortRes::NOT_SUPPORTED;
    // The control layer reports a 16-bit count, which is widened into transferred even when the
    // transfer fails.
    uint16_t count = 0;
    const SDevicePortRes::E result = TransferResult(m_control->controlTransfer(
        requestType, request, value, index, data, length, timeout ? timeout : kDefaultTimeout, count));
    transferred = count;
    if (result == SDevicePortRes::SUCCESS) {
        HF_CMN_USB_LOG(L"SUSBDevicePort::requestOnEndpointZero recieved: %ts...", Dump(data, count).c_str());
        HF_CMN_USB_LOG(L"SUCCESS: SUSBDevicePort::requestOnEndpointZero");
    } else {
        HF_CMN_USB_LOG(L"ERROR: SUSBDevicePort::requestOnEndpointZero");
    }
    return result;
}

// None of the three overloads has an address to give for a USB port; each one logs and returns
// false.
bool SUSBDevicePort::getLocalIpAddress(unsigned char (&)[16]) const
{
    HF_CMN_USB_LOG(L"NOT SUPPORTED: SUSBDevicePort::getLocalIpAddress");
    return false;
}

bool SUSBDevicePort::getLocalIpAddress(unsigned char (&)[4]) const
{
    HF_CMN_USB_LOG(L"NOT SUPPORTED: SUSBDevicePort::getLocalIpAddress");
    return false;
}

bool SUSBDevicePort::getLocalIpAddress(HFString&) const
{
    HF_CMN_USB_LOG(L"NOT SUPPORTED: SUSBDevicePort::getLocalIpAddress");
    return false;
}

}  // namespace HalvernFramework::Common::USB
