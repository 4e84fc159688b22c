#include "win/module.h"

#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/module_internal.h"
#include "win/debug.h"
#include "win/error.h"
#include "win/path.h"
#include "win/wtext.h"

#include "kernel/module_fault.h"

namespace tessel::platform {

namespace {

struct Module {
    void* loader = nullptr;  // the loader's handle; DataModuleMark() for a data module
    std::string path;        // native, absolute; empty for the program
    unsigned loads = 0;      // references taken by LoadLibrary and not yet freed
    // A LoadLibrary brought it into the process (it was not there before,
    // or it had been released): its last FreeLibrary unloads it.
    bool brought = false;
};

// Libraries whose last LoadLibrary reference was freed while the loader
// keeps them mapped (linked "no delete", as ScoutDlg is): unloaded as far as
// the module calls see, until a LoadLibrary brings them back. Their own
// lock: the module list is made from the loader's list.
struct ReleasedTable {
    std::mutex lock;
    std::unordered_set<uintptr_t> bases;
};

ReleasedTable& Released()
{
    static ReleasedTable* table = new ReleasedTable;  // libraries may be freed from static destructors
    return *table;
}

bool IsReleased(uintptr_t base)
{
    ReleasedTable& table = Released();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.bases.count(base) != 0;
}

// True when it was released (and is not any more).
bool Unrelease(uintptr_t base)
{
    ReleasedTable& table = Released();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.bases.erase(base) != 0;
}

// What a data module (a resource container file) has in place of the
// loader's handle: it has resources and no procedures.
void* DataModuleMark()
{
    static char mark;
    return &mark;
}

// The modules the layer has handed out, by module handle (image base).
struct ModuleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, Module> modules;
    uintptr_t program = 0;
};

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && EqualIgnoringCase(text.substr(text.size() - end.size()), end);
}

// The mapped range of one object from its program headers.
detail::LoadedObject RangeOf(const struct dl_phdr_info* info)
{
    uintptr_t low = UINTPTR_MAX;
    uintptr_t high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        low = std::min<uintptr_t>(low, header.p_vaddr & ~(uintptr_t(header.p_align ? header.p_align : 1) - 1));
        high = std::max<uintptr_t>(high, header.p_vaddr + header.p_memsz);
    }
    detail::LoadedObject object;
    if (low == UINTPTR_MAX)
        return object;
    object.base = info->dlpi_addr + low;
    object.size = high - low;
    // The ELF header opens the image; its entry is relative to the load address.
    const auto* elf = reinterpret_cast<const ElfW(Ehdr)*>(object.base);
    if (low == 0 && std::memcmp(elf->e_ident, ELFMAG, SELFMAG) == 0 && elf->e_entry != 0)
        object.entry = info->dlpi_addr + elf->e_entry;
    return object;
}

std::string NativeProgramPath()
{
    static const std::string path = [] {
        std::vector<char> buffer(4096);
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
    }();
    return path;
}

struct ObjectList {
    std::vector<detail::LoadedObject> objects;
    bool first = true;
};

int CollectObject(struct dl_phdr_info* info, size_t, void* data)
{
    auto* list = static_cast<ObjectList*>(data);
    bool program = list->first;
    list->first = false;
    // The loader lists the program first; the kernel's virtual objects have no file.
    if (!program && (!info->dlpi_name || !std::strchr(info->dlpi_name, '/')))
        return 0;
    detail::LoadedObject object = RangeOf(info);
    if (object.size == 0)
        return 0;
    if (program) {
        object.path = NativeProgramPath();
    } else if (info->dlpi_name[0] == '/') {
        object.path = info->dlpi_name;
    } else {
        // Found through a relative search path: the module's name is its full path.
        char resolved[PATH_MAX];
        object.path = realpath(info->dlpi_name, resolved) ? std::string(resolved) : std::string(info->dlpi_name);
    }
    list->objects.push_back(std::move(object));
    return 0;
}

// Every object the loader has mapped, released libraries included.
std::vector<detail::LoadedObject> MappedObjects()
{
    ObjectList list;
    dl_iterate_phdr(CollectObject, &list);
    return list.objects;
}

bool MappedObjectContaining(const void* address, detail::LoadedObject* object)
{
    auto where = reinterpret_cast<uintptr_t>(address);
    for (detail::LoadedObject& candidate : MappedObjects()) {
        if (where >= candidate.base && where - candidate.base < candidate.size) {
            *object = std::move(candidate);
            return true;
        }
    }
    return false;
}

