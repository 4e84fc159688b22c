// ui-gallery's wizard-look page: the markup controls and the skin together,
// as the wizard will combine them. A wizard-mode property sheet started
// with the wizard's skin sequence (flags 7, the default "Application.hskin"
// beside the program, "ZIZ_popupwindow.ini"):
//   - page 1: a PNG banner under transparent markup statics (a title in
//     "Segoe UI size=18" and a coloured warning line), the owner-drawn list
//     with progress cells (in progress, complete, failed) and a list view
//     with a header and check boxes;
//   - page 2: a group box with radio buttons, a password edit, an edit
//     limited to 18 characters, and a wait-style group with a marquee and
//     a normal progress bar;
//   - Back and Cancel skinned by the skin, Next a bitmap skin button.
//   ui-gallery --page wizard-look [--show 1|2] [--hover back|next|cancel] [--test-font]
//              [--snapshot file.png [--stay]]
// --test-font draws every face in the test font; --hover moves the mouse
// over that wizard button first. With --snapshot the sheet is saved with
// its frame once the page shows and then ended.
#include <cstdio>
#include <string>
#include <vector>

#include "app/htmlview/BitmapSkinButton.h"
#include "app/htmlview/Brisk2Image.h"
#include "app/htmlview/MarkupStatic.h"
#include "app/htmlview/OwnerListCtrl.h"
#include "app/skin/core/SKSkinManager.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "gallery_page.h"
#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "win/classlib/classlib.h"
#include "win/commctrl.h"
#include "win/module.h"
#include "win/prsht.h"
#include "win/wtext.h"

