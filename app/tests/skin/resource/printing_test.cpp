// The printing helpers: field codes at a fixed date, columns, bands and
// margins; the field-code menu and the progress dialog with its abort
// procedure, from the test program's own menu 9977 and template 30722.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/skin/resource/SKPrinting.h"
#include "app/skin/resource/SKResourceManager.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "win/clock.h"
#include "win/locale.h"
#include "win/window.h"

namespace {

class PrintOptionsAt : public CSKPrintOptions {
public:
    // Calls SetDefaultMargins here rather than in the base, so that the override below already
    // answers with locale_; the margins then follow that locale, as the checks of 1033 and 1031
    // show.
    explicit PrintOptionsAt(LCID locale) : locale_(locale) { SetDefaultMargins(); }
    LCID GetActiveLocale() override { return locale_; }

private:
    LCID locale_;
};

class SkinPrinting : public ::testing::Test {
protected:
    SkinPrinting()
    {
        // A fixed UTC moment, installed as the clock that GetLocalTime reads, so the &d code gives
        // a known date (checked as 3/14/2009 below).
        SYSTEMTIME utc{};
        utc.wYear = 2009;
        utc.wMonth = 3;
        utc.wDay = 14;
        utc.wHour = 15;
        utc.wMinute = 26;
        clock.SetUtc(utc);
        clock.Install();
    }
    tessel::platform::VirtualClock clock;
    PrintOptionsAt options{1033};
};

}  // namespace

TEST_F(SkinPrinting, FieldCodesAndColumns)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The expected date is formatted from the same clock and locale that ExpandFieldCodes uses, so
    // case two compares like with like.
    WCHAR shortDate[200] = {};
    GetDateFormatW(1033, DATE_SHORTDATE, &now, nullptr, shortDate, 200);
    CPrintInfo info;
    info.m_nCurPage = 3;
    CSKPrintPageHeaderFooter* header = options.HeaderBlock();
    struct Case {
        const wchar_t* format;
        CString left, centre, right;
    } cases[] = {
        {L"&p/&P", L"3/*", L"", L""},
        {L"&d&b&w&b&&p", shortDate, L"Report", L"&p"},
        {L"&bX", L"", L"X", L""},
        {L"a\\nb&bc&bd&be", L"a\nb", L"c", L"d&be"},
    };
    for (const Case& c : cases) {
        header->m_strFormat = c.format;
        header->ExpandFieldCodes(&info, L"Report");
        EXPECT_EQ(header->m_strLeft, c.left) << c.format;
        EXPECT_EQ(header->m_strCentre, c.centre) << c.format;
        EXPECT_EQ(header->m_strRight, c.right) << c.format;
    }
    // With a max page, &P gives "12".
    info.SetMaxPage(12);
    header->m_strFormat = L"&p/&P";
    header->ExpandFieldCodes(&info, nullptr);
    EXPECT_EQ(header->m_strLeft, CString(L"3/12"));
    // A null CPrintInfo leaves the strings from the previous expansion in place.
    header->ExpandFieldCodes(nullptr, nullptr);
    EXPECT_EQ(header->m_strLeft, CString(L"3/12")) << "no print information changes nothing";
    EXPECT_EQ(std::wstring(shortDate), std::wstring(L"3/14/2009")) << "the virtual date";
}

