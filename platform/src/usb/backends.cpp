#include "backends.h"

namespace tessel::platform::usb {

std::shared_ptr<Tree> DefaultTree()
{
    return std::make_shared<Tree>();
}

}  // namespace tessel::platform::usb