namespace {

// Bitmap resource ids for the Next button, passed to LoadSkinBitmaps in the order normal, pressed,
// hover, disabled; they are looked up in the module that AfxSetResourceHandle sets in
// RunWizardLookPage.
constexpr UINT kLookNextNormal = 601, kLookNextPressed = 602, kLookNextHover = 603, kLookNextDisabled = 604;

// FALSE moves without repainting: the pages lay their controls out in OnInitDialog before they are
// first shown, so the first paint already finds every control in its final place.
void LookPlace(CWnd& control, int left, int top, int width, int height)
{
    control.MoveWindow(left, top, width, height, FALSE);
}

// First wizard page, on dialog template 700: it subclasses the template's controls 710 to 712 as
// markup statics and an owner-drawn list, fills sample rows, and paints a banner as its
// background.
class CLookPrintersPage : public CPropertyPage {
public:
    CLookPrintersPage() : CPropertyPage(700) {}

protected:
    BOOL OnInitDialog() override
    {
        // The base class runs first so the template's controls exist before SubclassDlgItem and
        // GetDlgItem look them up.
        CPropertyPage::OnInitDialog();
        RECT client{};
        GetClientRect(&client);
        // Leaves a 16-pixel margin on each side; for example, a client 500 wide gives controls 468
        // wide starting at 16.
        const int width = client.right - 32;
        title_.SubclassDlgItem(710, this);
        // The title (top 8, height 40) and the warning (top 50, height 22) both fall inside the
        // 84-pixel banner that OnEraseBkgnd draws, which is why their text colours are light.
        LookPlace(title_, 16, 8, width, 40);
        title_.SetBkMode(1);
        title_.SetTextColor(RGB(255, 255, 255));
        title_.SetWindowText(L"<font face=Segoe UI size=18>Update your printers</font>");
        warning_.SubclassDlgItem(711, this);
        LookPlace(warning_, 16, 50, width, 22);
        warning_.SetBkMode(1);
        warning_.SetTextColor(RGB(255, 220, 120));
        warning_.SetWindowText(L"Do not turn off the printers while they are updated.");

        progress_.SubclassDlgItem(712, this);
        // Top 96 places the list just below the 84-pixel banner.
        LookPlace(progress_, 16, 96, width, 92);
        progress_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        progress_.InsertColumn(0, L"Printer", LVCFMT_LEFT, 180);
        // The second column takes what is left after the first column's 180 pixels and 4 more;
        // with width 468 it is 284 wide.
        progress_.InsertColumn(1, L"Progress", LVCFMT_LEFT, width - 184);
        const struct {
            const wchar_t* name;
            int position;
            COLORREF bar;
            const wchar_t* caption;
        } rows[] = {
            {L"Halvern P1 (USB)", 45, RGB(80, 186, 243), L""},
            {L"Halvern P2 192.168.1.20", 100, RGB(34, 177, 76), L"Complete"},
            {L"Halvern P3 192.168.1.31", 100, RGB(237, 28, 36), L"Failed"},
        };
        for (int row = 0; row < 3; ++row) {
            const COLORREF bar = rows[row].bar;
            progress_.InsertItem(row, rows[row].name);
            // Column 1 carries the bar. The colour is split into red, green and blue bytes because
            // both calls take them separately; the first row has no caption, and the other two
            // rows sit at 100 with one.
            progress_.SetCellProgress(row, 1, 1, rows[row].caption, GetRValue(bar), GetGValue(bar), GetBValue(bar));
            progress_.SetCellProgressPos(row, 1, rows[row].position, GetRValue(bar), GetGValue(bar), GetBValue(bar));
        }

        // Control 713 stays a plain list view and is driven only by messages, with no class bound
        // to it.
        CWnd* checks = GetDlgItem(713);
        checks->MoveWindow(16, 204, width, 80, FALSE);
        // wParam is the mask of styles to change and lParam their new values, so passing the same
        // set in both turns on only those two and leaves the list's other extended styles as they
        // were.
        checks->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                            LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        const wchar_t* columns[] = {L"Model", L"Address"};
        for (int i = 0; i < 2; ++i) {
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            // Matches the progress list above: 180 for the first column, width minus 184 for the
            // second.
            column.cx = i ? width - 184 : 180;
            column.pszText = const_cast<wchar_t*>(columns[i]);
            checks->SendMessage(LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
        }
        const wchar_t* printers[][2] = {{L"LX-4200", L"USB"}, {L"LX-4200", L"192.168.1.20"}};
        for (int row = 0; row < 2; ++row) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.pszText = const_cast<wchar_t*>(printers[row][0]);
            // LVM_INSERTITEMW sets only the first column. The same struct, with iSubItem 1, then
            // sets the second column through LVM_SETITEMTEXTW, whose wParam is the row index.
            checks->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            item.iSubItem = 1;
            item.pszText = const_cast<wchar_t*>(printers[row][1]);
            checks->SendMessage(LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        }
        // In a check-box list view, state image 1 is the empty box and 2 the checked one; wParam 0
        // selects item 0, so only the first printer starts checked.
        LVITEMW checked{};
        checked.stateMask = LVIS_STATEIMAGEMASK;
        checked.state = INDEXTOSTATEIMAGEMASK(2);
        checks->SendMessage(LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&checked));
        return TRUE;
    }
    BOOL OnSetActive() override
    {
        // The cast skips the call when the parent is not a property sheet. Only Next is enabled,
        // because the first page has nothing to go back to.
        if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent()))
            sheet->SetWizardButtons(PSWIZB_NEXT);
        return CPropertyPage::OnSetActive();
    }

    // Fills the client area white, then draws the banner stretched to the full width and 84 pixels
    // high. If the PNG does not load, only the white fill remains. Returning TRUE marks the
    // background as erased.
    afx_msg BOOL OnEraseBkgnd(CDC* dc)
    {
        RECT client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, RGB(255, 255, 255));
        // The image is loaded from the resource of type "PNG" and name "BANNER" on every erase and
        // released when the handler returns.
        CBrisk2_Image banner(L"PNG", L"BANNER");
        if (banner.GetLastStatus() == Gdiplus::Ok) {
            Gdiplus::Graphics graphics(dc->m_hDC);
            graphics.DrawImage(&banner, 0, 0, int(client.right), 84);
        }
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()

private:
    CMarkupStatic title_, warning_;
    COwnerListCtrl progress_;
};

