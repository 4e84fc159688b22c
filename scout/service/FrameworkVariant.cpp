#include "scout/framework/Cmn/Common/SFrameworkVariant.h"

namespace HalvernFramework::Inner {

// Selects the ScoutDlg variant of the framework for this program.
const SFrameworkVariant g_frameworkVariant = SFrameworkVariant::ScoutDlg;

}  // namespace HalvernFramework::Inner
