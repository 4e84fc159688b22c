/*
 * Lays out and draws page headers and footers of three text columns, keeps print margins in the
 * active locale's measurement system, and supplies the printing-progress dialog, its abort
 * procedure, the default printer's name and a menu that inserts field codes into an edit. A header
 * or footer block keeps a format string; ExpandFieldCodes replaces its page codes, splits it at
 * "&b" into left, centre and right columns, then fills in dates, times and the window title.
 * Layout then sizes the columns with FitColumns, shrinks the page rectangle by the band and draws.
 * CSKPrintOptions owns one header and one footer block, each pointing back to it for the locale.
 * The progress dialog and PrintAbortProc share the process-wide abort flag from SKPrintState.
 */
#include "app/skin/resource/SKPrinting.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/resource/SKResourceManager.h"
#include "win/clock.h"
#include "win/globalmem.h"
#include "win/locale.h"
#include "win/winmsg.h"

namespace {

// The field codes and the commands of menu 9977.
struct SKFieldCode {
    UINT command;
    LPCWSTR code;
};
// Maps each menu command to the text ShowFieldCodeMenu inserts; the "\\n" entry inserts a
// backslash and an n, which ExpandFieldCodes later turns into a real line break.
constexpr SKFieldCode kFieldCodes[] = {{101, L"&d"}, {102, L"&D"}, {103, L"&t"}, {104, L"&T"}, {105, L"&p"},
                                       {106, L"&P"}, {108, L"&b"}, {109, L"&w"}, {110, L"&&"}, {111, L"\\n"}};
constexpr UINT kFieldCodeMenu = 9977;
// Starting height of the measuring rectangle; with DT_CALCRECT the call replaces its bottom with
// the wrapped text's height and leaves the width.
constexpr int kMeasureHeight = 32000;

// A text made only of whitespace counts as absent, so FitSingleColumn treats "   " like an empty
// column.
bool PresentText(const CString& text)
{
    CString trimmed(text);
    trimmed.TrimLeft();
    return !trimmed.IsEmpty();
}

// The text's height drawn with word breaks in a column of that width.
int MeasuredHeight(CDC* dc, const CString& text, int width, UINT align)
{
    // Empty text or a column without width has no height, and DrawText is not asked to wrap into
    // zero width.
    if (text.IsEmpty() || width <= 0)
        return 0;
    CRect rect(0, 0, width, kMeasureHeight);
    dc->DrawText(text, &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | align);
    return rect.Height();
}

// Ceiling division giving the lines a single-line extent needs in a column, e.g. extent 250 in
// width 100 gives (250 + 99) / 100 = 3; width must be positive.
int LinesFor(int extent, int width)
{
    return (extent + width - 1) / width;
}

}  // namespace

CString CSKPrinterInfo::GetPrinterName(int kind)
{
    CWinApp* app = AfxGetApp();
    CPrinterDefaults defaults;
    // A kind outside 0..2, no application or no default printer gives an empty name.
    if (kind < 0 || kind > 2 || !app || !app->GetPrinterDeviceDefaults(&defaults) || !defaults.hDevNames)
        return CString();
    CString name;
    if (const auto* names = static_cast<const DEVNAMES*>(::GlobalLock(defaults.hDevNames))) {
        const WORD offset = kind == 0 ? names->wDriverOffset : kind == 1 ? names->wDeviceOffset : names->wOutputOffset;
        // DEVNAMES offsets count characters, so adding one to a wide-character pointer at the
        // block's start reaches the string; offset 8 lands 16 bytes in.
        name = reinterpret_cast<LPCWSTR>(names) + offset;
        ::GlobalUnlock(defaults.hDevNames);
    }
    return name;
}

// ---------------------------------------------------------------------------

CSKPrintPageHeaderFooter::CSKPrintPageHeaderFooter(CSKPrintOptions* options, BOOL header)
    : m_bHeader(header), m_pOptions(options)
{
    Reset();
}

// Restores the icon-title font, black text and empty format and columns; m_bHeader and m_pOptions
// keep their values.
void CSKPrintPageHeaderFooter::Reset()
{
    CSKDrawHelpers::GetIconLogFont(&m_font);
    m_crText = 0;
    m_strFormat.Empty();
    m_strLeft.Empty();
    m_strCentre.Empty();
    m_strRight.Empty();
}

