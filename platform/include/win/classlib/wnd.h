// The class library's window object CWnd: a window bound to an object whose
// message map handles its messages.
//
// A window created through a CWnd (Create, CreateEx, the class library's
// dialogs) or subclassed by one (SubclassWindow, SubclassDlgItem) is in the
// thread's permanent map: FromHandlePermanent finds its object, and its
// messages reach WindowProc and the message map under the object's module
// state; what the map leaves goes to DefWindowProc, the procedure the
// window had before (CallWindowProcW) or DefWindowProcW, through the
// module's import slots. WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM,
// WM_MEASUREITEM and the scroll messages from a control are offered to the
// control's own object first (OnChildNotify, the _REFLECT map entries). The
// object is detached when its window is destroyed (WM_NCDESTROY), after
// which PostNcDestroy runs: the last the object hears of its window.
#pragma once

#include "win/classlib/cmdtarget.h"
#include "win/classlib/dc.h"
#include "win/classlib/state.h"
#include "win/commctrl.h"
#include "win/cstring.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/scrollbar.h"
#include "win/window.h"

// Only declared: the scroll handlers take a CScrollBar pointer, and AFX_SCROLL_ENTRY makes it with
// a reinterpret_cast of the CWnd pointer that FromHandle returns for lParam, so this header needs
// no definition.
class CScrollBar;
// Only declared, since DoDataExchange takes nothing but a pointer to it.
class CDataExchange;

// What a reflected or routed WM_CTLCOLOR* carries.
struct AFX_CTLCOLOR {
    // The control whose colours are asked for. ON_WM_CTLCOLOR turns it into a CWnd with
    // FromHandle. ON_WM_CTLCOLOR_REFLECT does not pass it on, because there the control's own
    // object is the receiver.
    HWND hWnd;
    // The device context the control will draw with. Both colour entries wrap it with
    // CDC::FromHandle, so a handler sets text and background colours on the CDC it is given.
    HDC hDC;
    // Passed unchanged as OnCtlColor's third argument and CtlColor's second; it is one of the
    // seven values 0 to 6 below.
    UINT nCtlType;  // CTLCOLOR_ below
};
// The seven kinds are numbered 0 to 6 in the order of the Win32 messages WM_CTLCOLORMSGBOX through
// WM_CTLCOLORSTATIC. For example, WM_CTLCOLOREDIT, the second of those messages, goes with
// CTLCOLOR_EDIT, 1.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
// The dialog box's own background, not one of its controls.
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
// In Win32, read-only and disabled edit controls report this kind as well, not CTLCOLOR_EDIT.
#define CTLCOLOR_STATIC 6

// RunModalLoop's flags.
#define MLF_NOIDLEMSG 0x0001
// The MLF_ values are separate bits, so RunModalLoop's flags combine them with |. For example,
// MLF_NOIDLEMSG | MLF_SHOWONIDLE is 0x0005.
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

// m_nFlags.
#define WF_TOOLTIPS 0x0001  // EnableToolTips: the filter asks OnToolHitTest
// Each WF_ value is a separate bit of m_nFlags, tested with &. Flags 0x0018 hold WF_MODALLOOP and
// WF_CONTINUEMODAL together, and clearing one with &= ~ leaves the other set.
#define WF_MODALLOOP 0x0008
#define WF_CONTINUEMODAL 0x0010
#define WF_STAYACTIVE 0x0020  // drawn active while another window is active

// Sent to a window whose modal loop goes idle (wParam MSGF_DIALOGBOX, lParam
// the idle count); an answer of 0 ends the idle work.
#define WM_KICKIDLE 0x036A
#define MSGF_DIALOGBOX 0

// Binds one window handle at a time through m_hWnd, and its objects compare and convert by that
// handle alone. Copying and assigning are deleted, so an object can only be passed by pointer or
// reference.
class CWnd : public CCmdTarget {
    // Declares dynamic creation for the class; that kind of creation goes through a constructor
    // with no arguments, which CWnd supplies publicly below.
    DECLARE_DYNCREATE(CWnd)

public:
    // Leaves the object unbound: the member initializers give a null m_hWnd, no WF_ flags, a null
    // m_pfnSuper and a modal result of -1.
    CWnd();
    // A window still bound to the object is destroyed with it.
    ~CWnd() override;

    // Null while no window is bound. The comparisons and the conversion below read it directly, so
    // two unbound objects compare equal and an unbound object converts to a null HWND.
    HWND m_hWnd = nullptr;
    // The WF_ bits; others read them (a frame drawn active through
    // WF_STAYACTIVE while its helper window has the activation).
    UINT m_nFlags = 0;
    // Lets a CWnd be passed wherever an HWND is wanted, for example straight to a Win32 call; it
    // yields whatever m_hWnd holds, null included.
    operator HWND() const { return m_hWnd; }
    // Returns m_hWnd exactly as the conversion operator does.
    HWND GetSafeHwnd() const { return m_hWnd; }
    // Compares handles, not objects: two objects bound to the same window compare equal, and so do
    // two distinct unbound objects.
    bool operator==(const CWnd& that) const { return m_hWnd == that.m_hWnd; }
    // The exact negation of operator==, again by handle only.
    bool operator!=(const CWnd& that) const { return m_hWnd != that.m_hWnd; }

