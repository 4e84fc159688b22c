/*
 * Lets a test build a simulated USB device tree and have the platform's USB calls see it instead
 * of the default one. A Bus owns its own Tree and mostly forwards to it: root hubs, hubs, plugged
 * devices, held nodes and injected open and I/O-control errors. InstallBus sets one process-wide
 * bus, and CurrentTree hands out the tree every other module reads. With no bus installed, that
 * tree is one built from DefaultTree, made at most once and then kept.
 */
#include <cstdlib>

#include "tessel/usbsimdevice.h"
#include "usb/backends.h"
#include "usb/tree.h"
#include "win/usbioctl.h"
#include "win/usbprint.h"

namespace tessel::platform::usb {

namespace {

struct Current {
    std::mutex lock;
    std::shared_ptr<Bus> installed;
    std::shared_ptr<Tree> fallback;
};

Current& State()
{
    static Current* state = new Current;  // outlives static destructors of other modules
    return *state;
}

}  // namespace

// Each bus starts with an empty tree of its own, so nodes exist only once AddRootHub, AddHub or
// Plug has run.
Bus::Bus() : tree_(std::make_shared<Tree>())
{
}

Bus::~Bus() = default;

NodeId Bus::AddRootHub(BYTE ports)
{
    return tree_->AddRootHub(ports);
}

NodeId Bus::AddHub(NodeId parentHub, BYTE port, BYTE ports, WORD vendorId, WORD productId)
{
    // The hub is a simulated device whose device class and only interface are both the hub class,
    // with one endpoint; the tree then places it on the parent hub's port with the given port
    // count.
    auto hub = std::make_shared<SimDevice>();
    hub->SetIds(vendorId, productId, 0x0100);
    hub->SetDeviceClass(USB_DEVICE_CLASS_HUB);
    hub->SetStrings(L"", L"USB2.0 Hub", L"");
    SimDevice::Interface hubInterface;
    hubInterface.interfaceClass = USB_DEVICE_CLASS_HUB;
    hubInterface.endpoints = {0x81};
    hub->SetInterfaces({hubInterface});
    return tree_->AddHub(parentHub, port, ports, hub);
}

NodeId Bus::Plug(NodeId hub, BYTE port, std::shared_ptr<UsbFunction> device)
{
    return tree_->Plug(hub, port, std::move(device));
}

bool Bus::Unplug(NodeId node)
{
    return tree_->Unplug(node);
}

void Bus::Hold(NodeId node, DWORD shareMode)
{
    // Hold and Release set the same flag on the node; Release always passes a share mode of 0.
    tree_->SetHold(node, true, shareMode);
}

void Bus::Release(NodeId node)
{
    tree_->SetHold(node, false, 0);
}

void Bus::FailOpen(NodeId node, DWORD error)
{
    tree_->SetOpenError(node, error);
}

void Bus::FailIoControl(NodeId node, DWORD code, DWORD error)
{
    // Errors are kept per node and per control code, so one code can fail while the node's other
    // codes still succeed.
    tree_->SetIoControlError(node, code, error);
}

std::wstring Bus::InterfacePath(NodeId id) const
{
    std::shared_ptr<DevNode> node = tree_->Find(id);
    if (!node)
        return {};
    // The node is looked up first, and the tree's lock is held only while its ports, interfaces
    // and children are read.
    std::lock_guard<std::mutex> guard(tree_->lock);
    auto pathOf = [](const DevNode& n, const GUID& guid) -> std::wstring {
        for (const auto& [g, path] : n.interfaces) {
            if (SameGuid(g, guid))
                return path;
        }
        return {};
    };
    // The path is chosen by kind: a node with ports answers with its hub interface, a printing
    // node with its printer interface, and any other node with the printer interface of its first
    // printing child. When none of these match, the result is empty.
    if (!node->ports.empty())
        return pathOf(*node, GUID_DEVINTERFACE_USB_HUB);
    if (node->printing)
        return pathOf(*node, GUID_DEVINTERFACE_USBPRINT);
    for (const auto& child : node->children) {
        if (child->printing)
            return pathOf(*child, GUID_DEVINTERFACE_USBPRINT);
    }
    return {};
}

std::wstring Bus::InstanceId(NodeId id) const
{
    std::shared_ptr<DevNode> node = tree_->Find(id);
    return node ? node->instanceId : std::wstring();
}

std::wstring Bus::DriverKey(NodeId id) const
{
    std::shared_ptr<DevNode> node = tree_->Find(id);
    return node ? node->driverKey : std::wstring();
}

void InstallBus(std::shared_ptr<Bus> bus)
{
    Current& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Passing null uninstalls the bus, so CurrentTree falls back to the default tree again.
    state.installed = std::move(bus);
}

std::shared_ptr<Tree> CurrentTree()
{
    Current& state = State();
    std::shared_ptr<Tree> tree;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        // An installed bus wins on every call. The fallback is kept even while a bus is installed,
        // so uninstalling returns the same fallback tree rather than a new one.
        if (state.installed)
            return state.installed->GetTree();
        if (!state.fallback)
            state.fallback = DefaultTree();
        tree = state.fallback;
    }
    return tree;
}

}  // namespace tessel::platform::usb
