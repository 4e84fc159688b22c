// Re-fonts a dialog and its controls with the font its template describes,
// made at a given resolution, and lays them out again in the dialog units
// of that font; Restore gives the old font back (positions stay).
//
// Both template forms are read, each at its own offsets (the extended form
// DLGTEMPLATEEX, the classic DLGTEMPLATE); every read is bounded by the
// resource's size, and a template shorter than it claims changes nothing.
#pragma once

#include <vector>

#include "win/gdi.h"
#include "win/window.h"

// The character set of the user interface's fonts: DEFAULT_CHARSET until
// the wizard sets the one of its language. Read and set on the UI thread.
BYTE GetUiCharset();
void SetUiCharset(BYTE charset);

class CDlgFontScaler {
public:
    CDlgFontScaler() = default;
    ~CDlgFontScaler();
    CDlgFontScaler(const CDlgFontScaler&) = delete;
    CDlgFontScaler& operator=(const CDlgFontScaler&) = delete;

    // Restores first when applied. FALSE (and nothing changed) when the
    // template is missing or cannot be read whole.
    BOOL Apply(HINSTANCE instance, HWND dialog, UINT dialogId, double pixelsPerInch);
    void Restore();

    HFONT GetNewFont() const { return newFont_; }

private:
    struct Item {
        int x, y, cx, cy;
        UINT id;
    };
    // The children matched in template order, until one is missing.
    std::vector<HWND> MatchedChildren() const;

    UINT dialogId_ = 0;
    HINSTANCE instance_ = nullptr;
    HWND dialog_ = nullptr;
    HFONT newFont_ = nullptr;
    HFONT oldFont_ = nullptr;
    bool classic_ = false;
    std::vector<Item> items_;
};
