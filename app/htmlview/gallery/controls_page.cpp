// The markup controls' page of ui-gallery: one dialog (480 x 360 client)
// with what the wizard pages are made of.
//   markup-controls: a banner PNG with alpha (the resource image) under two
//     transparent markup statics (the title in "Segoe UI size=18"), an
//     opaque static with a fill effect and a frame, a disabled (embossed)
//     static, a message link and an animated strip; the owner-drawn list
//     with a locked header and rows as the update page shows them (done,
//     in progress at 45 %, failed, and a disabled row that is not updated),
//     a check-box column, status icons and tool tips on the progress
//     cells; a round refresh button shaped by its mask, a disabled Back
//     and a Next-style button.
// With --snapshot the dialog is saved with its frame, headless; with --stay,
// or without --snapshot, it shows on the screen: the buttons and the link
// light up under the mouse, the progress cells show their tool tips, and
// the strip animates once the mouse has moved over the dialog. The page
// option --test-font draws it all in the test font instead of the real one.
// The pictures are the folder's resources, drawn by tools/skinart (the set
// "htmlview", tools/skinart/art_htmlview_controls.cpp).
#include <cstdio>
#include <string>

#include "app/htmlview/BitmapSkinButton.h"
#include "app/htmlview/Brisk2Image.h"
#include "app/htmlview/DrawManager.h"
#include "app/htmlview/LockHeaderCtrl.h"
#include "app/htmlview/MarkupStatic.h"
#include "app/htmlview/OwnerListCtrl.h"
#include "gallery_page.h"
#include "tessel/ui.h"
#include "win/classlib/classlib.h"
#include "win/font.h"
#include "win/imagelist.h"
#include "win/wtext.h"

namespace {

constexpr int kControlsWidth = 480, kControlsHeight = 360;
constexpr UINT kControlsDialog = 600;
constexpr UINT kNextNormal = 601, kNextPressed = 602, kNextHover = 603, kNextDisabled = 604;
constexpr UINT kRoundNormal = 605, kRoundPressed = 606, kRoundHover = 607, kRoundDisabled = 608, kRoundMask = 609;
constexpr UINT kSpinner = 610, kStatusIcons = 611;
constexpr UINT kLinkMessage = WM_APP + 41;
constexpr COLORREF kControlsMagenta = RGB(255, 0, 255);

class CControlsDialog : public CDialog {
public:
    explicit CControlsDialog(bool testFont) : CDialog(kControlsDialog), testFont_(testFont) {}
    ~CControlsDialog() override
    {
        if (images_)
            ImageList_Destroy(images_);
        if (font_)
            DeleteObject(font_);
    }

