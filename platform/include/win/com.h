// The component object runtime: each thread's apartment and the creation of
// the classes the layer provides. A thread must initialise COM before it
// creates an object, as on the original platform; the initialisations of a
// thread are counted and each successful one is balanced by CoUninitialize.
//
// Interface and class identities are reachable as __uuidof(Type) for the
// types that declare them with TESSEL_DECLARE_UUID (the compiler extension of
// the original platform does not exist here).
#pragma once

#include "win/objbase.h"

typedef enum tagCOINIT {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
} COINIT;

typedef enum tagCLSCTX {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
} CLSCTX;
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// S_OK for the thread's first initialisation, S_FALSE for each further one in
// the same apartment kind (both counted), RPC_E_CHANGED_MODE (not counted)
// when the thread is already in the other kind. Bit 0x2 of coInit selects the
// single-threaded apartment; without it the thread joins the multithreaded one.
PLATFORM_API HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
// CoInitializeEx with COINIT_APARTMENTTHREADED.
PLATFORM_API HRESULT CoInitialize(LPVOID reserved);
// Balances one counted initialisation; the last one leaves the apartment.
// Without an initialisation it does nothing.
PLATFORM_API void CoUninitialize();

// Creates an instance of one of the layer's classes (the XML DOM documents of
// win/xmldom.h) and asks it for `iid`. CO_E_NOTINITIALIZED on a thread that has
// not initialised COM; REGDB_E_CLASSNOTREG for an unknown class or a context
// without any server kind; CLASS_E_NOAGGREGATION with an outer object.
PLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);

namespace tessel::platform {

// The identity of an interface or class type, for __uuidof.
template <class T> struct Uuid;

}  // namespace tessel::platform

#define TESSEL_DECLARE_UUID(type, guid)                                                                                \
    template <> struct tessel::platform::Uuid<type> {                                                                  \
        static constexpr const GUID& value = guid;                                                                     \
    }

#define __uuidof(type) (::tessel::platform::Uuid<type>::value)

TESSEL_DECLARE_UUID(IUnknown, IID_IUnknown);
