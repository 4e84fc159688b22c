// Command targets: reference counts, message maps and command routing, and
// the wait cursor.
#include "win/classlib/cmdtarget.h"

#include "classlib_internal.h"
#include "win/classlib/winapp.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() : m_dwRef(1)
{
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The base map holds only a terminator and has no base, so every search through pfnGetBaseMap
    // ends here.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id,
                                                     bool ranged)
{
    // Searches the map and then its bases until one has no pfnGetBaseMap; each entry list ends at
    // a null pfn. Registered messages are compared by their current value. Ranged lookups match id
    // within nID..nLastID; others match only entries with nID 0.
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
            UINT entryMessage = entry->pnRegisteredMessage ? *entry->pnRegisteredMessage : entry->nMessage;
            if (entryMessage != message || entry->nCode != code)
                continue;
            if (ranged ? (id >= entry->nID && id <= entry->nLastID) : entry->nID == 0)
                return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The high word of code is the message, 0 meaning WM_COMMAND, and the low word is the
    // notification code.
    UINT message = HIWORD(static_cast<UINT>(code));
    if (message == 0)
        message = WM_COMMAND;
    const UINT notifyCode = LOWORD(static_cast<UINT>(code));
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), message, notifyCode, id, true);
    if (!entry)
        return FALSE;
    // With handlerInfo, only reports that a handler exists, without calling it.
    if (handlerInfo) {
        handlerInfo->pTarget = this;
        return TRUE;
    }
    LRESULT result = 0;
    return entry->pfn(this, MAKEWPARAM(id, notifyCode), reinterpret_cast<LPARAM>(extra), &result);
}

DWORD CCmdTarget::InternalAddRef()
{
    return static_cast<DWORD>(++m_dwRef);
}

DWORD CCmdTarget::InternalRelease()
{
    // Releasing at a count of 0 does nothing; reaching 0 calls OnFinalRelease, which by default
    // deletes the object, so nothing may use it after that.
    if (m_dwRef == 0)
        return 0;
    long left = --m_dwRef;
    if (left == 0)
        OnFinalRelease();
    return static_cast<DWORD>(left);
}

void CCmdTarget::OnFinalRelease()
{
    delete this;
}

namespace tessel::classlib {

void CountWaitCursor(int code)
{
    AFX_MODULE_STATE* state = AfxGetModuleState();
    // The cursor to restore is saved only on the first show; nested shows just count, and only the
    // last end restores it. An end at count 0 is ignored.
    if (code > 0) {
        HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        if (state->m_nWaitCursorCount++ == 0)
            state->m_hcurWaitCursorRestore = previous;
    } else if (code < 0) {
        if (state->m_nWaitCursorCount > 0 && --state->m_nWaitCursorCount == 0)
            SetCursor(state->m_hcurWaitCursorRestore);
    } else if (state->m_nWaitCursorCount > 0) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    }
}

}  // namespace tessel::classlib

namespace {

// The application's DoWaitCursor, or the module state's count without one.
void WaitCursor(int code)
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(code);
    else
        tessel::classlib::CountWaitCursor(code);
}

}  // namespace

void CCmdTarget::BeginWaitCursor()
{
    WaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    WaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    WaitCursor(0);
}

CWaitCursor::CWaitCursor()
{
    WaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    WaitCursor(-1);
}

void CWaitCursor::Restore()
{
    WaitCursor(0);
}