    // The strip's timer starts with the first move of the mouse, so that
    // the picture on the screen is the snapshot's until then.
    void StartAnimation() { strip_.SetAnimationSpeed(150); }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        RECT frame{0, 0, kControlsWidth, kControlsHeight};
        AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
        SetWindowPos(nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER);
        if (testFont_) {
            font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tessel Box");
            for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetNextWindow())
                child->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
            SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        }
        SetUpStatics();
        SetUpList();
        SetUpButtons();
        return TRUE;
    }

    void OnCancel() override { DestroyWindow(); }
    void OnOK() override {}

    afx_msg BOOL OnEraseBkgnd(CDC* dc)
    {
        RECT client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, RGB(255, 255, 255));
        CBrisk2_Image banner(L"PNG", L"BANNER");
        if (banner.GetLastStatus() == Gdiplus::Ok) {
            Gdiplus::Graphics graphics(dc->m_hDC);
            graphics.DrawImage(&banner, 0, 0, kControlsWidth, 80);
        }
        return TRUE;
    }
    afx_msg LRESULT OnLink(WPARAM, LPARAM)
    {
        link_.SetText(L"<a msg=\"details\">Details were asked for</a>");
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    void Place(CWnd& control, int left, int top, int width, int height)
    {
        control.MoveWindow(left, top, width, height, FALSE);
    }

    void SetUpStatics()
    {
        title_.SubclassDlgItem(620, this);
        Place(title_, 16, 8, 448, 40);
        title_.SetBkMode(1);
        title_.SetTextColor(RGB(255, 255, 255));
        title_.SetWindowText(L"<font face=Segoe UI size=18>Update your printers</font>");

        subtitle_.SubclassDlgItem(621, this);
        Place(subtitle_, 16, 50, 448, 24);
        subtitle_.SetBkMode(1);
        subtitle_.SetTextColor(RGB(255, 255, 255));
        subtitle_.SetWindowText(L"Choose the printers to update, then press <b>Next</b>.");

        effect_.SubclassDlgItem(622, this);
        Place(effect_, 16, 88, 216, 40);
        effect_.SetBkColor(RGB(225, 238, 250), RGB(255, 255, 255), RGB(190, 215, 240));
        effect_.SetBkFillEffect(kFillVGradient, 5);
        effect_.SetFrameColor(RGB(0, 120, 215), 1, 1);
        effect_.SetMargins(6, 4);
        effect_.SetTextAlign(12 | 1);
        effect_.SetTextColor(RGB(0, 0, 0));
        effect_.SetWindowText(L"An opaque static with a <b>fill effect</b>");

        disabled_.SubclassDlgItem(623, this);
        Place(disabled_, 248, 88, 216, 18);
        disabled_.SetBkColor(RGB(240, 240, 240));
        disabled_.SetTextColor(CMarkupStatic::kNoColor);
        disabled_.SetWindowText(L"A disabled static, <b>embossed</b>");
        disabled_.EnableWindow(FALSE);

        link_.SubclassDlgItem(624, this);
        Place(link_, 248, 110, 160, 18);
        link_.SetBkColor(RGB(255, 255, 255));
        link_.SetHyperlinkCallback(kLinkMessage, 0);
        link_.SetHyperlink(L"Show the details", L"details", true);

        strip_.SubclassDlgItem(625, this);
        Place(strip_, 432, 108, 24, 24);
        strip_.SetBkColor(RGB(255, 255, 255));
        strip_.SetTextAlign(3 | 12);
        strip_.SetAnimation(kSpinner, SIZE{16, 16}, kControlsMagenta);

        caption_.SubclassDlgItem(626, this);
        Place(caption_, 16, 136, 448, 18);
        caption_.SetBkColor(RGB(255, 255, 255));
        caption_.SetTextColor(RGB(88, 88, 88));
        caption_.SetWindowText(L"Printers found on this computer and the network:");
    }

    void SetUpList()
    {
        list_.SubclassDlgItem(630, this);
        Place(list_, 16, 156, 448, 136);
        list_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        list_.InsertColumn(0, L"Printer", LVCFMT_LEFT, 150);
        list_.InsertColumn(1, L"Update", LVCFMT_LEFT, 56);
        list_.InsertColumn(2, L"State", LVCFMT_LEFT, 46);
        list_.InsertColumn(3, L"Progress", LVCFMT_LEFT, 190);
        header_.SubclassWindow(list_.GetHeaderCtrl()->m_hWnd);
        header_.locked = TRUE;
        images_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0);
        if (HBITMAP icons = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kStatusIcons))) {
            ImageList_AddMasked(images_, icons, kControlsMagenta);
            DeleteObject(icons);
        }
        list_.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
        const struct {
            const wchar_t* name;
            int image;
            int checked;
            int position;  // -2: no bar
            COLORREF bar;
            const wchar_t* caption;
            const wchar_t* tip;
        } rows[] = {
            {L"Halvern P1 (USB)", 0, 1, 100, RGB(34, 177, 76), L"Complete", L"The firmware is up to date."},
            {L"Halvern P2 192.168.1.20", -1, 1, 45, RGB(80, 186, 243), L"", L"Sending the firmware: 45%"},
            {L"Halvern P3 192.168.1.31", 2, 1, 100, RGB(237, 28, 36), L"Failed",
             L"The printer did not answer in time."},
            {L"Halvern P4 192.168.1.40", 1, 0, -2, 0, nullptr, nullptr},
        };
        for (int row = 0; row < 4; ++row) {
            list_.InsertItem(row, rows[row].name);
            list_.SetCheckbox(row, 1, rows[row].checked);
            if (rows[row].image >= 0)
                list_.SetItemImage(row, 2, rows[row].image);
            if (rows[row].position >= -1) {
                const COLORREF bar = rows[row].bar;
                list_.SetCellProgress(row, 3, 1, rows[row].caption, GetRValue(bar), GetGValue(bar), GetBValue(bar));
                list_.SetCellProgressPos(row, 3, rows[row].position, GetRValue(bar), GetGValue(bar), GetBValue(bar));
                list_.SetCellToolTip(row, 3, rows[row].tip);
            } else {
                list_.SetItemText(row, 3, L"Not updated: a second port of P2");
            }
        }
        list_.SetRowEnabled(3, FALSE);
        list_.EnableToolTips();
    }

    void SetUpButtons()
    {
        round_.SubclassDlgItem(640, this);
        Place(round_, 16, 312, 32, 32);
        round_.LoadSkinBitmaps(kRoundNormal, kRoundPressed, kRoundHover, kRoundDisabled, 0, kRoundMask, 0, 0, 0);
        round_.SetToolTipText(L"Search again");
        back_.SubclassDlgItem(641, this);
        Place(back_, 280, 316, 85, 23);
        back_.LoadSkinBitmaps(kNextNormal, kNextPressed, kNextHover, kNextDisabled, 0, 0, 0, 0, 0);
        next_.SubclassDlgItem(642, this);
        Place(next_, 379, 316, 85, 23);
        next_.LoadSkinBitmaps(kNextNormal, kNextPressed, kNextHover, kNextDisabled, 0, 0, 0, 0, 0);
        next_.SetTextColor(RGB(255, 255, 255));
    }

    bool testFont_;
    HFONT font_ = nullptr;
    HIMAGELIST images_ = nullptr;
    CMarkupStatic title_, subtitle_, effect_, disabled_, link_, strip_, caption_;
    COwnerListCtrl list_;
    CLockHeaderCtrl header_;
    CBitmapSkinButton round_, back_, next_;
};

