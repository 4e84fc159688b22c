// The search dialog in mode 1, run modally from the test's thread: its
// layout, columns and texts, its panels under the mouse, its keys, the
// result intake, its message boxes and how it closes; pictures of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/DialogResources.h"
#include "scout/service/IPRangeIterator.h"
#include "scout/service/ScoutDlg.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/SnmpdAgent.h"
#include "sim/harness/TempRegistry.h"
#include "sim/harness/TestNetwork.h"
#include "sim/model/PrinterUsbFace.h"
#include "support/ListDialog.h"
#include "support/ScoutDlgHost.h"
#include "tessel/gdi.h"
#include "tessel/handle.h"
#include "tessel/usbbus.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "testing/text_fit.h"
#include "win/globalmem.h"
#include "win/module.h"

using namespace tessel::platform;
using namespace scout_dialog_test;

namespace {

constexpr wchar_t kModeOne[] = L"<option><dialogmode>1</dialogmode><appname>ScoutDialogTests</appname></option>";

// The dialog with the commands it was sent, in order.
class RecordingDialog : public CBrisk2_SearcherDlg {
public:
    RecordingDialog(const char* code, HGLOBAL* out, const wchar_t* options, IAppHandler* handler)
        : CBrisk2_SearcherDlg(nullptr, code, out, nullptr, options, nullptr, handler)
    {
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        return CBrisk2_SearcherDlg::OnCommand(wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONUP)
            buttonUps.push_back(wParam);
        if (message == WM_TIMER && wParam == 1002)
            busyTicks.push_back({GetTickCount64(), m_nSearchState});
        if (message == WM_SEARCH_CALL && onSearchCall)
            onSearchCall();
        if (message == WM_CLOSE)
            ++closes;
        return CBrisk2_SearcherDlg::WindowProc(message, wParam, lParam);
    }
    std::vector<int> commands;
    // The close requests that the system menu's Close let through.
    int closes = 0;
    std::vector<WPARAM> buttonUps;
    // The busy indicator's timer: when it came and in which search state.
    struct Tick {
        ULONGLONG at;
        int state;
    };
    std::vector<Tick> busyTicks;
    // Called as each request of a search worker comes, before it is served.
    std::function<void()> onSearchCall;
};

// A host's handler: answers the events it is told to, records every event.
class Handler : public IAppHandler {
public:
    int OnAddDevice(HGLOBAL, HGLOBAL*) override { return 1; }
    int OnControlEvent(const wchar_t* eventName, HGLOBAL, const wchar_t*, int* handled) override
    {
        events.push_back(eventName);
        if (handles) {
            *handled = 1;
            return answer;
        }
        return 2;
    }
    bool handles = false;
    int answer = IDYES;
    std::vector<std::wstring> events;
};

CRect ClientRectOf(CWnd& dialog, int id)
{
    CRect rect;
    CWnd* control = dialog.GetDlgItem(id);
    if (!control)
        return rect;
    control->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

std::wstring WindowText(CWnd* window)
{
    CString text;
    if (window)
        window->GetWindowText(text);
    return std::wstring(text.GetString());
}

int BitmapPixelGrey(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const COLORREF color = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return GetRValue(color);
}

// Mode 1 searches as it opens: the searches stay inside a network of the
// test's own.
class SearchDialog : public OwnNetworkDialogTest {
protected:
    std::unique_ptr<RecordingDialog> Make(const wchar_t* options = kModeOne, const char* code = "EN",
                                          IAppHandler* handler = nullptr)
    {
        return std::make_unique<RecordingDialog>(code, &out, options, handler);
    }

    // The steps, then the dialog closed with IDCANCEL as it is (nothing written).
    // Unless asked not to, the search that mode 1 starts as it opens ends
    // before the first step, so that its end meets no step half-way.
    void Show(CBrisk2_SearcherDlg& dialog, std::vector<std::function<void()>> steps, bool settled = true)
    {
        if (settled)
            RunWhenIdle([this, &dialog] { FinishSearch(dialog); });
        for (auto& step : steps)
            RunWhenIdle(std::move(step));
        RunWhenIdle([&dialog] { dialog.EndDialog(IDCANCEL); });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }

    // Rows as a search puts them in: each at the top.
    static void AddRows(CBrisk2_SearcherDlg& dialog, int count)
    {
        for (int i = 0; i < count; ++i) {
            PrinterInfo record = Record(i);
            int index = dialog.ChackOverlap(&record);
            dialog.InputPrinterInfo(&record, &index, 1, 0, 1);
        }
    }
};

TEST_F(SearchDialog, ModeOneLaysItsControlsOutInPixels)
{
    auto dialog = Make();
    Show(*dialog, {[&] {
        CRect window;
        dialog->GetWindowRect(&window);
        EXPECT_EQ(window, CRect(1024 / 2 - 359, 768 / 2 - 269, 1024 / 2 - 359 + 719, 768 / 2 - 269 + 538));
        CRect client;
        dialog->GetClientRect(&client);
        const int b = client.Height() - 34;
        struct Place {
            int id;
            CRect rect;
            bool visible;
        };
        const Place places[] = {
            {1111, {24, 208, 24 + 667, 208 + 217}, true},   {1007, {522, b, 522 + 82, b + 27}, true},
            {1012, {609, b, 609 + 82, b + 27}, true},       {9006, {24, b, 24 + 150, b + 27}, true},
            {9005, {24, 440, 24 + 667, 440 + 15}, true},    {1014, {609, 126, 609 + 82, 126 + 27}, true},
            {1011, {609, 126, 609 + 82, 126 + 27}, false},  {1013, {609, 126, 609 + 82, 126 + 27}, false},
            {1047, {354, 128, 354 + 115, 128 + 20}, false}, {1118, {447, 131, 447 + 10, 131 + 20}, false},
            {9003, {294, 128, 294 + 145, 128 + 20}, false}, {9004, {459, 128, 459 + 145, 128 + 20}, false},
            {1061, {24, 24, 24 + 213, 24 + 140}, false},    {1062, {248, 24, 248 + 213, 24 + 140}, false},
            {1063, {472, 24, 472 + 213, 24 + 140}, false},
        };
        for (const Place& place : places) {
            SCOPED_TRACE(place.id);
            EXPECT_EQ(ClientRectOf(*dialog, place.id), place.rect);
            EXPECT_EQ(dialog->GetDlgItem(place.id)->IsWindowVisible() != 0, place.visible);
        }
        for (int id : {1109, 1110, 1113, 1114, 1006, 1027, 9002, 1008, 1112, 1010, 1015, 9015, 9001, 9016, 1131, 1132,
                       1133, 1117}) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(dialog->GetDlgItem(id)->IsWindowVisible());
        }
        EXPECT_FALSE(dialog->GetDlgItem(1007)->IsWindowEnabled());
        EXPECT_EQ(WindowText(dialog.get()), L"Add Device");
        EXPECT_EQ(WindowText(dialog->GetDlgItem(1007)), L"Add");
        EXPECT_EQ(WindowText(dialog->GetDlgItem(1012)), L"Cancel");
        EXPECT_EQ(WindowText(dialog->GetDlgItem(9006)), L"SNMP settings");
        // The automatic search (nothing to find here) comes to its end.
        FinishSearch(*dialog);
        EXPECT_EQ(WindowText(dialog->GetDlgItem(1014)), L"Search");
        EXPECT_EQ(dialog->m_nSearchState, 1);
        EXPECT_EQ(dialog->m_bIdle, 1);
        EXPECT_TRUE(dialog->GetDlgItem(1012)->IsWindowEnabled());
        EXPECT_TRUE(dialog->GetDlgItem(9006)->IsWindowEnabled());
        EXPECT_FALSE(dialog->GetDlgItem(1007)->IsWindowEnabled()) << "nothing checked";
        EXPECT_EQ(dialog->m_bAddressTabAvailable + dialog->m_bRangeTabAvailable, 2);
        EXPECT_EQ(WindowText(dialog->GetDlgItem(9005)),
                  L"Previously added/installed device does not show up in the search result.");

        // The columns, inserted one by one at 0: every one on the left.
        const wchar_t* titles[] = {L"", L"Model Name", L"Device Name", L"Address", L"Location"};
        const int widths[] = {50, 190, 150, 126, 146};
        CHeaderCtrl* header = dialog->m_listCtrl.GetHeaderCtrl();
        ASSERT_EQ(header->GetItemCount(), 5);
        for (int column = 0; column < 5; ++column) {
            SCOPED_TRACE(column);
            wchar_t text[64] = {};
            LVCOLUMNW info{};
            info.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
            info.pszText = text;
            info.cchTextMax = 64;
            ASSERT_TRUE(dialog->m_listCtrl.GetColumn(column, &info));
            EXPECT_STREQ(text, titles[column]);
            EXPECT_EQ(info.cx, widths[column]);
            EXPECT_EQ(info.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
        }
        EXPECT_EQ(dialog->m_nAddColumnWidths[4], 146);
        EXPECT_TRUE(dialog->m_listCtrl.GetExtendedStyle() & LVS_EX_CHECKBOXES);
        EXPECT_TRUE(dialog->m_listCtrl.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    }},
         false);  // what shows while the first search runs
    // The automatic Search Now is pressed as the dialog starts.
    EXPECT_EQ(std::count(dialog->commands.begin(), dialog->commands.end(), 1014), 1);
}

TEST_F(SearchDialog, TheOptionDocumentOverridesCaptionAddAndColumnTitles)
{
    auto dialog = Make(L"<option><dialogmode>1</dialogmode><caption>Pick one</caption>"
                       L"<smallbutton1>Take</smallbutton1><column1></column1><column2>Name</column2></option>");
    Show(*dialog, {[&] {
        EXPECT_EQ(WindowText(dialog.get()), L"Pick one");
        EXPECT_EQ(WindowText(dialog->GetDlgItem(1007)), L"Take");
        EXPECT_EQ(dialog->m_listCtrl.GetItemText(-1, 0), L"");
        EXPECT_EQ(dialog->m_strColumnTitles[0], L"Model Name");
        EXPECT_EQ(dialog->m_strColumnTitles[1], L"Name");
    }});
}

TEST_F(SearchDialog, TheLastColumnNarrowsForTheScrollBarFromTheSeventhRow)
{
    auto dialog = Make();
    Show(*dialog, {[&] {
        AddRows(*dialog, 6);
        dialog->AdjustListLayout();
        EXPECT_EQ(dialog->m_listCtrl.GetColumnWidth(4), 146);
        AddRows(*dialog, 7);  // six of them again, moved to the top
        ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 7);
        dialog->AdjustListLayout();
        EXPECT_EQ(dialog->m_listCtrl.GetColumnWidth(4), 129);
        EXPECT_EQ(ClientRectOf(*dialog, 1111), CRect(24, 208, 24 + 667, 208 + 217));
    }});
}

TEST_F(SearchDialog, FinnishButtonsTakeTheSmallerBoldFont)
{
    for (const char* code : {"FI", "EN"}) {
        SCOPED_TRACE(code);
        auto dialog = Make(kModeOne, code);
        Show(*dialog, {[&] {
            const bool finnish = std::string(code) == "FI";
            for (int id : {1007, 1012, 1112, 1027})
                EXPECT_EQ(dialog->GetDlgItem(id)->GetFont()->m_hObject,
                          (finnish ? dialog->m_fontButtonSmall : dialog->m_fontButton).m_hObject)
                    << id;
            EXPECT_EQ(dialog->GetDlgItem(1014)->GetFont()->m_hObject, dialog->m_fontButton.m_hObject);
            LOGFONTW font{};
            dialog->m_fontButtonSmall.GetLogFont(&font);
            EXPECT_EQ(font.lfHeight, -10);
            EXPECT_EQ(font.lfWeight, FW_BOLD);
        }});
    }
}

TEST_F(SearchDialog, HebrewLaysTheDialogOutRightToLeftWithTheEdgePicturesSwapped)
{
    auto dialog = Make(kModeOne, "HB");
    Show(*dialog, {[&] {
        EXPECT_TRUE(dialog->GetExStyle() & WS_EX_LAYOUTRTL);
        for (int id : {1111, 1109, 1110, 9005, 9016, 9006, 1047, 9003, 9004})
            EXPECT_TRUE(dialog->GetDlgItem(id)->GetExStyle() & WS_EX_LAYOUTRTL) << id;
        EXPECT_TRUE(dialog->m_listCtrl.m_header.GetExStyle() & WS_EX_LAYOUTRTL);
        EXPECT_EQ(ClientRectOf(*dialog, 1118).Width(), 10);
        // The left edge (its line in column 0) lands in the last slot.
        for (int set = 0; set < 3; ++set) {
            EXPECT_EQ(BitmapPixelGrey(dialog->m_hPanelSets[set][2], 0, 50), 208) << set;
            EXPECT_EQ(BitmapPixelGrey(dialog->m_hPanelSets[set][0], 5, 50), 208) << set;
        }
    }});
    auto english = Make();
    Show(*english, {[&] {
        EXPECT_FALSE(english->GetExStyle() & WS_EX_LAYOUTRTL);
        EXPECT_EQ(BitmapPixelGrey(english->m_hPanelSets[0][0], 0, 50), 208);
        EXPECT_EQ(ClientRectOf(*english, 1118).left, 447);
    }});
}

TEST_F(SearchDialog, DescriptionsTheHintAndTheRangeTakeTheComputersAddress)
{
    // In a network of the test's own the computer's first address is the
    // bridge's.
    std::string why;
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
        GTEST_SKIP() << why;
    tessel::harness::TestNetwork network;
    ASSERT_NE(network.AddHost(&why), nullptr) << why;
    auto dialog = Make();
    Show(*dialog, {[&] {
        EXPECT_EQ(dialog->GetLocalIPAddress(), L"10.77.0.1");
        EXPECT_EQ(WindowText(dialog->GetDlgItem(1133)), L"The List of devices available appears automatically.");
        EXPECT_EQ(WindowText(dialog->GetDlgItem(1131)),
                  L"Type in the address of the device or Host name.\r\n(ex: 10.77.0.1)");
        EXPECT_EQ(WindowText(dialog->GetDlgItem(1132)), L"Type in the address of the device.\r\n");
        EXPECT_EQ(dialog->m_strRangeStart, L"10.77.0.1");
        EXPECT_EQ(dialog->m_strRangeEnd, L"10.77.0.255");
        DWORD start = 0;
        DWORD end = 0;
        dialog->m_ipRangeStart.GetAddress(start);
        dialog->m_ipRangeEnd.GetAddress(end);
        EXPECT_EQ(start, MAKEIPADDRESS(10, 77, 0, 1));
        EXPECT_EQ(end, MAKEIPADDRESS(10, 77, 0, 255));
        // The hint of the address panel: "(ex. 10.77.0.128)".
        EXPECT_EQ(dialog->m_localAddress.octet1 + L"." + dialog->m_localAddress.octet2 + L"." +
                      dialog->m_localAddress.octet3,
                  L"10.77.0");
    }});
}

// ---------------------------------------------------------------------------
// The panels and the mouse

TEST_F(SearchDialog, PanelsAnswerHoverPressAndClicksThroughTheSeparatorTable)
{
    auto dialog = Make();
    HBITMAP a = nullptr;
    HBITMAP b = nullptr;
    Show(*dialog, {[&] {
                       MoveTo(dialog->m_hWnd, POINT{300, 50});
                   },
                   [&] {
                       EXPECT_EQ(dialog->m_nHoverPanel, 2);
                       dialog->SeparatorImages(&a, &b);
                       EXPECT_EQ(a, dialog->m_hPanelSets[1][0]);  // H0
                       EXPECT_EQ(b, dialog->m_hPanelNormal);
                       // The hand over a panel that is not the current one.
                       EXPECT_EQ(dialog->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog->m_hWnd),
                                                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                                 TRUE);
                       EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
                       MoveTo(dialog->m_hWnd, POINT{231, 50});
                   },
                   [&] {
                       EXPECT_EQ(dialog->m_nHoverPanel, 0) << "x 231 lies between the panels";
                       MoveTo(dialog->m_hWnd, POINT{100, 50});
                   },
                   [&] {
                       EXPECT_EQ(dialog->m_nHoverPanel, 1);
                       dialog->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog->m_hWnd),
                                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
                       EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_HAND)) << "no hand over the current panel";
                       MoveTo(dialog->m_hWnd, POINT{300, 50});
                       InjectMouseButton(MouseButton::Left, true);
                   },
                   [&] {
                       EXPECT_EQ(dialog->m_nPressedPanel, 2);
                       dialog->SeparatorImages(&a, &b);
                       EXPECT_EQ(a, dialog->m_hPanelSets[2][0]);  // P0
                       InjectMouseButton(MouseButton::Left, false);
                   },
                   [&] {
                       EXPECT_EQ(dialog->m_nSearchMode, 2);
                       EXPECT_EQ(dialog->m_nSearchState, 2);
                       EXPECT_EQ(dialog->m_nPressedPanel, 0);
                       EXPECT_TRUE(dialog->m_btnSearchAddress.IsWindowVisible());
                       EXPECT_TRUE(dialog->m_editAddress.IsWindowVisible());
                       EXPECT_FALSE(dialog->m_btnSearchNow.IsWindowVisible());
                       EXPECT_EQ(ClientRectOf(*dialog, 1047), CRect(384, 128, 604, 148));
                       EXPECT_EQ(CWnd::GetFocus(), &dialog->m_editAddress);
                       EXPECT_TRUE(CBrisk2_SearcherDlg::s_bAddressPanelLatched);
                       dialog->SeparatorImages(&a, &b);
                       EXPECT_EQ(a, dialog->m_hPanelSets[0][0]);  // S0
                       EXPECT_EQ(b, dialog->m_hPanelSets[0][2]);  // S2
                       Click(dialog->m_hWnd, POINT{600, 50});
                   },
                   [&] {
                       EXPECT_EQ(dialog->m_nSearchMode, 3);
                       EXPECT_TRUE(dialog->m_ipRangeStart.IsWindowVisible());
                       EXPECT_TRUE(dialog->m_ipRangeEnd.IsWindowVisible());
                       EXPECT_TRUE(dialog->m_staticTilde.IsWindowVisible());
                       EXPECT_FALSE(dialog->m_editAddress.IsWindowVisible());
                       EXPECT_FALSE(CBrisk2_SearcherDlg::s_bAddressPanelLatched);
                       EXPECT_TRUE(CBrisk2_SearcherDlg::s_bRangePanelLatched);
                       Click(dialog->m_hWnd, POINT{100, 50});
                   },
                   [&] {
                       EXPECT_EQ(dialog->m_nSearchMode, 1);
                       EXPECT_TRUE(dialog->m_btnSearchNow.IsWindowVisible());
                       EXPECT_FALSE(dialog->m_ipRangeStart.IsWindowVisible());
                       EXPECT_FALSE(CBrisk2_SearcherDlg::s_bRangePanelLatched);
                   }});
}

