// The configuration manager's view of the device tree: parents, children and
// instance ids of device nodes. A node that has left the tree is no longer found.
#pragma once

#include "win/types.h"

typedef DWORD DEVINST;
typedef DEVINST* PDEVINST;
typedef DWORD CONFIGRET;

#define CR_SUCCESS 0x00000000
#define CR_INVALID_POINTER 0x00000003
#define CR_INVALID_FLAG 0x00000004
#define CR_INVALID_DEVNODE 0x00000005
#define CR_INVALID_DEVINST CR_INVALID_DEVNODE
#define CR_NO_SUCH_DEVNODE 0x0000000D
#define CR_NO_SUCH_DEVINST CR_NO_SUCH_DEVNODE
#define CR_BUFFER_SMALL 0x0000001A

#define MAX_DEVICE_ID_LEN 200

PLATFORM_API CONFIGRET CM_Get_Parent(PDEVINST parent, DEVINST node, ULONG flags);
PLATFORM_API CONFIGRET CM_Get_Child(PDEVINST child, DEVINST node, ULONG flags);
PLATFORM_API CONFIGRET CM_Get_Sibling(PDEVINST sibling, DEVINST node, ULONG flags);
// length is in characters; the id is terminated when room is left for it.
PLATFORM_API CONFIGRET CM_Get_Device_IDW(DEVINST node, PWSTR buffer, ULONG length, ULONG flags);
// The id's length in characters, without the terminator.
PLATFORM_API CONFIGRET CM_Get_Device_ID_Size(PULONG length, DEVINST node, ULONG flags);
