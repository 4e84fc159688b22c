// The SNMP community dialog behind the search dialog's "SNMP settings"
// button: what it reads and stores, its field's limit, its languages, its
// layout under a host that restyles it, its pictures, and the event the
// search dialog raises after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scout/dialog/Brisk2_OptionDlg.h"
#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/DialogResources.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TempRegistry.h"
#include "sim/harness/TestNetwork.h"
#include "support/ListDialog.h"
#include "tessel/gdi.h"
#include "testing/temp_folder.h"
#include "testing/text_fit.h"
#include "win/globalmem.h"
#include "win/registry.h"

using namespace tessel::platform;
using namespace scout_dialog_test;

namespace {

// Key under HKEY_CURRENT_USER where the community is stored; the tests delete Software\Halvern
// before cases, so each case starts with no key at all.
constexpr wchar_t kCommunityKey[] = L"Software\\Halvern\\SNMPCommunityName";
// Smallest option document that puts the search dialog in dialog mode 1; it names no vendor, yet
// the searcher built from it is checked to report vendor Halvern.
constexpr wchar_t kCommunityModeOne[] =
    L"<option><dialogmode>1</dialogmode><appname>ScoutDialogTests</appname></option>";

// TesselApp's option document of its "Add Printer" button: vendor
// "Halvern", the community under the value name "public".
constexpr wchar_t kCommunityTesselApp[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><basiccolumn>3</basiccolumn><dialogmode>1</dialogmode>"
    L"<snmp_community_key>public</snmp_community_key><appname>TESSELAPP</appname><iotype>Network</iotype>"
    L"<updateonselect>0</updateonselect><searchusbscanner>1</searchusbscanner>"
    L"<dialogcaption>TESSELAPP</dialogcaption><mui_filename>vorMUIdll.dll</mui_filename>"
    L"<showstatusicon>0</showstatusicon><vendor>Halvern</vendor><xmldevicepath>TESSELAPP</xmldevicepath>"
    L"<iprangepath>TESSELAPP</iprangepath></option>";

// A stored value as another program may leave it: its units as given, with
// no terminator.
void StoreCommunityUnits(const wchar_t* name, const std::wstring& units)
{
    // ASSERT_EQ inside this void function returns from it at once if the key cannot be created.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kCommunityKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The byte count is units × sizeof(WCHAR) with no extra unit, so no terminating zero is
    // stored; an empty string stores a zero-length value.
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(units.data()),
                             static_cast<DWORD>(units.size() * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The stored text of a value of the community key ("" the default value);
// "<none>" when it is missing.
std::wstring StoredCommunityValue(const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kCommunityKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"<no key>";
    WCHAR text[300] = {};
    DWORD bytes = sizeof(text) - sizeof(WCHAR);
    const LONG read = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &bytes);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? std::wstring(text) : L"<none>";
}

std::wstring CommunityWindowText(CWnd* window)
{
    CString text;
    // A null window gives an empty string.
    if (window)
        window->GetWindowText(text);
    return std::wstring(text.GetString());
}

CRect CommunityControlRect(CWnd& dialog, int id)
{
    CRect rect;
    // GetWindowRect gives screen coordinates; ScreenToClient turns them into the dialog's client
    // coordinates.
    dialog.GetDlgItem(id)->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

// A host's call-back object: records the events, and may give the
// community dialog a thicker frame as it takes the window.
class CommunityHost : public IAppHandler {
public:
    // Fixed return values; the tests only look at which calls arrive and with what.
    int OnAddDevice(HGLOBAL, HGLOBAL*) override { return 1; }
    int OnControlEvent(const wchar_t* eventName, HGLOBAL document, const wchar_t* text, int* handled) override
    {
        // Every event name is recorded in arrival order; for settings.onok the test also requires
        // a null document, empty text and handled still 0.
        events.push_back(eventName);
        if (std::wstring(eventName) == L"settings.onok") {
            EXPECT_EQ(document, nullptr);
            EXPECT_STREQ(text, L"");
            EXPECT_EQ(*handled, 0);
        }
        return 2;
    }
    int SetOwnerWindow(HWND window) override
    {
        owners.push_back(window);
        if (thickenFrame) {
            // Adds WS_THICKFRAME to the window it is handed; SWP_FRAMECHANGED makes Windows
            // recompute the frame, without which the new style would not change the window's size.
            SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_THICKFRAME);
            SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        }
        return 0;
    }
    bool thickenFrame = false;
    std::vector<std::wstring> events;
    std::vector<HWND> owners;
};

CBrisk2_OptionDlg* ShownCommunityDialog()
{
    // While its modal loop runs, the community dialog is the active window; FromHandlePermanent
    // finds only a CWnd already in MFC's permanent map, and the dynamic_cast gives null if the
    // active window is some other class.
    return dynamic_cast<CBrisk2_OptionDlg*>(CWnd::FromHandlePermanent(GetActiveWindow()));
}

// The search dialog in mode 1 searches as it opens: these tests run in a
// network of their own, with a registry and runtime folder of their own.
class CommunityDialog : public OwnNetworkDialogTest {
protected:
    // The community dialog of vendor Halvern, run with the steps and then
    // cancelled unless a step closed it; its modal result.
    INT_PTR RunCommunity(CBrisk2_OptionDlg& dialog, std::vector<std::function<void()>> steps)
    {
        // Steps are queued before DoModal, so they run in order inside the dialog's own modal loop
        // once it goes idle.
        for (auto& step : steps)
            RunWhenIdle(std::move(step));
        // A step may have closed it already: then this one finds it gone.
        auto open = std::make_shared<bool>(true);
        // The shared flag outlives this call and is cleared once DoModal returns, so if this
        // closer runs later in some other loop it does nothing; ContinueModal also skips a dialog
        // a step already closed. When no step closes it, the result is IDABORT.
        RunWhenIdle([&dialog, open] {
            if (*open && dialog.ContinueModal())
                dialog.EndDialog(IDABORT);
        });
        const INT_PTR result = dialog.DoModal();
        *open = false;
        return result;
    }
};

TEST_F(CommunityDialog, ShowsTheStoredCommunityAndOkStoresTheFieldUnderBothNames)
{
    struct Case {
        const char* name;
        const wchar_t* valueName;
        const wchar_t* stored;  // under valueName before; null: no key
        const wchar_t* shown;
        const wchar_t* typed;  // replaces the field; null: left as shown
        bool enter;            // Enter (the default button) rather than a click on OK
        const wchar_t* written;
    };
    // Tracing "a cleared field": "private" is stored and shown, the field is emptied and Enter
    // pressed, and "public" is written, so an empty field stores the default; with an empty value
    // name both reads below hit the same default value.
    const Case cases[] = {
        {"first use", L"public", nullptr, L"public", nullptr, true, L"public"},
        {"a new community", L"public", L"public", L"public", L"private", false, L"private"},
        {"a cleared field", L"public", L"private", L"private", L"", true, L"public"},
        {"the stored one shown", L"public", L"abc", L"abc", nullptr, false, L"abc"},
        {"an empty value name", L"", L"stored", L"stored", L"other", false, L"other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the whole vendor tree so one case's stored value cannot leak into the next.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Halvern");
        if (c.stored)
            ASSERT_TRUE(
                tessel::harness::TempRegistry::SetText(HKEY_CURRENT_USER, kCommunityKey, c.valueName, c.stored));
        // No host, the test resource module, language 1033, vendor Halvern, and the case's value
        // name.
        CBrisk2_OptionDlg dialog(nullptr, ScoutResourceModule(), 1033, L"Halvern", c.valueName);
        const INT_PTR result = RunCommunity(dialog, {[&] {
                                                EXPECT_EQ(CommunityWindowText(&dialog.m_editCommunity), c.shown);
                                                if (c.typed) {
                                                    dialog.m_editCommunity.SetWindowText(L"");
                                                    InjectText(c.typed);
                                                    // Lets the injected keystrokes reach the edit before
                                                    // OK or Enter is sent.
                                                    ProcessPendingMessages();
                                                }
                                                if (c.enter)
                                                    InjectKeyPress(VK_RETURN);
                                                else
                                                    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(9010, BN_CLICKED), 0);
                                            }});
        EXPECT_EQ(result, IDOK);
        // OK writes the field twice: under the key's default value and under the value name.
        EXPECT_EQ(StoredCommunityValue(L""), c.written);
        EXPECT_EQ(StoredCommunityValue(c.valueName), c.written);
        // The next opening, and every search, read the value name.
        EXPECT_EQ(std::wstring(ReadStoredCommunity(L"Halvern", c.valueName).GetString()), c.written);
    }
    // Cancel, Esc and the close box store nothing (the last case stored
    // "other" under the empty name only).
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        CBrisk2_OptionDlg dialog(nullptr, ScoutResourceModule(), 1033, L"Halvern", L"public");
        const INT_PTR result = RunCommunity(dialog, {[&] {
                                                dialog.m_editCommunity.SetWindowText(L"");
                                                InjectText(L"changed");
                                                ProcessPendingMessages();
                                                if (way == 0)
                                                    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(9011, BN_CLICKED), 0);
                                                else if (way == 1)
                                                    InjectKeyPress(VK_ESCAPE);
                                                else
                                                    dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
                                            }});
        EXPECT_EQ(result, IDCANCEL);
        // No tree deletion runs in this loop, so the default value still holds "other" from the
        // last case above and "public" is still missing.
        EXPECT_EQ(StoredCommunityValue(L""), L"other");
        EXPECT_EQ(StoredCommunityValue(L"public"), L"<none>");
    }
}

