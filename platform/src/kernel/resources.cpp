// Resources: the containers of the loaded modules (from their records) and of
// data modules (container files), finding resources by type, name and
// language, and enumerating them.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/module_internal.h"
#include "posix/edge.h"
#include "tessel/rescontainer.h"
#include "win/error.h"
#include "win/module.h"
#include "win/resource.h"

namespace tessel::platform {

namespace {

// A type or name: a number, or a text kept as it is and compared without case.
struct Key {
    // 0 marks a text key: KeyOf and ReadKey reject a zero number, so a numbered key never has id
    // 0.
    WORD id = 0;
    std::wstring text;
    bool Named() const { return id == 0; }
    // What the enumeration callbacks receive.
    LPWSTR Value() const { return Named() ? const_cast<LPWSTR>(text.c_str()) : MAKEINTRESOURCEW(id); }
};

// Folds only ASCII letters; other characters must match exactly.
wchar_t Upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool SameText(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return Upper(x) == Upper(y); });
}

// A text key never equals a numbered one.
bool SameKey(const Key& a, const Key& b)
{
    return a.Named() ? b.Named() && SameText(a.text, b.text) : a.id == b.id;
}

// A caller's name: a number, "#123" for a number, or a text.
bool KeyOf(LPCWSTR name, Key* key)
{
    if (!name)
        return false;
    if (IS_INTRESOURCE(name)) {
        key->id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        return key->id != 0;
    }
    // "#12" becomes id 12. "#" alone is kept as the text "#", and "#0", "#1a" or "#65536" fail.
    if (name[0] == L'#' && name[1]) {
        unsigned value = 0;
        for (LPCWSTR p = name + 1; *p; ++p) {
            // The limit is checked after each digit, so the value cannot wrap: "#65536" fails at
            // its last digit.
            if (*p < L'0' || *p > L'9' || (value = value * 10 + static_cast<unsigned>(*p - L'0')) > 0xFFFF)
                return false;
        }
        key->id = static_cast<WORD>(value);
        return value != 0;
    }
    key->text = name;
    return !key->text.empty();
}

// One checked entry. The HRSRC handed out is a pointer to it, and data points into the container
// bytes.
struct Resource {
    Key type;
    Key name;
    WORD language = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// One module's resources, checked once: every entry's data and names lie
// inside the container.
struct Container {
    const BYTE* begin = nullptr;
    size_t size = 0;
    uint64_t serial = 0;  // ResourceLoadSerial
    std::vector<Resource> resources;

