// Threads, the application object and the program's start.
#include "win/classlib/winapp.h"

#include <string>

#include "classlib_internal.h"
#include "win/classlib/print.h"
#include "win/dialog.h"
#include "win/module.h"
#include "win/path.h"
#include "win/registry.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/thread.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinThread::CWinThread() = default;

BOOL CWinThread::InitInstance()
{
    // The base thread starts nothing. CWinApp overrides this with TRUE.
    return FALSE;
}

CWnd* CWinThread::GetMainWnd()
{
    // m_pActiveWnd, when set, is returned before m_pMainWnd.
    return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    // Walks from the message's window up through its parents, giving each bound object a
    // PreTranslateMessage, and stops after the main window. With no main window it runs to the
    // top.
    CWnd* main = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, msg))
        return TRUE;
    // A modeless window outside the main window's tree: the main window's turn.
    if (main && msg->hwnd && ::GetAncestor(msg->hwnd, GA_ROOT) != main->m_hWnd)
        return main->PreTranslateMessage(msg);
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    MSG& msg = AfxGetThreadState()->m_msgCur;
    if (!::GetMessageW(&msg, nullptr, 0, 0))
        return FALSE;
    // WM_KICKIDLE is taken off the queue without being dispatched.
    if (msg.message != WM_KICKIDLE && !PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG count)
{
    // Only the first idle pass of a lull, at count 0, frees the temporaries. FALSE asks for no
    // more idle passes.
    if (count <= 0)
        AfxUnlockTempMaps();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* msg)
{
    // Paint and mouse-move messages do not restart idle work. Any other message does.
    return msg->message != WM_PAINT && msg->message != 0x0118 && msg->message != WM_MOUSEMOVE &&
           msg->message != WM_NCMOUSEMOVE;
}

int CWinThread::Run()
{
    // This thread object is made current for the loop and restored when WM_QUIT ends it.
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    CWinThread* previous = state->m_pCurrentWinThread;
    state->m_pCurrentWinThread = this;
    MSG& msg = state->m_msgCur;
    LONG idleCount = 0;
    for (;;) {
        bool idle = true;
        // While the queue is empty, OnIdle runs with a rising count until it returns FALSE. The
        // loop then blocks in GetMessageW.
        while (idle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            if (!PumpMessage()) {
                state->m_pCurrentWinThread = previous;
                // WM_QUIT's code, left in m_msgCur by GetMessageW, becomes ExitInstance's result.
                return ExitInstance();
            }
            if (IsIdleMessage(&msg))
                idleCount = 0;
        } while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

int CWinThread::ExitInstance()
{
    // After WM_QUIT, wParam holds the code given to PostQuitMessage.
    return static_cast<int>(AfxGetThreadState()->m_msgCur.wParam);
}

CWinApp::CWinApp(LPCWSTR appName)
{
    // The application object registers itself in this copy's static state, so it must be
    // constructed before AfxWinMain runs for AfxGetApp to find it.
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    state->m_pCurrentWinApp = this;
    m_hInstance = state->m_hCurrentInstanceHandle;
    m_nThreadID = GetCurrentThreadId();
    if (appName) {
        appName_ = appName;
    } else {
        // With no name given, the executable's file name without its last extension is used. For
        // example, Draw.exe gives Draw.
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(m_hInstance, path, MAX_PATH);
        std::wstring name = tessel::platform::PathFileName(path);
        size_t dot = name.rfind(L'.');
        // With no dot, rfind gives npos and substr keeps the whole name.
        appName_ = name.substr(0, dot).c_str();
    }
    m_pszAppName = appName_;
    // m_pszAppName points at appName_, so AfxGetAppName stays valid while the application object
    // lives.
    state->m_lpszCurrentAppName = m_pszAppName;
}

CWinApp::~CWinApp()
{
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    // The state is cleared only if it still names this object.
    if (state->m_pCurrentWinApp == this) {
        state->m_pCurrentWinApp = nullptr;
        state->m_lpszCurrentAppName = nullptr;
    }
}

void CWinApp::SetRegistryKey(LPCWSTR registryKey)
{
    // A null key becomes empty. The profile is the application name as it stands at this call.
    registryKey_ = registryKey ? registryKey : L"";
    profileName_ = m_pszAppName ? m_pszAppName : L"";
    m_pszRegistryKey = registryKey_;
    m_pszProfileName = profileName_;
}

HKEY CWinApp::GetAppRegistryKey()
{
    // Without SetRegistryKey, no key is opened and null is returned.
    if (!m_pszRegistryKey || !m_pszProfileName)
        return nullptr;
    HKEY software = nullptr;
    HKEY company = nullptr;
    HKEY app = nullptr;
    DWORD disposition = 0;
    // Creates or opens Software, then the registry key, then the profile under HKEY_CURRENT_USER.
    // Any failing step gives null. The two intermediate keys are closed here, and the caller owns
    // and closes the returned key.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ,
                        nullptr, &software, &disposition) == ERROR_SUCCESS &&
        RegCreateKeyExW(software, m_pszRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                        &company, &disposition) == ERROR_SUCCESS &&
        RegCreateKeyExW(company, m_pszProfileName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                        &app, &disposition) != ERROR_SUCCESS)
        app = nullptr;
    if (company)
        RegCloseKey(company);
    if (software)
        RegCloseKey(software);
    return app;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return CWinThread::ExitInstance();
}