// A pointer that rests on a panel ends its hover; a click there still takes
// the panel, whether the rest came between the pointer's arrival and the
// press or between the press and the release (on a busy machine either may
// for the quick click of a person or a tool).
TEST_F(SearchDialog, APanelClickedAfterThePointerRestedOnItIsTaken)
{
    for (const bool restWhilePressed : {false, true}) {
        SCOPED_TRACE(restWhilePressed ? "rest while pressed" : "rest before the press");
        auto dialog = Make();
        Show(*dialog, {[&] {
                           MoveTo(dialog->m_hWnd, POINT{300, 50});
                       },
                       [&] {
                           EXPECT_EQ(dialog->m_nHoverPanel, 2);
                           if (!restWhilePressed) {
                               dialog->SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(300, 50));
                               EXPECT_EQ(dialog->m_nHoverPanel, 0);
                           }
                           InjectMouseButton(MouseButton::Left, true);
                       },
                       [&] {
                           EXPECT_EQ(dialog->m_nPressedPanel, 2);
                           if (restWhilePressed) {
                               dialog->SendMessage(WM_MOUSEHOVER, MK_LBUTTON, MAKELPARAM(300, 50));
                               EXPECT_EQ(dialog->m_nHoverPanel, 0);
                           }
                           InjectMouseButton(MouseButton::Left, false);
                       },
                       [&] {
                           EXPECT_EQ(dialog->m_nSearchMode, 2);
                           EXPECT_TRUE(dialog->m_editAddress.IsWindowVisible());
                           EXPECT_EQ(CWnd::GetFocus(), &dialog->m_editAddress);
                       }});
    }
}

TEST_F(SearchDialog, KeysAndButtonsThatTheDialogSwallowsOrTurnsIntoSearch)
{
    auto dialog = Make();
    Show(*dialog, {[&] {
                       dialog->commands.clear();
                       struct Key {
                           UINT message;
                           WPARAM key;
                           bool searchEnabled;
                           BOOL swallowed;
                           bool pressesSearch;
                       };
                       const Key keys[] = {
                           {WM_KEYDOWN, VK_RETURN, true, TRUE, true},  {WM_KEYDOWN, VK_RETURN, false, TRUE, false},
                           {WM_KEYDOWN, VK_ESCAPE, true, TRUE, false}, {WM_KEYDOWN, VK_F1, true, TRUE, false},
                           {WM_RBUTTONUP, 0, true, TRUE, false},
                       };
                       for (const Key& key : keys) {
                           SCOPED_TRACE(testing::Message() << key.message << " " << key.key);
                           dialog->commands.clear();
                           dialog->m_btnSearchNow.EnableWindow(key.searchEnabled);
                           MSG msg{dialog->m_listCtrl.m_hWnd, key.message, key.key, 0, 0, {0, 0}};
                           EXPECT_EQ(dialog->PreTranslateMessage(&msg), key.swallowed);
                           EXPECT_EQ(std::count(dialog->commands.begin(), dialog->commands.end(), 1014),
                                     key.pressesSearch ? 1 : 0);
                           if (key.key == VK_RETURN)
                               EXPECT_EQ(msg.wParam, 1u);
                       }
                       dialog->m_btnSearchNow.EnableWindow(TRUE);
                       MSG alt{dialog->m_hWnd, WM_KEYUP, VK_MENU, 0, 0, {0, 0}};
                       dialog->PreTranslateMessage(&alt);
                       EXPECT_EQ(alt.wParam, 3u);
                       InjectKeyPress(VK_ESCAPE);
                   },
                   [&] {
                       EXPECT_TRUE(IsWindowVisible(dialog->m_hWnd)) << "Esc never closes the dialog";
                       // The Enter keys above started searches: they end first, as
                       // a running search keeps clicks off the list.
                       FinishSearch(*dialog);
                       // A click released on a row: its check box, the buttons and the
                       // counters through the marker the dialog posts itself.
                       AddRows(*dialog, 3);
                       dialog->UpdateWindow();
                       EXPECT_FALSE(dialog->m_btnAdd.IsWindowEnabled());
                       dialog->buttonUps.clear();
                       Click(dialog->m_listCtrl.m_hWnd, POINT{200, CCheckHeadCtrl::kHeight + 14});
                   },
                   [&] {
                       EXPECT_TRUE(dialog->m_listCtrl.GetCheck(0));
                       EXPECT_TRUE(dialog->m_btnAdd.IsWindowEnabled());
                       // The list told the dialog of the click (wParam 0), and the
                       // release reached it as the marker, which draws the counters again.
                       EXPECT_EQ(dialog->buttonUps, (std::vector<WPARAM>{0, 1234}));
                       dialog->UpdateWindow();
                   }});
}

TEST_F(SearchDialog, TheBusyAnimationInvertsItsFrameOverThePanelAndTheTimerTurnsIt)
{
    auto dialog = Make();
    Show(*dialog, {[&] {
        // Frame f's lead dot sits at (12, 4) of the frame: at (64, 126)
        // of the dialog, light grey (246) inverted to dark.
        EXPECT_EQ(ClientPixel(dialog->m_hWnd, 64, 126), 0xF6F6F6u);
        dialog->m_bSearchBusy = 1;
        dialog->m_nAnimFrame = 0;
        dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(ClientPixel(dialog->m_hWnd, 64, 126), 0x3E3E3Eu);
        for (int tick = 1; tick <= 12; ++tick) {
            dialog->SendMessage(WM_TIMER, 1002, 0);
            EXPECT_EQ(dialog->m_nAnimFrame, tick % 12);
        }
        dialog->m_bSearchBusy = 0;
        dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(ClientPixel(dialog->m_hWnd, 64, 126), 0xF6F6F6u);
    }});
}

// ---------------------------------------------------------------------------
// The result intake

TEST_F(SearchDialog, ChackOverlapFindsTheSameDeviceByKeyOrMac)
{
    struct Case {
        const char* name;
        int basicColumn;
        const wchar_t* listedKey;
        const wchar_t* listedMac;
        const wchar_t* newKey;
        const wchar_t* newMac;
        int expected;
    };
    const Case cases[] = {
        {"same key column", 3, L"10.0.0.5", L"AA", L"10.0.0.5", L"BB", 1},
        {"same MAC, other keys", 3, L"10.0.0.5", L"AA", L"10.0.0.6", L"AA", 1},
        {"both MACs empty, other keys", 3, L"10.0.0.5", L"", L"10.0.0.6", L"", -1},
        {"empty keys, other MACs", 3, L"", L"AA", L"", L"BB", -1},
        {"empty keys, same MAC", 3, L"", L"AA", L"", L"AA", 1},
        {"key column 0", 0, L"10.0.0.5", L"AA", L"10.0.0.5", L"BB", -1},
        {"key column 5", 5, L"x", L"AA", L"x", L"BB", -1},
        {"key column 1", 1, L"P100", L"AA", L"P100", L"BB", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBrisk2_SearcherDlg searcher(nullptr, "EN", &out, nullptr, kModeOne, nullptr, nullptr);
        searcher.m_nBasicColumn = c.basicColumn;
        PrinterInfo other = Record(7);
        other.column1 = other.column3 = L"elsewhere";
        other.macaddress = L"CC";
        PrinterInfo listed = Record(0);
        listed.column1 = listed.column3 = c.listedKey;
        listed.macaddress = c.listedMac;
        searcher.m_pListItems->push_back(other);
        searcher.m_pListItems->push_back(listed);
        PrinterInfo record = Record(1);
        record.column1 = record.column3 = c.newKey;
        record.macaddress = c.newMac;
        EXPECT_EQ(searcher.ChackOverlap(&record), c.expected);
    }
}

TEST_F(SearchDialog, ADeviceAddedAgainMovesToTheTopAndIsSelectedAndCheckedWhenAsked)
{
    auto dialog = Make();
    Show(*dialog, {[&] {
        AddRows(*dialog, 5);  // rows: 5 4 3 2 1
        ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 5);
        EXPECT_EQ(dialog->m_listCtrl.GetItemText(4, 1), L"Halvern P100");
        EXPECT_EQ((*dialog->m_pListItems)[4].column1, L"Halvern P100");
        // The device of row 4 again, without a selection.
        PrinterInfo again = Record(0);
        int index = dialog->ChackOverlap(&again);
        ASSERT_EQ(index, 4);
        EXPECT_EQ(dialog->InputPrinterInfo(&again, &index, 1, 0, 1), 1);
        ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 5);
        const wchar_t* order[] = {L"Halvern P100", L"Halvern P500", L"Halvern P400", L"Halvern P300", L"Halvern P200"};
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(dialog->m_listCtrl.GetItemText(row, 1), order[row]) << row;
            EXPECT_EQ((*dialog->m_pListItems)[static_cast<size_t>(row)].column1, order[row]) << row;
            EXPECT_EQ((*dialog->m_pListItems)[static_cast<size_t>(row)].basiccolumn, 3);
        }
        EXPECT_FALSE(dialog->m_listCtrl.GetCheck(0));
        // And with a selection: selected, checked, chosen.
        PrinterInfo chosen = Record(2);
        index = dialog->ChackOverlap(&chosen);
        ASSERT_EQ(index, 3);
        dialog->InputPrinterInfo(&chosen, &index, 1, 1, 1);
        EXPECT_EQ(dialog->m_listCtrl.GetItemText(0, 1), L"Halvern P300");
        EXPECT_TRUE(dialog->m_listCtrl.GetCheck(0));
        EXPECT_TRUE(dialog->m_listCtrl.IsItemSelected(0));
        EXPECT_EQ(dialog->m_listCtrl.m_nLastSelectedRow, 0);
        EXPECT_EQ(dialog->m_listCtrl.m_selectedRows.count(0), 1u);
        EXPECT_EQ(dialog->m_listCtrl.GetItemCount(), 5);
    }});
}

