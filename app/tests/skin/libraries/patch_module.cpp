// A module for the toolkit's patching tests, built twice (SkinPatchModuleA
// and SkinPatchModuleB) so that a test has one module loaded before the
// skin and one loaded after it. It reads its own import table: each name
// used as a value is the module's slot, and its calls go through it.
#include <cstring>

#include "win/gdi.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/scrollbar.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"

#define SKIN_PATCH_EXPORT extern "C" __attribute__((visibility("default")))

// The value of this module's import slot of a patchable function, null for
// a name the table below does not list.
SKIN_PATCH_EXPORT void* SkinPatchSlot(const char* function)
{
    const struct {
        const char* name;
        void* value;
    } slots[] = {
        {"LoadLibraryW", reinterpret_cast<void*>(LoadLibraryW)},
        {"GetSysColor", reinterpret_cast<void*>(GetSysColor)},
        {"GetSysColorBrush", reinterpret_cast<void*>(GetSysColorBrush)},
        {"GetSystemMetrics", reinterpret_cast<void*>(GetSystemMetrics)},
        {"DefWindowProcW", reinterpret_cast<void*>(DefWindowProcW)},
        {"DeleteObject", reinterpret_cast<void*>(DeleteObject)},
        {"TrackPopupMenu", reinterpret_cast<void*>(TrackPopupMenu)},
        {"SetScrollInfo", reinterpret_cast<void*>(SetScrollInfo)},
    };
    for (const auto& slot : slots) {
        if (std::strcmp(slot.name, function) == 0)
            return slot.value;
    }
    return nullptr;
}

// A system colour as this module's code asks for it.
SKIN_PATCH_EXPORT DWORD SkinPatchSysColor(int index)
{
    return GetSysColor(index);
}
