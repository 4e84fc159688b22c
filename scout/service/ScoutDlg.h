// ScoutDlg's exported interface: plain functions that a host binds by name.
// Results: 0 success, 6 a missing input string or block, 8 a caller's buffer
// too small, otherwise a system error code. A device-list document comes
// back as a fixed global block (handle = address of the UTF-16 text), which
// the caller frees with FreeDeviceList. A NULL output pointer is not written.
// The dialog exports show no dialog where nobody would see it (no display):
// they say so in a line on stderr and give at once what Cancel pressed as
// the dialog opens gives, storing nothing.
#pragma once

#include "scout/service/IAppHandler.h"
#include "win/unknwn.h"

#define SCOUTDLG_API extern "C" __attribute__((visibility("default")))

SCOUTDLG_API int WINAPI GetDeviceList(HWND parentWindow, WORD langId, FilterFn filter, const wchar_t* optionXml,
                                      int* modalResult, HGLOBAL* outXml, SetParentWindowFn setParentWindow);
SCOUTDLG_API int WINAPI GetDeviceList2(HWND parentWindow, WORD langId, const wchar_t* optionXml, int* modalResult,
                                       HGLOBAL* outXml, IAppHandler* handler);
SCOUTDLG_API int WINAPI GetDeviceList_LCode(HWND parentWindow, const char* langCode, const wchar_t* optionXml,
                                            int* modalResult, HGLOBAL* outXml, IAppHandler* handler);
SCOUTDLG_API int WINAPI GetDeviceList3(AddConfirmFn addConfirm, HWND parentWindow, WORD langId, FilterFn filter,
                                       const wchar_t* optionXml, int* modalResult, wchar_t* outBuffer, int outChars,
                                       SetParentWindowFn setParentWindow);
SCOUTDLG_API int WINAPI FreeDeviceList(HGLOBAL* xml);
SCOUTDLG_API int WINAPI GetPrinterList(const wchar_t* optionXmlOrAppName, HGLOBAL* outXml);
SCOUTDLG_API int WINAPI RemoveDeviceList(const wchar_t* optionXmlOrAppName);
SCOUTDLG_API int WINAPI GetSelectedDevice(const wchar_t* optionXmlOrAppName, HGLOBAL* outXml);
SCOUTDLG_API int WINAPI RefreshDeviceList(const wchar_t* appTag, const wchar_t* optionXml);
SCOUTDLG_API int WINAPI AddFirewallException(const wchar_t* imagePath, const wchar_t* name);
SCOUTDLG_API int WINAPI RemoveFirewallException(const wchar_t* imagePath, const wchar_t* name);
SCOUTDLG_API int WINAPI GetDeviceInformation(const wchar_t* ipAddress, HGLOBAL* outXml,
                                             const wchar_t* snmpCommunityKey);
SCOUTDLG_API int WINAPI IsOnlineDevice(const wchar_t* ipAddress, const wchar_t* snmpCommunityKey, int* online);
SCOUTDLG_API int WINAPI GetLocalDeviceInformation(const wchar_t* deviceKey, const wchar_t* optionXml, HGLOBAL* outXml);
SCOUTDLG_API int WINAPI GetMultiDeviceInformation(const wchar_t* portsXml, const wchar_t* optionXmlOrAppName,
                                                  HGLOBAL* outXml, const wchar_t* snmpCommunityKey, int flag);
SCOUTDLG_API int WINAPI MergeDevicelistXML(const wchar_t* optionXml);
SCOUTDLG_API int WINAPI GetConnectedNWDevices(HGLOBAL* outXml, const wchar_t* snmpCommunityKey);
SCOUTDLG_API int WINAPI GetConnectedUSBDevices(HGLOBAL* outXml);

// The self-registration entry points of a component library; this one
// defines no classes and has no type information to register.
SCOUTDLG_API HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object);
SCOUTDLG_API HRESULT WINAPI DllCanUnloadNow();
SCOUTDLG_API HRESULT WINAPI DllRegisterServer();
SCOUTDLG_API HRESULT WINAPI DllUnregisterServer();

// The exports as a host binds them.
typedef int(WINAPI* GetDeviceList_FN)(HWND, WORD, FilterFn, const wchar_t*, int*, HGLOBAL*, SetParentWindowFn);
typedef int(WINAPI* GetDeviceList2_FN)(HWND, WORD, const wchar_t*, int*, HGLOBAL*, IAppHandler*);
typedef int(WINAPI* GetDeviceList_LCode_FN)(HWND, const char*, const wchar_t*, int*, HGLOBAL*, IAppHandler*);
typedef int(WINAPI* GetDeviceList3_FN)(AddConfirmFn, HWND, WORD, FilterFn, const wchar_t*, int*, wchar_t*, int,
                                       SetParentWindowFn);
typedef int(WINAPI* FreeDeviceList_FN)(HGLOBAL*);
typedef int(WINAPI* GetPrinterList_FN)(const wchar_t*, HGLOBAL*);
typedef int(WINAPI* RemoveDeviceList_FN)(const wchar_t*);
typedef int(WINAPI* GetSelectedDevice_FN)(const wchar_t*, HGLOBAL*);
typedef int(WINAPI* RefreshDeviceList_FN)(const wchar_t*, const wchar_t*);
typedef int(WINAPI* AddFirewallException_FN)(const wchar_t*, const wchar_t*);
typedef int(WINAPI* RemoveFirewallException_FN)(const wchar_t*, const wchar_t*);
typedef int(WINAPI* GetDeviceInformation_FN)(const wchar_t*, HGLOBAL*, const wchar_t*);
typedef int(WINAPI* IsOnlineDevice_FN)(const wchar_t*, const wchar_t*, int*);
typedef int(WINAPI* GetLocalDeviceInformation_FN)(const wchar_t*, const wchar_t*, HGLOBAL*);
typedef int(WINAPI* GetMultiDeviceInformation_FN)(const wchar_t*, const wchar_t*, HGLOBAL*, const wchar_t*, int);
typedef int(WINAPI* MergeDevicelistXML_FN)(const wchar_t*);
typedef int(WINAPI* GetConnectedNWDevices_FN)(HGLOBAL*, const wchar_t*);
typedef int(WINAPI* GetConnectedUSBDevices_FN)(HGLOBAL*);
typedef HRESULT(WINAPI* DllGetClassObject_FN)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(WINAPI* DllCanUnloadNow_FN)();
typedef HRESULT(WINAPI* DllRegisterServer_FN)();
typedef HRESULT(WINAPI* DllUnregisterServer_FN)();
