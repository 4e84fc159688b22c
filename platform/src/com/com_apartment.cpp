// Apartments per thread and the creation of the layer's classes.
#include <mutex>
#include <vector>

#include "com/com_classes.h"

namespace tessel::platform {
namespace {

// One creatable class: the identifier CoCreateInstance compares against and the function that
// builds it.
struct ClassEntry {
    CLSID clsid;
    ComClassFactory factory;
};

// Filled by static registrations while the library loads, read afterwards.
struct ClassTable {
    std::mutex lock;
    std::vector<ClassEntry> entries;
};

// A function-local static, so the table exists on first use even when a registration object in
// another file is constructed before this file's statics.
ClassTable& Classes()
{
    static ClassTable table;
    return table;
}

// Linear search under the lock. With duplicate registrations the earliest one wins, and an unknown
// CLSID gives null.
ComClassFactory FindClass(REFCLSID clsid)
{
    ClassTable& table = Classes();
    std::lock_guard<std::mutex> guard(table.lock);
    for (const ClassEntry& entry : table.entries) {
        if (IsEqualGUID(entry.clsid, clsid))
            return entry.factory;
    }
    return nullptr;
}

struct Apartment {
    ULONG initialisations = 0;
    bool multithreaded = false;
};
thread_local Apartment tApartment;

}  // namespace

ComClassRegistration::ComClassRegistration(REFCLSID clsid, ComClassFactory factory)
{
    ClassTable& table = Classes();
    std::lock_guard<std::mutex> guard(table.lock);
    table.entries.push_back({clsid, factory});
}

}  // namespace tessel::platform

using tessel::platform::tApartment;

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit)
{
    // Only the low four flag bits are accepted, and reserved must be null.
    if (reserved || (coInit & ~static_cast<DWORD>(0xF)))
        return E_INVALIDARG;
    const bool multithreaded = (coInit & COINIT_APARTMENTTHREADED) == 0;
    // A repeat call in the same mode adds to the count and returns S_FALSE. A different mode is
    // refused and not counted, so it needs no matching CoUninitialize.
    if (tApartment.initialisations > 0) {
        if (tApartment.multithreaded != multithreaded)
            return RPC_E_CHANGED_MODE;
        ++tApartment.initialisations;
        return S_FALSE;
    }
    tApartment.initialisations = 1;
    tApartment.multithreaded = multithreaded;
    return S_OK;
}

HRESULT CoInitialize(LPVOID reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    // Calls beyond the count are ignored.
    if (tApartment.initialisations > 0)
        --tApartment.initialisations;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object)
{
    // *object is cleared first so every later failure leaves it null.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (tApartment.initialisations == 0)
        return CO_E_NOTINITIALIZED;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    const tessel::platform::ComClassFactory factory = tessel::platform::FindClass(clsid);
    // An unknown class and a context with no CLSCTX_ALL bit both report REGDB_E_CLASSNOTREG.
    if (!factory || !(context & CLSCTX_ALL))
        return REGDB_E_CLASSNOTREG;
    return factory(iid, object);
}