    // The handle is one of the entries, not a pointer into the middle of one.
    bool Holds(const void* resource) const
    {
        // With three entries starting at first, only first, first + sizeof(Resource) and first + 2
        // * sizeof(Resource) pass.
        auto p = reinterpret_cast<uintptr_t>(resource);
        auto first = reinterpret_cast<uintptr_t>(resources.data());
        return p >= first && p - first < resources.size() * sizeof(Resource) && (p - first) % sizeof(Resource) == 0;
    }
};

// memcpy reads fields at any alignment.
template <class T> T ReadAt(const BYTE* data, size_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

bool ReadKey(const BYTE* data, const ContainerHeader& header, uint32_t raw, Key* key)
{
    // Without kNamedKey the value is the number itself and must lie from 1 to 0xFFFF.
    if (!(raw & kNamedKey)) {
        key->id = static_cast<WORD>(raw);
        return raw != 0 && raw <= 0xFFFF;
    }
    // With kNamedKey, the rest is an even offset into the names area, where a WORD count is
    // followed by that many 16-bit units. Offset 4 with count 3 needs a namesSize of at least 4 +
    // 2 + 6 = 12.
    uint32_t offset = raw & ~kNamedKey;
    if (offset % 2 || static_cast<uint64_t>(offset) + 2 > header.namesSize)
        return false;
    size_t at = static_cast<size_t>(header.namesOffset) + offset;
    WORD count = ReadAt<WORD>(data, at);
    if (count == 0 || static_cast<uint64_t>(offset) + 2 + 2ull * count > header.namesSize)
        return false;
    key->text.resize(count);
    for (WORD i = 0; i < count; ++i)
        key->text[i] = ReadAt<WORD>(data, at + 2 + 2 * static_cast<size_t>(i));
    return true;
}

// Every check is done in 64 bits against header.totalSize, which must fit in size, so no sum can
// wrap and nothing read lies past the data. One bad entry rejects the whole container.
std::shared_ptr<Container> Parse(const BYTE* data, size_t size)
{
    if (!data || size < sizeof(ContainerHeader))
        return nullptr;
    ContainerHeader header = ReadAt<ContainerHeader>(data, 0);
    if (std::memcmp(header.magic, kContainerMagic, sizeof(header.magic)) != 0 || header.totalSize > size ||
        header.entriesOffset < sizeof(header) ||
        static_cast<uint64_t>(header.entriesOffset) + uint64_t{header.entryCount} * sizeof(ContainerEntry) >
            header.totalSize ||
        static_cast<uint64_t>(header.namesOffset) + header.namesSize > header.totalSize || header.namesOffset % 2)
        return nullptr;
    // Serials come from one process-wide counter and start at 1, so 0 never names a container and
    // ResourceLoadSerial uses it for none. A container rejected later has still used up its
    // number.
    static std::atomic<uint64_t> loads{0};
    auto container = std::make_shared<Container>();
    container->begin = data;
    container->size = header.totalSize;
    container->serial = ++loads;
    container->resources.reserve(header.entryCount);
    for (uint32_t i = 0; i < header.entryCount; ++i) {
        ContainerEntry entry = ReadAt<ContainerEntry>(data, header.entriesOffset + size_t{i} * sizeof(ContainerEntry));
        Resource resource;
        if (!ReadKey(data, header, entry.type, &resource.type) || !ReadKey(data, header, entry.name, &resource.name) ||
            entry.language > 0xFFFF || static_cast<uint64_t>(entry.offset) + entry.size > header.totalSize ||
            entry.offset % kContainerAlignment)
            return nullptr;
        resource.language = static_cast<WORD>(entry.language);
        // data points into the caller's bytes, which must stay in place while the container is
        // registered.
        resource.data = data + entry.offset;
        resource.size = entry.size;
        container->resources.push_back(std::move(resource));
    }
    return container;
}

// The data of a container file, aligned as the container's data need.
struct DataModule {
    std::vector<uint64_t> bytes;
};

// modules holds the containers of both loaded modules and data modules; dataModules owns the bytes
// a data module's container points into.
struct ResourceTable {
    std::mutex lock;
    std::map<uintptr_t, std::shared_ptr<Container>> modules;  // by module base
    std::map<uintptr_t, std::unique_ptr<DataModule>> dataModules;
};

ResourceTable& ResourceList()
{
    static auto* table = new ResourceTable;  // modules unregister from static destructors
    return *table;
}

// The container of a module (null: the program); null with the error set.
std::shared_ptr<Container> ContainerOf(HMODULE module)
{
    // A null module means the program, whose base GetModuleHandleW gives; only an exact base
    // matches.
    uintptr_t base = reinterpret_cast<uintptr_t>(module ? module : GetModuleHandleW(nullptr));
    ResourceTable& table = ResourceList();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.modules.find(base);
    if (it == table.modules.end()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return it->second;
}

// The container holding the resource, the module's when given.
std::shared_ptr<Container> ContainerHolding(HMODULE module, HRSRC resource)
{
    // With a module, only its container is asked; without one, every registered container is
    // scanned.
    if (module) {
        std::shared_ptr<Container> container = ContainerOf(module);
        if (container && container->Holds(resource))
            return container;
    } else {
        ResourceTable& table = ResourceList();
        std::lock_guard<std::mutex> guard(table.lock);
        for (const auto& [base, container] : table.modules) {
            if (container->Holds(resource))
                return container;
        }
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// The resource of that type and name in one of the languages, tried in order.
HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, const std::vector<WORD>& languages, bool anyLanguage)
{
    Key typeKey, nameKey;
    if (!KeyOf(type, &typeKey)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (!KeyOf(name, &nameKey)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::shared_ptr<Container> container = ContainerOf(module);
    if (!container)
        return nullptr;
    // Entries matching type and name are gathered in container order, then the languages are tried
    // in their given order, so an earlier language wins over an earlier entry.
    bool typeFound = false;
    const Resource* first = nullptr;
    std::vector<const Resource*> named;
    for (const Resource& resource : container->resources) {
        if (!SameKey(resource.type, typeKey))
            continue;
        typeFound = true;
        if (SameKey(resource.name, nameKey))
            named.push_back(&resource);
    }
    for (WORD language : languages) {
        for (const Resource* resource : named) {
            if (resource->language == language)
                return reinterpret_cast<HRSRC>(const_cast<Resource*>(resource));
        }
    }
    // Without a language match, anyLanguage falls back to the first gathered entry.
    if (anyLanguage && !named.empty())
        first = named.front();
    if (first)
        return reinterpret_cast<HRSRC>(const_cast<Resource*>(first));
    // The error names the first thing missing. With the type present but no such name, it is
    // ERROR_RESOURCE_NAME_NOT_FOUND; with the name present only in other languages,
    // ERROR_RESOURCE_LANG_NOT_FOUND.
    SetLastError(!typeFound      ? ERROR_RESOURCE_TYPE_NOT_FOUND
                 : named.empty() ? ERROR_RESOURCE_NAME_NOT_FOUND
                                 : ERROR_RESOURCE_LANG_NOT_FOUND);
    return nullptr;
}

// FindResourceW's order of languages.
std::vector<WORD> DefaultLanguages()
{
    // Neutral comes first, then the user's UI language, then its primary language alone, then 1033
    // as the last try.
    LANGID ui = GetUserDefaultUILanguage();
    return {0, ui, static_cast<WORD>(PRIMARYLANGID(ui)), 1033};
}

}  // namespace

namespace detail {

void RegisterModuleResources(uintptr_t base, const BYTE* data, size_t size)
{
    // Parsed before the lock is taken. A container that fails to parse removes any earlier one at
    // that base, so the module is left without resources.
    std::shared_ptr<Container> container = Parse(data, size);
    ResourceTable& table = ResourceList();
    std::lock_guard<std::mutex> guard(table.lock);
    if (container)
        table.modules[base] = std::move(container);
    else
        table.modules.erase(base);
}

void ForgetModuleResources(uintptr_t base)
{
    ResourceTable& table = ResourceList();
    std::lock_guard<std::mutex> guard(table.lock);
    table.modules.erase(base);
}

bool IsContainerFile(const std::string& nativePath)
{
    char magic[sizeof(kContainerMagic)];
    FILE* file = std::fopen(nativePath.c_str(), "rb");
    if (!file)
        return false;
    // A file shorter than the mark is not a container.
    bool container = std::fread(magic, 1, sizeof(magic), file) == sizeof(magic) &&
                     std::memcmp(magic, kContainerMagic, sizeof(magic)) == 0;
    std::fclose(file);
    return container;
}

uintptr_t LoadDataModule(const std::string& nativePath)
{
    std::string bytes;
    DWORD error = ReadFileWhole(nativePath, bytes);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    auto module = std::make_unique<DataModule>();
    // Rounded up to whole 64-bit words: 10 bytes take (10 + 7) / 8 = 2 words. Parse still gets 10,
    // so the zero padding is never read.
    module->bytes.resize((bytes.size() + sizeof(uint64_t) - 1) / sizeof(uint64_t));
    std::memcpy(module->bytes.data(), bytes.data(), bytes.size());
    const auto* data = reinterpret_cast<const BYTE*>(module->bytes.data());
    std::shared_ptr<Container> container = Parse(data, bytes.size());
    // On failure the copy is freed when module goes out of scope, and nothing is registered.
    if (!container) {
        SetLastError(ERROR_BAD_FORMAT);
        return 0;
    }
    // The copy's address serves as the module handle, distinct for each live data module.
    auto base = reinterpret_cast<uintptr_t>(data);
    ResourceTable& table = ResourceList();
    std::lock_guard<std::mutex> guard(table.lock);
    table.modules[base] = std::move(container);
    table.dataModules[base] = std::move(module);
    return base;
}

bool FreeDataModule(uintptr_t base)
{
    ResourceTable& table = ResourceList();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.dataModules.find(base);
    // Only bases from LoadDataModule are freed; a loaded module's base returns false.
    if (it == table.dataModules.end())
        return false;
    table.modules.erase(base);
    table.dataModules.erase(it);
    return true;
}

}  // namespace detail

// Gives the bytes from address to the end of the resource holding it: a resource of 100 bytes and
// an address at data + 30 leave 70.
bool ResourceSpan(const void* address, size_t* available)
{
    auto* p = static_cast<const BYTE*>(address);
    ResourceTable& table = ResourceList();
    std::lock_guard<std::mutex> guard(table.lock);
    for (const auto& [base, container] : table.modules) {
        // The container's range is checked first, so its entries are walked only when address can
        // lie among them.
        if (p < container->begin || p >= container->begin + container->size)
            continue;
        for (const Resource& resource : container->resources) {
            if (p >= resource.data && p < resource.data + resource.size) {
                *available = static_cast<size_t>(resource.data + resource.size - p);
                return true;
            }
        }
    }
    return false;
}

uint64_t ResourceLoadSerial(HMODULE module)
{
    std::shared_ptr<Container> container = ContainerOf(module);
    // 0 when the module has no container.
    return container ? container->serial : 0;
}

}  // namespace tessel::platform

using namespace tessel::platform;

// FindResourceW takes name before type; Find takes type first.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    return Find(module, type, name, DefaultLanguages(), true);
}

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    // A neutral language asks for the default order with fallback. Any other tries that language,
    // then its primary language with neutral sublanguage, and fails with
    // ERROR_RESOURCE_LANG_NOT_FOUND rather than take another.
    if (language == MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))
        return Find(module, type, name, DefaultLanguages(), true);
    return Find(module, type, name, {language, static_cast<WORD>(PRIMARYLANGID(language))}, false);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    // The handle is checked before it is read, so an HRSRC from no registered container returns
    // null.
    std::shared_ptr<Container> container = ContainerHolding(module, resource);
    if (!container)
        return nullptr;
    return const_cast<BYTE*>(reinterpret_cast<const Resource*>(resource)->data);
}

LPVOID LockResource(HGLOBAL data)
{
    // Resource data are already in memory, so the handle is the data pointer.
    return data;
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    std::shared_ptr<Container> container = ContainerHolding(module, resource);
    if (!container)
        return 0;
    return reinterpret_cast<const Resource*>(resource)->size;
}

BOOL FreeResource(HGLOBAL)
{
    // Resource data belong to their container; nothing is freed.
    return FALSE;
}

BOOL EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW callback, LONG_PTR lParam)
{
    std::shared_ptr<Container> container = ContainerOf(module);
    // With no container, ContainerOf has set the error; a null callback sets
    // ERROR_INVALID_PARAMETER.
    if (!container || !callback) {
        if (container)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Each type is reported once, in the order it first appears; seen points into the entries,
    // which the held container keeps alive.
    std::vector<const Key*> seen;
    for (const Resource& resource : container->resources) {
        if (std::any_of(seen.begin(), seen.end(), [&](const Key* k) { return SameKey(*k, resource.type); }))
            continue;
        seen.push_back(&resource.type);
        // A callback returning FALSE ends the enumeration with FALSE.
        if (!callback(module, resource.type.Value(), lParam))
            return FALSE;
    }
    return TRUE;
}

BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback, LONG_PTR lParam)
{
    std::shared_ptr<Container> container = ContainerOf(module);
    Key typeKey;
    if (!container || !callback || !KeyOf(type, &typeKey)) {
        if (container)
            SetLastError(callback ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<const Key*> seen;
    for (const Resource& resource : container->resources) {
        if (!SameKey(resource.type, typeKey) ||
            std::any_of(seen.begin(), seen.end(), [&](const Key* k) { return SameKey(*k, resource.name); }))
            continue;
        seen.push_back(&resource.name);
        // The callback gets the caller's type pointer as passed, and each name of that type once.
        if (!callback(module, type, resource.name.Value(), lParam))
            return FALSE;
    }
    // A type with no entries fails as an unknown type does.
    if (seen.empty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

BOOL EnumResourceLanguagesW(HMODULE module, LPCWSTR type, LPCWSTR name, ENUMRESLANGPROCW callback, LONG_PTR lParam)
{
    std::shared_ptr<Container> container = ContainerOf(module);
    Key typeKey, nameKey;
    if (!container || !callback || !KeyOf(type, &typeKey) || !KeyOf(name, &nameKey)) {
        if (container)
            SetLastError(callback ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool any = false;
    for (const Resource& resource : container->resources) {
        if (!SameKey(resource.type, typeKey) || !SameKey(resource.name, nameKey))
            continue;
        any = true;
        // Every entry of that type and name is reported, so a language stored twice comes twice.
        if (!callback(module, type, name, resource.language, lParam))
            return FALSE;
    }
    if (!any) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}
