// The USB printing class driver's I/O controls, on a printer's device path.
#pragma once

#include "win/types.h"

// Device to host, class, interface: GET_DEVICE_ID; the answer starts with its
// two-byte big-endian length (the two bytes included).
#define IOCTL_USBPRINT_GET_1284_ID 0x00220034
// One byte of port status (GET_PORT_STATUS).
#define IOCTL_USBPRINT_GET_LPT_STATUS 0x00220030
// Vendor requests to the printing interface. Input: request, value high and
// low byte, index high and low byte (a missing index reads as 0); for the SET
// form the data to send follows.
#define IOCTL_USBPRINT_VENDOR_SET_COMMAND 0x00220038
#define IOCTL_USBPRINT_VENDOR_GET_COMMAND 0x0022003C
#define IOCTL_USBPRINT_SOFT_RESET 0x00220040

// The parallel-port forms: the device ID as text without its length prefix.
#define IOCTL_PAR_QUERY_DEVICE_ID 0x0016000C
#define IOCTL_PAR_QUERY_DEVICE_ID_SIZE 0x00160010

typedef struct _PAR_DEVICE_ID_SIZE_INFORMATION {
    ULONG DeviceIdSize;  // bytes of the text including its terminating zero
} PAR_DEVICE_ID_SIZE_INFORMATION, *PPAR_DEVICE_ID_SIZE_INFORMATION;

// {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}
inline constexpr GUID GUID_DEVINTERFACE_USBPRINT = {
    0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};
