// The maker's power-save library "DIZ.dll" from the program's folder: asks
// whether a printer sleeps in its power-save mode and wakes a USB printer.
// Without the library (or one of its entry points) every query answers 0 /
// false and callers go on as with an awake printer.
#pragma once

#include <string>

#include "platform/diz/diz.h"
#include "win/cstring.h"
#include "win/types.h"

class PowerSaveLibrary {
public:
    // The library from the program's folder.
    PowerSaveLibrary();
    // The library from that folder (with its trailing separator).
    explicit PowerSaveLibrary(const std::wstring& folder);
    ~PowerSaveLibrary();
    PowerSaveLibrary(const PowerSaveLibrary&) = delete;
    PowerSaveLibrary& operator=(const PowerSaveLibrary&) = delete;

    // One object for the process, made on first use.
    static PowerSaveLibrary* GetInstance();

    bool IsAvailable() const { return m_available; }
    // 122 when a text is empty; else the library's answer for the port (in
    // upper case): 1 when the printer sleeps.
    int IsSleepingUSB(const CString& model, const CString& port);
    // The same checks; the library's wake-up answer: 1 when the printer is awake.
    int WakeUpUSB(const CString& model, const CString& port);
    // Wakes the printer only when it reports that it sleeps (exactly 1):
    // the wake-up's answer, else the sleep query's.
    int WakeIfSleepingUSB(const CString& model, const CString& port);
    // True only when the library answers 1 for the address.
    bool IsSleepingNetwork(const CString& address);

private:
    bool Load(const std::wstring& folder);
    bool Bind();
    // The checks both USB queries make before they ask the library.
    int AskUSB(int (*entry)(const char*, const char*), const CString& model, const CString& port);

    HMODULE m_module = nullptr;
    isMicroPowerSaveMode_USB_Func m_isSleepingUSB = nullptr;
    WakeUpAndWait_USB_Func m_wakeUpUSB = nullptr;
    isMicroPowerSaveMode_Network_Func m_isSleepingNetwork = nullptr;
    bool m_available = false;
};
