/*
 * Finds the import descriptor of a named module in a loaded module's import table and overwrites
 * the first address slot that holds the old value with the new one. The slot's memory is made
 * writable just for the write, then its old protection is put back. It returns false when there is
 * no import table, no slot holds the old value, or the memory cannot be queried or made writable.
 */
#include "testing/import_rewrite.h"

#include <strings.h>

#include "win/imagehlp.h"
#include "win/virtualmem.h"

bool RewriteImport(HMODULE module, const char* systemModule, void* oldValue, void* newValue)
{
    ULONG size = 0;
    auto* descriptor = static_cast<IMAGE_IMPORT_DESCRIPTOR*>(
        ImageDirectoryEntryToData(module, TRUE, IMAGE_DIRECTORY_ENTRY_IMPORT, &size));
    if (!descriptor)
        return false;
    auto* base = reinterpret_cast<BYTE*>(module);
    // The descriptor array ends at an entry whose Name is zero. When the first descriptor with a
    // matching name has no match, any later descriptor with the same name is searched too.
    for (; descriptor->Name; ++descriptor) {
        if (strcasecmp(reinterpret_cast<const char*>(base + descriptor->Name), systemModule) != 0)
            continue;
        for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk); slot->u1.Function;
             ++slot) {
            if (slot->u1.Function != reinterpret_cast<ULONGLONG>(oldValue))
                continue;
            MEMORY_BASIC_INFORMATION memory;
            if (!VirtualQuery(slot, &memory, sizeof(memory)))
                return false;
            DWORD protection = 0;
            // The whole region VirtualQuery reports is made writable for the write. The result of
            // restoring the old protection afterwards is not checked, since the slot has already
            // been written.
            if (!VirtualProtect(memory.BaseAddress, memory.RegionSize, PAGE_READWRITE, &protection))
                return false;
            slot->u1.Function = reinterpret_cast<ULONGLONG>(newValue);
            VirtualProtect(memory.BaseAddress, memory.RegionSize, protection, &protection);
            return true;
        }
    }
    return false;
}
