/*
 * Builds and maintains the in-memory USB device tree: controllers, hubs, devices and per-interface
 * children, each with a generated instance id, driver key and device-interface paths. Devices
 * enter through AddRootHub, AddHub and Plug, which read descriptors before taking the tree lock
 * and then attach a node under a free hub port. Unplug removes a whole subtree, fails its
 * in-flight transfers and tells its functions they were detached. The lookup maps nodes_, paths_
 * and scanPorts_ are kept in step with the nodes and keyed by canonical forms, so lookups ignore
 * case. Open, Close and the hold and error setters record per-node state under the same lock,
 * while Submit and Cancel route transfers to the node's UsbFunction outside that lock.
 */
#include "usb/tree.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "win/error.h"
#include "win/setupapi.h"
#include "win/usbioctl.h"
#include "win/usbprint.h"

namespace tessel::platform::usb {

namespace {

// Access and share bits with the CreateFileW values, used by the share-mode check below.
constexpr DWORD kGenericRead = 0x80000000u;
constexpr DWORD kGenericWrite = 0x40000000u;
constexpr DWORD kShareRead = 1;
constexpr DWORD kShareWrite = 2;

// Node numbers are unique in the process, so a node of a tree that has gone
// (or of another tree) is never mistaken for a present one.
std::atomic<DEVINST> g_nextInst{1};

std::wstring Widen(const std::string& text)
{
    // Widens each byte into one character, so only ASCII text converts faithfully, which covers
    // the formatted ids built here.
    return std::wstring(text.begin(), text.end());
}

std::wstring Format(const char* format, unsigned a, unsigned b = 0, unsigned c = 0)
{
    char buffer[128];
    // snprintf truncates any output longer than 127 characters.
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return Widen(buffer);
}

// The parent-id prefix part of generated instance ids: a stable hash of the parent.
unsigned Hash(const std::wstring& text, unsigned salt)
{
    // Xors in and multiplies for every character, seeded with the salt, then cuts the result to 28
    // bits so it prints as at most seven hex digits. Each caller passes its own salt (4, 5 or 6),
    // so the same parent text gives a different prefix for each use.
    unsigned h = 2166136261u ^ salt;
    for (wchar_t c : text)
        h = (h ^ static_cast<unsigned>(c)) * 16777619u;
    return h & 0x0FFFFFFFu;
}

WORD Word(const std::vector<BYTE>& d, size_t at)
{
    // Little-endian 16-bit field at offset at, or 0 when the descriptor is too short to hold it.
    return at + 1 < d.size() ? static_cast<WORD>(d[at] | (d[at + 1] << 8)) : 0;
}

// One interface descriptor (number, alternate setting, class) with the addresses of the bulk
// endpoints that follow it.
struct InterfaceDesc {
    BYTE number;
    BYTE alt;
    BYTE cls;
    std::vector<BYTE> endpoints;
};

std::vector<InterfaceDesc> ParseInterfaces(const std::vector<BYTE>& config)
{
    std::vector<InterfaceDesc> out;
    size_t at = 0;
    // Walks the configuration descriptor as a chain of descriptors, each starting with its length
    // and type. A length below 2, or one that runs past the end, stops the walk, so a malformed
    // tail is ignored rather than read out of bounds.
    while (at + 2 <= config.size()) {
        BYTE length = config[at];
        if (length < 2 || at + length > config.size())
            break;
        BYTE type = config[at + 1];
        if (type == USB_INTERFACE_DESCRIPTOR_TYPE && length >= 9) {
            // Interface descriptor offsets 2, 3 and 5 are bInterfaceNumber, bAlternateSetting and
            // bInterfaceClass.
            out.push_back({config[at + 2], config[at + 3], config[at + 5], {}});
        } else if (type == USB_ENDPOINT_DESCRIPTOR_TYPE && length >= 7 && !out.empty()) {
            // An endpoint belongs to the most recent interface. Only bulk endpoints are kept, by
            // their address (offset 2), with the direction bit left in.
            if ((config[at + 3] & USB_ENDPOINT_TYPE_MASK) == USB_ENDPOINT_TYPE_BULK)
                out.back().endpoints.push_back(config[at + 2]);
        }
        at += length;
    }
    return out;
}

bool ValidSerial(const std::wstring& serial)
{
    // A serial number becomes part of an instance id only when it has 1 to 126 characters, each
    // from 0x20 to 0x7F and none of them a comma; otherwise Attach falls back to a port-based id.
    if (serial.empty() || serial.size() > 126)
        return false;
    for (wchar_t c : serial) {
        if (c < 0x20 || c > 0x7F || c == L',')
            return false;
    }
    return true;
}

bool IsShareConflict(DWORD access, DWORD share, const DevNode::Open& other)
{
    // Checks sharing in both directions, as CreateFileW does: each existing open's share mode must
    // allow the new access, and the new share mode must allow each existing open's access. For
    // example, an existing open that shares read only blocks a later write open, and a new open
    // with share 0 fails if any read open exists.
    if ((access & kGenericRead) && !(other.share & kShareRead))
        return true;
    if ((access & kGenericWrite) && !(other.share & kShareWrite))
        return true;
    if ((other.access & kGenericRead) && !(share & kShareRead))
        return true;
    if ((other.access & kGenericWrite) && !(share & kShareWrite))
        return true;
    return false;
}

// Open id reserved for SetHold's synthetic open; real opens are numbered from 1 by nextOpen_, so
// they never collide with it.
constexpr uint64_t kHoldId = 0;

}  // namespace

std::wstring GuidText(const GUID& g)
{
    char buffer[64];
    // Prints the fields as 8-4-4-4-12 lower-case hex digits inside braces; the first two bytes of
    // Data4 form the fourth group.
    std::snprintf(buffer, sizeof buffer, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return Widen(buffer);
}

bool SameGuid(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && std::equal(a.Data4, a.Data4 + 8, b.Data4);
}

std::wstring CanonicalPath(const std::wstring& path)
{
    std::wstring out = path;
    for (wchar_t& c : out) {
        // Folds only ASCII capitals, so lookups ignore case for the ASCII characters that ids are
        // made of.
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    if (out.compare(0, 4, L"\\\\.\\") == 0)
        out[2] = L'?';
    return out;
}

Tree::Tree() = default;

Tree::~Tree() = default;

std::shared_ptr<DevNode> Tree::Lookup(NodeId id)
{
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : it->second;
}

std::wstring Tree::DriverKeyFor(const std::wstring& instanceId)
{
    // The same instance id always gets the same driver key, also after an unplug and re-plug; each
    // new id takes the next number, so the fourth new id gets the suffix \0003.
    auto it = driverKeys_.find(instanceId);
    if (it != driverKeys_.end())
        return it->second;
    std::wstring key = GuidText(GUID_DEVCLASS_USB) + Format("\\%04u", nextDriverKey_++);
    driverKeys_[instanceId] = key;
    return key;
}

void Tree::AddInterface(const std::shared_ptr<DevNode>& node, const GUID& guid)
{
    std::wstring path = L"\\\\?\\" + node->instanceId + L"#" + GuidText(guid);
    std::replace(path.begin() + 4, path.end(), L'\\', L'#');
    path = CanonicalPath(path);
    node->interfaces.emplace_back(guid, path);
    paths_[path] = node;
}

void Tree::AddScanPort(const std::shared_ptr<DevNode>& node)
{
    // Takes the lowest free number: with Usbscan0 and Usbscan2 registered, a new scanner gets
    // \\.\Usbscan1. Numbers that Unplug frees are reused.
    for (unsigned n = 0;; ++n) {
        std::wstring port = Format("\\\\.\\Usbscan%u", n);
        if (scanPorts_.count(CanonicalPath(port)))
            continue;
        node->scanPort = port;
        scanPorts_[CanonicalPath(port)] = node;
        return;
    }
}

void Tree::AddNode(const std::shared_ptr<DevNode>& node, const std::shared_ptr<DevNode>& parent)
{
    // Instance numbers come from a process-wide counter that starts at 1, so 0 never names a node,
    // and AddHub and Plug can use 0 to report failure.
    node->inst = g_nextInst++;
    node->parent = parent;
    if (parent)
        parent->children.push_back(node);
    nodes_[node->inst] = node;
}

NodeId Tree::AddRootHub(BYTE ports)
{
    std::lock_guard<std::mutex> guard(lock);
    // Each root hub gets its own controller node; n varies only the last field of the controller
    // id.
    unsigned n = rootHubs_++;
    auto controller = std::make_shared<DevNode>();
    controller->kind = NodeKind::Controller;
    controller->instanceId = Format("PCI\\VEN_8086&DEV_A36D&SUBSYS_00000000&REV_10\\3&11583659&0&%02X", 0xA0 + n);
    controller->service = L"USBXHCI";
    controller->description = L"USB xHCI Compliant Host Controller";
    AddNode(controller, nullptr);
    controllers_.push_back(controller);

    auto hub = std::make_shared<DevNode>();
    hub->kind = NodeKind::RootHub;
    // The root hub's id embeds a hash of its controller's id, so different controllers give
    // different root hub ids.
    hub->instanceId = Format("USB\\ROOT_HUB30\\4&%x&0&0", Hash(controller->instanceId, 4));
    hub->service = L"USBHUB3";
    hub->description = L"USB Root Hub (USB 3.0)";
    hub->hardwareIds = {L"USB\\ROOT_HUB30"};
    hub->driverKey = DriverKeyFor(hub->instanceId);
    // One empty slot per port; Attach fills slot port - 1.
    hub->ports.resize(ports);
    AddNode(hub, controller);
    AddInterface(hub, GUID_DEVINTERFACE_USB_HUB);
    return hub->inst;
}

// Static and called before the lock is taken, because reading the descriptors and the serial
// number talks to the device. The device descriptor is resized to the USB device descriptor size,
// which zero-pads a short one so the fixed offsets read by Attach and StringIndex give 0 instead
// of running past the end.
Tree::Attaching Tree::ReadDevice(std::shared_ptr<UsbFunction> device, bool isHub)
{
    Attaching a;
    a.deviceDescriptor = device->DeviceDescriptor();
    a.deviceDescriptor.resize(sizeof(USB_DEVICE_DESCRIPTOR));
    a.configDescriptor = device->ConfigurationDescriptor();
    // Hubs are attached without a serial number, so their instance id always takes the port-based
    // form.
    if (!isHub)
        a.serial = device->SerialNumber();
    a.device = std::move(device);
    return a;
}

std::shared_ptr<DevNode> Tree::Attach(const std::shared_ptr<DevNode>& hub, BYTE port, Attaching a, bool isHub,
                                      BYTE hubPorts)
{
    auto node = std::make_shared<DevNode>();
    std::shared_ptr<UsbFunction> device = a.device;
    node->port = port;
    node->address = nextAddress_++;
    node->function = device;
    node->deviceDescriptor = std::move(a.deviceDescriptor);
    node->configDescriptor = std::move(a.configDescriptor);
    const std::vector<BYTE>& d = node->deviceDescriptor;
    // USB device descriptor offsets 8, 10 and 12 hold the vendor id, product id and device
    // release, each little-endian.
    WORD vid = Word(d, 8);
    WORD pid = Word(d, 10);
    WORD rev = Word(d, 12);
    std::wstring vidPid = Format("USB\\VID_%04X&PID_%04X", vid, pid);
    // The port-based part, for example <hash of hub id>&0&3 for port 3, identifies the device by
    // where it is plugged in.
    std::wstring portId = Format("%x&0&%u", Hash(hub->instanceId, 5), port);

    const std::wstring& serial = a.serial;
    // A valid serial gives an id that follows the device across ports. When the serial is invalid,
    // or a present node already has that id (two devices with the same serial), the port-based
    // 5&... form is used instead.
    std::wstring instance = vidPid + L"\\" + (ValidSerial(serial) ? serial : L"5&" + portId);
    bool taken = std::any_of(nodes_.begin(), nodes_.end(),
                             [&](const auto& entry) { return entry.second->instanceId == instance; });
    if (taken)
        instance = vidPid + L"\\5&" + portId;
    node->instanceId = instance;
    node->hardwareIds = {vidPid + Format("&REV_%04X", rev), vidPid};
    // The location uses the hub's instance number as the hub number, for example
    // Port_#0002.Hub_#0007.
    node->location = Format("Port_#%04u.Hub_#%04u", port, static_cast<unsigned>(hub->inst));
    node->driverKey = DriverKeyFor(instance);
    AddNode(node, hub);
    // Callers have already checked that the port is in range and free.
    hub->ports[port - 1] = node;

    std::vector<InterfaceDesc> interfaces = ParseInterfaces(node->configDescriptor);
    // For a printing interface, the first bulk endpoint with the direction bit set becomes bulkIn
    // and the first without it becomes bulkOut; 0 means there is none.
    auto printingOf = [](const InterfaceDesc& i) {
        PrintingInfo info;
        info.interfaceNumber = i.number;
        info.altSetting = i.alt;
        for (BYTE ep : i.endpoints) {
            if ((ep & USB_ENDPOINT_DIRECTION_MASK) && !info.bulkIn)
                info.bulkIn = ep;
            if (!(ep & USB_ENDPOINT_DIRECTION_MASK) && !info.bulkOut)
                info.bulkOut = ep;
        }
        return info;
    };
    // Hubs get two interfaces and no class-specific handling; their interface descriptors are not
    // examined.
    if (isHub) {
        node->kind = NodeKind::Hub;
        node->service = L"USBHUB3";
        node->description = L"Generic USB Hub";
        node->ports.resize(hubPorts);
        AddInterface(node, GUID_DEVINTERFACE_USB_HUB);
        AddInterface(node, GUID_DEVINTERFACE_USB_DEVICE);
        return node;
    }
    // Alternate settings of one interface count once.
    std::vector<InterfaceDesc> firsts;
    for (const InterfaceDesc& i : interfaces) {
        if (std::none_of(firsts.begin(), firsts.end(), [&](const InterfaceDesc& f) { return f.number == i.number; }))
            firsts.push_back(i);
    }
    AddInterface(node, GUID_DEVINTERFACE_USB_DEVICE);
    // A device is composite only when it has more than one interface number and its bDeviceClass
    // (offset 4) is 0, which means each interface declares its own class. For example, a device
    // with interfaces 0 and 1 gets two children, MI_00 and MI_01.
    if (firsts.size() > 1 && d[4] == 0) {
        node->kind = NodeKind::Composite;
        node->service = L"usbccgp";
        node->description = L"USB Composite Device";
        // All children share one prefix hashed from the parent's instance id, and each child's id
        // ends with its interface number.
        unsigned prefix = Hash(node->instanceId, 6);
        for (const InterfaceDesc& i : firsts) {
            auto child = std::make_shared<DevNode>();
            child->kind = NodeKind::Child;
            // Children share the parent's UsbFunction, so transfers on a child reach the same
            // device; Unplug detaches that function only once, through the parent.
            child->function = device;
            child->instanceId = vidPid + Format("&MI_%02X\\6&%x&0&%04X", i.number, prefix, i.number);
            child->hardwareIds = {vidPid + Format("&REV_%04X&MI_%02X", rev, i.number),
                                  vidPid + Format("&MI_%02X", i.number)};
            child->driverKey = DriverKeyFor(child->instanceId);
            AddNode(child, node);
            if (i.cls == USB_DEVICE_CLASS_PRINTER) {
                child->service = L"usbprint";
                child->description = L"USB Printing Support";
                child->printing = printingOf(i);
                AddInterface(child, GUID_DEVINTERFACE_USBPRINT);
            } else if (i.cls == USB_DEVICE_CLASS_IMAGE) {
                child->service = L"usbscan";
                child->description = L"USB Scanner";
                AddScanPort(child);
            } else {
                child->description = L"USB Device";
            }
        }
    } else {
        node->kind = NodeKind::Device;
        // A single-function device is classified by its first interface only.
        if (!firsts.empty() && firsts[0].cls == USB_DEVICE_CLASS_PRINTER) {
            node->service = L"usbprint";
            node->description = L"USB Printing Support";
            node->printing = printingOf(firsts[0]);
            AddInterface(node, GUID_DEVINTERFACE_USBPRINT);
        } else if (!firsts.empty() && firsts[0].cls == USB_DEVICE_CLASS_IMAGE) {
            node->service = L"usbscan";
            node->description = L"USB Scanner";
            AddScanPort(node);
        } else {
            node->description = L"USB Device";
        }
    }
    return node;
}

NodeId Tree::AddHub(NodeId parentHub, BYTE port, BYTE ports, std::shared_ptr<UsbFunction> hubDevice)
{
    // A null device is rejected before any work; like a full or out-of-range port, it returns 0.
    if (!hubDevice)
        return 0;
    Attaching attaching = ReadDevice(std::move(hubDevice), true);
    std::lock_guard<std::mutex> guard(lock);
    std::shared_ptr<DevNode> hub = Lookup(parentHub);
    // Rechecked under the lock because the descriptor read above ran without it. The hub must
    // still exist and have ports, and port must be in 1..ports with nothing on it.
    if (!hub || hub->ports.empty() || port < 1 || port > hub->ports.size() || hub->ports[port - 1])
        return 0;
    return Attach(hub, port, std::move(attaching), true, ports)->inst;
}

NodeId Tree::Plug(NodeId hubId, BYTE port, std::shared_ptr<UsbFunction> device)
{
    if (!device)
        return 0;
    Attaching attaching = ReadDevice(std::move(device), false);
    std::lock_guard<std::mutex> guard(lock);
    std::shared_ptr<DevNode> hub = Lookup(hubId);
    if (!hub || hub->ports.empty() || port < 1 || port > hub->ports.size() || hub->ports[port - 1])
        return 0;
    return Attach(hub, port, std::move(attaching), false, 0)->inst;
}

void Tree::Collect(const std::shared_ptr<DevNode>& node, std::vector<std::shared_ptr<DevNode>>& out)
{
    out.push_back(node);
    // A hub is walked through its ports in ascending order, which skips empty ports and makes the
    // listing follow port numbers. Every other node (controller or composite) is walked through
    // its children. Hub nodes also hold their attached nodes as children, so walking both lists
    // would report those nodes twice.
    if (!node->ports.empty()) {
        for (const auto& device : node->ports) {
            if (device)
                Collect(device, out);
        }
        return;
    }
    for (const auto& child : node->children)
        Collect(child, out);
}

bool Tree::Unplug(NodeId id)
{
    std::vector<std::shared_ptr<DevNode>> gone;
    std::vector<std::shared_ptr<Transfer>> open;
    std::vector<std::shared_ptr<UsbFunction>> functions;
    {
        std::lock_guard<std::mutex> guard(lock);
        std::shared_ptr<DevNode> node = Lookup(id);
        std::shared_ptr<DevNode> hub = node ? node->parent.lock() : nullptr;
        // Port 0 marks nodes that are not on a hub port (controllers, root hubs and composite
        // children), and these cannot be unplugged on their own.
        if (!node || node->port == 0 || !hub)
            return false;
        // The node is detached from its hub before the subtree is collected; Collect still follows
        // the node's own ports and children.
        hub->ports[node->port - 1] = nullptr;
        auto& siblings = hub->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
        Collect(node, gone);
        for (const auto& n : gone) {
            // Handles that keep a node pointer see present == false and fail from now on, because
            // Open, Submit and PortDevice check it.
            n->present = false;
            nodes_.erase(n->inst);
            for (const auto& [guid, path] : n->interfaces)
                paths_.erase(path);
            if (!n->scanPort.empty())
                scanPorts_.erase(CanonicalPath(n->scanPort));
            for (const auto& weak : n->inflight) {
                if (auto transfer = weak.lock())
                    open.push_back(transfer);
            }
            n->inflight.clear();
            // Composite children share the parent's function, so each function is notified only
            // once.
            if (n->function && n->kind != NodeKind::Child)
                functions.push_back(n->function);
        }
    }
    // As on the original: what was in flight, and every later request on a
    // handle of the device, ends with ERROR_DEVICE_NOT_CONNECTED.
    for (const auto& transfer : open)
        transfer->Complete(ERROR_DEVICE_NOT_CONNECTED);
    // Detached runs after every in-flight transfer has been failed and outside the lock, so the
    // function and any completion handler can call back into the tree.
    for (const auto& function : functions)
        function->Detached();
    return true;
}

std::vector<std::shared_ptr<DevNode>> Tree::Nodes()
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::shared_ptr<DevNode>> out;
    // Controllers are the only roots and every present node hangs below them, so this lists the
    // whole tree; removed nodes were already unlinked from their hub.
    for (const auto& controller : controllers_)
        Collect(controller, out);
    return out;
}

std::shared_ptr<DevNode> Tree::Find(DEVINST inst)
{
    std::lock_guard<std::mutex> guard(lock);
    return Lookup(inst);
}

std::shared_ptr<DevNode> Tree::FindByPath(const std::wstring& path, GUID* interfaceClass)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = paths_.find(CanonicalPath(path));
    if (it == paths_.end())
        return nullptr;
    // Reports which interface class the matched path belongs to; interfaceClass may be null.
    for (const auto& [guid, p] : it->second->interfaces) {
        if (p == it->first && interfaceClass)
            *interfaceClass = guid;
    }
    return it->second;
}

std::shared_ptr<DevNode> Tree::FindScanner(const std::wstring& port)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = scanPorts_.find(CanonicalPath(port));
    return it == scanPorts_.end() ? nullptr : it->second;
}

