// The class library's module state and thread state.
//
// Each module that uses the class library (a program or a library) has one
// module state: its application object, its instance and the module its
// resources come from. One of them is current on each thread: the
// program's, until code switches to another. An exported function of a
// library switches to its own for the call with
// AFX_MANAGE_STATE(AfxGetStaticModuleState()), so that AfxGetApp and
// AfxGetResourceHandle inside it answer for the library; the caller's
// state is current again when the scope ends. A module's windows handle
// their messages under their own module's state.
//
// Each module's copy also keeps a state per thread: the message being
// handled, the message the thread's loop took last, and its window and
// drawing objects by handle.
#pragma once

#include "win/winmsg.h"

class CWinApp;
class CWinThread;
class CWnd;
class CToolTipCtrl;

struct AFX_MODULE_STATE {
    CWinApp* m_pCurrentWinApp = nullptr;
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;  // AfxSetResourceHandle changes it
    LPCWSTR m_lpszCurrentAppName = nullptr;
    BOOL m_bDLL = FALSE;  // the module is a library, not the program
    // The wait cursor: how many BeginWaitCursor calls are open, and the
    // cursor it replaced.
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;
};

// The module state current on the calling thread.
AFX_MODULE_STATE* AfxGetModuleState();
// The state of the module this copy of the class library is compiled into.
AFX_MODULE_STATE* AfxGetStaticModuleState();
// The program's state (this module's when the program has no copy).
AFX_MODULE_STATE* AfxGetAppModuleState();

// Makes a module state current for its lifetime; the previous one after.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* newState);
    ~AFX_MAINTAIN_STATE2();

private:
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;
    void* m_pPrevModuleState;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p);

struct _AFX_THREAD_STATE {
    // The message the window procedure is handling now (CWnd::GetCurrentMessage).
    MSG m_lastSentMsg{};
    // The message the thread's message loop took last (AfxGetCurrentMessage).
    MSG m_msgCur{};
    // The window object a creation in progress attaches to, and the hook
    // that attaches it.
    CWnd* m_pWndInit = nullptr;
    HHOOK m_hHookOldCbtFilter = nullptr;
    // The thread object running the thread's loop, when one does.
    CWinThread* m_pCurrentWinThread = nullptr;
    // A window whose controls' notifications are ignored while its data
    // exchange sets them.
    HWND m_hLockoutNotifyWindow = nullptr;
    // The thread's one tool tip of the windows with EnableToolTips (made on
    // the first call, freed with the thread state), and the tool the filter
    // added to it last: its window, id and flags, and the hit test's answer
    // (-1: none).
    CToolTipCtrl* m_pToolTip = nullptr;
    HWND m_hLastToolWindow = nullptr;
    UINT_PTR m_lastToolId = 0;
    UINT m_lastToolFlags = 0;
    INT_PTR m_nLastHit = -1;
};

// The calling thread's state of this module's copy.
_AFX_THREAD_STATE* AfxGetThreadState();
const MSG* AfxGetCurrentMessage();

// The current module state's answers.
CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);
LPCWSTR AfxGetAppName();

// Drops the temporary objects that FromHandle made for handles without a
// permanent object (the thread's loop does it when it goes idle).
void AfxUnlockTempMaps();