    // The object of a window: its permanent one, or a temporary one that
    // lives until the thread's loop goes idle; null for a null window.
    static CWnd* FromHandle(HWND window);
    // Looks only in the thread's permanent map, so it makes no temporary object. By contrast, a
    // pointer from FromHandle for a window with no permanent object must not be kept past the
    // point where the thread's loop goes idle.
    static CWnd* FromHandlePermanent(HWND window);
    // Binds a window without an object to this object (the permanent map),
    // without subclassing it; Detach undoes it.
    BOOL Attach(HWND window);
    // Returns the handle the object was bound to, so the caller keeps a way to reach the window
    // after the object lets it go.
    HWND Detach();
    // Attaches and gives the window the class library's procedure; the one
    // it had becomes the default procedure.
    BOOL SubclassWindow(HWND window);
    // Subclasses the child of parent whose control id is id (the id GetDlgCtrlID reports), so that
    // control's messages reach this object.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // The reverse of SubclassWindow; returns the window's handle.
    HWND UnsubclassWindow();

    // Creation: the object is bound before the window gets WM_NCCREATE.
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        void* param = nullptr);
    // Virtual so that a derived window class can adjust the call. As with CreateWindowExW, rect is
    // in the parent's client coordinates for a child window and in screen coordinates for a
    // top-level one.
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, void* param = nullptr);
    // The form with separate coordinates and raw handles, as CreateWindowExW takes them. idOrMenu
    // is a child's control id or a top-level window's menu. A RECT {10, 20, 110, 70} in the other
    // form is x 10, y 20, width 100, height 50 here.
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU idOrMenu, void* param = nullptr);
    // Win32 sends WM_DESTROY and then WM_NCDESTROY to the window before its DestroyWindow returns,
    // so the detach and PostNcDestroy described at the top take place inside this call.
    virtual BOOL DestroyWindow();

    // Messages.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Each entry body below sets *_result when it has an answer. It returns TRUE when it handled
    // the message, or FALSE to leave it unhandled, as ON_WM_CTLCOLOR_REFLECT does for a null
    // brush.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Takes the message's parameters explicitly, unlike Default, which works on the message being
    // handled now.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled now.
    LRESULT Default();
    // The address of the field that holds the default procedure.
    virtual WNDPROC* GetSuperWndProcAddr();
    // Return TRUE when this window has handled the message itself, and WalkPreTranslateTree then
    // stops climbing to the parents; return FALSE to let the walk go on.
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void PreSubclassWindow();
    // Gets the creation record by reference, so an override can change class name, style, position
    // or size in place before the window exists.
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
    virtual void PostNcDestroy();
    // Receives WM_COMMAND's parameters unchanged. The low word of wParam is the command or control
    // id and the high word the notification code. lParam is the control's window, or null for a
    // menu or accelerator.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // lParam points to the NMHDR the control sent, holding hwndFrom, idFrom and code, and wParam
    // is the control's id. Whatever is stored in *result becomes WM_NOTIFY's answer.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A message the parent reflects back: TRUE when this object handled it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The _REFLECT entries at the end of this header are keyed at message + WM_REFLECT_BASE, the
    // ids of reflected messages. So a reflected WM_DRAWITEM matches ON_WM_DRAWITEM_REFLECT, not
    // ON_WM_DRAWITEM.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Offers the message being handled to the child's object.
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    BOOL SendChildNotifyLastMsg(LRESULT* result = nullptr);
    // The message being handled now on this thread, with the cursor
    // position and time of the message the thread's queue gave last.
    static const MSG* GetCurrentMessage();
    // Calls PreTranslateMessage of each window object from the message's
    // window up its parents until one handles it or stop is passed; a
    // mouse message goes through the tool-tip filter first.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
    // The dialog keys (IsDialogMessageW) for key and mouse messages.
    BOOL PreTranslateInput(MSG* msg);
    // TRUE means the message was a dialog key, such as Tab, an arrow, Enter or Esc, that Windows
    // processed for this window. The caller must then not translate or dispatch it again.
    BOOL IsDialogMessage(MSG* msg);

    // The tool-tip hit-test hook: the id of the tool under the point
    // (client coordinates) with its record filled, or -1. By default the
    // visible child under the point, named by its window.
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const;
    // Tool tips of the hit test: while enabled, the mouse messages over the
    // window and its children (those that have no tool tips of their own)
    // go through FilterToolTipMessage, which asks this window's
    // OnToolHitTest. The thread has one tool-tip control for all such
    // windows, made by the first call. FALSE turns them off again.
    BOOL EnableToolTips(BOOL enable = TRUE);
    // The filter that WalkPreTranslateTree runs for mouse messages: the
    // nearest window at or above the message's window with tool tips on is
    // asked for the tool under the point; when the answer changes, the
    // tool added before is removed and the new one added (its text asked
    // of its window, LPSTR_TEXTCALLBACKW, unless the hit test gave one);
    // then the message is relayed to the tool tip, in the coordinates of
    // the tool's window.
    static void FilterToolTipMessage(MSG* msg);

    // A nested loop until EndModalLoop; its result.
    virtual int RunModalLoop(DWORD flags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int result);

    // Data exchange with the controls (win/classlib/dialog.h).
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // The window's values.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Changes style bits raw; with flags, SetWindowPos with them follows.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    // The static forms work on a bare handle. Removing WS_CAPTION (0x00C00000) from a visible
    // overlapped window's style 0x10CF0000 leaves 0x100F0000. Windows recomputes the frame after
    // such a change only on a SetWindowPos with SWP_FRAMECHANGED, so pass that in flags.
    static BOOL ModifyStyle(HWND window, DWORD remove, DWORD add, UINT flags);
    static BOOL ModifyStyleEx(HWND window, DWORD remove, DWORD add, UINT flags);
    // The id a child window was created with (CreateEx's id or idOrMenu); GetDlgItem and the
    // dialog-item calls below find children by it.
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    void SetWindowText(LPCWSTR text);
    int GetWindowText(LPWSTR text, int count) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    // With redraw TRUE the window repaints at once in the new font. The CFont must stay alive as
    // long as the window uses it.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    // bigIcon picks the large icon (title bar, Alt+Tab) or the small one; the result is the icon
    // that was set before.
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;

    // The tree.
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT command) const;
    // GW_HWNDNEXT steps down the Z order to the next sibling, and GW_HWNDPREV steps up to the
    // previous one.
    CWnd* GetNextWindow(UINT command = GW_HWNDNEXT) const;
    // Finds a direct child, not a deeper descendant, by the control id that GetDlgCtrlID reports.
    CWnd* GetDlgItem(int id) const;
    BOOL IsChild(const CWnd* window) const;
    CWnd* ChildWindowFromPoint(POINT point) const;

    // Messages to the window and its items.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SetDlgItemText(int id, LPCWSTR text);
    int GetDlgItemText(int id, LPWSTR text, int count) const;
    int GetDlgItemText(int id, CString& text) const;
    // With isSigned TRUE the number is shown as signed, so 0xFFFFFFFF appears as -1; with FALSE it
    // appears as 4294967295.
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    // When translated is given, it is set FALSE if the text is not a number in range, so a result
    // of 0 can be told apart from the text "0".
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    // check is BST_UNCHECKED 0, BST_CHECKED 1 or BST_INDETERMINATE 2, the last only for
    // three-state buttons; IsDlgButtonChecked reports the same values.
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks one radio button of first..last and unchecks the others.
    void CheckRadioButton(int first, int last, int check);
    // Reads back the range that CheckRadioButton sets: after 1002 of 1001..1003 is checked, this
    // names 1002.
    int GetCheckedRadioButton(int first, int last) const;

    // Showing, enabling, focus and capture.
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    CWnd* SetFocus();
    // Static, because the focus, capture and active window belong to the thread's input state
    // rather than to this window.
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();
    void BringWindowToTop();

    // Geometry.
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    // Subtracts the client area's screen origin: with that origin at (100, 50), the screen point
    // (130, 80) becomes (30, 30).
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
    void MapWindowPoints(CWnd* to, LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
    // Centres the window on another (its owner or parent when null).
    void CenterWindow(CWnd* alternate = nullptr);
    // Once the call succeeds the system owns region, so the caller must not use or delete it
    // afterwards.
    int SetWindowRgn(HRGN region, BOOL redraw);

    // Painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    // The defaults, a null rectangle and a null region, cover the whole client area. RDW_UPDATENOW
    // sends WM_PAINT before the call returns, and RDW_ERASE erases the background first.
    BOOL RedrawWindow(LPCRECT rect = nullptr, CRgn* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void SetRedraw(BOOL redraw = TRUE);
    // Each CDC from GetDC or GetWindowDC must go back through ReleaseDC. GetWindowDC's DC covers
    // the whole window, caption and frame included, with its origin at the window's top-left
    // corner.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    // Only for WM_PAINT handling, and paired with EndPaint on the same PAINTSTRUCT. BeginPaint
    // validates the update region, so a WM_PAINT handler that skips the pair keeps receiving the
    // message.
    CDC* BeginPaint(LPPAINTSTRUCT paint);
    void EndPaint(LPPAINTSTRUCT paint);

    // Timers and scroll bars.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC procedure = nullptr);
    BOOL KillTimer(UINT_PTR id);
    // bar is SB_HORZ or SB_VERT for the window's own scroll bars, or SB_CTL when this window is a
    // scroll-bar control.
    int GetScrollPos(int bar) const;
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    // Only the fields named in info->fMask are set; with redraw TRUE the bar repaints at once.
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL);
    void ShowScrollBar(UINT bar, BOOL show = TRUE);

    // The default handlers that the ON_WM_ entries name. Those of the
    // control messages offer the message to the control's object first.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    // id is the control id from wParam; it is 0 when the item belongs to a menu.
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
    // code and pos are the low and high words of wParam, so pos holds only 16 bits; for a range
    // beyond 65535, the 32-bit nTrackPos of GetScrollInfo gives the tracking position. scrollBar
    // is null for the window's own scroll bars, because lParam is null then.
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* scrollBar);
    // Declared without an inline body, unlike the handlers that follow, each of which only passes
    // the message on through Default().
    afx_msg void OnNcDestroy();
    afx_msg void OnPaint() { Default(); }
    // Nonzero means the background is erased; ON_WM_ERASEBKGND stores the answer as the message
    // result.
    afx_msg BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
    // ON_WM_CREATE stores the answer as the result. 0 lets creation go on, while -1 from an
    // override makes the creating call fail.
    afx_msg int OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
    afx_msg void OnDestroy() { Default(); }
    // Windows' default processing of WM_CLOSE destroys the window, so an override that keeps the
    // window open does not call Default().
    afx_msg void OnClose() { Default(); }
    afx_msg void OnTimer(UINT_PTR) { Default(); }
    // ON_WM_SIZE splits lParam: 0x02580320 gives a client width of 0x0320, which is 800, and a
    // height of 0x0258, which is 600. The first argument is wParam, a SIZE_ kind such as
    // SIZE_MINIMIZED.
    afx_msg void OnSize(UINT, int, int) { Default(); }
    // ON_WM_MOVE casts each word to short, so negative positions survive: a low word of 0xFFF6
    // arrives as x -10, as on a monitor to the left of the primary one.
    afx_msg void OnMove(int, int) { Default(); }
    afx_msg void OnShowWindow(BOOL, UINT) { Default(); }
    afx_msg void OnEnable(BOOL) { Default(); }
    afx_msg void OnSetFocus(CWnd*) { Default(); }
    afx_msg void OnKillFocus(CWnd*) { Default(); }
    // AFX_KEY_ENTRY passes wParam first, then the repeat count from lParam's low word, then the
    // scan code and flag bits from its high word.
    afx_msg void OnChar(UINT, UINT, UINT) { Default(); }
    afx_msg void OnKeyDown(UINT, UINT, UINT) { Default(); }
    afx_msg void OnKeyUp(UINT, UINT, UINT) { Default(); }
    afx_msg void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
    // ON_WM_SYSCOMMAND passes lParam whole. Windows uses the low four bits of the command
    // internally, so compare nID & 0xFFF0 with values such as SC_CLOSE.
    afx_msg void OnSysCommand(UINT, LPARAM) { Default(); }
    // The first argument is wParam's MK_ bits, and the point is lParam's position in client
    // coordinates.
    afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
    afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
    afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
    afx_msg void OnLButtonDblClk(UINT, CPoint) { Default(); }
    afx_msg void OnRButtonDown(UINT, CPoint) { Default(); }
    afx_msg void OnRButtonUp(UINT, CPoint) { Default(); }
    afx_msg void OnRButtonDblClk(UINT, CPoint) { Default(); }
    // The delta is a signed multiple of WHEEL_DELTA, 120 per notch, and positive away from the
    // user. Unlike the other mouse messages, the point is in screen coordinates.
    afx_msg BOOL OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
    afx_msg void OnMouseHover(UINT, CPoint) { Default(); }
    afx_msg void OnMouseLeave() { Default(); }
    // Returning TRUE stops further processing of the message. The two UINTs are the hit-test code
    // and the mouse message, from lParam's low and high words.
    afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
    // The point is in screen coordinates, and the answer is an HT value such as HTCLIENT or
    // HTCAPTION, stored as the message result.
    afx_msg LRESULT OnNcHitTest(CPoint) { return Default(); }
    afx_msg void OnNcPaint() { Default(); }
    // When the argument is FALSE the window is being deactivated, and returning FALSE then keeps
    // it drawn active.
    afx_msg BOOL OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
    afx_msg void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
    // ON_WM_ACTIVATE passes wParam's low word (WA_INACTIVE, WA_ACTIVE or WA_CLICKACTIVE), then the
    // other window from lParam, then the minimized flag from wParam's high word. This order
    // differs from the message's own.
    afx_msg void OnActivate(UINT, CWnd*, BOOL) { Default(); }
    afx_msg void OnCaptureChanged(CWnd*) { Default(); }
    // When the menu is asked for from the keyboard the point is (-1, -1); otherwise it is the
    // cursor position in screen coordinates.
    afx_msg void OnContextMenu(CWnd*, CPoint) { Default(); }
    afx_msg void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
    // The WINDOWPOS may be changed in place to alter the move or resize that is about to happen.
    afx_msg void OnWindowPosChanging(WINDOWPOS*) { Default(); }
    afx_msg void OnWindowPosChanged(WINDOWPOS*) { Default(); }
    // The int is GWL_STYLE or GWL_EXSTYLE, and the record holds the old and new values.
    afx_msg void OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }
    afx_msg void OnSysColorChange() { Default(); }
    // The DLGC_ bits returned tell IsDialogMessage which keys this control keeps for itself. For
    // example, DLGC_WANTARROWS stops the arrow keys from moving the focus.
    afx_msg UINT OnGetDlgCode() { return static_cast<UINT>(Default()); }
    // The UINT is lParam's PRF_ flags, which say what to draw into the given DC.
    afx_msg void OnPrintClient(CDC*, UINT) { Default(); }