TEST_F(SearchDialog, TheLoginStateIsCheckedOnlyInTheLoginModes)
{
    struct Case {
        int mode;
        const wchar_t* iotype;
        const wchar_t* address;
        int expected;
    };
    const Case cases[] = {
        {1, L"Network", L"", 1}, {2, L"Other", L"", 1},       {5, L"Network", L"", 1},
        {0, L"Local", L"x", 0},  {3, L"Local", L"", 1},       {4, L"Local", L"", 1},
        {3, L"Network", L"", 0}, {4, L"USB", L"10.0.0.1", 0}, {3, L"local", L"USB001", 0},
    };
    CBrisk2_SearcherDlg searcher(nullptr, "EN", &out, nullptr, kModeOne, nullptr, nullptr);
    for (const Case& c : cases) {
        searcher.m_nDialogMode = c.mode;
        PrinterInfo record = Record(0);
        record.iotype = c.iotype;
        record.ipaddress = c.address;
        EXPECT_EQ(searcher.CheckLoginState(&record), c.expected) << c.mode;
    }
}

TEST_F(SearchDialog, ListedDevicesAreKnownByPortOrByMac)
{
    CBrisk2_SearcherDlg searcher(nullptr, "EN", &out, nullptr,
                                 L"<option><dialogmode>1</dialogmode><devicelist>"
                                 L"<device><ipaddress>USB001</ipaddress><macaddress>AA</macaddress></device>"
                                 L"<device><ipaddress>usb002</ipaddress></device>"
                                 L"<device><ipaddress>\\\\?\\Usbscan#3</ipaddress></device>"
                                 L"<device><ipaddress>10.0.0.7</ipaddress><macaddress>00AA</macaddress></device>"
                                 L"<device><ipaddress>10.0.0.8</ipaddress></device>"
                                 L"<device><ipaddress>Usb003</ipaddress><macaddress>BB</macaddress></device>"
                                 L"</devicelist></option>",
                                 nullptr, nullptr);
    searcher.LoadListedDevices();
    struct Listed {
        const wchar_t* ipaddress;
        const wchar_t* macaddress;
    };
    const Listed expected[] = {{L"USB001", L""}, {L"usb002", L""}, {L"\\\\?\\Usbscan#3", L""},
                               {L"", L"00AA"},   {L"", L""},       {L"", L"BB"}};
    ASSERT_EQ(searcher.m_listedPrinters.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(searcher.m_listedPrinters[i].ipaddress, expected[i].ipaddress) << i;
        EXPECT_EQ(searcher.m_listedPrinters[i].macaddress, expected[i].macaddress) << i;
        EXPECT_TRUE(searcher.m_listedPrinters[i].devicename.IsEmpty());
    }
}

// ---------------------------------------------------------------------------
// Message boxes and closing

TEST_F(SearchDialog, MessagesGoToTheHandlerFirstThenIntoABoxWithTheModesCaption)
{
    struct Case {
        const char* name;
        const wchar_t* options;
        const char* code;
        bool handler;
        bool handles;
        int answer;
        bool box;
        UINT type;
    };
    const Case cases[] = {
        {"a handler that handles", kModeOne, "EN", true, true, 6, false, 0},
        {"a handler that does not", kModeOne, "EN", true, false, 4, true, MB_YESNO},
        {"no handler", kModeOne, "EN", false, false, 4, true, MB_YESNO},
        {"Hebrew", kModeOne, "HB", false, false, 4, true, MB_YESNO | MB_RTLREADING},
        {"mode 0", L"<option><appname>ScoutDialogTests</appname></option>", "EN", false, false, 7, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessageBoxes();
        SetMessageBoxResponder([](const MessageBoxRecord&) { return IDRETRY; });
        Handler handler;
        handler.handles = c.handles;
        handler.answer = c.answer;
        auto dialog = Make(c.options, c.code, c.handler ? &handler : nullptr);
        Show(*dialog, {[&] {
            const int answer = dialog->ShowMessageBox(L"deletebtn.onclick", L"Sure?", MB_YESNO);
            EXPECT_EQ(answer, c.box ? IDRETRY : c.answer);
            const std::vector<MessageBoxRecord> boxes = MessageBoxes();
            ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
            if (c.box) {
                EXPECT_EQ(boxes[0].owner, dialog->m_hWnd);
                EXPECT_EQ(boxes[0].caption, L"Add Device");
                EXPECT_EQ(boxes[0].text, L"Sure?");
                EXPECT_EQ(boxes[0].type, c.type);
            }
            if (c.handler)
                EXPECT_EQ(handler.events, std::vector<std::wstring>{L"deletebtn.onclick"});
        }});
    }
}

// The address search's messages: an empty field, and an address that is not
// searched (.255) or does not answer (a test host where nothing runs) is
// named in the device-not-identified message with a one-record document for
// the host; a Stop gives no message.
TEST_F(SearchDialog, TheAddressSearchRefusesAnEmptyFieldAndNamesAnAddressItCannotIdentify)
{
    tessel::harness::TestNetwork network;
    std::string why;
    tessel::harness::TestHost* silentHost = network.AddHost(&why);
    ASSERT_NE(silentHost, nullptr) << why;
    const std::wstring silent(silentHost->IPv4().begin(), silentHost->IPv4().end());
    const std::wstring notIdentified = L"The \"" + silent + L"\" device cannot be identified.";
    struct Case {
        const char* name;
        std::wstring address;
        bool handler;
        bool stop;  // Search pressed twice at once
        const wchar_t* event;
        const wchar_t* box;  // null: no box of the dialog's own
        const wchar_t* documentAddress;
    };
    const Case cases[] = {
        {"empty, no handler", L"", false, false, nullptr, L"Input IP address.", nullptr},
        {"empty, handled", L"", true, false, L"iptext1.onempty", nullptr, nullptr},
        {"a broadcast address is not searched", L"10.77.0.255", false, false, nullptr,
         L"The \"10.77.0.255\" device cannot be identified.", L"10.77.0.255"},
        {"handled", L"10.77.0.255", true, false, L"iptext1.Invalid", nullptr, L"10.77.0.255"},
        {"an address that does not answer", silent, false, false, nullptr, notIdentified.c_str(), silent.c_str()},
        {"stopped", silent, true, true, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessageBoxes();
        SetMessageBoxResponder([](const MessageBoxRecord&) { return IDOK; });
        Handler handler;
        handler.handles = true;
        auto dialog = Make(kModeOne, "EN", c.handler ? &handler : nullptr);
        Show(*dialog, {[&] {
            FinishSearch(*dialog);
            dialog->m_nSearchMode = dialog->m_nSearchState = 2;
            dialog->ShowIpAddressPanel();
            dialog->m_editAddress.SetWindowText(c.address.c_str());
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1011, BN_CLICKED), 0);
            if (c.stop) {
                dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1011, BN_CLICKED), 0);
                EXPECT_EQ(dialog->m_nSearchState, 5);
            }
            FinishSearch(*dialog);
            EXPECT_EQ(dialog->m_nSearchState, 2);
            EXPECT_EQ(WindowText(&dialog->m_btnSearchAddress), L"Search");
            EXPECT_EQ(dialog->m_editAddress.m_bEnabledLook, 1);
            const std::vector<MessageBoxRecord> boxes = MessageBoxes();
            ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
            if (c.box) {
                EXPECT_EQ(boxes[0].text, c.box);
                EXPECT_EQ(boxes[0].caption, L"Add Device");
                EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
            }
            if (c.event)
                EXPECT_NE(std::find(handler.events.begin(), handler.events.end(), c.event), handler.events.end());
            else
                EXPECT_EQ(std::find(handler.events.begin(), handler.events.end(), L"iptext1.Invalid"),
                          handler.events.end());
            if (c.documentAddress) {
                ASSERT_NE(out, nullptr);
                const scout_test::DeviceListDocument document =
                    scout_test::ParseDeviceList(static_cast<const wchar_t*>(out));
                ASSERT_EQ(document.entries.size(), 1u);
                // The address is the record's only text (its mode a number).
                std::string filled;
                for (const auto& [name, text] : document.entries[0].text)
                    filled += text.empty() ? "" : name + "=" + text + " ";
                EXPECT_EQ(filled, "ipaddress=" + scout_test::Narrow(c.documentAddress) + " mode=0 ");
            }
        }});
        if (out) {
            GlobalFree(out);
            out = nullptr;
        }
    }
}

