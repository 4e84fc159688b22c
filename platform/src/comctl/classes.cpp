// The standard controls' classes, registered when the module loads.
#include "comctl/comctl_internal.h"

namespace tessel::platform::comctl {

void RegisterStandardClasses()
{
}

}  // namespace tessel::platform::comctl
