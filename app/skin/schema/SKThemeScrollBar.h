// The parts and states of the skin's theme class SCROLLBAR.
#pragma once

enum SKScrollBarPart {
    kSKScrollBarPartArrow = 1,
    kSKScrollBarPartThumbHorz = 2,
    kSKScrollBarPartThumbVert = 3,
    kSKScrollBarPartLowerTrackHorz = 4,  // before the thumb
    kSKScrollBarPartUpperTrackHorz = 5,  // after it
    kSKScrollBarPartLowerTrackVert = 6,
    kSKScrollBarPartUpperTrackVert = 7,
    kSKScrollBarPartGripperHorz = 8,  // drawn over a thumb long enough
    kSKScrollBarPartGripperVert = 9,
    kSKScrollBarPartSizeBox = 10,  // the corner between two bars
};

// The states of the arrows: four looks of each of the four arrows, and
// (when the arrow part has 20 images) the look of each while the cursor is
// over its bar.
enum SKScrollBarArrowState {
    kSKArrowUpNormal = 1,
    kSKArrowUpHot = 2,
    kSKArrowUpPressed = 3,
    kSKArrowUpDisabled = 4,
    kSKArrowDownNormal = 5,
    kSKArrowDownHot = 6,
    kSKArrowDownPressed = 7,
    kSKArrowDownDisabled = 8,
    kSKArrowLeftNormal = 9,
    kSKArrowLeftHot = 10,
    kSKArrowLeftPressed = 11,
    kSKArrowLeftDisabled = 12,
    kSKArrowRightNormal = 13,
    kSKArrowRightHot = 14,
    kSKArrowRightPressed = 15,
    kSKArrowRightDisabled = 16,
    kSKArrowUpHover = 17,
    kSKArrowDownHover = 18,
    kSKArrowLeftHover = 19,
    kSKArrowRightHover = 20,
};
// The image count of an arrow part that has the hover looks.
constexpr int kSKArrowImagesWithHover = 20;

// The states of the thumb, the tracks and the size box.
enum SKScrollBarPieceState {
    kSKBarPieceNormal = 1,
    kSKBarPieceHot = 2,
    kSKBarPiecePressed = 3,
    kSKBarPieceDisabled = 4,
};
