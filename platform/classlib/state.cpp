// The module state of this module's copy, the thread's current one and the
// thread state with its handle maps.
#include "handle_maps.h"
#include "tessel/classlib.h"
#include "win/classlib/menu.h"
#include "win/classlib/tooltipctrl.h"
#include "win/classlib/winapp.h"
#include "win/commctrl.h"
#include "win/module.h"

using tessel::classlib::ThreadMaps;

namespace {

// Finds the module that holds this function's own code, so a copy built into a DLL gets the DLL's
// handle. UNCHANGED_REFCOUNT leaves the module's load count alone.
HINSTANCE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// The program's copy makes its state the program's when the program loads;
// the standard controls' classes are there from then on too.
struct ModuleStart {
    ModuleStart()
    {
        InitCommonControls();
        AFX_MODULE_STATE* state = AfxGetStaticModuleState();
        // Only a copy inside the executable itself, with m_bDLL false, takes the program-wide
        // slot.
        if (!state->m_bDLL)
            tessel::platform::SetClassLibraryProgramState(state);
    }
    ~ModuleStart()
    {
        // The slot is cleared only if it still holds this copy's state, so one copy never clears
        // another's.
        if (tessel::platform::ClassLibraryProgramState() == AfxGetStaticModuleState())
            tessel::platform::SetClassLibraryProgramState(nullptr);
    }
} g_moduleStart;

struct ThreadRecord {
    ThreadRecord() = default;
    // The tool tip goes while the maps that know its window are still there.
    ~ThreadRecord() { delete state.m_pToolTip; }
    // Not copyable, since the record deletes the tool tip it points at.
    ThreadRecord(const ThreadRecord&) = delete;
    ThreadRecord& operator=(const ThreadRecord&) = delete;
    _AFX_THREAD_STATE state;
    ThreadMaps maps;
};

ThreadRecord& Thread()
{
    // Made on first use in each thread and destroyed when that thread exits.
    thread_local ThreadRecord record;
    return record;
}

}  // namespace

namespace tessel::classlib {

ThreadMaps& Maps()
{
    return Thread().maps;
}

ThreadMaps::~ThreadMaps()
{
    // Temporary wrappers still mapped when the thread ends are freed together with the maps.
    FreeTemporaries();
}

void ThreadMaps::FreeTemporaries()
{
    // Each temporary wrapper loses its handle before it is deleted, so its destructor does not act
    // on a handle it never owned.
    windows.FreeTemporaries([](CWnd* window) {
        window->m_hWnd = nullptr;
        delete window;
    });
    dcs.FreeTemporaries([](CDC* dc) {
        // Both the output DC and the attribute DC handles are cleared.
        dc->m_hDC = dc->m_hAttribDC = nullptr;
        delete dc;
    });
    objects.FreeTemporaries([](CGdiObject* object) {
        object->m_hObject = nullptr;
        delete object;
    });
    menus.FreeTemporaries([](CMenu* menu) {
        menu->m_hMenu = nullptr;
        delete menu;
    });
}

}  // namespace tessel::classlib

AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    // Trivially destructible: it stays readable while the module is loaded.
    static AFX_MODULE_STATE state = [] {
        AFX_MODULE_STATE made;
        // The instance and resource handles start as the same module. AfxSetResourceHandle can
        // point resources elsewhere later.
        made.m_hCurrentInstanceHandle = ThisModule();
        made.m_hCurrentResourceHandle = made.m_hCurrentInstanceHandle;
        // GetModuleHandleW(nullptr) names the executable, so m_bDLL is true whenever this copy
        // lives in another module.
        made.m_bDLL = made.m_hCurrentInstanceHandle != GetModuleHandleW(nullptr);
        return made;
    }();
    return &state;
}

AFX_MODULE_STATE* AfxGetAppModuleState()
{
    void* program = tessel::platform::ClassLibraryProgramState();
    // Falls back to this copy's state when no copy inside the program has registered itself.
    return program ? static_cast<AFX_MODULE_STATE*>(program) : AfxGetStaticModuleState();
}

AFX_MODULE_STATE* AfxGetModuleState()
{
    void* current = tessel::platform::ClassLibraryCurrentState();
    // The state set by AFX_MANAGE_STATE comes first, then the program's, then this copy's.
    return current ? static_cast<AFX_MODULE_STATE*>(current) : AfxGetAppModuleState();
}

// The previous current state is saved so scopes nest, and the destructor puts it back even when it
// was null.
AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* newState)
    : m_pPrevModuleState(tessel::platform::ClassLibraryCurrentState())
{
    tessel::platform::SetClassLibraryCurrentState(newState);
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2()
{
    tessel::platform::SetClassLibraryCurrentState(m_pPrevModuleState);
}

_AFX_THREAD_STATE* AfxGetThreadState()
{
    return &Thread().state;
}

const MSG* AfxGetCurrentMessage()
{
    // The message the pump last took from the queue.
    return &AfxGetThreadState()->m_msgCur;
}

CWinApp* AfxGetApp()
{
    return AfxGetModuleState()->m_pCurrentWinApp;
}

CWinThread* AfxGetThread()
{
    CWinThread* thread = AfxGetThreadState()->m_pCurrentWinThread;
    // A thread with no CWinThread of its own falls back to the application object.
    return thread ? thread : AfxGetApp();
}

CWnd* AfxGetMainWnd()
{
    CWinThread* thread = AfxGetThread();
    // GetMainWnd returns the active window, when one is set, before the main one.
    return thread ? thread->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}

void AfxSetResourceHandle(HINSTANCE resources)
{
    // Changes the resource module of the current state only, which affects later resource loads
    // such as new property pages.
    AfxGetModuleState()->m_hCurrentResourceHandle = resources;
}

LPCWSTR AfxGetAppName()
{
    return AfxGetModuleState()->m_lpszCurrentAppName;
}

void AfxUnlockTempMaps()
{
    // Frees this thread's temporary wrappers, so no pointer got from FromHandle for an unbound
    // handle may be used after this.
    tessel::classlib::Maps().FreeTemporaries();
}
