// printer-sim's USB side: the simulated printers on a USB tree served over a
// Unix socket, for processes started with TESSEL_USB_SIM naming it. A
// printer that restarts leaves its port and comes back to it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/model/PrinterModel.h"
#include "sim/model/PrinterUsbFace.h"
#include "tessel/usbremote.h"

namespace tessel::sim {

class UsbService {
public:
    // Plugs one USB face per model into the ports of one root hub; each face
    // keeps up to keepBytes of what it receives.
    bool Start(const std::string& socketPath, const std::vector<std::shared_ptr<PrinterModel>>& models,
               const PrinterUsbFace::Options& options, size_t keepBytes);

    const std::vector<std::shared_ptr<PrinterUsbFace>>& Faces() const { return m_faces; }

private:
    void SetPresent(size_t printer, bool present);

    tessel::platform::usb::BusServer m_server;
    tessel::platform::usb::NodeId m_root = 0;
    std::mutex m_lock;
    std::vector<std::shared_ptr<PrinterUsbFace>> m_faces;
    std::vector<tessel::platform::usb::NodeId> m_nodes;  // 0 while the printer is away
};

}  // namespace tessel::sim
