// The USB hub driver's I/O controls and the USB descriptors they carry.
// Structures are byte-packed, as the hub driver lays them out; wide texts in
// them are WCHAR, while descriptors read from a device stay in their wire form
// (a string descriptor holds UTF-16LE bytes).
#pragma once

#include "win/types.h"

// Device types fill the top bits of a control code through CTL_CODE; 0x22 is the USB type that
// every IOCTL_USB_ code below carries.
#define FILE_DEVICE_USB 0x00000022
#define FILE_DEVICE_PARALLEL_PORT 0x00000016
#define METHOD_BUFFERED 0
#define METHOD_IN_DIRECT 1
#define METHOD_OUT_DIRECT 2
#define METHOD_NEITHER 3
#define FILE_ANY_ACCESS 0
// Packs the device type into bits 16 and up, the access into bits 14 and 15, the function into
// bits 2 to 13 and the method into bits 0 and 1. For example, CTL_CODE(FILE_DEVICE_USB, 258,
// METHOD_BUFFERED, FILE_ANY_ACCESS) is 0x220000 | (258 << 2) = 0x00220408.
#define CTL_CODE(type, function, method, access)                                                                       \
    (((DWORD)(type) << 16) | ((DWORD)(access) << 14) | ((DWORD)(function) << 2) | (DWORD)(method))

// Written out as numbers, these codes equal CTL_CODE results with FILE_DEVICE_USB, METHOD_BUFFERED
// and FILE_ANY_ACCESS, with functions 258, 259, 260, 261, 264 and 274 in order.
#define IOCTL_USB_GET_NODE_INFORMATION 0x00220408
#define IOCTL_USB_GET_NODE_CONNECTION_INFORMATION 0x0022040C
#define IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION 0x00220410
#define IOCTL_USB_GET_NODE_CONNECTION_NAME 0x00220414
#define IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME 0x00220420
#define IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX 0x00220448

// {F18A0E88-C30C-11D0-8815-00A0C906BED8}
inline constexpr GUID GUID_DEVINTERFACE_USB_HUB = {
    0xF18A0E88, 0xC30C, 0x11D0, {0x88, 0x15, 0x00, 0xA0, 0xC9, 0x06, 0xBE, 0xD8}};
// {A5DCBF10-6530-11D2-901F-00C04FB951ED}
inline constexpr GUID GUID_DEVINTERFACE_USB_DEVICE = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

// Descriptor types and standard requests.
#define USB_DEVICE_DESCRIPTOR_TYPE 0x01
#define USB_CONFIGURATION_DESCRIPTOR_TYPE 0x02
#define USB_STRING_DESCRIPTOR_TYPE 0x03
#define USB_INTERFACE_DESCRIPTOR_TYPE 0x04
#define USB_ENDPOINT_DESCRIPTOR_TYPE 0x05
#define USB_HUB_DESCRIPTOR_TYPE 0x29
#define USB_REQUEST_GET_STATUS 0x00
#define USB_REQUEST_GET_DESCRIPTOR 0x06
#define USB_REQUEST_GET_CONFIGURATION 0x08
#define USB_DEVICE_CLASS_IMAGE 0x06
#define USB_DEVICE_CLASS_PRINTER 0x07
#define USB_DEVICE_CLASS_HUB 0x09
// Applied to bEndpointAddress, a set 0x80 bit means an IN endpoint. The type mask applies to
// bmAttributes, so bmAttributes 0x02 & 0x03 gives USB_ENDPOINT_TYPE_BULK.
#define USB_ENDPOINT_DIRECTION_MASK 0x80
#define USB_ENDPOINT_TYPE_MASK 0x03
#define USB_ENDPOINT_TYPE_CONTROL 0x00
#define USB_ENDPOINT_TYPE_ISOCHRONOUS 0x01
#define USB_ENDPOINT_TYPE_BULK 0x02
#define USB_ENDPOINT_TYPE_INTERRUPT 0x03

#pragma pack(push, 1)

