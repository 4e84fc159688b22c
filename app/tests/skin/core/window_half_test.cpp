// The skin manager's window half and the skin objects: the factory and its
// window-class table, the window table, schemas bound to windows, the
// creation hook of each thread, the toolkit's window procedure and the
// routing of the default procedures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinObject.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/dialog.h"
#include "win/module.h"
#include "win/prsht.h"
#include "win/winmsg.h"

namespace {

// A private message number above WM_USER that the system's default procedure does not know.
// OnProbe adds 1000 to whatever default processing returns. The routed default answers it with 7,
// so 1007 means the object's handler and then the real default ran. The plain system default
// answers 0, so 1000 means the handler ran and the default ignored the message.
constexpr UINT kWindowHalfProbe = WM_USER + 51;

// What the recording skin objects heard, in order.
std::vector<std::wstring>& WindowHalfEvents()
{
    // A function-local static, built on first use and shared by every recorder. SetUp and the
    // tests clear it before the steps they check, so the expected vectors hold only the events of
    // that step, in push order.
    static std::vector<std::wstring> events;
    return events;
}

// The number of recorders alive right now: the constructor adds one and the destructor takes one
// away. TearDown expects 0 after DetachAll. Some tests read it mid-way to see exactly when an
// object is released.
int g_windowHalfLiving = 0;

}  // namespace

// A skin object that records what it is told and answers the probe
// message after asking default processing for it.
class CWindowHalfRecorder : public CSKSkinObject {
    // DECLARE_DYNCREATE lets the skin manager create the recorder from its runtime class. SetUp
    // gives that class both to the default-object slot and to the WindowHalfButton row.
    DECLARE_DYNCREATE(CWindowHalfRecorder)

public:
    CWindowHalfRecorder() { ++g_windowHalfLiving; }
    ~CWindowHalfRecorder() override { --g_windowHalfLiving; }
    // Records the two flags as 0 or 1. For example, loading a skin with none loaded before gives
    // "changed 0 1", and a failed load after a good one gives "changed 1 0".
    void OnSkinChanged(BOOL previous, BOOL now) override
    {
        WindowHalfEvents().push_back(L"changed " + std::to_wstring(previous) + L" " + std::to_wstring(now));
    }
    // The tests see 1 when destruction of the window detaches the object at WM_NCDESTROY. They see
    // 0 when a skin change forgets a dead window or a new attach replaces the object.
    void OnDetached(BOOL automatic) override
    {
        WindowHalfEvents().push_back(L"detached " + std::to_wstring(automatic));
    }
    // Notes the first message the object is given, then hands every message on to the base class
    // so the message map still dispatches it.
    BOOL HandleMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result) override
    {
        // 0 marks "nothing yet", so a WM_NULL (value 0) arriving first would not be recorded and
        // the next message would take its place.
        if (!m_firstMessage)
            m_firstMessage = message;
        return CSKSkinObject::HandleMessage(message, wParam, lParam, result);
    }
    // Called by the routing of the default procedures. The count lets a test show that a message
    // the object leaves to the control's own procedure is not offered to it a second time.
    BOOL HandleDefaultProcMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result) override
    {
        ++m_routedMessages;
        return CSKSkinObject::HandleDefaultProcMessage(message, wParam, lParam, result);
    }
    // The first message the toolkit's procedure gave the object, and how
    // many the default procedures' routing gave it.
    UINT m_firstMessage = 0;
    // Tests reset this to 0 just before the sends they measure.
    int m_routedMessages = 0;
    // The descriptor kind under which the probe was handled last.
    int m_probeKind = -1;
    // Per message, decides whether the routing of the default procedures may give the message to
    // this object. The base class's answer is consulted only while the window is not subclassed.
    BOOL CanHandleInDefaultProc(UINT message) override
    {
        // Handled from the window procedure when subclassed, else from the
        // default procedures.
        return IsSubclassed() ? FALSE : CSKSkinObject::CanHandleInDefaultProc(message);
    }

protected:
    // Reads the kind of the head descriptor, which the kinds test compares with the procedure that
    // routed the probe. It then asks default processing and adds 1000. Example: the routed
    // default's 7 gives 1007, the system default's 0 gives 1000.
    LRESULT OnProbe(WPARAM, LPARAM)
    {
        {
            // The inner braces end the lock scope before DefWindowProc is called, so the object's
            // lock is not held across default processing.
            CSKSkinLockScope scope(m_lock);
            // With no descriptor pushed, -1 is stored. It matches the member's initial value, so
            // "never probed" and "probed without a descriptor" read the same.
            m_probeKind = m_descriptors.IsEmpty() ? -1 : m_descriptors.GetHead().kind;
        }
        const LRESULT inner = DefWindowProc(kWindowHalfProbe, 0, 0);
        // The only value the probe returns from here. Every expectation of 1000 or 1007 in the
        // tests is this sum.
        return 1000 + inner;
    }
    DECLARE_MESSAGE_MAP()
};

// The message map ties the probe to OnProbe. Messages not listed fall through to the base class's
// map.
IMPLEMENT_DYNCREATE(CWindowHalfRecorder, CSKSkinObject)
BEGIN_MESSAGE_MAP(CWindowHalfRecorder, CSKSkinObject)
ON_MESSAGE(kWindowHalfProbe, &CWindowHalfRecorder::OnProbe)
END_MESSAGE_MAP()