std::shared_ptr<DevNode> Tree::PortDevice(const std::shared_ptr<DevNode>& hub, ULONG port, bool* validPort)
{
    std::lock_guard<std::mutex> guard(lock);
    *validPort = hub->present && port >= 1 && port <= hub->ports.size();
    return *validPort ? hub->ports[port - 1] : nullptr;
}

DWORD Tree::Open(const std::shared_ptr<DevNode>& node, DWORD access, DWORD share, uint64_t* id)
{
    std::lock_guard<std::mutex> guard(lock);
    // The failure is decided in this order: a removed node, then an injected open error, then a
    // share conflict. On success the open stays recorded until Close removes it by id.
    if (!node->present)
        return ERROR_FILE_NOT_FOUND;
    if (node->openError)
        return node->openError;
    for (const DevNode::Open& other : node->opens) {
        if (IsShareConflict(access, share, other))
            return ERROR_SHARING_VIOLATION;
    }
    *id = nextOpen_++;
    node->opens.push_back({access, share, *id});
    return ERROR_SUCCESS;
}

void Tree::Close(const std::shared_ptr<DevNode>& node, uint64_t id)
{
    std::lock_guard<std::mutex> guard(lock);
    auto& opens = node->opens;
    // An unknown id is ignored.
    opens.erase(std::remove_if(opens.begin(), opens.end(), [id](const DevNode::Open& o) { return o.id == id; }),
                opens.end());
}

