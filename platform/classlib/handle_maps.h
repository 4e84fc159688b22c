// The thread's objects of window, DC and GDI handles in this module's copy
// of the class library: the permanent ones, bound by their objects, and
// the temporary ones FromHandle makes for other handles.
#pragma once

#include <unordered_map>

class CWnd;
class CDC;
class CGdiObject;
class CMenu;

namespace tessel::classlib {

template <class T> class HandleMap {
public:
    T* Permanent(void* handle) const
    {
        auto it = permanent_.find(handle);
        return it == permanent_.end() ? nullptr : it->second;
    }
    void Add(void* handle, T* object) { permanent_[handle] = object; }
    void Remove(void* handle) { permanent_.erase(handle); }
    // The permanent object, else a temporary one made by make(handle).
    template <class Make> T* Find(void* handle, Make make)
    {
        if (T* object = Permanent(handle))
            return object;
        auto it = temporary_.find(handle);
        if (it != temporary_.end())
            return it->second;
        T* object = make(handle);
        temporary_[handle] = object;
        return object;
    }
    // Lets go of the temporary objects: release takes the handle out of
    // one and deletes it.
    template <class Release> void FreeTemporaries(Release release)
    {
        auto temporary = std::move(temporary_);
        temporary_.clear();
        for (auto& [handle, object] : temporary)
            release(object);
    }

private:
    std::unordered_map<void*, T*> permanent_;
    std::unordered_map<void*, T*> temporary_;
};

struct ThreadMaps {
    HandleMap<CWnd> windows;
    HandleMap<CDC> dcs;
    HandleMap<CGdiObject> objects;
    HandleMap<CMenu> menus;
    ~ThreadMaps();
    void FreeTemporaries();
};

// The calling thread's maps of this copy.
ThreadMaps& Maps();

}  // namespace tessel::classlib
