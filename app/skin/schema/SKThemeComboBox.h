// The parts and states of the skin's theme class COMBOBOX (a date-time
// picker is drawn with it too).
#pragma once

enum SKComboBoxPart {
    kSKComboPartWhole = 0,  // the border and background
    kSKComboPartDropDown = 1,
};

enum SKComboBoxState {
    kSKComboNormal = 1,
    kSKComboHot = 2,
    kSKComboPressed = 3,  // dropped with the button held
    kSKComboDisabled = 4,
};
