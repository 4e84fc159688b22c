/*
 * Puts every PrinterModel on a simulated USB tree served by a BusServer. Start listens on the
 * socket, adds one root hub and plugs one PrinterUsbFace per model into port index+1, keeping
 * faces and node ids in parallel vectors at the same index. Each model's update machine reports
 * presence changes through a callback into SetPresent, which unplugs the node or plugs the same
 * face back into the same port under m_lock.
 */
#include "sim/printer-sim/UsbService.h"

#include <algorithm>

#include "sim/model/PrinterUpdate.h"

namespace tessel::sim {

bool UsbService::Start(const std::string& socketPath, const std::vector<std::shared_ptr<PrinterModel>>& models,
                       const PrinterUsbFace::Options& options, size_t keepBytes)
{
    if (!m_server.Listen(socketPath))
        return false;
    // The hub has at least 4 and at most 127 ports: 1 model gives 4 ports, 200 models would give
    // 127.
    BYTE ports = static_cast<BYTE>(std::clamp<size_t>(models.size(), 4, 127));
    m_root = m_server.AddRootHub(ports);
    for (const auto& model : models) {
        auto face = std::make_shared<PrinterUsbFace>(model, options);
        face->SetReceiveLimit(keepBytes);
        const size_t index = m_faces.size();
        // Ports count from 1, so printer index 0 sits on port 1 and index 2 on port 3.
        const tessel::platform::usb::NodeId node = m_server.Plug(m_root, static_cast<BYTE>(index + 1), face);
        if (!node)
            return false;
        m_faces.push_back(face);
        m_nodes.push_back(node);
        if (const std::shared_ptr<PrinterUpdate> update = model->Update())
            update->OnPresence([this, index](bool present) { SetPresent(index, present); });
    }
    return true;
}

void UsbService::SetPresent(size_t printer, bool present)
{
    std::lock_guard<std::mutex> guard(m_lock);
    tessel::platform::usb::NodeId& node = m_nodes[printer];
    // A node id of 0 marks a printer that is away, so a repeated report of the same presence
    // changes nothing.
    if (!present && node) {
        m_server.Unplug(node);
        node = 0;
    } else if (present && !node) {
        node = m_server.Plug(m_root, static_cast<BYTE>(printer + 1), m_faces[printer]);
    }
}

}  // namespace tessel::sim