// Packed to the 18 bytes of the wire form. bcdUSB and bcdDevice are binary-coded decimal, so
// 0x0200 reads as 2.00.
typedef struct _USB_DEVICE_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    USHORT bcdUSB;
    UCHAR bDeviceClass;
    UCHAR bDeviceSubClass;
    UCHAR bDeviceProtocol;
    UCHAR bMaxPacketSize0;
    USHORT idVendor;
    USHORT idProduct;
    USHORT bcdDevice;
    UCHAR iManufacturer;
    UCHAR iProduct;
    UCHAR iSerialNumber;
    UCHAR bNumConfigurations;
} USB_DEVICE_DESCRIPTOR, *PUSB_DEVICE_DESCRIPTOR;

// wTotalLength counts this descriptor together with every interface and endpoint descriptor that
// follows it in the same answer.
typedef struct _USB_CONFIGURATION_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    USHORT wTotalLength;
    UCHAR bNumInterfaces;
    UCHAR bConfigurationValue;
    UCHAR iConfiguration;
    UCHAR bmAttributes;
    UCHAR MaxPower;
} USB_CONFIGURATION_DESCRIPTOR, *PUSB_CONFIGURATION_DESCRIPTOR;

typedef struct _USB_INTERFACE_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bInterfaceNumber;
    UCHAR bAlternateSetting;
    UCHAR bNumEndpoints;
    UCHAR bInterfaceClass;
    UCHAR bInterfaceSubClass;
    UCHAR bInterfaceProtocol;
    UCHAR iInterface;
} USB_INTERFACE_DESCRIPTOR, *PUSB_INTERFACE_DESCRIPTOR;

// Without packing, wMaxPacketSize would be padded to an even offset. Packed, the descriptor takes
// 7 bytes, and USB_PIPE_INFO takes 7 + 4 = 11.
typedef struct _USB_ENDPOINT_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bEndpointAddress;
    UCHAR bmAttributes;
    USHORT wMaxPacketSize;
    UCHAR bInterval;
} USB_ENDPOINT_DESCRIPTOR, *PUSB_ENDPOINT_DESCRIPTOR;

// A string descriptor as the device sends it: bString holds UTF-16LE bytes.
typedef struct _USB_STRING_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    // Only the first character is declared; the text runs for bLength - 2 bytes. For example,
    // bLength 10 carries 8 bytes, which is four UTF-16 code units.
    UCHAR bString[2];
} USB_STRING_DESCRIPTOR, *PUSB_STRING_DESCRIPTOR;

typedef struct _USB_HUB_DESCRIPTOR {
    UCHAR bDescriptorLength;
    UCHAR bDescriptorType;
    UCHAR bNumberOfPorts;
    USHORT wHubCharacteristics;
    UCHAR bPowerOnToPowerGood;
    UCHAR bHubControlCurrent;
    // 7 fixed bytes plus this 64-byte mask make the hub descriptor 71 bytes. The BOOLEAN after it
    // makes USB_HUB_INFORMATION 72.
    UCHAR bRemoveAndPowerMask[64];
} USB_HUB_DESCRIPTOR, *PUSB_HUB_DESCRIPTOR;

typedef struct _USB_HUB_INFORMATION {
    USB_HUB_DESCRIPTOR HubDescriptor;
    BOOLEAN HubIsBusPowered;
} USB_HUB_INFORMATION, *PUSB_HUB_INFORMATION;

typedef struct _USB_MI_PARENT_INFORMATION {
    ULONG NumberOfInterfaces;
} USB_MI_PARENT_INFORMATION, *PUSB_MI_PARENT_INFORMATION;

typedef enum _USB_HUB_NODE { UsbHub = 0, UsbMIParent = 1 } USB_HUB_NODE;

// The 4-byte NodeType plus the 72-byte union give the 76 bytes asserted below. NodeType tells
// which member of the union is filled.
typedef struct _USB_NODE_INFORMATION {
    USB_HUB_NODE NodeType;
    union {
        USB_HUB_INFORMATION HubInformation;
        USB_MI_PARENT_INFORMATION MiParentInformation;
    } u;
} USB_NODE_INFORMATION, *PUSB_NODE_INFORMATION;

typedef struct _USB_PIPE_INFO {
    USB_ENDPOINT_DESCRIPTOR EndpointDescriptor;
    ULONG ScheduleOffset;
} USB_PIPE_INFO, *PUSB_PIPE_INFO;