ModuleTable& ModuleList()
{
    static ModuleTable* table = [] {
        auto* t = new ModuleTable;  // libraries may be freed from static destructors
        std::vector<detail::LoadedObject> objects = detail::LoadedObjects();
        t->program = objects.empty() ? 0 : objects.front().base;
        t->modules[t->program] = Module{dlopen(nullptr, RTLD_LAZY), std::string(), 0};
        return t;
    }();
    return *table;
}

HMODULE AsHandle(uintptr_t base)
{
    return reinterpret_cast<HMODULE>(base);
}

// The base of the object the loader's handle names; 0 when unknown.
uintptr_t BaseOf(void* loader)
{
    struct link_map* map = nullptr;
    if (dlinfo(loader, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld)
        return 0;
    detail::LoadedObject object;
    return MappedObjectContaining(map->l_ld, &object) ? object.base : 0;
}

// Records a handle the loader gave; counts a LoadLibrary reference when
// asked, and notes a library the load brought into the process.
HMODULE Remember(void* loader, bool load, bool brought = false)
{
    uintptr_t base = BaseOf(loader);
    detail::LoadedObject object;
    if (!base || !MappedObjectContaining(reinterpret_cast<void*>(base), &object)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ModuleTable& table = ModuleList();
    std::lock_guard<std::mutex> guard(table.lock);
    Module& module = table.modules[base];
    module.loader = loader;
    if (base != table.program)
        module.path = object.path;
    if (load) {
        ++module.loads;
        // A released library comes back with this load (under the table's
        // lock, so that a FreeLibrary cannot release it again meanwhile).
        const bool back = Unrelease(base);
        module.brought = module.brought || brought || back;
    }
    return AsHandle(base);
}

// LoadLibrary's own opening of a library file (a path or a name the loader
// searches for): whether the library comes into the process with it.
void* OpenLibrary(const std::string& file, bool* brought)
{
    void* before = dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (before)
        dlclose(before);
    *brought = handle && !before;
    return handle;
}

// The names other objects of the process give for their needed libraries
// (their DT_NEEDED entries), and an object's own soname.
struct DynamicNames {
    std::string soname;
    std::vector<std::string> needed;
};

DynamicNames DynamicNamesOf(const struct dl_phdr_info* info)
{
    DynamicNames names;
    const ElfW(Dyn)* dynamic = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    }
    if (!dynamic)
        return names;
    uintptr_t strings = 0;
    for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_STRTAB)
            strings = entry->d_un.d_ptr;
    }
    if (!strings)
        return names;
    // The loader relocates the table's address in place where the dynamic
    // section is writable; elsewhere it stays relative to the object.
    if (strings < info->dlpi_addr)
        strings += info->dlpi_addr;
    for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        const char* name = reinterpret_cast<const char*>(strings + entry->d_un.d_val);
        if (entry->d_tag == DT_NEEDED)
            names.needed.emplace_back(name);
        else if (entry->d_tag == DT_SONAME)
            names.soname = name;
    }
    return names;
}

struct NeedSearch {
    uintptr_t base = 0;
    std::string fileName;
    std::string soname;
    bool needed = false;
};

int FindNeed(struct dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<NeedSearch*>(data);
    // Only objects with a file (the program has an empty name) need libraries.
    if (info->dlpi_name && info->dlpi_name[0] && !std::strchr(info->dlpi_name, '/'))
        return 0;
    detail::LoadedObject object = RangeOf(info);
    if (object.base == search->base || IsReleased(object.base))
        return 0;
    for (const std::string& name : DynamicNamesOf(info).needed) {
        std::string_view file(name);
        file = file.substr(file.rfind('/') == std::string_view::npos ? 0 : file.rfind('/') + 1);
        if (file == search->fileName || (!search->soname.empty() && file == search->soname)) {
            search->needed = true;
            return 1;
        }
    }
    return 0;
}

int FindSoname(struct dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<NeedSearch*>(data);
    if (RangeOf(info).base != search->base)
        return 0;
    search->soname = DynamicNamesOf(info).soname;
    return 1;
}

// Whether another object of the process (not released) names the library
// among the libraries it needs: the loader keeps it for that object.
bool NeededByAnother(uintptr_t base, const std::string& path)
{
    NeedSearch search;
    search.base = base;
    search.fileName = path.substr(path.rfind('/') + 1);
    dl_iterate_phdr(FindSoname, &search);
    dl_iterate_phdr(FindNeed, &search);
    return search.needed;
}