TEST_F(CommunityDialog, ReadsPublicForWhatIsMissingEmptyOrTooLongForItsRoom)
{
    struct Case {
        const char* name;
        std::wstring units;  // stored without a terminator; "\1" stands for no value
        const wchar_t* read;
    };
    // 129 units are 258 bytes, just under the 260-byte room the reader is expected to have, so
    // they read back unchanged.
    const std::wstring longest(129, L'c');
    // 130 units exactly fill 260 bytes and leave no room for a terminator, and 150 units overflow;
    // both, like a missing or empty value, must read as "public".
    const Case cases[] = {
        {"no value", L"\1", L"public"},
        {"empty", L"", L"public"},
        {"private", L"private", L"private"},
        {"129 characters", longest, longest.c_str()},
        {"260 bytes: 130 characters fill the room", std::wstring(130, L'c'), L"public"},
        {"300 bytes", std::wstring(150, L'c'), L"public"},
    };
    CBrisk2_OptionDlg dialog(nullptr, ScoutResourceModule(), 1033, L"Halvern", L"public");
    // The searcher's GetSNMPSettings must read each case exactly as the option dialog's
    // ReadCommunityName does.
    CBrisk2_SearcherDlg searcher(nullptr, "EN", &out, nullptr, kCommunityModeOne, nullptr, nullptr);
    ASSERT_EQ(searcher.m_strVendor, L"Halvern");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Halvern");
        // The "\1" marker means store nothing, so the key is absent.
        if (c.units != L"\1")
            StoreCommunityUnits(L"public", c.units);
        EXPECT_EQ(std::wstring(dialog.ReadCommunityName(L"public").GetString()), c.read);
        EXPECT_EQ(std::wstring(searcher.GetSNMPSettings(L"public").GetString()), c.read);
    }
    // A value that is no text.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Halvern");
    // A REG_BINARY value under the right name is still read as the default.
    ASSERT_TRUE(
        tessel::harness::TempRegistry::SetText(HKEY_CURRENT_USER, kCommunityKey, L"public", L"abcd", REG_BINARY));
    EXPECT_EQ(std::wstring(dialog.ReadCommunityName(L"public").GetString()), L"public");
}