// A skin object that paints its window's client area through the paint
// device context of skin objects; with a bad window it asks that context
// for one BeginPaint refuses.
class CWindowHalfPainter : public CSKSkinObject {
    // Created from the WindowHalfPainter class-map row, which only PaintContextsOfSkinObjects adds
    // and then removes.
    DECLARE_DYNCREATE(CWindowHalfPainter)

public:
    // Set to a window that has been destroyed, so that the paint context's BeginPaint fails.
    HWND m_paintWindow = nullptr;  // null: its own window
    // Kept so the test can tell the device context carried in a WM_PAINT's wParam from one that
    // BeginPaint returned.
    HDC m_lastDC = nullptr;
    // Counted only after the paint context has been built. A context that throws in its
    // constructor leaves the count unchanged, which the test reads as "threw before painting".
    int m_paints = 0;

protected:
    LRESULT OnPaintMessage(WPARAM, LPARAM)
    {
        // The test shows the context choice: a nonzero wParam DC is used without BeginPaint, so
        // the window stays invalid. A zero wParam goes through BeginPaint and EndPaint. A window
        // BeginPaint refuses makes the constructor throw.
        CSKSkinObjectPaintDC dc(m_paintWindow ? m_paintWindow : m_hWnd);
        ++m_paints;
        m_lastDC = dc.m_hDC;
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // The colour RGB(1, 2, 3) is read back from the canvas whose DC the test passed in wParam.
        dc.FillSolidRect(&client, RGB(1, 2, 3));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CWindowHalfPainter, CSKSkinObject)
BEGIN_MESSAGE_MAP(CWindowHalfPainter, CSKSkinObject)
ON_MESSAGE(WM_PAINT, &CWindowHalfPainter::OnPaintMessage)
END_MESSAGE_MAP()

// A window of the class library that says whether it draws itself.
class CWindowHalfOwnDrawing : public CWnd {
public:
    // The value returned for the query-state message. Set before creation, because attaching asks
    // a class-library window straight away.
    LRESULT m_answer = 0;

protected:
    // Answers only the query-state message itself. Every other message goes to the class library's
    // usual processing.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == SKSkinQueryStateMessage())
            return m_answer;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

namespace {

using skintest::SyntheticSkin;

// An application window whose procedure sends its default processing
// through the routing, as the patched DefWindowProcW does; it counts the
// real default processing of the probe and answers QUERYSTATE from a flag.
int g_windowHalfRealDefaults = 0;
// When nonzero, WindowHalfAppProc answers the query-state message with it. Zero lets that message
// go through the routing like any other. TearDown resets it so one test's answer cannot reach the
// next.
LRESULT g_windowHalfQueryAnswer = 0;

// First offers the message to the routing with kind 2 and its own address. If the routing handled
// it, that result is returned. Otherwise the probe is counted and answered 7, and everything else
// goes to the system default. Worked case: the object's OnProbe calls default processing, which
// returns here, the routing lets it through, 7 comes back, and SendMessageW sees 1007 with one
// real default counted.
LRESULT CALLBACK WindowHalfRoutedDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Kind 2 is the kind the kinds test expects for the DefWindowProc rows, so this window is
    // treated like one whose procedure calls DefWindowProcW.
    if (SKSkinRouteDefaultProc(window, reinterpret_cast<void*>(&WindowHalfRoutedDefault), 2, nullptr, message, wParam,
                               lParam, result))
        return result;
    // Only reached when the routing declined the message, so the count shows how many times the
    // real default ran.
    if (message == kWindowHalfProbe) {
        ++g_windowHalfRealDefaults;
        return 7;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK WindowHalfAppProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A zero answer does not short-circuit. The query then falls through to the routed default
    // like any other message.
    if (message == SKSkinQueryStateMessage() && g_windowHalfQueryAnswer)
        return g_windowHalfQueryAnswer;
    return WindowHalfRoutedDefault(window, message, wParam, lParam);
}

// The static flag makes the class register once per process, however many tests and threads ask.
// The worker thread in the hook test calls it too.
void RegisterWindowHalfClass()
{
    static bool done = false;
    if (done)
        return;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &WindowHalfAppProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"WindowHalfApp";
    RegisterClassW(&windowClass);
    done = true;
}

// Gives WS_CHILD with a parent and WS_POPUP without one, with any extra style ORed in (for example
// DS_CONTROL for a property page). The window is 40 by 20, and a failed creation returns null.
HWND MakeWindowHalfWindow(LPCWSTR className, HWND parent = nullptr, DWORD style = 0)
{
    RegisterWindowHalfClass();
    return CreateWindowExW(0, className, L"", (parent ? WS_CHILD : WS_POPUP) | style, 0, 0, 40, 20, parent, nullptr,
                           nullptr, nullptr);
}

class SkinWindowHalf : public ::testing::Test {
protected:
    // Skinning of new windows is switched off, so only explicit attaches create objects unless a
    // test switches it back on. Names in no row get a recorder. The custom row and its synonym let
    // tests name the recorder through the class map.
    void SetUp() override
    {
        WindowHalfEvents().clear();
        manager()->SetSkinNewWindows(FALSE);
        defaultClass_ = manager()->GetDefaultSkinObjectClass();
        // The previous default class is saved first, so TearDown can put it back.
        manager()->SetDefaultSkinObjectClass(RUNTIME_CLASS(CWindowHalfRecorder));
        // The fixture keeps the class info so TearDown can take it out of the table. Tests that
        // register their own info remove it themselves.
        info_ = new CSKSkinObjectClassInfo(RUNTIME_CLASS(CWindowHalfRecorder));
        manager()->GetClassMap().AddClass(L"WindowHalfButton", info_);
        manager()->GetClassMap().AddSynonym(L"WindowHalfSynonym", L"WindowHalfButton");
    }
    // Runs in reverse of the setup. It takes out the row, unloads any skin, detaches every object,
    // and restores the default class, new-window skinning and apply flags. Only then does it check
    // that no recorder is still alive.
    void TearDown() override
    {
        info_->RemoveFromTable();
        // An empty folder and file name unload the current skin, which turns the skin off for
        // every attached object.
        manager()->LoadSkinFile(L"", L"");
        manager()->DetachAll(TRUE);
        manager()->SetDefaultSkinObjectClass(defaultClass_);
        manager()->SetSkinNewWindows(TRUE);
        manager()->SetApplyFlags(SK_APPLY_ALL);
        g_windowHalfQueryAnswer = 0;
        // Runs after DetachAll, so any recorder still counted here was held past its detach.
        EXPECT_EQ(g_windowHalfLiving, 0) << "every recording object is released";
    }
    static CSKSkinManager* manager() { return SKGetSkinManager(); }
    // Writes a small synthetic skin into the temporary folder and loads its SYNTH.INI, failing the
    // test if the load fails. It returns the folder path so a test can open a second schema from
    // the same files.
    std::wstring LoadSkin(const TempFolder& folder)
    {
        SyntheticSkin skin;
        skin.ini = "[SysMetrics]\nBtnFace = 10 20 30\n";
        const std::wstring path = skin.WriteFolder(folder);
        EXPECT_TRUE(manager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
        return path;
    }
    CSKSkinObjectClassInfo* info_ = nullptr;
    const CRuntimeClass* defaultClass_ = nullptr;
};

TEST_F(SkinWindowHalf, TheFactoryChoosesByClassName)
{
    HWND window = MakeWindowHalfWindow(L"WindowHalfApp");
    ASSERT_TRUE(window);
    const struct {
        const wchar_t* className;
        bool object;
        bool windowsForms;
    } cases[] = {
        {L"tooltips_class32", false, false},
        {L"Tooltips_class32", true, false},  // exact name only
        {L"ime", false, false},
        {L"IME", false, false},
        {L"#32768", false, false},
        {L"SKSkinManagerMenu", false, false},
        {L"SysPager", false, false},
        {L"Internet Explorer_Server", false, false},
        {L"OleMainThreadWndClass", false, false},
        {L"MyWindowClass", true, false},
        {L"windowhalfbutton", true, false},
        {L"WINDOWHALFBUTTON", true, false},
        {L"WindowHalfSynonym", true, false},
        {L"WindowsForms10.WindowHalfButton.app.0.1", true, true},
        {L"WindowsForms10.Window.8.app.0.1", true, true},
        {L"WindowsForms10.SysPager.app.0.1", true, true},  // never-skinned middle: the default object
    };
    // All cases attach to the same window and detach again. FindSkinObject must therefore always
    // agree with the latest attach, including null for the refused names, which leave no table
    // entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.className).c_str());
        CSKSkinObject* object = manager()->AttachSkinObject(window, c.className, nullptr, FALSE);
        EXPECT_EQ(object != nullptr, c.object);
        // Also checks the null rows: a refused attach must not leave an earlier object registered
        // for the window.
        EXPECT_EQ(manager()->FindSkinObject(window), object);
        if (object) {
            EXPECT_EQ(object->IsWindowsForms(), c.windowsForms ? TRUE : FALSE);
            EXPECT_EQ(object->GetManager(), manager());
            // Without a creation record the factory gives dialog kind 0.
            EXPECT_EQ(object->GetDialogKind(), 0);
            manager()->DetachSkinObject(window, FALSE);
        }
    }
    // The class map's lookups ignore case, as the upper- and lower-case button rows of the next
    // test rely on.
    EXPECT_EQ(manager()->GetClassMap().Lookup(L"button"), manager()->GetClassMap().Lookup(L"BUTTON"));
    DestroyWindow(window);
}

// The program's own skin objects: every built-in row, its synonyms, the
// never-skinned names, window-forms names and the application frame for
// names in no row.
TEST_F(SkinWindowHalf, TheBuiltInRowsMakeTheirSkinObjects)
{
    // Restores the program's own default class, so names in no row get the application frame
    // rather than the recorder.
    manager()->SetDefaultSkinObjectClass(defaultClass_);
    // Guards the expectations below, which name the application frame for unknown names.
    ASSERT_STREQ(defaultClass_->m_lpszClassName, "CSKSkinObjectApplicationFrame");
    HWND window = MakeWindowHalfWindow(L"WindowHalfApp");
    const struct {
        const wchar_t* className;
        const char* object;  // null: none
        bool windowsForms;
    } cases[] = {
        {L"ComboBox", "CSKSkinObjectComboBox", false},
        {L"Edit", "CSKSkinObjectEdit", false},
        {L"SysIPAddress32", "CSKSkinObjectEdit", false},
        {L"msctls_hotkey32", "CSKSkinObjectEdit", false},
        {L"SysDateTimePick32", "CSKSkinObjectDateTime", false},
        {L"SysMonthCal32", "CSKSkinObjectMonthCal", false},
        {L"ListBox", "CSKSkinObjectListBox", false},
        {L"ComboLBox", "CSKSkinObjectListBox", false},
        {L"ScrollBar", "CSKSkinObjectScrollBar", false},
        {L"ATL:ScrollBar", "CSKSkinObjectScrollBar", false},
        {L"SysListView32", "CSKSkinObjectListView", false},
        {L"SysHeader32", "CSKSkinObjectHeader", false},
        {L"msctls_statusbar32", "CSKSkinObjectStatusBar", false},
        {L"SysTreeView32", "CSKSkinObjectTreeView", false},
        {L"msctls_progress32", "CSKSkinObjectProgress", false},
        {L"msctls_trackbar32", "CSKSkinObjectTrackBar", false},
        {L"SysTabControl32", "CSKSkinObjectTab", false},
        {L"MDIClient", "CSKSkinObjectMDIClient", false},
        {L"msctls_updown32", "CSKSkinObjectSpin", false},
        {L"ToolbarWindow32", "CSKSkinObjectToolBar", false},
        {L"Button", "CSKSkinObjectButton", false},
        {L"button", "CSKSkinObjectButton", false},
        {L"BUTTON", "CSKSkinObjectButton", false},
        {L"TButton", "CSKSkinObjectButton", false},
        {L"TEdit", "CSKSkinObjectEdit", false},
        {L"TMemo", "CSKSkinObjectEdit", false},
        {L"TNewProgressBar", "CSKSkinObjectProgress", false},
        {L"TRichEditViewer", "CSKSkinObjectEdit", false},
        {L"TRadioButton", "CSKSkinObjectButton", false},
        {L"TCheckBox", "CSKSkinObjectButton", false},
        {L"TComboBox", "CSKSkinObjectComboBox", false},
        {L"TGroupBox", "CSKSkinObjectButton", false},
        {L"TScrollBar", "CSKSkinObjectScrollBar", false},
        {L"TProgressBar", "CSKSkinObjectProgress", false},
        {L"TTrackBar", "CSKSkinObjectTrackBar", false},
        {L"TTabControl", "CSKSkinObjectTab", false},
        {L"TTreeView", "CSKSkinObjectTreeView", false},
        {L"TListView", "CSKSkinObjectListView", false},
        {L"TListBox", "CSKSkinObjectListBox", false},
        {L"#32768", nullptr, false},
        {L"SKSkinManagerMenu", nullptr, false},
        {L"SysPager", nullptr, false},
        {L"tooltips_class32", nullptr, false},
        {L"ime", nullptr, false},
        {L"Internet Explorer_Server", nullptr, false},
        {L"MyWindowClass", "CSKSkinObjectApplicationFrame", false},
        {L"#32770", "CSKSkinObjectApplicationFrame", false},
        {L"WindowsForms10.BUTTON.app.0.1", "CSKSkinObjectButton", true},
        {L"WindowsForms10.Window.8.app.0.1", "CSKSkinObjectApplicationFrame", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.className).c_str());
        CSKSkinObject* object = manager()->AttachSkinObject(window, c.className, nullptr, FALSE);
        if (!c.object) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        // Compares by runtime class name, so each row checks the exact class the factory made and
        // not just that some object came back.
        EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, c.object);
        EXPECT_EQ(object->IsWindowsForms(), c.windowsForms ? TRUE : FALSE);
        manager()->DetachSkinObject(window, FALSE);
    }
    DestroyWindow(window);
}

TEST_F(SkinWindowHalf, DialogKindsComeFromTheSheetRecord)
{
    HWND sheet = MakeWindowHalfWindow(L"WindowHalfApp");
    HWND page = MakeWindowHalfWindow(L"WindowHalfApp", sheet, DS_CONTROL);
    ASSERT_TRUE(sheet && page);
    // The creation record the factory reads: its style and parent decide the dialog kind. The test
    // changes both between attaches.
    CREATESTRUCTW record{};
    record.style = static_cast<LONG>(WS_CHILD | DS_CONTROL);
    record.hwndParent = sheet;
    CSKSkinObject* object = manager()->AttachSkinObject(page, L"#32770", &record, FALSE);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetDialogKind(), 2) << "the parent is no sheet";
    // A parent whose skin object is a page of a tabbed sheet.
    CSKSkinObject* parent = manager()->AttachSkinObject(sheet, L"MyWindowClass", nullptr, FALSE);
    // SetDialogKind answers S_OK for a window that has a skin object.
    EXPECT_EQ(manager()->SetDialogKind(sheet, 6), S_OK);
    EXPECT_TRUE(parent->IsSubclassed()) << "kind 6 subclasses at once";
    // Attaching the page again replaces its object. The new one reads the parent's kind 6 from the
    // sheet's object.
    object = manager()->AttachSkinObject(page, L"#32770", &record, FALSE);
    EXPECT_EQ(object->GetDialogKind(), 6);
    record.style = WS_CHILD;
    object = manager()->AttachSkinObject(page, L"#32770", &record, FALSE);
    EXPECT_EQ(object->GetDialogKind(), 2) << "a page has DS_CONTROL";
    // The new child window was never attached, so there is no object to set and the call answers
    // E_INVALIDARG.
    EXPECT_EQ(manager()->SetDialogKind(MakeWindowHalfWindow(L"WindowHalfApp", sheet), 2), E_INVALIDARG);
    // Destroying the sheet also destroys its child windows, including the page and the unattached
    // child.
    DestroyWindow(sheet);
}

