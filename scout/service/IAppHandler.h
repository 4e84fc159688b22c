// What a host program hands ScoutDlg: its call-back object and the call-back
// functions of the dialog exports. TesselApp's handler includes this header,
// so the slot order of IAppHandler is part of the library's interface.
#pragma once

#include "win/globalmem.h"
#include "win/types.h"

// The caller's device filter: asked once per found device with its
// one-device document; nonzero keeps the device. *contentXml may be replaced
// by a block of the caller's content document.
typedef int(WINAPI* FilterFn)(HGLOBAL deviceXml, HGLOBAL* contentXml);
// Told the search dialog's window once while it starts, when no handler is given.
typedef void(WINAPI* SetParentWindowFn)(HWND dialogWindow);
// Asked by the Add button with the number of devices written; true closes
// the dialog with OK.
typedef bool (*AddConfirmFn)(int deviceCount);

// The host's call-back object. The dialog keeps the pointer for its life and
// never deletes it.
class IAppHandler {
public:
    // Nonzero keeps the device whose one-device document deviceXml holds.
    virtual int OnAddDevice(HGLOBAL deviceXml, HGLOBAL* contentXml) = 0;
    // The dialog's window, as the owner of the host's own message boxes.
    virtual void SetParentWindow(HWND window) { (void)window; }
    // Offered every message of the dialog first: setting *handled takes the
    // result as the message box's answer and shows no box.
    virtual int OnControlEvent(const wchar_t* eventName, HGLOBAL deviceListDocument, const wchar_t* text, int* handled)
    {
        (void)eventName;
        (void)deviceListDocument;
        (void)text;
        (void)handled;
        return 1;
    }
    // The SNMP community dialog's window, once it is laid out.
    virtual int SetOwnerWindow(HWND window)
    {
        (void)window;
        return 0;
    }
    virtual ~IAppHandler() = default;
};
