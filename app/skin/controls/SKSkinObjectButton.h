// The skin object of buttons: push buttons, check boxes, three-state
// boxes, radio buttons and group boxes painted from the skin's "BUTTON"
// class, with the hot and pushed looks tracked here. The control's own
// procedure keeps its behaviour but never paints over the skinned picture;
// owner-drawn buttons and the types above the push box are left to it.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

class CSKSkinObjectButton : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectButton)

public:
    // The skin's parts of the "BUTTON" class.
    enum { kPartPush = 1, kPartRadio = 2, kPartCheck = 3, kPartGroup = 4 };
    // What GetButtonRect computes.
    enum {
        kRectUserGlyph = 0,
        kRectCheckGlyph = 1,
        kRectRadioGlyph = 2,
        kRectCheckText = 3,
        kRectRadioText = 4,
        kRectGroupCaption = 5,
        kRectGroupFrame = 6,
        kRectPushContent = 7
    };

    CSKSkinObjectButton();
    ~CSKSkinObjectButton() override;

    void OnSkinChanged(BOOL previousState, BOOL newState) override;
    BOOL HandleMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result) override;
    BOOL HandleDefaultProcMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result) override;
    BOOL CanHandleInDefaultProc(UINT message) override;
    // Background, glyph and caption.
    virtual void DrawButton(CDC* dc, const RECT& clientRect);

    // The low four bits of the style, read afresh.
    int GetButtonType() const;
    BOOL IsPushButton() const;
    // Over 10: owner-drawn and later types, never skinned.
    BOOL IsSkinnedType() const { return GetButtonType() <= 10; }
    RECT GetButtonRect(CDC* dc, const RECT& rect, int kind);
    void DrawButtonText(CDC* dc, int part, int state);
    void OnDraw(CDC* dc);
    // The part and state DrawButton paints now (0, 0 for none).
    void GetPartAndState(int* part, int* state);

    BOOL IsHot() const { return m_hot; }
    BOOL IsPushed() const { return m_pushed; }
    // Draws the client area for WM_PAINT (CSKSkinObject::OnPaintClient).
    void DrawClient(CDC* dc) override;

protected:
    LRESULT OnButtonEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnButtonCreate(WPARAM, LPARAM);
    LRESULT OnButtonMouseMove(WPARAM, LPARAM);
    LRESULT OnButtonMouseLeave(WPARAM, LPARAM);
    LRESULT OnButtonPassAndInvalidate(WPARAM, LPARAM);
    LRESULT OnButtonEnable(WPARAM, LPARAM);
    LRESULT OnButtonUpdateUIState(WPARAM, LPARAM);
    LRESULT OnButtonSetState(WPARAM, LPARAM);
    LRESULT OnButtonSetText(WPARAM, LPARAM);
    LRESULT OnButtonPrintClient(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    // The cursor at a client point (-1, -1 when it left): hot follows.
    void TrackHot(int x, int y);
    // Runs the call with WS_VISIBLE off while the window is visible, so
    // that the control's procedure cannot paint.
    template <typename Call> LRESULT WithoutVisibleBit(Call call);
    SIZE GlyphSize(int kind);
    int CaptionKind() const;

    int m_hot = 0;
    int m_pushed = 0;
};
