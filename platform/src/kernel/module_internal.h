// The kernel's view of the objects the loader has mapped, shared by the
// module calls, the module list and the import tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::platform::detail {

struct LoadedObject {
    uintptr_t base = 0;   // start of the mapped image: the module handle
    size_t size = 0;      // bytes from base to the end of the last mapped segment
    uintptr_t entry = 0;  // entry point, 0 when none
    std::string path;     // native; the program's own path for the program
};

// Every loaded object with a file, the program first.
std::vector<LoadedObject> LoadedObjects();

// The loaded object whose mapping holds address; false when none does.
bool ObjectContaining(const void* address, LoadedObject* object);

// The loader's handle of a system module ("USER32.DLL") when it is loaded,
// without loading it or counting a reference; null otherwise.
void* LoadedSystemLibrary(const char* name);

// Resources (resources.cpp). A module's container as its record registers
// it; a container that is not sound leaves the module without resources.
void RegisterModuleResources(uintptr_t base, const unsigned char* data, size_t size);
void ForgetModuleResources(uintptr_t base);
// A container file opened as a data module: its base (the module handle), 0
// with the last error set. The file starts with the container's mark.
bool IsContainerFile(const std::string& nativePath);
uintptr_t LoadDataModule(const std::string& nativePath);
bool FreeDataModule(uintptr_t base);

}  // namespace tessel::platform::detail