typedef enum _USB_CONNECTION_STATUS {
    NoDeviceConnected = 0,
    DeviceConnected = 1,
    DeviceFailedEnumeration = 2,
    DeviceGeneralFailure = 3,
    DeviceCausedOvercurrent = 4,
    DeviceNotEnoughPower = 5,
    DeviceNotEnoughBandwidth = 6,
    DeviceHubNestedTooDeeply = 7,
    DeviceInLegacyHub = 8,
} USB_CONNECTION_STATUS;

typedef enum _USB_DEVICE_SPEED {
    UsbLowSpeed = 0,
    UsbFullSpeed = 1,
    UsbHighSpeed = 2,
    UsbSuperSpeed = 3,
} USB_DEVICE_SPEED;

// The older form: LowSpeed in place of Speed.
typedef struct _USB_NODE_CONNECTION_INFORMATION {
    ULONG ConnectionIndex;
    USB_DEVICE_DESCRIPTOR DeviceDescriptor;
    UCHAR CurrentConfigurationValue;
    BOOLEAN LowSpeed;
    BOOLEAN DeviceIsHub;
    USHORT DeviceAddress;
    ULONG NumberOfOpenPipes;
    USB_CONNECTION_STATUS ConnectionStatus;
    USB_PIPE_INFO PipeList[];
} USB_NODE_CONNECTION_INFORMATION, *PUSB_NODE_CONNECTION_INFORMATION;

// 4 + 18 + 1 + 1 + 1 + 2 + 4 + 4 gives 35 bytes, and PipeList adds none. A buffer for n pipes
// needs 35 + 11n bytes, so two pipes need 57.
typedef struct _USB_NODE_CONNECTION_INFORMATION_EX {
    ULONG ConnectionIndex;
    USB_DEVICE_DESCRIPTOR DeviceDescriptor;
    UCHAR CurrentConfigurationValue;
    // Holds a USB_DEVICE_SPEED value in one byte, where the older form's LowSpeed holds only a
    // flag.
    UCHAR Speed;
    BOOLEAN DeviceIsHub;
    USHORT DeviceAddress;
    ULONG NumberOfOpenPipes;
    USB_CONNECTION_STATUS ConnectionStatus;
    USB_PIPE_INFO PipeList[];
} USB_NODE_CONNECTION_INFORMATION_EX, *PUSB_NODE_CONNECTION_INFORMATION_EX;

// The 4-byte index and the 8-byte setup packet make 12 bytes, and Data follows them; a buffer
// needs 12 + wLength bytes. For GET_DESCRIPTOR, wValue carries the descriptor type in its high
// byte and the index in its low byte: string 2 is 0x0302.
typedef struct _USB_DESCRIPTOR_REQUEST {
    ULONG ConnectionIndex;
    struct {
        UCHAR bmRequest;
        UCHAR bRequest;
        USHORT wValue;
        USHORT wIndex;
        USHORT wLength;
    } SetupPacket;
    UCHAR Data[];
} USB_DESCRIPTOR_REQUEST, *PUSB_DESCRIPTOR_REQUEST;

// ActualLength is the size in bytes of the whole structure the name needs.
typedef struct _USB_NODE_CONNECTION_DRIVERKEY_NAME {
    ULONG ConnectionIndex;
    ULONG ActualLength;
    // Only one character is declared; the name continues past it within the ActualLength bytes.
    WCHAR DriverKeyName[1];
} USB_NODE_CONNECTION_DRIVERKEY_NAME, *PUSB_NODE_CONNECTION_DRIVERKEY_NAME;

// The same shape names the hub on a port (for an external hub).
typedef struct _USB_NODE_CONNECTION_NAME {
    ULONG ConnectionIndex;
    ULONG ActualLength;
    WCHAR NodeName[1];
} USB_NODE_CONNECTION_NAME, *PUSB_NODE_CONNECTION_NAME;

#pragma pack(pop)

// These pin the packed layouts: a changed field or packing breaks the build instead of the
// exchange with the hub driver.
static_assert(sizeof(USB_DEVICE_DESCRIPTOR) == 18, "wire layout");
static_assert(sizeof(USB_NODE_INFORMATION) == 76, "hub driver layout");
static_assert(sizeof(USB_NODE_CONNECTION_INFORMATION_EX) == 35, "hub driver layout");
static_assert(sizeof(USB_PIPE_INFO) == 11, "hub driver layout");
static_assert(sizeof(USB_DESCRIPTOR_REQUEST) == 12, "hub driver layout");