TEST_F(CommunityDialog, TheFieldRefusesTheFifteenthCharacterAndAltComesThroughAsThree)
{
    CBrisk2_OptionDlg dialog(nullptr, ScoutResourceModule(), 1033, L"Halvern", L"public");
    RunCommunity(dialog, {[&] {
                     // The community field has the focus as the dialog opens.
                     EXPECT_EQ(CWnd::GetFocus(), &dialog.m_editCommunity);
                     dialog.m_editCommunity.SetWindowText(L"");
                     // Seventeen characters are typed and only fourteen kept, so the field holds
                     // at most fourteen.
                     InjectText(L"abcdefghijklmnopq");
                     ProcessPendingMessages();
                     EXPECT_EQ(CommunityWindowText(&dialog.m_editCommunity), L"abcdefghijklmn");
                     // PreTranslateMessage rewrites the wParam of an Alt key-up to 3; the Alt
                     // key-down that follows keeps VK_MENU.
                     MSG alt{dialog.m_hWnd, WM_KEYUP, VK_MENU, 0, 0, {0, 0}};
                     dialog.PreTranslateMessage(&alt);
                     EXPECT_EQ(alt.wParam, 3u);
                     MSG other{dialog.m_hWnd, WM_KEYDOWN, VK_MENU, 0, 0, {0, 0}};
                     dialog.PreTranslateMessage(&other);
                     EXPECT_EQ(other.wParam, static_cast<WPARAM>(VK_MENU));
                 }});
}

