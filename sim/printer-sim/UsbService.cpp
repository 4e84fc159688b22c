#include "sim/printer-sim/UsbService.h"

#include <algorithm>

namespace tessel::sim {

bool UsbService::Start(const std::string& socketPath, const std::vector<std::shared_ptr<PrinterModel>>& models,
                       const PrinterUsbFace::Options& options)
{
    if (!m_server.Listen(socketPath))
        return false;
    BYTE ports = static_cast<BYTE>(std::clamp<size_t>(models.size(), 4, 127));
    tessel::platform::usb::NodeId root = m_server.AddRootHub(ports);
    BYTE port = 1;
    for (const auto& model : models) {
        auto face = std::make_shared<PrinterUsbFace>(model, options);
        if (!m_server.Plug(root, port++, face))
            return false;
        m_faces.push_back(face);
    }
    return true;
}

}  // namespace tessel::sim