// Only WM_ERASEBKGND is routed here; every other message goes to CPropertyPage.
BEGIN_MESSAGE_MAP(CLookPrintersPage, CPropertyPage)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class CLookSettingsPage : public CPropertyPage {
public:
    // Second wizard page, on dialog template 701; it only places, sets and fills the controls the
    // template already holds.
    CLookSettingsPage() : CPropertyPage(701) {}

protected:
    BOOL OnInitDialog() override
    {
        CPropertyPage::OnInitDialog();
        RECT client{};
        GetClientRect(&client);
        const int right = client.right - 16;
        // Splits the page into two columns; a client 500 wide gives middle 250 and right 484.
        const int middle = client.right / 2;
        // Each entry is a control id and its rectangle as left, top, right and bottom, which the
        // loop turns into a width and height for MoveWindow. The rectangles of 721 and 722 lie
        // inside 720's, and those of 728 and 729 inside 727's.
        const struct {
            int id;
            RECT place;
        } places[] = {
            {720, {16, 12, middle - 16, 100}}, {721, {28, 36, middle - 28, 56}}, {722, {28, 64, middle - 28, 84}},
            {723, {middle, 16, right, 32}},    {724, {middle, 36, right, 58}},   {725, {middle, 72, right, 88}},
            {726, {middle, 92, right, 114}},   {727, {16, 140, right, 230}},     {728, {28, 164, right - 12, 182}},
            {729, {28, 196, right - 12, 214}},
        };
        for (const auto& p : places)
            GetDlgItem(p.id)->MoveWindow(p.place.left, p.place.top, p.place.right - p.place.left,
                                         p.place.bottom - p.place.top, FALSE);
        // Checks 722 and clears every other button in the id range 721 to 722.
        CheckRadioButton(721, 722, 722);
        // Caps typing at 18 characters; the 17-character text set next fits under that limit.
        GetDlgItem(726)->SendMessage(EM_LIMITTEXT, 18, 0);
        GetDlgItem(726)->SetWindowText(L"Office printer 2F");
        // PBM_STEPIT advances 728 by its step increment, and PBM_SETPOS puts 729 at 60 within its
        // range.
        GetDlgItem(728)->SendMessage(PBM_STEPIT, 0, 0);
        GetDlgItem(729)->SendMessage(PBM_SETPOS, 60, 0);
        return TRUE;
    }
    BOOL OnSetActive() override
    {
        if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent()))
            sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        return CPropertyPage::OnSetActive();
    }
};

// The wizard's start sequence on the sheet: flags 7, the default skin
// beside the program, the window's tree skinned and bound to the schema.
bool StartLookSkin(HWND sheet)
{
    const std::wstring path = tessel::platform::ProgramFolder() + L"Application.hskin";
    CSKSkinManager* manager = SKGetSkinManager();
    // Without a manager the sheet keeps its plain look, and RunWizardLookPage reports the failure
    // after the sheet has closed.
    if (!manager)
        return false;
    // The apply flags are set before the skin file is loaded. Success is judged by OpenSchema
    // below, which uses the same path and file.
    manager->SetApplyFlags(7);
    manager->LoadSkinFile(path.c_str(), L"ZIZ_popupwindow.ini");
    CSKSkinManagerSchema* schema = manager->OpenSchema(path.c_str(), L"ZIZ_popupwindow.ini");
    if (!schema)
        return false;
    // The window tree is skinned first and the schema bound to the sheet afterwards;
    // InternalRelease then drops the reference that OpenSchema returned.
    manager->SkinWindowTree(sheet);
    manager->SetWindowSchema(sheet, schema);
    schema->InternalRelease();
    return true;
}

// valid false means a usage error; page is the zero-based index passed to SetActivePage; hover is
// the wizard button id to move the mouse over.
struct LookOptions {
    bool valid = true;
    int page = 0;
    bool testFont = false;
    int hover = 0;  // the button's id, or 0
};

LookOptions ReadLookOptions(const std::vector<std::string>& options)
{
    LookOptions parsed;
    // Parsing stops at the first bad option. An unknown word, or --hover or --show as the last
    // word with no value, falls to the else branch. For example, "--show 3" is invalid and "--show
    // 2" gives page 1. When an option is repeated, the last one wins.
    for (size_t i = 0; i < options.size() && parsed.valid; ++i) {
        if (options[i] == "--test-font") {
            parsed.testFont = true;
        } else if (options[i] == "--hover" && i + 1 < options.size()) {
            const std::string& value = options[++i];
            parsed.hover = value == "back"     ? ID_WIZBACK
                           : value == "next"   ? ID_WIZNEXT
                           : value == "cancel" ? IDCANCEL
                                               : 0;
            parsed.valid = parsed.hover != 0;
        } else if (options[i] == "--show" && i + 1 < options.size()) {
            const std::string& value = options[++i];
            parsed.valid = value == "1" || value == "2";
            parsed.page = value == "2" ? 1 : 0;
        } else {
            parsed.valid = false;
        }
    }
    return parsed;
}

