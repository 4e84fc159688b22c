#include "scout/framework/Cmn/Common/SFrameworkVariant.h"

namespace HalvernFramework::Inner {

// The device-list service's copy, unless the library links a definition of
// its own (the settings dialog's, in configdeck/), which takes precedence.
__attribute__((weak)) extern const SFrameworkVariant g_frameworkVariant = SFrameworkVariant::ScoutDlg;

}  // namespace HalvernFramework::Inner