void Tree::SetHold(NodeId id, bool hold, DWORD share)
{
    std::lock_guard<std::mutex> guard(lock);
    std::shared_ptr<DevNode> node = Lookup(id);
    if (!node)
        return;
    // A printer is held through its printing interface.
    for (const auto& child : node->children) {
        if (child->printing)
            node = child;
    }
    auto& opens = node->opens;
    // Any earlier hold is removed first, so holds never stack; with hold true, a read-write open
    // with the given share mode is added. For example, share 0 makes every later Open of the node
    // fail with ERROR_SHARING_VIOLATION.
    opens.erase(std::remove_if(opens.begin(), opens.end(), [](const DevNode::Open& o) { return o.id == kHoldId; }),
                opens.end());
    if (hold)
        opens.push_back({kGenericRead | kGenericWrite, share, kHoldId});
}

void Tree::SetOpenError(NodeId id, DWORD error)
{
    std::lock_guard<std::mutex> guard(lock);
    if (std::shared_ptr<DevNode> node = Lookup(id)) {
        // The error is copied to direct children, so a composite's interface children fail too;
        // grandchildren are left alone. Setting 0 clears it.
        node->openError = error;
        for (const auto& child : node->children)
            child->openError = error;
    }
}

void Tree::SetIoControlError(NodeId id, DWORD code, DWORD error)
{
    std::lock_guard<std::mutex> guard(lock);
    if (std::shared_ptr<DevNode> node = Lookup(id)) {
        // A per-control-code error, also copied to direct children; IoControlError returns
        // ERROR_SUCCESS for codes never set.
        node->ioctlErrors[code] = error;
        for (const auto& child : node->children)
            child->ioctlErrors[code] = error;
    }
}