TEST_F(SkinWindowHalf, SkinningATreeAndBindingSchemas)
{
    TempFolder folder;
    const std::wstring path = LoadSkin(folder);
    // Flags are stored as given and read back unchanged.
    manager()->SetApplyFlags(5);
    EXPECT_EQ(manager()->GetApplyFlags(), 5u);
    HWND top = MakeWindowHalfWindow(L"WindowHalfApp");
    HWND child = MakeWindowHalfWindow(L"WindowHalfApp", top);
    HWND grandChild = MakeWindowHalfWindow(L"WindowHalfApp", child);
    // A window skinned already stops the walk: its children stay bare.
    manager()->AttachSkinObject(child, L"WindowHalfApp", nullptr, FALSE);
    WindowHalfEvents().clear();
    // Only top gets a new object. The child already has one, and its own subtree is not walked, so
    // the grandchild stays bare. The single event is the new top object hearing that the skin is
    // on.
    manager()->SkinWindowTree(top);
    EXPECT_NE(manager()->FindSkinObject(top), nullptr);
    EXPECT_EQ(manager()->FindSkinObject(grandChild), nullptr);
    EXPECT_EQ(WindowHalfEvents(), std::vector<std::wstring>{L"changed 0 1"});

    // A schema of the window's own reaches its skin classes and its
    // children's; null gives (enabled, enabled).
    CSKSkinManagerSchema* own = manager()->OpenSchema(path.c_str(), L"SYNTH.INI");
    ASSERT_NE(own, nullptr);
    WindowHalfEvents().clear();
    manager()->SetWindowSchema(top, own);
    // Two events, one each for the top and child objects. The grandchild has no object to tell.
    EXPECT_EQ(WindowHalfEvents(), (std::vector<std::wstring>{L"changed 1 1", L"changed 1 1"}));
    CSKSkinObject* childObject = manager()->FindSkinObject(child);
    EXPECT_EQ(childObject->GetSchema(), own);
    // Skin classes are looked up through the object's own schema, so the child's button class
    // differs from the current schema's.
    CSKSkinManagerClass* ownButton = manager()->LookupSkinClass(childObject, L"Button");
    ASSERT_NE(ownButton, nullptr);
    EXPECT_NE(ownButton, manager()->LookupSkinClass(nullptr, L"Button"));
    EXPECT_EQ(manager()->FindSkinClassByHandle(ownButton), nullptr) << "not of the current schema";
    own->InternalRelease();  // the windows hold theirs
    EXPECT_EQ(childObject->GetSchema(), own);
    // The skin is unloaded first, so the null schema that follows reports disabled on both sides:
    // "changed 0 0".
    manager()->LoadSkinFile(L"", L"");
    WindowHalfEvents().clear();
    manager()->SetWindowSchema(top, nullptr);
    // Binding null drops the window's own schema. The child object then reports none.
    EXPECT_EQ(childObject->GetSchema(), nullptr);
    EXPECT_EQ(WindowHalfEvents(), (std::vector<std::wstring>{L"changed 0 0", L"changed 0 0"}));
    DestroyWindow(top);
}

