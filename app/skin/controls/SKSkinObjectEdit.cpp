/*
 * Skins edit controls. The control-colour message follows the edit's state. The frame is painted
 * through a clip that leaves out any window next in Z order that overlaps the edit by exactly two
 * pixels across.
 */
#include "app/skin/controls/SKSkinObjectEdit.h"

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/draw/SKSystemVersion.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/region.h"
#include "win/scrollbar.h"
#include "win/window.h"
#include "win/winmsg.h"

IMPLEMENT_DYNCREATE(CSKSkinObjectEdit, CSKSkinObjectUser32Control)

CSKSkinObjectEdit::CSKSkinObjectEdit()
{
    m_themeClassName = L"EDIT";
    m_colorMessage = WM_CTLCOLOREDIT;
}

UINT CSKSkinObjectEdit::GetCtlColorMessage()
{
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    // Windows colours a disabled or read-only edit with WM_CTLCOLORSTATIC, so the skin hands out
    // its static colours in those two states.
    if (!::IsWindowEnabled(m_hWnd) || (style & ES_READONLY))
        return WM_CTLCOLORSTATIC;
    return WM_CTLCOLOREDIT;
}

void CSKSkinObjectEdit::DrawFrame(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc()) {
        CSKSkinObjectFrame::DrawFrame(dc);
        return;
    }
    // The excluded strip changes the caller's clip region; saving here and restoring after the
    // base frame is drawn keeps that change from outliving this call.
    const int saved = ::SaveDC(dc->GetSafeHdc());
    if (HWND next = ::GetWindow(m_hWnd, GW_HWNDNEXT)) {
        RECT mine{};
        RECT theirs{};
        RECT overlap{};
        ::GetWindowRect(m_hWnd, &mine);
        ::GetWindowRect(next, &theirs);
        // Only an overlap exactly 2 pixels wide counts. For example, an edit spanning 100..200 on
        // screen and an up-down spanning 198..220 overlap at 198..200, which is 2 wide and is
        // excluded.
        if (::IntersectRect(&overlap, &mine, &theirs) && overlap.right - overlap.left == 2) {
            ::OffsetRect(&overlap, -mine.left, -mine.top);
            ::ExcludeClipRect(dc->GetSafeHdc(), overlap.left, overlap.top, overlap.right, overlap.bottom);
        }
    }
    CSKSkinObjectFrame::DrawFrame(dc);
    ::RestoreDC(dc->GetSafeHdc(), saved);
}
