// The USB scanner driver on a still-image port: the device's identity.
#include <cstring>

#include "usb/devicefile.h"
#include "win/error.h"
#include "win/usbscan.h"

namespace tessel::platform::usb {

namespace {

// Language id placed in every returned descriptor.
constexpr USHORT kLanguageEnglishUs = 0x0409;

// Reads a little-endian 16-bit value at an offset, or 0 when the descriptor is too short: at 8
// needs at least 10 bytes.
WORD Word(const std::vector<BYTE>& d, size_t at)
{
    return at + 1 < d.size() ? static_cast<WORD>(d[at] | (d[at + 1] << 8)) : 0;
}

class ScannerFile : public DeviceFile {
public:
    using DeviceFile::DeviceFile;

    // Checks run in a fixed order: injected error, presence, control code, buffer size, null
    // buffer. Each failure completes through Immediate with zero bytes, and only the device
    // descriptor request is served.
    BOOL IoControl(DWORD code, const void*, DWORD, void* out, DWORD outSize, DWORD* returned,
                   OVERLAPPED* overlapped) override
    {
        if (DWORD injected = InjectedError(code))
            return Immediate(injected, 0, overlapped, returned);
        if (!tree_->Present(node_))
            return Immediate(ERROR_DEVICE_NOT_CONNECTED, 0, overlapped, returned);
        if (code != IOCTL_GET_DEVICE_DESCRIPTOR)
            return Immediate(ERROR_INVALID_FUNCTION, 0, overlapped, returned);
        if (outSize < sizeof(DEVICE_DESCRIPTOR))
            return Immediate(ERROR_INSUFFICIENT_BUFFER, 0, overlapped, returned);
        if (!out)
            return Immediate(ERROR_NOACCESS, 0, overlapped, returned);
        // The descriptor read when the device was attached; an interface of a
        // composite device has it on its parent.
        const std::vector<BYTE>* d = &node_->deviceDescriptor;
        std::shared_ptr<DevNode> parent = node_->parent.lock();
        if (d->empty() && parent)
            d = &parent->deviceDescriptor;
        // Offsets 8, 10 and 12 of a USB device descriptor hold idVendor, idProduct and bcdDevice.
        DEVICE_DESCRIPTOR descriptor{Word(*d, 8), Word(*d, 10), Word(*d, 12), kLanguageEnglishUs};
        std::memcpy(out, &descriptor, sizeof descriptor);
        return Immediate(ERROR_SUCCESS, sizeof descriptor, overlapped, returned);
    }
};

}  // namespace

std::shared_ptr<FileObject> OpenScanner(std::shared_ptr<Tree> tree, std::shared_ptr<DevNode> node, uint64_t openId,
                                        DWORD access, DWORD flags)
{
    return std::make_shared<ScannerFile>(std::move(tree), std::move(node), openId, access, flags);
}

}  // namespace tessel::platform::usb