TEST_F(SkinWindowHalf, SkinChangesReachLivingWindowsAndForgetDeadOnes)
{
    // Flags without a skin are only stored.
    manager()->SetApplyFlags(7);
    // Stored even though no skin is loaded, and with no object attached yet, nobody hears of it.
    EXPECT_EQ(manager()->GetApplyFlags(), 7u);
    EXPECT_TRUE(WindowHalfEvents().empty());
    HWND living = MakeWindowHalfWindow(L"WindowHalfApp");
    HWND dying = MakeWindowHalfWindow(L"WindowHalfApp");
    manager()->AttachSkinObject(living, L"WindowHalfApp", nullptr, FALSE);
    manager()->AttachSkinObject(dying, L"WindowHalfApp", nullptr, FALSE);
    // The routing is off while disabled: the window's own destruction
    // leaves the entry, and the next change forgets it.
    DestroyWindow(dying);
    WindowHalfEvents().clear();
    TempFolder folder;
    // The load tells the living object that the skin came on and detaches the dead window's object
    // with 0. They are sorted because the order in which the table is walked is not what is
    // checked.
    LoadSkin(folder);
    std::sort(WindowHalfEvents().begin(), WindowHalfEvents().end());
    EXPECT_EQ(WindowHalfEvents(), (std::vector<std::wstring>{L"changed 0 1", L"detached 0"}));
    EXPECT_EQ(manager()->FindSkinObject(dying), nullptr);
    WindowHalfEvents().clear();
    // With a skin loaded, new flags tell every object again, with the skin on before and after.
    manager()->SetApplyFlags(5);
    EXPECT_EQ(WindowHalfEvents(), std::vector<std::wstring>{L"changed 1 1"});
    WindowHalfEvents().clear();
    // A failed load leaves no skin, so objects hear the skin go off and the call returns false.
    EXPECT_FALSE(manager()->LoadSkinFile(folder.Path(L"missing").c_str(), L"SYNTH.INI"));
    EXPECT_EQ(WindowHalfEvents(), std::vector<std::wstring>{L"changed 1 0"});
    DestroyWindow(living);
}

TEST_F(SkinWindowHalf, EachThreadHasOneCreationHookUntilItEnds)
{
    manager()->SetSkinNewWindows(TRUE);
    HHOOK hook = nullptr;
    HWND made = nullptr;
    bool attached = false;
    // Hooks belong to the thread that installs them, so this runs on its own thread. The captures
    // are read only after join.
    std::thread worker([&] {
        manager()->InstallThreadHook();
        hook = manager()->GetThreadHook();
        // A second install on the same thread is expected to change nothing.
        manager()->InstallThreadHook();
        EXPECT_EQ(manager()->GetThreadHook(), hook) << "at most one per thread";
        made = MakeWindowHalfWindow(L"WindowHalfApp");
        attached = manager()->FindSkinObject(made) != nullptr;
        DestroyWindow(made);
    });
    worker.join();
    ASSERT_NE(hook, nullptr);
    // The main thread's hook, if any, is a different handle.
    EXPECT_NE(hook, manager()->GetThreadHook());
    EXPECT_TRUE(attached) << "the hook attached an object at creation";
    // The system has already removed a hook whose thread has ended, so unhooking it again fails.
    EXPECT_FALSE(UnhookWindowsHookEx(hook)) << "removed when the thread ended";
    // No skin is loaded, so the routing is off and the worker's DestroyWindow left the table entry
    // behind. This drops it.
    manager()->ForgetWindow(made);
}