protected:
    WNDPROC m_pfnSuper = nullptr;
    int m_nModalResult = -1;

    // Declares this class's message map, built from the ON_ entries below. Each entry's code runs
    // with _this, the message's wParam and lParam, and _result in scope.
    DECLARE_MESSAGE_MAP()

private:
    // Deleted, so a CWnd is only ever handled by pointer or reference, never copied by value.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // A friend, so AfxCallWndProc can reach members that are not public.
    friend LRESULT AfxCallWndProc(CWnd* window, HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
};

// Calls the window object's WindowProc for a message, with the thread's
// record of the message being handled set around it; a class library
// exception thrown inside ends the message with 0 and goes no further.
LRESULT AfxCallWndProc(CWnd* window, HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// The class library's window procedure of this module.
LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WNDPROC AfxGetAfxWndProc();
// The next window created on this thread is bound to the object before it
// gets WM_NCCREATE; AfxUnhookWindowCreate ends that (FALSE when no window
// took the object).
void AfxHookWindowCreate(CWnd* window);
// Call it once the creating call returns, whether or not creation worked, so that the hook does
// not bind the next, unrelated window created on the thread.
BOOL AfxUnhookWindowCreate();
// A window class of the module with AfxWndProc, named after its values.
LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);
// Registers the class unless its name is registered for its instance
// already (TRUE then too).
BOOL AfxRegisterClass(WNDCLASSW* windowClass);

