// Whether the texts a window shows fit the boxes they are shown in, with the
// fonts they are drawn in: what a person sees cut or missing a line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/window.h"

struct TextMisfit {
    std::wstring text;
    int id = 0;
    SIZE box{};    // the room the control gives the text
    SIZE needs{};  // what the text takes there (wrapped where it wraps)
};

// The texts of the window's visible descendants that do not fit: static
// texts (wrapped where their style wraps; ellipsis styles are meant to cut),
// push buttons inside their edges, check boxes and radio buttons beside
// their mark and group box captions inside the frame's ends, as the layer
// draws them. Texts a window draws itself are not seen.
std::vector<TextMisfit> MisfitTexts(HWND window);

// Passes when MisfitTexts finds none; names each one that does not fit.
::testing::AssertionResult TextsFit(HWND window);