TEST_F(SearchDialog, ModeZeroOpensShowsNoModeAndClosesThroughTheSystemMenu)
{
    SetMessageBoxResponder([](const MessageBoxRecord&) { return IDOK; });
    auto dialog = Make(L"<option><appname>ScoutDialogTests</appname></option>");
    EXPECT_EQ(dialog->m_nDialogMode, 0);
    RunWhenIdle([&] {
        for (int id : {1007, 1012, 9006, 9005, 1109, 9002, 1010})
            EXPECT_FALSE(dialog->GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_EQ(dialog->m_listCtrl.GetHeaderCtrl()->GetItemCount(), 0);
        dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    EXPECT_TRUE(MessageBoxes().empty());
    // The empty device list was written.
    ASSERT_NE(out, nullptr);
    EXPECT_NE(std::wstring(static_cast<const wchar_t*>(out)).find(L"devicelist"), std::wstring::npos);
}

TEST_F(SearchDialog, TheCloseCommandWaitsWhileASearchRuns)
{
    auto dialog = Make();
    RunWhenIdle([&] {
        FinishSearch(*dialog);  // the first search's end makes the dialog idle
        dialog->m_bIdle = 0;
        dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    RunWhenIdle([&] {
        EXPECT_TRUE(IsWindow(dialog->m_hWnd));
        dialog->m_bIdle = 1;
        dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE | 2, 0);
    });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
}

// Search Now against a host that never answers: the second press stops it,
// the Stop button stays disabled until the search has ended, the busy frame
// turns every 100 ms while searching and every 200 ms while stopping, and
// the close command waits for the end; no worker outlives the dialog.
TEST_F(SearchDialog, SearchNowStopsOnASecondPressAndTheDialogClosesOnlyOnceItHasEnded)
{
    tessel::harness::TestNetwork network;
    std::string why;
    ASSERT_NE(network.AddHost(&why), nullptr) << why;  // silent: nothing runs there
    const size_t threads = ProcessThreadCount();
    auto dialog = Make();
    // Serves the worker's requests without moving the clock on.
    auto serveUntil = [&](auto done) {
        for (int step = 0; step < 2000 && !done(); ++step) {
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    auto advance = [&](int milliseconds) {
        for (int step = 0; step < milliseconds / 10; ++step) {
            clock.Advance(10);
            ProcessPendingMessages();
        }
    };
    RunWhenIdle([&] {
        FinishSearch(*dialog);
        // Two devices the dialog holds: the search lists them again first.
        dialog->m_printerList = {Record(0), Record(1)};
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
        EXPECT_EQ(dialog->m_nSearchState, 4);
        EXPECT_EQ(WindowText(&dialog->m_btnSearchNow), L"Stop");
        EXPECT_TRUE(dialog->m_btnSearchNow.IsWindowEnabled());
        // Only the searching tab stays available.
        EXPECT_EQ(std::vector<int>(
                      {dialog->m_bAutoTabAvailable, dialog->m_bAddressTabAvailable, dialog->m_bRangeTabAvailable}),
                  std::vector<int>({1, 0, 0}));
        for (int id : {1007, 1012, 9006})
            EXPECT_FALSE(dialog->GetDlgItem(id)->IsWindowEnabled()) << id;
        // Before the worker's BeginSearch has come: not idle (the range
        // fields, which read the flag, refuse keys), no closing either.
        EXPECT_EQ(dialog->m_bSearchBusy, 0);
        EXPECT_EQ(dialog->m_bIdle, 0);
        dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(dialog->closes, 0) << "no closing between the press and BeginSearch";
        ASSERT_TRUE(serveUntil([&] { return dialog->m_bSearchBusy != 0; }));
        EXPECT_EQ(dialog->m_bIdle, 0);
        dialog->busyTicks.clear();
        advance(300);
        dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(dialog->closes, 0) << "no closing while searching";
        // The second press, at once: stopping.
        const ULONGLONG stoppedAt = GetTickCount64();
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
        EXPECT_EQ(dialog->m_nSearchState, 5);
        EXPECT_EQ(dialog->m_bSearchRunning, 0);
        EXPECT_EQ(dialog->Text(9009), L"Stop Searching...");
        EXPECT_FALSE(dialog->m_btnSearchNow.IsWindowEnabled()) << "no third press before the end";
        EXPECT_EQ(CWnd::GetFocus(), &dialog->m_btnModeSearchNow);
        dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(dialog->closes, 0) << "no closing while stopping";
        advance(600);
        FinishSearch(*dialog);
        EXPECT_EQ(dialog->m_nSearchState, 1);
        EXPECT_EQ(WindowText(&dialog->m_btnSearchNow), L"Search");
        EXPECT_TRUE(dialog->m_btnSearchNow.IsWindowEnabled());
        EXPECT_TRUE(dialog->m_btnCancel.IsWindowEnabled());
        EXPECT_EQ(std::vector<int>(
                      {dialog->m_bAutoTabAvailable, dialog->m_bAddressTabAvailable, dialog->m_bRangeTabAvailable}),
                  std::vector<int>({1, 1, 1}));
        // Stopped before the discovery returned: only the held devices,
        // each put on top, checked.
        ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 2);
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(dialog->m_listCtrl.GetItemText(row, 3), Record(1 - row).ipaddress);
            EXPECT_TRUE(dialog->m_listCtrl.GetCheck(row)) << row;
        }
        // The frames' pace in each state.
        std::vector<ULONGLONG> searching;
        std::vector<ULONGLONG> stopping;
        // The timer set again as the search stops.
        for (const auto& tick : dialog->busyTicks) {
            if (tick.state == 5) {
                stopping.push_back(tick.at - stoppedAt);
                break;
            }
        }
        for (size_t i = 1; i < dialog->busyTicks.size(); ++i) {
            const auto& [at, state] = dialog->busyTicks[i];
            if (dialog->busyTicks[i - 1].state != state)
                continue;
            (state == 4 ? searching : stopping).push_back(at - dialog->busyTicks[i - 1].at);
        }
        EXPECT_EQ(searching, std::vector<ULONGLONG>(searching.size(), 100));
        EXPECT_GE(searching.size(), 2u);
        // A worker that sees the stop flag before the first 200 ms tick
        // leaves no stopping tick to measure.
        EXPECT_EQ(stopping, std::vector<ULONGLONG>(stopping.size(), 200));
        dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    EXPECT_EQ(dialog->closes, 1) << "honoured once the search has ended";
    EXPECT_EQ(SettledThreadCount(threads), threads);
}

TEST_F(SearchDialog, TheObjectReleasesItsPicturesFontsBrushAndMutexes)
{
    auto run = [this] {
        auto dialog = Make();
        EXPECT_NE(dialog->GetNamedMutex(), nullptr);
        Show(*dialog, {[&] {
            AddRows(*dialog, 2);
            dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            // The notice's colour request leaves the dialog a brush of its own.
            HDC dc = GetDC(dialog->m_staticNotice.m_hWnd);
            dialog->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(dialog->m_staticNotice.m_hWnd));
            ReleaseDC(dialog->m_staticNotice.m_hWnd, dc);
            EXPECT_NE(dialog->m_hCtlBrush, nullptr);
            EXPECT_NE(dialog->m_hPanelNormal, nullptr);
        }});
        dialog.reset();
        if (out) {
            GlobalFree(out);
            out = nullptr;
        }
    };
    run();  // what the layer keeps once made
    const size_t objects = GdiObjectCount();
    const size_t handles = OpenHandleCount();
    run();
    EXPECT_EQ(GdiObjectCount(), objects);
    EXPECT_EQ(OpenHandleCount(), handles);
}

// ---------------------------------------------------------------------------
// Pictures

TEST_F(SearchDialog, PicturesOfModeOneWithFiveRowsAndAHoveredPanel)
{
    struct Look {
        const char* code;
        bool testFont;
        const char* golden;
    };
    for (const Look& look : {Look{"EN", true, "dialog_mode1"}, Look{"HB", true, "dialog_mode1_rtl"},
                             Look{"EN", false, "dialog_mode1_dejavu"}}) {
        SCOPED_TRACE(look.golden);
        UseTestFontForAllFaces(look.testFont);
        auto dialog = Make(kModeOne, look.code);
        Show(*dialog, {[&] {
                           // The search that mode 1 starts as it opens ends first, so
                           // that its end does not meet the hover below.
                           FinishSearch(*dialog);
                           AddRows(*dialog, 5);
                           dialog->m_listCtrl.SetItemCheck(1, true);
                           dialog->m_listCtrl.SetItemCheck(3, true);
                           dialog->CheckbtnEnableState();
                           // Over the address panel (client points are mirrored right to left).
                           MoveTo(dialog->m_hWnd, POINT{300, 50});
                       },
                       [&] {
                           EXPECT_EQ(dialog->m_nHoverPanel, 2);
                           dialog->RedrawWindow(nullptr, nullptr,
                                                RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                           CRect client;
                           dialog->GetClientRect(&client);
                           if (look.testFont)
                               ExpectGolden(dialog->m_hWnd, TESSEL_GOLDEN_DIR, look.golden, client);
                           else
                               ExpectGolden(dialog->m_hWnd, TESSEL_GOLDEN_DIR, look.golden, client, 48,
                                            client.Width() * client.Height() / 100);
                           if (!look.testFont)
                               EXPECT_TRUE(TextsFit(dialog->m_hWnd));
                       }});
    }
    UseTestFontForAllFaces(true);
}

// A Search Now while it searches ("Searching..." beside the busy frame, the
// Stop button enabled) and once stopped ("Stop Searching...", the Stop
// button disabled); the other tabs unavailable in both.
TEST_F(SearchDialog, PictureOfADialogThatIsStopping)
{
    tessel::harness::TestNetwork network;
    std::string why;
    ASSERT_NE(network.AddHost(&why), nullptr) << why;  // silent: the search waits for it
    auto dialog = Make();
    Show(*dialog, {[&] {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
        for (int step = 0; step < 2000 && !dialog->m_bSearchBusy; ++step) {
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        CRect client;
        dialog->GetClientRect(&client);
        // Searching first: "Searching..." in the same place, Stop enabled.
        ASSERT_EQ(dialog->m_nSearchState, 4);
        dialog->m_nAnimFrame = 3;
        dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ExpectGolden(dialog->m_hWnd, TESSEL_GOLDEN_DIR, "dialog_mode1_searching", client);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
        ASSERT_EQ(dialog->m_nSearchState, 5);
        dialog->m_nAnimFrame = 3;
        dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ExpectGolden(dialog->m_hWnd, TESSEL_GOLDEN_DIR, "dialog_mode1_stopping", client);
        FinishSearch(*dialog);
    }});
}

// The list sorted by its address column (the arrow on its title), and the
// range panel while its search waits for a silent host, the status line
// naming the address it reads.
TEST_F(SearchDialog, PicturesOfTheListSortedByAddressAndOfTheRangePanelWhileSearching)
{
    auto sorted = Make();
    Show(*sorted,
         {[&] {
              FinishSearch(*sorted);
              const wchar_t* addresses[] = {L"192.168.0.10", L"USB001", L"192.168.1.1", L"192.168.0.9"};
              for (int i = 0; i < 4; ++i) {
                  PrinterInfo record = Record(i);
                  record.ipaddress = record.column3 = addresses[i];
                  int index = sorted->ChackOverlap(&record);
                  sorted->InputPrinterInfo(&record, &index, 1, 0, 1);
              }
              CRect title;
              sorted->m_listCtrl.m_header.GetItemRect(3, &title);
              Click(sorted->m_listCtrl.m_header.m_hWnd, POINT{title.CenterPoint().x, 9});
          },
          [&] {
              std::vector<std::wstring> order;
              for (const PrinterInfo& row : *sorted->m_pListItems)
                  order.emplace_back(row.column3.GetString());
              EXPECT_EQ(order, (std::vector<std::wstring>{L"USB001", L"192.168.0.9", L"192.168.0.10", L"192.168.1.1"}));
              MoveTo(sorted->m_hWnd, POINT{700, 500});  // away from the header
          },
          [&] {
              sorted->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
              CRect client;
              sorted->GetClientRect(&client);
              ExpectGolden(sorted->m_hWnd, TESSEL_GOLDEN_DIR, "dialog_mode1_sorted", client);
          }});
    sorted.reset();
    if (out) {
        GlobalFree(out);
        out = nullptr;
    }

    tessel::harness::TestNetwork network;
    std::string why;
    ASSERT_NE(network.AddHost(&why), nullptr) << why;  // silent: the search waits for it
    auto dialog = Make();
    Show(*dialog, {[&] {
        dialog->m_nSearchMode = dialog->m_nSearchState = 3;
        dialog->ShowIpRangePanel();
        dialog->m_ipRangeStart.SetWindowText(L"10.77.0.1");
        dialog->m_ipRangeEnd.SetWindowText(L"10.77.0.6");
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1013, BN_CLICKED), 0);
        for (int step = 0; step < 2000 && !dialog->m_bSearchBusy; ++step) {
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(dialog->m_nSearchState, 4);
        dialog->SetStatusText(L"10.77.0.5");
        dialog->m_nAnimFrame = 5;
        dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        CRect client;
        dialog->GetClientRect(&client);
        ExpectGolden(dialog->m_hWnd, TESSEL_GOLDEN_DIR, "dialog_mode1_range_searching", client);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1013, BN_CLICKED), 0);
        FinishSearch(*dialog);
    }});
}

// ---------------------------------------------------------------------------
// The exports with rows in the list (the exports linked into the test)

CBrisk2_SearcherDlg* ShownDialog()
{
    return dynamic_cast<CBrisk2_SearcherDlg*>(CWnd::FromHandlePermanent(GetActiveWindow()));
}

bool g_confirmAnswer = false;
std::vector<int> g_confirmCounts;
bool ConfirmAdd(int count)
{
    g_confirmCounts.push_back(count);
    return g_confirmAnswer;
}

TEST_F(SearchDialog, AddWritesTheCheckedDevicesAndClosesWithOk)
{
    struct Case {
        const char* name;
        bool handles;
        int answer;
        std::vector<int> checked;
        int modal;  // 0: still open after Add
        std::vector<std::wstring> events;
        size_t devices;
    };
    const Case cases[] = {
        {"two of three checked", true, IDYES, {0, 2}, IDOK, {L"addbtn.onclick"}, 2},
        {"none checked", true, IDYES, {}, 0, {L"addbtn.onclick", L"checkbox.onempty"}, 0},
        {"answered No", true, IDNO, {1}, 0, {L"addbtn.onclick"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handler handler;
        handler.handles = c.handles;
        handler.answer = c.answer;
        HGLOBAL document = nullptr;
        int modal = 7;
        std::wstring written;
        RunWhenIdle([&] {
            CBrisk2_SearcherDlg* dialog = ShownDialog();
            ASSERT_NE(dialog, nullptr);
            FinishSearch(*dialog);  // its end re-lists the rows
            AddRows(*dialog, 3);
            for (int row : c.checked)
                dialog->m_listCtrl.SetItemCheck(row, true);
            dialog->CheckbtnEnableState();
            EXPECT_EQ(dialog->m_btnAdd.IsWindowEnabled() != 0, !c.checked.empty());
            // Add as it stands when its rows were unchecked behind its back.
            dialog->m_btnAdd.EnableWindow(TRUE);
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1007, BN_CLICKED), 0);
        });
        if (!c.modal) {
            RunWhenIdle([&] {
                // Still open: the document as Add left it, then Cancel.
                ASSERT_NE(ShownDialog(), nullptr);
                written = document ? static_cast<const wchar_t*>(document) : L"";
                ShownDialog()->SendMessage(WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
            });
        }
        EXPECT_EQ(GetDeviceList_LCode(nullptr, "EN", kModeOne, &modal, &document, &handler), 0);
        EXPECT_EQ(modal, c.modal ? c.modal : IDCANCEL);
        EXPECT_EQ(handler.events, c.events);
        if (c.modal)
            written = static_cast<const wchar_t*>(document);
        size_t devices = 0;
        for (size_t at = written.find(L"<device>"); at != std::wstring::npos; at = written.find(L"<device>", at + 1))
            ++devices;
        EXPECT_EQ(devices, c.devices);
        // Rows 0, 1, 2 are the devices 3, 2, 1.
        for (int row : c.checked)
            EXPECT_NE(written.find(L"Halvern P" + std::to_wstring(3 - row) + L"00"), std::wstring::npos) << row;
        if (c.checked.size() == 2)
            EXPECT_EQ(written.find(L"Halvern P200"), std::wstring::npos);
        if (document)
            GlobalFree(document);
    }
}

TEST_F(SearchDialog, GetDeviceList3AsksItsCallbackBeforeTheDialogCloses)
{
    g_confirmCounts.clear();
    g_confirmAnswer = false;
    SetMessageBoxResponder([](const MessageBoxRecord&) { return IDYES; });
    std::vector<wchar_t> buffer(4096, L'#');
    int modal = 7;
    RunWhenIdle([&] {
        CBrisk2_SearcherDlg* dialog = ShownDialog();
        ASSERT_NE(dialog, nullptr);
        FinishSearch(*dialog);  // its end re-lists the rows
        AddRows(*dialog, 2);
        dialog->m_listCtrl.SetItemCheck(1, true);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1007, BN_CLICKED), 0);
    });
    RunWhenIdle([&] {
        ASSERT_NE(ShownDialog(), nullptr) << "the callback said no";
        g_confirmAnswer = true;
        ShownDialog()->SendMessage(WM_COMMAND, MAKEWPARAM(1007, BN_CLICKED), 0);
    });
    EXPECT_EQ(GetDeviceList3(&ConfirmAdd, nullptr, WORD(1033), nullptr, kModeOne, &modal, buffer.data(),
                             static_cast<int>(buffer.size()), nullptr),
              0);
    EXPECT_EQ(modal, IDOK);
    EXPECT_EQ(g_confirmCounts, (std::vector<int>{1, 1}));
    const std::wstring copied(buffer.data());
    EXPECT_NE(copied.find(L"Halvern P100"), std::wstring::npos);
    EXPECT_EQ(copied.find(L"Halvern P200"), std::wstring::npos);
    // The boxes the dialog showed itself: the question, twice, in its mode's caption.
    const std::vector<MessageBoxRecord> boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Do you want to add selected device(s)?");
    EXPECT_EQ(boxes[0].caption, L"Add Device");
}

// ---------------------------------------------------------------------------
// The range search

TEST(RangeIterator, CountsAcrossPartsTrimsAndChecksRanges)
{
    const struct {
        const wchar_t* from;
        const wchar_t* next;
    } steps[] = {
        {L"10.0.0.7", L"10.0.0.8"},         {L"10.0.0.255", L"10.0.1.0"}, {L"10.255.255.255", L"11.0.0.0"},
        {L"010.000.000.009", L"10.0.0.10"}, {L"255.255.255.255", L""},
    };
    for (const auto& step : steps) {
        CIPRangeIterator range;
        range.SetRange(step.from, L"255.255.255.255");
        EXPECT_EQ(range.Increment(), step.next) << step.from;
        EXPECT_EQ(range.m_strCurrent, step.from);
    }
    const struct {
        const wchar_t* part;
        const wchar_t* bare;
    } parts[] = {{L"0", L"0"}, {L"000", L"0"}, {L"007", L"7"}, {L"042", L"42"}, {L"123", L"123"}};
    for (const auto& part : parts)
        EXPECT_EQ(CIPRangeIterator::TrimLeadingZeros(part.part), part.bare) << part.part;
    EXPECT_EQ(CIPRangeIterator::IncrementOctet(L"255"), L"0");
    EXPECT_EQ(CIPRangeIterator::IncrementOctet(L"x"), L"1");
    // Parts compare as numbers: 9 is below 10.
    EXPECT_TRUE(CIPRangeIterator::IsInRange(L"10.0.0.9", L"10.0.0.9", L"10.0.0.10"));
    EXPECT_TRUE(CIPRangeIterator::IsInRange(L"10.0.0.10", L"10.0.0.9", L"10.0.0.10"));
    EXPECT_FALSE(CIPRangeIterator::IsInRange(L"10.0.0.11", L"10.0.0.9", L"10.0.0.10"));
    EXPECT_FALSE(CIPRangeIterator::IsInRange(L"10.0.0", L"10.0.0.1", L"10.0.0.20"));
    EXPECT_FALSE(CIPRangeIterator::IsInRange(L"10.0.0.5", L"", L"10.0.0.20"));
}

namespace {

// The control's dotted text: an empty part leaves its field blank.
void SetRangeFields(CIPAddressCtrl& control, const wchar_t* text)
{
    control.SetWindowText(text);
}

}  // namespace

TEST_F(SearchDialog, TheRangeSearchChecksItsEndsBeforeItStartsOrStops)
{
    struct Case {
        const char* name;
        const wchar_t* start;
        const wchar_t* end;
        const wchar_t* box;  // null: the search starts
        const wchar_t* shownStart;
        const wchar_t* shownEnd;
    };
    const Case cases[] = {
        {"a start ending in .0 begins at .1", L"10.77.0.0", L"10.77.0.20", nullptr, L"10.77.0.1", L"10.77.0.20"},
        {"equal ends", L"10.77.0.10", L"10.77.0.10", L"Please enter valid IP Range", L"10.77.0.10", L"10.77.0.10"},
        {"a reversed range", L"10.77.0.200", L"10.77.0.100", L"Please enter valid IP Range", L"10.77.0.200",
         L"10.77.0.100"},
        {"three fields of the start", L"10.77.0.", L"10.77.0.20", L"Input IP address.", L"", L"10.77.0.20"},
        {"three fields of the end", L"10.77.0.1", L"10.77..20", L"Input IP address.", L"10.77.0.1", L""},
        // Both ends become .1 in their controls before the check finds them equal.
        {"both ends ending in .0", L"10.77.0.0", L"10.77.0.0", L"Please enter valid IP Range", L"10.77.0.1",
         L"10.77.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessageBoxes();
        SetMessageBoxResponder([](const MessageBoxRecord&) { return IDOK; });
        auto dialog = Make();
        Show(*dialog, {[&] {
            dialog->m_nSearchMode = dialog->m_nSearchState = 3;
            dialog->ShowIpRangePanel();
            SetRangeFields(dialog->m_ipRangeStart, c.start);
            SetRangeFields(dialog->m_ipRangeEnd, c.end);
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1013, BN_CLICKED), 0);
            const std::vector<MessageBoxRecord> boxes = MessageBoxes();
            ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
            if (c.box) {
                EXPECT_EQ(boxes[0].text.find(c.box), 0u) << boxes[0].text;
                EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
                // The control hands the focus to its first field.
                const HWND focus = GetFocus();
                EXPECT_TRUE(focus == dialog->m_ipRangeStart.m_hWnd || ::IsChild(dialog->m_ipRangeStart.m_hWnd, focus));
                EXPECT_EQ(dialog->m_nSearchState, 3);
            } else {
                EXPECT_EQ(dialog->m_nSearchState, 4);
                EXPECT_EQ(WindowText(&dialog->m_btnSearchRange), L"Stop");
            }
            EXPECT_EQ(CBrisk2_SearcherDlg::GetIPAddressText(dialog->m_ipRangeStart), c.shownStart);
            EXPECT_EQ(CBrisk2_SearcherDlg::GetIPAddressText(dialog->m_ipRangeEnd), c.shownEnd);
            FinishSearch(*dialog);
            EXPECT_EQ(dialog->m_nSearchState, 3);
        }});
    }
}

// Where the status line and the busy indicator go: the range panel moves
// them for German and French, every other search keeps one place.
TEST_F(SearchDialog, TheStatusLineAndBusyIndicatorMoveForTheRangeInGermanAndFrench)
{
    struct Case {
        const char* code;
        int mode;
        CRect status;
        CPoint busy;
    };
    const Case cases[] = {
        {"GR", 3, {42, 131, 300, 155}, {10, 122}}, {"FN", 3, {60, 131, 300, 155}, {22, 122}},
        {"EN", 3, {93, 131, 285, 155}, {52, 122}}, {"HB", 3, {93, 131, 285, 155}, {52, 122}},
        {"GR", 1, {93, 131, 350, 155}, {52, 122}}, {"FN", 2, {93, 131, 350, 155}, {52, 122}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " mode " << c.mode);
        SetMessageBoxResponder([](const MessageBoxRecord&) { return IDOK; });
        auto dialog = Make(kModeOne, c.code);
        Show(*dialog, {[&] {
            dialog->m_nSearchMode = dialog->m_nSearchState = c.mode;
            if (c.mode == 3) {
                // The range button places them first, also when its range is refused.
                dialog->ShowIpRangePanel();
                dialog->m_ipRangeStart.SetWindowText(L"10.77.0.9");
                dialog->m_ipRangeEnd.SetWindowText(L"10.77.0.9");
                dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1013, BN_CLICKED), 0);
                EXPECT_EQ(dialog->m_nSearchState, 3) << "no search";
            } else {
                dialog->PlaceStatusLine();
            }
            EXPECT_EQ(dialog->m_rcStatusText, c.status);
            EXPECT_EQ(dialog->m_ptBusyIcon, c.busy);
            EXPECT_EQ(dialog->m_rcBusy, CRect(c.busy, CSize(32, 32)));
        }});
    }
}

