/*
 * Finds static and button controls under a window whose text does not fit their client area.
 * MisfitTexts walks every descendant with one memory DC. Visit skips controls hidden below the
 * root and passes statics and buttons to their checkers. Each checker shrinks the client size by
 * the room the control's own decorations take and hands it to Check. Check measures the text with
 * DrawTextW in the control's font and records it when either dimension is too large; TextsFit
 * turns that list into a test result.
 */
#include "testing/text_fit.h"

#include <algorithm>

#include "win/codepage.h"
#include "win/controls.h"
#include "win/font.h"
#include "win/gdi.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/wtext.h"

namespace {

std::wstring TextOf(HWND window)
{
    // The extra character makes room for the terminator. The reported length may be larger than
    // the text actually copied, so the string is cut to what GetWindowTextW returns, which is zero
    // on failure.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(window, text.data(), static_cast<int>(text.size())))));
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The markup statics' colour tags take no room.
std::wstring WithoutTags(const std::wstring& text)
{
    std::wstring plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // A tag runs from '<' to the next '>' with no other '<' between them, and an unclosed '<'
        // stays as text. For example, "a<b<c>" becomes "a<b": the first '<' is kept and "<c>" is
        // dropped.
        const size_t close = text[i] == L'<' ? text.find(L'>', i) : std::wstring::npos;
        if (close != std::wstring::npos && text.find(L'<', i + 1) > close) {
            i = close;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

// The size the text takes in the font: on one line, or wrapped at width.
SIZE Measure(HDC dc, HFONT font, const std::wstring& text, UINT format, int width)
{
    // A control with no font set answers WM_GETFONT with null and draws in the system font, so
    // that font is measured.
    HGDIOBJ previous = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    // DT_CALCRECT wraps DT_WORDBREAK text at this width and grows r to the text's extent. The
    // width is kept at least 1.
    RECT r{0, 0, std::max(1, width), 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
    SelectObject(dc, previous);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

struct Walk {
    HWND root;
    HDC dc;
    std::vector<TextMisfit>* misfits;
};

// Shown once the root shows: the control and its parents below the root
// have the visible style (the root itself may still be hidden).
bool ShownWithin(HWND control, HWND root)
{
    // EnumChildWindows also visits controls inside hidden windows, so every ancestor up to the
    // root is checked. For example, a visible button inside a hidden panel is skipped.
    for (HWND w = control; w && w != root; w = GetParent(w))
        if (!(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE))
            return false;
    return true;
}

void Check(Walk& walk, HWND control, const std::wstring& text, SIZE box, UINT format)
{
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    const SIZE needs = Measure(walk.dc, font, text, format, box.cx);
    // A text that is wider or taller than the box is a misfit. A single word too long to wrap
    // makes needs.cx exceed box.cx.
    if (needs.cx > box.cx || needs.cy > box.cy)
        walk.misfits->push_back(TextMisfit{text, GetDlgCtrlID(control), box, needs});
}

void CheckStatic(Walk& walk, HWND control, DWORD style, const RECT& client)
{
    const DWORD type = style & SS_TYPEMASK;
    // Only the plain text types are measured.
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP)
        return;  // pictures, frames and owner-drawn statics
    if (style & SS_ENDELLIPSIS)
        return;  // cut on purpose
    const std::wstring text = WithoutTags(TextOf(control));
    if (text.empty())
        return;
    UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    // Statics with a centred image draw one line, so their text is measured without wrapping.
    format |= type == SS_LEFTNOWORDWRAP || (style & SS_CENTERIMAGE) ? DT_SINGLELINE : DT_WORDBREAK;
    Check(walk, control, text, SIZE{client.right, client.bottom}, format);
}

void CheckButton(Walk& walk, HWND control, DWORD style, const RECT& client)
{
    const DWORD type = style & BS_TYPEMASK;
    if (type == BS_OWNERDRAW || (style & (BS_BITMAP | BS_ICON)))
        return;
    const std::wstring text = TextOf(control);
    if (text.empty())
        return;
    const UINT lines = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    const int edge = GetSystemMetrics(SM_CXEDGE);
    SIZE box{client.right, client.bottom};
    // Group boxes lose the caption's margins. Push buttons, push-like buttons and any other type
    // that is not a check box or radio button lose their edges. Check boxes and radio buttons lose
    // the room of their mark.
    if (type == BS_GROUPBOX) {
        box.cx -= 16;  // the caption sits 8 pixels in from either end of the frame
    } else if ((type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE)) ||
               (type != BS_CHECKBOX && type != BS_AUTOCHECKBOX && type != BS_3STATE && type != BS_AUTO3STATE &&
                type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)) {
        // The default frame, the raised edge and the content's inset; one
        // line may use the whole height (its cell's leading is blank).
        const int frame = type == BS_DEFPUSHBUTTON ? 1 : 0;
        // For example, with SM_CXEDGE at 2 a push button loses 8 pixels of width and a default
        // push button loses 10.
        box.cx -= 2 * (frame + 2 * edge);
        if (style & BS_MULTILINE)
            box.cy -= 2 * (frame + 2 * edge);
    } else {
        // For example, with a 13-pixel mark, a check box 100 pixels wide leaves 83 pixels for its
        // text.
        box.cx -= GetSystemMetrics(SM_CXMENUCHECK) + 4;  // the mark and its gap
    }
    Check(walk, control, text, box, lines);
}

BOOL CALLBACK Visit(HWND control, LPARAM parameter)
{
    Walk& walk = *reinterpret_cast<Walk*>(parameter);
    if (!ShownWithin(control, walk.root))
        return TRUE;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    RECT client{};
    GetClientRect(control, &client);
    const std::wstring kind = ClassOf(control);
    // Class names are compared without case. Controls of any other class are not checked.
    if (_wcsicmp(kind.c_str(), L"Static") == 0)
        CheckStatic(walk, control, style, client);
    else if (_wcsicmp(kind.c_str(), L"Button") == 0)
        CheckButton(walk, control, style, client);
    return TRUE;
}

}  // namespace

std::vector<TextMisfit> MisfitTexts(HWND window)
{
    std::vector<TextMisfit> misfits;
    // One memory DC serves every measurement and is deleted after the walk.
    Walk walk{window, CreateCompatibleDC(nullptr), &misfits};
    // EnumChildWindows reaches all descendants, not only direct children, and Visit returns TRUE
    // for each one, so the walk never stops early.
    EnumChildWindows(window, Visit, reinterpret_cast<LPARAM>(&walk));
    DeleteDC(walk.dc);
    return misfits;
}

::testing::AssertionResult TextsFit(HWND window)
{
    const std::vector<TextMisfit> misfits = MisfitTexts(window);
    if (misfits.empty())
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    // Each misfit is reported on its own line, for example: control 100 "Save" needs 40x15 in
    // 32x15.
    for (const TextMisfit& m : misfits)
        result << "\n  control " << m.id << " \"" << tessel::platform::WideToUtf8(m.text) << "\" needs " << m.needs.cx
               << "x" << m.needs.cy << " in " << m.box.cx << "x" << m.box.cy;
    return result;
}
