// The trees a process gets when no bus is installed.
#pragma once

#include <memory>
#include <string>

#include "usb/tree.h"

namespace tessel::platform::usb {

// The printer simulator named by TESSEL_USB_SIM, else the real devices.
std::shared_ptr<Tree> DefaultTree();

// The tree served by a BusServer on the socket; null when it cannot be reached.
std::shared_ptr<Tree> ConnectRemoteTree(const std::string& socketPath);

// The real devices through libusb; an empty tree when libusb cannot start.
std::shared_ptr<Tree> LibusbTree();

}  // namespace tessel::platform::usb
