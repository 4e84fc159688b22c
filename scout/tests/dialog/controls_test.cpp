// The search dialog's small controls on the tests' own dialog: the range
// fields' key filter and colours, the edit's owner-drawn password look and
// its read-only look, and the search-mode button window's painting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ListDialog.h"
#include "tessel/gdi.h"
#include "win/clipboard.h"
#include "win/globalmem.h"

using namespace tessel::platform;
using namespace scout_dialog_test;

namespace {

// Expected colour of the edit's password characters and of the enabled search-mode button's title.
// The pixel checks below look for it anywhere in an area.
constexpr uint32_t kGreyText = 0x5B5B5B;      // (91, 91, 91)
// Expected colour of a range field's digits while m_bIdle is 0, and of the title once the button
// is disabled. The enabled looks must show none of it.
constexpr uint32_t kDisabledText = 0xD2D2D2;  // (210, 210, 210)

class SmallControls : public ListDialogTest {
protected:
    // Reads at most 63 characters plus the terminator, so longer window text would be cut. The
    // texts compared here are far shorter.
    static std::wstring Text(HWND window)
    {
        wchar_t text[64] = {};
        GetWindowTextW(window, text, 64);
        return text;
    }
    // Scans every client pixel row by row and returns at the first match. It answers only whether
    // the colour appears at all, not where or how often.
    static bool Shows(HWND window, uint32_t color)
    {
        RECT client;
        GetClientRect(window, &client);
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                if (ClientPixel(window, x, y) == color)
                    return true;
            }
        }
        return false;
    }
    // The first field of a range control.
    static HWND Field(CMyIPAddressCtrl& range) { return GetWindow(range.m_hWnd, GW_CHILD); }
    // Allocates room for the text and its terminator, then copies the text in. EmptyClipboard runs
    // first so the block replaces whatever the clipboard held. Once SetClipboardData succeeds, the
    // clipboard owns the block, so it is not freed here.
    static void SetClipboard(const std::wstring& text)
    {
        OpenClipboard(nullptr);
        EmptyClipboard();
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        wcscpy(static_cast<wchar_t*>(GlobalLock(data)), text.c_str());
        GlobalUnlock(data);
        SetClipboardData(CF_UNICODETEXT, data);
        CloseClipboard();
    }
};

}  // namespace

