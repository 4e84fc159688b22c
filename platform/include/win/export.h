// Symbol visibility of the platform layer. Everything is compiled hidden; the
// layer's interface is marked for export so that exactly one instance of the
// layer (its handle tables, clock and sinks) serves the whole process.
#pragma once

#define PLATFORM_API __attribute__((visibility("default")))

// A function that modules reach through their import tables, as on the
// original platform, so that it can be redirected module by module
// (tessel/imports.h lists them). The system modules (kernel, gdi and user,
// built with TESSEL_SYSTEM_MODULE) export it under its own name and call each
// other directly. Everywhere else the name is the calling module's slot: a
// call goes through the slot, and the name used as a value is the slot's
// current value, as an import address table gives it.
#ifdef TESSEL_SYSTEM_MODULE
#define IMPORTED_API(ret, name, params) extern "C" PLATFORM_API ret name params
#else
#define IMPORTED_API(ret, name, params)                                                                                \
    extern "C++" __attribute__((visibility("hidden"))) ret(*&name) params __asm__("tessel_slot_" #name)
#endif
