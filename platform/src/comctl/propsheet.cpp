// Property sheets: a "#32770" dialog built from a template made here, with
// the pages as DS_CONTROL child dialogs over the tab control's display area
// (or, in a wizard, over the line above the buttons). The sheet's dialog
// procedure keeps the pages, runs the notifications of every page change and
// answers the PSM_ messages; PropertySheetW runs it modally or hands it out.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "control.h"
#include "propsheet_internal.h"
#include "typed_table.h"
#include "win/commctrl.h"
#include "win/error.h"
#include "win/globalmem.h"
#include "win/sysmetrics.h"

namespace tessel::platform::comctl::propsheet {

namespace {

// The handle kind of pages, apart from image lists (24).
constexpr uint32_t kPageKind = 25;
// The largest PROPSHEETPAGEW copy a page keeps.
constexpr DWORD kLargestPageRecord = 0x10000;

// The table that every page handle is made in, looked up in and removed from, under the kind
// kPageKind. Its single instance is never destroyed, so FreePages and DestroyPropertySheetPage can
// still reach it late in shutdown.
gdi::TypedTable<Page>& Pages()
{
    static auto* table = new gdi::TypedTable<Page>;  // pages may go from static destructors
    return *table;
}

}  // namespace

// The shared_ptr keeps the page alive while the caller holds it, even if the handle is removed
// from the table meanwhile. Callers must check for null, which a handle not in the table gives.
std::shared_ptr<Page> FindPage(HPROPSHEETPAGE handle)
{
    return Pages().Find(handle, kPageKind);
}

namespace {

// The running sheets, by window.
std::mutex g_sheetsLock;
// Every sheet from its WM_INITDIALOG to its WM_DESTROY. The map is never destroyed and is only
// touched under g_sheetsLock.
std::unordered_map<HWND, std::shared_ptr<Sheet>>& Sheets()
{
    static auto* sheets = new std::unordered_map<HWND, std::shared_ptr<Sheet>>;
    return *sheets;
}

// Returns a copy of the shared_ptr, so the sheet stays alive through a message even if Forget
// erases it from the map during that message.
std::shared_ptr<Sheet> FindSheet(HWND window)
{
    std::lock_guard<std::mutex> guard(g_sheetsLock);
    auto it = Sheets().find(window);
    return it == Sheets().end() ? nullptr : it->second;
}

// Frees the pages the sheet holds, their windows with them.
void FreePages(Sheet& sheet)
{
    // The list is emptied before any page window is destroyed. Code that runs during DestroyWindow
    // then sees a sheet with no pages, and WindowAt returns null for every index.
    for (HPROPSHEETPAGE handle : std::exchange(sheet.pages, {})) {
        std::shared_ptr<Page> page = Pages().Remove(handle, kPageKind);
        if (page && page->window && IsWindow(page->window))
            DestroyWindow(page->window);
    }
}

// The entry is erased under the lock, but the pages are freed outside it. Destroying their windows
// sends messages that can reach FindSheet, which takes the same non-recursive mutex. The local
// shared_ptr keeps the sheet alive until FreePages returns.
void Forget(HWND window)
{
    std::shared_ptr<Sheet> sheet;
    {
        std::lock_guard<std::mutex> guard(g_sheetsLock);
        auto it = Sheets().find(window);
        if (it == Sheets().end())
            return;
        sheet = std::move(it->second);
        Sheets().erase(it);
    }
    FreePages(*sheet);
}

// A notification to a page; its answer.
LRESULT NotifyPage(const Sheet& sheet, HWND page, UINT code)
{
    // A missing or destroyed page answers 0, which every caller reads as no objection: leave,
    // accept, or step to the adjacent page.
    if (!page || !IsWindow(page))
        return 0;
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = sheet.window;
    notify.hdr.code = code;
    // When the page's dialog procedure returns TRUE, the dialog manager returns DWLP_MSGRESULT as
    // the answer to WM_NOTIFY. Clearing it first means a page that handles the notification
    // without setting a result answers 0, not a value left from an earlier message.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// Makes a page's window from its template, the style made that of a page.
bool MakePageWindow(Sheet& sheet, HPROPSHEETPAGE handle)
{
    std::shared_ptr<Page> page = FindPage(handle);
    if (!page)
        return false;
    // Page windows are made on first show and then reused until the page is removed.
    if (page->window)
        return true;
    PROPSHEETPAGEW* psp = page->Psp();
    const BYTE* data = nullptr;
    size_t size = 0;
    TemplateInfo info;
    if (!PageTemplate(*psp, &data, &size) || !ReadTemplate(data, size, &info)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    // The template is rewritten, and its source may be a read-only resource, so a copy is made in
    // a global block of the template's own size.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    if (!block)
        return false;
    auto* bytes = static_cast<BYTE*>(block);
    std::memcpy(bytes, data, size);
    DWORD style, exStyle;
    // Extended templates hold the style at 12 and the extended style at 8; classic ones hold them
    // at 0 and 4.
    std::memcpy(&style, bytes + StyleOffset(info.extended), 4);
    std::memcpy(&exStyle, bytes + ExStyleOffset(info.extended), 4);
    // The page loses its frame, caption and popup nature. WS_VISIBLE is cleared, so the page is
    // created hidden and only Show makes it visible.
    style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED | DS_MODALFRAME |
               DS_CENTER | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    // DS_CONTROL together with WS_EX_CONTROLPARENT lets the sheet's dialog navigation step into
    // the page's controls.
    style |= WS_CHILD | DS_CONTROL | WS_CLIPSIBLINGS;
    exStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_APPWINDOW);
    exStyle |= WS_EX_CONTROLPARENT;
    std::memcpy(bytes + StyleOffset(info.extended), &style, 4);
    std::memcpy(bytes + ExStyleOffset(info.extended), &exStyle, 4);
    // The page's dialog procedure receives in WM_INITDIALOG a pointer to the sheet's copy of the
    // PROPSHEETPAGEW, not the caller's record.
    HWND window = CreateDialogIndirectParamW(psp->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(bytes), sheet.window,
                                             psp->pfnDlgProc, reinterpret_cast<LPARAM>(psp));
    // The template is only read during creation, so the block can go as soon as the call returns.
    GlobalFree(block);
    if (!window)
        return false;
    page = FindPage(handle);  // the page's own initialisation may have removed it
    if (!page) {
        DestroyWindow(window);
        return false;
    }
    page->window = window;
    // The page is placed over the page area at the top of the z-order, still hidden and not
    // activated.
    SetWindowPos(window, HWND_TOP, sheet.area.left, sheet.area.top, sheet.area.right - sheet.area.left,
                 sheet.area.bottom - sheet.area.top, SWP_NOACTIVATE);
    return true;
}

// Shows the page at the index when it accepts PSN_SETACTIVE; the page shown
// before is hidden.
bool Show(Sheet& sheet, int index)
{
    // An index out of range is refused without sending any notification.
    if (index < 0 || index >= sheet.Count())
        return false;
    HPROPSHEETPAGE handle = sheet.pages[static_cast<size_t>(index)];
    if (!MakePageWindow(sheet, handle))
        return false;
    std::shared_ptr<Page> page = FindPage(handle);
    // A page that answers -1 to PSN_SETACTIVE stays hidden, and the current page stays as it was.
    if (!page || NotifyPage(sheet, page->window, PSN_SETACTIVE) == -1)
        return false;
    // The page's PSN_SETACTIVE handler may have added or removed pages, so the index is looked up
    // again. It is -1 if the page itself was removed.
    index = sheet.IndexOf(handle);
    if (index < 0 || !IsWindow(page->window))
        return false;
    HWND previous = sheet.WindowAt(sheet.current);
    sheet.current = index;
    // TCM_SETCURSEL sends no TCN_SELCHANGING or TCN_SELCHANGE, so this does not come back into
    // SheetProc.
    SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    ShowWindow(page->window, SW_SHOWNA);
    // The old page is hidden only after the new one is visible. It is not hidden when the same
    // page is shown again.
    if (previous && previous != page->window)
        ShowWindow(previous, SW_HIDE);
    return true;
}

// Moves to the page at the index: the page shown may keep itself
// (PSN_KILLACTIVE), the new one may refuse.
bool ChangePage(Sheet& sheet, int index)
{
    if (index < 0 || index >= sheet.Count())
        return false;
    // Choosing the page already shown succeeds without any notification.
    if (index == sheet.current)
        return true;
    // The target is held by handle because the PSN_KILLACTIVE handler may add or remove pages. It
    // is found again afterwards, and Show refuses the -1 of a removed page.
    HPROPSHEETPAGE target = sheet.pages[static_cast<size_t>(index)];
    // A nonzero answer to PSN_KILLACTIVE keeps the current page.
    if (NotifyPage(sheet, sheet.WindowAt(sheet.current), PSN_KILLACTIVE))
        return false;
    return Show(sheet, sheet.IndexOf(target));
}

void End(Sheet& sheet, INT_PTR result)
{
    // Ending only sets the result. The modal loop in PropertySheetW tests `ended`, and the posted
    // WM_NULL wakes its GetMessageW so it sees the flag. PSM_GETRESULT and PSM_GETCURRENTPAGEHWND
    // read the same flag.
    sheet.ended = true;
    sheet.result = result;
    PostMessageW(sheet.window, WM_NULL, 0, 0);
}

// The page whose template has the id, -1 for none.
int IndexOfTemplate(const Sheet& sheet, LRESULT id)
{
    for (int i = 0; i < sheet.Count(); ++i) {
        std::shared_ptr<Page> page = FindPage(sheet.pages[static_cast<size_t>(i)]);
        const PROPSHEETPAGEW* psp = page ? page->Psp() : nullptr;
        // Only pages loaded from a resource with an integer id can match. For example, an answer
        // of 101 finds a page whose pszTemplate is MAKEINTRESOURCE(101), while a page built from
        // PSP_DLGINDIRECT never matches.
        if (psp && !(psp->dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(psp->pszTemplate) &&
            reinterpret_cast<ULONG_PTR>(psp->pszTemplate) == static_cast<ULONG_PTR>(id))
            return i;
    }
    return -1;
}

// Back and Next: the page may stay (-1) or name the page to go to.
void Step(Sheet& sheet, UINT code, int direction)
{
    // With no page shown, neither button does anything.
    if (sheet.current < 0)
        return;
    const LRESULT answer = NotifyPage(sheet, sheet.WindowAt(sheet.current), code);
    if (answer == -1)
        return;
    // An answer of 0 steps to the adjacent page: from page 2, Back goes to 1. Next on the last
    // page asks for index Count, which ChangePage refuses, so the sheet stays. Any other answer is
    // a template id, and one matching no page gives -1, which is refused.
    ChangePage(sheet, answer == 0 ? sheet.current + direction : IndexOfTemplate(sheet, answer));
}

void Finish(Sheet& sheet)
{
    // Only the current page is asked. A nonzero answer keeps the wizard open, and otherwise the
    // sheet ends with 1.
    if (NotifyPage(sheet, sheet.WindowAt(sheet.current), PSN_WIZFINISH))
        return;
    End(sheet, 1);
}

void Ok(Sheet& sheet)
{
    // Only the current page gets PSN_KILLACTIVE. A nonzero answer keeps the sheet open, and
    // otherwise the sheet ends with 1.
    if (NotifyPage(sheet, sheet.WindowAt(sheet.current), PSN_KILLACTIVE))
        return;
    End(sheet, 1);
}

void Cancel(Sheet& sheet)
{
    // Once the sheet has ended, a further Cancel or WM_CLOSE does nothing. A nonzero answer to
    // PSN_QUERYCANCEL keeps the sheet open.
    if (sheet.ended || NotifyPage(sheet, sheet.WindowAt(sheet.current), PSN_QUERYCANCEL))
        return;
    // WindowAt is null for a page never shown, so only pages that have a window receive PSN_RESET.
    for (size_t i = 0; i < sheet.pages.size(); ++i)
        NotifyPage(sheet, sheet.WindowAt(static_cast<int>(i)), PSN_RESET);
    End(sheet, 0);
}

void Press(Sheet& sheet, int button)
{
    // These are the PSBTN_ values of PSM_PRESSBUTTON, also used for the wizard's button clicks.
    // Any other value is ignored.
    switch (button) {
    case PSBTN_BACK:
        Step(sheet, PSN_WIZBACK, -1);
        break;
    case PSBTN_NEXT:
        Step(sheet, PSN_WIZNEXT, 1);
        break;
    case PSBTN_FINISH:
        Finish(sheet);
        break;
    case PSBTN_OK:
        Ok(sheet);
        break;
    case PSBTN_CANCEL:
        Cancel(sheet);
        break;
    default:
        break;
    }
}

void SetWizardButtons(Sheet& sheet, DWORD flags)
{
    HWND back = GetDlgItem(sheet.window, ID_WIZBACK);
    HWND next = GetDlgItem(sheet.window, ID_WIZNEXT);
    HWND finish = GetDlgItem(sheet.window, ID_WIZFINISH);
    // Next and Finish share one spot (see Lay), so exactly one of them is shown. Either finish
    // flag shows Finish, but it is enabled only with PSWIZB_FINISH. For example,
    // PSWIZB_BACK|PSWIZB_DISABLEDFINISH enables Back, shows a disabled Finish and hides Next. The
    // default button follows whichever is shown.
    const bool finishing = flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
    EnableWindow(back, (flags & PSWIZB_BACK) != 0);
    EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
    EnableWindow(finish, (flags & PSWIZB_FINISH) != 0);
    ShowWindow(finish, finishing ? SW_SHOWNA : SW_HIDE);
    ShowWindow(next, finishing ? SW_HIDE : SW_SHOWNA);
    SendMessageW(sheet.window, DM_SETDEFID, finishing ? ID_WIZFINISH : ID_WIZNEXT, 0);
}

// The sheet's own keys, then the dialog's.
bool SheetMessage(Sheet& sheet, MSG* msg)
{
    // A message for a window outside the sheet returns false, so the caller translates and
    // dispatches it.
    if (!msg || !(msg->hwnd == sheet.window || IsChild(sheet.window, msg->hwnd)))
        return false;
    // A negative GetKeyState means the key is down. Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and
    // Ctrl+PgUp cycle pages only in a non-wizard sheet of at least two pages.
    if (msg->message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0 && !sheet.Wizard() && sheet.Count() > 1) {
        int step = 0;
        if (msg->wParam == VK_TAB)
            step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
        else if (msg->wParam == VK_NEXT)
            step = 1;
        else if (msg->wParam == VK_PRIOR)
            step = -1;
        if (step) {
            const int count = sheet.Count();
            // Wraps around both ends: with 3 pages, step -1 from page 0 gives (0-1+3)%3 = 2, and
            // no current page counts as page 0. The key is consumed even when a page refuses the
            // change.
            ChangePage(sheet, ((sheet.current < 0 ? 0 : sheet.current) + step + count) % count);
            return true;
        }
    }
    return IsDialogMessageW(sheet.window, msg);
}

// Pixels of dialog units of the sheet's font.
SIZE Units(HWND window, int cx, int cy)
{
    RECT rect{0, 0, cx, cy};
    // MapDialogRect scales by the sheet's dialog font. Because the rect starts at 0,0, its right
    // and bottom are the size in pixels.
    MapDialogRect(window, &rect);
    return SIZE{rect.right, rect.bottom};
}

void PlaceButtons(HWND window, const std::vector<int>& ids, int right, int top, SIZE button, int gap)
{
    // Buttons are placed right to left from the last id. An id of 0 leaves no hole: with {IDOK,
    // IDCANCEL, 0}, Cancel takes the right edge and OK sits to its left. FALSE skips repainting
    // because the sheet is laid out before it is shown.
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        if (!*id)
            continue;
        MoveWindow(GetDlgItem(window, *id), right - button.cx, top, button.cx, button.cy, FALSE);
        right -= button.cx + gap;
    }
}

// Lays out the tab control (or a wizard's line), the page area and the
// buttons in the sheet's font, sizes the sheet to them and centres it.
void Lay(Sheet& sheet)
{
    HWND window = sheet.window;
    // pageCx and pageCy are in dialog units, taken from the largest page by MeasurePages.
    const SIZE page = Units(window, sheet.pageCx, sheet.pageCy);
    const SIZE margin = Units(window, 7, 7);
    const SIZE button = Units(window, 50, 14);
    const SIZE gap = Units(window, 4, 4);
    int width, height;
    if (!sheet.Wizard()) {
        RECT tab{0, 0, page.cx, page.cy};
        // TRUE grows the page-sized display rect to the whole tab control. The offset then puts
        // the control's top-left corner at the margin.
        SendMessageW(sheet.tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
        OffsetRect(&tab, margin.cx - tab.left, margin.cy - tab.top);
        MoveWindow(sheet.tab, tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top, FALSE);
        sheet.area = tab;
        // FALSE shrinks the control's rect back to its display area, in the same client
        // coordinates, which is where the pages are placed.
        SendMessageW(sheet.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&sheet.area));
        const int top = tab.bottom + margin.cy;
        PlaceButtons(window, {IDOK, IDCANCEL, (sheet.flags & PSH_NOAPPLYNOW) ? 0 : ID_APPLY_NOW}, tab.right, top,
                     button, gap.cx);
        width = tab.right + margin.cx;
        height = top + button.cy + margin.cy;
    } else {
        sheet.area = RECT{margin.cx, margin.cy, margin.cx + page.cx, margin.cy + page.cy};
        // A wizard's tab control has no WS_VISIBLE; it is only moved over the page area.
        MoveWindow(sheet.tab, sheet.area.left, sheet.area.top, page.cx, page.cy, FALSE);
        sheet.lineTop = sheet.area.bottom + margin.cy;
        // The etched line is 2 pixels tall, and the buttons start one margin below it.
        const int top = sheet.lineTop + 2 + margin.cy;
        width = sheet.area.right + margin.cx;
        // Back and Next touch each other. Finish overlaps Next's spot, and Cancel sits one margin
        // to their right at the right margin.
        PlaceButtons(window, {ID_WIZBACK, ID_WIZNEXT}, width - margin.cx - button.cx - margin.cx, top, button, 0);
        MoveWindow(GetDlgItem(window, ID_WIZFINISH), width - 2 * margin.cx - 2 * button.cx, top, button.cx, button.cy,
                   FALSE);
        PlaceButtons(window, {IDCANCEL}, width - margin.cx, top, button, 0);
        height = top + button.cy + margin.cy;
    }
    // The sheet grows by what its client area lacks, so that the frame it
    // has now (a window skin may have given it other borders than the
    // system's) stays around the layout.
    RECT outer{}, inner{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    int frameWidth = width + (outer.right - outer.left) - inner.right;
    int frameHeight = height + (outer.bottom - outer.top) - inner.bottom;
    // A client area with no size gives no measure of the frame, so the frame is computed from the
    // window's styles instead.
    if (inner.right <= 0 || inner.bottom <= 0) {
        RECT frame{0, 0, width, height};
        AdjustWindowRectEx(&frame, StyleOf(window), FALSE, static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
        frameWidth = frame.right - frame.left;
        frameHeight = frame.bottom - frame.top;
    }
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - frameWidth) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - frameHeight) / 2, frameWidth, frameHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void InsertTab(Sheet& sheet, int index, HPROPSHEETPAGE handle)
{
    std::shared_ptr<Page> page = FindPage(handle);
    // A missing page still gets a tab with an empty caption, so tab indices stay equal to indices
    // in `pages`.
    std::wstring caption = page ? PageCaption(*page->Psp()) : std::wstring();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(sheet.tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void Initialise(Sheet& sheet)
{
    HWND window = sheet.window;
    // The record lives in the Sheet, so the pointer stored at DWLP_USER stays valid until
    // WM_DESTROY's Forget releases the sheet.
    sheet.record = PropertySheetRecord{window, nullptr, sheet.flags};
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet.record));
    // kTabId is the tab control's id in SheetTemplate's output.
    sheet.tab = GetDlgItem(window, kTabId);
    for (int i = 0; i < sheet.Count(); ++i)
        InsertTab(sheet, i, sheet.pages[static_cast<size_t>(i)]);
    // Layout has to come before any page is shown, because MakePageWindow places pages at
    // sheet.area.
    Lay(sheet);
    if (sheet.Wizard())
        SetWizardButtons(sheet, PSWIZB_BACK | PSWIZB_NEXT);
    else
        SendMessageW(window, DM_SETDEFID, IDOK, 0);
    // The start page, or the first that will show.
    if (!Show(sheet, std::clamp(sheet.start, 0, std::max(sheet.Count() - 1, 0)))) {
        // Each page is tried in turn until one shows or a page's handler ends the sheet. For
        // example, a start of 7 with 3 pages is clamped to 2, and a sheet with no pages tries
        // nothing.
        for (int i = 0; i < sheet.Count() && sheet.current < 0 && !sheet.ended; ++i)
            Show(sheet, i);
    }
    HWND page = sheet.WindowAt(sheet.current);
    HWND focus = page ? GetNextDlgTabItem(page, nullptr, FALSE) : nullptr;
    // When the page offers no tab stop of its own, the focus goes to Next in a wizard or to the
    // tab control.
    if (!focus || !IsChild(page, focus))
        focus = sheet.Wizard() ? GetDlgItem(window, ID_WIZNEXT) : sheet.tab;
    SetFocus(focus);
}

INT_PTR Answer(HWND window, LRESULT value)
{
    // When a dialog procedure returns TRUE, the sender receives DWLP_MSGRESULT. A bool passed here
    // arrives as 0 or 1.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, value);
    return TRUE;
}

int Target(const Sheet& sheet, WPARAM index, LPARAM page)
{
    // A nonzero lParam names the page by handle and overrides the index in wParam. A handle that
    // is not in the sheet gives -1, which callers refuse.
    return page ? sheet.IndexOf(reinterpret_cast<HPROPSHEETPAGE>(page)) : static_cast<int>(index);
}

bool AddPage(Sheet& sheet, HPROPSHEETPAGE handle)
{
    std::shared_ptr<Page> page = FindPage(handle);
    // A page already held by a sheet is refused, so a handle is never in two sheets, and
    // DestroyPropertySheetPage then refuses it. The new page is appended at the end, and its
    // window is made on first show.
    if (!page || page->owned)
        return false;
    page->owned = true;
    sheet.pages.push_back(handle);
    InsertTab(sheet, sheet.Count() - 1, handle);
    return true;
}

bool RemovePage(Sheet& sheet, int index)
{
    if (index < 0 || index >= sheet.Count())
        return false;
    HPROPSHEETPAGE handle = sheet.pages[static_cast<size_t>(index)];
    const bool wasCurrent = index == sheet.current;
    // The page leaves the list before Show runs, so it cannot be picked again.
    sheet.pages.erase(sheet.pages.begin() + index);
    SendMessageW(sheet.tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    // Pages after the removed one shift down: with the current page at 3, removing 1 makes it 2.
    if (sheet.current > index)
        --sheet.current;
    if (wasCurrent) {
        // The page after it shows, or the one before when it was the last.
        sheet.current = -1;
        if (sheet.Count() > 0)
            Show(sheet, std::min(index, sheet.Count() - 1));
    }
    // The handle is invalid after this.
    std::shared_ptr<Page> page = Pages().Remove(handle, kPageKind);
    if (page && page->window && IsWindow(page->window))
        DestroyWindow(page->window);
    return true;
}

void PaintLine(const Sheet& sheet, HDC dc)
{
    // lineTop stays -1 unless Lay took the wizard branch.
    if (sheet.lineTop < 0)
        return;
    RECT client;
    GetClientRect(sheet.window, &client);
    // The line keeps the same margin on both sides of the client area.
    RECT line{sheet.area.left, sheet.lineTop, client.right - sheet.area.left, sheet.lineTop + 2};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
}

INT_PTR CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Sheet> sheet;
    // lParam carries the Sheet* from PropertySheetW. shared_from_this works because that sheet was
    // made by make_shared. Messages that arrive before WM_INITDIALOG find no sheet and fall to the
    // dialog manager's defaults.
    if (message == WM_INITDIALOG && lParam) {
        sheet = reinterpret_cast<Sheet*>(lParam)->shared_from_this();
        sheet->window = window;
        std::lock_guard<std::mutex> guard(g_sheetsLock);
        Sheets()[window] = sheet;
    } else {
        sheet = FindSheet(window);
    }
    if (!sheet)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        Initialise(*sheet);
        return FALSE;  // the focus is set
    case WM_PAINT:
        // Only a wizard paints its own line.
        if (!sheet->Wizard())
            return FALSE;
        PaintMessage(window, message, wParam, lParam, [&](HDC dc) { PaintLine(*sheet, dc); });
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            // A wizard has no OK button, so an IDOK click there is ignored.
            if (!sheet->Wizard())
                Ok(*sheet);
            return TRUE;
        case IDCANCEL:
            Cancel(*sheet);
            return TRUE;
        case ID_WIZBACK:
            Press(*sheet, PSBTN_BACK);
            return TRUE;
        case ID_WIZNEXT:
            Press(*sheet, PSBTN_NEXT);
            return TRUE;
        case ID_WIZFINISH:
            Press(*sheet, PSBTN_FINISH);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        // The close box cancels just as the Cancel button does. Cancel only marks the sheet as
        // ended; it destroys no window.
        Cancel(*sheet);
        return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->hwndFrom != sheet->tab)
            return FALSE;
        // A TRUE answer to TCN_SELCHANGING stops the tab control from changing the selection.
        if (header->code == TCN_SELCHANGING)
            return Answer(window, NotifyPage(*sheet, sheet->WindowAt(sheet->current), PSN_KILLACTIVE) ? TRUE : FALSE);
        if (header->code == TCN_SELCHANGE) {
            const int wanted = static_cast<int>(SendMessageW(sheet->tab, TCM_GETCURSEL, 0, 0));
            // If the new page refuses, the tab selection is put back on the page still shown.
            if (!Show(*sheet, wanted))
                SendMessageW(sheet->tab, TCM_SETCURSEL, static_cast<WPARAM>(sheet->current), 0);
            return Answer(window, 0);
        }
        return FALSE;
    }
    case WM_DESTROY:
        Forget(window);
        // A modal loop waiting for its next message wakes to see the sheet gone.
        PostMessageW(nullptr, WM_NULL, 0, 0);
        return FALSE;
    case PSM_SETCURSEL:
        return Answer(window, ChangePage(*sheet, Target(*sheet, wParam, lParam)));
    case PSM_REMOVEPAGE:
        return Answer(window, RemovePage(*sheet, Target(*sheet, wParam, lParam)));
    case PSM_ADDPAGE:
        return Answer(window, AddPage(*sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam)));
    case PSM_SETWIZBUTTONS:
        if (sheet->Wizard())
            SetWizardButtons(*sheet, static_cast<DWORD>(lParam));
        return Answer(window, 0);
    case PSM_PRESSBUTTON:
        Press(*sheet, static_cast<int>(wParam));
        return Answer(window, 0);
    case PSM_GETTABCONTROL:
        return Answer(window, reinterpret_cast<LRESULT>(sheet->tab));
    case PSM_ISDIALOGMESSAGE:
        return Answer(window, SheetMessage(*sheet, reinterpret_cast<MSG*>(lParam)));
    case PSM_GETCURRENTPAGEHWND:
        // Once the sheet has ended, this reports no page.
        return Answer(window, sheet->ended ? 0 : reinterpret_cast<LRESULT>(sheet->WindowAt(sheet->current)));
    case PSM_SETTITLEW:
        SetWindowTextW(window, TextOrString(sheet->instance, reinterpret_cast<LPCWSTR>(lParam)).c_str());
        return Answer(window, 0);
    case PSM_GETRESULT:
        // The result is -1 until the sheet has ended.
        return Answer(window, sheet->ended ? sheet->result : -1);
    default:
        return FALSE;
    }
}

