// ConfigDeck's exported interface, bound by name by a host outside the
// system. GetConfigurationUI shows the modal "Network Settings" sheet on the
// caller's thread and returns 0 in every case (where nobody would see it,
// no display, it shows nothing, says so in a line on stderr and returns at
// once, storing nothing, as its Cancel does); the other four are the
// standard exports of an in-process server, which has no classes or type
// library to register here.
#pragma once

#include <cstdint>

#include "win/unknwn.h"

#define CONFIGDECK_API extern "C" __attribute__((visibility("default")))

// languageCode: a two-letter code ("EN", "KR", "AB"; null or empty: US
// English); optionXml: the option document in the ANSI code page, or null.
CONFIGDECK_API int32_t WINAPI GetConfigurationUI(int32_t reserved, const char* languageCode, const char* optionXml);
CONFIGDECK_API HRESULT WINAPI DllCanUnloadNow();
CONFIGDECK_API HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object);
CONFIGDECK_API HRESULT WINAPI DllRegisterServer();
CONFIGDECK_API HRESULT WINAPI DllUnregisterServer();

typedef int32_t(WINAPI* GetConfigurationUI_FN)(int32_t, const char*, const char*);
typedef HRESULT(WINAPI* DllCanUnloadNow_FN)();
typedef HRESULT(WINAPI* DllGetClassObject_FN)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(WINAPI* DllRegisterServer_FN)();
typedef HRESULT(WINAPI* DllUnregisterServer_FN)();