TEST_F(SkinPrinting, BandsAndMargins)
{
    Canvas canvas(600, 200, 0xFFFFFFFF);
    CDC* dc = CDC::FromHandle(canvas.dc());
    CSKPrintPageHeaderFooter* header = options.HeaderBlock();
    CRect rect(0, 10, 600, 200);
    // With every column empty, Layout collapses the band to zero height at its top.
    header->Layout(dc, rect, TRUE);
    EXPECT_EQ(rect.bottom, rect.top) << "no text, no height";

    CSize left, centre, right;
    // A lone centre text takes the whole width of 600, and the empty left column gets no size.
    const int lone = header->FitColumns(dc, 600, L"", L"Centre", L"", left, centre, right);
    EXPECT_EQ(centre.cx, 600);
    EXPECT_EQ(left, CSize(0, 0));
    EXPECT_GT(lone, 0);
    // The three widths always add up to the 600 given. The left column keeps at least a ninth of
    // it, the long right text fits on one line, and the return is the tallest column.
    const int height =
        header->FitColumns(dc, 600, L"Left text", L"Centre", L"A rather longer right text", left, centre, right);
    EXPECT_EQ(left.cx + centre.cx + right.cx, 600);
    EXPECT_GE(left.cx, 600 / 9);
    EXPECT_GE(right.cx, dc->GetTextExtent(CString(L"A rather longer right text")).cx) << "one line each";
    EXPECT_EQ(height, std::max({left.cy, centre.cy, right.cy}));
    // Zero width lays out nothing and returns 0.
    EXPECT_EQ(header->FitColumns(dc, 0, L"a", L"b", L"", left, centre, right), 0);

    header->m_strFormat = L"&p";
    CPrintInfo info;
    header->ExpandFieldCodes(&info, nullptr);
    CSKPrintPageHeaderFooter* footer = options.FooterBlock();
    // The footer takes the header's expanded strings. Laid out with FALSE, it sits at the bottom:
    // its bottom stays at 200 and its top rises.
    footer->CopyFrom(header);
    CRect band(0, 0, 600, 200);
    footer->Layout(dc, band, FALSE);
    EXPECT_EQ(band.bottom, 200);
    EXPECT_LT(band.top, 200 - 3);
    // Releases the temporary CDC wrappers that FromHandle made.
    AfxUnlockTempMaps();

    // Under 1033 the margins are 500 in thousandths of an inch; 500 × 2.54 gives 1270 HIMETRIC,
    // and half an inch is 48 at this canvas's resolution.
    EXPECT_EQ(options.m_rcMargins, CRect(500, 500, 500, 500));
    EXPECT_EQ(options.MarginsInHimetric(), CRect(1270, 1270, 1270, 1270));
    Canvas page(10, 10);
    EXPECT_EQ(options.MarginsInLogicalUnits(CDC::FromHandle(page.dc())), CRect(48, 48, 48, 48));
    // With no DC there is nothing to convert against, so the result is the empty rectangle.
    EXPECT_EQ(options.MarginsInLogicalUnits(nullptr), CRect(0, 0, 0, 0));
    AfxUnlockTempMaps();
    PrintOptionsAt metric(1031);
    EXPECT_FALSE(metric.IsMarginsInInches());
    // Under 1031 the margins are metric, so 1000 is already HIMETRIC and passes through unchanged.
    EXPECT_EQ(metric.m_rcMargins, CRect(1000, 1000, 1000, 1000));
    EXPECT_EQ(metric.MarginsInHimetric(), CRect(1000, 1000, 1000, 1000));
    EXPECT_TRUE(CSKPrinterInfo::GetPrinterName(3).IsEmpty());
    EXPECT_TRUE(CSKPrinterInfo::GetPrinterName(1).IsEmpty()) << "no printers";
}

