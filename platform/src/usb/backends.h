// The trees a process gets when no bus is installed.
#pragma once

#include <memory>

#include "tree.h"

namespace tessel::platform::usb {

// The printer simulator named by TESSEL_USB_SIM, else the real devices.
std::shared_ptr<Tree> DefaultTree();

}  // namespace tessel::platform::usb
