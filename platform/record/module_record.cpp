// The module record that every module of the project carries (one copy
// compiled into each library and program, see tessel_module_record): its
// import table, registered with the platform layer when the module loads.
#include <type_traits>

#include "tessel/imports.h"

// The module's resource container, when the build gave it one
// (tessel_module_record ... RESOURCES): defined by the source tools/rescomp
// writes, absent otherwise.
extern "C" {
__attribute__((weak, visibility("hidden"))) extern const unsigned char tessel_ModuleResources[];
__attribute__((weak, visibility("hidden"))) extern const size_t tessel_ModuleResourcesSize;
}

namespace {

using tessel::platform::ImportedModule;
using tessel::platform::ModuleRecord;

#ifndef TESSEL_SYSTEM_MODULE

#define TESSEL_SLOT(name) std::remove_reference_t<decltype(::name)> name;
#define TESSEL_SLOT_NAME(name) #name,
#define TESSEL_COUNT(name) +1

// The import address tables, one after the other. Zero until the record is
// registered; registration runs before the module's other constructors.
struct Slots {
    struct {
        TESSEL_KERNEL32_IMPORTS(TESSEL_SLOT)
        void* end;
    } kernel;
    struct {
        TESSEL_USER32_IMPORTS(TESSEL_SLOT)
        void* end;
    } user;
    struct {
        TESSEL_GDI32_IMPORTS(TESSEL_SLOT)
        void* end;
    } gdi;
} slots;

const char* const kernelFunctions[] = {TESSEL_KERNEL32_IMPORTS(TESSEL_SLOT_NAME)};
const char* const userFunctions[] = {TESSEL_USER32_IMPORTS(TESSEL_SLOT_NAME)};
const char* const gdiFunctions[] = {TESSEL_GDI32_IMPORTS(TESSEL_SLOT_NAME)};

const ImportedModule modules[] = {
    {"KERNEL32.DLL", reinterpret_cast<void**>(&slots.kernel), kernelFunctions, 0 TESSEL_KERNEL32_IMPORTS(TESSEL_COUNT)},
    {"USER32.DLL", reinterpret_cast<void**>(&slots.user), userFunctions, 0 TESSEL_USER32_IMPORTS(TESSEL_COUNT)},
    {"GDI32.DLL", reinterpret_cast<void**>(&slots.gdi), gdiFunctions, 0 TESSEL_GDI32_IMPORTS(TESSEL_COUNT)},
};
constexpr uint32_t kModuleCount = sizeof(modules) / sizeof(modules[0]);

IMAGE_IMPORT_DESCRIPTOR descriptors[kModuleCount + 1];

ModuleRecord record = {descriptors, modules, kModuleCount, &slots, &slots + 1, nullptr, 0};

#else

ModuleRecord record = {nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0};

#endif

__attribute__((constructor(101))) void RegisterRecord()
{
    if (tessel_ModuleResources && &tessel_ModuleResourcesSize) {
        record.resources = tessel_ModuleResources;
        record.resourcesSize = tessel_ModuleResourcesSize;
    }
    tessel_RegisterModuleRecord(&record);
}

__attribute__((destructor(101))) void UnregisterRecord()
{
    tessel_UnregisterModuleRecord(&record);
}

}  // namespace

#ifndef TESSEL_SYSTEM_MODULE

// The names the layer's headers give the slots (IMPORTED_API).
#define TESSEL_KERNEL32_SLOT(name) decltype(::name) name = slots.kernel.name;
#define TESSEL_USER32_SLOT(name) decltype(::name) name = slots.user.name;
#define TESSEL_GDI32_SLOT(name) decltype(::name) name = slots.gdi.name;
TESSEL_KERNEL32_IMPORTS(TESSEL_KERNEL32_SLOT)
TESSEL_USER32_IMPORTS(TESSEL_USER32_SLOT)
TESSEL_GDI32_IMPORTS(TESSEL_GDI32_SLOT)

#endif
