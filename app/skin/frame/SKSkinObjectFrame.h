// The skinned window frame: the skin object that takes over a window's
// non-client area. It computes the borders from the skin, has the schema
// draw caption, borders, caption buttons and the window's own scroll bars,
// hit-tests and tracks them, and gives captioned windows the region the
// skin's frame images describe. Every per-class skin object derives from it.
#pragma once

#include <cstdint>
#include <vector>

#include "app/skin/core/SKSkinObject.h"
#include "app/skin/schema/SKFrameDrawState.h"
#include "app/skin/schema/SKSkinScrollBar.h"
#include "win/classlib/classlib.h"

class CSKSkinObjectMDIClient;

// A window's rectangle on the screen (empty when it has none).
inline RECT SKFrameWindowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// The control types of the control-colour messages.
#ifndef CTLCOLOR_BTN
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_STATIC 6
#endif

// Hot tracking of caption buttons and frame scroll bars.
constexpr UINT kSKFrameHotTimer = 2763;
// The deferred client-area recalculation.
constexpr UINT kSKFrameRecalcTimer = 2765;

class CSKSkinObjectFrame : public CSKSkinObject, protected ISKFrameDrawHost {
    DECLARE_DYNCREATE(CSKSkinObjectFrame)

public:
    class CCaptionButton {
    public:
        CCaptionButton(CSKSkinObjectFrame* owner, int hitCode, int part, UINT command, BOOL enabled)
            : m_hitCode(hitCode), m_part(part), m_owner(owner), m_command(command), m_enabled(enabled)
        {
        }
        // States 1 normal, 2 hot, 3 pushed, 4 disabled; 4 more when the
        // frame is inactive.
        int StateFor(BOOL frameActive) const;
        void Draw(CDC* dc, BOOL frameActive);
        BOOL IsHot() const;
        BOOL IsPressed() const;

        int m_hitCode;
        RECT m_rect{};
        int m_part;
        CSKSkinObjectFrame* m_owner;
        UINT m_command;
        BOOL m_enabled;
    };

    CSKSkinObjectFrame();
    ~CSKSkinObjectFrame() override;

    void OnSkinChanged(BOOL previousState, BOOL newState) override;
    void RefreshSkinMetrics() override;
    void OnAttached(const CREATESTRUCTW* creationRecord, BOOL automatic) override;
    void OnDetached(BOOL automatic) override;
    BOOL HandleMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result) override;
    BOOL HandleDefaultProcMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result) override;
    BOOL IsPassedThrough(UINT message) override;

    virtual HBRUSH GetBackgroundBrush(CDC* dc);
    virtual void RecalcMenuBar() {}
    virtual UINT GetCtlColorMessage() { return m_colorMessage; }
    virtual void DrawFrame(CDC* dc);
    virtual BOOL HandleSysCommand(UINT id, LPARAM lParam);
    // Screen point, or (-1, -1) to clear.
    virtual BOOL TrackHotElement(int x, int y);
    // Screen point: a hit code of the frame's own elements, or 0.
    virtual int HitTestFrame(int x, int y);

    void RedrawFrame();
    BOOL RefreshFrame();
    void RecalcClientArea();
    void AdjustToSkin();
    void UpdateRegion(int cx, int cy);
    void UpdateCaptionButtons();
    // Frame coordinates; the enabled button there, or null.
    CCaptionButton* ButtonFromPoint(int x, int y);

    void ScreenToFrame(POINT* point) const;
    // A screen point in the coordinates of the window DC: measured from the
    // right edge when the window's layout is right to left, as the bars are.
    void ScreenToBarFrame(POINT* point) const;
    void ClientToFrame(POINT* point) const;
    void WindowToClientRect(RECT* rect) const;
    static void InflateRect4(RECT* rect, int left, int top, int right, int bottom);

    HBRUSH GetParentBrush(CDC* dc, UINT ctlColorMessage);
    HBRUSH FillBackground(CDC* dc, const RECT* rect, UINT ctlColorMessage);
    // The tab-page texture for a page inside a tabbed sheet; for a control
    // that lies on the pane of a skinned tab control among its siblings, the
    // pane's own picture; else the face brush.
    HBRUSH GetCtlColorBrush(CDC* dc, HWND control, UINT controlType);

    BOOL IsCaptioned() const;
    BOOL IsFlatScrollBar() const;
    BOOL IsSizeGripActive() const;
    BOOL IsCaptionSizeGripActive() const;
    HWND GetTopLevelParent() const;
    HWND GetMDIClientWindow() const;

    // Scroll bars.
    RECT GetBarRect(int bar) const;
    void ComputeBarGeometry(const RECT& barRect, SkinScrollBarInfo* record, const SCROLLINFO& info) const;
    void RefreshBarGeometry(SkinScrollBarInfo* record);
    static int HitTestBar(const SkinScrollBarInfo* record, POINT point);
    void RepaintBar(SkinScrollBarInfo* record);
    void RepaintBar(int bar);
    void RunBarTracking(POINT point, SkinScrollBarInfo* record, BOOL shiftDown);
    static int ThumbPosToScrollPos(const SkinScrollBarInfo* record, int px);
    static void NotifyScroll(HWND ctlWindow, HWND notifyWindow, int command, int pos, BOOL vertical);

    // What the schema's frame drawing reads: this frame's record, as now.
    SKFrameDrawState GetDrawState();
    // What the hooks read.
    const RECT& GetBorders() const { return m_borders; }
    BOOL IsActive() const { return m_active; }
    CArray<CCaptionButton*, CCaptionButton*>& GetCaptionButtons() { return m_buttons; }
    CCaptionButton* GetHotButton() const { return m_hotButton; }
    CCaptionButton* GetPressedButton() const { return m_pressedButton; }
    SkinScrollBarTrack* GetTracking() const { return m_tracking; }
    SkinScrollBarInfo& GetHorzBar() { return m_horzBar; }
    SkinScrollBarInfo& GetVertBar() { return m_vertBar; }
    BOOL IsRegionApplied() const { return m_regionApplied; }
    // While raised, the window's own procedure computes its frame.
    void RaiseRecalcNesting(int delta) { m_recalcNesting += delta; }
    // Set by the MDI client's skin object (null, null when it goes).
    void SetMDIClient(CSKSkinObjectMDIClient* client, HWND clientWindow)
    {
        m_mdiClient = client;
        m_mdiClientWindow = clientWindow;
    }