DWORD Tree::IoControlError(const std::shared_ptr<DevNode>& node, DWORD code)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = node->ioctlErrors.find(code);
    return it == node->ioctlErrors.end() ? ERROR_SUCCESS : it->second;
}

bool Tree::Present(const std::shared_ptr<DevNode>& node)
{
    std::lock_guard<std::mutex> guard(lock);
    return node->present;
}

void Tree::Submit(const std::shared_ptr<DevNode>& node, const std::shared_ptr<Transfer>& transfer)
{
    std::shared_ptr<UsbFunction> function;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (node->present) {
            function = node->function;
            auto& inflight = node->inflight;
            // Completed or destroyed transfers are dropped from the list on each submit, so the
            // list keeps only transfers that are still pending, plus the new one.
            inflight.erase(std::remove_if(inflight.begin(), inflight.end(),
                                          [](const std::weak_ptr<Transfer>& w) {
                                              auto t = w.lock();
                                              return !t || t->IsCompleted();
                                          }),
                           inflight.end());
            inflight.push_back(transfer);
        }
    }
    // The device is called outside the tree lock, because it may complete the transfer at once and
    // run its handler.
    if (function)
        function->Submit(transfer);
    else
        transfer->Complete(ERROR_DEVICE_NOT_CONNECTED);
}

void Tree::Cancel(const std::shared_ptr<DevNode>& node, const std::shared_ptr<Transfer>& transfer)
{
    // A finished transfer needs nothing. A node without a function aborts the transfer itself.
    if (transfer->IsCompleted())
        return;
    std::shared_ptr<UsbFunction> function = node->function;
    if (function)
        function->Cancel(transfer);
    else
        transfer->Complete(ERROR_OPERATION_ABORTED);
}

}  // namespace tessel::platform::usb
