// The USB scanner driver's I/O controls, on a still-image device's port
// ("\\.\Usbscan<n>", as win/sti.h lists it).
#pragma once

#include "win/types.h"

// The device descriptor's identity; output (and input) a DEVICE_DESCRIPTOR.
#define IOCTL_GET_DEVICE_DESCRIPTOR 0x80002018

typedef struct _DEVICE_DESCRIPTOR {
    USHORT usVendorId;
    USHORT usProductId;
    USHORT usBcdDevice;
    USHORT usLanguageId;
} DEVICE_DESCRIPTOR, *PDEVICE_DESCRIPTOR;
