/*
 * Wraps the upgrade engine's exports, which the constructor binds. Each method first checks that
 * its own export was found and returns false without calling when it was not. Otherwise it passes
 * its arguments through, adding the same-version setting where the engine takes it.
 */
#include "app/program/CFwUpdateImpl.h"

#include "app/program/AppSettings.h"
#include "win/debug.h"
#include "win/module.h"

namespace {

// The third text of the initialisation and the start, which the engine does not read.
constexpr wchar_t kUnusedPort[] = L"USB007";

// Looks an export up by name and casts it to the pointer type. A missing export is returned as
// null and clears the shared all-bound flag, which no later success sets again.
template <class Function> Function Bind(HMODULE module, const char* name, bool* allBound)
{
    FARPROC address = GetProcAddress(module, name);
    if (!address)
        *allBound = false;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

BYTE AllowSameVersion()
{
    return gAppSettings.allowSameVersionFlag ? 1 : 0;
}

}  // namespace

// m_allBound starts true, so any one failed lookup among the seven leaves it false.
CFwUpdateImpl::CFwUpdateImpl(HMODULE module) : m_module(module), m_allBound(true)
{
    m_init = Bind<INITFWUPGRADE_FN>(module, "INITFWUPGRADE", &m_allBound);
    m_start = Bind<STARTFWUPGRADE_FN>(module, "STARTFWUPGRADE", &m_allBound);
    m_progress = Bind<GETFWPROGRESS_FN>(module, "GETFWPROGRESS", &m_allBound);
    m_lastError = Bind<GETLASTERRORSTRING_FN>(module, "GETLASTERRORSTRING", &m_allBound);
    m_checkLogin = Bind<CheckNWTWSlogin_FN>(module, "CheckNWTWSlogin", &m_allBound);
    m_passwordEnabled = Bind<IsEnableEWSPassword_FN>(module, "IsEnableEWSPassword", &m_allBound);
    m_encrypt = Bind<Encrypt_FN>(module, "Encrypt", &m_allBound);
}

bool CFwUpdateImpl::InitFirmwareUpgrade(const CString& configPath, const CString& portKey, int* status)
{
    if (!m_init)
        return false;
    OutputDebugStringW(L" TESSELAPP On call InitFirmwareUpgrade.\n");
    // The same-version setting is read from the process-wide settings at each call, as 1 or 0, so
    // the start sequence must have filled them first.
    return m_init(configPath, portKey, kUnusedPort, AllowSameVersion(), status) != 0;
}

bool CFwUpdateImpl::StartFirmwareUpgrade(const CString& configPath, const CString& portKey, int* status)
{
    if (!m_start)
        return false;
    OutputDebugStringW(L" TESSELAPP On call StarttFirmwareUpgrade.\n");
    return m_start(configPath, portKey, kUnusedPort, AllowSameVersion(), status) != 0;
}

bool CFwUpdateImpl::GetUpgradeProgress(int* status, const CString& portKey, int* mainPercent, int* subPercent)
{
    if (!m_progress)
        return false;
    OutputDebugStringW(L" TESSELAPP On call GetUpgradeProgress.\n");
    return m_progress(status, portKey, mainPercent, subPercent) != 0;
}

bool CFwUpdateImpl::GetLastErrorString(int* code, CString* message, const CString& text)
{
    return m_lastError && m_lastError(code, message, text) != 0;
}

bool CFwUpdateImpl::ValidateNWDeviceCredential(const CString& host, const CString& user, const CString& password)
{
    if (!m_checkLogin)
        return false;
    OutputDebugStringW(L" TESSELAPP On call ValidateNWDeviceCredential.\n");
    return m_checkLogin(host, user, password, 0, 0) != 0;
}

bool CFwUpdateImpl::Encrypt(const CString& text, CString* out)
{
    return m_encrypt && m_encrypt(text, out) != 0;
}

bool CFwUpdateImpl::IsTWSPasswordEnabled(const CString& host)
{
    if (!m_passwordEnabled)
        return false;
    OutputDebugStringW(L" TESSELAPP On call IsTWSPasswordEnabled.\n");
    const CString copy = host;
    // The export gets the address of a local copy, so the caller's host stays as it was whatever
    // the export does through the pointer.
    return m_passwordEnabled(&copy, nullptr, 0, 0) != 0;
}