// The creation hook attaches before the window's first message: a system
// control (a superclass of the layer's button) is subclassed in time for
// WM_NCCREATE, and its object goes at WM_NCDESTROY.
TEST_F(SkinWindowHalf, TheCreationHookComesBeforeTheFirstMessage)
{
    TempFolder folder;
    LoadSkin(folder);
    WNDCLASSEXW button{};
    button.cbSize = sizeof(button);
    // Copies the system BUTTON class and registers it under this module with the WindowHalfButton
    // name. The result is a system control whose name maps to the recorder row.
    ASSERT_TRUE(GetClassInfoExW(nullptr, L"BUTTON", &button));
    button.hInstance = GetModuleHandleW(nullptr);
    button.lpszClassName = L"WindowHalfButton";
    RegisterClassExW(&button);  // once per process
    HWND parent = MakeWindowHalfWindow(L"WindowHalfApp");
    // Switched on only after the parent exists, so the hook attaches just the child.
    manager()->SetSkinNewWindows(TRUE);
    HWND child = CreateWindowExW(0, L"WindowHalfButton", L"OK", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 40, 20, parent,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    auto* object = dynamic_cast<CWindowHalfRecorder*>(manager()->FindSkinObject(child));
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsSubclassed());
    // Proves the object was attached and subclassed before any message reached the window.
    EXPECT_EQ(object->m_firstMessage, UINT(WM_NCCREATE));
    // What the object leaves goes to the button's procedure past the
    // redirected CallWindowProcW: the routing does not offer it again.
    object->m_routedMessages = 0;
    SendMessageW(child, BM_SETCHECK, BST_CHECKED, 0);
    // The check state round-trips, so the button's own procedure still handles what the object
    // leaves.
    EXPECT_EQ(SendMessageW(child, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(object->m_routedMessages, 0);
    WindowHalfEvents().clear();
    // Destroying the parent destroys the child. Its object is detached automatically, hence the 1
    // in the event.
    DestroyWindow(parent);
    EXPECT_EQ(manager()->FindSkinObject(child), nullptr);
    EXPECT_EQ(SKSkinOriginalProcedure(child), nullptr);
    EXPECT_EQ(WindowHalfEvents(), std::vector<std::wstring>{L"detached 1"});
}

TEST_F(SkinWindowHalf, DefaultProcessingReachesTheRealDefaultOnce)
{
    TempFolder folder;
    LoadSkin(folder);
    manager()->SetSkinNewWindows(TRUE);
    HWND window = MakeWindowHalfWindow(L"WindowHalfApp");
    // Skinning new windows is on, so the creation hook attached an object without an explicit
    // call.
    ASSERT_NE(manager()->FindSkinObject(window), nullptr) << "the creation hook";
    g_windowHalfRealDefaults = 0;
    // The object's handler asks default processing for the message it
    // handles: the routing lets that one through to the real default.
    EXPECT_EQ(SendMessageW(window, kWindowHalfProbe, 0, 0), 1007);
    EXPECT_EQ(g_windowHalfRealDefaults, 1);

    // A window that draws itself is left alone until it says otherwise.
    g_windowHalfQueryAnswer = 1;
    // The update-state message makes the object ask its window, which now answers 1, so it becomes
    // self-drawn.
    SendMessageW(window, SKSkinUpdateStateMessage(), 0, 0);
    EXPECT_TRUE(manager()->FindSkinObject(window)->IsSelfDrawn());
    // A self-drawn window's messages skip the object: only the real default answers, giving 7
    // instead of 1007.
    EXPECT_EQ(SendMessageW(window, kWindowHalfProbe, 0, 0), 7);
    g_windowHalfQueryAnswer = 0;
    SendMessageW(window, SKSkinUpdateStateMessage(), 0, 0);
    EXPECT_FALSE(manager()->FindSkinObject(window)->IsSelfDrawn());
    // With the answer back at 0 the object handles the probe again.
    EXPECT_EQ(SendMessageW(window, kWindowHalfProbe, 0, 0), 1007);
    // Routing a WM_NCDESTROY of a window that is not subclassed detaches.
    DestroyWindow(window);
    EXPECT_EQ(manager()->FindSkinObject(window), nullptr);
}

TEST_F(SkinWindowHalf, SubclassedWindowsOutliveTheirObjects)
{
    TempFolder folder;
    LoadSkin(folder);
    HWND window = MakeWindowHalfWindow(L"WindowHalfApp");
    CSKSkinObject* object = manager()->AttachSkinObject(window, L"WindowHalfApp", nullptr, FALSE);
    // Kind 6 subclasses the window at once, replacing its procedure with the toolkit's.
    ASSERT_EQ(manager()->SetDialogKind(window, 6), S_OK);
    ASSERT_TRUE(object->IsSubclassed());
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&SKSkinObjectWindowProc));
    // The handler's default call goes to the saved application procedure. The subclassed object
    // declines the routing, so the real default answers 7, which gives 1007.
    EXPECT_EQ(SendMessageW(window, kWindowHalfProbe, 0, 0), 1007) << "handled in the toolkit's procedure";
    // Released without giving the procedure back: the window keeps its
    // own procedure through the record.
    manager()->DetachAll(FALSE);
    EXPECT_EQ(g_windowHalfLiving, 0);
    g_windowHalfRealDefaults = 0;
    // With no object left, the toolkit's procedure hands the probe to the window's own procedure
    // through its record, and only the real default answers.
    EXPECT_EQ(SendMessageW(window, kWindowHalfProbe, 0, 0), 7);
    EXPECT_EQ(g_windowHalfRealDefaults, 1);
    DestroyWindow(window);
    EXPECT_EQ(SKSkinOriginalProcedure(window), nullptr) << "the record goes at WM_NCDESTROY";
}

// A procedure put on top of the toolkit's by someone else.
WNDPROC g_windowHalfBelowTop = nullptr;
// Forwards every message to whatever procedure it replaced, here the toolkit's.
LRESULT CALLBACK WindowHalfOnTop(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(g_windowHalfBelowTop, window, message, wParam, lParam);
}

// Attaching asks only the class library's windows whether they draw
// themselves; others are asked when they send WM_SKINKIT_UPDATESTATE.
TEST_F(SkinWindowHalf, AttachingAsksClassLibraryWindowsWhetherTheyDrawThemselves)
{
    // Runs once with the window saying it draws itself and once saying it does not.
    for (const LRESULT answer : {LRESULT(0), LRESULT(1)}) {
        SCOPED_TRACE(answer);
        CWindowHalfOwnDrawing library;
        library.m_answer = answer;
        // A class-library window, the only kind the attach asks.
        ASSERT_TRUE(library.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
        CSKSkinObject* object = manager()->AttachSkinObject(library.m_hWnd, L"WindowHalfApp", nullptr, FALSE);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->IsSelfDrawn(), answer ? TRUE : FALSE);
        // No skin is loaded, so the object is attached but not active.
        EXPECT_EQ(object->IsSkinActive(), FALSE) << "no skin";
        HWND handle = library.m_hWnd;
        library.DestroyWindow();
        manager()->ForgetWindow(handle);  // the routing is off without a skin
        EXPECT_EQ(manager()->FindSkinObject(handle), nullptr);

        // This plain window would answer 1 if it were asked, so an object that is not self-drawn
        // shows the attach did not ask.
        g_windowHalfQueryAnswer = answer;
        HWND plain = MakeWindowHalfWindow(L"WindowHalfApp");
        object = manager()->AttachSkinObject(plain, L"WindowHalfApp", nullptr, FALSE);
        EXPECT_FALSE(object->IsSelfDrawn()) << "not asked";
        DestroyWindow(plain);
        // As with the class-library window, no skin means its destruction left the entry, so it is
        // dropped by hand.
        manager()->ForgetWindow(plain);
        g_windowHalfQueryAnswer = 0;
    }
}