// Copies font, colour, format and columns but not m_bHeader or m_pOptions, so a footer taking a
// header's settings stays a footer bound to its own options; null is ignored.
void CSKPrintPageHeaderFooter::CopyFrom(const CSKPrintPageHeaderFooter* other)
{
    if (!other)
        return;
    m_font = other->m_font;
    m_crText = other->m_crText;
    m_strFormat = other->m_strFormat;
    m_strLeft = other->m_strLeft;
    m_strCentre = other->m_strCentre;
    m_strRight = other->m_strRight;
}

// Looks at the expanded columns, so it reflects the last SplitColumns, not m_strFormat.
BOOL CSKPrintPageHeaderFooter::HasNoText() const
{
    return m_strLeft.IsEmpty() && m_strCentre.IsEmpty() && m_strRight.IsEmpty();
}

// Splits at the first two "&b" markers: "A&bB&bC" gives left A, centre B, right C; with one marker
// the rest is the centre, with none the whole text is left, and later markers stay in the right
// column.
void CSKPrintPageHeaderFooter::SplitColumns(const CString& text)
{
    m_strLeft.Empty();
    m_strCentre.Empty();
    m_strRight.Empty();
    const int first = text.Find(L"&b");
    if (first < 0) {
        m_strLeft = text;
        return;
    }
    m_strLeft = text.Left(first);
    const CString rest = text.Mid(first + 2);
    const int second = rest.Find(L"&b");
    if (second < 0) {
        m_strCentre = rest;
        return;
    }
    m_strCentre = rest.Left(second);
    m_strRight = rest.Mid(second + 2);
}

// One GetLocalTime reading serves all four codes, so date and time agree; each result goes into a
// zero-initialised buffer of 200 characters.
void CSKPrintPageHeaderFooter::ExpandDateTimeCodes(CString& text, LCID locale)
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    WCHAR shortDate[200] = {}, longDate[200] = {}, time[200] = {}, time24[200] = {};
    ::GetDateFormatW(locale, DATE_SHORTDATE, &now, nullptr, shortDate, 200);
    ::GetDateFormatW(locale, DATE_LONGDATE, &now, nullptr, longDate, 200);
    ::GetTimeFormatW(locale, 0, &now, nullptr, time, 200);
    ::GetTimeFormatW(locale, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, &now, nullptr, time24, 200);
    text.Replace(L"&d", shortDate);
    text.Replace(L"&D", longDate);
    text.Replace(L"&t", time);
    text.Replace(L"&T", time24);
}

// Works on a copy of m_strFormat, so the format can be expanded again for every page.
void CSKPrintPageHeaderFooter::ExpandFieldCodes(CPrintInfo* info, LPCWSTR windowTitle)
{
    if (m_strFormat.IsEmpty() || !info)
        return;
    const LCID locale = m_pOptions ? m_pOptions->GetActiveLocale() : 1024;
    CString text(m_strFormat);
    // An escaped "&&" becomes \x01 first so its second '&' cannot start a code: "&&p" would
    // otherwise become "&" plus the page number; it turns back into one '&' at the end.
    text.Replace(L"&&", L"\x01");
    CString page, last(L"*");
    page.Format(L"%u", info->m_nCurPage);
    // When GetMaxPage is 0xFFFF, &P shows "*" instead of a number.
    if (info->GetMaxPage() != 0xFFFF)
        last.Format(L"%u", info->GetMaxPage());
    text.Replace(L"&p", page);
    text.Replace(L"&P", last);
    // The two characters backslash and n become a real line break, which the word-breaking
    // DrawText in Layout honours.
    text.Replace(L"\\n", L"\n");
    // Splitting after the page codes but before date, time and title keeps a "&b" inside a window
    // title or formatted date from starting a new column.
    SplitColumns(text);
    for (CString* column : {&m_strLeft, &m_strCentre, &m_strRight}) {
        ExpandDateTimeCodes(*column, locale);
        if (windowTitle)
            column->Replace(L"&w", windowTitle);
        // Restoring '&' last keeps "&&w" printing as "&w" instead of the window title.
        column->Replace(L"\x01", L"&");
    }
}

