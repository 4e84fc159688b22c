// The skin object of progress bars: the bar and its chunks drawn from the
// skin's "PROGRESS" class, smooth or in chunks, horizontal or vertical, and
// the marquee animated on a timer of its own.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

// The marquee's timer.
constexpr UINT kSKProgressMarqueeTimer = 102;

class CSKSkinObjectProgress : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectProgress)

public:
    enum { kPartBar = 1, kPartBarVert = 2, kPartChunk = 3, kPartChunkVert = 4 };

    CSKSkinObjectProgress();
    ~CSKSkinObjectProgress() override;

    void OnSkinChanged(BOOL previousState, BOOL newState) override;

    void DrawProgress(CDC* dc);
    void AdvanceMarquee(int steps);
    int GetMarqueeOffset() const { return m_marqueeOffset; }
    int GetMarqueeInterval() const { return m_marqueeInterval; }
    // Draws the client area for WM_PAINT (CSKSkinObject::OnPaintClient).
    void DrawClient(CDC* dc) override;

protected:
    LRESULT OnProgressCreate(WPARAM, LPARAM);
    LRESULT OnProgressEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnProgressPrintClient(WPARAM, LPARAM);
    LRESULT OnProgressSetPos(WPARAM, LPARAM);
    LRESULT OnProgressStepIt(WPARAM, LPARAM);
    LRESULT OnProgressSetMarquee(WPARAM, LPARAM);
    LRESULT OnProgressTimer(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    BOOL IsMarquee() const;
    // The client rectangle less the bar part's sizing margins.
    RECT ContentRect(const RECT& client);
    int ClassInt(LPCWSTR propertyName, int defaultValue);
    void SetStaticEdge(BOOL wanted);

    int m_marqueeOffset = 0;
    int m_marqueeInterval = 0;
};