// A system control attached a second time keeps one subclass of the
// toolkit's: the new object takes it over, whether the toolkit's procedure
// is on top, its object went before, or another subclass lies over it.
TEST_F(SkinWindowHalf, AttachingAgainKeepsOneSubclass)
{
    TempFolder folder;
    LoadSkin(folder);
    // The state of the window before the second attach: still attached, object released with the
    // subclass left, or another procedure put over the toolkit's.
    enum class Before { kAttached, kObjectReleased, kSubclassedOnTop };
    const struct {
        const char* name;
        Before before;
        std::vector<std::wstring> events;  // of the attaching
        bool toolkitOnTop;                 // after the attaching
    } cases[] = {
        {"attached", Before::kAttached, {L"detached 0"}, true},
        {"object released", Before::kObjectReleased, {}, true},
        {"subclassed on top", Before::kSubclassedOnTop, {L"detached 0"}, false},
    };
    const auto toolkit = reinterpret_cast<LONG_PTR>(&SKSkinObjectWindowProc);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = CreateWindowExW(0, L"BUTTON", L"", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // The button's own procedure, read before any subclassing. Every case expects the second
        // object to record it as the old procedure.
        const auto system = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
        CSKSkinObject* first = manager()->AttachSkinObject(window, L"WindowHalfButton", nullptr, FALSE);
        ASSERT_TRUE(first && first->IsSubclassed());
        ASSERT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), toolkit);
        if (c.before == Before::kObjectReleased)
            manager()->DetachAll(FALSE);
        if (c.before == Before::kSubclassedOnTop)
            g_windowHalfBelowTop = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowHalfOnTop)));
        WindowHalfEvents().clear();
        CSKSkinObject* second = manager()->AttachSkinObject(window, L"WindowHalfButton", nullptr, FALSE);
        ASSERT_NE(second, nullptr);
        // The object replaced by the attach hears "detached 0". An object already released has
        // nothing to say.
        EXPECT_EQ(WindowHalfEvents(), c.events);
        EXPECT_EQ(g_windowHalfLiving, 1) << "the object before is released";
        EXPECT_TRUE(second->IsSubclassed());
        // Even with another procedure on top, the new object records the button's procedure as the
        // old one, not the toolkit's or the one on top.
        EXPECT_EQ(second->GetOldProcedure(), system);
        EXPECT_TRUE(second->IsSystemProcedure());
        EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC) == toolkit, c.toolkitOnTop);
        // The probe reaches the object once, then the button's procedure.
        EXPECT_EQ(SendMessageW(window, kWindowHalfProbe, 0, 0), 1000);
        EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 0);
        // Detaching gives the button's procedure back when the toolkit's is on top. With another
        // procedure above it, the window procedure is left as it stands.
        manager()->DetachSkinObject(window, FALSE);
        EXPECT_EQ(g_windowHalfLiving, 0);
        if (c.toolkitOnTop)
            EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(system));
        // No object handles the probe any more, so only the button's procedure answers.
        EXPECT_EQ(SendMessageW(window, kWindowHalfProbe, 0, 0), 0);
        DestroyWindow(window);
        EXPECT_EQ(SKSkinOriginalProcedure(window), nullptr);
    }
}

// The paint context takes the device context a WM_PAINT carries, else
// BeginPaint's; when BeginPaint refuses, its exception stays inside the
// toolkit's procedure and the window's own procedure paints.
TEST_F(SkinWindowHalf, PaintContextsOfSkinObjects)
{
    TempFolder folder;
    LoadSkin(folder);
    // The painter's row is added here and removed at the end, leaving the fixture's rows as they
    // were.
    auto* info = new CSKSkinObjectClassInfo(RUNTIME_CLASS(CWindowHalfPainter));
    manager()->GetClassMap().AddClass(L"WindowHalfPainter", info);
    // Visible, so that invalidating it makes UpdateWindow send a real WM_PAINT.
    HWND window =
        CreateWindowExW(0, L"BUTTON", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
    auto* painter =
        static_cast<CWindowHalfPainter*>(manager()->AttachSkinObject(window, L"WindowHalfPainter", nullptr, FALSE));
    ASSERT_TRUE(painter && painter->IsSubclassed());
    RECT update{};

    Canvas given(40, 20, 0xFFFFFF);
    InvalidateRect(window, nullptr, FALSE);
    // The class library's per-thread record of the last sent message. The toolkit's procedure must
    // leave it as it found it.
    MSG& record = AfxGetThreadState()->m_lastSentMsg;
    const MSG before = record;
    // A WM_PAINT sent with a DC in wParam. The context uses that DC and does not call BeginPaint.
    EXPECT_EQ(SendMessageW(window, WM_PAINT, reinterpret_cast<WPARAM>(given.dc()), 0), 0);
    EXPECT_TRUE(record.hwnd == before.hwnd && record.message == before.message && record.wParam == before.wParam)
        << "the thread's message record is put back";
    EXPECT_EQ(painter->m_lastDC, given.dc());
    EXPECT_EQ(given.at(5, 5) & 0xFFFFFF, Rgb(RGB(1, 2, 3)));
    EXPECT_TRUE(GetUpdateRect(window, &update, FALSE)) << "no BeginPaint: the window is still invalid";

    // This WM_PAINT carries no DC, so the context calls BeginPaint and EndPaint. It is the
    // painter's second paint.
    UpdateWindow(window);
    EXPECT_EQ(painter->m_paints, 2);
    EXPECT_NE(painter->m_lastDC, nullptr);
    EXPECT_NE(painter->m_lastDC, given.dc());
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE)) << "BeginPaint and EndPaint";

    // Created and destroyed at once, leaving a handle for which BeginPaint fails.
    HWND gone = CreateWindowExW(0, L"BUTTON", L"", WS_POPUP, 0, 0, 4, 4, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    painter->m_paintWindow = gone;
    // Invalidated again so UpdateWindow sends WM_PAINT and the failing context is tried.
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    EXPECT_EQ(painter->m_paints, 2) << "the context threw before painting";
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE)) << "the button's own procedure painted";
    DestroyWindow(window);
    // Takes the painter's row out of the table so later tests see the fixture's rows only.
    info->RemoveFromTable();
}

// The toolkit's procedure detaches at WM_NCDESTROY; the object goes only
// when the last message it handles is done.
TEST_F(SkinWindowHalf, DestructionWaitsForTheLastDescriptor)
{
    TempFolder folder;
    LoadSkin(folder);
    HWND window = MakeWindowHalfWindow(L"WindowHalfApp");
    CSKSkinObject* object = manager()->AttachSkinObject(window, L"WindowHalfApp", nullptr, FALSE);
    // Kind 6 subclasses the window, so WM_NCDESTROY reaches the toolkit's procedure.
    manager()->SetDialogKind(window, 6);
    // Acts like a message still being handled. The pushed descriptor keeps the object alive past
    // its detach.
    object->PushDescriptor(kWindowHalfProbe, 0, nullptr, nullptr);
    WindowHalfEvents().clear();
    DestroyWindow(window);
    EXPECT_EQ(WindowHalfEvents(), std::vector<std::wstring>{L"detached 1"});
    EXPECT_EQ(g_windowHalfLiving, 1) << "a descriptor still holds it";
    EXPECT_EQ(object->CurrentDescriptorMessage(), kWindowHalfProbe);
    // Popping the last descriptor releases the object, and the count drops to 0.
    object->PopDescriptor();
    EXPECT_EQ(g_windowHalfLiving, 0);
}

