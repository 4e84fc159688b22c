// The hub driver's I/O controls on a hub's device path.
#include <algorithm>
#include <cstring>

#include "tessel/fileobject.h"
#include "usb/devicefile.h"
#include "win/error.h"
#include "win/usbioctl.h"

namespace tessel::platform::usb {

namespace {

// The hub driver gives a device this long to answer a descriptor request.
constexpr DWORD kDescriptorTimeoutMs = 5000;

// Answers the hub's I/O controls from the node data the tree holds. Only a descriptor request goes
// out to a device, through Run; every other code is answered at once through Immediate.
class HubFile : public DeviceFile {
public:
    using DeviceFile::DeviceFile;

    // An error a test injected for the code wins over everything, even over a hub that has left
    // the tree. A hub that is no longer present then fails every code the same way, before the
    // code is looked at.
    BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                   OVERLAPPED* overlapped) override
    {
        if (DWORD injected = InjectedError(code))
            return Immediate(injected, 0, overlapped, returned);
        if (!tree_->Present(node_))
            return Immediate(ERROR_DEVICE_NOT_CONNECTED, 0, overlapped, returned);  // as for any device that has gone
        switch (code) {
        case IOCTL_USB_GET_NODE_INFORMATION:
            return NodeInformation(out, outSize, returned, overlapped);
        case IOCTL_USB_GET_NODE_CONNECTION_INFORMATION:
        case IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX:
            // Both connection-information codes share one builder. The flag changes only the Speed
            // byte of the answer.
            return ConnectionInformation(code == IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX, in, inSize, out, outSize,
                                         returned, overlapped);
        case IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION:
            return Descriptor(in, inSize, out, outSize, returned, overlapped);
        case IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME:
        case IOCTL_USB_GET_NODE_CONNECTION_NAME:
            return ConnectionName(code == IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME, in, inSize, out, outSize,
                                  returned, overlapped);
        default:
            // Any other code is refused with nothing written to the output.
            return Immediate(ERROR_INVALID_FUNCTION, 0, overlapped, returned);
        }
    }

private:
    BOOL NodeInformation(void* out, DWORD outSize, DWORD* returned, OVERLAPPED* overlapped)
    {
        // There is no partial answer: a buffer short of the whole structure gets
        // ERROR_INSUFFICIENT_BUFFER and a count of 0.
        if (!out || outSize < sizeof(USB_NODE_INFORMATION))
            return Immediate(ERROR_INSUFFICIENT_BUFFER, 0, overlapped, returned);
        USB_NODE_INFORMATION info{};
        info.NodeType = UsbHub;
        USB_HUB_DESCRIPTOR& hub = info.u.HubInformation.HubDescriptor;
        hub.bDescriptorLength = 9;
        hub.bDescriptorType = USB_HUB_DESCRIPTOR_TYPE;
        hub.bNumberOfPorts = static_cast<UCHAR>(node_->ports.size());
        hub.wHubCharacteristics = 0x0009;  // individual power switching and over-current protection
        hub.bPowerOnToPowerGood = 50;
        // True only when the node's kind is Hub; every other kind reports false.
        info.u.HubInformation.HubIsBusPowered = node_->kind == NodeKind::Hub;
        std::memcpy(out, &info, sizeof info);
        return Immediate(ERROR_SUCCESS, sizeof info, overlapped, returned);
    }

    // The port named by the first 32-bit field of the input, once both
    // buffers have been found large enough (outNeed bytes of output).
    std::shared_ptr<DevNode> PortOf(const void* in, DWORD inSize, const void* out, DWORD outSize, DWORD outNeed,
                                    ULONG* port, DWORD* error)
    {
        *error = ERROR_SUCCESS;
        // Sizes are checked before the port, so a bad port number with short buffers reports
        // ERROR_INSUFFICIENT_BUFFER, not ERROR_INVALID_PARAMETER.
        if (!in || inSize < sizeof(ULONG) || !out || outSize < outNeed) {
            *error = ERROR_INSUFFICIENT_BUFFER;
            return nullptr;
        }
        std::memcpy(port, in, sizeof(ULONG));
        bool valid = false;
        // An out-of-range port clears valid. A valid port with nothing plugged in returns null
        // with no error, and each caller decides what an empty port means.
        std::shared_ptr<DevNode> device = tree_->PortDevice(node_, *port, &valid);
        if (!valid)
            *error = ERROR_INVALID_PARAMETER;
        return device;
    }