// The message-map entries of windows messages, with the handlers of the
// original's names and forms.
#define ON_WM_CREATE()                                                                                                 \
    {                                                                                                                  \
        WM_CREATE, 0, 0, 0, nullptr,                                                                                   \
            AFX_MSG_CALL(*_result = _this->OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam)); return TRUE;)          \
    }                                                                                                                  \
    ,
// Like every entry here, a brace-enclosed initializer followed by a comma, so entries are simply
// listed one after another. A handler returning void leaves *_result untouched, and the entry
// still reports TRUE.
#define ON_WM_DESTROY()                                                                                                \
    {                                                                                                                  \
        WM_DESTROY, 0, 0, 0, nullptr, AFX_MSG_CALL(_this->OnDestroy(); return TRUE;)                                   \
    }                                                                                                                  \
    ,
// Names OnNcDestroy, the one default handler above without an inline body.
#define ON_WM_NCDESTROY()                                                                                              \
    {                                                                                                                  \
        WM_NCDESTROY, 0, 0, 0, nullptr, AFX_MSG_CALL(_this->OnNcDestroy(); return TRUE;)                               \
    }                                                                                                                  \
    ,
#define ON_WM_CLOSE()                                                                                                  \
    {                                                                                                                  \
        WM_CLOSE, 0, 0, 0, nullptr, AFX_MSG_CALL(_this->OnClose(); return TRUE;)                                       \
    }                                                                                                                  \
    ,
