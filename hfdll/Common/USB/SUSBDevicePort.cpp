/*
 * Wraps one USB device as an ISDevicePort: open either takes the given device record, when it is
 * valid, or searches for exactly one device matching the stored description. It then creates the
 * device object and both channel objects, and opens the channels the port type selects. Bulk write
 * and read go through the interface channel and control requests through the endpoint-zero
 * channel; each first checks that the device object exists, then that its channel was opened. The
 * three heap objects are the only open state. isOpened tests the device pointer, and every open
 * failure after allocation, like close, frees all three, so a port is either fully set up or
 * empty.
 */
#include "hfdll/Common/USB/SUSBDevicePort.h"

#include <new>
#include <vector>

#include "hfdll/Common/SReport.h"
#include "hfdll/USBSDK/SUSBDeviceFinder.h"

namespace HalvernFramework::Common::USB {

using HalvernFramework::Inner::Report;
using HalvernFramework::Inner::SDumpText;
using USBSDK::SUSBRes;

namespace {

const wchar_t kModule[] = L"HF_CMN_USB";
const uint32_t kDefaultTimeout = 5000;

const wchar_t* PortTypeName(SUSBDeviceInfo::PortType type)
{
    switch (type) {
    case SUSBDeviceInfo::OnlyPipes:
        return L"OnlyPipes";
    case SUSBDeviceInfo::OnlyEPZ:
        return L"OnlyEPZ";
    case SUSBDeviceInfo::PipesAndEPZ:
        return L"PipesAndEPZ";
    }
    return L"UNKNOWN!";
}

uint32_t OrDefault(uint32_t timeout)
{
    // Zero selects the five-second default; any other value passes through unchanged, so 200 stays
    // 200 ms.
    return timeout ? timeout : kDefaultTimeout;
}

}  // namespace

SUSBDevicePort::SUSBDevicePort(const SUSBDeviceInfo& info, SUSBDeviceInfo::PortType portType,
                               const USBSDK::SUSBDeviceInfo& given)
    : m_info(info), m_portType(portType), m_given(given), m_device(nullptr), m_control(nullptr), m_interface(nullptr)
{
    Report(kModule, L"SUSBDevicePort::SUSBDevicePort - initialized port (%ts)", PortTypeName(portType));
}

SUSBDevicePort::~SUSBDevicePort()
{
    // Frees the device and channel objects if the port is still open.
    close();
}

// Several USB results collapse into one port result: NOT_FOUND, BUSY and ACCESS_ERROR all become
// ACCESS_ERROR, and PIPE and IO_OVERFLOW become IO_ERROR; any result not listed is UNKNOWN.
SDevicePortRes::E SUSBDevicePort::TranslateOpenError(SUSBRes::E result)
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

// Differs from the open mapping only for NOT_FOUND and PIPE, which become CORRUPTED; for example a
// PIPE result is IO_ERROR during open but CORRUPTED during a transfer.
SDevicePortRes::E SUSBDevicePort::TranslateIOError(SUSBRes::E result)
{
    switch (result) {
    case SUSBRes::NOT_FOUND:
    case SUSBRes::PIPE:
        return SDevicePortRes::CORRUPTED;
    default:
        return TranslateOpenError(result);
    }
}

bool SUSBDevicePort::releasePort()
{
    return releaseThrough(m_info);
}

void SUSBDevicePort::destroyObjects()
{
    // The channels are deleted before the device they were built on; deleting a null pointer does
    // nothing, so this also serves after a partial allocation.
    delete m_interface;
    delete m_control;
    delete m_device;
    // Resetting to null is what makes isOpened false again and keeps a second call from deleting
    // twice.
    m_interface = nullptr;
    m_control = nullptr;
    m_device = nullptr;
}

SDevicePortRes::E SUSBDevicePort::open()
{
    // A second open keeps the existing objects and does not search again.
    if (isOpened()) {
        Report(kModule, L"SUCCESS: SUSBDevicePort::open (already open)");
        return SDevicePortRes::SUCCESS;
    }
    // A valid given record skips the search; m_found is overwritten on each open.
    if (m_given.valid()) {
        m_found = m_given;
    } else {
        Report(kModule, L"SUSBDevicePort::open (searching for device)");
        std::vector<USBSDK::SUSBDeviceInfo> devices;
        // All six fields of the stored description must match together.
        const SUSBRes::E searched = USBSDK::SUSBDeviceFinder::FindDevicesWithANDFilter(
            m_info.getVendorId(), m_info.getProductId(), m_info.getSerialNumber(), m_info.getModelName(),
            m_info.getVendorName(), m_info.getRegistryPath(), devices);
        if (searched != SUSBRes::SUCCESS) {
            Report(kModule, L"ERROR: SUSBDevicePort::open (cannot enumerate devices)");
            return TranslateOpenError(searched);
        }
        // Exactly one match is required: none and several both give ACCESS_ERROR, so an ambiguous
        // description never opens one of the matches.
        if (devices.empty()) {
            Report(kModule, L"ERROR: SUSBDevicePort::open (no device found)");
            return SDevicePortRes::ACCESS_ERROR;
        }
        if (devices.size() > 1) {
            Report(kModule, L"ERROR: SUSBDevicePort::open (too many devices found)");
            return SDevicePortRes::ACCESS_ERROR;
        }
        m_found = devices.front();
    }
    if (!m_found.operable()) {
        Report(kModule, L"ERROR: SUSBDevicePort::open (device not operable)");
        return SDevicePortRes::ACCESS_ERROR;
    }

    // Nothrow allocation reports failure as null; the channels are built only on an existing
    // device, and a null device leaves them null from the constructor or the last destroyObjects.
    m_device = new (std::nothrow) USBSDK::SUSBDevice(m_found);
    if (m_device) {
        m_control = new (std::nothrow) USBSDK::SUSBDeviceControl(*m_device);
        m_interface = new (std::nothrow) USBSDK::SUSBInterface(*m_device);
    }
    // All three objects are created whatever the port type, so a channel that is never opened
    // still exists and later checks can ask it isOpened.
    if (!m_device || !m_control || !m_interface) {
        Report(kModule, L"ERROR: SUSBDevicePort::open (can't allocate memory)");
        destroyObjects();
        return SDevicePortRes::UNKNOWN;
    }

    // The device must be open before any channel opens; on failure everything is freed so isOpened
    // stays false.
    SUSBRes::E result = m_device->open();
    if (result != SUSBRes::SUCCESS) {
        Report(kModule, L"ERROR: SUSBDevicePort::open (didn't open device)");
        destroyObjects();
        return TranslateOpenError(result);
    }
    const wchar_t* failure = nullptr;
    // For example OnlyPipes opens only the interface, so requestOnEndpointZero later finds the
    // control channel closed and returns NOT_SUPPORTED.
    switch (m_portType) {
    case SUSBDeviceInfo::OnlyPipes:
        result = m_interface->open();
        if (result != SUSBRes::SUCCESS)
            failure = L"ERROR: SUSBDevicePort::open (didn't open pipes port)";
        break;
    case SUSBDeviceInfo::OnlyEPZ:
        result = m_control->open();
        if (result != SUSBRes::SUCCESS)
            failure = L"ERROR: SUSBDevicePort::open (didn't open EP0 port)";
        break;
    case SUSBDeviceInfo::PipesAndEPZ:
        // Endpoint zero opens first; if the interface then fails, destroyObjects deletes the
        // already opened control channel too.
        result = m_control->open();
        if (result != SUSBRes::SUCCESS) {
            failure = L"ERROR: SUSBDevicePort::open (didn't open EP0 port)";
            break;
        }
        result = m_interface->open();
        if (result != SUSBRes::SUCCESS)
            failure = L"ERROR: SUSBDevicePort::open (didn't open pipes port)";
        break;
    // A port type outside the three frees the objects and reports UNKNOWN without a log line.
    default:
        destroyObjects();
        return SDevicePortRes::UNKNOWN;
    }
    if (result != SUSBRes::SUCCESS) {
        Report(kModule, failure);
        destroyObjects();
        return TranslateOpenError(result);
    }
    Report(kModule, L"SUCCESS: SUSBDevicePort::open");
    return SDevicePortRes::SUCCESS;
}

bool SUSBDevicePort::isOpened() const
{
    return m_device != nullptr;
}

SDevicePortRes::E SUSBDevicePort::write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout)
{
    Report(kModule, L"SUSBDevicePort::write buffer: %ts...", SDumpText(data, size).text);
    SDevicePortRes::E result;
    // written is cleared before the checks so a MISUSE or NOT_SUPPORTED result leaves it 0.
    written = 0;
    // The device check must come first: when closed, m_interface is null and the channel check
    // would dereference it.
    if (!isOpened())
        result = SDevicePortRes::MISUSE;
    else if (!m_interface->isOpened())
        result = SDevicePortRes::NOT_SUPPORTED;
    else
        result = TranslateIOError(m_interface->bulkWrite(data, size, OrDefault(timeout), written));
    Report(kModule,
           result == SDevicePortRes::SUCCESS ? L"SUCCESS: SUSBDevicePort::write" : L"ERROR: SUSBDevicePort::write");
    return result;
}

