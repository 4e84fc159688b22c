// The maker's power-save library (libDIZ.so, loaded by name as "DIZ.dll"):
// whether a printer is in its micro power-save mode, and waking a USB
// printer from it. Texts are in the ANSI code page. Each answers 1 for yes
// (asleep, awake); 0 for no, and when the printer cannot be asked.
#pragma once

extern "C" {

// The USB printer on that port (a port name such as USB001, compared without
// case). The model is accepted and not needed: the printers answer their
// power-save request whatever their model.
typedef int (*isMicroPowerSaveMode_USB_Func)(const char* model, const char* port);
// Wakes the USB printer on that port and waits until it reports that it is
// awake (at most 15 seconds): 1 once it is awake.
typedef int (*WakeUpAndWait_USB_Func)(const char* model, const char* port);
// The network printer at that address (IPv4 or IPv6 text), asked by SNMP
// with the maker's read community.
typedef int (*isMicroPowerSaveMode_Network_Func)(const char* address);
}
