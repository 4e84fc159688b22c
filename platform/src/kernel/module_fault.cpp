#include "tessel/modulefault.h"

#include <strings.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/module_fault.h"
#include "win/path.h"

namespace tessel::platform {

struct ModuleFault::Entry {
    std::string module;
    std::string entryPoint;  // empty: the whole module
};

namespace {

struct Faults {
    std::mutex lock;
    std::vector<ModuleFault::Entry*> entries;
    std::vector<ModuleStandIn::Entry*> standIns;
};

std::string Stem(std::string name)
{
    // Compares the last four characters ignoring case, so "ws2_32.DLL" becomes "ws2_32"; names of
    // three characters or fewer stay unchanged.
    if (name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".dll") == 0)
        name.resize(name.size() - 4);
    return name;
}

Faults& Active()
{
    // Never freed, so Active() still works after other static objects are gone.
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
        // Removes by pointer identity, so two faults with equal names stay separate registrations.
        entries.erase(std::remove(entries.begin(), entries.end(), entry_), entries.end());
    }
    delete entry_;
}

struct ModuleStandIn::Entry {
    std::string stem;  // the module's name without ".dll"
    std::string file;  // native path
};

ModuleStandIn::ModuleStandIn(const char* moduleName, const wchar_t* file)
    : entry_(new Entry{Stem(moduleName ? moduleName : ""), file ? NativePathUtf8(file) : std::string()})
{
    std::lock_guard<std::mutex> guard(Active().lock);
    Active().standIns.push_back(entry_);
}

ModuleStandIn::~ModuleStandIn()
{
    {
        std::lock_guard<std::mutex> guard(Active().lock);
        auto& standIns = Active().standIns;
        standIns.erase(std::remove(standIns.begin(), standIns.end(), entry_), standIns.end());
    }
    delete entry_;
}

namespace detail {

std::string StandInFor(const std::string& stem)
{
    std::lock_guard<std::mutex> guard(Active().lock);
    // The latest stand-in of a name counts.
    for (auto it = Active().standIns.rbegin(); it != Active().standIns.rend(); ++it)
        if (strcasecmp((*it)->stem.c_str(), Stem(stem).c_str()) == 0)
            return (*it)->file;
    return std::string();
}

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
