#include "usb/backends.h"

#include <optional>
#include <string>

#include "posix/edge.h"

namespace tessel::platform::usb {

std::shared_ptr<Tree> DefaultTree()
{
    const std::optional<std::string> socketPath = ReadEnvironment("TESSEL_USB_SIM");
    if (socketPath && !socketPath->empty()) {
        // A simulator that cannot be reached gives a machine without USB
        // devices rather than the real ones.
        std::shared_ptr<Tree> remote = ConnectRemoteTree(*socketPath);
        return remote ? remote : std::make_shared<Tree>();
    }
    return LibusbTree();
}

}  // namespace tessel::platform::usb
