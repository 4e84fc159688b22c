// Command targets: the reference count with OnFinalRelease, message maps
// chained to the base class's map, command routing and the wait cursor.
//
// A message map lists the messages a class handles, each entry with the
// handler it calls; a message the class's map does not list is looked up in
// its base class's map, and so on up to CCmdTarget. Handlers are named as
// member pointers (&CMyDialog::OnBnClickedOk) or, for the ON_WM_ entries
// (win/classlib/wnd.h), by the fixed names of the original (OnPaint, ...).
#pragma once

#include "win/classlib/object.h"
#include "win/controls.h"
#include "win/winmsg.h"

class CCmdTarget;

// Marks the handlers that message maps name.
#define afx_msg

// An entry's call of its handler: TRUE when the message counts as handled
// (with the result in *result); the _EX forms and reflected colours may
// decline.
typedef BOOL (*AFX_PMSGINVOKE)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // the message; WM_COMMAND and WM_NOTIFY entries also name code and ids
    UINT nCode;
    UINT nID;
    UINT nLastID;
    const UINT* pnRegisteredMessage;  // ON_REGISTERED_MESSAGE: the variable holding the number
    AFX_PMSGINVOKE pfn;               // null ends the map
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// What OnCmdMsg finds when it is only asked whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

// What a WM_NOTIFY handler gets through OnCmdMsg's extra argument.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Messages reflected back to the control that sent them.
#define WM_REFLECT_BASE 0xBC00
// The map's one entry for all the WM_CTLCOLOR* messages.
#define WM_CTLCOLOR 0x0019

// OnCmdMsg's code: a notification code in the low word, the message in the
// high word (0 for WM_COMMAND).
#define CN_COMMAND 0

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget();
    ~CCmdTarget() override = default;

    // Routes a command or notification to this object's map: TRUE when an
    // entry handled it (or, with handlerInfo, when one exists).
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

    // The reference count: an object starts with one reference; the last
    // release calls OnFinalRelease, which deletes the object.
    DWORD InternalAddRef();
    DWORD InternalRelease();
    DWORD ExternalAddRef() { return InternalAddRef(); }
    DWORD ExternalRelease() { return InternalRelease(); }
    virtual void OnFinalRelease();

    // The wait cursor shows from the first BeginWaitCursor to the last
    // matching EndWaitCursor; RestoreWaitCursor shows it again.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The entry of the map chain (from this class's map up) for the
    // message, or null.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id,
                                                    bool ranged);

    long m_dwRef;
};

// Shows the wait cursor for its lifetime.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    void Restore();

private:
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                                  \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        typedef theClass ThisClass;                                                                                    \
        typedef baseClass TheBaseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        0, 0, 0, 0, nullptr, nullptr                                                                                   \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};                      \
    return &messageMap;                                                                                                \
    }

// The body of an entry's call: _this is the object as the map's class.
#define AFX_MSG_CALL(...)                                                                                              \
    [](CCmdTarget* _target, WPARAM wParam, LPARAM lParam, LRESULT* _result) -> BOOL {                                  \
        ThisClass* _this = static_cast<ThisClass*>(_target);                                                           \
        (void)_this;                                                                                                   \
        (void)wParam;                                                                                                  \
        (void)lParam;                                                                                                  \
        (void)_result;                                                                                                 \
        __VA_ARGS__                                                                                                    \
    }

// Any message: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                                                 \
    {                                                                                                                  \
        message, 0, 0, 0, nullptr, AFX_MSG_CALL(*_result = (_this->*(memberFxn))(wParam, lParam); return TRUE;)        \
    }                                                                                                                  \
    ,
// A message number held in a variable (RegisterWindowMessageW).
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                             \
    {                                                                                                                  \
        0xC000, 0, 0, 0, &nMessageVariable,                                                                            \
            AFX_MSG_CALL(*_result = (_this->*(memberFxn))(wParam, lParam); return TRUE;)                               \
    }                                                                                                                  \
    ,