// The host's filter: every printer but the model it cannot take.
class RangeFilterHost : public IAppHandler {
public:
    int OnAddDevice(HGLOBAL deviceXml, HGLOBAL*) override
    {
        const auto* text = static_cast<const wchar_t*>(GlobalLock(deviceXml));
        const bool refused = text && std::wcsstr(text, L"TQ-5100");
        GlobalUnlock(deviceXml);
        return refused ? 0 : 1;
    }
};

// Printers at 10.77.0.2 to 10.77.0.6: the first answers its status query
// (the one information query per printer that the listing makes) 400 ms
// late, so the other reports come while it is being read; the third is a
// model the host's filter refuses. Every printer traces its requests. The
// list is sorted by its address column while the rows come in.
TEST_F(SearchDialog, TheRangeSearchListsEachPrinterOnceAndItsRangeIsRememberedForTheNextDialog)
{
    tessel::harness::TestNetwork network;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> sims;
    std::vector<std::wstring> printers;
    std::string why;
    const std::string status = "1.3.6.1.4.1.32473.11.5.1.1.9.15.0";
    const std::vector<std::vector<std::string>> arguments = {
        {"--mac", "02:ab:cd:00:45:01", "--snmp-delay", "400", "--snmp-delay-object", status},
        {"--mac", "02:ab:cd:00:45:02"},
        {"--mac", "02:ab:cd:00:45:03", "--model", "Halvern TQ-5100"},
        {"--mac", "02:ab:cd:00:45:04"},
        {"--mac", "02:ab:cd:00:45:05"},
    };
    for (const auto& extra : arguments) {
        tessel::harness::TestHost* host = network.AddHost(&why);
        ASSERT_NE(host, nullptr) << why;
        sims.push_back(std::make_unique<tessel::harness::ChildProcess>());
        std::vector<std::string> all = {"--snmp", "--snmp-trace"};
        all.insert(all.end(), extra.begin(), extra.end());
        ASSERT_TRUE(tessel::harness::StartPrinterSim(*sims.back(), all, host));
        if (extra.size() < 4 || extra[3] != "Halvern TQ-5100")
            printers.emplace_back(host->IPv4().begin(), host->IPv4().end());
    }
    // The status queries each printer took since the last look.
    auto statusQueries = [&] {
        std::vector<int> counts;
        for (auto& sim : sims) {
            int count = 0;
            std::string line;
            while (sim->ReadLine(line, 50))
                count += line == "snmp get " + status ? 1 : 0;
            counts.push_back(count);
        }
        return counts;
    };
    // The range's search, its virtual time moved on in small steps so that
    // the printers' answers come within their time-outs.
    auto searchRange = [&](CBrisk2_SearcherDlg& dialog) {
        dialog.m_nSearchMode = dialog.m_nSearchState = 3;
        dialog.ShowIpRangePanel();
        dialog.m_ipRangeStart.SetWindowText(L"10.77.0.1");
        dialog.m_ipRangeEnd.SetWindowText(L"10.77.0.6");
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1013, BN_CLICKED), 0);
        EXPECT_EQ(dialog.m_nSearchState, 4);
        for (int step = 0; step < 6000 && dialog.m_nSearchState >= 4; ++step) {
            clock.Advance(10);
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(dialog.m_nSearchState, 3);
    };
    // The listed addresses in list order, and sorted.
    auto rows = [](CBrisk2_SearcherDlg& dialog) {
        std::vector<std::wstring> addresses;
        for (const PrinterInfo& row : *dialog.m_pListItems)
            addresses.emplace_back(row.ipaddress.GetString());
        return addresses;
    };
    auto listed = [&](CBrisk2_SearcherDlg& dialog) {
        std::vector<std::wstring> addresses = rows(dialog);
        std::sort(addresses.begin(), addresses.end());
        return addresses;
    };
    // A click on a column's title, as a person makes it.
    auto clickColumn = [&](CBrisk2_SearcherDlg& dialog, int column) {
        CRect title;
        dialog.m_listCtrl.m_header.GetItemRect(column, &title);
        Click(dialog.m_listCtrl.m_header.m_hWnd, POINT{title.CenterPoint().x, 9});
        ProcessPendingMessages();
    };
    std::vector<std::wstring> descending = printers;
    std::reverse(descending.begin(), descending.end());
    RangeFilterHost filter;
    auto dialog = Make(kModeOne, "EN", &filter);
    Show(*dialog, {[&] {
        statusQueries();  // what the first Search Now asked
        // Sorted by the address column: each row the search lists takes its
        // place in that order.
        clickColumn(*dialog, 3);
        searchRange(*dialog);
        EXPECT_EQ(rows(*dialog), printers);
        EXPECT_EQ(statusQueries(), (std::vector<int>{1, 1, 1, 1, 1}));
        // A second search lists the same printers once again, each asked
        // once, now the other way round.
        clickColumn(*dialog, 3);
        searchRange(*dialog);
        EXPECT_EQ(rows(*dialog), descending);
        EXPECT_EQ(statusQueries(), (std::vector<int>{1, 1, 1, 1, 1}));
        // Stop: the status text goes, the rows listed so far stay.
        dialog->m_ipRangeStart.SetWindowText(L"10.77.0.1");
        dialog->m_ipRangeEnd.SetWindowText(L"10.77.0.6");
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1013, BN_CLICKED), 0);
        // Stopped once the first printer of this search is listed. The test
        // moves the clock no further meanwhile: the range's silent addresses
        // (10.77.0.1 and 10.77.0.6) keep the search on until their time-outs,
        // so the Stop comes while it searches, however slowly the rows come
        // in (with the clock moved on, the rest of the search could end
        // between two looks on a busy machine).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(dialog->m_bSearchBusy && !dialog->m_pListItems->empty()) && std::chrono::steady_clock::now() < until) {
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const size_t before = dialog->m_pListItems->size();
        ASSERT_GE(before, 1u) << "no printer listed within a minute";
        ASSERT_TRUE(dialog->m_bSearchBusy);
        EXPECT_FALSE(dialog->m_strStatusText.IsEmpty());
        // A click on another title while searching only redraws.
        clickColumn(*dialog, 1);
        EXPECT_EQ(dialog->m_listCtrl.m_header.m_nSortColumn, 3);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1013, BN_CLICKED), 0);
        EXPECT_EQ(dialog->m_nSearchState, 5);
        EXPECT_TRUE(dialog->m_strStatusText.IsEmpty());
        FinishSearch(*dialog);
        const std::vector<std::wstring> after = rows(*dialog);
        ASSERT_GE(after.size(), before);
        EXPECT_TRUE(std::is_sorted(after.begin(), after.end(), std::greater<>())) << "still by address, descending";
        EXPECT_EQ(dialog->m_listCtrl.m_header.m_nSortColumn, 3);
        for (int asked : statusQueries())
            EXPECT_LE(asked, 1);
    }});
    // The next dialog offers the range last searched.
    auto next = Make();
    Show(*next, {[&] {
        EXPECT_EQ(next->m_strRangeStart, L"10.77.0.1");
        EXPECT_EQ(next->m_strRangeEnd, L"10.77.0.6");
        EXPECT_EQ(CBrisk2_SearcherDlg::GetIPAddressText(next->m_ipRangeEnd), L"10.77.0.6");
    }});
}