// The program's start sequence on a dialog: flags 7, the default skin and
// its schema beside the program, the dialog's tree skinned and bound to
// the schema.
INT_PTR CALLBACK WindowHalfDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    // TRUE for WM_INITDIALOG lets the dialog manager set the default focus. FALSE for everything
    // else leaves those messages to default dialog processing.
    return message == WM_INITDIALOG;
}

TEST_F(SkinWindowHalf, TheStartSequenceSkinsADialog)
{
    // The dialog and its controls come from this module's resource template. Controls 1001 and
    // 1002 are looked up by id.
    HWND dialog =
        CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(5101), nullptr, &WindowHalfDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND ok = GetDlgItem(dialog, 1001);
    ASSERT_NE(ok, nullptr);

    // The system's face differs from the skin's, so that the button shows
    // whose it is.
    const int faceIndex = COLOR_BTNFACE;
    const COLORREF systemFace = GetSysColor(COLOR_BTNFACE);
    const COLORREF oddFace = RGB(1, 2, 3);
    // Changes the colour system-wide. It is restored after the dialog is destroyed and the skin
    // unloaded.
    SetSysColors(1, &faceIndex, &oddFace);

    CSKSkinManager* skin = SKGetSkinManager();
    skin->SetApplyFlags(7);
    // The skin file and section that the program's start sequence uses, found in the program's own
    // folder.
    const std::wstring path = tessel::platform::ProgramFolder() + L"Application.hskin";
    skin->LoadSkinFile(path.c_str(), L"ZIZ_popupwindow.ini");
    CSKSkinManagerSchema* schema = skin->OpenSchema(path.c_str(), L"ZIZ_popupwindow.ini");
    ASSERT_NE(schema, nullptr);
    skin->SkinWindowTree(dialog);
    skin->SetWindowSchema(dialog, schema);
    // The dialog and its controls now hold the schema, so the caller's reference is released.
    schema->InternalRelease();

    EXPECT_TRUE(skin->IsEnabled());
    CSKSkinObject* dialogObject = skin->FindSkinObject(dialog);
    ASSERT_NE(dialogObject, nullptr);
    EXPECT_EQ(dialogObject->GetDialogKind(), 2);
    EXPECT_EQ(dialogObject->GetOwnSchema(), schema);
    ASSERT_NE(skin->FindSkinObject(ok), nullptr);
    EXPECT_EQ(skin->FindSkinObject(ok)->GetOwnSchema(), schema);
    EXPECT_NE(skin->FindSkinObject(GetDlgItem(dialog, 1002)), nullptr);
    // The skin's face colour reaches the standard button's face.
    const COLORREF face = skin->GetCurrentSchema()->GetColor(COLOR_BTNFACE);
    // While the skin is loaded, the system colour query returns the skin's face colour and not the
    // odd one set above.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face);
    RECT client{};
    GetClientRect(ok, &client);
    EXPECT_NE(face, oddFace);
    // The button itself shows the skin's push-button picture (part 1,
    // normal or defaulted), none of the system's odd face.
    Canvas picture(client.right, client.bottom, 0xFF00FF);
    // Asks the button to draw its client area into the canvas, so its pixels can be compared with
    // the skin's picture.
    SendMessageW(ok, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(picture.dc()), PRF_CLIENT);
    CSKSkinManagerClass* buttonClass = skin->FindSkinObject(ok)->GetSkinClass();
    ASSERT_NE(buttonClass, nullptr);
    // A point of the face beside the caption, whatever font draws it.
    const int beside = client.right / 6;
    std::vector<uint32_t> skinPixels;
    // Part 1 is drawn in states 1 and 5, and one pixel from each is kept. The printed button must
    // match one of them.
    for (int state : {1, 5}) {
        Canvas part(client.right, client.bottom, 0xFF00FF);
        EXPECT_TRUE(buttonClass->DrawThemeBackground(part.dc(), 1, state, &client));
        skinPixels.push_back(part.at(beside, 3) & 0xFFFFFF);
    }
    EXPECT_NE(std::find(skinPixels.begin(), skinPixels.end(), picture.at(beside, 3) & 0xFFFFFF), skinPixels.end());
    EXPECT_NE(picture.at(beside, 3) & 0xFFFFFF, Rgb(oddFace));
    DestroyWindow(dialog);
    skin->LoadSkinFile(L"", L"");
    SetSysColors(1, &faceIndex, &systemFace);
}

// The factory's page test in the layer's own sheets: a tabbed sheet's
// pages are kind 6, a wizard's are dialogs (2), and so is each sheet.
TEST_F(SkinWindowHalf, SheetPagesAreKindSixInTabbedSheetsOnly)
{
    manager()->SetSkinNewWindows(TRUE);
    // Zero gives a tabbed sheet and PSH_WIZARD a wizard. Both are checked with the same one-page
    // header.
    for (const DWORD flags : {DWORD(0), DWORD(PSH_WIZARD)}) {
        SCOPED_TRACE(flags);
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof(page);
        page.hInstance = GetModuleHandleW(nullptr);
        page.pszTemplate = MAKEINTRESOURCEW(5102);
        page.pfnDlgProc = &WindowHalfDialogProc;
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof(header);
        // PSH_MODELESS makes PropertySheetW return the sheet's handle at once instead of running
        // its own loop.
        header.dwFlags = flags | PSH_MODELESS | PSH_PROPSHEETPAGE;
        header.hInstance = GetModuleHandleW(nullptr);
        header.pszCaption = L"Sheet";
        header.nPages = 1;
        header.ppsp = &page;
        auto sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
        ASSERT_NE(sheet, nullptr);
        HWND current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        ASSERT_NE(current, nullptr);
        ASSERT_NE(manager()->FindSkinObject(sheet), nullptr);
        ASSERT_NE(manager()->FindSkinObject(current), nullptr);
        EXPECT_EQ(manager()->FindSkinObject(sheet)->GetDialogKind(), 2);
        // Only a tabbed sheet's page is kind 6. A wizard's page is a dialog like the sheet itself.
        EXPECT_EQ(manager()->FindSkinObject(current)->GetDialogKind(), flags ? 2 : 6);
        DestroyWindow(sheet);
        EXPECT_EQ(manager()->FindSkinObject(current), nullptr) << "gone with its window";
    }
}

// A skin change tells every top-level window of the process, and only
// them, that the system colours changed.
int g_windowHalfColorChanges = 0;