#define ON_WM_PAINT()                                                                                                  \
    {                                                                                                                  \
        WM_PAINT, 0, 0, 0, nullptr, AFX_MSG_CALL(_this->OnPaint(); return TRUE;)                                       \
    }                                                                                                                  \
    ,
#define ON_WM_NCPAINT()                                                                                                \
    {                                                                                                                  \
        WM_NCPAINT, 0, 0, 0, nullptr, AFX_MSG_CALL(_this->OnNcPaint(); return TRUE;)                                   \
    }                                                                                                                  \
    ,
// wParam is the DC to erase with, wrapped by CDC::FromHandle before the call.
#define ON_WM_ERASEBKGND()                                                                                             \
    {                                                                                                                  \
        WM_ERASEBKGND, 0, 0, 0, nullptr,                                                                               \
            AFX_MSG_CALL(*_result = _this->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); return TRUE;) \
    }                                                                                                                  \
    ,
// wParam is the DC to draw into, and lParam holds the PRF_ flags, cast to UINT.
#define ON_WM_PRINTCLIENT()                                                                                            \
    {                                                                                                                  \
        WM_PRINTCLIENT, 0, 0, 0, nullptr,                                                                              \
            AFX_MSG_CALL(                                                                                              \
                _this->OnPrintClient(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), static_cast<UINT>(lParam));       \
                return TRUE;)                                                                                          \
    }                                                                                                                  \
    ,
