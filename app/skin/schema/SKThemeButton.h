// The parts and states of the skin's theme class BUTTON that the toolkit
// draws outside the buttons' own skin object: a push button (a tab control
// of buttons) and a check box (a date-time picker's "no date" box).
#pragma once

enum SKButtonPart {
    kSKButtonPartPush = 1,
    kSKButtonPartCheckBox = 3,
};

enum SKPushButtonState {
    kSKPushNormal = 1,
    kSKPushHot = 2,
    kSKPushPressed = 3,
    kSKPushDisabled = 4,
};

enum SKCheckBoxState {
    kSKCheckUncheckedNormal = 1,
    kSKCheckUncheckedDisabled = 4,
    kSKCheckCheckedNormal = 5,
    kSKCheckCheckedDisabled = 8,
};
