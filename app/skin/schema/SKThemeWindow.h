// The parts and states of the skin's theme class WINDOW that the toolkit
// draws: a frame's caption and borders.
#pragma once

enum SKWindowPart {
    kSKWindowPartCaption = 1,
    kSKWindowPartSmallCaption = 2,  // of a tool window
    kSKWindowPartFrameLeft = 7,
    kSKWindowPartFrameRight = 8,
    kSKWindowPartFrameBottom = 9,
    kSKWindowPartSmallFrameLeft = 10,
    kSKWindowPartSmallFrameRight = 11,
    kSKWindowPartSmallFrameBottom = 12,
};

// The states of the caption and the borders.
enum SKWindowFrameState {
    kSKWindowFrameActive = 1,
    kSKWindowFrameInactive = 2,
};