BEGIN_MESSAGE_MAP(CControlsDialog, CDialog)
ON_WM_ERASEBKGND()
ON_MESSAGE(kLinkMessage, &CControlsDialog::OnLink)
END_MESSAGE_MAP()

int RunControlsPage(const gallery::PageContext& context)
{
    bool testFont = false;
    for (const std::string& option : context.options) {
        if (option != "--test-font")
            return gallery::kPageUsage;
        testFont = true;
    }
    if (context.stay && context.snapshot.empty())
        return gallery::kPageUsage;
    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    AfxSetResourceHandle(context.resources);
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    int result = 0;
    {
        CControlsDialog dialog(testFont);
        if (!dialog.Create(kControlsDialog)) {
            Gdiplus::GdiplusShutdown(token);
            return 1;
        }
        dialog.ShowWindow(SW_SHOW);
        dialog.UpdateWindow();
        bool animating = false;
        result = gallery::SaveOrRunWindow(dialog.m_hWnd, context, [&](MSG& msg) {
            if (!animating && msg.message == WM_MOUSEMOVE) {
                dialog.StartAnimation();
                animating = true;
            }
            // The tool tips' filter and the dialog's keys.
            return CWnd::WalkPreTranslateTree(dialog.m_hWnd, &msg) != 0;
        });
        if (::IsWindow(dialog.m_hWnd))
            dialog.DestroyWindow();
    }
    Gdiplus::GdiplusShutdown(token);
    return result;
}

const gallery::PageRegistrar kControlsPage({
    .name = "markup-controls",
    .about = "the markup controls of the wizard pages: markup statics, the owner-drawn progress list, bitmap buttons",
    .run = RunControlsPage,
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "[--test-font]",
});

}  // namespace
