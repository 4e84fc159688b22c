// The still-image interfaces of the tree, for the still-image service.
#include "tessel/usbbus.h"
#include "usb/tree.h"
#include "win/event.h"
#include "win/handle.h"
#include "win/usbioctl.h"
#include "win/wait.h"

namespace tessel::platform::usb {

namespace {

// How long a device may take to answer a string request.
constexpr DWORD kStringTimeoutMs = 5000;
// Language id sent as wIndex in each string descriptor request.
constexpr WORD kStiLanguageEnglishUs = 0x0409;

// String descriptor index of the device descriptor at offset at; 0 when none.
BYTE StringIndex(const std::shared_ptr<DevNode>& node, size_t at)
{
    // A node without its own device descriptor, such as a composite child, borrows its parent's,
    // so offsets 14 and 15 still find the manufacturer and product indexes.
    const std::vector<BYTE>* d = &node->deviceDescriptor;
    std::shared_ptr<DevNode> parent = node->parent.lock();
    if (d->empty() && parent)
        d = &parent->deviceDescriptor;
    return at < d->size() ? (*d)[at] : 0;
}

std::wstring ReadString(const std::shared_ptr<Tree>& tree, const std::shared_ptr<DevNode>& node, BYTE index)
{
    if (index == 0)
        return {};
    auto transfer =
        Transfer::Control({0x80, USB_REQUEST_GET_DESCRIPTOR,
                           static_cast<WORD>((USB_STRING_DESCRIPTOR_TYPE << 8) | index), kStiLanguageEnglishUs, 255});
    // Manual-reset event set by the completion handler; the handler is installed before Submit, so
    // even an immediate completion signals it.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!done)
        return {};
    transfer->SetHandler([done](Transfer&) { SetEvent(done); });
    tree->Submit(node, transfer);
    if (WaitForSingleObject(done, kStringTimeoutMs) != WAIT_OBJECT_0) {
        // After a timeout the transfer is cancelled and the wait goes on, so the handler has fired
        // before the event is closed.
        tree->Cancel(node, transfer);
        WaitForSingleObject(done, INFINITE);  // a cancelled transfer is answered at once
    }
    CloseHandle(done);
    if (transfer->Error() != ERROR_SUCCESS)
        return {};
    const std::vector<BYTE>& s = transfer->InData();
    std::wstring text;
    // Byte 0 of a string descriptor is its length and the UTF-16LE text starts at byte 2; for
    // example, a length of 6 gives two characters, taken from bytes 2-3 and 4-5.
    for (size_t at = 2; at + 1 < s.size() && at + 1 < s[0]; at += 2)
        text += static_cast<wchar_t>(s[at] | (s[at + 1] << 8));
    return text;
}

}  // namespace

std::vector<StillImageDevice> StillImageDevices()
{
    std::shared_ptr<Tree> tree = CurrentTree();
    if (tree->refresher)
        tree->refresher();
    std::vector<StillImageDevice> devices;
    for (const std::shared_ptr<DevNode>& node : tree->Nodes()) {
        // Only nodes that were given a still-image port are listed: single-interface scanners and
        // the scanner children of composites.
        if (node->scanPort.empty())
            continue;
        StillImageDevice device;
        device.portName = node->scanPort;
        // Offsets 14 and 15 of the USB device descriptor hold the manufacturer and product string
        // indexes; a zero index yields an empty name without any request.
        device.manufacturer = ReadString(tree, node, StringIndex(node, 14));
        device.product = ReadString(tree, node, StringIndex(node, 15));
        devices.push_back(std::move(device));
    }
    return devices;
}

}  // namespace tessel::platform::usb