SDevicePortRes::E SUSBDevicePort::read(void* data, uint32_t size, uint32_t& read, uint32_t timeout)
{
    SDevicePortRes::E result;
    read = 0;
    if (!isOpened())
        result = SDevicePortRes::MISUSE;
    else if (!m_interface->isOpened())
        result = SDevicePortRes::NOT_SUPPORTED;
    else
        result = TranslateIOError(m_interface->bulkRead(data, size, OrDefault(timeout), read));
    // Only the bytes actually read are dumped; the failure report logs the requested size instead.
    if (result == SDevicePortRes::SUCCESS)
        Report(kModule, L"SUSBDevicePort::read buffer: %ts...", SDumpText(data, read).text);
    else
        Report(kModule, L"ERROR: SUSBDevicePort::read %d", size);
    return result;
}

bool SUSBDevicePort::resetReadBuffer()
{
    return true;
}

SDevicePortRes::E SUSBDevicePort::requestOnEndpointZero(unsigned char requestType, unsigned char request,
                                                        unsigned short value, unsigned short index, void* data,
                                                        unsigned short length, uint32_t& transferred, uint32_t timeout)
{
    Report(kModule, L"SUSBDevicePort::requestOnEndpointZero send <%02x %02x %04x %04x> ...", requestType, request,
           value, index);
    transferred = 0;
    if (!isOpened())
        return SDevicePortRes::MISUSE;
    if (!m_control->isOpened())
        return SDevicePortRes::NOT_SUPPORTED;
    // The channel reports a 16-bit count; it is copied into transferred even when the transfer
    // fails, so a partial count is passed on.
    uint16_t count = 0;
    const SDevicePortRes::E result = TranslateIOError(
        m_control->controlTransfer(requestType, request, value, index, data, length, OrDefault(timeout), count));
    transferred = count;
    if (result == SDevicePortRes::SUCCESS) {
        // count, not length, bounds the dump, so a request that returns fewer bytes than the
        // buffer holds shows only those.
        Report(kModule, L"SUSBDevicePort::requestOnEndpointZero recieved: %ts...", SDumpText(data, count).text);
        Report(kModule, L"SUCCESS: SUSBDevicePort::requestOnEndpointZero");
    } else {
        Report(kModule, L"ERROR: SUSBDevicePort::requestOnEndpointZero");
    }
    return result;
}

bool SUSBDevicePort::close()
{
    if (!isOpened()) {
        Report(kModule, L"SUCCESS: SUSBDevicePort::close (already close)");
        return true;
    }
    // Closing is only freeing the objects, so there is no failure to report.
    destroyObjects();
    return true;
}

// A USB port has no IP address; each overload reports and returns false without touching its
// argument.
bool SUSBDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>&) const
{
    Report(kModule, L"NOT SUPPORTED: SUSBDevicePort::getLocalIpAddress");
    return false;
}

bool SUSBDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 4, 0>&) const
{
    Report(kModule, L"NOT SUPPORTED: SUSBDevicePort::getLocalIpAddress");
    return false;
}

bool SUSBDevicePort::getLocalIpAddress(Inner::THFString<wchar_t>&) const
{
    Report(kModule, L"NOT SUPPORTED: SUSBDevicePort::getLocalIpAddress");
    return false;
}

}  // namespace HalvernFramework::Common::USB