namespace {

// The centre of a window on the screen.
POINT PrintingTestCentre(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // Integer halves of the window's screen rectangle.
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace

// The menu opens below the anchor; the key strokes choose its nth item, and
// the chosen code replaces the edit's selection; Esc leaves the text alone.
TEST(SkinPrintingWindows, FieldCodeMenuReplacesTheSelection)
{
    tessel::platform::UseHeadlessScreen();
    // A fresh plain manager, so the menu lookup starts from a known state.
    ASSERT_TRUE(InstallResourceManager(new CSKResourceManager));
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, L"Static", L"Page setup", WS_POPUP | WS_VISIBLE, 100, 100, 300, 120, nullptr, nullptr));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 30), &owner, 1000));
    struct Case {
        const char* what;
        std::vector<BYTE> keys;
        const wchar_t* text;
    } cases[] = {
        {"the fifth item, page number", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, L"Page &p of 9"},
        {"past the separator, the ampersand", {VK_UP, VK_UP, VK_RETURN}, L"Page && of 9"},
        {"the new line's code as typed", {VK_UP, VK_RETURN}, L"Page \\n of 9"},
        {"Esc", {VK_DOWN, VK_ESCAPE}, L"Page X of 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit.SetWindowText(L"Page X of 9");
        // Selects the "X" at index 5, the text each chosen code replaces.
        edit.SetSel(5, 6);
        // The keys are queued as idle tasks because ShowFieldCodeMenu runs the menu modally and
        // returns only once it closes. Going up from the top wraps to the last items.
        for (BYTE key : c.keys)
            tessel::platform::RunWhenIdle([key] { tessel::platform::InjectKeyPress(key); });
        ShowFieldCodeMenu(&owner, &edit, &edit);
        CString text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, CString(c.text));
        // Focus must come back to the edit whether a code was chosen or Esc was pressed.
        EXPECT_EQ(GetFocus(), edit.m_hWnd);
    }
    ShowFieldCodeMenu(&owner, nullptr, &edit);  // nothing to edit: no menu, no hang
    edit.DestroyWindow();
    owner.DestroyWindow();
    AfxUnlockTempMaps();
}

// The abort procedure pumps what waits and answers TRUE until the progress
// dialog's Cancel is clicked, then FALSE.
TEST(SkinPrintingWindows, AbortProcedureAfterTheDialogsCancel)
{
    tessel::platform::UseHeadlessScreen();
    CWinApp app(L"PrintingTest");
    // Preset to TRUE to show that the dialog's constructor clears it.
    SKPrintState()->m_bUserAbort = TRUE;
    // The constructor creates the modeless window itself; the object is deleted by hand below.
    auto* dialog = new CSKPrintingDialog(nullptr);
    ASSERT_NE(dialog->m_hWnd, nullptr) << "template 30722";
    EXPECT_FALSE(SKPrintState()->m_bUserAbort) << "a new dialog starts the print";
    dialog->ShowWindow(SW_SHOW);
    EXPECT_TRUE(PrintAbortProc(nullptr, 0)) << "nothing waits";
    // A message for the procedure to pump; the queue check after it proves that the message was
    // removed.
    PostMessageW(dialog->m_hWnd, WM_NULL, 0, 0);
    EXPECT_TRUE(PrintAbortProc(nullptr, 0)) << "a message pumped, no abort";
    MSG left{};
    EXPECT_FALSE(PeekMessageW(&left, nullptr, 0, 0, PM_NOREMOVE)) << "what waited was pumped";

    HWND cancel = GetDlgItem(dialog->m_hWnd, IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    const POINT centre = PrintingTestCentre(cancel);
    tessel::platform::InjectClick(centre.x, centre.y);
    EXPECT_FALSE(PrintAbortProc(nullptr, 0));
    EXPECT_TRUE(SKPrintState()->m_bUserAbort);
    EXPECT_FALSE(PrintAbortProc(nullptr, 0)) << "it stays aborted";
    // Cancel may already have destroyed the window, so it is destroyed only if it still exists.
    if (IsWindow(dialog->m_hWnd))
        dialog->DestroyWindow();
    delete dialog;
    // The abort flag is shared state, so it is cleared for the tests that follow.
    SKPrintState()->m_bUserAbort = FALSE;
    AfxUnlockTempMaps();
}

// The caption of a frame window, or of a child's top-level window.
TEST(SkinPrintingWindows, WindowCaption)
{
    tessel::platform::UseHeadlessScreen();
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, L"Static", L"Firmware report", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, L"Static", L"", WS_CHILD, 0, 0, 20, 20, frame.m_hWnd, nullptr));
    EXPECT_EQ(GetWindowCaption(&frame), CString(L"Firmware report"));
    EXPECT_EQ(GetWindowCaption(&child), CString(L"Firmware report"));
    // The child has no caption of its own, so the caption comes from its top-level frame; null
    // gives the empty string.
    EXPECT_TRUE(GetWindowCaption(nullptr).IsEmpty());
    child.DestroyWindow();
    frame.DestroyWindow();
    AfxUnlockTempMaps();
}
