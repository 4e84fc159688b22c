// The import tables of the project's modules (win/imagehlp.h). Each module
// the build makes carries a record (platform/record/module_record.cpp) with
// its resources, when it has any, and one slot for each function listed
// here, grouped by the system module that exports it. The record registers
// itself when the module loads; the layer then binds every slot to the
// function its system module exports, when that module is loaded, and gives
// the module its import directory.
//
// Calls of these functions in the module go through its slots
// (IMPORTED_API, win/export.h), so rewriting a slot, as the original's
// import patching does, redirects that module's calls and no other's.
#pragma once

#include <cstdint>

#include "win/dialog.h"
#include "win/gdi.h"
#include "win/imagehlp.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/scrollbar.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"

// X(name) for each patchable function of the module, in slot order.
// clang-format off
#define TESSEL_KERNEL32_IMPORTS(X) \
    X(LoadLibraryA) \
    X(LoadLibraryW) \
    X(LoadLibraryExA) \
    X(LoadLibraryExW) \
    X(GetProcAddress) \
    X(GetModuleHandleA) \
    X(CreateThread)
#define TESSEL_USER32_IMPORTS(X) \
    X(GetSysColor) \
    X(GetSysColorBrush) \
    X(FillRect) \
    X(DrawEdge) \
    X(DrawFrameControl) \
    X(GetSystemMetrics) \
    X(SystemParametersInfoW) \
    X(RegisterClassA) \
    X(RegisterClassW) \
    X(SetScrollInfo) \
    X(GetScrollInfo) \
    X(SetScrollPos) \
    X(EnableScrollBar) \
    X(AdjustWindowRectEx) \
    X(DefWindowProcA) \
    X(DefWindowProcW) \
    X(DefFrameProcA) \
    X(DefFrameProcW) \
    X(DefMDIChildProcA) \
    X(DefMDIChildProcW) \
    X(CallWindowProcA) \
    X(CallWindowProcW) \
    X(DefDlgProcA) \
    X(DefDlgProcW) \
    X(TrackPopupMenu) \
    X(TrackPopupMenuEx) \
    X(DrawMenuBar)
// clang-format on
#define TESSEL_GDI32_IMPORTS(X) X(DeleteObject)

namespace tessel::platform {

// One system module's part of a module's import table.
struct ImportedModule {
    const char* name;              // "USER32.DLL", inside the module's image
    void** slots;                  // count slots, then a zero one
    const char* const* functions;  // the exported name each slot is bound to
    uint32_t count;
};

struct ModuleRecord {
    // The descriptors the layer fills: room for one per imported module and
    // the empty one after them. Null in the layer's system modules.
    IMAGE_IMPORT_DESCRIPTOR* descriptors;
    const ImportedModule* modules;
    uint32_t moduleCount;
    // Every slot of the record lies in [slotsBegin, slotsEnd).
    void* slotsBegin;
    void* slotsEnd;
    // The module's resource container (tessel/rescontainer.h), null when it
    // has none.
    const unsigned char* resources;
    size_t resourcesSize;
};

}  // namespace tessel::platform

// Called by the record's constructor and destructor in the loading module.
extern "C" PLATFORM_API void tessel_RegisterModuleRecord(tessel::platform::ModuleRecord* record);
extern "C" PLATFORM_API void tessel_UnregisterModuleRecord(tessel::platform::ModuleRecord* record);
