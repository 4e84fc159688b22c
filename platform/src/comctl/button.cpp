// The button control ("Button"): push buttons, check boxes, three-state
// boxes, radio buttons, group boxes and owner-drawn buttons, pressed with
// the mouse or the space bar.
#include <algorithm>
#include <string>

#include "control.h"
#include "win/bitmap.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace tessel::platform::comctl {

namespace {

// The check value that BM_GETCHECK returns. SetCheck keeps it at BST_UNCHECKED, BST_CHECKED or,
// for the three-state types, BST_INDETERMINATE.
struct ButtonState : ControlState {
    UINT check = BST_UNCHECKED;
    // It changes only through SetPushed, which redraws only when the value really changes. A press
    // with the mouse, the space bar or BM_SETSTATE all go through it.
    bool pushed = false;  // BST_PUSHED: drawn pressed
    // WM_SETFOCUS and WM_KILLFOCUS keep this up to date. It feeds ODS_FOCUS, BST_FOCUS and the
    // focus rectangle.
    bool focus = false;
    // Only while this is set do mouse moves change the pressed look and does a release click.
    // WM_CAPTURECHANGED clears it when the capture goes elsewhere.
    bool tracking = false;  // a mouse press holds the capture
    // Set by a first space key-down. Only a key-up that finds it set clicks, so a space released
    // after focus moved away does nothing.
    bool spaceDown = false;
    // BM_SETIMAGE hands the replaced handle back to its caller. Nothing here destroys an image.
    HANDLE image = nullptr;  // BM_SETIMAGE
    // Either IMAGE_BITMAP or IMAGE_ICON. BM_GETIMAGE answers only when it is asked for this same
    // type.
    UINT imageType = IMAGE_BITMAP;
};

// The type is the style masked by BS_TYPEMASK. BS_PUSHLIKE, BS_LEFTTEXT and the alignment bits lie
// outside the mask, so they combine with any type.
UINT TypeOf(DWORD style)
{
    return style & BS_TYPEMASK;
}

bool IsCheckBox(UINT type)
{
    // The four check box types: manual and auto, each in a two-state and a three-state form.
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool IsRadio(UINT type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsThreeState(UINT type)
{
    return type == BS_3STATE || type == BS_AUTO3STATE;
}

// Drawn as a push button: the push types, and check boxes and radio
// buttons with BS_PUSHLIKE.
bool LooksPushed(DWORD style)
{
    UINT type = TypeOf(style);
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON || type == BS_PUSHBOX)
        return true;
    // BS_PUSHLIKE is ignored on the other types, such as group boxes and owner-drawn buttons.
    return (style & BS_PUSHLIKE) && (IsCheckBox(type) || IsRadio(type));
}

// Builds the ODS_ flags that DRAWITEMSTRUCT carries: pressed, focused, disabled, and whether focus
// rectangles or accelerator underlines are hidden.
UINT ItemState(const ButtonState& state)
{
    HWND window = state.window;
    UINT itemState = 0;
    if (state.pushed)
        itemState |= ODS_SELECTED;
    if (state.focus)
        itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(window))
        itemState |= ODS_DISABLED;
    if (HidesFocus(window))
        itemState |= ODS_NOFOCUSRECT;
    if (HidesAccelerators(window))
        itemState |= ODS_NOACCEL;
    return itemState;
}

// The parent draws an owner-drawn button.
void DrawItem(ButtonState& state, HDC dc, UINT action)
{
    HWND window = state.window;
    HWND parent = GetParent(window);
    // With no parent nobody draws an owner-drawn button. When this is called from Paint, only the
    // background shows.
    if (!parent)
        return;
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = ControlId(window);
    item.itemAction = action;
    item.itemState = ItemState(state);
    item.hwndItem = window;
    item.hDC = dc;
    // The parent gets the button's own DC and the whole client area as rcItem.
    GetClientRect(window, &item.rcItem);
    SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

// Size in pixels of a bitmap or an icon. It is {0, 0} when the handle cannot be read.
SIZE ImageSize(HANDLE image, UINT type)
{
    SIZE size{0, 0};
    if (type == IMAGE_BITMAP) {
        BITMAP bm{};
        if (GetObjectW(image, sizeof(bm), &bm))
            size = SIZE{bm.bmWidth, bm.bmHeight};
        return size;
    }
    ICONINFO info{};
    if (!GetIconInfo(static_cast<HICON>(image), &info))
        return size;
    BITMAP bm{};
    // An icon with no colour bitmap has its AND and XOR masks stacked in one bitmap, so the height
    // is halved: a 32x64 mask gives 32x32.
    if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm))
        size = SIZE{bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
    // GetIconInfo hands back new bitmaps that the caller must delete, whichever of them exist.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

// The caption (or the image of BS_BITMAP and BS_ICON) aligned in the
// rectangle as the style says, the given alignment where it says nothing;
// the rectangle it takes.
RECT DrawContent(const ButtonState& state, HDC dc, const RECT& area, UINT horizontal, UINT vertical, bool pushLook)
{
    HWND window = state.window;
    DWORD style = StyleOf(window);
    // An alignment in the style beats the caller's default. BS_CENTER is BS_LEFT|BS_RIGHT, so the
    // mask yields BS_LEFT, BS_RIGHT or BS_CENTER; BS_VCENTER works the same way for BS_TOP and
    // BS_BOTTOM.
    if (style & BS_CENTER)
        horizontal = style & BS_CENTER;
    if (style & BS_VCENTER)
        vertical = style & BS_VCENTER;
    const bool disabled = !IsWindowEnabled(window);
    auto place = [&](SIZE size) {
        // Anything but BS_LEFT or BS_RIGHT centres. For example, an area from 0 to 100 with
        // content 30 wide gives x = 35.
        int x = horizontal == BS_LEFT    ? area.left
                : horizontal == BS_RIGHT ? area.right - size.cx
                                         : (area.left + area.right - size.cx) / 2;
        int y = vertical == BS_TOP      ? area.top
                : vertical == BS_BOTTOM ? area.bottom - size.cy
                                        : (area.top + area.bottom - size.cy) / 2;
        return RECT{x, y, x + size.cx, y + size.cy};
    };
    const bool wantsImage = (style & (BS_BITMAP | BS_ICON)) != 0;
    // A BS_BITMAP or BS_ICON button with no image set falls back to drawing its caption.
    if (wantsImage && state.image) {
        const UINT kind = state.imageType == IMAGE_ICON ? DST_ICON : DST_BITMAP;
        RECT at = place(ImageSize(state.image, state.imageType));
        // With cx and cy at zero, DrawStateW takes the size from the image itself. DSS_DISABLED
        // draws it embossed.
        DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(state.image), 0, at.left, at.top, 0, 0,
                   kind | (disabled ? DSS_DISABLED : DSS_NORMAL));
        return at;
    }
    std::wstring text = WindowText(window);
    // An empty caption returns an empty rectangle, so PaintCheck then draws no focus rectangle.
    if (text.empty())
        return RECT{};
    // BS_MULTILINE wraps the caption at the width of the area; otherwise it stays on one line.
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    if (HidesAccelerators(window))
        format |= DT_HIDEPREFIX;
    RECT measured = area;
    // DT_CALCRECT only measures. It fills in the size that place then aligns.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    RECT at = place(SIZE{measured.right - measured.left, measured.bottom - measured.top});
    // Enabled text that is not on a push button keeps whatever text colour the DC already has.
    if (disabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    else if (pushLook)
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkMode(dc, TRANSPARENT);
    // A caption wider than the area is cut at its edges.
    int saved = SaveDC(dc);
    // The clip is undone by RestoreDC, so the focus rectangle drawn later is not cut.
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    UINT align = horizontal == BS_LEFT ? DT_LEFT : horizontal == BS_RIGHT ? DT_RIGHT : DT_CENTER;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &at, format | align);
    RestoreDC(dc, saved);
    RECT shown{};
    // Only the visible part of the text is returned. PaintCheck draws its focus rectangle around
    // this part.
    IntersectRect(&shown, &at, &area);
    return shown;
}

void PaintPush(ButtonState& state, HDC dc, const RECT& client)
{
    HWND window = state.window;
    DWORD style = StyleOf(window);
    // Fills the whole client area first. A BS_DEFPUSHBUTTON then gets a one-pixel frame, and the
    // face shrinks inside it.
    FillRect(dc, &client, ParentBrush(window, dc, WM_CTLCOLORBTN));
    RECT face = client;
    if (TypeOf(style) == BS_DEFPUSHBUTTON) {
        FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&face, -1, -1);
    }
    // A checked BS_PUSHLIKE check box or radio button stays drawn sunken even when not pressed.
    const bool down = state.pushed || state.check != BST_UNCHECKED;
    FillSolid(dc, face, GetSysColor(COLOR_BTNFACE));
    // BF_ADJUST moves the face inside the edge. The content then loses one more edge width on each
    // side.
    DrawEdge(dc, &face, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
    RECT content = face;
    InflateRect(&content, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    // Pressed content shifts one pixel right and down, so it looks pushed in.
    if (down)
        OffsetRect(&content, 1, 1);
    DrawContent(state, dc, content, BS_CENTER, BS_VCENTER, true);
    if (state.focus && !HidesFocus(window)) {
        RECT focus = face;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(dc, &focus);
    }
}

void PaintCheck(ButtonState& state, HDC dc, const RECT& client)
{
    HWND window = state.window;
    DWORD style = StyleOf(window);
    UINT type = TypeOf(style);
    FillRect(dc, &client, ParentBrush(window, dc, WM_CTLCOLORSTATIC));
    // The mark is square, SM_CXMENUCHECK in both directions.
    const int box = GetSystemMetrics(SM_CXMENUCHECK);
    const int gap = 4;
    // This yields BS_TOP, BS_BOTTOM, BS_VCENTER or 0. Both BS_VCENTER and 0 centre the mark.
    const UINT vertical = style & BS_VCENTER;
    int top = vertical == BS_TOP      ? client.top
              : vertical == BS_BOTTOM ? client.bottom - box
                                      : (client.top + client.bottom - box) / 2;
    const bool leftText = style & BS_LEFTTEXT;
    // BS_LEFTTEXT puts the mark at the right edge and the text to its left.
    RECT mark = leftText ? RECT{client.right - box, top, client.right, top + box}
                         : RECT{client.left, top, client.left + box, top + box};
    // For example, a BS_AUTO3STATE box in BST_INDETERMINATE gets DFCS_BUTTON3STATE | DFCS_CHECKED,
    // since its check is not BST_UNCHECKED.
    UINT flags = IsRadio(type)                                            ? DFCS_BUTTONRADIO
                 : IsThreeState(type) && state.check == BST_INDETERMINATE ? DFCS_BUTTON3STATE
                                                                          : DFCS_BUTTONCHECK;
    if (state.check != BST_UNCHECKED)
        flags |= DFCS_CHECKED;
    if (state.pushed)
        flags |= DFCS_PUSHED;
    if (!IsWindowEnabled(window))
        flags |= DFCS_INACTIVE;
    DrawFrameControl(dc, &mark, DFC_BUTTON, flags);
    // The text area is whatever the mark and a 4-pixel gap leave free.
    RECT text = leftText ? RECT{client.left, client.top, client.right - box - gap, client.bottom}
                         : RECT{client.left + box + gap, client.top, client.right, client.bottom};
    RECT drawn = DrawContent(state, dc, text, BS_LEFT, BS_VCENTER, false);
    if (state.focus && !HidesFocus(window) && !IsRectEmpty(&drawn)) {
        // The focus rectangle sits one pixel around the visible text and is clipped to the client
        // area.
        RECT focus{std::max(drawn.left - 1, client.left), std::max(drawn.top - 1, client.top),
                   std::min(drawn.right + 1, client.right), std::min(drawn.bottom + 1, client.bottom)};
        DrawFocusRect(dc, &focus);
    }
}

// A frame around the client area with the caption cut into its top line;
// the inside shows what lies below.
void PaintGroup(ButtonState& state, HDC dc, const RECT& client)
{
    HWND window = state.window;
    DWORD style = StyleOf(window);
    HBRUSH brush = ParentBrush(window, dc, WM_CTLCOLORSTATIC);
    std::wstring text = WindowText(window);
    TEXTMETRICW metrics{};
    // These metrics come from the font Paint selected. The frame's top line runs through the
    // middle of the caption line.
    GetTextMetricsW(dc, &metrics);
    RECT frame = client;
    frame.top += metrics.tmHeight / 2;
    // The inside is never filled, so whatever lies under the group box stays visible.
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (text.empty())
        return;
    UINT format = DT_SINGLELINE | (HidesAccelerators(window) ? DT_HIDEPREFIX : 0);
    RECT measured = client;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    // The caption is capped at the client width less 16, which leaves an 8-pixel inset on each
    // side.
    const int width = std::min<int>(measured.right - measured.left, client.right - client.left - 16);
    const UINT horizontal = style & BS_CENTER;
    // BS_RIGHT and BS_CENTER place the caption. BS_LEFT, or no alignment, puts it 8 pixels from
    // the left.
    int left = horizontal == BS_RIGHT    ? client.right - 8 - width
               : horizontal == BS_CENTER ? (client.left + client.right - width) / 2
                                         : client.left + 8;
    RECT caption{left, client.top, left + width, client.top + metrics.tmHeight};
    // Filling 2 pixels beyond the caption on each side cuts the gap into the frame's top line.
    RECT behind{caption.left - 2, caption.top, caption.right + 2, caption.bottom};
    FillRect(dc, &behind, brush);
    if (!IsWindowEnabled(window))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption, format);
}

void Paint(ButtonState& state, HDC dc)
{
    RECT client;
    GetClientRect(state.window, &client);
    DWORD style = StyleOf(state.window);
    // An owner-drawn button only gets its background filled here; the parent then draws all the
    // rest.
    if (TypeOf(style) == BS_OWNERDRAW) {
        FillRect(dc, &client, ParentBrush(state.window, dc, WM_CTLCOLORBTN));
        DrawItem(state, dc, ODA_DRAWENTIRE);
        return;
    }
    // A font is selected only when one is set; otherwise the DC's default font draws the caption.
    if (state.font)
        SelectObject(dc, state.font);
    // Every type that is neither a group box nor push-looking goes to PaintCheck, radio buttons
    // included.
    if (TypeOf(style) == BS_GROUPBOX)
        PaintGroup(state, dc, client);
    else if (LooksPushed(style))
        PaintPush(state, dc, client);
    else
        PaintCheck(state, dc, client);
}

// After a change of state: an owner-drawn button is drawn at once for the
// action, any other one paints again.
void Redraw(ButtonState& state, UINT action)
{
    HWND window = state.window;
    // Buttons that are not owner-drawn repaint later through WM_PAINT.
    if (TypeOf(StyleOf(window)) != BS_OWNERDRAW) {
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    // The owner-drawn button is drawn at once. SaveDC and RestoreDC keep any changes the parent
    // makes to the DC from lasting.
    if (HDC dc = GetDC(window)) {
        int saved = SaveDC(dc);
        DrawItem(state, dc, action);
        RestoreDC(dc, saved);
        ReleaseDC(window, dc);
    }
}

void SetPushed(ButtonState& state, bool pushed)
{
    // Skipping the case where nothing changed keeps mouse moves inside a held button from
    // redrawing it.
    if (state.pushed == pushed)
        return;
    state.pushed = pushed;
    Redraw(state, ODA_SELECT);
}

// BM_SETCHECK: check boxes and radio buttons only. A checked radio button
// is the one of its group that Tab stops at.
void SetCheck(ButtonState& state, WPARAM value)
{
    HWND window = state.window;
    UINT type = TypeOf(StyleOf(window));
    // Push buttons, group boxes and owner-drawn buttons ignore BM_SETCHECK.
    if (!IsCheckBox(type) && !IsRadio(type))
        return;
    // Only the low two bits count. On a two-state box a value of 2 (BST_INDETERMINATE) becomes
    // BST_CHECKED.
    UINT check = static_cast<UINT>(value) & 3;
    if (check == BST_INDETERMINATE && !IsThreeState(type))
        check = BST_CHECKED;
    if (check == 3)
        check = BST_INDETERMINATE;
    if (IsRadio(type)) {
        DWORD style = StyleOf(window);
        // A radio button's WS_TABSTOP follows its check: a checked one gains it and an unchecked
        // one loses it.
        DWORD wanted = check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        if (wanted != style)
            SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(wanted));
    }
    if (check != state.check) {
        state.check = check;
        // This only repaints. BN_CLICKED comes only from Click.
        InvalidateRect(window, nullptr, FALSE);
    }
}

// An auto radio button checks itself and unchecks the other radio buttons
// of its group (the dialog manager's group: up to the next WS_GROUP).
void CheckInGroup(ButtonState& state)
{
    HWND window = state.window;
    HWND parent = GetParent(window);
    // With FALSE, GetNextDlgGroupItem steps forward inside the group and wraps from its last
    // control back to its first.
    HWND first = parent ? GetNextDlgGroupItem(parent, window, FALSE) : nullptr;
    // Unchecks each control whose dialog code includes DLGC_RADIOBUTTON, until the walk comes back
    // round to this button.
    for (HWND other = first; other && other != window;) {
        if (SendMessageW(other, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
        other = GetNextDlgGroupItem(parent, other, FALSE);
        // Stops if the walk returns to its start without ever meeting this button.
        if (other == first)
            break;  // a group that does not lead back to this button
    }
    // Checking itself last also gives this button WS_TABSTOP, through SetCheck.
    SetCheck(state, BST_CHECKED);
}

// A click: the auto types change their check, then the parent hears of it.
void Click(ButtonState& state)
{
    switch (TypeOf(StyleOf(state.window))) {
    case BS_AUTOCHECKBOX:
        // A checked or an indeterminate box becomes unchecked; an unchecked one becomes checked.
        SetCheck(state, state.check ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Cycles through the states: unchecked (0) to checked (1) to indeterminate (2), then back
        // to 0.
        SetCheck(state, (state.check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        CheckInGroup(state);
        break;
    // The manual types and push buttons change nothing here. They only notify, and the parent sets
    // their check.
    default:
        break;
    }
    if (!state.destroyed)
        NotifyParent(state.window, BN_CLICKED);
}

// The dialog manager reads these codes to pick the default push button, to move through radio
// groups with the arrow keys, and to treat a group box as static.
LRESULT DialogCode(HWND window)
{
    switch (TypeOf(StyleOf(window))) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_USERBUTTON:
    case BS_PUSHBOX:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

// lParam holds client coordinates. While the capture is held they can lie outside the window, and
// then this returns false.
bool Inside(HWND window, LPARAM lParam)
{
    RECT client;
    GetClientRect(window, &client);
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&client, point);
}

LRESULT Handle(ButtonState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = state.window;
    LRESULT result = 0;
    const UINT type = TypeOf(StyleOf(window));
    switch (message) {
    case WM_NCHITTEST:
        // A group box lets the mouse through to what lies inside it.
        return type == BS_GROUPBOX ? HTTRANSPARENT : DefWindowProcW(window, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DialogCode(window);
    // The caption or the UI state changes first by default handling, and then the button repaints.
    case WM_SETTEXT:
    case WM_UPDATEUISTATE:
        result = DefWindowProcW(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, FALSE);
        return result;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        state.focus = true;
        Redraw(state, ODA_FOCUS);
        if (StyleOf(window) & BS_NOTIFY)
            NotifyParent(window, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state.focus = false;
        state.spaceDown = false;
        // Releasing the capture here sends WM_CAPTURECHANGED, which clears tracking. A press in
        // progress ends without a click.
        if (state.tracking)
            ReleaseCapture();
        if (state.destroyed)
            return 0;
        // A space press that was held when focus left is dropped without a click.
        SetPushed(state, false);
        Redraw(state, ODA_FOCUS);
        if (StyleOf(window) & BS_NOTIFY)
            NotifyParent(window, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDBLCLK:
        // For BS_NOTIFY, radio and owner-drawn buttons a double click only notifies. Other types
        // treat the second click as a fresh press.
        if ((StyleOf(window) & BS_NOTIFY) || IsRadio(type) || type == BS_OWNERDRAW) {
            NotifyParent(window, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX)
            return 0;
        // Capture is taken before focus. If it is lost during SetFocus, tracking stays false
        // below, so the release does not click.
        SetCapture(window);
        if (GetFocus() != window)
            SetFocus(window);
        if (state.destroyed)
            return 0;
        state.tracking = GetCapture() == window;
        SetPushed(state, true);
        return 0;
    case WM_MOUSEMOVE:
        // The pressed look follows the pointer in and out of the button while the capture holds.
        if (state.tracking)
            SetPushed(state, Inside(window, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!state.tracking)
            return 0;
        // Whether the pointer is inside is read before the capture goes. The WM_CAPTURECHANGED
        // from ReleaseCapture then finds tracking already false.
        const bool inside = Inside(window, lParam);
        state.tracking = false;
        ReleaseCapture();
        if (state.destroyed)
            return 0;
        SetPushed(state, false);
        // A release outside the button only un-presses it, without a click.
        if (inside)
            Click(state);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // When another window takes the capture, the press ends without a click.
        if (state.tracking) {
            state.tracking = false;
            SetPushed(state, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Bit 30 of lParam marks auto-repeat, so holding the space bar presses only once.
        if (wParam == VK_SPACE && type != BS_GROUPBOX && !(lParam & 0x40000000)) {
            state.spaceDown = true;
            SetPushed(state, true);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_KEYUP:
        // Only a key-up that follows this button's own space key-down clicks.
        if (wParam == VK_SPACE && state.spaceDown) {
            state.spaceDown = false;
            SetPushed(state, false);
            Click(state);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case BM_GETCHECK:
        return state.check;
    case BM_SETCHECK:
        SetCheck(state, wParam);
        return 0;
    case BM_GETSTATE:
        // The BST_ bits combine: the check value in the low bits, plus BST_PUSHED and BST_FOCUS.
        return state.check | (state.pushed ? BST_PUSHED : 0) | (state.focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(state, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = StyleOf(window);
        // Only the type bits are replaced; all other style bits are kept. A nonzero lParam
        // repaints and erases the background.
        DWORD wanted = (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        if (wanted != style)
            SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(wanted));
        if (lParam)
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // As the mouse would: a press and a release inside.
        if (IsWindowEnabled(window) && type != BS_GROUPBOX) {
            // The point (0,0) is the top-left of the client area, and PtInRect counts it as
            // inside. So the release clicks when the client area is not empty.
            SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageW(window, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case BM_GETIMAGE:
        // When asked for the other image type, it returns null.
        return wParam == state.imageType ? reinterpret_cast<LRESULT>(state.image) : 0;
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON)
            return 0;
        // The replaced handle is returned only when the type stays the same. Changing from bitmap
        // to icon, or back, returns null.
        HANDLE previous = state.imageType == wParam ? state.image : nullptr;
        state.image = reinterpret_cast<HANDLE>(lParam);
        state.imageType = static_cast<UINT>(wParam);
        InvalidateRect(window, nullptr, FALSE);
        return reinterpret_cast<LRESULT>(previous);
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // ControlProc is given the button's state type, its paint routine and its message handler.
    return ControlProc<ButtonState, Paint, Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
