// Serving USB devices to other processes: the printer simulator builds its
// tree here, and a process started with TESSEL_USB_SIM naming the same Unix
// socket sees that tree as its machine's USB tree (tessel/usbbus.h), with every
// transfer carried to the device in the simulator and back.
#pragma once

#include <memory>
#include <string>

#include "tessel/usbbus.h"

namespace tessel::platform::usb {

class PLATFORM_API BusServer {
public:
    BusServer();
    ~BusServer();
    BusServer(const BusServer&) = delete;
    BusServer& operator=(const BusServer&) = delete;

    // Listens on the socket path (an old socket file there is replaced).
    bool Listen(const std::string& socketPath);
    void Stop();

    // The tree, as in Bus; clients see each change at once.
    NodeId AddRootHub(BYTE ports);
    NodeId AddHub(NodeId parentHub, BYTE port, BYTE ports, WORD vendorId = 0x05E3, WORD productId = 0x0610);
    NodeId Plug(NodeId hub, BYTE port, std::shared_ptr<UsbFunction> device);
    bool Unplug(NodeId node);

    size_t ClientCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessel::platform::usb