int CSKPrintPageHeaderFooter::FitSingleColumn(CDC* dc, int width, const CString& left, const CString& centre,
                                              const CString& right, CSize& leftColumn, CSize& centreColumn,
                                              CSize& rightColumn)
{
    // Zeroing all three sizes first gives unused columns width 0, so Layout's rectangles for them
    // are empty.
    leftColumn = centreColumn = rightColumn = CSize(0, 0);
    const bool hasLeft = PresentText(left), hasCentre = PresentText(centre), hasRight = PresentText(right);
    if (int(hasLeft) + int(hasCentre) + int(hasRight) != 1)
        return -1;
    if (hasLeft) {
        leftColumn = CSize(width, MeasuredHeight(dc, left, width, DT_LEFT));
        return leftColumn.cy;
    }
    if (hasCentre) {
        centreColumn = CSize(width, MeasuredHeight(dc, centre, width, DT_CENTER));
        return centreColumn.cy;
    }
    rightColumn = CSize(width, MeasuredHeight(dc, right, width, DT_RIGHT));
    return rightColumn.cy;
}

// Searches column widths in steps of 15, each at least a ninth of the width and the left at most
// half; it keeps the split whose tallest column needs the fewest lines, ties going to the split
// nearest three equal thirds, then measures each column's real wrapped height at its chosen width.
int CSKPrintPageHeaderFooter::FitColumns(CDC* dc, int width, const CString& left, const CString& centre,
                                         const CString& right, CSize& leftColumn, CSize& centreColumn,
                                         CSize& rightColumn)
{
    const int single = FitSingleColumn(dc, width, left, centre, right, leftColumn, centreColumn, rightColumn);
    if (single >= 0)
        return single;
    // Extents are single-line widths, so the line counts from LinesFor estimate the wrapping; the
    // final heights come from MeasuredHeight.
    int extentLeft = left.IsEmpty() ? 0 : dc->GetTextExtent(left).cx;
    int extentCentre = centre.IsEmpty() ? 0 : dc->GetTextExtent(centre).cx;
    int extentRight = right.IsEmpty() ? 0 : dc->GetTextExtent(right).cx;
    // Zero width or three empty texts give a band of height 0, with the sizes left zero by
    // FitSingleColumn.
    if (width <= 0 || (extentLeft == 0 && extentCentre == 0 && extentRight == 0))
        return 0;
    // Raising each extent to 1 keeps an empty column at one line in the comparison.
    extentLeft = std::max(extentLeft, 1);
    extentCentre = std::max(extentCentre, 1);
    extentRight = std::max(extentRight, 1);
    // With width 900: smallest is 100 and third 300; xl runs 100, 115, ... up to 350, xc from 100
    // up to 800 - xl, and xr takes the rest.
    const int smallest = width / 9;
    int bestLeft = 1, bestCentre = 1, bestRight = 1;
    int bestLines = INT_MAX, bestSpread = INT_MAX;
    const int third = width / 3;
    // A width under 9 makes smallest 0; this condition skips the search, which would divide by a
    // zero width, and every column keeps width 1.
    for (int xl = smallest; smallest > 0 && xl <= width / 2 - smallest; xl += 15) {
        const int linesLeft = LinesFor(extentLeft, xl);
        for (int xc = smallest; xc <= width - smallest - xl; xc += 15) {
            const int linesCentre = LinesFor(extentCentre, xc);
            // A centre needing more lines than the best cannot win, but wider centres later in
            // this loop may, so the loop continues.
            if (linesCentre > bestLines)
                continue;
            const int xr = width - xl - xc;
            const int linesRight = LinesFor(extentRight, xr);
            // xr shrinks as xc grows, so once the right column needs more lines than the best,
            // every wider centre is worse too and the loop ends.
            if (linesRight > bestLines)
                break;
            const int lines = std::max({linesLeft, linesCentre, linesRight});
            // Widths 300/300/300 in 900 give spread 0; 100/400/400 give 200 + 100 + 100 = 400.
            const int spread = std::abs(third - xl) + std::abs(third - xc) + std::abs(third - xr);
            if (lines < bestLines || (lines == bestLines && spread < bestSpread)) {
                bestLines = lines;
                bestSpread = spread;
                bestLeft = xl;
                bestCentre = xc;
                bestRight = xr;
            }
        }
    }
    leftColumn = CSize(bestLeft, MeasuredHeight(dc, left, bestLeft, DT_LEFT));
    centreColumn = CSize(bestCentre, MeasuredHeight(dc, centre, bestCentre, DT_CENTER));
    rightColumn = CSize(bestRight, MeasuredHeight(dc, right, bestRight, DT_RIGHT));
    return std::max({leftColumn.cy, centreColumn.cy, rightColumn.cy});
}