// Counts WM_SYSCOLORCHANGE for every window of this class, top-level or child, so the total shows
// which ones were told.
LRESULT CALLBACK WindowHalfColorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOLORCHANGE)
        ++g_windowHalfColorChanges;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(SkinWindowHalf, SkinChangesPostColourChangesToTopLevelWindows)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &WindowHalfColorProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"WindowHalfColors";
    RegisterClassW(&windowClass);
    HWND top = CreateWindowExW(0, L"WindowHalfColors", L"", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"WindowHalfColors", L"", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top && child);
    g_windowHalfColorChanges = 0;
    // Posts the colour change instead of sending it, so nothing has arrived yet.
    manager()->NotifySkinChange(TRUE, TRUE);
    EXPECT_EQ(g_windowHalfColorChanges, 0) << "posted, not sent";
    MSG message;
    // Dispatches every posted message on this thread, including the colour change.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    EXPECT_EQ(g_windowHalfColorChanges, 1) << "the top-level window only";
    DestroyWindow(top);
}

// An application window that leaves its messages to DefWindowProcW reaches
// its skin object through the redirected default procedure, while a skin
// is loaded only.
LRESULT CALLBACK WindowHalfPlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Leaves every message to DefWindowProcW, the redirected one while a skin is loaded.
    return DefWindowProcW(window, message, wParam, lParam);
}

// Application procedures leaving their messages to each redirected default
// procedure (through this program's imports).
LRESULT CALLBACK WindowHalfDefWindowA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The A and W versions of each default procedure route with the same kind, as the kinds table
    // shows.
    return DefWindowProcA(window, message, wParam, lParam);
}
LRESULT CALLBACK WindowHalfDefMdiChildW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefMDIChildProcW(window, message, wParam, lParam);
}
LRESULT CALLBACK WindowHalfDefMdiChildA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefMDIChildProcA(window, message, wParam, lParam);
}
LRESULT CALLBACK WindowHalfDefFrameW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // No MDI client is passed. The frame's default processing is reached all the same, and routes
    // with kind 4.
    return DefFrameProcW(window, nullptr, message, wParam, lParam);
}
LRESULT CALLBACK WindowHalfDefFrameA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefFrameProcA(window, nullptr, message, wParam, lParam);
}
LRESULT CALLBACK WindowHalfDefDlgW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(window, message, wParam, lParam);
}
LRESULT CALLBACK WindowHalfDefDlgA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcA(window, message, wParam, lParam);
}
// CallWindowProc to the system's DefWindowProcW, and to an application
// procedure (which the routing leaves alone: its own default call comes).
LRESULT CALLBACK WindowHalfCallSystemW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The address comes from USER32's exports at run time, not from this program's imports. The
    // call therefore goes through the redirected CallWindowProcW with kind 1, rather than through
    // the redirected DefWindowProcW.
    static const auto system = reinterpret_cast<WNDPROC>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"USER32.DLL"), "DefWindowProcW")));
    return CallWindowProcW(system, window, message, wParam, lParam);
}
LRESULT CALLBACK WindowHalfCallSystemA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const auto system = reinterpret_cast<WNDPROC>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"USER32.DLL"), "DefWindowProcW")));
    // The ANSI CallWindowProc given the same wide default procedure still routes with kind 1.
    return CallWindowProcA(system, window, message, wParam, lParam);
}
LRESULT CALLBACK WindowHalfCallApplication(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // CallWindowProcW to an application procedure is not routed itself. The plain procedure's own
    // DefWindowProcW call routes it, with kind 2.
    return CallWindowProcW(&WindowHalfPlainProc, window, message, wParam, lParam);
}

TEST_F(SkinWindowHalf, EveryRedirectedDefaultProcedureRoutesWithItsKind)
{
    const struct {
        const wchar_t* name;
        WNDPROC procedure;
        int kind;
    } cases[] = {
        {L"WindowHalfKindDefWindowW", &WindowHalfPlainProc, 2},
        {L"WindowHalfKindDefWindowA", &WindowHalfDefWindowA, 2},
        {L"WindowHalfKindMdiChildW", &WindowHalfDefMdiChildW, 3},
        {L"WindowHalfKindMdiChildA", &WindowHalfDefMdiChildA, 3},
        {L"WindowHalfKindFrameW", &WindowHalfDefFrameW, 4},
        {L"WindowHalfKindFrameA", &WindowHalfDefFrameA, 4},
        {L"WindowHalfKindDlgW", &WindowHalfDefDlgW, 5},
        {L"WindowHalfKindDlgA", &WindowHalfDefDlgA, 5},
        {L"WindowHalfKindCallW", &WindowHalfCallSystemW, 1},
        {L"WindowHalfKindCallA", &WindowHalfCallSystemA, 1},
        {L"WindowHalfKindCallApp", &WindowHalfCallApplication, 2},
    };
    TempFolder folder;
    LoadSkin(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.name).c_str());
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = c.procedure;
        // DLGWINDOWEXTRA reserves the extra window bytes that DefDlgProc needs. The other
        // procedures ignore them.
        windowClass.cbWndExtra = DLGWINDOWEXTRA;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = c.name;
        RegisterClassW(&windowClass);
        // A fresh class and window for each procedure, so each row routes through its own default
        // call.
        HWND window = CreateWindowExW(0, c.name, L"", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        auto* object =
            static_cast<CWindowHalfRecorder*>(manager()->AttachSkinObject(window, L"WindowHalfApp", nullptr, FALSE));
        // Not subclassed, so the probe can reach the object only through the default procedure
        // being tested.
        ASSERT_FALSE(object->IsSubclassed());
        // The handler ran once and the system default's 0 was added to 1000.
        EXPECT_EQ(SendMessageW(window, kWindowHalfProbe, 0, 0), 1000);
        EXPECT_EQ(object->m_probeKind, c.kind);
        DestroyWindow(window);
        // The window is not subclassed, so only the routing of WM_NCDESTROY can have detached the
        // object.
        EXPECT_EQ(manager()->FindSkinObject(window), nullptr) << "WM_NCDESTROY through the routing";
    }
}

TEST_F(SkinWindowHalf, RedirectedDefaultProceduresReachTheSkinObject)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &WindowHalfPlainProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"WindowHalfPlain";
    RegisterClassW(&windowClass);
    manager()->SetSkinNewWindows(TRUE);
    HWND window =
        CreateWindowExW(0, L"WindowHalfPlain", L"", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
    // Skinning new windows is on, so the creation hook attached the object even with no skin
    // loaded.
    ASSERT_NE(manager()->FindSkinObject(window), nullptr);
    // With no skin the routing is off, so the system default answers and the object never sees the
    // probe.
    EXPECT_EQ(SendMessageW(window, kWindowHalfProbe, 0, 0), 0) << "no skin: the system's default";
    TempFolder folder;
    LoadSkin(folder);
    // Once a skin is loaded, DefWindowProcW routes the probe to the object, whose handler adds
    // 1000 to the system default's 0.
    EXPECT_EQ(SendMessageW(window, kWindowHalfProbe, 0, 0), 1000) << "the object's handler, then the real default";
    manager()->LoadSkinFile(L"", L"");
    // Unloading the skin turns the routing off again, and the probe is back to the system default.
    EXPECT_EQ(SendMessageW(window, kWindowHalfProbe, 0, 0), 0);
    DestroyWindow(window);
}

}  // namespace