TEST_F(CommunityDialog, LaysItselfOutInPixelsWithItsTextsFontsAndColoursInEachLanguage)
{
    struct Case {
        WORD langId;
        bool rtl;
        bool smallCancel;
    };
    // Right to left for 1037 and 1025 only; the smaller Cancel font for 1035 only.
    const Case cases[] = {{1033, false, false}, {1035, false, true}, {1037, true, false}, {1025, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.langId);
        CBrisk2_OptionDlg dialog(nullptr, ScoutResourceModule(), c.langId, L"Halvern", L"public");
        RunCommunity(
            dialog, {[&] {
                CRect window;
                dialog.GetWindowRect(&window);
                // A 471 × 318 window centred on a 1024 × 768 screen: left 512 − 235 = 277, top 384
                // − 159 = 225, the same in every language.
                EXPECT_EQ(window, CRect(1024 / 2 - 235, 768 / 2 - 159, 1024 / 2 - 235 + 471, 768 / 2 - 159 + 318));
                const struct {
                    int id;
                    CRect rect;
                    const wchar_t* text;
                } controls[] = {
                    {9008, {20, 20, 437, 40}, L"SNMP Community Name"},
                    {9007, {20, 50, 437, 70}, L"public"},
                    {9009, {20, 80, 432, 245}, nullptr},
                    {9010, {269, 248, 351, 275}, L"OK"},
                    {9011, {356, 248, 438, 275}, L"Cancel"},
                };
                // Each control must have the same client rectangle, text and mirroring in every
                // language.
                for (const auto& control : controls) {
                    SCOPED_TRACE(control.id);
                    // Right to left, client x runs from the right edge.
                    EXPECT_EQ(CommunityControlRect(dialog, control.id), control.rect);
                    if (control.text)
                        EXPECT_EQ(CommunityWindowText(dialog.GetDlgItem(control.id)), control.text);
                    EXPECT_EQ((dialog.GetDlgItem(control.id)->GetExStyle() & WS_EX_LAYOUTRTL) != 0, c.rtl);
                }
                EXPECT_EQ((dialog.GetExStyle() & WS_EX_LAYOUTRTL) != 0, c.rtl);
                EXPECT_EQ(CommunityWindowText(&dialog), L"SNMP settings");
                EXPECT_EQ(CommunityWindowText(&dialog.m_staticNote).find(L"Note: If the community name"), 0u);
                // Only the low word of GetDefID holds the default button's id; the high word
                // carries DC_HASDEFID.
                EXPECT_EQ(dialog.GetDefID() & 0xFFFF, 9010u);
                // Fonts: the note and the dialog share the text font.
                EXPECT_EQ(dialog.m_staticTitle.GetFont()->m_hObject, dialog.m_fontTitle.m_hObject);
                EXPECT_EQ(dialog.m_staticNote.GetFont()->m_hObject, dialog.m_fontText.m_hObject);
                EXPECT_EQ(dialog.GetFont()->m_hObject, dialog.m_fontText.m_hObject);
                EXPECT_EQ(dialog.m_editCommunity.GetFont()->m_hObject, dialog.m_fontEdit.m_hObject);
                EXPECT_EQ(dialog.m_btnOk.GetFont()->m_hObject, dialog.m_fontButton.m_hObject);
                EXPECT_EQ(dialog.m_btnCancel.GetFont()->m_hObject,
                          (c.smallCancel ? dialog.m_fontCancelSmall : dialog.m_fontButton).m_hObject);
                // In LOGFONT a negative height asks for character height and a positive one for
                // cell height, so the text and title fonts are sized by cell and the others by
                // character; all must use Tahoma.
                const struct {
                    CFont* font;
                    LONG height;
                    LONG weight;
                    BYTE charSet;
                } fonts[] = {
                    {&dialog.m_fontCancelSmall, -10, FW_NORMAL, DEFAULT_CHARSET},
                    {&dialog.m_fontEdit, -11, FW_NORMAL, DEFAULT_CHARSET},
                    {&dialog.m_fontText, 15, FW_NORMAL, ANSI_CHARSET},
                    {&dialog.m_fontTitle, 15, FW_BOLD, ANSI_CHARSET},
                    {&dialog.m_fontButton, -11, FW_BOLD, ANSI_CHARSET},
                };
                for (const auto& font : fonts) {
                    LOGFONTW logFont{};
                    font.font->GetLogFont(&logFont);
                    EXPECT_EQ(logFont.lfHeight, font.height);
                    EXPECT_EQ(logFont.lfWeight, font.weight);
                    EXPECT_EQ(logFont.lfCharSet, font.charSet);
                    EXPECT_STREQ(logFont.lfFaceName, L"Tahoma");
                }
                // The background, and the two texts on it.
                dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                // The background colour must cover the client area from near its top-left corner
                // down to three pixels above its bottom edge.
                EXPECT_EQ(ClientPixel(dialog.m_hWnd, 5, 5), 0xF6F6F6u);
                CRect client;
                dialog.GetClientRect(&client);
                EXPECT_EQ(ClientPixel(dialog.m_hWnd, 200, client.bottom - 3), 0xF6F6F6u);
                HDC dc = GetDC(dialog.m_staticNote.m_hWnd);
                // A static control's colour request is answered with the dialog's own brush, and
                // leaves the DC with dark grey text drawn transparently over that background.
                const HBRUSH brush =
                    reinterpret_cast<HBRUSH>(dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(dialog.m_staticNote.m_hWnd)));
                EXPECT_EQ(brush, dialog.m_hCtlBrush);
                EXPECT_EQ(GetTextColor(dc), RGB(54, 54, 54));
                EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
                // The edit's request gets the library's brush, and the last own one goes.
                dialog.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                   reinterpret_cast<LPARAM>(dialog.m_editCommunity.m_hWnd));
                // After the edit's colour request m_hCtlBrush is null: the dialog has dropped its
                // own brush and left the edit to the library's.
                EXPECT_EQ(dialog.m_hCtlBrush, nullptr);
                ReleaseDC(dialog.m_staticNote.m_hWnd, dc);
            }});
    }
}

