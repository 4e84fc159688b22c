// The ToolHelp snapshot's module record. Kernel exports no ToolHelp
// functions here ("CreateToolhelp32Snapshot" is not found); module lists
// come from PSAPI (win/psapi.h). Callers that bind the functions by name
// use these types.
#pragma once

#include "win/types.h"

#define TH32CS_SNAPMODULE 0x00000008u
#define MAX_MODULE_NAME32 255

// dwSize is sizeof(MODULEENTRY32W): WCHAR arrays take 4 bytes a character
// here, so the record is larger than the original's 1064 bytes.
typedef struct tagMODULEENTRY32W {
    DWORD dwSize;
    DWORD th32ModuleID;
    DWORD th32ProcessID;
    DWORD GlblcntUsage;
    DWORD ProccntUsage;
    BYTE* modBaseAddr;
    DWORD modBaseSize;
    HMODULE hModule;
    WCHAR szModule[MAX_MODULE_NAME32 + 1];
    WCHAR szExePath[MAX_PATH];
} MODULEENTRY32W, *PMODULEENTRY32W, *LPMODULEENTRY32W;

typedef HANDLE(WINAPI* CREATETOOLHELP32SNAPSHOT)(DWORD flags, DWORD processId);
typedef BOOL(WINAPI* MODULE32FIRSTW)(HANDLE snapshot, LPMODULEENTRY32W entry);
typedef BOOL(WINAPI* MODULE32NEXTW)(HANDLE snapshot, LPMODULEENTRY32W entry);