void CSKPrintPageHeaderFooter::Layout(CDC* dc, CRect& rect, BOOL measureOnly)
{
    if (!dc)
        return;
    // Measuring and drawing both happen while fontDc lives, with the font built from m_font, so
    // the measured heights match the drawn text.
    CFont font;
    font.CreateFontIndirect(&m_font);
    CSKFontDC fontDc(dc, &font, m_crText);
    CSize left, centre, right;
    const int height = FitColumns(dc, rect.Width(), m_strLeft, m_strCentre, m_strRight, left, centre, right);
    // A header band grows down from rect.top and a footer up from rect.bottom, adding 3 units
    // beyond the text: top 100 and height 40 give bottom 143; an empty band has zero height.
    if (m_bHeader)
        rect.bottom = height ? rect.top + height + 3 : rect.top;
    else
        rect.top = height ? rect.bottom - height - 3 : rect.bottom;
    if (measureOnly)
        return;
    // A transparent background keeps the text from painting over the page; the old mode is
    // restored after drawing.
    const int mode = dc->SetBkMode(TRANSPARENT);
    // Left and centre sit side by side from the left edge while the right column is anchored to
    // the right edge; when only the right text is present its width is the whole band.
    CRect leftRect(rect.left, rect.top, rect.left + left.cx, rect.bottom);
    CRect centreRect(leftRect.right, rect.top, leftRect.right + centre.cx, rect.bottom);
    CRect rightRect(rect.right - right.cx, rect.top, rect.right, rect.bottom);
    dc->DrawText(m_strLeft, &leftRect, DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
    dc->DrawText(m_strCentre, &centreRect, DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
    dc->DrawText(m_strRight, &rightRect, DT_WORDBREAK | DT_NOPREFIX | DT_RIGHT);
    dc->SetBkMode(mode);
}

// ---------------------------------------------------------------------------

CSKPrintOptions::CSKPrintOptions()
    : m_pHeader(new CSKPrintPageHeaderFooter(this, TRUE)), m_pFooter(new CSKPrintPageHeaderFooter(this, FALSE))
{
    SetDefaultMargins();
}

// Drops the reference each block was created with, through CCmdTarget's count rather than delete.
CSKPrintOptions::~CSKPrintOptions()
{
    m_pHeader->InternalRelease();
    m_pFooter->InternalRelease();
}

void CSKPrintOptions::SetDefaultMargins()
{
    // 500 thousandths of an inch or 1000 hundredths of a millimetre, that is half an inch or 10
    // mm.
    const int margin = IsMarginsInInches() ? 500 : 1000;
    m_rcMargins.SetRect(margin, margin, margin, margin);
}

BOOL CSKPrintOptions::IsMarginsInInches()
{
    WCHAR measure[4] = {};
    ::GetLocaleInfoW(GetActiveLocale(), LOCALE_IMEASURE, measure, 4);
    // LOCALE_IMEASURE gives "0" for metric and "1" for U.S. units; any nonzero number counts as
    // inches, and an empty or unreadable value reads as 0, metric.
    return std::wcstol(measure, nullptr, 10) != 0;
}

CRect CSKPrintOptions::MarginsInHimetric()
{
    if (!IsMarginsInInches())
        return m_rcMargins;
    // Thousandths of an inch times 254 / 100 give hundredths of a millimetre: 500 becomes 1270,
    // i.e. 12.7 mm.
    return CRect(m_rcMargins.left * 254 / 100, m_rcMargins.top * 254 / 100, m_rcMargins.right * 254 / 100,
                 m_rcMargins.bottom * 254 / 100);
}

// The result holds four margins rather than a rectangle: each side's margin, converted by
// HIMETRICtoLP under the DC's mapping mode; a null DC gives zero margins.
CRect CSKPrintOptions::MarginsInLogicalUnits(CDC* dc)
{
    if (!dc)
        return CRect(0, 0, 0, 0);
    const CRect himetric = MarginsInHimetric();
    CPoint topLeft = himetric.TopLeft(), bottomRight = himetric.BottomRight();
    dc->HIMETRICtoLP(&topLeft);
    dc->HIMETRICtoLP(&bottomRight);
    return CRect(topLeft, bottomRight);
}

void CSKPrintOptions::CopyFrom(const CSKPrintOptions* other)
{
    if (!other)
        return;
    // Copies margins, both flags and the blocks' contents; the blocks themselves stay this
    // object's own, still pointing back here.
    m_rcMargins = other->m_rcMargins;
    m_bOption1 = other->m_bOption1;
    m_bOption2 = other->m_bOption2;
    m_pHeader->CopyFrom(other->m_pHeader);
    m_pFooter->CopyFrom(other->m_pFooter);
}

// ---------------------------------------------------------------------------

SK_PRINT_STATE* SKPrintState()
{
    // One function-local static per process, made on the first call.
    static SK_PRINT_STATE state;
    return &state;
}

CSKPrintingDialog::CSKPrintingDialog(CWnd* parent)
{
    Create(IDD, parent);
    // Each new dialog clears the flag, so an abort from an earlier print job does not cancel this
    // one.
    SKPrintState()->m_bUserAbort = FALSE;
}

BOOL CSKPrintingDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    return TRUE;
}

void CSKPrintingDialog::OnCancel()
{
    // The flag is set before the dialog closes, so the next PrintAbortProc call sees it.
    SKPrintState()->m_bUserAbort = TRUE;
    CDialog::OnCancel();
}

// Dispatches pending messages so the progress dialog's Cancel can be pressed while printing; it
// returns FALSE to stop the job when the user aborted, there is no thread or PumpMessage reports
// WM_QUIT.
BOOL CALLBACK PrintAbortProc(HDC, int)
{
    SK_PRINT_STATE* state = SKPrintState();
    CWinThread* thread = AfxGetThread();
    MSG msg;
    // The flag is checked again before each message, so a Cancel handled inside the loop stops
    // pumping at once.
    while (!state->m_bUserAbort && ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!thread || !thread->PumpMessage())
            return FALSE;
    }
    return !state->m_bUserAbort;
}

