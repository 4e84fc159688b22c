// Threads and the application object of the class library. The module's
// CWinApp (one per module, made as a static object) is its module state's
// application; its message loop routes each message through
// PreTranslateMessage before it is dispatched.
#pragma once

#include "win/classlib/wnd.h"

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)

public:
    CWinThread();
    ~CWinThread() override = default;

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;

    virtual BOOL InitInstance();
    // The message loop: PumpMessage until WM_QUIT, with OnIdle while the
    // queue is empty; ExitInstance's result.
    virtual int Run();
    // Takes one message and dispatches it unless PreTranslateMessage keeps
    // it; FALSE for WM_QUIT, which stays for the caller.
    virtual BOOL PumpMessage();
    // The PreTranslateMessage chain from the message's window up to the
    // main window, then the main window's own.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Idle work; TRUE while more is wanted. Drops the temporary objects.
    virtual BOOL OnIdle(LONG count);
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual int ExitInstance();
    virtual CWnd* GetMainWnd();
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)

public:
    // Becomes its module state's application; appName defaults to the
    // module's file name without its extension.
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    LPCWSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPWSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    // Settings under HKEY_CURRENT_USER\Software\<registry key>\<profile name>
    // once SetRegistryKey has named the key; null before.
    LPCWSTR m_pszRegistryKey = nullptr;
    LPCWSTR m_pszProfileName = nullptr;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // nCode 1 shows the wait cursor (counting), -1 ends one, 0 shows it again.
    virtual void DoWaitCursor(int code);

    // Icons and cursors of the module's resources and of the system.
    HICON LoadIcon(UINT id) const;
    HICON LoadIcon(LPCWSTR name) const;
    HICON LoadStandardIcon(LPCWSTR name) const;
    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadCursor(LPCWSTR name) const;
    HCURSOR LoadStandardCursor(LPCWSTR name) const;

    // The registry key (usually the maker's name) under Software; the
    // profile name becomes the application's name.
    void SetRegistryKey(LPCWSTR registryKey);
    // HKEY_CURRENT_USER\Software\<key>\<profile>, made when missing, opened
    // for reading and writing; the caller closes it. Null without a
    // registry key or when the registry refuses.
    HKEY GetAppRegistryKey();
    // The default printer's device blocks: FALSE, there are no printers.
    BOOL GetPrinterDeviceDefaults(struct CPrinterDefaults* defaults);

private:
    CString appName_;
    CString registryKey_;
    CString profileName_;
};

// The program's start: the application's InitInstance, then Run when it
// answered TRUE; the exit code.
int AfxWinMain(HINSTANCE instance, LPWSTR commandLine, int show);

// The rich edit control is not part of this layer: nothing is loaded and
// the answer is FALSE.
BOOL AfxInitRichEdit2();
// Controls are never hosted as embedded objects here: nothing to enable.
void AfxEnableControlContainer();

// A message box owned by the main window (none without one), with the
// application's name as its caption; what MessageBoxW answers. The id form
// shows a string of the current resource handle (0 when it has none).
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT id, UINT type = MB_OK, UINT helpId = UINT(-1));