// The loader's handle for a module handle; null (the program) stands for the
// program. A module the layer has not handed out yet is taken when it is the
// base of a loaded object (a module from EnumProcessModules). Null with
// ERROR_MOD_NOT_FOUND otherwise.
void* Known(HMODULE module, std::string* path = nullptr)
{
    ModuleTable& table = ModuleList();
    uintptr_t base = module ? reinterpret_cast<uintptr_t>(module) : table.program;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.modules.find(base);
        if (it != table.modules.end()) {
            if (path)
                *path = base == table.program ? NativeProgramPath() : it->second.path;
            return it->second.loader;
        }
    }
    detail::LoadedObject object;
    if (detail::ObjectContaining(reinterpret_cast<void*>(base), &object) && object.base == base) {
        if (void* loader = dlopen(object.path.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
            dlclose(loader);  // the loader's count as it was
            Remember(loader, false);
            if (path)
                *path = object.path;
            return loader;
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// The one place where the original's library names become this platform's
// file names. The system's modules are the layer's libraries, or absent
// (null); other "X.dll" and bare "X" names are libX.so, any other name stays.
struct SystemModule {
    const char* name;
    const char* file;
};
constexpr SystemModule kSystemModules[] = {
    {"KERNEL32", "libtessel_platform.so"},
    {"PSAPI", "libtessel_platform.so"},
    {"IPHLPAPI", "libtessel_platform.so"},
    {"SHELL32", "libtessel_platform.so"},
    {"WINMM", "libtessel_platform.so"},
    {"GDI32", "libtessel_gdi.so"},
    {"MSIMG32", "libtessel_gdi.so"},
    {"GDIPLUS", "libtessel_gdi.so"},
    {"USER32", "libtessel_user.so"},
    {"COMCTL32", "libtessel_comctl.so"},
    {"UXTHEME", nullptr},
    {"DWMAPI", nullptr},
    {"OLEACC", nullptr},
};

const SystemModule* FindSystemModule(const std::string& name)
{
    std::string_view stem(name);
    if (EndsWithIgnoringCase(stem, ".dll"))
        stem.remove_suffix(4);
    for (const SystemModule& module : kSystemModules) {
        if (EqualIgnoringCase(stem, module.name))
            return &module;
    }
    return nullptr;
}

// Empty for a system module that does not exist here.
std::string LibraryFileName(const std::string& name)
{
    if (const SystemModule* system = FindSystemModule(name))
        return system->file ? system->file : std::string();
    if (EndsWithIgnoringCase(name, ".dll"))
        return "lib" + name.substr(0, name.size() - 4) + ".so";
    if (name.find('.') == std::string::npos)
        return "lib" + name + ".so";
    return name;
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file of the folder whose name equals name ignoring case, as the original's
// file system would find it.
std::string FindIgnoringCase(const std::string& folder, const std::string& name)
{
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (struct dirent* entry = readdir(dir)) {
            if (EqualIgnoringCase(entry->d_name, name)) {
                found = folder + entry->d_name;
                break;
            }
        }
        closedir(dir);
    }
    return found;
}

// A resource container file, opened for its resources; a second load of the
// same file counts one more reference.
HMODULE LoadDataFile(const std::string& path)
{
    ModuleTable& table = ModuleList();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        for (auto& [base, module] : table.modules) {
            if (module.loader == DataModuleMark() && module.path == path) {
                ++module.loads;
                return AsHandle(base);
            }
        }
    }
    uintptr_t base = detail::LoadDataModule(path);
    if (!base)
        return nullptr;
    std::lock_guard<std::mutex> guard(table.lock);
    table.modules[base] = Module{DataModuleMark(), path, 1};
    return AsHandle(base);
}

// A library already in the process, with one more reference; anything else
// is refused without being loaded, so that none of its code runs.
HMODULE LoadedAsData(const std::string& path, DWORD failure)
{
    if (void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
        if (!IsReleased(BaseOf(handle)))
            return Remember(handle, true);
        dlclose(handle);
    }
    SetLastError(failure);
    return nullptr;
}

// dataOnly (LOAD_LIBRARY_AS_DATAFILE): a container file opens as a data
// module; a library only when it is loaded already.
HMODULE LoadFile(const std::string& path, bool dataOnly)
{
    if (detail::IsContainerFile(path))
        return LoadDataFile(path);
    if (dataOnly)
        return LoadedAsData(path, ERROR_BAD_EXE_FORMAT);
    bool brought = false;
    void* handle = OpenLibrary(path, &brought);
    if (handle)
        return Remember(handle, true, brought);
    const char* why = dlerror();
    std::string reason = why ? why : "";
    OutputDebugStringA(("LoadLibrary: " + reason + "\n").c_str());
    // The file is there; a library it needs may not be.
    bool missingDependency = reason.find("cannot open shared object file") != std::string::npos;
    SetLastError(missingDependency ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    return nullptr;
}

HMODULE Load(const std::wstring& name, bool dataOnly = false)
{
    std::string native = NativePathUtf8(name);
    size_t slash = native.rfind('/');
    std::string fileName = slash == std::string::npos ? native : native.substr(slash + 1);
    std::string mapped = LibraryFileName(fileName);
    if (fileName.empty() || detail::ModuleHidden(fileName)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (mapped.empty()) {
        // A system library the layer does not have, unless a test library stands in for it.
        std::string standIn = detail::StandInFor(fileName);
        if (!standIn.empty() && IsFile(standIn))
            return LoadFile(standIn, dataOnly);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }

    if (slash != std::string::npos) {
        std::string folder = native.substr(0, slash + 1);
        if (folder[0] != '/') {
            char* cwd = getcwd(nullptr, 0);
            if (cwd) {
                folder = std::string(cwd) + "/" + folder;
                free(cwd);
            }
        }
        if (IsFile(folder + fileName))
            return LoadFile(folder + fileName, dataOnly);
        if (IsFile(folder + mapped))
            return LoadFile(folder + mapped, dataOnly);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }

    std::string programFolder = WideToUtf8(ProgramFolder());
    if (!programFolder.empty()) {
        if (IsFile(programFolder + mapped))
            return LoadFile(programFolder + mapped, dataOnly);
        std::string found = FindIgnoringCase(programFolder, mapped);
        if (!found.empty() && IsFile(found))
            return LoadFile(found, dataOnly);
    }
    if (dataOnly)
        return LoadedAsData(mapped, ERROR_MOD_NOT_FOUND);
    bool brought = false;
    void* handle = OpenLibrary(mapped, &brought);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return Remember(handle, true, brought);
}

HMODULE FindLoaded(const std::wstring& name)
{
    std::string native = NativePathUtf8(name);
    size_t slash = native.rfind('/');
    std::string fileName = slash == std::string::npos ? native : native.substr(slash + 1);
    std::string programName = NativeProgramPath().substr(NativeProgramPath().rfind('/') + 1);
    if (slash == std::string::npos &&
        (EqualIgnoringCase(fileName, programName) || EqualIgnoringCase(fileName, programName + ".exe")))
        return AsHandle(ModuleList().program);

    std::string folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
    std::string mapped = LibraryFileName(fileName);
    if (mapped.empty()) {
        std::string standIn = detail::StandInFor(fileName);
        for (const detail::LoadedObject& object :
             standIn.empty() ? std::vector<detail::LoadedObject>() : detail::LoadedObjects()) {
            if (object.path != standIn)
                continue;
            void* handle = dlopen(object.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
            if (!handle)
                continue;
            dlclose(handle);
            return Remember(handle, false);
        }
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    for (const std::string& candidate : {mapped, fileName}) {
        if (candidate.empty())
            continue;
        std::string wanted = folder + candidate;
        for (const detail::LoadedObject& object : detail::LoadedObjects()) {
            std::string_view path(object.path);
            if (folder.empty())
                path = path.substr(path.rfind('/') + 1);
            if (!EqualIgnoringCase(path, wanted) || object.base == ModuleList().program)
                continue;
            // Asking the loader without loading; the reference it counts is given back at once.
            void* handle = dlopen(object.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
            if (!handle)
                continue;
            dlclose(handle);
            return Remember(handle, false);
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// The module whose mapping holds address: the program, or a library the
// loader has mapped. Counts no reference.
HMODULE ModuleAt(const void* address)
{
    detail::LoadedObject object;
    if (!detail::ObjectContaining(address, &object)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (object.base == ModuleList().program)
        return AsHandle(object.base);
    void* handle = dlopen(object.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(handle);  // the loader's count as it was
    return Remember(handle, false);
}

// The module name convention: the truncated text fills the buffer, terminated,
// and the result is the buffer's size.
template <class Char> DWORD StoreTruncated(const std::basic_string<Char>& text, Char* buffer, DWORD size)
{
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (text.size() < size) {
        std::copy(text.c_str(), text.c_str() + text.size() + 1, buffer);
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(text.size());
    }
    std::copy(text.data(), text.data() + size - 1, buffer);
    buffer[size - 1] = Char();
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

}  // namespace

namespace detail {

std::vector<LoadedObject> LoadedObjects()
{
    std::vector<LoadedObject> objects = MappedObjects();
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const LoadedObject& object) { return IsReleased(object.base); }),
                  objects.end());
    return objects;
}

bool ObjectContaining(const void* address, LoadedObject* object)
{
    auto where = reinterpret_cast<uintptr_t>(address);
    for (LoadedObject& candidate : LoadedObjects()) {
        if (where >= candidate.base && where - candidate.base < candidate.size) {
            *object = std::move(candidate);
            return true;
        }
    }
    return false;
}

void* LoadedSystemLibrary(const char* name)
{
    const SystemModule* system = FindSystemModule(name);
    if (!system || !system->file)
        return nullptr;
    void* handle = dlopen(system->file, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);  // it stays loaded: it was loaded before
    return handle;
}

}  // namespace detail

std::wstring ProgramPath()
{
    return Utf8ToWide(NativeProgramPath());
}

std::wstring ProgramFolder()
{
    return PathFolder(ProgramPath());
}

}  // namespace tessel::platform

using namespace tessel::platform;

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    std::string path;
    if (!Known(module, &path))
        return 0;
    return StoreTruncated(Utf8ToWide(path), buffer, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    std::string path;
    if (!Known(module, &path))
        return 0;
    return StoreTruncated(path, buffer, size);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    if (!moduleName)
        return AsHandle(ModuleList().program);
    return FindLoaded(moduleName);
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (!moduleName)
        return AsHandle(ModuleList().program);
    return FindLoaded(Utf8ToWide(moduleName));
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module)
{
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = nullptr;
    HMODULE found =
        (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) ? ModuleAt(moduleName) : GetModuleHandleW(moduleName);
    if (!found)
        return FALSE;
    std::string path;
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && Known(found, &path) &&
        reinterpret_cast<uintptr_t>(found) != ModuleList().program) {
        // The reference the caller gives back with FreeLibrary.
        if (void* again = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD))
            Remember(again, true);
    }
    *module = found;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

HMODULE LoadLibraryW(LPCWSTR fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Load(fileName);
}

HMODULE LoadLibraryA(LPCSTR fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Load(Utf8ToWide(fileName));
}

// LOAD_LIBRARY_AS_DATAFILE never runs a library's code: it opens a resource
// container as a data module, answers a library already loaded with one more
// reference and refuses any other (ERROR_BAD_EXE_FORMAT) without loading it.
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD flags)
{
    if (!(flags & LOAD_LIBRARY_AS_DATAFILE))
        return LoadLibraryW(fileName);
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Load(fileName, true);
}

HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryExW(Utf8ToWide(fileName).c_str(), file, flags);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    void* handle = Known(module);
    if (!handle)
        return nullptr;
    if (handle == DataModuleMark() || reinterpret_cast<uintptr_t>(procName) <= 0xFFFF ||
        detail::EntryPointHidden(procName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);  // an ordinal is not supported
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(handle, procName);
    // dlsym also searches the libraries the module uses; the original answers
    // only with the module's own exports.
    struct link_map* own = nullptr;
    struct link_map* owner = nullptr;
    Dl_info info;
    if (!symbol || dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0 ||
        !dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) || owner != own) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    ModuleTable& table = ModuleList();
    auto base = reinterpret_cast<uintptr_t>(module);
    std::string path;
    void* loader = nullptr;
    bool brought = false;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.modules.find(base);
        if (!module || it == table.modules.end()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        // The program, or a module the caller only looked up: nothing of ours to give back.
        if (it->second.loads == 0)
            return TRUE;
        --it->second.loads;
        path = it->second.path;
        loader = it->second.loader;
        brought = it->second.brought;
        if (loader == DataModuleMark()) {
            if (it->second.loads == 0) {
                table.modules.erase(it);
                detail::FreeDataModule(base);
            }
            return TRUE;
        }
    }
    dlclose(loader);
    // Forget the handle once the library has left the process.
    void* still = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (still)
        dlclose(still);
    // A library a LoadLibrary brought in that only the loader's "no delete"
    // keeps mapped is unloaded all the same: its last reference is given
    // back and no other library of the process needs it.
    const bool release = still && brought && !NeededByAnother(base, path);
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.modules.find(base);
    if (it == table.modules.end() || it->second.loads != 0)
        return TRUE;
    if (!still) {
        table.modules.erase(it);
    } else if (release) {
        table.modules.erase(it);
        std::lock_guard<std::mutex> releasing(Released().lock);
        Released().bases.insert(base);
    }
    return TRUE;
}