// Two printer-sim printers of two models in test hosts of the network, the
// first with a model name that begins with the maker's; each row as
// "<address> <Model Name column>", in address order.
// With withExt, their device IDs list EXT without an extended device ID to
// read, and each prints the requests it takes.
std::vector<std::wstring> StartTwoModels(tessel::harness::TestNetwork& network,
                                         std::vector<std::unique_ptr<tessel::harness::ChildProcess>>& sims,
                                         bool withExt = false)
{
    struct Printer {
        const char* model;
        const char* mac;
        const char* name;
        const wchar_t* column1;
    };
    const Printer printers[] = {{"Halvern LX-4200", "02:ab:cd:00:44:01", "Front desk", L"Halvern LX-4200"},
                                {"MF-7", "02:ab:cd:00:44:02", "Print room", L"Halvern MF-7"}};
    std::vector<std::wstring> rows;
    std::string why;
    for (const Printer& printer : printers) {
        tessel::harness::TestHost* host = network.AddHost(&why);
        EXPECT_NE(host, nullptr) << why;
        if (!host)
            return {};
        std::vector<std::string> arguments = {"--snmp",     "--mac",      printer.mac,  "--model", printer.model,
                                              "--sys-name", printer.name, "--location", "Floor 2"};
        if (withExt)
            arguments.insert(
                arguments.end(),
                {"--device-id", std::string("MFG:Halvern;CMD:PJL,EXT;MDL:") + printer.model + ";", "--snmp-trace"});
        sims.push_back(std::make_unique<tessel::harness::ChildProcess>());
        EXPECT_TRUE(tessel::harness::StartPrinterSim(*sims.back(), arguments, host));
        rows.push_back(std::wstring(host->IPv4().begin(), host->IPv4().end()) + L" " + printer.column1);
    }
    return rows;
}

// Whether every UDP socket of the network namespace of process pid holds no
// datagram its owner has not read yet.
bool NothingUnread(pid_t pid)
{
    for (const char* table : {"udp", "udp6"}) {
        std::ifstream file("/proc/" + std::to_string(pid) + "/net/" + table);
        std::string line;
        std::getline(file, line);  // the column heads
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            const size_t colon = queues.find(':');
            if (colon != std::string::npos && std::stoul(queues.substr(colon + 1), nullptr, 16) != 0)
                return false;
        }
    }
    return true;
}

// Moves the virtual clock on slowly enough that printers in test hosts
// answer within the discovery's time-outs, serving the dialog meanwhile,
// until done (at most 60 s of virtual time).
template <class Done> bool AdvanceUntil(tessel::platform::VirtualClock& clock, Done done)
{
    for (int step = 0; step < 12000 && !done(); ++step) {
        clock.Advance(5);
        ProcessPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

bool SearchEnded(CBrisk2_SearcherDlg& dialog)
{
    return !dialog.m_bSearchBusy && dialog.m_nSearchState < 4;
}

std::vector<std::wstring> ListedRows(CBrisk2_SearcherDlg& dialog)
{
    std::vector<std::wstring> listed;
    for (const PrinterInfo& row : *dialog.m_pListItems)
        listed.push_back(std::wstring(row.ipaddress.GetString()) + L" " + row.column1.GetString());
    std::sort(listed.begin(), listed.end());
    return listed;
}

// Each printer answers the IPv4 broadcast and the IPv6 multicast: it is
// listed once, under its IPv4 address (one that answers over IPv6 only,
// under its IPv6 address), and the Model Name column names the maker once
// whether or not the model's name begins with it.
TEST_F(SearchDialog, SearchNowListsEachPrinterOnceUnderItsIPv4AddressAndNamesTheMakerOnce)
{
    tessel::harness::TestNetwork network;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> sims;
    std::vector<std::wstring> expected = StartTwoModels(network, sims);
    ASSERT_EQ(expected.size(), 2u);
    // A printer that answers over IPv6 only is listed under that address.
    std::string why;
    tessel::harness::TestHost* v6 = network.AddHost(&why);
    ASSERT_NE(v6, nullptr) << why;
    sims.push_back(std::make_unique<tessel::harness::ChildProcess>());
    ASSERT_TRUE(tessel::harness::StartPrinterSim(
        *sims.back(), {"--snmp", "--snmp-listen", "udp6:161", "--mac", "02:ab:cd:00:44:06", "--model", "LX-6"}, v6));
    expected.push_back(std::wstring(v6->IPv6().begin(), v6->IPv6().end()) + L" Halvern LX-6");
    std::sort(expected.begin(), expected.end());
    auto dialog = Make();
    // The search that the dialog starts as it opens, then one more.
    Show(*dialog, {[&] {
        ASSERT_TRUE(AdvanceUntil(clock, [&] { return SearchEnded(*dialog); }));
        EXPECT_EQ(ListedRows(*dialog), expected);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
        ASSERT_TRUE(AdvanceUntil(clock, [&] { return SearchEnded(*dialog); }));
        EXPECT_EQ(ListedRows(*dialog), expected);
        EXPECT_EQ(dialog->m_listCtrl.GetItemCount(), 3);
    }},
         false);
}

// An address search keeps the rows and puts the device it finds on top,
// selected and checked; a device already listed leaves its old row.
TEST_F(SearchDialog, AnAddressSearchMovesAListedPrinterToTheTopSelectedAndChecked)
{
    tessel::harness::TestNetwork network;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> sims;
    ASSERT_EQ(StartTwoModels(network, sims).size(), 2u);
    auto dialog = Make();
    Show(*dialog, {[&] {
        ASSERT_TRUE(AdvanceUntil(clock, [&] { return SearchEnded(*dialog); }));
        ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 2);
        const CString top = dialog->m_listCtrl.GetItemText(0, 3);
        const CString bottom = dialog->m_listCtrl.GetItemText(1, 3);
        dialog->m_nSearchMode = dialog->m_nSearchState = 2;
        dialog->ShowIpAddressPanel();
        dialog->m_editAddress.SetWindowText(bottom);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1011, BN_CLICKED), 0);
        ASSERT_TRUE(AdvanceUntil(clock, [&] { return SearchEnded(*dialog); }));
        ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), 2);
        EXPECT_EQ(dialog->m_listCtrl.GetItemText(0, 3), bottom);
        EXPECT_EQ(dialog->m_listCtrl.GetItemText(1, 3), top);
        EXPECT_EQ((*dialog->m_pListItems)[0].ipaddress, bottom);
        EXPECT_TRUE(dialog->m_listCtrl.IsItemSelected(0));
        EXPECT_TRUE(dialog->m_listCtrl.GetCheck(0));
        EXPECT_FALSE(dialog->m_listCtrl.GetCheck(1));
        EXPECT_TRUE(MessageBoxes().empty());
    }},
         false);
}

