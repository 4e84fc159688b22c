#include "win/module.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "win/debug.h"
#include "win/error.h"
#include "win/path.h"
#include "win/wtext.h"

#include "kernel/module_fault.h"

namespace tessel::platform {

namespace {

struct Module {
    std::string path;      // native, absolute; empty for the program
    unsigned loads = 0;    // references taken by LoadLibrary and not yet freed
};

// The modules the layer has handed out. A handle is the loader's own handle.
struct ModuleTable {
    std::mutex lock;
    std::unordered_map<void*, Module> modules;
    void* program = nullptr;
};

ModuleTable& Table()
{
    static ModuleTable* table = [] {
        auto* t = new ModuleTable;  // libraries may be freed from static destructors
        t->program = dlopen(nullptr, RTLD_LAZY);
        t->modules[t->program] = Module{};
        return t;
    }();
    return *table;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && EqualIgnoringCase(text.substr(text.size() - end.size()), end);
}

// The one place where the original's library names become this platform's
// file names: the system libraries whose functions the layer provides are the
// layer itself; "X.dll" and a bare "X" are libX.so; other names stay.
std::string LibraryFileName(const std::string& name)
{
    for (const char* system : {"iphlpapi.dll", "iphlpapi"})
        if (EqualIgnoringCase(name, system))
            return "libtessel_platform.so";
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

std::string NativeProgramPath()
{
    static const std::string path = [] {
        std::vector<char> buffer(4096);
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
    }();
    return path;
}

std::string LoadedPath(void* handle)
{
    struct link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return std::string();
    if (map->l_name[0] == '/')
        return map->l_name;
    // Found through a relative search path: the module's name is its full path.
    char resolved[PATH_MAX];
    return realpath(map->l_name, resolved) ? std::string(resolved) : std::string(map->l_name);
}

// Records a handle the loader gave; counts a LoadLibrary reference when asked.
HMODULE Remember(void* handle, bool load)
{
    std::string path = LoadedPath(handle);
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Module& module = table.modules[handle];
    if (handle != table.program)
        module.path = path;
    if (load)
        ++module.loads;
    return static_cast<HMODULE>(handle);
}

// The loader's handle for a module handle the layer handed out; null (the
// program) stands for the program. Null with ERROR_MOD_NOT_FOUND otherwise.
void* Known(HMODULE module, std::string* path = nullptr)
{
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    void* handle = module ? static_cast<void*>(module) : table.program;
    auto it = table.modules.find(handle);
    if (it == table.modules.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (path)
        *path = handle == table.program ? NativeProgramPath() : it->second.path;
    return handle;
}

HMODULE LoadFile(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        return Remember(handle, true);
    const char* why = dlerror();
    std::string reason = why ? why : "";
    OutputDebugStringA(("LoadLibrary: " + reason + "\n").c_str());
    // The file is there; a library it needs may not be.
    bool missingDependency = reason.find("cannot open shared object file") != std::string::npos;
    SetLastError(missingDependency ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    return nullptr;
}

HMODULE Load(const std::wstring& name)
{
    std::string native = NativePathUtf8(name);
    size_t slash = native.rfind('/');
    std::string fileName = slash == std::string::npos ? native : native.substr(slash + 1);
    std::string mapped = LibraryFileName(fileName);
    if (fileName.empty() || detail::ModuleHidden(fileName)) {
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
            return LoadFile(folder + fileName);
        if (IsFile(folder + mapped))
            return LoadFile(folder + mapped);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }

    std::string programFolder = WideToUtf8(ProgramFolder());
    if (!programFolder.empty()) {
        if (IsFile(programFolder + mapped))
            return LoadFile(programFolder + mapped);
        std::string found = FindIgnoringCase(programFolder, mapped);
        if (!found.empty() && IsFile(found))
            return LoadFile(found);
    }
    void* handle = dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return Remember(handle, true);
}

struct LoadedSearch {
    std::string wanted;  // a file name, or a full path when it holds a '/'
    std::string found;
};

int MatchLoaded(struct dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<LoadedSearch*>(data);
    if (!info->dlpi_name || !*info->dlpi_name)
        return 0;
    std::string_view path(info->dlpi_name);
    std::string_view candidate = path;
    if (search->wanted.find('/') == std::string::npos) {
        size_t slash = path.rfind('/');
        candidate = slash == std::string_view::npos ? path : path.substr(slash + 1);
    }
    if (EqualIgnoringCase(candidate, search->wanted)) {
        search->found = std::string(path);
        return 1;
    }
    return 0;
}

HMODULE FindLoaded(const std::wstring& name)
{
    std::string native = NativePathUtf8(name);
    size_t slash = native.rfind('/');
    std::string fileName = slash == std::string::npos ? native : native.substr(slash + 1);
    std::string programName = NativeProgramPath().substr(NativeProgramPath().rfind('/') + 1);
    if (slash == std::string::npos &&
        (EqualIgnoringCase(fileName, programName) || EqualIgnoringCase(fileName, programName + ".exe")))
        return static_cast<HMODULE>(Table().program);

    std::string folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
    for (const std::string& candidate : {LibraryFileName(fileName), fileName}) {
        LoadedSearch search{folder + candidate, std::string()};
        dl_iterate_phdr(MatchLoaded, &search);
        if (search.found.empty())
            continue;
        // Asking the loader without loading; the reference it counts is given back at once.
        void* handle = dlopen(search.found.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!handle)
            continue;
        dlclose(handle);
        return Remember(handle, false);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// The module whose mapping holds address: the program, or a library the
// loader has mapped. Counts no reference.
HMODULE ModuleAt(const void* address)
{
    Dl_info info;
    struct link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (!map->l_name || !*map->l_name)
        return static_cast<HMODULE>(Table().program);
    void* handle = dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(handle);  // the loader's count as it was
    return Remember(handle, false);
}

// The module name convention: the truncated text fills the buffer, terminated,
// and the result is the buffer's size.
template <class Char>
DWORD StoreTruncated(const std::basic_string<Char>& text, Char* buffer, DWORD size)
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
        return static_cast<HMODULE>(Table().program);
    return FindLoaded(moduleName);
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (!moduleName)
        return static_cast<HMODULE>(Table().program);
    return FindLoaded(Utf8ToWide(moduleName));
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module)
{
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = nullptr;
    HMODULE found = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) ? ModuleAt(moduleName)
                                                                     : GetModuleHandleW(moduleName);
    if (!found)
        return FALSE;
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && found != Table().program) {
        // The reference the caller gives back with FreeLibrary.
        if (void* again = dlopen(LoadedPath(found).c_str(), RTLD_LAZY | RTLD_NOLOAD))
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

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD)
{
    return LoadLibraryW(fileName);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    void* handle = Known(module);
    if (!handle)
        return nullptr;
    if (reinterpret_cast<uintptr_t>(procName) <= 0xFFFF || detail::EntryPointHidden(procName)) {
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
    ModuleTable& table = Table();
    std::string path;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.modules.find(module);
        if (!module || it == table.modules.end()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        // The program, or a module the caller only looked up: nothing of ours to give back.
        if (it->second.loads == 0)
            return TRUE;
        --it->second.loads;
        path = it->second.path;
    }
    dlclose(module);
    // Forget the handle once the library has left the process.
    void* still = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (still) {
        dlclose(still);
        return TRUE;
    }
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.modules.find(module);
    if (it != table.modules.end() && it->second.loads == 0)
        table.modules.erase(it);
    return TRUE;
}
