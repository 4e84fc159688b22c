// The skin object of track bars: channel, ticks, selection markers and the
// thumb from the skin's "TRACKBAR" class, with the thumb's hot, pressed,
// focused and disabled looks; the parent's custom-draw notifications are
// still sent. The control keeps all its behaviour; the skin only reads it.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

class CSKSkinObjectTrackBar : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectTrackBar)

public:
    enum {
        kPartTrack = 1,
        kPartTrackVert = 2,
        kPartThumb = 3,
        kPartThumbBottom = 4,
        kPartThumbTop = 5,
        kPartThumbVert = 6,
        kPartThumbLeft = 7,
        kPartThumbRight = 8,
        kPartTics = 9,
        kPartTicsVert = 10
    };

    CSKSkinObjectTrackBar();
    ~CSKSkinObjectTrackBar() override;

    // The geometry, kept lying (x along the bar) for either orientation.
    void CalcTrackBarGeometry();
    int TicPosition(int value);
    void DrawTrackBar(CDC* dc);
    // The thumb's part and state now.
    void GetThumbPartAndState(int* part, int* state);

    int GetTicStart() const { return m_ticStart; }
    int GetTicEnd() const { return m_ticEnd; }
    int GetTicWidth() const { return m_ticWidth; }
    int GetThumbHalf() const { return m_thumbHalf; }
    int GetThumbTop() const { return m_thumbTop; }
    int GetThumbBottom() const { return m_thumbBottom; }
    // Draws the client area for WM_PAINT (CSKSkinObject::OnPaintClient).
    void DrawClient(CDC* dc) override;

protected:
    LRESULT OnTrackEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnTrackPrintClient(WPARAM, LPARAM);
    LRESULT OnTrackSetTicFreq(WPARAM, LPARAM);
    LRESULT OnTrackMouseMove(WPARAM, LPARAM);
    LRESULT OnTrackMouseLeave(WPARAM, LPARAM);
    LRESULT OnTrackButton(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    void TrackHot(POINT point);
    void ThumbSize(int* length, int* half) const;
    BOOL IsVertical() const;
    // A lying rectangle or point of the geometry as the window has it.
    RECT Transposed(const RECT& rect) const;
    void DrawTick(HDC dc, int x, int y, int dir, COLORREF colour);
    void DrawTics(HDC dc, int dir, int y, COLORREF colour);
    void DrawAllTics(HDC dc);
    void DrawChannel(HDC dc);
    void DrawThumb(HDC dc);
    LRESULT Notify(HDC dc, DWORD stage, DWORD_PTR item, const RECT& rect);

    int m_ticFrequency = 1;
    int m_ticStart = 0;
    int m_thumbTop = 0;
    int m_ticEnd = 0;
    int m_thumbBottom = 0;
    int m_thumbHalf = 0;
    int m_thumbLength = 0;
    int m_ticWidth = 0;
    DWORD m_style = 0;
    int m_hot = 0;
};