int RunWizardLookPage(const gallery::PageContext& context)
{
    const LookOptions options = ReadLookOptions(context.options);
    // --stay alone is a usage error, because it only keeps a snapshot's sheet open.
    if (!options.valid || (context.stay && context.snapshot.empty()))
        return gallery::kPageUsage;
    // A snapshot that closes itself needs no real screen; with --stay the sheet stays visible
    // after saving.
    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    tessel::platform::UseTestFontForAllFaces(options.testFont);
    // Set before any page or bitmap is created, because templates 700 and 701 and the Next
    // button's bitmaps are all loaded through AfxGetResourceHandle.
    AfxSetResourceHandle(context.resources);
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    // GDI+ has to be running for the banner's image in OnEraseBkgnd, and it is shut down only
    // after the sheet and its pages are gone.
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    // Both start true, so a run without a snapshot, or without a skin failure, exits with 0.
    bool saved = true;
    bool skinned = true;
    {
        CLookPrintersPage printers;
        CLookSettingsPage settings;
        CBitmapSkinButton next;
        CPropertySheet sheet(L"Halvern Printer Firmware Update");
        sheet.AddPage(&printers);
        sheet.AddPage(&settings);
        // In wizard mode the sheet shows Back, Next and Cancel, which each page's OnSetActive then
        // enables.
        sheet.SetWizardMode();
        // Both tasks are queued before DoModal and use sheet.m_hWnd and the wizard buttons, which
        // exist only once the sheet has been created. This one skins the sheet, binds Next, and
        // switches to the page chosen by --show.
        tessel::platform::RunWhenIdle([&] {
            skinned = StartLookSkin(sheet.m_hWnd);
            // Subclassing runs the button's PreSubclassWindow, which makes it owner-drawn so the
            // bitmaps loaded next can be drawn.
            next.SubclassDlgItem(ID_WIZNEXT, &sheet);
            next.LoadSkinBitmaps(kLookNextNormal, kLookNextPressed, kLookNextHover, kLookNextDisabled, 0, 0, 0, 0, 0);
            next.SetTextColor(RGB(255, 255, 255));
            sheet.SetActivePage(options.page);
        });
        tessel::platform::RunWhenIdle([&] {
            // A hover id of 0 skips the move. A mouse move at (4,4), inside the button, lets its
            // hover tracking take effect before the repaint.
            if (CWnd* button = options.hover ? sheet.GetDlgItem(options.hover) : nullptr)
                button->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
            // Repaints the sheet, its frame and every child at once, then flushes the presenter,
            // so the saved PNG has the final pixels.
            RedrawWindow(sheet.m_hWnd, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
            tessel::platform::FlushPresenter();
            if (!context.snapshot.empty()) {
                saved = tessel::platform::SaveWindowPng(sheet.m_hWnd, context.snapshot);
                // The sheet ends when saving fails or without --stay; with --stay it stays open,
                // and "ready" is printed.
                if (!saved || !context.stay) {
                    sheet.EndDialog(IDCANCEL);
                    return;
                }
            }
            // Printed and flushed at once, so a process reading stdout learns that the page is
            // showing.
            std::printf("ready\n");
            std::fflush(stdout);
        });
        sheet.DoModal();
    }
    // Runs only after the sheet has been destroyed, and before GDI+ is shut down.
    SKGetSkinManager()->LoadSkinFile(L"", L"");
    Gdiplus::GdiplusShutdown(token);
    // A skin failure is reported ahead of a save failure; either one exits with 1.
    if (!skinned) {
        std::fprintf(stderr, "ui-gallery: the default skin beside the program does not load\n");
        return 1;
    }
    if (!saved) {
        std::fprintf(stderr, "ui-gallery: cannot write %s\n", tessel::platform::WideToUtf8(context.snapshot).c_str());
        return 1;
    }
    return 0;
}

// Registers the page under "wizard-look" during static initialisation, with its resources module
// and usage line.
const gallery::PageRegistrar kWizardLookPage({
    .name = "wizard-look",
    .about = "the wizard's look: a skinned wizard sheet with markup statics over a banner, the progress list, a "
             "check-box list, radio buttons, edits, progress bars and a bitmap Next button",
    .run = RunWizardLookPage,
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "[--show 1|2] [--hover back|next|cancel] [--test-font]",
});

}  // namespace