    BOOL ConnectionInformation(bool ex, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                               OVERLAPPED* overlapped)
    {
        // Both the older and the EX code need room for the EX structure, because one layout serves
        // both.
        constexpr DWORD fixed = sizeof(USB_NODE_CONNECTION_INFORMATION_EX);
        ULONG port = 0;
        DWORD error;
        std::shared_ptr<DevNode> device = PortOf(in, inSize, out, outSize, fixed, &port, &error);
        if (error)
            return Immediate(error, 0, overlapped, returned);

        std::vector<BYTE> answer(fixed);
        auto* info = reinterpret_cast<USB_NODE_CONNECTION_INFORMATION_EX*>(answer.data());
        info->ConnectionIndex = port;
        // An empty port answers only the fixed part, with this status and no pipes.
        info->ConnectionStatus = NoDeviceConnected;
        if (device) {
            std::memcpy(&info->DeviceDescriptor, device->deviceDescriptor.data(), sizeof(USB_DEVICE_DESCRIPTOR));
            info->CurrentConfigurationValue = 1;
            // The older form has LowSpeed in this byte.
            info->Speed = ex ? static_cast<UCHAR>(UsbHighSpeed) : 0;
            info->DeviceIsHub = device->kind == NodeKind::Hub;
            info->DeviceAddress = device->address;
            info->ConnectionStatus = DeviceConnected;
            std::vector<USB_PIPE_INFO> pipes = Pipes(device->configDescriptor);
            // The count covers every endpoint found, even those that do not fit. For example, with
            // room for one USB_PIPE_INFO and three endpoints, NumberOfOpenPipes is 3 but only one
            // entry is appended.
            info->NumberOfOpenPipes = static_cast<ULONG>(pipes.size());
            // PortOf has already made sure that outSize is at least fixed, so this subtraction
            // cannot wrap.
            size_t room = (outSize - fixed) / sizeof(USB_PIPE_INFO);
            for (size_t i = 0; i < pipes.size() && i < room; ++i) {
                const BYTE* bytes = reinterpret_cast<const BYTE*>(&pipes[i]);
                answer.insert(answer.end(), bytes, bytes + sizeof(USB_PIPE_INFO));
            }
        }
        std::memcpy(out, answer.data(), answer.size());
        return Immediate(ERROR_SUCCESS, static_cast<DWORD>(answer.size()), overlapped, returned);
    }

    // Walks the configuration bytes by each descriptor's own length byte. Only endpoint
    // descriptors of 7 or more bytes that lie wholly inside become pipes. For 9 bytes of
    // configuration, 9 of interface and 7 of endpoint, the walk visits 0, 9 and 18 and yields one
    // pipe.
    static std::vector<USB_PIPE_INFO> Pipes(const std::vector<BYTE>& config)
    {
        std::vector<USB_PIPE_INFO> pipes;
        // A length byte below 2 ends the walk, since a length of 0 would never advance.
        for (size_t at = 0; at + 2 <= config.size() && config[at] >= 2;) {
            if (config[at + 1] == USB_ENDPOINT_DESCRIPTOR_TYPE && config[at] >= 7 && at + 7 <= config.size()) {
                USB_PIPE_INFO pipe{};
                std::memcpy(&pipe.EndpointDescriptor, &config[at], sizeof(USB_ENDPOINT_DESCRIPTOR));
                pipes.push_back(pipe);
            }
            at += config[at];
        }
        return pipes;
    }