// wParam is the timer id that was given to SetTimer.
#define ON_WM_TIMER()                                                                                                  \
    {                                                                                                                  \
        WM_TIMER, 0, 0, 0, nullptr, AFX_MSG_CALL(_this->OnTimer(static_cast<UINT_PTR>(wParam)); return TRUE;)          \
    }                                                                                                                  \
    ,
#define ON_WM_SIZE()                                                                                                   \
    {                                                                                                                  \
        WM_SIZE, 0, 0, 0, nullptr,                                                                                     \
            AFX_MSG_CALL(_this->OnSize(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),                  \
                                       static_cast<short>(HIWORD(lParam)));                                            \
                         return TRUE;)                                                                                 \
    }                                                                                                                  \
    ,
// Uses the same short casts as ON_WM_SIZE. The position is the client area's top-left corner, in
// the parent's client coordinates for a child window.
#define ON_WM_MOVE()                                                                                                   \
    {                                                                                                                  \
        WM_MOVE, 0, 0, 0, nullptr,                                                                                     \
            AFX_MSG_CALL(_this->OnMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));        \
                         return TRUE;)                                                                                 \
    }                                                                                                                  \
    ,
// lParam is 0 when the change came from a ShowWindow call; otherwise it is a reason such as
// SW_PARENTCLOSING.
#define ON_WM_SHOWWINDOW()                                                                                             \
    {                                                                                                                  \
        WM_SHOWWINDOW, 0, 0, 0, nullptr,                                                                               \
            AFX_MSG_CALL(_this->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return TRUE;)      \
    }                                                                                                                  \
    ,
// wParam is TRUE when the window was enabled and FALSE when it was disabled.
#define ON_WM_ENABLE()                                                                                                 \
    {                                                                                                                  \
        WM_ENABLE, 0, 0, 0, nullptr, AFX_MSG_CALL(_this->OnEnable(static_cast<BOOL>(wParam)); return TRUE;)            \
    }                                                                                                                  \
    ,
// wParam is the window that lost the focus and may be null, which FromHandle then turns into a
// null pointer.
#define ON_WM_SETFOCUS()                                                                                               \
    {                                                                                                                  \
        WM_SETFOCUS, 0, 0, 0, nullptr,                                                                                 \
            AFX_MSG_CALL(_this->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;)            \
    }                                                                                                                  \
    ,
// wParam is the window getting the focus and may be null as well.
#define ON_WM_KILLFOCUS()                                                                                              \
    {                                                                                                                  \
        WM_KILLFOCUS, 0, 0, 0, nullptr,                                                                                \
            AFX_MSG_CALL(_this->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;)           \
    }                                                                                                                  \
    ,
// The shared shape of the key entries: lParam's LOWORD and HIWORD feed the handlers' second and
// third UINTs.
#define AFX_KEY_ENTRY(message, handler)                                                                                \
    {                                                                                                                  \
        message, 0, 0, 0, nullptr,                                                                                     \
            AFX_MSG_CALL(_this->handler(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE;)      \
    }                                                                                                                  \
    ,
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSCOMMAND()                                                                                             \
    {                                                                                                                  \
        WM_SYSCOMMAND, 0, 0, 0, nullptr,                                                                               \
            AFX_MSG_CALL(_this->OnSysCommand(static_cast<UINT>(wParam), lParam); return TRUE;)                         \
    }                                                                                                                  \
    ,
// The shared shape of the mouse entries: wParam's MK_ bits, then a CPoint built from lParam.
#define AFX_MOUSE_ENTRY(message, handler)                                                                              \
    {                                                                                                                  \
        message, 0, 0, 0, nullptr,                                                                                     \
            AFX_MSG_CALL(_this->handler(static_cast<UINT>(wParam), CPoint(lParam)); return TRUE;)                      \
    }                                                                                                                  \
    ,
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
// WM_MOUSEHOVER arrives only after the window asks for it with TrackMouseEvent and TME_HOVER.
#define ON_WM_MOUSEHOVER() AFX_MOUSE_ENTRY(WM_MOUSEHOVER, OnMouseHover)
// WM_MOUSELEAVE likewise needs TrackMouseEvent, with TME_LEAVE, and it carries no position.
#define ON_WM_MOUSELEAVE()                                                                                             \
    {                                                                                                                  \
        WM_MOUSELEAVE, 0, 0, 0, nullptr, AFX_MSG_CALL(_this->OnMouseLeave(); return TRUE;)                             \
    }                                                                                                                  \
    ,
// A wParam of 0xFF880000 gives key flags 0 and a delta of (short)0xFF88, which is -120: one notch
// toward the user.
#define ON_WM_MOUSEWHEEL()                                                                                             \
    {                                                                                                                  \
        WM_MOUSEWHEEL, 0, 0, 0, nullptr,                                                                               \
            AFX_MSG_CALL(CPoint _pt(lParam);                                                                           \
                         *_result = _this->OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), _pt);      \
                         return TRUE;)                                                                                 \
    }                                                                                                                  \
    ,
