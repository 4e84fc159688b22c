// The machine's USB tree as the layer's USB calls see it (win/setupapi.h,
// win/cfgmgr.h, the hub and printer device paths), and the devices on it.
// A device is a UsbFunction: its descriptors, read once when it is attached,
// and the transfers it answers. Three kinds of device fill the tree: simulated
// devices in the process (tests), devices of a printer simulator reached over
// a Unix socket (TESSEL_USB_SIM), and real devices through libusb.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/types.h"

namespace tessel::platform::usb {

struct SetupPacket {
    BYTE requestType = 0;
    BYTE request = 0;
    WORD value = 0;
    WORD index = 0;
    WORD length = 0;
};

enum class TransferType { Control, BulkOut, BulkIn };

// One request to a device. The host side makes it and sets its handler; the
// device side answers it exactly once, from any thread; later answers are
// ignored. Errors are Windows error numbers (0: success).
class PLATFORM_API Transfer {
public:
    using Handler = std::function<void(Transfer&)>;

    static std::shared_ptr<Transfer> Control(const SetupPacket& setup, std::vector<BYTE> outData = {});
    static std::shared_ptr<Transfer> BulkOut(BYTE endpoint, std::vector<BYTE> data);
    static std::shared_ptr<Transfer> BulkIn(BYTE endpoint, DWORD length);

    TransferType Type() const { return type_; }
    BYTE Endpoint() const { return endpoint_; }
    const SetupPacket& Setup() const { return setup_; }
    bool IsIn() const;
    // Host-to-device bytes (bulk OUT, or a control request's data stage).
    const std::vector<BYTE>& OutData() const { return out_; }
    // Room for device-to-host bytes.
    DWORD InLength() const { return inLength_; }

    // Device side. IN data beyond InLength is dropped (the host asked for no
    // more). An OUT transfer counts all of its bytes unless told otherwise.
    bool Complete(DWORD error, std::vector<BYTE> inData = {});
    bool CompleteOut(DWORD error, DWORD count);
    bool IsCompleted() const;

    // Host side. The handler runs once, on the completing thread, or at once
    // when the transfer has already completed.
    void SetHandler(Handler handler);
    DWORD Error() const;
    DWORD Count() const;
    const std::vector<BYTE>& InData() const;  // valid once completed

private:
    Transfer(TransferType type, BYTE endpoint, const SetupPacket& setup, std::vector<BYTE> out, DWORD inLength);
    bool Finish(DWORD error, std::vector<BYTE> inData, DWORD count);

    TransferType type_;
    BYTE endpoint_;
    SetupPacket setup_;
    std::vector<BYTE> out_;
    DWORD inLength_;
    mutable std::mutex lock_;
    bool completed_ = false;
    DWORD error_ = 0;
    DWORD count_ = 0;
    std::vector<BYTE> in_;
    Handler handler_;
};

class PLATFORM_API UsbFunction {
public:
    virtual ~UsbFunction();
    // Read when the device is attached: the 18-byte device descriptor and the
    // whole active configuration descriptor (interfaces and endpoints).
    virtual std::vector<BYTE> DeviceDescriptor() = 0;
    virtual std::vector<BYTE> ConfigurationDescriptor() = 0;
    // The serial number text that names the device; the default asks for the
    // iSerialNumber string and takes it only when the device answers at once.
    virtual std::wstring SerialNumber();
    // Answers now or later.
    virtual void Submit(const std::shared_ptr<Transfer>& transfer) = 0;
    // The host gives a transfer up: the device answers it now, with
    // ERROR_OPERATION_ABORTED or with what it had just ready. One already
    // answered stays as it is.
    virtual void Cancel(const std::shared_ptr<Transfer>& transfer);
    // The device has left the tree; transfers still open were failed already.
    virtual void Detached();
};

// Node ids name hubs and attached devices; they are the nodes' DEVINST values.
using NodeId = DWORD;

class Tree;

// A USB tree that its owner builds: root hubs, external hubs on ports, and
// devices plugged and unplugged. Tests install one with InstallBus.
class PLATFORM_API Bus {
public:
    Bus();
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    NodeId AddRootHub(BYTE ports);
    // An external hub on a port of a hub; 0 when the port is taken or unknown.
    NodeId AddHub(NodeId parentHub, BYTE port, BYTE ports, WORD vendorId = 0x05E3, WORD productId = 0x0610);
    // Attaches a device to a port; 0 when the port is taken or unknown.
    NodeId Plug(NodeId hub, BYTE port, std::shared_ptr<UsbFunction> device);
    // Removes a device or an external hub with everything below it. Open
    // handles stay, dead: pending transfers and all later I/O on them end with
    // ERROR_DEVICE_NOT_CONNECTED, also after the device is plugged again.
    bool Unplug(NodeId node);

    // Another process holds the node open with this share mode (0: exclusively).
    void Hold(NodeId node, DWORD shareMode = 0);
    void Release(NodeId node);
    // CreateFileW of the node's path fails with error (0 clears).
    void FailOpen(NodeId node, DWORD error);
    // DeviceIoControl with code on the node's handles fails with error (0 clears).
    void FailIoControl(NodeId node, DWORD code, DWORD error);

    // The device path of a hub's interface, or of a device's printing
    // interface (empty when it has none).
    std::wstring InterfacePath(NodeId node) const;
    std::wstring InstanceId(NodeId node) const;
    std::wstring DriverKey(NodeId node) const;

    std::shared_ptr<Tree> GetTree() const { return tree_; }

private:
    std::shared_ptr<Tree> tree_;
};

// A still-image interface (USB class 6) of the tree, as the still-image
// service lists it. Such an interface gets the port "\\.\Usbscan<n>", n the
// lowest number no other present interface holds, which CreateFileW opens
// for the scanner driver's I/O controls (win/usbscan.h).
struct StillImageDevice {
    std::wstring portName;
    // The device's string descriptors; empty when it has none or does not answer.
    std::wstring manufacturer;
    std::wstring product;
};

// The still-image interfaces of the process's USB tree, in tree order.
PLATFORM_API std::vector<StillImageDevice> StillImageDevices();

// Makes bus the process's USB tree; null goes back to the default (the
// simulator named by TESSEL_USB_SIM, else the real devices).
PLATFORM_API void InstallBus(std::shared_ptr<Bus> bus);

}  // namespace tessel::platform::usb
