// A skinned frame's caption buttons: their states and drawing, the buttons a
// window's styles give it, hit-testing them and the loop that runs while one
// is held down.
#include "app/skin/frame/SKSkinObjectFrame.h"

#include <algorithm>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/codepage.h"
#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/menu.h"
#include "win/message.h"
#include "win/paint.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/window.h"
#include "win/winmsg.h"

// Starts at 1. It is 4 when the button is disabled, 3 when the button is both hot and pressed, and
// 2 when it is hot while no button at all is held, so a hot button stays unlit while another is
// pressed. An inactive frame adds 4, so a disabled button there gives 8.
int CSKSkinObjectFrame::CCaptionButton::StateFor(BOOL frameActive) const
{
    int state = 1;
    if (!m_enabled)
        state = 4;
    else if (IsHot() && IsPressed())
        state = 3;
    else if (IsHot() && !m_owner->GetPressedButton())
        state = 2;
    return frameActive ? state : state + 4;
}

void CSKSkinObjectFrame::CCaptionButton::Draw(CDC* dc, BOOL frameActive)
{
    CSKSkinManagerSchema* schema = m_owner->GetSchema();
    CSKSkinManager* manager = m_owner->GetManager();
    if (!schema || !manager)
        return;
    // Painted with the skin class of "WINDOW" for this frame. With no schema or no manager nothing
    // is drawn.
    CSKSkinManagerClass* skinClass = manager->LookupSkinClass(m_owner, L"WINDOW");
    schema->PaintBackground(dc->GetSafeHdc(), skinClass, m_part, StateFor(frameActive), &m_rect);
}

BOOL CSKSkinObjectFrame::CCaptionButton::IsHot() const
{
    return m_owner->GetHotButton() == this;
}

BOOL CSKSkinObjectFrame::CCaptionButton::IsPressed() const
{
    return m_owner->GetPressedButton() == this;
}

// The frame owns the buttons. The hot and pressed pointers are cleared because they would
// otherwise point at deleted buttons.
void CSKSkinObjectFrame::DeleteCaptionButtons()
{
    for (INT_PTR i = 0; i < m_buttons.GetSize(); ++i)
        delete m_buttons[i];
    m_buttons.RemoveAll();
    m_hotButton = nullptr;
    m_pressedButton = nullptr;
}

void CSKSkinObjectFrame::UpdateCaptionButtons()
{
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const DWORD exStyle = DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    // The set is rebuilt only when the style or extended style has changed since the last call.
    if (style == m_cachedStyle && exStyle == m_cachedExStyle)
        return;
    m_cachedStyle = style;
    m_cachedExStyle = exStyle;
    DeleteCaptionButtons();
    // Without both caption bits the frame has no buttons, and the cache still records the styles.
    if ((style & WS_CAPTION) != WS_CAPTION)
        return;
    const bool tool = exStyle & WS_EX_TOOLWINDOW;
    const bool sysmenu = style & WS_SYSMENU;
    // WS_DLGFRAME is half of every caption: it marks a dialog frame only on
    // a dialog; elsewhere the modal-frame bit does.
    const bool dlgframe = (exStyle & WS_EX_DLGMODALFRAME) || (GetDialogKind() == 2 && (style & WS_DLGFRAME));
    const bool maximized = style & WS_MAXIMIZE;
    const bool minimized = style & WS_MINIMIZE;
    const bool maxbox = style & WS_MAXIMIZEBOX;
    const bool minbox = style & WS_MINIMIZEBOX;
    // Minimize and maximize buttons need a system menu, no tool window and at least one box style.
    // The box whose style is missing is still added, but disabled.
    const bool minmax = !tool && sysmenu && (maxbox || minbox);
    BOOL closeEnabled = TRUE;
    // The close button is disabled when the system menu's close item is grayed or disabled.
    // GetMenuState's -1 for a missing item leaves it enabled. Tool windows and MDI children skip
    // the check.
    if (sysmenu && !tool && !(exStyle & WS_EX_MDICHILD)) {
        if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
            const UINT state = ::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
            if (state != UINT(-1) && (state & (MF_GRAYED | MF_DISABLED)))
                closeEnabled = FALSE;
        }
    }
    // A dialog frame without a system menu gets no close button; otherwise close comes first, so
    // index 0 is the close button whenever one exists. The tool-window form uses another part.
    if (!dlgframe || sysmenu)
        m_buttons.Add(new CCaptionButton(this, HTCLOSE, tool ? 19 : 18, SC_CLOSE, closeEnabled));
    // Exactly one of maximize or restore takes the maximize slot, depending on WS_MAXIMIZE.
    if (minmax && !maximized)
        m_buttons.Add(new CCaptionButton(this, HTMAXBUTTON, 17, SC_MAXIMIZE, maxbox));
    if (minmax && maximized)
        m_buttons.Add(new CCaptionButton(this, HTMAXBUTTON, 21, SC_RESTORE, maxbox));
    // A minimized window shows restore in the minimize slot.
    if (minmax)
        m_buttons.Add(
            new CCaptionButton(this, HTMINBUTTON, minimized ? 21 : 15, minimized ? SC_RESTORE : SC_MINIMIZE, minbox));
    if ((exStyle & WS_EX_CONTEXTHELP) && !tool && sysmenu)
        m_buttons.Add(new CCaptionButton(this, HTHELP, 23, SC_CONTEXTHELP, TRUE));
}