// The window under the cursor comes from wParam, so it may be a child rather than this window.
#define ON_WM_SETCURSOR()                                                                                              \
    {                                                                                                                  \
        WM_SETCURSOR, 0, 0, 0, nullptr,                                                                                \
            AFX_MSG_CALL(*_result = _this->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),               \
                                                       LOWORD(lParam), HIWORD(lParam));                                \
                         return TRUE;)                                                                                 \
    }                                                                                                                  \
    ,
#define ON_WM_NCHITTEST()                                                                                              \
    {                                                                                                                  \
        WM_NCHITTEST, 0, 0, 0, nullptr, AFX_MSG_CALL(*_result = _this->OnNcHitTest(CPoint(lParam)); return TRUE;)      \
    }                                                                                                                  \
    ,
#define ON_WM_NCACTIVATE()                                                                                             \
    {                                                                                                                  \
        WM_NCACTIVATE, 0, 0, 0, nullptr,                                                                               \
            AFX_MSG_CALL(*_result = _this->OnNcActivate(static_cast<BOOL>(wParam)); return TRUE;)                      \
    }                                                                                                                  \
    ,
// wParam TRUE means lParam points to a full NCCALCSIZE_PARAMS; FALSE means only its first
// rectangle is valid.
#define ON_WM_NCCALCSIZE()                                                                                             \
    {                                                                                                                  \
        WM_NCCALCSIZE, 0, 0, 0, nullptr,                                                                               \
            AFX_MSG_CALL(_this->OnNcCalcSize(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)); \
                         return TRUE;)                                                                                 \
    }                                                                                                                  \
    ,
#define ON_WM_ACTIVATE()                                                                                               \
    {                                                                                                                  \
        WM_ACTIVATE, 0, 0, 0, nullptr,                                                                                 \
            AFX_MSG_CALL(_this->OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),           \
                                           static_cast<BOOL>(HIWORD(wParam)));                                         \
                         return TRUE;)                                                                                 \
    }                                                                                                                  \
    ,
// lParam is the window gaining the capture and may be null.
#define ON_WM_CAPTURECHANGED()                                                                                         \
    {                                                                                                                  \
        WM_CAPTURECHANGED, 0, 0, 0, nullptr,                                                                           \
            AFX_MSG_CALL(_this->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))); return TRUE;)      \
    }                                                                                                                  \
    ,
// wParam is the window that was clicked, which may be a child of this one.
#define ON_WM_CONTEXTMENU()                                                                                            \
    {                                                                                                                  \
        WM_CONTEXTMENU, 0, 0, 0, nullptr,                                                                              \
            AFX_MSG_CALL(_this->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), CPoint(lParam));       \
                         return TRUE;)                                                                                 \
    }                                                                                                                  \
    ,
#define ON_WM_GETMINMAXINFO()                                                                                          \
    {                                                                                                                  \
        WM_GETMINMAXINFO, 0, 0, 0, nullptr,                                                                            \
            AFX_MSG_CALL(_this->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return TRUE;)                  \
    }                                                                                                                  \
    ,
#define ON_WM_WINDOWPOSCHANGING()                                                                                      \
    {                                                                                                                  \
        WM_WINDOWPOSCHANGING, 0, 0, 0, nullptr,                                                                        \
            AFX_MSG_CALL(_this->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); return TRUE;)               \
    }                                                                                                                  \
    ,
#define ON_WM_WINDOWPOSCHANGED()                                                                                       \
    {                                                                                                                  \
        WM_WINDOWPOSCHANGED, 0, 0, 0, nullptr,                                                                         \
            AFX_MSG_CALL(_this->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); return TRUE;)                \
    }                                                                                                                  \
    ,
#define ON_WM_STYLECHANGED()                                                                                           \
    {                                                                                                                  \
        WM_STYLECHANGED, 0, 0, 0, nullptr,                                                                             \
            AFX_MSG_CALL(_this->OnStyleChanged(static_cast<int>(wParam), reinterpret_cast<LPSTYLESTRUCT>(lParam));     \
                         return TRUE;)                                                                                 \
    }                                                                                                                  \
    ,
#define ON_WM_SYSCOLORCHANGE()                                                                                         \
    {                                                                                                                  \
        WM_SYSCOLORCHANGE, 0, 0, 0, nullptr, AFX_MSG_CALL(_this->OnSysColorChange(); return TRUE;)                     \
    }                                                                                                                  \
    ,
