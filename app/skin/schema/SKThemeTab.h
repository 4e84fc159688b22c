// The parts and states of the skin's theme class TAB.
#pragma once

enum SKTabPart {
    kSKTabPartItem = 5,  // a tab of the top row
    kSKTabPartItemLeftEdge = 6,
    kSKTabPartItemRightEdge = 7,
    kSKTabPartPane = 9,
    kSKTabPartBody = 10,
};

// The states of a tab.
enum SKTabItemState {
    kSKTabItemNormal = 1,
    kSKTabItemHot = 2,
    kSKTabItemSelected = 3,
};
