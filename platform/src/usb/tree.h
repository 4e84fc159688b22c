// The layer's USB device tree: device nodes with their instance ids, driver
// keys, device interfaces and the USB data behind them. Filled by a Bus (the
// simulated tree, the remote simulator, the libusb scan); read by the
// SetupAPI- and configuration-manager-shaped calls and by the device files.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tessel/usbbus.h"
#include "win/cfgmgr.h"

namespace tessel::platform::usb {

enum class NodeKind { Controller, RootHub, Hub, Device, Composite, Child };

// The printing interface a node carries.
struct PrintingInfo {
    BYTE interfaceNumber = 0;
    BYTE altSetting = 0;
    BYTE bulkOut = 0;
    BYTE bulkIn = 0;
};

struct DevNode {
    DEVINST inst = 0;
    NodeKind kind = NodeKind::Device;
    std::wstring instanceId;
    std::wstring driverKey;
    std::wstring service;
    std::wstring description;
    std::wstring location;
    std::vector<std::wstring> hardwareIds;
    std::weak_ptr<DevNode> parent;
    std::vector<std::shared_ptr<DevNode>> children;
    std::vector<std::pair<GUID, std::wstring>> interfaces;  // interface class, device path

    // Hubs: the device on each port (null when the port is free).
    std::vector<std::shared_ptr<DevNode>> ports;

    // Nodes on a port (devices and external hubs) and their interface children.
    BYTE port = 0;
    USHORT address = 0;
    std::shared_ptr<UsbFunction> function;
    std::vector<BYTE> deviceDescriptor;
    std::vector<BYTE> configDescriptor;
    std::optional<PrintingInfo> printing;
    // The port of a still-image interface ("\\.\Usbscan<n>"), else empty.
    std::wstring scanPort;

    // Guarded by the tree's lock.
    bool present = true;
    struct Open {
        DWORD access;
        DWORD share;
        uint64_t id;
    };
    std::vector<Open> opens;
    DWORD openError = 0;
    std::map<DWORD, DWORD> ioctlErrors;
    std::vector<std::weak_ptr<Transfer>> inflight;
};

class Tree {
public:
    Tree();
    ~Tree();

    NodeId AddRootHub(BYTE ports);
    NodeId AddHub(NodeId parentHub, BYTE port, BYTE ports, std::shared_ptr<UsbFunction> hubDevice);
    NodeId Plug(NodeId hub, BYTE port, std::shared_ptr<UsbFunction> device);
    bool Unplug(NodeId node);

    // Present nodes, parents before children, ports in ascending order.
    std::vector<std::shared_ptr<DevNode>> Nodes();
    std::shared_ptr<DevNode> Find(DEVINST inst);
    // The node whose interface has this device path (case-insensitive;
    // "\\.\" is taken for "\\?\").
    std::shared_ptr<DevNode> FindByPath(const std::wstring& path, GUID* interfaceClass);
    // The node whose still-image port this is (case-insensitive).
    std::shared_ptr<DevNode> FindScanner(const std::wstring& port);
    // A hub's port: the node there, or null.
    std::shared_ptr<DevNode> PortDevice(const std::shared_ptr<DevNode>& hub, ULONG port, bool* validPort);

    // Opening: records the open (share modes as CreateFileW checks them) or
    // returns the Windows error.
    DWORD Open(const std::shared_ptr<DevNode>& node, DWORD access, DWORD share, uint64_t* id);
    void Close(const std::shared_ptr<DevNode>& node, uint64_t id);
    void SetHold(NodeId node, bool hold, DWORD share);
    void SetOpenError(NodeId node, DWORD error);
    void SetIoControlError(NodeId node, DWORD code, DWORD error);
    DWORD IoControlError(const std::shared_ptr<DevNode>& node, DWORD code);
    bool Present(const std::shared_ptr<DevNode>& node);

    // Sends a transfer to the device behind node; a node that has left the
    // tree fails it with ERROR_DEVICE_NOT_CONNECTED (a device that comes back
    // is a new node: handles of the old one stay dead).
    void Submit(const std::shared_ptr<DevNode>& node, const std::shared_ptr<Transfer>& transfer);
    void Cancel(const std::shared_ptr<DevNode>& node, const std::shared_ptr<Transfer>& transfer);

    // Run before each device listing (the libusb backend rescans there).
    std::function<void()> refresher;

    std::mutex lock;

private:
    std::shared_ptr<DevNode> Lookup(NodeId id);  // with the lock held
    struct Attaching {
        std::shared_ptr<UsbFunction> device;
        std::vector<BYTE> deviceDescriptor;
        std::vector<BYTE> configDescriptor;
        std::wstring serial;
    };
    static Attaching ReadDevice(std::shared_ptr<UsbFunction> device, bool isHub);
    std::shared_ptr<DevNode> Attach(const std::shared_ptr<DevNode>& hub, BYTE port, Attaching device, bool isHub,
                                    BYTE hubPorts);
    void AddNode(const std::shared_ptr<DevNode>& node, const std::shared_ptr<DevNode>& parent);
    void Collect(const std::shared_ptr<DevNode>& node, std::vector<std::shared_ptr<DevNode>>& out);
    std::wstring DriverKeyFor(const std::wstring& instanceId);
    void AddInterface(const std::shared_ptr<DevNode>& node, const GUID& guid);
    void AddScanPort(const std::shared_ptr<DevNode>& node);

    std::vector<std::shared_ptr<DevNode>> controllers_;
    std::map<DEVINST, std::shared_ptr<DevNode>> nodes_;
    std::map<std::wstring, std::shared_ptr<DevNode>> paths_;
    std::map<std::wstring, std::shared_ptr<DevNode>> scanPorts_;  // canonical port to node
    std::map<std::wstring, std::wstring> driverKeys_;             // kept per instance id across re-plugs
    unsigned nextDriverKey_ = 0;
    unsigned rootHubs_ = 0;
    USHORT nextAddress_ = 1;
    uint64_t nextOpen_ = 1;
};

// The process's current tree: the installed bus, else the default backend.
std::shared_ptr<Tree> CurrentTree();

// Canonical form of a device path for lookups.
std::wstring CanonicalPath(const std::wstring& path);
std::wstring GuidText(const GUID& guid);  // "{xxxxxxxx-...}", lower case
bool SameGuid(const GUID& a, const GUID& b);

}  // namespace tessel::platform::usb
