// printer-sim's USB side: the simulated printers on a USB tree served over a
// Unix socket, for processes started with TESSEL_USB_SIM naming it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/model/PrinterModel.h"
#include "sim/model/PrinterUsbFace.h"
#include "tessel/usbremote.h"

namespace tessel::sim {

class UsbService {
public:
    // Plugs one USB face per model into the ports of one root hub.
    bool Start(const std::string& socketPath, const std::vector<std::shared_ptr<PrinterModel>>& models,
               const PrinterUsbFace::Options& options);

    const std::vector<std::shared_ptr<PrinterUsbFace>>& Faces() const { return m_faces; }

private:
    tessel::platform::usb::BusServer m_server;
    std::vector<std::shared_ptr<PrinterUsbFace>> m_faces;
};

}  // namespace tessel::sim
