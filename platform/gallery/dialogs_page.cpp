/*
 * Implements the gallery's class-library dialogs and two ways of showing them. CWhiteDialog makes
 * a white brush when the dialog initialises and hands it back to every control colour request. The
 * question, login and wait dialogs derive from it and map their own control ids to handlers, while
 * the buttons dialog subclasses its controls onto member objects. ShowDialogsPage creates all four
 * modeless, places them, freezes their animation and pumps messages so they are painted; RunDialog
 * runs one modally and prints how it ended.
 */
#include "dialogs_page.h"

#include <cstdio>

#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "win/wtext.h"

namespace gallery {

BEGIN_MESSAGE_MAP(CWhiteDialog, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

BOOL CWhiteDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_brush.CreateSolidBrush(RGB(255, 255, 255));
    return TRUE;
}

// Every control gets the white brush and a white text background, so the area behind its text
// matches the fill.
HBRUSH CWhiteDialog::OnCtlColor(CDC* dc, CWnd*, UINT)
{
    dc->SetBkColor(RGB(255, 255, 255));
    return m_brush;
}

CString CWhiteDialog::Text(UINT id)
{
    // Loads from the current resource module. The zeroed buffer gives an empty text for a missing
    // id, and a longer string is cut to 255 characters.
    wchar_t text[256] = {};
    LoadStringW(AfxGetResourceHandle(), id, text, 256);
    return text;
}

// The buttons are bound by their template ids 1032 and 1033, not by IDOK and IDCANCEL.
BEGIN_MESSAGE_MAP(CQuestionDialog, CWhiteDialog)
ON_BN_CLICKED(1032, &CQuestionDialog::OnBnClickedOk)
ON_BN_CLICKED(1033, &CQuestionDialog::OnBnClickedCancel)
END_MESSAGE_MAP()

BOOL CQuestionDialog::OnInitDialog()
{
    CWhiteDialog::OnInitDialog();
    SetWindowText(L"Tessel gallery: question");
    SetDlgItemText(1037, Text(1));
    SetDlgItemText(1032, L"Yes");
    SetDlgItemText(1033, L"No");
    return TRUE;
}

void CQuestionDialog::OnBnClickedOk()
{
    m_answer = 1;
    // m_answer is set before CDialog::OnOK ends the dialog with IDOK, so the caller reads 1.
    CDialog::OnOK();
}

void CQuestionDialog::OnBnClickedCancel()
{
    m_answer = 0;
    // Ends the dialog directly, because OnCancel is overridden to do nothing and so keeps Esc from
    // closing it.
    EndDialog(IDCANCEL);
}

BEGIN_MESSAGE_MAP(CLoginDialog, CWhiteDialog)
ON_BN_CLICKED(1087, &CLoginDialog::OnBnClickedOk)
ON_BN_CLICKED(1088, &CLoginDialog::OnBnClickedCancel)
END_MESSAGE_MAP()

void CLoginDialog::DoDataExchange(CDataExchange* dx)
{
    CWhiteDialog::DoDataExchange(dx);
    // This binding attaches m_idEdit, m_passwordEdit and m_errorLine. The base OnInitDialog runs
    // the exchange, so OnInitDialog calls it before it uses them.
    DDX_Control(dx, 1094, m_idEdit);
    DDX_Control(dx, 1093, m_passwordEdit);
    DDX_Control(dx, 1090, m_errorLine);
    DDX_Text(dx, 1094, m_strLoginId);
    DDX_Text(dx, 1093, m_strLoginPassword);
}

BOOL CLoginDialog::OnInitDialog()
{
    CWhiteDialog::OnInitDialog();
    m_idEdit.LimitText(18);
    m_passwordEdit.LimitText(18);
    SetDlgItemText(1102, Text(2));
    SetDlgItemText(1136, L"");
    m_errorLine.ShowWindow(SW_HIDE);
    return TRUE;
}

void CLoginDialog::OnBnClickedOk()
{
    // Reads both edits into the strings. If either is empty, the error line appears and the dialog
    // stays open with the typed text kept.
    UpdateData(TRUE);
    if (m_strLoginId.IsEmpty() || m_strLoginPassword.IsEmpty()) {
        m_errorLine.SetWindowText(Text(3));
        m_errorLine.ShowWindow(SW_SHOW);
        return;
    }
    EndDialog(IDOK);
}

void CLoginDialog::OnBnClickedCancel()
{
    EndDialog(IDCANCEL);
}

// Returning TRUE drops the message before dispatch. The test is whether Esc is down at the time of
// any WM_KEYDOWN, not which key the message carries.
BOOL CLoginDialog::PreTranslateMessage(MSG* msg)
{
    // Esc does not end the login.
    if (msg->message == WM_KEYDOWN && GetKeyState(VK_ESCAPE) < 0)
        return TRUE;
    return CWhiteDialog::PreTranslateMessage(msg);
}

BEGIN_MESSAGE_MAP(CWaitDialog, CWhiteDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CWaitDialog::OnInitDialog()
{
    CWhiteDialog::OnInitDialog();
    m_progress.SubclassDlgItem(1027, this);
    // The bar starts at 1 of 0 to 10; timer 1000 fires every 1000 ms.
    m_progress.SetRange(0, 10);
    m_nStep = 1;
    m_progress.SetPos(static_cast<int>(m_nStep));
    SetDlgItemText(1030, Text(4));
    SetTimer(1000, 1000);
    return TRUE;
}

void CWaitDialog::OnTimer(UINT_PTR id)
{
    if (id != 1000)
        return;
    // Pre-increment: the ninth tick takes the step from 9 to 10 and ends the dialog with IDOK,
    // about nine seconds after it opened.
    m_progress.SetPos(static_cast<int>(++m_nStep));
    if (m_nStep >= 10)
        EndDialog(IDOK);
}

BOOL CWaitDialog::PreTranslateMessage(MSG* msg)
{
    // The same Esc swallowing as in the login dialog.
    if (msg->message == WM_KEYDOWN && GetKeyState(VK_ESCAPE) < 0)
        return TRUE;
    return CWhiteDialog::PreTranslateMessage(msg);
}

void CSwatchButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect rect(item->rcItem);
    // When pressed, the button draws a darker blue and shifts its caption one pixel down and
    // right. The focus rectangle sits 3 pixels inside the edge and is left out when
    // ODS_NOFOCUSRECT is set.
    const bool pressed = item->itemState & ODS_SELECTED;
    dc->FillSolidRect(&rect, pressed ? RGB(0, 90, 160) : RGB(0, 120, 215));
    dc->Draw3dRect(&rect, RGB(255, 255, 255), RGB(0, 0, 0));
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    if (pressed)
        rect.OffsetRect(1, 1);
    dc->DrawText(CString(L"Owner"), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if ((item->itemState & ODS_FOCUS) && !(item->itemState & ODS_NOFOCUSRECT)) {
        CRect focus(item->rcItem);
        focus.DeflateRect(3, 3);
        dc->DrawFocusRect(&focus);
    }
}

BEGIN_MESSAGE_MAP(CButtonsDialog, CDialog)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

BOOL CButtonsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Attaches the template's controls 304, 312, 314 and 315 to member objects, so their overrides
    // and helpers apply.
    m_swatch.SubclassDlgItem(304, this);
    m_bitmapButton.SubclassDlgItem(312, this);
    m_scroll.SubclassDlgItem(314, this);
    m_marquee.SubclassDlgItem(315, this);
    // A bitmap of four coloured quarters.
    CClientDC screen(nullptr);
    // Draws a 16 by 16 bitmap of four 8-pixel quarters in a memory DC, then selects the old bitmap
    // back so m_bitmap is free when the button takes it. m_bitmap is a member, so it lives as long
    // as the dialog.
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    m_bitmap.CreateCompatibleBitmap(&screen, 16, 16);
    CBitmap* previous = memory.SelectObject(&m_bitmap);
    memory.FillSolidRect(0, 0, 8, 8, RGB(220, 40, 40));
    memory.FillSolidRect(8, 0, 8, 8, RGB(40, 160, 40));
    memory.FillSolidRect(0, 8, 8, 8, RGB(40, 80, 220));
    memory.FillSolidRect(8, 8, 8, 8, RGB(240, 200, 0));
    memory.SelectObject(previous);
    m_bitmapButton.SetBitmap(m_bitmap);
    // Selects 310 among radios 309 to 311 and puts check box 306 in its third state.
    CheckRadioButton(309, 311, 310);
    CheckDlgButton(306, BST_INDETERMINATE);
    // Range 0 to 100, page 10, position 30.
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 30, 0};
    m_scroll.SetScrollInfo(&info);
    // Marquee animation with 50 ms between updates.
    m_marquee.SetMarquee(TRUE, 50);
    return TRUE;
}

void CButtonsDialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // Only the subclassed bar is handled; other scroll bars, and messages without a bar, are
    // ignored.
    if (!bar || bar->m_hWnd != m_scroll.m_hWnd)
        return;
    int now = m_scroll.GetScrollPos();
    switch (code) {
    case SB_LINELEFT:
        --now;
        break;
    case SB_LINERIGHT:
        ++now;
        break;
    // A page moves 10, the page size set in OnInitDialog.
    case SB_PAGELEFT:
        now -= 10;
        break;
    case SB_PAGERIGHT:
        now += 10;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        now = static_cast<int>(pos);
        break;
    // Other codes, such as SB_ENDSCROLL, leave the position unchanged.
    default:
        return;
    }
    m_scroll.SetScrollPos(now);
}

std::vector<std::unique_ptr<CDialog>> ShowDialogsPage()
{
    // Every font face renders as the test font while the page is shown.
    tessel::platform::UseTestFontForAllFaces(true);
    std::vector<std::unique_ptr<CDialog>> dialogs;
    dialogs.push_back(std::make_unique<CLoginDialog>());
    dialogs.push_back(std::make_unique<CQuestionDialog>());
    dialogs.push_back(std::make_unique<CWaitDialog>());
    dialogs.push_back(std::make_unique<CButtonsDialog>());
    // Indexed like the dialogs vector, as is places.
    const UINT templates[] = {kLoginDialog, kQuestionDialog, kWaitDialog, kButtonsDialog};
    const POINT places[] = {{10, 10}, {500, 10}, {500, 200}, {10, 400}};
    for (size_t i = 0; i < dialogs.size(); ++i) {
        // A failed create leaves a null entry instead of removing it, so indexes 2 and 3 below
        // still name the wait and buttons dialogs.
        if (!dialogs[i]->Create(templates[i])) {
            dialogs[i].reset();
            continue;
        }
        // Moves each dialog without resizing, reordering or activating it, so none takes the focus
        // from another.
        dialogs[i]->SetWindowPos(nullptr, places[i].x, places[i].y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        dialogs[i]->ShowWindow(SW_SHOWNOACTIVATE);
        dialogs[i]->UpdateWindow();
    }
    // The wait dialog's bar and the marquee stand still for the picture.
    if (dialogs[2])
        dialogs[2]->KillTimer(1000);
    if (dialogs[3])
        dialogs[3]->SendDlgItemMessage(315, PBM_SETMARQUEE, FALSE, 0);
    // Pumps pending messages so every dialog is painted before the vector is returned; the dialogs
    // live as long as the caller keeps it.
    tessel::platform::ProcessPendingMessages();
    return dialogs;
}

int RunDialog(UINT templateId)
{
    std::unique_ptr<CDialog> dialog;
    switch (templateId) {
    case kQuestionDialog:
        dialog = std::make_unique<CQuestionDialog>();
        break;
    case kLoginDialog:
        dialog = std::make_unique<CLoginDialog>();
        break;
    case kWaitDialog:
        dialog = std::make_unique<CWaitDialog>();
        break;
    case kButtonsDialog:
        dialog = std::make_unique<CButtonsDialog>();
        break;
    default:
        // An unknown template returns 2 without printing anything.
        return 2;
    }
    INT_PTR result = dialog->DoModal();
    // Any result other than IDOK or IDCANCEL prints as -1.
    std::printf("%u %s", templateId, result == IDOK ? "IDOK" : result == IDCANCEL ? "IDCANCEL" : "-1");
    if (auto* login = dynamic_cast<CLoginDialog*>(dialog.get()))
        std::printf(" %s %s", tessel::platform::WideToUtf8(login->m_strLoginId.GetString()).c_str(),
                    tessel::platform::WideToUtf8(login->m_strLoginPassword.GetString()).c_str());
    std::printf("\n");
    std::fflush(stdout);
    // Exit status 1 only when DoModal returned -1; every other result gives 0.
    return result == -1 ? 1 : 0;
}

}  // namespace gallery
