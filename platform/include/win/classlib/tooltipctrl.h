// The class library's object of the tool tip (win/tooltip.h).
#pragma once

#include "win/classlib/wnd.h"

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)

public:
    CToolTipCtrl() = default;
    // A pop-up owned by the parent's window, with the TTS_ styles given.
    BOOL Create(CWnd* parent, DWORD style = 0);

    // The window as a tool: with no rectangle and id 0 its whole client
    // area (TTF_IDISHWND, owned by its parent, which is asked for a
    // LPSTR_TEXTCALLBACKW text), else the rectangle of it named by id;
    // the tool tip sees the window's mouse itself (TTF_SUBCLASS).
    BOOL AddTool(CWnd* window, LPCWSTR text = LPSTR_TEXTCALLBACKW, LPCRECT rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd* window, UINT_PTR id = 0);
    void UpdateTipText(LPCWSTR text, CWnd* window, UINT_PTR id = 0);
    void SetToolRect(CWnd* window, UINT_PTR id, LPCRECT rect);
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }

    void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }
    // A mouse message of a tool's window; others are left alone.
    void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    void Pop() { SendMessage(TTM_POP); }

private:
    static TOOLINFOW ToolOf(CWnd* window, LPCRECT rect, UINT_PTR id);
};
