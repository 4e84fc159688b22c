// The record of one skinned scroll bar (the two of a frame's non-client
// area, or a scroll-bar control's own) and the state of a mouse tracking
// that runs on one of them.
#pragma once

#include "win/scrollbar.h"
#include "win/types.h"

// Hit codes of a bar's parts.
enum SKScrollBarHit {
    kSKBarHitNone = 0,
    kSKBarHitUpArrow = 60,
    kSKBarHitDownArrow = 61,
    kSKBarHitPageUp = 62,
    kSKBarHitPageDown = 63,
    kSKBarHitThumb = 64,
};

struct SkinScrollBarInfo {
    int posMin = 0;
    int posMax = 0;
    int page = 0;
    int pos = 0;
    int pxStart = 0;  // along the axis
    int pxEnd = 0;
    int pxCrossStart = 0;  // across it
    int pxCrossEnd = 0;
    int thumbLength = 0;
    int pxUpArrowEnd = 0;
    int pxDownArrowStart = 0;
    int dragThumbStart = 0;
    int pxThumbEnd = 0;
    int pxThumbStart = 0;
    int thumbTravel = 0;
    int pxThumbMin = 0;
    RECT rect{};
    int highlight = 0;  // a hit code, 0 for none
    int vertical = 0;
    int barKind = SB_HORZ;
    int visible = 0;
};

// The auto-repeat timer of a tracking.
constexpr UINT kSKScrollRepeatTimer = 64069;
// The command of a thumb drag.
constexpr int kSKScrollThumbDrag = 4;

struct SkinScrollBarTrack {
    int inside = 0;
    int vertical = 0;
    RECT trackRect{};
    int command = -1;
    UINT_PTR timerId = 0;
    int dragOffset = 0;
    int lastThumbPx = 0;
    int trackPos = 0;
    int trackPosNew = 0;
    int thumbTracking = 0;
    HWND ctlWindow = nullptr;
    HWND notifyWindow = nullptr;
    int barKind = SB_HORZ;
    int windowCoords = 1;
    SkinScrollBarInfo* bar = nullptr;
};
