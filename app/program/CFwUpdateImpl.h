// TesselApp's binding of the upgrade engine: the library loaded at run time
// and seven of its exports bound by name, each behind a method that traces
// the call and reduces the export's result to a boolean. A missing export
// makes only its own method fail.
#pragma once

#include "engine/core/TesselDLL.h"
#include "win/cstring.h"
#include "win/types.h"

class CFwUpdateImpl {
public:
    explicit CFwUpdateImpl(HMODULE module);
    virtual ~CFwUpdateImpl() = default;
    CFwUpdateImpl(const CFwUpdateImpl&) = delete;
    CFwUpdateImpl& operator=(const CFwUpdateImpl&) = delete;

    bool AllBound() const { return m_allBound; }

    // The engine's job for the printer of the engine input file; *status the outcome.
    bool InitFirmwareUpgrade(const CString& configPath, const CString& portKey, int* status);
    bool StartFirmwareUpgrade(const CString& configPath, const CString& portKey, int* status);
    // False when the engine knows no job under the key.
    bool GetUpgradeProgress(int* status, const CString& portKey, int* mainPercent, int* subPercent);
    bool GetLastErrorString(int* code, CString* message, const CString& text);
    // Whether the printer's web server takes the credentials (plain HTTP, no redirects).
    bool ValidateNWDeviceCredential(const CString& host, const CString& user, const CString& password);
    bool Encrypt(const CString& text, CString* out);
    // Whether the printer's web server asks for a password.
    bool IsTWSPasswordEnabled(const CString& host);

private:
    HMODULE m_module;
    bool m_allBound = false;
    INITFWUPGRADE_FN m_init = nullptr;
    STARTFWUPGRADE_FN m_start = nullptr;
    GETFWPROGRESS_FN m_progress = nullptr;
    GETLASTERRORSTRING_FN m_lastError = nullptr;
    CheckNWTWSlogin_FN m_checkLogin = nullptr;
    IsEnableEWSPassword_FN m_passwordEnabled = nullptr;
    Encrypt_FN m_encrypt = nullptr;
};