CSKSkinObjectFrame::CCaptionButton* CSKSkinObjectFrame::ButtonFromPoint(int x, int y)
{
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    // On a maximized top-level window each button's hit area reaches 2 pixels higher, and the
    // first button's reaches 2 pixels further right. A button with top 0 is therefore hit from y =
    // -2.
    const bool maximizedTop = (style & WS_MAXIMIZE) && !(style & WS_CHILD);
    for (INT_PTR i = 0; i < m_buttons.GetSize(); ++i) {
        RECT rect = m_buttons[i]->m_rect;
        if (maximizedTop) {
            rect.top -= 2;
            if (i == 0)
                rect.right += 2;
        }
        // The test is half-open, so the right and bottom edges miss. A disabled button under the
        // point answers null, just as empty space does.
        if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom)
            return m_buttons[i]->m_enabled ? m_buttons[i] : nullptr;
    }
    return nullptr;
}

void CSKSkinObjectFrame::DrawFrameCaptionButton(INT_PTR index, const RECT& rect, CDC* dc)
{
    if (index < 0 || index >= m_buttons.GetSize())
        return;
    // The rect from the paint is stored, and ButtonFromPoint hit-tests against it.
    m_buttons[index]->m_rect = rect;
    m_buttons[index]->Draw(dc, m_active);
}

// A modal loop for a held button. It returns TRUE only when the mouse is released while the button
// still shows pressed, that is, while the pointer is over it.
BOOL CSKSkinObjectFrame::RunButtonLoop(CCaptionButton* button)
{
    HWND window = m_hWnd;
    BOOL clicked = FALSE;
    ::SetCapture(window);
    m_pressedButton = button;
    RedrawFrame();
    while (::GetCapture() == window) {
        MSG msg{};
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // GetMessage's 0 means WM_QUIT was taken, so it is posted again for the outer loop to see.
        if (got == 0) {
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        if (got == -1)
            break;
        if (msg.message == WM_LBUTTONUP) {
            clicked = m_pressedButton == button;
            break;
        }
        if (msg.message == WM_NCMOUSELEAVE)
            continue;
        // Mouse moves are not dispatched; they only switch the pressed look off and on as the
        // pointer leaves or re-enters this button.
        if (msg.message == WM_MOUSEMOVE) {
            POINT point = msg.pt;
            ScreenToFrame(&point);
            CCaptionButton* now = ButtonFromPoint(point.x, point.y) == button ? button : nullptr;
            if (now != m_pressedButton) {
                m_pressedButton = now;
                RedrawFrame();
            }
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        // A window destroyed inside the loop is not touched again.
        if (!::IsWindow(window) || m_hWnd != window)
            return FALSE;
    }
    // Clears the hot and pressed state and releases capture if still held, then repaints the frame
    // once.
    m_hotButton = nullptr;
    m_pressedButton = nullptr;
    if (::GetCapture() == window)
        ::ReleaseCapture();
    RedrawFrame();
    return clicked;
}