// The brush of the last colour request it answered goes with the dialog,
// as do its fonts: a second dialog leaves no more drawing objects behind.
TEST_F(CommunityDialog, ReleasesItsFontsAndItsLastBrush)
{
    // Create makes a modeless dialog, so no message loop is needed; the colour request makes the
    // dialog create a brush, which DestroyWindow must then release along with the fonts.
    auto run = [] {
        CBrisk2_OptionDlg dialog(nullptr, ScoutResourceModule(), 1033, L"Halvern", L"public");
        dialog.Create(IDD_COMMUNITY_DIALOG);
        dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HDC dc = GetDC(dialog.m_staticTitle.m_hWnd);
        dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(dialog.m_staticTitle.m_hWnd));
        ReleaseDC(dialog.m_staticTitle.m_hWnd, dc);
        EXPECT_NE(dialog.m_hCtlBrush, nullptr);
        dialog.DestroyWindow();
    };
    run();  // what the layer keeps once made
    // The count is taken after a first run, so objects made only once for the process are not
    // counted as leaks.
    const size_t objects = GdiObjectCount();
    run();
    EXPECT_EQ(GdiObjectCount(), objects);
}

TEST_F(CommunityDialog, AHostThatThickensTheFrameLeavesTheClientAreaItsSize)
{
    CRect plainClient;
    CBrisk2_OptionDlg plain(nullptr, ScoutResourceModule(), 1033, L"Halvern", L"public");
    // Client rectangle of a dialog with no host, as the baseline.
    RunCommunity(plain, {[&] { plain.GetClientRect(&plainClient); }});
    CommunityHost host;
    host.thickenFrame = true;
    CBrisk2_OptionDlg dialog(&host, ScoutResourceModule(), 1033, L"Halvern", L"public");
    RunCommunity(dialog, {[&] {
                     // SetOwnerWindow was called exactly once, with the dialog's own window.
                     ASSERT_EQ(host.owners, std::vector<HWND>{dialog.m_hWnd});
                     EXPECT_TRUE(dialog.GetStyle() & WS_THICKFRAME);
                     CRect client;
                     dialog.GetClientRect(&client);
                     // The frame grows but the client area keeps its height, so the window grows
                     // taller than 318 while its top-left corner and its width stay.
                     EXPECT_EQ(client.Height(), plainClient.Height());
                     CRect window;
                     dialog.GetWindowRect(&window);
                     EXPECT_GT(window.Height(), 318);
                     EXPECT_EQ(window.TopLeft(), CPoint(1024 / 2 - 235, 768 / 2 - 159));
                     EXPECT_EQ(window.Width(), 471);
                 }});
}

