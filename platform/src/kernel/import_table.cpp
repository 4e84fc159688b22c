// The registered module records: binding their import slots, their import
// directories, and the protection of the slots.
#include <dlfcn.h>

#include <map>
#include <mutex>

#include "kernel/module_internal.h"
#include "tessel/imports.h"
#include "win/error.h"
#include "win/imagehlp.h"
#include "win/virtualmem.h"

namespace tessel::platform {

namespace {

struct Registered {
    ModuleRecord* record = nullptr;
    // The value is only recorded. VirtualProtect stores a new value here and VirtualQuery reports
    // it, but nothing here changes the protection of the memory itself.
    DWORD protect = PAGE_READONLY;  // of the record's slots
};

struct RecordTable {
    std::mutex lock;
    std::map<uintptr_t, Registered> modules;  // by module base
};

RecordTable& Records()
{
    static RecordTable* table = new RecordTable;  // modules unregister from static destructors
    return *table;
}

DWORD Rva(const void* address, uintptr_t base)
{
    // Unsigned subtraction truncated to 32 bits. The address must be at or above base and within 4
    // GiB of it for the result to be an offset.
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(address) - base);
}

// Binds each slot to the export of its system module, when that module is
// loaded, and lists the modules with bound slots in the directory.
void Bind(ModuleRecord* record, uintptr_t base)
{
    // Counts the descriptors written, so skipped modules leave no gap in the directory.
    uint32_t used = 0;
    for (uint32_t m = 0; m < record->moduleCount; ++m) {
        const ImportedModule& imported = record->modules[m];
        void* library = detail::LoadedSystemLibrary(imported.name);
        if (!library)
            continue;
        bool any = false;
        for (uint32_t i = 0; i < imported.count; ++i) {
            imported.slots[i] = dlsym(library, imported.functions[i]);
            any = any || imported.slots[i];
        }
        // Each slot array needs count + 1 entries; the extra entry is zeroed as the terminator.
        imported.slots[imported.count] = nullptr;
        if (!any)
            continue;
        // descriptors needs moduleCount + 1 entries. With three modules where the second is not
        // loaded, entries 0 and 1 are filled and entry 2 becomes the zero terminator.
        IMAGE_IMPORT_DESCRIPTOR& descriptor = record->descriptors[used++];
        descriptor = IMAGE_IMPORT_DESCRIPTOR{};
        descriptor.Name = Rva(imported.name, base);
        descriptor.FirstThunk = Rva(imported.slots, base);
    }
    record->descriptors[used] = IMAGE_IMPORT_DESCRIPTOR{};
}

// The registered module whose slots the range [address, address + size)
// touches; null when none.
Registered* SlotsTouching(RecordTable& table, uintptr_t address, size_t size, uintptr_t* base)
{
    for (auto& [moduleBase, registered] : table.modules) {
        ModuleRecord* record = registered.record;
        auto begin = reinterpret_cast<uintptr_t>(record->slotsBegin);
        auto end = reinterpret_cast<uintptr_t>(record->slotsEnd);
        // Half-open overlap test that treats a zero size as one byte; an empty slot range never
        // matches. With slots 0x1000 to 0x1040, address 0x0FFC with size 8 reaches 0x1004 and
        // matches, while address 0x1040 does not.
        if (begin < end && address < end && address + (size ? size : 1) > begin) {
            *base = moduleBase;
            return &registered;
        }
    }
    return nullptr;
}

}  // namespace

}  // namespace tessel::platform

using namespace tessel::platform;

void tessel_RegisterModuleRecord(ModuleRecord* record)
{
    detail::LoadedObject object;
    if (!record || !detail::ObjectContaining(record, &object))
        return;
    if (record->descriptors)
        Bind(record, object.base);
    if (record->resources)
        detail::RegisterModuleResources(object.base, record->resources, record->resourcesSize);
    RecordTable& table = Records();
    std::lock_guard<std::mutex> guard(table.lock);
    // Binding and resources are done before the lock is taken. Registering the same base again
    // replaces the entry and resets the recorded protection to PAGE_READONLY.
    table.modules[object.base] = Registered{record, PAGE_READONLY};
}

void tessel_UnregisterModuleRecord(ModuleRecord* record)
{
    RecordTable& table = Records();
    std::lock_guard<std::mutex> guard(table.lock);
    // Searched by record pointer rather than by base; an unknown record leaves the table
    // unchanged.
    for (auto it = table.modules.begin(); it != table.modules.end(); ++it) {
        if (it->second.record == record) {
            if (record->resources)
                detail::ForgetModuleResources(it->first);
            table.modules.erase(it);
            return;
        }
    }
}

PVOID ImageDirectoryEntryToData(PVOID base, BOOLEAN, USHORT directoryEntry, PULONG size)
{
    if (size)
        *size = 0;
    RecordTable& table = Records();
    std::lock_guard<std::mutex> guard(table.lock);
    // base must equal the registered module base exactly; an address elsewhere inside the module
    // is not found.
    auto it = table.modules.find(reinterpret_cast<uintptr_t>(base));
    if (it == table.modules.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (directoryEntry != IMAGE_DIRECTORY_ENTRY_IMPORT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    IMAGE_IMPORT_DESCRIPTOR* descriptors = it->second.record->descriptors;
    if (!descriptors || descriptors[0].Name == 0) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    ULONG count = 0;
    // The size counts the zero terminator: two bound modules give 3 *
    // sizeof(IMAGE_IMPORT_DESCRIPTOR).
    while (descriptors[count].Name != 0)
        ++count;
    if (size)
        *size = (count + 1) * sizeof(IMAGE_IMPORT_DESCRIPTOR);
    return descriptors;
}

SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION buffer, SIZE_T length)
{
    if (!buffer || length < sizeof(MEMORY_BASIC_INFORMATION)) {
        SetLastError(ERROR_BAD_LENGTH);
        return 0;
    }
    RecordTable& table = Records();
    std::lock_guard<std::mutex> guard(table.lock);
    uintptr_t base = 0;
    // Only addresses inside a registered slot range get an answer, and the region reported is the
    // whole slot range whatever address inside it was asked for.
    Registered* registered = SlotsTouching(table, reinterpret_cast<uintptr_t>(address), 1, &base);
    if (!registered) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return 0;
    }
    ModuleRecord* record = registered->record;
    *buffer = MEMORY_BASIC_INFORMATION{};
    buffer->BaseAddress = record->slotsBegin;
    buffer->AllocationBase = reinterpret_cast<PVOID>(base);
    // AllocationProtect stays PAGE_READONLY, while Protect follows the last VirtualProtect.
    buffer->AllocationProtect = PAGE_READONLY;
    buffer->RegionSize =
        static_cast<SIZE_T>(static_cast<char*>(record->slotsEnd) - static_cast<char*>(record->slotsBegin));
    buffer->State = MEM_COMMIT;
    buffer->Protect = registered->protect;
    buffer->Type = MEM_IMAGE;
    return sizeof(MEMORY_BASIC_INFORMATION);
}

BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, PDWORD oldProtect)
{
    if (!oldProtect) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    RecordTable& table = Records();
    std::lock_guard<std::mutex> guard(table.lock);
    uintptr_t base = 0;
    // Any range overlapping a slot range counts, even one that extends past it; the first module
    // in base order wins.
    Registered* registered = SlotsTouching(table, reinterpret_cast<uintptr_t>(address), size, &base);
    if (!registered) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    *oldProtect = registered->protect;
    registered->protect = newProtect;
    return TRUE;
}
