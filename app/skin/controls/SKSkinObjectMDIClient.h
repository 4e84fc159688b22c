// The skin object of the MDI client: it keeps a maximised skinned child's
// borders just outside the client, lets the children's own frames be
// computed while the client arranges them, and keeps the frame's scroll
// bars in step. It always subclasses its window.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

class CSKSkinObjectMDIClient : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectMDIClient)

public:
    CSKSkinObjectMDIClient();
    ~CSKSkinObjectMDIClient() override;

    void OnAttached(const CREATESTRUCTW* creationRecord, BOOL automatic) override;
    void OnDetached(BOOL automatic) override;
    // Only "WM_SKINKIT_QUERYSTATE": the rest goes through the message map.
    BOOL CanHandleInDefaultProc(UINT message) override;

    BOOL IsArranging() const { return m_arranging; }
    CSKSkinObjectFrame* GetParentFrame() const { return m_parentFrame; }

protected:
    LRESULT OnClientScroll(WPARAM, LPARAM);
    LRESULT OnClient3F(WPARAM, LPARAM);
    LRESULT OnClientNcActivate(WPARAM, LPARAM);
    LRESULT OnClientSize(WPARAM, LPARAM);
    LRESULT OnClientArrange(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    // WM_SIZE: TRUE when the maximised child was placed (not passed on).
    BOOL KeepMaximizedChild(int cx, int cy);
    LRESULT ArrangeChildren(UINT message, WPARAM wParam, LPARAM lParam);

    int m_arranging = 0;
    CSKSkinObjectFrame* m_parentFrame = nullptr;
};
