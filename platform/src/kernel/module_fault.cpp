#include "tessel/modulefault.h"

#include <strings.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/module_fault.h"

namespace tessel::platform {

struct ModuleFault::Entry {
    std::string module;
    std::string entryPoint;  // empty: the whole module
};

namespace {

struct Faults {
    std::mutex lock;
    std::vector<ModuleFault::Entry*> entries;
};

Faults& Active()
{
    static Faults* faults = new Faults;  // consulted from static destructors too
    return *faults;
}

}  // namespace

ModuleFault::ModuleFault(const char* moduleName, const char* entryPoint)
    : entry_(new Entry{moduleName ? moduleName : "", entryPoint ? entryPoint : ""})
{
    std::lock_guard<std::mutex> guard(Active().lock);
    Active().entries.push_back(entry_);
}

ModuleFault::~ModuleFault()
{
    {
        std::lock_guard<std::mutex> guard(Active().lock);
        auto& entries = Active().entries;
        entries.erase(std::remove(entries.begin(), entries.end(), entry_), entries.end());
    }
    delete entry_;
}

namespace detail {

bool ModuleHidden(const std::string& fileName)
{
    std::lock_guard<std::mutex> guard(Active().lock);
    for (const ModuleFault::Entry* entry : Active().entries)
        if (entry->entryPoint.empty() && strcasecmp(entry->module.c_str(), fileName.c_str()) == 0)
            return true;
    return false;
}

bool EntryPointHidden(const char* name)
{
    std::lock_guard<std::mutex> guard(Active().lock);
    for (const ModuleFault::Entry* entry : Active().entries)
        if (!entry->entryPoint.empty() && entry->entryPoint == name)
            return true;
    return false;
}

}  // namespace detail

}  // namespace tessel::platform