// A top-level window with a title gives its own title; a child, or an untitled window, gives its
// top-level parent's title when that has one, else its own text.
CString GetWindowCaption(CWnd* window)
{
    CString text;
    if (!window || !window->m_hWnd)
        return text;
    window->GetWindowText(text);
    const bool frame = (window->GetStyle() & WS_CHILD) == 0;
    if (!text.IsEmpty() && frame)
        return text;
    if (CWnd* top = window->GetTopLevelParent(); top && top != window) {
        CString parentText;
        top->GetWindowText(parentText);
        if (!parentText.IsEmpty())
            return parentText;
    }
    return text;
}

void ShowFieldCodeMenu(CWnd* owner, CEdit* edit, CWnd* anchor)
{
    if (!owner || !edit || !anchor)
        return;
    CMenu menu;
    if (!SKResourceManagerInstance()->FetchMenu(menu, kFieldCodeMenu))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    CRect rect;
    anchor->GetWindowRect(&rect);
    // The menu opens just below the anchor's bottom-left corner; with TPM_RETURNCMD the choice is
    // returned instead of posted, and 0 on dismissal matches no entry, so nothing is inserted.
    const UINT command = UINT(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                                    rect.left, rect.bottom + 1, owner));
    // Focus returns to the edit before the selection is replaced, and TRUE lets the user undo the
    // insertion.
    edit->SetFocus();
    for (const SKFieldCode& code : kFieldCodes)
        if (code.command == command) {
            edit->ReplaceSel(code.code, TRUE);
            break;
        }
}
