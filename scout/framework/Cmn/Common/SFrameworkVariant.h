#pragma once

namespace HalvernFramework::Inner {

// The two libraries that carry the framework differ in a few places: the
// settings dialog's copy starts no mDNS core and logs without function names.
// The framework defines the device-list service's variant as a default; the
// settings dialog defines its own in a small source file (configdeck/).
enum class SFrameworkVariant { ScoutDlg, ConfigDeck };

extern const SFrameworkVariant g_frameworkVariant;

}  // namespace HalvernFramework::Inner
