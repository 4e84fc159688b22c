#pragma once

namespace HalvernFramework::Inner {

// The two libraries that carry the framework differ in a few places: the
// settings dialog's copy starts no mDNS core and logs without function names.
// Each library defines the constant in a small source file of its own.
enum class SFrameworkVariant { ScoutDlg, ConfigDeck };

extern const SFrameworkVariant g_frameworkVariant;

}  // namespace HalvernFramework::Inner
