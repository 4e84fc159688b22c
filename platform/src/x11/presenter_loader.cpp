// The X11 presenter's loading, compiled into user: the presenter is a library
// of its own, so that only a process that shows its windows on a display
// loads Xlib.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "tessel/presenter.h"

namespace tessel::platform {

Presenter* LoadX11Presenter()
{
    // The presenter lies beside this library.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&LoadX11Presenter), &info) || !info.dli_fname)
        return nullptr;
    std::string path = info.dli_fname;
    path = path.substr(0, path.rfind('/') + 1) + "libtessel_x11.so";
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // A broken installation; a display that does not open is said by
        // whoever would have shown a window on it.
        std::fprintf(stderr, "tessel: no X11 presenter (%s)\n", dlerror());
        return nullptr;
    }
    auto create = reinterpret_cast<TesselCreatePresenter>(dlsym(module, "tessel_CreateX11Presenter"));
    return create ? create() : nullptr;
}

}  // namespace tessel::platform