    BOOL Descriptor(const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned, OVERLAPPED* overlapped)
    {
        constexpr DWORD header = sizeof(USB_DESCRIPTOR_REQUEST);
        ULONG port = 0;
        DWORD error;
        // An input shorter than the request header is passed on as empty, so PortOf reports
        // ERROR_INSUFFICIENT_BUFFER. The output must also hold at least the header.
        std::shared_ptr<DevNode> device = PortOf(in, inSize < header ? 0 : inSize, out, outSize, header, &port, &error);
        if (error)
            return Immediate(error, 0, overlapped, returned);
        // Unlike connection information, a descriptor request to an empty port is an error.
        if (!device)
            return Immediate(ERROR_DEVICE_NOT_CONNECTED, 0, overlapped, returned);
        USB_DESCRIPTOR_REQUEST request;
        std::memcpy(&request, in, header);
        // The hub driver always sends a standard device-to-device GET_DESCRIPTOR.
        WORD length = static_cast<WORD>(std::min<DWORD>(request.SetupPacket.wLength, outSize - header));
        // Only wValue and wIndex come from the caller. The request type and request code in the
        // caller's setup packet are not used.
        SetupPacket setup{0x80, USB_REQUEST_GET_DESCRIPTOR, request.SetupPacket.wValue, request.SetupPacket.wIndex,
                          length};
        BYTE* target = static_cast<BYTE*>(out);
        // The transfer goes to the port's device, not to the hub. A handle opened without
        // overlapping waits at most kDescriptorTimeoutMs.
        return Run(
            Transfer::Control(setup), overlapped, returned,
            [target, request](Transfer& t, DWORD& count) {
                // The request, captured by value, is written back in front of the data. The count
                // is the header plus the bytes the device returned.
                std::memcpy(target, &request, header);
                const std::vector<BYTE>& data = t.InData();
                std::memcpy(target + header, data.data(), data.size());
                count = static_cast<DWORD>(header + data.size());
                return static_cast<DWORD>(ERROR_SUCCESS);
            },
            kDescriptorTimeoutMs, device);
    }

    BOOL ConnectionName(bool driverKey, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                        OVERLAPPED* overlapped)
    {
        // Both name codes are answered in the driver-key layout.
        constexpr DWORD fixed = sizeof(USB_NODE_CONNECTION_DRIVERKEY_NAME);
        ULONG port = 0;
        DWORD error;
        std::shared_ptr<DevNode> device = PortOf(in, inSize, out, outSize, fixed, &port, &error);
        if (error)
            return Immediate(error, 0, overlapped, returned);
        if (!device)
            return Immediate(ERROR_DEVICE_NOT_CONNECTED, 0, overlapped, returned);
        std::wstring name;
        if (driverKey) {
            name = device->driverKey;
        } else if (device->kind == NodeKind::Hub && !device->interfaces.empty()) {
            // Only a hub plugged into the port has a connection name: its first interface path.
            // Any other device gets an empty name.
            name = device->interfaces.front().second.substr(4);  // without "\\?\"
        }
        auto* answer = static_cast<USB_NODE_CONNECTION_DRIVERKEY_NAME*>(out);
        // For example, a 10-character name needs the offset of DriverKeyName (8) plus 11 WCHARs of
        // 2 bytes, which is 30 bytes.
        DWORD actual = static_cast<DWORD>(offsetof(USB_NODE_CONNECTION_DRIVERKEY_NAME, DriverKeyName) +
                                          (name.size() + 1) * sizeof(WCHAR));
        answer->ConnectionIndex = port;
        answer->ActualLength = actual;
        // A short buffer still succeeds, holding ActualLength and an empty name, so the caller can
        // ask again with that size.
        if (outSize < actual) {
            // Too small: only the size needed comes back.
            answer->DriverKeyName[0] = 0;
            return Immediate(ERROR_SUCCESS, fixed, overlapped, returned);
        }
        std::memcpy(answer->DriverKeyName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        return Immediate(ERROR_SUCCESS, actual, overlapped, returned);
    }
};

}  // namespace

std::shared_ptr<FileObject> OpenHub(std::shared_ptr<Tree> tree, std::shared_ptr<DevNode> node, uint64_t openId,
                                    DWORD access, DWORD flags)
{
    // HubFile takes DeviceFile's constructor as it is.
    return std::make_shared<HubFile>(std::move(tree), std::move(node), openId, access, flags);
}

}  // namespace tessel::platform::usb