// Each lambda passed to Run is a separate step, so every check sits one step after the action it
// checks.
TEST_F(SmallControls, RangeFieldsTakeDigitsOnlyWhileIdleAndShowThemGreyOtherwise)
{
    CListDialog dialog(1, true);
    Run(dialog, {[&] {
                     // Clearing m_bIdle before typing is what makes the field refuse the digits,
                     // as the next step checks with an empty text.
                     dialog.m_bIdle = 0;
                     SetFocus(Field(dialog.m_rangeStart));
                     InjectText(L"12");
                 },
                 [&] {
                     EXPECT_EQ(Text(Field(dialog.m_rangeStart)), L"");
                     // SetWindowTextW goes around the key filter. This gives the field digits to
                     // colour even though typing was refused.
                     SetWindowTextW(Field(dialog.m_rangeStart), L"192");
                     // RDW_UPDATENOW with RDW_ALLCHILDREN repaints the fields themselves right
                     // away, not just the range control.
                     dialog.m_rangeStart.RedrawWindow(nullptr, nullptr,
                                                      RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                 },
                 [&] {
                     EXPECT_TRUE(Shows(Field(dialog.m_rangeStart), kDisabledText));
                     dialog.m_bIdle = 1;
                     dialog.m_rangeStart.RedrawWindow(nullptr, nullptr,
                                                      RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                     // Checked straight after the synchronous redraw: with m_bIdle set, the
                     // disabled colour must be gone.
                     EXPECT_FALSE(Shows(Field(dialog.m_rangeStart), kDisabledText));
                     // GW_HWNDNEXT from the first field of m_rangeEnd gives its next sibling, the
                     // second field. The next step repeats the lookup because the handle is not
                     // shared between lambdas.
                     HWND second = GetWindow(Field(dialog.m_rangeEnd), GW_HWNDNEXT);
                     SetFocus(second);
                     InjectText(L"12");
                 },
                 [&] {
                     HWND second = GetWindow(Field(dialog.m_rangeEnd), GW_HWNDNEXT);
                     EXPECT_EQ(Text(second), L"12");
                 }});
}

TEST_F(SmallControls, RangeFieldsNeverTakeCtrlAcvxz)
{
    struct Case {
        BYTE key;
        const wchar_t* field;  // after the key
        const wchar_t* clipboard;
    };
    // The field holds "25" with its text selected; the clipboard "7".
    const Case cases[] = {
        {'A', L"25", L"7"}, {'C', L"25", L"7"}, {'V', L"25", L"7"}, {'X', L"25", L"7"}, {'Z', L"25", L"7"}};
    // A fresh dialog for each key, so one case's field text cannot carry into the next.
    for (const Case& c : cases) {
        CListDialog dialog(1, true);
        Run(dialog,
            {[&] {
                 // The clipboard is seeded with 7 and the field will hold 25. A Ctrl+V that got
                 // through would leave 7 in the field, and a Ctrl+C or Ctrl+X would put 25 on the
                 // clipboard.
                 SetClipboard(L"7");
                 HWND field = Field(dialog.m_rangeStart);
                 SetFocus(field);
                 InjectText(L"5");
             },
             [&] {
                 HWND field = Field(dialog.m_rangeStart);
                 SetWindowTextW(field, L"25");
                 // EM_SETSEL with 0 and -1 selects the whole text, so any edit the shortcut made
                 // would replace all of 25.
                 SendMessageW(field, EM_SETSEL, 0, -1);
                 // Control is held down around the letter so the field receives the chord, not a
                 // bare letter.
                 InjectKey(VK_CONTROL, true);
                 InjectKeyPress(c.key);
                 InjectKey(VK_CONTROL, false);
             },
             [&] {
                 // Streaming c.key names the shortcut that changed something.
                 EXPECT_EQ(Text(Field(dialog.m_rangeStart)), c.field) << c.key;
                 OpenClipboard(nullptr);
                 HANDLE data = GetClipboardData(CF_UNICODETEXT);
                 // A missing clipboard text compares as an empty string, which fails against 7
                 // instead of reading through a null handle.
                 EXPECT_EQ(std::wstring(data ? static_cast<const wchar_t*>(GlobalLock(data)) : L""), c.clipboard)
                     << c.key;
                 if (data)
                     GlobalUnlock(data);
                 CloseClipboard();
             }});
    }
}

TEST_F(SmallControls, TheEditDrawsPasswordCharactersInBoldGreyAndItsReadOnlyLookSwallowsKeys)
{
    CListDialog dialog(1, true);
    Run(dialog, {[&] {
                     // Owner text is switched on before anything is typed. The next step checks
                     // that m_strText mirrors the typed letters as mask characters.
                     dialog.m_edit.SetOwnerText(1);
                     dialog.m_edit.SetFocus();
                     InjectText(L"abc");
                 },
                 [&] {
                     CBrisk2_MyEdit& edit = dialog.m_edit;
                     EXPECT_EQ(Text(edit.m_hWnd), L"abc");
                     EXPECT_EQ(edit.m_bFocused, 1);
                     EXPECT_EQ(edit.m_bFontApplied, 1);
                     const wchar_t mask = edit.GetPasswordChar();
                     ASSERT_NE(mask, 0);
                     // One mask character per typed letter, so abc gives three copies of
                     // GetPasswordChar's value.
                     EXPECT_EQ(edit.m_strText, CString(mask, 3));
                     // The window's selected font must be the edit's own m_fontText, the bold one
                     // checked next.
                     EXPECT_EQ(edit.GetFont()->m_hObject, edit.m_fontText.m_hObject);
                     LOGFONTW font{};
                     edit.m_fontText.GetLogFont(&font);
                     EXPECT_EQ(font.lfWeight, FW_BOLD);
                     // Grey text on grey, a white foot.
                     EXPECT_TRUE(Shows(edit.m_hWnd, kGreyText));
                     CRect client;
                     edit.GetClientRect(&client);
                     // Column right - 2 is sampled to stay clear of the text drawn from the left.
                     // Row 1 gives the grey background and the bottom row the white foot.
                     EXPECT_EQ(ClientPixel(edit.m_hWnd, client.right - 2, 1), 0xDEDEDEu);
                     EXPECT_EQ(ClientPixel(edit.m_hWnd, client.right - 2, client.bottom - 1), 0xFFFFFFu);
                     // With the enabled look off, the typed de must not reach the text. Switching
                     // the look back on lets the single d through, giving abcd.
                     edit.SetEnabledLook(0);
                     InjectText(L"de");
                 },
                 [&] {
                     EXPECT_EQ(Text(dialog.m_edit.m_hWnd), L"abc");
                     dialog.m_edit.SetEnabledLook(1);
                     InjectText(L"d");
                 },
                 [&] { EXPECT_EQ(Text(dialog.m_edit.m_hWnd), L"abcd"); }});
}

// The edit paints through a memory DC: in a right-to-left edit its text
// still reads left to right. Its inked columns, taken in screen order, are
// the left-to-right edit's, whatever place the text takes (real glyphs: the
// test font's boxes look the same both ways).
TEST_F(SmallControls, ARightToLeftEditsTextKeepsItsGlyphs)
{
    // Real glyphs are needed here. The test font is switched back on only after both runs.
    UseTestFontForAllFaces(false);
    // Indexed by the loop's bool: inked[0] holds the left-to-right edit's columns and inked[1] the
    // mirrored edit's.
    std::vector<std::vector<uint32_t>> inked[2];
    for (bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft);
        CListDialog dialog(1, true);
        Run(dialog, {[&] {
                         if (rightToLeft)
                             dialog.m_edit.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
                         dialog.m_edit.SetWindowText(L"Rb");
                         dialog.m_edit.RedrawWindow();
                     },
                     [&] {
                         HWND edit = dialog.m_edit.m_hWnd;
                         CRect client;
                         GetClientRect(edit, &client);
                         // The pixel near the client right edge on row 1 is taken as the
                         // background. A column counts as blank when all its pixels equal it.
                         const uint32_t back = ClientPixel(edit, client.right - 2, 1);
                         std::vector<std::vector<uint32_t>>& columns = inked[rightToLeft];
                         for (int i = 0; i < client.right; ++i) {
                             // Screen order: a mirrored edit's client x runs from the right.
                             const int x = rightToLeft ? client.right - 1 - i : i;
                             std::vector<uint32_t> column;
                             // The last two rows are left out of each column, so the white bottom
                             // row does not make every column look inked.
                             for (int y = 0; y < client.bottom - 2; ++y)
                                 column.push_back(ClientPixel(edit, x, y));
                             const bool blank = std::all_of(column.begin(), column.end(),
                                                            [&](uint32_t pixel) { return pixel == back; });
                             // Blank columns are skipped until the first inked one, then all are
                             // kept. The gaps inside the text count, while the text's offset in
                             // the edit does not.
                             if (!blank || !columns.empty())
                                 columns.push_back(std::move(column));
                         }
                         // Trailing blank columns are trimmed too, so two captures of the same
                         // text at different places compare equal.
                         while (!columns.empty() && std::all_of(columns.back().begin(), columns.back().end(),
                                                                [&](uint32_t pixel) { return pixel == back; }))
                             columns.pop_back();
                     }});
    }
    UseTestFontForAllFaces(true);
    // More than four inked columns guards against two empty or near-empty captures matching.
    ASSERT_GT(inked[0].size(), 4u);
    EXPECT_TRUE(inked[0] == inked[1]) << inked[0].size() << " and " << inked[1].size() << " inked columns";
}

TEST_F(SmallControls, TheSearchModeButtonDrawsItsTextsGreyOrLightWhenDisabled)
{
    CListDialog dialog(1, true);
    Run(dialog, {[&] {
            HWND button = dialog.m_button.m_hWnd;
            // Only the box from x 20 to 192 and y 70 to 89 is searched, so the button's other
            // drawing does not take part in the colour checks.
            auto titleShows = [&](uint32_t color) {
                for (int y = 70; y < 90; ++y) {
                    for (int x = 20; x < 193; ++x) {
                        if (ClientPixel(button, x, y) == color)
                            return true;
                    }
                }
                return false;
            };
            EXPECT_TRUE(titleShows(kGreyText));
            EXPECT_FALSE(titleShows(kDisabledText));
            // RedrawWindow with its default flags repaints before returning, so the checks that
            // follow see the disabled look.
            dialog.m_button.EnableWindow(FALSE);
            dialog.m_button.RedrawWindow();
            EXPECT_TRUE(titleShows(kDisabledText));
            EXPECT_FALSE(titleShows(kGreyText));
        }});
}