void CWinApp::DoWaitCursor(int code)
{
    tessel::classlib::CountWaitCursor(code);
}

HCURSOR CWinApp::LoadStandardCursor(LPCWSTR name) const
{
    // A null instance loads a system cursor such as IDC_ARROW.
    return ::LoadCursorW(nullptr, name);
}

HCURSOR CWinApp::LoadCursor(LPCWSTR name) const
{
    // Loaded from the current resource module, not necessarily the executable.
    return ::LoadCursorW(AfxGetResourceHandle(), name);
}

HCURSOR CWinApp::LoadCursor(UINT id) const
{
    return LoadCursor(MAKEINTRESOURCEW(id));
}

int AfxWinMain(HINSTANCE, LPWSTR commandLine, int show)
{
    // The application object must already have registered itself. Without one, the program returns
    // -1.
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    app->m_lpCmdLine = commandLine;
    app->m_nCmdShow = show;
    // A failed InitInstance destroys any main window it already made and exits without running the
    // message loop.
    if (!app->InitInstance()) {
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

BOOL AfxInitRichEdit2()
{
    return FALSE;
}

void AfxEnableControlContainer()
{
}

HICON CWinApp::LoadIcon(LPCWSTR name) const
{
    // Loaded from the current resource module.
    return ::LoadIconW(AfxGetResourceHandle(), name);
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return LoadIcon(MAKEINTRESOURCEW(id));
}

HICON CWinApp::LoadStandardIcon(LPCWSTR name) const
{
    // A null instance loads a system icon.
    return ::LoadIconW(nullptr, name);
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT)
{
    // The owner is the thread's active or main window, and the caption is the application name. A
    // missing name or text becomes an empty string.
    CWnd* main = AfxGetMainWnd();
    HWND owner = main ? main->GetSafeHwnd() : nullptr;
    LPCWSTR caption = AfxGetAppName();
    return ::MessageBoxW(owner, text ? text : L"", caption ? caption : L"", type);
}

int AfxMessageBox(UINT id, UINT type, UINT helpId)
{
    const WCHAR* stored = nullptr;
    // With 0 as the buffer size, LoadStringW returns a read-only pointer to the resource's own
    // text, which is not NUL-terminated. The returned length is therefore used to copy it.
    int length = ::LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&stored), 0);
    if (length <= 0 || !stored)
        return 0;
    const std::wstring text(stored, static_cast<size_t>(length));
    // A help id of -1 stands for the string's own id.
    return AfxMessageBox(text.c_str(), type, helpId == UINT(-1) ? id : helpId);
}

BOOL CWinApp::GetPrinterDeviceDefaults(CPrinterDefaults* defaults)
{
    if (defaults) {
        defaults->hDevMode = nullptr;
        defaults->hDevNames = nullptr;
    }
    return FALSE;
}