// Commands (WM_COMMAND): void fn(); the ranges: void fn(UINT id).
#define ON_COMMAND(id, memberFxn)                                                                                      \
    {                                                                                                                  \
        WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, AFX_MSG_CALL((_this->*(memberFxn))(); return TRUE;)   \
    }                                                                                                                  \
    ,
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                        \
    {                                                                                                                  \
        WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), nullptr,                                                   \
            AFX_MSG_CALL((_this->*(memberFxn))(LOWORD(wParam)); return TRUE;)                                          \
    }                                                                                                                  \
    ,
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                                         \
    {                                                                                                                  \
        WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr,                                              \
            AFX_MSG_CALL((_this->*(memberFxn))(); return TRUE;)                                                        \
    }                                                                                                                  \
    ,
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                                           \
    {                                                                                                                  \
        WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr,                                          \
            AFX_MSG_CALL((_this->*(memberFxn))(LOWORD(wParam)); return TRUE;)                                          \
    }                                                                                                                  \
    ,
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// Notifications (WM_NOTIFY): void fn(NMHDR*, LRESULT*); the _EX form
// BOOL fn(UINT id, NMHDR*, LRESULT*) declines with FALSE. Their codes are
// kept in 16 bits, as OnCmdMsg gets them packed with the message (the
// common controls' codes are negative numbers).
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                          \
    {                                                                                                                  \
        WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr,                                         \
            AFX_MSG_CALL(auto* _n = reinterpret_cast<AFX_NOTIFY*>(lParam);                                             \
                         (_this->*(memberFxn))(_n->pNMHDR, _n->pResult); return TRUE;)                                 \
    }                                                                                                                  \
    ,
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                                       \
    {                                                                                                                  \
        WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr,                                         \
            AFX_MSG_CALL(auto* _n = reinterpret_cast<AFX_NOTIFY*>(lParam);                                             \
                         return (_this->*(memberFxn))(LOWORD(wParam), _n->pNMHDR, _n->pResult);)                       \
    }                                                                                                                  \
    ,

// A notification from any child whose id lies in id..idLast:
// BOOL fn(UINT id, NMHDR*, LRESULT*), which declines with FALSE; the id is
// the notification's whole idFrom.
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                                         \
    {                                                                                                                  \
        WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr,                                     \
            AFX_MSG_CALL(auto* _n = reinterpret_cast<AFX_NOTIFY*>(lParam); return (_this->*(memberFxn))(               \
                             static_cast<UINT>(_n->pNMHDR->idFrom), _n->pNMHDR, _n->pResult);)                         \
    }                                                                                                                  \
    ,

// Commands and notifications reflected to the control that sent them:
// void fn(), or BOOL fn() for the _EX form (FALSE lets the parent have it
// too); void fn(NMHDR*, LRESULT*) for notifications.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                                     \
    {                                                                                                                  \
        WM_COMMAND + WM_REFLECT_BASE, (UINT)(wNotifyCode), 0, 0xFFFF, nullptr,                                         \
            AFX_MSG_CALL((_this->*(memberFxn))(); return TRUE;)                                                        \
    }                                                                                                                  \
    ,
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                                                  \
    {                                                                                                                  \
        WM_COMMAND + WM_REFLECT_BASE, (UINT)(wNotifyCode), 0, 0xFFFF, nullptr,                                         \
            AFX_MSG_CALL(return (_this->*(memberFxn))();)                                                              \
    }                                                                                                                  \
    ,
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                                      \
    {                                                                                                                  \
        WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0xFFFF, nullptr,                                    \
            AFX_MSG_CALL(auto* _n = reinterpret_cast<AFX_NOTIFY*>(lParam);                                             \
                         (_this->*(memberFxn))(_n->pNMHDR, _n->pResult); return TRUE;)                                 \
    }                                                                                                                  \
    ,
// BOOL fn(NMHDR*, LRESULT*): FALSE lets the parent have the notification too.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                                                   \
    {                                                                                                                  \
        WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0xFFFF, nullptr,                                    \
            AFX_MSG_CALL(auto* _n = reinterpret_cast<AFX_NOTIFY*>(lParam);                                             \
                         return (_this->*(memberFxn))(_n->pNMHDR, _n->pResult);)                                       \
    }                                                                                                                  \
    ,
