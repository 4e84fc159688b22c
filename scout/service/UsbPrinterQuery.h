// Requests to a USB printer through the device path of its printing
// interface, below the discovery framework. Every handle opened is closed
// before a call returns.
#pragma once

#include "win/cstring.h"

class UsbPrinterQuery {
public:
    // Kind 0: the IEEE 1284 device ID without its last byte; kind 2: the
    // reply to vendor request 0xE0; other kinds: empty. The device ID request
    // opens the printer exclusively: a printer that another handle holds
    // gives an empty text, also for kind 2. Empty on any failure.
    static CString Query(CString devicePath, int kind);
    // Vendor request 0xE0 on a shared open; 1 when the printer returned at
    // least one byte (*out then holds the reply up to its first zero byte).
    static int QueryVendorData(CString* out, CString devicePath);
};
