// Random numbers from the system's generator (the kernel's entropy pool).
#pragma once

#include "win/types.h"

typedef LONG NTSTATUS;
typedef PVOID BCRYPT_ALG_HANDLE;
typedef UCHAR* PUCHAR;

#define STATUS_SUCCESS ((NTSTATUS)0x00000000L)
#define STATUS_INVALID_HANDLE ((NTSTATUS)0xC0000008L)
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000DL)
#define STATUS_UNSUCCESSFUL ((NTSTATUS)0xC0000001L)

#define BCRYPT_USE_SYSTEM_PREFERRED_RNG 0x00000002

// Only the system-preferred generator exists: the handle must be null and the
// flags BCRYPT_USE_SYSTEM_PREFERRED_RNG.
PLATFORM_API NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, PUCHAR buffer, ULONG count, ULONG flags);
