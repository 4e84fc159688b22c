/*
 * Names the framework variant this library is built as: ConfigDeck.
 */
#include "scout/framework/Cmn/Common/SFrameworkVariant.h"

namespace HalvernFramework::Inner {

const SFrameworkVariant g_frameworkVariant = SFrameworkVariant::ConfigDeck;

}  // namespace HalvernFramework::Inner