protected:
    // The frame drawing's questions (ISKFrameDrawHost).
    CSKSkinManagerClass* FrameSkinClass(LPCWSTR className) override;
    HBRUSH FrameBackgroundBrush(CDC* dc) override { return GetBackgroundBrush(dc); }
    INT_PTR FrameCaptionButtonCount() override { return m_buttons.GetSize(); }
    void DrawFrameCaptionButton(INT_PTR index, const RECT& rect, CDC* dc) override;

public:
    // The timer procedure every frame's timers share.
    static void CALLBACK FrameTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

protected:
    LRESULT OnNcPaint(WPARAM, LPARAM);
    LRESULT OnNcCalcSize(WPARAM, LPARAM);
    LRESULT OnNcHitTest(WPARAM, LPARAM);
    LRESULT OnNcMouseMove(WPARAM, LPARAM);
    LRESULT OnNcMouseLeave(WPARAM, LPARAM);
    LRESULT OnNcLButtonDown(WPARAM, LPARAM);
    LRESULT OnNcRButtonUp(WPARAM, LPARAM);
    LRESULT OnNcActivate(WPARAM, LPARAM);
    LRESULT OnSetText(WPARAM, LPARAM);
    LRESULT OnStyleChanged(WPARAM, LPARAM);
    LRESULT OnCreateFrame(WPARAM, LPARAM);
    LRESULT OnWindowPosChanging(WPARAM, LPARAM);
    LRESULT OnWindowPosChanged(WPARAM, LPARAM);
    LRESULT OnPrint(WPARAM, LPARAM);
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM);
    LRESULT OnSysCommand(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnSysKeyDown(WPARAM, LPARAM);
    LRESULT OnSysKeyUp(WPARAM, LPARAM);
    LRESULT OnFrameTimer(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    BOOL HandleColorMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    BOOL ApplyFrameBit() const;
    DWORD ApplyFlags() const;
    LRESULT PassOn(UINT message, WPARAM wParam, LPARAM lParam);
    void DeleteCaptionButtons();
    BOOL RunButtonLoop(CCaptionButton* button);
    // Bar tracking's handlers.
    void TrackPart(SkinScrollBarTrack* track, UINT message, POINT point);
    void TrackThumb(SkinScrollBarTrack* track, UINT message, POINT point);
    void ApplyThumbPos(SkinScrollBarTrack* track, int px);
    void EndTracking(SkinScrollBarTrack* track);
    void SendTrackCommand(SkinScrollBarTrack* track);
    // The pane brush of the tab control under a child control, or null.
    HBRUSH GetTabPaneBrush(HDC dc, HWND control);
    void DropTabPaneBrush();

    int m_recalcNesting = 0;
    CSKSkinObjectMDIClient* m_mdiClient = nullptr;
    HWND m_mdiClientWindow = nullptr;
    CArray<CCaptionButton*, CCaptionButton*> m_buttons;
    RECT m_borders{};
    CCaptionButton* m_hotButton = nullptr;
    CCaptionButton* m_pressedButton = nullptr;
    BOOL m_regionApplied = FALSE;
    SkinScrollBarTrack* m_tracking = nullptr;
    SkinScrollBarInfo m_horzBar;
    SkinScrollBarInfo m_vertBar;
    int m_cachedWidth = 0;
    int m_cachedHeight = 0;
    BOOL m_active = FALSE;
    DWORD m_cachedStyle = DWORD(-1);
    DWORD m_cachedExStyle = DWORD(-1);
    BOOL m_updatingRegion = FALSE;
    UINT m_colorMessage = WM_CTLCOLORDLG;
    // The picture of one tab control's background, kept for its window and
    // size: its pixels (0x00RRGGBB, rows from the top), as a pattern, and a
    // solid brush of the colour last asked for.
    std::vector<uint32_t> m_panePixels;
    HBRUSH m_paneBrush = nullptr;
    HBRUSH m_paneSolid = nullptr;
    COLORREF m_paneSolidColor = 0;
    HWND m_paneBrushTab = nullptr;
    SIZE m_paneBrushSize{};
    BOOL m_makingPaneBrush = FALSE;
};

// The frame object of a window, with a reference of the caller's; null
// when the window has none.
CSKSkinObjectFrame* SKAcquireFrameObject(HWND window);
