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

#ifdef SKIN_PATCH_TWIN
// The third build (SkinPatchModuleTwin) gives itself an import table as
// other linkers write them, in place of the one the build made: the user
// module under two descriptors of different spelling, and GetSysColor in
// two thunks of the first one and once in the second.
#include "tessel/imports.h"

namespace {

struct SkinTwinSlots {
    void* first[3];   // GetSysColor, GetSysColor, end
    void* second[2];  // GetSysColor, end
} g_skinTwinSlots;

const char g_skinTwinFirstName[] = "User32.dll";
const char g_skinTwinSecondName[] = "USER32.DLL";
const char* const g_skinTwinFirstFunctions[] = {"GetSysColor", "GetSysColor"};
const char* const g_skinTwinSecondFunctions[] = {"GetSysColor"};

const tessel::platform::ImportedModule g_skinTwinModules[] = {
    {g_skinTwinFirstName, g_skinTwinSlots.first, g_skinTwinFirstFunctions, 2},
    {g_skinTwinSecondName, g_skinTwinSlots.second, g_skinTwinSecondFunctions, 1},
};
IMAGE_IMPORT_DESCRIPTOR g_skinTwinDescriptors[3];
tessel::platform::ModuleRecord g_skinTwinRecord = {g_skinTwinDescriptors, g_skinTwinModules, 2, &g_skinTwinSlots,
                                                   &g_skinTwinSlots + 1,  nullptr,           0};

// After the build's record, which this one replaces.
__attribute__((constructor(102))) void SkinTwinRegister()
{
    tessel_RegisterModuleRecord(&g_skinTwinRecord);
}

__attribute__((destructor(102))) void SkinTwinUnregister()
{
    tessel_UnregisterModuleRecord(&g_skinTwinRecord);
}

}  // namespace

// The three thunks in table order.
SKIN_PATCH_EXPORT void SkinPatchTwinThunks(void* thunks[3])
{
    thunks[0] = g_skinTwinSlots.first[0];
    thunks[1] = g_skinTwinSlots.first[1];
    thunks[2] = g_skinTwinSlots.second[0];
}
#endif