// Stop while the additional-info threads wait for printers that went silent
// once the discovery had found them: the search ends within the collection's
// wait for a report (250 ms) while their queries still run, and the dialog,
// closed at once, returns only once the worker and its threads have ended.
// Each thread was in its first query (the extended device ID) and asks
// nothing more: no printer is asked its status.
TEST_F(SearchDialog, AStopWhileTheAdditionalInformationIsReadEndsTheSearchAtOnce)
{
    tessel::harness::TestNetwork network;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> sims;
    ASSERT_EQ(StartTwoModels(network, sims, true).size(), 2u);
    // The printers stopped by the test go on before they are ended. They
    // are stopped with nothing left unread: a question of the discovery that
    // a printer had not yet read (a repeat sent while a loaded machine kept
    // it from answering) would be printed once it goes on, as if asked after
    // the Stop.
    bool paused = false;
    auto pause = [&](bool stop) {
        if (!stop) {
            for (auto& sim : sims)
                kill(sim->Pid(), SIGCONT);
            paused = false;
            return;
        }
        for (int attempt = 0; attempt < 1000; ++attempt) {
            bool allRead = true;
            for (auto& sim : sims)
                allRead = allRead && NothingUnread(sim->Pid());
            if (allRead) {
                for (auto& sim : sims)
                    kill(sim->Pid(), SIGSTOP);
                bool stillRead = true;
                for (auto& sim : sims)
                    stillRead = stillRead && NothingUnread(sim->Pid());
                if (stillRead)
                    break;
                for (auto& sim : sims)
                    kill(sim->Pid(), SIGCONT);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        paused = true;
    };
    struct Resume {
        std::function<void()> go;
        ~Resume() { go(); }
    } resume{[&] {
        if (paused)
            pause(false);
    }};
    tessel::harness::ChildProcess waker;
    static constexpr const char* kStatusObject = "get 1.3.6.1.4.1.32473.11.5.1.1.9.15.0";
    std::vector<int> askedBeforeStop(sims.size(), 0);
    const size_t threads = ProcessThreadCount();
    auto dialog = Make();
    Show(*dialog, {[&] {
        // The worker's first request after BeginSearch's comes once the
        // discovery has returned, before any additional-info thread starts.
        int calls = 0;
        dialog->onSearchCall = [&] {
            if (++calls == 2)
                pause(true);
        };
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
        ASSERT_TRUE(AdvanceUntil(clock, [&] { return paused; }));
        dialog->onSearchCall = nullptr;
        // The worker waiting for a report and the additional-info threads in
        // their queries (now and then a printer still answers the one query
        // it got as it was stopped; one thread in its query is enough).
        for (int step = 0; step < 2000 && ProcessThreadCount() < threads + 3; ++step) {
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(ProcessThreadCount(), threads + 2);
        ASSERT_TRUE(clock.AwaitTimedWaiters(2));
        // What the stopped printers printed so far: the opening search's
        // questions (a retried one counts twice on a busy machine).
        for (size_t i = 0; i < sims.size(); ++i) {
            std::string line;
            while (sims[i]->ReadLine(line, 100))
                askedBeforeStop[i] += line.find(kStatusObject) != std::string::npos ? 1 : 0;
        }
        const ULONGLONG stoppedAt = GetTickCount64();
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
        EXPECT_EQ(dialog->m_nSearchState, 5);
        for (int step = 0; step < 250 && dialog->m_bSearchBusy; ++step) {
            clock.Advance(10);
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(dialog->m_bSearchBusy, 0);
        // The collection's wait for a report (250 ms), with room for the
        // worker's turn to come on a busy machine while the test's clock
        // moves on; that the search did not wait for the queries shows in
        // the threads that still ask (below).
        EXPECT_LE(GetTickCount64() - stoppedAt, 2500u);
        EXPECT_EQ(dialog->m_nSearchState, 1);
        EXPECT_EQ(WindowText(&dialog->m_btnSearchNow), L"Search");
        EXPECT_TRUE(dialog->m_btnCancel.IsWindowEnabled());
        EXPECT_LE(dialog->m_listCtrl.GetItemCount(), 1) << "the silent printer is not listed";
        EXPECT_GE(ProcessThreadCount(), threads + 2) << "an additional-info thread still asks";
        // The dialog closes at once; the printers answer again half a second
        // later (a process of their own wakes them), and the dialog returns
        // once the worker and its threads have ended.
        std::string command = "sleep 0.5; kill -CONT";
        for (auto& sim : sims)
            command += " " + std::to_string(sim->Pid());
        ASSERT_TRUE(waker.Start({"/bin/sh", "-c", command}));
    }});
    EXPECT_EQ(SettledThreadCount(threads), threads);
    waker.Wait(tessel::harness::kChildWaitMs);
    paused = false;
    // Their status was asked by the search the dialog opened with, and by
    // nobody after the Stop, also not once they answered again.
    for (size_t i = 0; i < sims.size(); ++i) {
        int askedAfterStop = 0;
        std::string line;
        while (sims[i]->ReadLine(line, 300))
            askedAfterStop += line.find(kStatusObject) != std::string::npos ? 1 : 0;
        EXPECT_GE(askedBeforeStop[i], 1) << i;
        EXPECT_EQ(askedAfterStop, 0) << i;
    }
}

// A host whose filter call does not come back while the dialog is closed:
// the dialog waits for its search only so long (its 90 s, on the virtual
// clock), painting the thread's windows meanwhile, and then lets go of the
// worker. The object is gone when the host answers at last: the worker
// touches nothing of it (the sanitizer would tell) and ends.
TEST_F(SearchDialog, AWorkerThatOutlivesTheDialogsWaitTouchesNothingOfTheObject)
{
    tessel::harness::TestNetwork network;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> sims;
    ASSERT_EQ(StartTwoModels(network, sims).size(), 2u);
    // The host's filter: its first call waits until the test lets it go.
    class BlockingHost : public IAppHandler {
    public:
        int OnAddDevice(HGLOBAL, HGLOBAL*) override
        {
            std::unique_lock<std::mutex> lock(guard);
            ++calls;
            if (calls == 1) {
                entered = true;
                answered.wait(lock, [&] { return released; });
            }
            return 1;
        }
        int OnControlEvent(const wchar_t*, HGLOBAL, const wchar_t*, int* handled) override
        {
            *handled = 1;
            return IDCANCEL;
        }
        void Release()
        {
            std::lock_guard<std::mutex> lock(guard);
            released = true;
            answered.notify_all();
        }
        std::mutex guard;
        std::condition_variable answered;
        bool released = false;
        int calls = 0;
        std::atomic<bool> entered{false};
    } host;
    struct Released {
        BlockingHost& host;
        ~Released() { host.Release(); }
    } releaseAtEnd{host};

    // A window of the host's on the dialog's thread, which another thread
    // of the host keeps asking to be painted: its paints while the dialog
    // waits for its worker are counted.
    static RecordingDialog* closing = nullptr;
    static int paintsWhileClosing = 0;
    auto procedure = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            if (closing && closing->m_bClosing)
                ++paintsWhileClosing;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    };
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ScoutTestHostWindow";
    RegisterClassW(&windowClass);
    const size_t threads = ProcessThreadCount();
    HWND hostWindow = CreateWindowExW(0, L"ScoutTestHostWindow", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                      nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(hostWindow, nullptr);
    std::atomic<bool> asking{true};
    std::thread painter([&] {
        while (asking) {
            InvalidateRect(hostWindow, nullptr, FALSE);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    auto dialog = Make(kModeOne, "EN", &host);
    closing = dialog.get();
    paintsWhileClosing = 0;
    RunWhenIdle([&] {
        ASSERT_TRUE(AdvanceUntil(clock, [&] { return host.entered.load(); }));
        // The host closes the dialog while its own filter call waits.
        dialog->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    closing = nullptr;
    asking = false;
    painter.join();
    EXPECT_GT(paintsWhileClosing, 0) << "the thread's windows were painted while the dialog waited";
    EXPECT_FALSE(host.released) << "the dialog waited for the worker only so long";
    dialog.reset();
    host.Release();
    // The worker ends, asking the host nothing more.
    EXPECT_EQ(SettledThreadCount(threads), threads);
    EXPECT_EQ(host.calls, 1);
    DestroyWindow(hostWindow);
}

// The dialog once its opening search has listed the two printers, put in
// address order by a click on that column's header (the order in which the
// printers answer varies).
TEST_F(SearchDialog, PicturesOfTheSearchedDialog)
{
    tessel::harness::TestNetwork network;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> sims;
    const std::vector<std::wstring> expected = StartTwoModels(network, sims);
    ASSERT_EQ(expected.size(), 2u);
    for (const bool testFont : {true, false}) {
        const char* golden = testFont ? "dialog_mode1_searched" : "dialog_mode1_searched_dejavu";
        SCOPED_TRACE(golden);
        UseTestFontForAllFaces(testFont);
        auto dialog = Make();
        Show(*dialog,
             {[&] {
                  ASSERT_TRUE(AdvanceUntil(clock, [&] { return SearchEnded(*dialog); }));
                  ASSERT_EQ(ListedRows(*dialog), expected);
                  CHeaderCtrl& header = dialog->m_listCtrl.m_header;
                  CRect address;
                  header.GetItemRect(3, &address);
                  Click(header.m_hWnd, address.CenterPoint());
                  MoveTo(dialog->m_hWnd, POINT{5, 5});
              },
              [&] {
                  EXPECT_EQ(dialog->m_listCtrl.GetItemText(0, 3), L"10.77.0.2");
                  dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                  CRect client;
                  dialog->GetClientRect(&client);
                  if (testFont)
                      ExpectGolden(dialog->m_hWnd, TESSEL_GOLDEN_DIR, golden, client);
                  else
                      ExpectGolden(dialog->m_hWnd, TESSEL_GOLDEN_DIR, golden, client, 48,
                                   client.Width() * client.Height() / 100);
              }},
             false);
    }
    UseTestFontForAllFaces(true);
}

// TesselApp's option document of its "Add Printer" button.
constexpr wchar_t kTesselAppOptions[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><basiccolumn>3</basiccolumn><dialogmode>1</dialogmode>"
    L"<snmp_community_key>public</snmp_community_key><appname>TESSELAPP</appname><iotype>Network</iotype>"
    L"<updateonselect>0</updateonselect><searchusbscanner>1</searchusbscanner>"
    L"<dialogcaption>TESSELAPP</dialogcaption><mui_filename>vorMUIdll.dll</mui_filename>"
    L"<showstatusicon>0</showstatusicon><vendor>Halvern</vendor><xmldevicepath>TESSELAPP</xmldevicepath>"
    L"<iprangepath>TESSELAPP</iprangepath></option>";

// TesselApp's handler as a test's: refuses the devices whose document names
// a refused model, confirms Add, records what it was asked.
class RoadHandler : public IAppHandler {
public:
    int OnAddDevice(HGLOBAL device, HGLOBAL*) override
    {
        const std::wstring text = static_cast<const wchar_t*>(device);
        offered.push_back(text);
        return text.find(refused) == std::wstring::npos ? 1 : 0;
    }
    int OnControlEvent(const wchar_t* eventName, HGLOBAL, const wchar_t*, int* handled) override
    {
        events.push_back(eventName);
        if (std::wstring(eventName) != L"addbtn.onclick")
            return 2;
        *handled = 1;
        return IDYES;
    }
    std::wstring refused;
    std::vector<std::wstring> offered;
    std::vector<std::wstring> events;
};

// ScoutDlg as TesselApp takes it: the library loaded by name for the call
// and unloaded after it (ScoutDlgHost), in a network of the test's own, on a
// virtual clock and a headless screen.
class HostedAddPrinter : public scout_test::NetworkScoutDlgHost {
protected:
    void SetUp() override
    {
        NetworkScoutDlgHost::SetUp();
        if (IsSkipped())
            return;
        UseHeadlessScreen();
        clock.Install();
        setUp = true;
    }
    void TearDown() override
    {
        if (setUp) {
            ClearMessageBoxes();
            clock.Uninstall();
        }
        NetworkScoutDlgHost::TearDown();
    }
    tessel::platform::VirtualClock clock;
    bool setUp = false;
};

// A Cancel while Search Now hands many USB printers to the list ends the
// search there: the printers not handed over yet are not offered to the
// host for a window that goes.
TEST_F(HostedAddPrinter, CancelWhileManyUsbPrintersAreListedOffersTheHostNoMore)
{
    constexpr int kPrinters = 300;
    auto bus = std::make_shared<tessel::platform::usb::Bus>();
    tessel::platform::usb::NodeId hub = 0;
    for (int i = 0; i < kPrinters; ++i) {
        if (i % 250 == 0)
            hub = bus->AddRootHub(250);
        tessel::sim::PrinterModel::Identity identity;
        identity.serialNumber = "HLX42" + std::to_string(10000000 + i);
        ASSERT_NE(bus->Plug(hub, static_cast<BYTE>(1 + i % 250),
                            std::make_shared<tessel::sim::PrinterUsbFace>(
                                std::make_shared<tessel::sim::PrinterModel>(identity))),
                  0u);
    }
    tessel::platform::usb::InstallBus(bus);

    // Clicks Cancel when the list has its first rows and the host is asked
    // about the printers after them.
    class CancellingHandler : public IAppHandler {
    public:
        int OnAddDevice(HGLOBAL, HGLOBAL*) override
        {
            if (++offered == 100) {
                for (int i = 0; i < 10000 && !dialog; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
            return 1;
        }
        int OnControlEvent(const wchar_t*, HGLOBAL, const wchar_t*, int*) override { return 2; }
        std::atomic<int> offered{0};
        std::atomic<HWND> dialog{nullptr};
    } handler;
    tessel::platform::RunWhenIdle([&] { handler.dialog = GetActiveWindow(); });
    std::atomic<bool> done{false};
    std::thread ticking([&] {
        while (!done) {
            clock.Advance(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const wchar_t options[] =
        L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><basiccolumn>3</basiccolumn><dialogmode>1</dialogmode>"
        L"<appname>TESSELAPP</appname><iotype>Local</iotype><showstatusicon>0</showstatusicon>"
        L"<vendor>Halvern</vendor></option>";
    HGLOBAL document = nullptr;
    int modal = 0;
    Call(&scout_test::ScoutDlgExports::GetDeviceList_LCode, nullptr, "EN", options, &modal, &document,
         static_cast<IAppHandler*>(&handler));
    done = true;
    ticking.join();
    tessel::platform::usb::InstallBus(nullptr);
    if (document)
        GlobalFree(document);
    EXPECT_GE(handler.offered, 100);
    // The chunk in hand when Cancel came, and the next, at most.
    EXPECT_LT(handler.offered, kPrinters);
}

// TesselApp's options with iotype All: Search Now enumerates the USB ports too.
std::wstring OptionsSearchingAll()
{
    std::wstring options = kTesselAppOptions;
    options.replace(options.find(L"<iotype>Network"), 15, L"<iotype>All");
    return options;
}

// The rows of the dialog's list from the top: "<address> <Model Name>".
std::vector<std::wstring> HostedRows(HWND dialog)
{
    HWND list = GetDlgItem(dialog, 1111);
    std::vector<std::wstring> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::wstring texts[2];
        for (int i = 0; i < 2; ++i) {
            wchar_t text[128] = {};
            LVITEMW item{};
            item.iSubItem = i == 0 ? 3 : 1;
            item.pszText = text;
            item.cchTextMax = 128;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            texts[i] = text;
        }
        rows.push_back(texts[0] + L" " + texts[1]);
    }
    return rows;
}

std::wstring HostedText(HWND dialog, int id)
{
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

// The mode-1 road as TesselApp takes it, with printers of two models (one
// refused by the handler), one whose MAC address cannot be read, an SNMP
// agent without a Printer MIB and a USB printer: the dialog opens centred
// and searches at once, lists the accepted printers once each, and Add
// returns the checked ones. TesselApp's options name the network (iotype
// Network): Search Now does not enumerate the USB ports then; with iotype
// All the USB printer is listed after the network ones, so on top.
TEST_F(HostedAddPrinter, TesselAppsAddPrinterRoad)
{
    tessel::harness::TestNetwork network;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> sims;
    ASSERT_EQ(StartTwoModels(network, sims).size(), 2u);
    std::string why;
    tessel::harness::TestHost* macless = network.AddHost(&why);
    ASSERT_NE(macless, nullptr) << why;
    sims.push_back(std::make_unique<tessel::harness::ChildProcess>());
    ASSERT_TRUE(tessel::harness::StartPrinterSim(
        *sims.back(), {"--snmp", "--model", "LX-9000", "--if-number", "1", "--snmp-drop", "1.3.6.1.2.1.2.2.1.6.1"},
        macless));
    tessel::harness::SnmpdAgent snmpd;
    ASSERT_TRUE(tessel::harness::SnmpdAgent::Installed());
    tessel::harness::TestHost* agent = network.AddHost(&why);
    ASSERT_NE(agent, nullptr) << why;
    ASSERT_TRUE(snmpd.Start(agent, tessel::harness::SnmpdOptions{}, &why)) << why;
    auto bus = std::make_shared<tessel::platform::usb::Bus>();
    ASSERT_NE(bus->Plug(bus->AddRootHub(2), 1,
                        std::make_shared<tessel::sim::PrinterUsbFace>(std::make_shared<tessel::sim::PrinterModel>())),
              0u);
    tessel::platform::usb::InstallBus(bus);

    const std::wstring allOptions = OptionsSearchingAll();
    struct Case {
        const char* name;
        std::wstring options;
        std::vector<std::wstring> rows;  // from the top
        int checked;                     // the row checked before Add
        size_t offered;                  // devices the handler was asked about
        const char* address;             // of the one device returned
        const char* mac;
    };
    const Case cases[] = {
        {"TesselApp's options", kTesselAppOptions, {L"10.77.0.2 Halvern LX-4200"}, 0, 2, "10.77.0.2", "02ABCD004401"},
        {"iotype All", allOptions, {L"USB001 Halvern LX-4200", L"10.77.0.2 Halvern LX-4200"}, 0, 3, "USB001", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoadHandler handler;
        handler.refused = L"MF-7";
        const size_t threads = ProcessThreadCount();
        tessel::platform::RunWhenIdle([&] {
            HWND dialog = GetActiveWindow();
            ASSERT_NE(GetDlgItem(dialog, 1111), nullptr);
            RECT window{};
            GetWindowRect(dialog, &window);
            EXPECT_EQ(window.right - window.left, 719);
            EXPECT_EQ(window.bottom - window.top, 538);
            RECT desktop{};
            ::GetClientRect(::GetDesktopWindow(), &desktop);
            EXPECT_LE(std::abs((window.left + window.right) - (desktop.left + desktop.right)), 2);
            EXPECT_LE(std::abs((window.top + window.bottom) - (desktop.top + desktop.bottom)), 2);
            EXPECT_EQ(HostedText(dialog, 1014), L"Stop") << "searching as it opens";
            auto ended = [&] {
                return HostedText(dialog, 1014) == L"Search" && IsWindowEnabled(GetDlgItem(dialog, 1012));
            };
            ASSERT_TRUE(AdvanceUntil(clock, ended));
            EXPECT_EQ(HostedRows(dialog), c.rows);
            // A click on the row checks it.
            HWND list = GetDlgItem(dialog, 1111);
            RECT row{LVIR_BOUNDS, 0, 0, 0};
            SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(c.checked), reinterpret_cast<LPARAM>(&row));
            POINT at{200, (row.top + row.bottom) / 2};
            ClientToScreen(list, &at);
            clock.Advance(1000);
            InjectClick(at.x, at.y);
        });
        tessel::platform::RunWhenIdle([&] {
            HWND dialog = GetActiveWindow();
            ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1007)));
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1007, BN_CLICKED), 0);
        });
        HGLOBAL document = nullptr;
        int modal = 0;
        EXPECT_EQ(Call(&scout_test::ScoutDlgExports::GetDeviceList_LCode, nullptr, "EN", c.options.c_str(), &modal,
                       &document, static_cast<IAppHandler*>(&handler)),
                  0);
        // Every worker has ended with the call.
        EXPECT_EQ(SettledThreadCount(threads), threads);
        EXPECT_EQ(modal, IDOK);
        EXPECT_EQ(handler.events, std::vector<std::wstring>{L"addbtn.onclick"});
        EXPECT_TRUE(MessageBoxes().empty()) << "no box of the dialog's own";
        // Each printer offered once, network ones over IPv4; neither the
        // agent nor the printer without a MAC address.
        EXPECT_EQ(handler.offered.size(), c.offered);
        for (const std::wstring& offered : handler.offered) {
            EXPECT_TRUE(offered.find(L"<ipaddress>10.77.0.") != std::wstring::npos ||
                        offered.find(L"<ipaddress>USB") != std::wstring::npos);
            EXPECT_EQ(offered.find(L"LX-9000"), std::wstring::npos);
        }
        const scout_test::DeviceListDocument written = scout_test::ParseDeviceList(Take(document));
        ASSERT_TRUE(written.parsed);
        ASSERT_EQ(written.entries.size(), 1u);
        EXPECT_EQ(written.entries[0].text.at("ipaddress"), c.address);
        EXPECT_EQ(written.entries[0].text.at("macaddress"), c.mac);
    }
    tessel::platform::usb::InstallBus(nullptr);
}

// A Stop while the additional-info threads wait for the printers' slow
// status answers: the search ends at once with the USB printer listed all
// the same, Cancel closes the dialog, and the call returns only once every
// thread of the search has ended; the library is given back right after it.
TEST_F(HostedAddPrinter, AStopWhileTheAdditionalInformationIsReadLeavesNoThreadBehindTheCall)
{
    tessel::harness::TestNetwork network;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> sims;
    for (int i = 0; i < 2; ++i) {
        std::string why;
        tessel::harness::TestHost* host = network.AddHost(&why);
        ASSERT_NE(host, nullptr) << why;
        sims.push_back(std::make_unique<tessel::harness::ChildProcess>());
        ASSERT_TRUE(tessel::harness::StartPrinterSim(
            *sims.back(),
            // Slow enough that the questions are still open at the Stop on a busy machine.
            {"--snmp", "--mac", i == 0 ? "02:ab:cd:00:44:11" : "02:ab:cd:00:44:12", "--snmp-delay", "5000",
             "--snmp-delay-object", "1.3.6.1.4.1.32473.11.5.1.1.9.15"},
            host));
    }
    auto bus = std::make_shared<tessel::platform::usb::Bus>();
    ASSERT_NE(bus->Plug(bus->AddRootHub(2), 1,
                        std::make_shared<tessel::sim::PrinterUsbFace>(std::make_shared<tessel::sim::PrinterModel>())),
              0u);
    tessel::platform::usb::InstallBus(bus);
    const std::wstring options = OptionsSearchingAll();
    const size_t threads = ProcessThreadCount();
    bool stoppedWhileAsking = false;
    tessel::platform::RunWhenIdle([&] {
        HWND dialog = GetActiveWindow();
        ASSERT_NE(GetDlgItem(dialog, 1111), nullptr);
        // The dialog's worker, then one thread per printer for its status.
        const size_t opened = ProcessThreadCount();
        ASSERT_TRUE(AdvanceUntil(clock, [&] { return ProcessThreadCount() >= opened + 2; }));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1014)));
        ASSERT_TRUE(AdvanceUntil(clock, [&] { return HostedText(dialog, 1014) == L"Search"; }));
        stoppedWhileAsking = ProcessThreadCount() >= opened + 2;
        EXPECT_EQ(HostedRows(dialog), std::vector<std::wstring>{L"USB001 Halvern LX-4200"});
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
    });
    HGLOBAL document = nullptr;
    int modal = 0;
    EXPECT_EQ(Call(&scout_test::ScoutDlgExports::GetDeviceList_LCode, nullptr, "EN", options.c_str(), &modal, &document,
                   static_cast<IAppHandler*>(nullptr)),
              0);
    tessel::platform::usb::InstallBus(nullptr);
    EXPECT_TRUE(stoppedWhileAsking) << "the status questions were still open at the Stop";
    EXPECT_EQ(SettledThreadCount(threads), threads);
    EXPECT_EQ(modal, IDCANCEL);
    EXPECT_TRUE(scout_test::ParseDeviceList(Take(document)).entries.empty());
}

// What the dialog remembers with no iprangepath of the options.
constexpr wchar_t kRememberedKey[] = L"Software\\Halvern\\NOLT\\";

std::wstring RememberedValue(const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRememberedKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"<no key>";
    WCHAR text[300] = {};
    DWORD bytes = sizeof(text) - sizeof(WCHAR);
    const LONG read = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &bytes);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? std::wstring(text) : L"<none>";
}

std::vector<int> ColumnWidths(CBrisk2_SearcherDlg& dialog)
{
    std::vector<int> widths;
    for (int column = 0; column < 5; ++column)
        widths.push_back(dialog.m_listCtrl.GetColumnWidth(column));
    return widths;
}

// The range a dialog starts with: the remembered one when both ends read,
// else both ends from the computer's address.
TEST_F(SearchDialog, TheRememberedRangeIsShownOnlyWhenBothEndsRead)
{
    tessel::harness::TestNetwork network;
    std::string why;
    ASSERT_NE(network.AddHost(&why), nullptr) << why;  // the computer is 10.77.0.1
    struct Case {
        const char* name;
        const wchar_t* start;  // null: not stored
        std::wstring end;
        const wchar_t* shownStart;
        const wchar_t* shownEnd;
    };
    const Case cases[] = {
        {"nothing stored", nullptr, L"", L"10.77.0.1", L"10.77.0.255"},
        {"both ends", L"10.77.0.20", L"10.77.0.40", L"10.77.0.20", L"10.77.0.40"},
        {"an empty end", L"10.77.0.20", L"", L"10.77.0.1", L"10.77.0.255"},
        {"an end too long to read", L"10.77.0.20", L"10.77.0.40" + std::wstring(120, L' '), L"10.77.0.1",
         L"10.77.0.255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Halvern");
        if (c.start) {
            ASSERT_TRUE(
                tessel::harness::TempRegistry::SetText(HKEY_CURRENT_USER, kRememberedKey, L"IPRangeStart", c.start));
            ASSERT_TRUE(
                tessel::harness::TempRegistry::SetText(HKEY_CURRENT_USER, kRememberedKey, L"IPRangeEnd", c.end));
        }
        auto dialog = Make();
        Show(*dialog, {[&] {
            EXPECT_EQ(dialog->m_strRangeStart, c.shownStart);
            EXPECT_EQ(dialog->m_strRangeEnd, c.shownEnd);
            EXPECT_EQ(CBrisk2_SearcherDlg::GetIPAddressText(dialog->m_ipRangeStart), c.shownStart);
            EXPECT_EQ(CBrisk2_SearcherDlg::GetIPAddressText(dialog->m_ipRangeEnd), c.shownEnd);
        }});
        if (out) {
            GlobalFree(out);
            out = nullptr;
        }
    }
}

TEST_F(SearchDialog, RememberedColumnWidthsReplaceTheDefaultsWhenTheyReadAsWidths)
{
    using tessel::harness::TempRegistry;
    // Column 0 "abc", column 1 a width, column 2 the longest text read (129
    // characters), column 3 one character more, column 4 nothing stored.
    ASSERT_TRUE(TempRegistry::SetText(HKEY_CURRENT_USER, kRememberedKey, L"Add_ColumnWidth", L"abc"));
    ASSERT_TRUE(TempRegistry::SetText(HKEY_CURRENT_USER, kRememberedKey, L"Add_ColumnWidth0", L"120"));
    ASSERT_TRUE(
        TempRegistry::SetText(HKEY_CURRENT_USER, kRememberedKey, L"Add_ColumnWidth1", L"77" + std::wstring(127, L' ')));
    ASSERT_TRUE(
        TempRegistry::SetText(HKEY_CURRENT_USER, kRememberedKey, L"Add_ColumnWidth2", L"88" + std::wstring(128, L' ')));
    auto dialog = Make();
    Show(*dialog, {[&] {
        EXPECT_EQ(ColumnWidths(*dialog), (std::vector<int>{50, 120, 77, 126, 146}));
        EXPECT_EQ(dialog->m_nAddColumnWidths[0], 0);
        EXPECT_EQ(dialog->m_nAddColumnWidths[3], 0);
        // The last column's default becomes its remembered width.
        EXPECT_EQ(dialog->m_nAddColumnWidths[4], 146);
    }});
    // Closed as it is: nothing written.
    EXPECT_EQ(RememberedValue(L"Add_ColumnWidth"), L"abc");
    EXPECT_EQ(RememberedValue(L"Add_ColumnWidth3"), L"<none>");
}

TEST_F(SearchDialog, CancelOkAndTheSystemMenusCloseSaveTheWidthsTheNextDialogUses)
{
    struct Case {
        const char* name;
        std::function<void(CBrisk2_SearcherDlg&)> close;
        INT_PTR result;
    };
    const Case cases[] = {
        {"Cancel", [](CBrisk2_SearcherDlg& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0); },
         IDCANCEL},
        {"OK", [](CBrisk2_SearcherDlg& d) { d.OnOK(); }, IDOK},
        {"the system menu's Close", [](CBrisk2_SearcherDlg& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); },
         IDCANCEL},
    };
    // Column 3 was stored before and is narrowed to nothing below.
    ASSERT_TRUE(tessel::harness::TempRegistry::SetText(HKEY_CURRENT_USER, kRememberedKey, L"Add_ColumnWidth2", L"99"));
    int width = 160;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++width;
        auto dialog = Make();
        RunWhenIdle([&] { FinishSearch(*dialog); });
        RunWhenIdle([&] {
            EXPECT_EQ(dialog->m_listCtrl.GetColumnWidth(3), 99);
            dialog->m_listCtrl.SetColumnWidth(1, width);
            dialog->m_listCtrl.SetColumnWidth(3, 0);
            // A full list: the last column gives the scroll bar its room.
            AddRows(*dialog, 7);
            dialog->AdjustListLayout();
            EXPECT_EQ(dialog->m_listCtrl.GetColumnWidth(4), 129);
            c.close(*dialog);
            if (dialog->ContinueModal())
                ProcessPendingMessages();  // the command a close posts
            if (dialog->ContinueModal()) {
                ADD_FAILURE() << "still open";
                dialog->EndDialog(IDABORT);
            }
            dialog->PostMessage(WM_NULL);  // wakes the loop to see its end
        });
        EXPECT_EQ(dialog->DoModal(), c.result);
        EXPECT_EQ(RememberedValue(L"Add_ColumnWidth0"), std::to_wstring(width));
        EXPECT_EQ(RememberedValue(L"Add_ColumnWidth2"), L"99");
        EXPECT_EQ(RememberedValue(L"Add_ColumnWidth3"), L"146");
        if (out) {
            GlobalFree(out);
            out = nullptr;
        }
        auto next = Make();
        Show(*next, {[&] { EXPECT_EQ(ColumnWidths(*next), (std::vector<int>{50, width, 150, 99, 146})); }});
    }
}

TEST_F(SearchDialog, ModeTwoNeitherReadsNorWritesColumnWidths)
{
    ASSERT_TRUE(tessel::harness::TempRegistry::SetText(HKEY_CURRENT_USER, kRememberedKey, L"Add_ColumnWidth0", L"120"));
    auto dialog = Make(L"<option><dialogmode>2</dialogmode><appname>ScoutDialogTests</appname></option>");
    RunWhenIdle([&] {
        EXPECT_EQ(dialog->m_listCtrl.GetColumnWidth(1), 190);
        dialog->m_listCtrl.SetColumnWidth(1, 170);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
        if (dialog->ContinueModal()) {
            ADD_FAILURE() << "still open";
            dialog->EndDialog(IDABORT);
        }
    });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    EXPECT_EQ(RememberedValue(L"Add_ColumnWidth0"), L"120");
}

namespace {

// Counts the row texts the list is asked for.
struct TextQueries {
    static inline WNDPROC previous = nullptr;
    static inline int count = 0;
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == LVM_GETITEMTEXTW)
            ++count;
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }
};

}  // namespace

// Update mode keeps each row's column-3 and column-2 texts as its stored
// address and name. A fill of many devices stores them once for every row
// (not again for every row with each new one): twice the devices, twice
// the work. Every row's entries are its texts.
TEST_F(SearchDialog, AFillOfManyDevicesStoresTheRowsTextsOnce)
{
    auto dialog = Make(L"<option><dialogmode>2</dialogmode><appname>ScoutDialogTests</appname></option>");
    std::vector<std::wstring> documents;
    documents.reserve(2);
    std::vector<int> reads;
    RunWhenIdle([&] {
        const wchar_t* own = dialog->m_pszOptionXml;
        for (int n : {40, 80}) {
            std::wstring devices;
            for (int i = 0; i < n; ++i) {
                const std::wstring name = L"Printer " + std::to_wstring(i);
                const std::wstring port = L"USB" + std::to_wstring(100 + i);
                devices += L"<device><devicename>" + name + L"</devicename><ipaddress>" + port +
                           L"</ipaddress><iotype>Local</iotype><column1>LX</column1><column2>" + name +
                           L"</column2><column3>" + port + L"</column3></device>";
            }
            documents.push_back(L"<option><devicelist>" + devices + L"</devicelist></option>");
            dialog->m_pszOptionXml = documents.back().c_str();
            dialog->m_nDialogMode = 5;
            dialog->m_listCtrl.DeleteAllItems();
            dialog->m_pListItems->clear();
            HWND list = dialog->m_listCtrl.m_hWnd;
            TextQueries::count = 0;
            TextQueries::previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TextQueries::Procedure)));
            dialog->LoadDeviceListFromOption(1, 0);
            SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextQueries::previous));
            reads.push_back(TextQueries::count);
            ASSERT_EQ(dialog->m_listCtrl.GetItemCount(), n);
            // The last device on top.
            EXPECT_EQ(dialog->m_listCtrl.GetItemText(0, 2), L"Printer " + CString(std::to_wstring(n - 1).c_str()));
            for (int row = 0; row < n; ++row) {
                EXPECT_EQ(dialog->m_listCtrl.GetSelectedAddress(row), dialog->m_listCtrl.GetItemText(row, 3)) << row;
                EXPECT_EQ(dialog->m_listCtrl.GetSelectedName(row), dialog->m_listCtrl.GetItemText(row, 2)) << row;
            }
        }
        dialog->m_nDialogMode = 2;
        dialog->m_pszOptionXml = own;
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
    });
    dialog->DoModal();
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_GT(reads[0], 0);
    EXPECT_LE(reads[1], 2 * reads[0] + 8) << "linear in the rows";
}

}  // namespace
