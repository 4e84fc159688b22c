// The modules of a process, listed through PSAPI when it loads and through
// a ToolHelp snapshot otherwise, and the test whether an address lies in a
// system module (user's or the common controls' window procedures).
#pragma once

#include <memory>

#include "win/psapi.h"
#include "win/tlhelp32.h"

// Whether modules can be listed at all: PSAPI loaded, or kernel exports
// "CreateToolhelp32Snapshot". Skinning needs it.
BOOL SKModuleEnumerationAvailable();

class CSKSkinManagerModuleList {
public:
    class CModuleEnumerator {
    public:
        explicit CModuleEnumerator(DWORD processId) : m_processId(processId) {}
        virtual ~CModuleEnumerator() = default;
        virtual HMODULE GetFirstModule() = 0;
        virtual HMODULE GetNextModule() = 0;
        virtual BOOL GetModuleInformation(HMODULE module, MODULEINFO* info) = 0;

    protected:
        DWORD m_processId;
    };

    class CPsapiModuleEnumerator : public CModuleEnumerator {
    public:
        CPsapiModuleEnumerator(DWORD processId, HMODULE psapi);
        HMODULE GetFirstModule() override;
        HMODULE GetNextModule() override;
        BOOL GetModuleInformation(HMODULE module, MODULEINFO* info) override;

    private:
        typedef BOOL(WINAPI* ENUMPROCESSMODULES)(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD needed);
        typedef BOOL(WINAPI* GETMODULEINFORMATION)(HANDLE process, HMODULE module, LPMODULEINFO info, DWORD size);

        ENUMPROCESSMODULES m_pfnEnumProcessModules = nullptr;
        GETMODULEINFORMATION m_pfnGetModuleInformation = nullptr;
        HMODULE m_psapi;
        std::unique_ptr<HMODULE[]> m_modules;
        DWORD m_index = 0;
        DWORD m_count = 0;
    };

    // Never chosen where kernel has no ToolHelp functions (as here).
    class CToolHelpModuleEnumerator : public CModuleEnumerator {
    public:
        explicit CToolHelpModuleEnumerator(DWORD processId);
        ~CToolHelpModuleEnumerator() override;
        HMODULE GetFirstModule() override;
        HMODULE GetNextModule() override;
        BOOL GetModuleInformation(HMODULE module, MODULEINFO* info) override;

    private:
        HANDLE m_snapshot;
        CREATETOOLHELP32SNAPSHOT m_pfnCreateToolhelp32Snapshot = nullptr;
        MODULE32NEXTW m_pfnModule32NextW = nullptr;
        MODULE32FIRSTW m_pfnModule32FirstW = nullptr;
        MODULEENTRY32W m_entry{};
    };

    explicit CSKSkinManagerModuleList(DWORD processId);
    virtual ~CSKSkinManagerModuleList() = default;

    // Module handles, null at the end or without a way to list them.
    HMODULE GetFirstModule();
    HMODULE GetNextModule();
    BOOL GetModuleInformation(HMODULE module, MODULEINFO* info);
    // Which enumerator was chosen (null: none).
    CModuleEnumerator* GetEnumerator() const { return m_enumerator.get(); }

private:
    std::unique_ptr<CModuleEnumerator> m_enumerator;
};

// TRUE when the address lies strictly inside "USER32.DLL", the loaded
// "COMCTL32.DLL" (its range read again when another one is loaded) or, on
// the NT family from 5.1, "NTDLL.DLL". A range that cannot be read is read
// again on the next call. (Every code address of a 64-bit process lies above
// 0xFFFF0000, so that 32-bit rule has no place here.)
BOOL SKIsSystemProcedure(const void* address);