#define ON_WM_GETDLGCODE()                                                                                             \
    {                                                                                                                  \
        WM_GETDLGCODE, 0, 0, 0, nullptr, AFX_MSG_CALL(*_result = _this->OnGetDlgCode(); return TRUE;)                  \
    }                                                                                                                  \
    ,
// The shared shape of the scroll entries: code and position come from wParam, and the scroll bar
// comes from lParam, which is null for a window's own bars.
#define AFX_SCROLL_ENTRY(message, handler)                                                                             \
    {                                                                                                                  \
        message, 0, 0, 0, nullptr,                                                                                     \
            AFX_MSG_CALL(                                                                                              \
                _this->handler(LOWORD(wParam), HIWORD(wParam),                                                         \
                               reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));       \
                return TRUE;)                                                                                          \
    }                                                                                                                  \
    ,
#define ON_WM_HSCROLL() AFX_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)
// Handled in the parent; the control-side counterpart is ON_WM_DRAWITEM_REFLECT.
#define ON_WM_DRAWITEM()                                                                                               \
    {                                                                                                                  \
        WM_DRAWITEM, 0, 0, 0, nullptr,                                                                                 \
            AFX_MSG_CALL(_this->OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));      \
                         return TRUE;)                                                                                 \
    }                                                                                                                  \
    ,
// The handler fills in itemHeight, and itemWidth for menu items, in the record it is given.
#define ON_WM_MEASUREITEM()                                                                                            \
    {                                                                                                                  \
        WM_MEASUREITEM, 0, 0, 0, nullptr,                                                                              \
            AFX_MSG_CALL(                                                                                              \
                _this->OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));         \
                return TRUE;)                                                                                          \
    }                                                                                                                  \
    ,
// HBRUSH OnCtlColor(CDC*, CWnd*, UINT ctlColor) for every WM_CTLCOLOR* message.
#define ON_WM_CTLCOLOR()                                                                                               \
    {                                                                                                                  \
        WM_CTLCOLOR, 0, 0, 0, nullptr,                                                                                 \
            AFX_MSG_CALL(auto* _c = reinterpret_cast<AFX_CTLCOLOR*>(lParam);                                           \
                         *_result = reinterpret_cast<LRESULT>(                                                         \
                             _this->OnCtlColor(CDC::FromHandle(_c->hDC), CWnd::FromHandle(_c->hWnd), _c->nCtlType));   \
                         return TRUE;)                                                                                 \
    }                                                                                                                  \
    ,

// Reflected to the control: HBRUSH CtlColor(CDC*, UINT) (a null brush lets
// the parent answer); void DrawItem-style handlers take the record.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                       \
    {                                                                                                                  \
        WM_CTLCOLOR + WM_REFLECT_BASE, 0, 0, 0, nullptr,                                                               \
            AFX_MSG_CALL(auto* _c = reinterpret_cast<AFX_CTLCOLOR*>(lParam);                                           \
                         HBRUSH _b = _this->CtlColor(CDC::FromHandle(_c->hDC), _c->nCtlType); if (!_b) return FALSE;   \
                         *_result = reinterpret_cast<LRESULT>(_b); return TRUE;)                                       \
    }                                                                                                                  \
    ,
// Keyed at WM_DRAWITEM + WM_REFLECT_BASE, the id of the reflected message; the control's class
// supplies DrawItem, which takes the record.
#define ON_WM_DRAWITEM_REFLECT()                                                                                       \
    {                                                                                                                  \
        WM_DRAWITEM + WM_REFLECT_BASE, 0, 0, 0, nullptr,                                                               \
            AFX_MSG_CALL(_this->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); return TRUE;)                    \
    }                                                                                                                  \
    ,
// The reflected form for measuring; the control's class supplies MeasureItem, which takes the
// record.
#define ON_WM_MEASUREITEM_REFLECT()                                                                                    \
    {                                                                                                                  \
        WM_MEASUREITEM + WM_REFLECT_BASE, 0, 0, 0, nullptr,                                                            \
            AFX_MSG_CALL(_this->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); return TRUE;)              \
    }                                                                                                                  \
    ,
// The reflected scroll handlers get only the code and position from wParam and no scroll-bar
// pointer, since the object receiving them is the scroll bar's own.
#define AFX_SCROLL_REFLECT_ENTRY(message, handler)                                                                     \
    {                                                                                                                  \
        message + WM_REFLECT_BASE, 0, 0, 0, nullptr,                                                                   \
            AFX_MSG_CALL(_this->handler(LOWORD(wParam), HIWORD(wParam)); return TRUE;)                                 \
    }                                                                                                                  \
    ,
// HScroll and VScroll are supplied by the control's class.
#define ON_WM_HSCROLL_REFLECT() AFX_SCROLL_REFLECT_ENTRY(WM_HSCROLL, HScroll)
#define ON_WM_VSCROLL_REFLECT() AFX_SCROLL_REFLECT_ENTRY(WM_VSCROLL, VScroll)
