// A static control whose text is markup, laid out and drawn by its own
// markup drawer. The wizard pages subclass a static of their templates with
// it, set colours, alignment and background mode, then set the markup with
// the ordinary window-text call (the window's own text stays as it was;
// WM_GETTEXT answers from the markup).
//
// Beyond the drawer it gives: a background (a fill effect of the three
// colours, or a transparent copy of what lies under the control), an
// embossed look while disabled, hover and clicks on links (the drawer's
// hot-link notification comes back as kHotLinkMessage), timer 260 for
// animated strips, builders that make a link or a picture into markup, an
// optional clip region with a frame, margins and alignment.
#pragma once

#include <string>

#include "app/htmlview/HoverTracking.h"
#include "app/htmlview/MarkupDrawer.h"
#include "win/classlib/controls.h"

class CMarkupStatic : public CStatic {
public:
    static constexpr UINT kHotLinkMessage = 0x8064;
    static constexpr UINT_PTR kAnimationTimer = 260;
    static constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);

    CMarkupStatic();
    ~CMarkupStatic() override;

    void SetText(const std::wstring& markup);
    const std::wstring& GetText() const { return text_; }
    // Horizontal bits 1 left, 2 right, 3 centre; vertical 4 top, 8 bottom,
    // 12 centre; 0 in a group: from the window style at paint time.
    void SetTextAlign(int bits);
    int GetTextAlign() const { return align_; }
    // kNoColor: the markup's own colours only.
    void SetTextColor(COLORREF color);
    void SetBkColor(COLORREF color);
    void SetBkColor(COLORREF begin, COLORREF end);
    void SetBkColor(COLORREF begin, COLORREF middle, COLORREF end);
    // 1 transparent, anything else opaque.
    void SetBkMode(int mode);
    void SetBkFillEffect(int effect, BYTE granularity = 5);
    void SetMargins(int x, int y);
    // A frame only when brush (or colour), width and height are all given.
    void SetFrame(HBRUSH brush, int width, int height);
    void SetFrameColor(COLORREF color, int width, int height);
    // The clip region of the painting (ownership passes); a resize drops it.
    void SetRegion(HRGN region);
    // A rounded region of the client area, made again on every resize.
    void SetRoundedRegion(int cornerWidth = 0, int cornerHeight = 0);
    void SetWordWrap(bool wrap);
    void SetHyperlink(const std::wstring& caption, const std::wstring& target, bool isMessage);
    void SetHyperlinkStyle(COLORREF link, bool linkUnderline, COLORREF hover, bool hoverUnderline);
    // Message links go to the parent with this message and lParam.
    void SetHyperlinkCallback(UINT message, LPARAM lParam);
    void SetImageZoom(int x, int y);
    void SetImageZoom(int both) { SetImageZoom(both, both); }

    // Pictures as the whole text; a size of (-1, -1) is the natural size,
    // a mask colour of kNoColor none.
    void SetIcon(UINT id, SIZE size = SIZE{-1, -1});
    void SetIconHandle(HICON icon);
    void SetBitmap(UINT id, COLORREF mask = kNoColor);
    void SetBitmapHandle(HBITMAP bitmap, COLORREF mask = kNoColor);
    void SetAnimation(UINT id, SIZE frame = SIZE{-1, -1}, COLORREF mask = kNoColor);
    void SetAnimationHandle(HANDLE list, SIZE frame = SIZE{-1, -1}, COLORREF mask = kNoColor);
    void SetImageListImage(UINT id, int index, SIZE frame = SIZE{-1, -1}, COLORREF mask = kNoColor);
    void SetImageListImageHandle(HANDLE list, int index, SIZE frame = SIZE{-1, -1}, COLORREF mask = kNoColor);
    // Timer 260 at that period (0 stops it).
    void SetAnimationSpeed(UINT period);
    void StopAnimation();

    CMarkupDrawer& GetDrawer() { return drawer_; }
    const RECT& GetTextRect() const { return textRect_; }
    HRGN GetRegion() const { return region_; }
    BOOL IsImageMode() const { return imageMode_; }

    BOOL DestroyWindow() override;

protected:
    void PreSubclassWindow() override;

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetFont(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT type, int width, int height);
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnHotLink(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ApplyFont(HFONT font);
    void Repaint();
    void DropBackground();
    void PaintMarkup(HDC dc);
    void SetImageTag(const std::wstring& tag, SIZE size);
    void RebuildImageText();

    HBITMAP background_ = nullptr;
    HRGN region_ = nullptr;
    BOOL autoRegion_ = FALSE;
    int cornerWidth_ = 0, cornerHeight_ = 0;
    HBRUSH frameBrush_ = nullptr;
    int frameWidth_ = 1, frameHeight_ = 1;
    int marginX_ = 0, marginY_ = 0;
    RECT textRect_{};
    SIZE outputSize_{};
    SIZE imageSize_{-1, -1};
    CMarkupDrawer drawer_;
    CHoverTracking hover_;  // the leave asked for while the pointer is over the control
    std::wstring text_;
    int zoomX_ = 100, zoomY_ = 100;
    BOOL enabled_ = TRUE;
    UINT_PTR animationTimer_ = 0;
    UINT animationPeriod_ = 0;
    BOOL imageMode_ = FALSE;
    std::wstring imageTag_;
    HFONT font_ = nullptr;
    COLORREF textColor_ = 0;
    COLORREF bkBegin_ = 0, bkMiddle_ = 0, bkEnd_ = 0;
    int bkMode_ = 2;
    int fillEffect_ = 0;
    BYTE granularity_ = 5;
    int align_ = 0;
};