// Takes the header's pages; false (the pages taken so far freed) for a bad one.
bool TakePages(Sheet& sheet, const PROPSHEETHEADERW& header)
{
    // With PSH_PROPSHEETPAGE, ppsp points to a run of records, each dwSize bytes long. Otherwise
    // the same header field holds an array of handles in phpage.
    const BYTE* record = reinterpret_cast<const BYTE*>(header.ppsp);
    for (UINT i = 0; i < header.nPages; ++i) {
        HPROPSHEETPAGE handle = nullptr;
        if (header.dwFlags & PSH_PROPSHEETPAGE) {
            auto* psp = reinterpret_cast<LPCPROPSHEETPAGEW>(record);
            handle = CreatePropertySheetPageW(psp);
            if (handle)
                record += psp->dwSize;
        } else {
            handle = header.phpage[i];
        }
        std::shared_ptr<Page> page = handle ? FindPage(handle) : nullptr;
        // A bad handle, or one used twice, fails the whole call. Every page taken so far is freed,
        // including handles the caller passed in.
        if (!page || page->owned) {
            FreePages(sheet);
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        page->owned = true;
        sheet.pages.push_back(handle);
    }
    return true;
}

}  // namespace

}  // namespace tessel::platform::comctl::propsheet

using namespace tessel::platform::comctl::propsheet;

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW psp)
{
    // A record shorter than PROPSHEETPAGEW or larger than 64 KiB is refused.
    if (!psp || psp->dwSize < sizeof(PROPSHEETPAGEW) || psp->dwSize > kLargestPageRecord) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto page = std::make_shared<Page>();
    auto* bytes = reinterpret_cast<const BYTE*>(psp);
    // The whole record is copied, including any bytes past the structure. The page's dialog
    // procedure can reach those bytes through the copy it receives in WM_INITDIALOG.
    page->record.assign(bytes, bytes + psp->dwSize);
    return static_cast<HPROPSHEETPAGE>(Pages().Add(std::move(page), kPageKind));
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE handle)
{
    std::shared_ptr<Page> page = FindPage(handle);
    if (!page)
        return FALSE;
    // A page held by a sheet is refused; it goes only with its sheet or through PSM_REMOVEPAGE.
    if (page->owned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Pages().Remove(handle, kPageKind);
    if (page->window && IsWindow(page->window))
        DestroyWindow(page->window);
    return TRUE;
}

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header)
{
    const bool modeless = header && (header->dwFlags & PSH_MODELESS);
    // A failed modeless call returns 0, the null window. A failed modal call returns -1.
    const INT_PTR failure = modeless ? 0 : -1;
    if (!header || header->dwSize < sizeof(PROPSHEETHEADERW) || (header->nPages && !header->ppsp)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return failure;
    }
    auto sheet = std::make_shared<Sheet>();
    sheet->flags = header->dwFlags;
    sheet->instance = header->hInstance;
    sheet->caption = TextOrString(header->hInstance, header->pszCaption);
    sheet->start = static_cast<int>(header->nStartPage);
    if (!TakePages(*sheet, *header))
        return failure;
    // The sheet's template is sized from the pages, so they are measured first.
    MeasurePages(*sheet);
    HGLOBAL block = SheetTemplate(*sheet);
    if (!block) {
        FreePages(*sheet);
        return failure;
    }
    // The owner is the top-level window of hwndParent.
    HWND owner = header->hwndParent ? GetAncestor(header->hwndParent, GA_ROOT) : nullptr;
    HWND window = CreateDialogIndirectParamW(header->hInstance, static_cast<LPCDLGTEMPLATEW>(block), owner, SheetProc,
                                             reinterpret_cast<LPARAM>(sheet.get()));
    GlobalFree(block);
    if (!window) {
        FreePages(*sheet);
        return failure;
    }
    // A modeless sheet stays alive through its entry in Sheets until its window is destroyed.
    if (modeless) {
        ShowWindow(window, SW_SHOW);
        return reinterpret_cast<INT_PTR>(window);
    }
    // The owner is disabled only if it was enabled, so that re-enabling it afterwards does not
    // enable an owner the caller had disabled.
    const bool disable = owner && IsWindowEnabled(owner);
    if (disable)
        EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    MSG msg;
    while (!sheet->ended && IsWindow(window)) {
        // GetMessageW returns 0 for WM_QUIT and -1 on error. Either way the loop stops, and the
        // posted quit message lets the caller's own loop quit too.
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            // WM_QUIT ends the sheet and goes on to the loop outside.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (SheetMessage(*sheet, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The owner is re-enabled before the sheet's window goes, so activation can return to it.
    if (disable && IsWindow(owner))
        EnableWindow(owner, TRUE);
    // A sheet that ended gives its result. One whose window vanished, or that stopped on WM_QUIT,
    // gives 0.
    const INT_PTR result = sheet->ended ? sheet->result : 0;
    // WM_DESTROY runs Forget, which frees the pages and their windows.
    if (IsWindow(window))
        DestroyWindow(window);
    return result;
}