TEST_F(CommunityDialog, TheSearchDialogsOptionButtonOpensItThenRaisesSettingsOnOk)
{
    struct Case {
        const char* name;
        const wchar_t* options;
        int close;  // 9010 OK, 9011 Cancel; 0: no dialog
    };
    // Modes 1 and 3 open the community dialog; mode 2 opens none and must raise no event.
    const Case cases[] = {
        {"OK in mode 1", kCommunityModeOne, 9010},
        {"Cancel in mode 1", kCommunityModeOne, 9011},
        {"mode 2", L"<option><dialogmode>2</dialogmode><appname>ScoutDialogTests</appname></option>", 0},
        {"Cancel in mode 3", L"<option><dialogmode>3</dialogmode><appname>ScoutDialogTests</appname></option>", 9011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Halvern");
        CommunityHost host;
        CBrisk2_SearcherDlg dialog(nullptr, "EN", &out, nullptr, c.options, nullptr, &host);
        bool opened = false;
        // Runs inside the searcher's modal loop; FinishSearch ends the search that mode 1 starts
        // on opening, and the events are cleared so only the option button's count.
        RunWhenIdle([&] {
            FinishSearch(dialog);
            host.events.clear();
            // The community dialog's own loop runs this.
            if (c.close) {
                // Queued from the searcher's loop but run by the community dialog's loop, because
                // the SendMessage below does not return until that dialog closes.
                RunWhenIdle([&] {
                    CBrisk2_OptionDlg* community = ShownCommunityDialog();
                    ASSERT_NE(community, nullptr);
                    opened = true;
                    EXPECT_EQ(community->m_pAppHandler, &host);
                    EXPECT_EQ(community->m_strVendor, L"Halvern");
                    // The value name comes from the searcher's m_strSnmpCommunityKey, and "EN"
                    // becomes language 1033.
                    EXPECT_EQ(community->m_strValueName, dialog.m_strSnmpCommunityKey);
                    EXPECT_EQ(community->m_wLangId, 1033);
                    EXPECT_EQ(host.owners, std::vector<HWND>{community->m_hWnd});
                    EXPECT_TRUE(host.events.empty()) << "the event follows the dialog";
                    community->SendMessage(WM_COMMAND, MAKEWPARAM(c.close, BN_CLICKED), 0);
                });
            }
            // 9006 is the option button; the command carries its handle as lParam, as a real click
            // would.
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(9006, BN_CLICKED),
                               reinterpret_cast<LPARAM>(dialog.m_btnOption.m_hWnd));
            // Back from the community dialog (or from nothing).
            EXPECT_EQ(host.events, c.close ? std::vector<std::wstring>{L"settings.onok"} : std::vector<std::wstring>{});
            EXPECT_EQ(opened, c.close != 0);
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // OK stored the field; Cancel nothing.
        EXPECT_EQ(StoredCommunityValue(L""), c.close == 9010 ? L"public" : L"<no key>");
        // The output handle is freed and reset so the next case's searcher starts with null.
        if (out) {
            GlobalFree(out);
            out = nullptr;
        }
    }
}

TEST_F(CommunityDialog, PicturesInEnglishAndRightToLeft)
{
    struct Look {
        WORD langId;
        bool testFont;
        const char* golden;
    };
    // English and 1037 (right to left) with the test font, then English with the real faces.
    for (const Look& look : {Look{1033, true, "community_dialog"}, Look{1037, true, "community_dialog_rtl"},
                             Look{1033, false, "community_dialog_dejavu"}}) {
        SCOPED_TRACE(look.golden);
        // The font switch is global, so it is set back to true after the loop for the tests that
        // follow.
        UseTestFontForAllFaces(look.testFont);
        CBrisk2_OptionDlg dialog(nullptr, ScoutResourceModule(), look.langId, L"Halvern", L"public");
        RunCommunity(dialog, {[&] {
                         dialog.RedrawWindow(nullptr, nullptr,
                                             RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                         CRect client;
                         dialog.GetClientRect(&client);
                         if (look.testFont)
                             ExpectGolden(dialog.m_hWnd, TESSEL_GOLDEN_DIR, look.golden, client);
                         else
                             ExpectGolden(dialog.m_hWnd, TESSEL_GOLDEN_DIR, look.golden, client, 48,
                                          client.Width() * client.Height() / 100);
                         // Only with the real faces is each text also required to fit its control.
                         if (!look.testFont)
                             EXPECT_TRUE(TextsFit(dialog.m_hWnd));
                     }});
    }
    UseTestFontForAllFaces(true);
}

// A printer that answers only the community "private": TesselApp's dialog
// finds it once its SNMP settings store that community.
TEST_F(CommunityDialog, TheStoredCommunityIsTheOneEverySearchUses)
{
    tessel::harness::TestNetwork network;
    std::string why;
    // On failure the harness fills why, which the ASSERT prints.
    tessel::harness::TestHost* printerHost = network.AddHost(&why);
    ASSERT_NE(printerHost, nullptr) << why;
    tessel::harness::ChildProcess sim;
    ASSERT_TRUE(tessel::harness::StartPrinterSim(
        sim, {"--snmp", "--community", "private", "--mac", "02:ab:cd:00:45:21", "--sys-name", "Upstairs"},
        printerHost));
    // The IPv4 text is widened char by char into a wide string for the address field.
    const std::wstring address(printerHost->IPv4().begin(), printerHost->IPv4().end());
    // The listed devices by MAC address (Search Now may list the printer
    // by its IPv6 address).
    const std::wstring printer = L"02ABCD004521";
    auto listed = [](CBrisk2_SearcherDlg& dialog) {
        std::vector<std::wstring> macs;
        for (const PrinterInfo& row : *dialog.m_pListItems)
            macs.emplace_back(row.macaddress.GetString());
        return macs;
    };
    // Moves the virtual clock on in small steps, so that the printer's
    // answers come within their time-outs, until the search has ended.
    auto searchToItsEnd = [&](CBrisk2_SearcherDlg& dialog) {
        // At most 6000 steps of 10 ms on the virtual clock; it keeps going while the search is
        // busy or its state is 4 or more, and the 1 ms real sleep gives the printer process time
        // to answer.
        for (int step = 0; step < 6000 && (dialog.m_bSearchBusy || dialog.m_nSearchState >= 4); ++step) {
            clock.Advance(10);
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(dialog.m_bSearchBusy, 0);
    };

    CommunityHost host;
    CBrisk2_SearcherDlg first(nullptr, "EN", &out, nullptr, kCommunityTesselApp, nullptr, &host);
    RunWhenIdle([&] {
        searchToItsEnd(first);
        // Nothing is stored yet, so the search asks with "public" and the printer stays silent.
        EXPECT_TRUE(listed(first).empty()) << "the search asked with \"public\"";
        // Runs in the community dialog's loop: it replaces "public" with "private" and presses
        // Enter, the default button.
        RunWhenIdle([&] {
            CBrisk2_OptionDlg* community = ShownCommunityDialog();
            ASSERT_NE(community, nullptr);
            EXPECT_EQ(community->m_strValueName, L"public");
            EXPECT_EQ(CommunityWindowText(&community->m_editCommunity), L"public");
            community->m_editCommunity.SetWindowText(L"");
            InjectText(L"private");
            InjectKeyPress(VK_RETURN);
        });
        first.SendMessage(WM_COMMAND, MAKEWPARAM(9006, BN_CLICKED), 0);
        // Once the option button's command returns, the last event is settings.onok.
        EXPECT_EQ(host.events.back(), L"settings.onok");
        first.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(first.DoModal(), IDCANCEL);
    // OK stored "private" under both the default value and "public".
    EXPECT_EQ(StoredCommunityValue(L""), L"private");
    EXPECT_EQ(StoredCommunityValue(L"public"), L"private");
    if (out) {
        GlobalFree(out);
        out = nullptr;
    }

    // The next dialog: Search Now as it opens, a range search and an
    // address search all find the printer.
    ClearMessageBoxes();
    // Any message box is answered with OK so none blocks the loop; at the end the test requires
    // that none was shown.
    SetMessageBoxResponder([](const MessageBoxRecord&) { return IDOK; });
    CBrisk2_SearcherDlg next(nullptr, "EN", &out, nullptr, kCommunityTesselApp, nullptr, &host);
    RunWhenIdle([&] {
        searchToItsEnd(next);
        EXPECT_EQ(listed(next), std::vector<std::wstring>{printer}) << "Search Now";
        // Mode and state 3 select the range panel; the 1013 command starts the range search, which
        // moves the state to 4, and searchToItsEnd waits that out.
        next.m_nSearchMode = next.m_nSearchState = 3;
        next.ShowIpRangePanel();
        next.m_ipRangeStart.SetWindowText(L"10.77.0.1");
        next.m_ipRangeEnd.SetWindowText(L"10.77.0.6");
        next.SendMessage(WM_COMMAND, MAKEWPARAM(1013, BN_CLICKED), 0);
        EXPECT_EQ(next.m_nSearchState, 4);
        searchToItsEnd(next);
        EXPECT_EQ(listed(next), std::vector<std::wstring>{printer}) << "the range search";
        // Mode and state 2 select the address panel; the 1011 command searches the printer's own
        // IPv4 address.
        next.m_nSearchMode = next.m_nSearchState = 2;
        next.ShowIpAddressPanel();
        next.m_editAddress.SetWindowText(address.c_str());
        next.SendMessage(WM_COMMAND, MAKEWPARAM(1011, BN_CLICKED), 0);
        searchToItsEnd(next);
        EXPECT_EQ(listed(next), std::vector<std::wstring>{printer}) << "the address search";
        // The streamed text is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes().front().text;
        next.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(next.DoModal(), IDCANCEL);
    // Clears the responder so later tests get the default handling.
    SetMessageBoxResponder({});
}

}  // namespace
