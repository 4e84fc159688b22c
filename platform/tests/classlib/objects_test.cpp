/*
 * Tests the class library's object layer, one area per test. The areas are runtime class records
 * made by name and checked for their bases, the shared reference count of command targets, the
 * array, list and map collections, rectangle and point arithmetic, window class registration,
 * zero-filled untracked objects, menus, bitmaps and toolbars read from the current resource
 * handle, and message boxes caught by a responder. Local classes supply the runtime classes and a
 * log that records the order of final release and deletion. ThrowsInvalidArgument turns a thrown
 * CException pointer into a yes-or-no answer and deletes the exception.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tessel/ui.h"
#include "win/classlib/classlib.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

// With only DECLARE_DYNAMIC, the class supports IsKindOf and IsDerivedFrom, but creating it by
// name yields null, as the first test checks.
class CFigure : public CObject {
    DECLARE_DYNAMIC(CFigure)
};
IMPLEMENT_DYNAMIC(CFigure, CObject)

class CCircle : public CFigure {
    // DECLARE_DYNCREATE gives the runtime class a creator, so CreateObject by name or through the
    // record returns a new CCircle.
    DECLARE_DYNCREATE(CCircle)

public:
    // The default of 7 lets the test tell that a created object ran its member initializer.
    int radius = 7;
};
// Naming CFigure as the base is the link IsDerivedFrom and IsKindOf follow from CCircle through
// CFigure to CObject.
IMPLEMENT_DYNCREATE(CCircle, CFigure)

// Counts its final releases; deletes itself as the base does.
class CCounted : public CCmdTarget {
public:
    // The log is borrowed, not owned, and must outlive the object, because the destructor writes
    // to it after the last release.
    explicit CCounted(std::vector<std::string>* log) : log_(log) {}
    ~CCounted() override { log_->push_back("deleted"); }
    void OnFinalRelease() override
    {
        log_->push_back("final release");
        // The log line is written before the base call so the order reads "final release" then
        // "deleted"; after this call no member may be touched.
        CCmdTarget::OnFinalRelease();
    }

private:
    std::vector<std::string>* log_;
};

// The call throws the class library's CInvalidArgException.
template <class Call> bool ThrowsInvalidArgument(Call call)
{
    // Only CException pointers are caught, so any other exception leaves the helper and fails the
    // test. The result is false both when nothing is thrown and when another kind is thrown, and a
    // caught exception is always deleted.
    try {
        call();
    } catch (CException* e) {
        bool kind = e->IsKindOf(RUNTIME_CLASS(CInvalidArgException));
        e->Delete();
        return kind;
    }
    return false;
}

}  // namespace

// Each name goes to CreateObject as a narrow string. Null is expected for a class without a
// creator, for a name that differs only in case, and for an unknown name. Deleting the null result
// is harmless.
TEST(RuntimeClasses, ClassesAreMadeByNameAndKnowTheirBases)
{
    struct Case {
        const char* name;
        bool made;
    } cases[] = {
        {"CCircle", true},   // DECLARE_DYNCREATE
        {"CFigure", false},  // only DECLARE_DYNAMIC
        {"ccircle", false},  // names match exactly
        {"CNowhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObject* object = CRuntimeClass::CreateObject(c.name);
        EXPECT_EQ(object != nullptr, c.made);
        delete object;
    }
    // FromName takes a wide name and must return the same static record as RUNTIME_CLASS, which is
    // why the check compares pointers.
    const CRuntimeClass* circle = CRuntimeClass::FromName(L"CCircle");
    ASSERT_EQ(circle, RUNTIME_CLASS(CCircle));
    EXPECT_TRUE(circle->IsDerivedFrom(RUNTIME_CLASS(CFigure)));
    EXPECT_TRUE(circle->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    // Derivation runs one way only: a base is never derived from its subclass.
    EXPECT_FALSE(RUNTIME_CLASS(CFigure)->IsDerivedFrom(RUNTIME_CLASS(CCircle)));
    CObject* made = circle->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CFigure)));
    EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, made)->radius, 7);
    // DYNAMIC_DOWNCAST yields null when the object is not of the asked kind, instead of a bad
    // pointer.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CWnd, made), nullptr);
    EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CCircle");
    delete made;
}

// Internal and external counts share one counter that starts at 1 on construction. Traced, it goes
// 1 to 2 to 3 to 2 to 1 to 0, matching each expected value.
TEST(CommandTargets, TheLastReleaseEndsTheObject)
{
    std::vector<std::string> log;
    auto* target = new CCounted(&log);
    EXPECT_EQ(target->InternalAddRef(), 2u);
    EXPECT_EQ(target->ExternalAddRef(), 3u);
    EXPECT_EQ(target->InternalRelease(), 2u);
    EXPECT_EQ(target->ExternalRelease(), 1u);
    EXPECT_TRUE(log.empty()) << "not before the last release";
    // Reaching zero calls OnFinalRelease, which deletes the object, so target is dangling after
    // this line.
    EXPECT_EQ(target->InternalRelease(), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"final release", "deleted"}));
}

// Traced: Add gives [b], then [b,d], InsertAt(0) gives [a,b,d], InsertAt(2) gives [a,b,c,d], and
// SetAtGrow(5) grows to six with index 4 empty. RemoveAt(4) then leaves "abcdf" with upper bound
// 4.
TEST(Collections, ArraysGrowInsertAndRemove)
{
    CArray<CString, const CString&> names;
    EXPECT_EQ(names.Add(L"b"), 0);
    names.Add(L"d");
    names.InsertAt(0, L"a");
    names.InsertAt(2, L"c");
    names.SetAtGrow(5, L"f");
    ASSERT_EQ(names.GetSize(), 6);
    EXPECT_TRUE(names[4].IsEmpty()) << "the gap is filled with empty elements";
    names.RemoveAt(4);
    std::wstring all;
    for (INT_PTR i = 0; i < names.GetCount(); ++i)
        all += names[i].GetString();
    EXPECT_EQ(all, L"abcdf");
    EXPECT_EQ(names.GetUpperBound(), 4);
    // This insert grows the array from 5 to 7, which may move the storage that names[0] refers to,
    // yet both copies must read "a", giving a,a,a,b,c,d,f.
    names.InsertAt(1, names[0], 2);  // an element of the array itself
    EXPECT_EQ(names[2], L"a");
    CArray<CString, const CString&> copy;
    copy.Copy(names);
    copy.Append(names);
    // Copy takes the 7 elements and Append adds them again, so 14.
    EXPECT_EQ(copy.GetSize(), 14);
    // An index past the end and a negative index both throw CInvalidArgException rather than
    // touching the buffer.
    EXPECT_TRUE(ThrowsInvalidArgument([&] { names.GetAt(99); }));
    EXPECT_TRUE(ThrowsInvalidArgument([&] { names.RemoveAt(-1); }));
    names.RemoveAll();
    EXPECT_TRUE(names.IsEmpty());
}

// Traced: [2], then [1,2], then [1,2,4], InsertAfter the saved position gives [1,2,3,4], and
// InsertBefore the head gives [0..4]. The POSITION for 2 stays valid through every insert.
TEST(Collections, ListsKeepOrderAndPositions)
{
    CList<int, int> list;
    POSITION two = list.AddTail(2);
    list.AddHead(1);
    list.AddTail(4);
    list.InsertAfter(two, 3);
    list.InsertBefore(list.GetHeadPosition(), 0);
    std::vector<int> forward;
    for (POSITION p = list.GetHeadPosition(); p;)
        forward.push_back(list.GetNext(p));
    EXPECT_EQ(forward, (std::vector<int>{0, 1, 2, 3, 4}));
    std::vector<int> backward;
    for (POSITION p = list.GetTailPosition(); p;)
        backward.push_back(list.GetPrev(p));
    EXPECT_EQ(backward, (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(list.GetAt(list.Find(3)), 3);
    // A start position makes Find search only after it, so the single 3 is not found a second
    // time.
    EXPECT_EQ(list.Find(3, list.Find(3)), nullptr);
    // FindIndex counts from zero, and an index equal to the count (5) returns null.
    EXPECT_EQ(list.GetAt(list.FindIndex(2)), 2);
    EXPECT_EQ(list.FindIndex(5), nullptr);
    // Removing 2, the head 0 and the tail 4 leaves 1 and 3.
    list.RemoveAt(two);
    EXPECT_EQ(list.RemoveHead(), 0);
    EXPECT_EQ(list.RemoveTail(), 4);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetHead(), 1);
    EXPECT_EQ(list.GetTail(), 3);
    list.RemoveAll();
    // Reading the head of an empty list throws rather than returning garbage.
    EXPECT_TRUE(ThrowsInvalidArgument([&] { list.GetHead(); }));
}

// SetAt on an existing key replaces its value without adding an entry, and operator[] inserts.
// Three distinct keys give a count of 3, and EDIT ends up pointing at c.
TEST(Collections, StringMapsFindReplaceAndWalk)
{
    CMapStringToPtr map;
    int a = 1, b = 2, c = 3;
    map.SetAt(L"BUTTON", &a);
    map.SetAt(L"EDIT", &b);
    map[L"STATIC"] = &c;
    map.SetAt(L"EDIT", &c);
    EXPECT_EQ(map.GetCount(), 3);
    void* found = nullptr;
    EXPECT_TRUE(map.Lookup(L"EDIT", found));
    EXPECT_EQ(found, &c);
    EXPECT_FALSE(map.Lookup(L"edit", found)) << "keys match exactly";
    EXPECT_TRUE(map.RemoveKey(L"BUTTON"));
    // Removing a key that is already gone reports FALSE.
    EXPECT_FALSE(map.RemoveKey(L"BUTTON"));
    std::vector<std::wstring> keys;
    for (POSITION p = map.GetStartPosition(); p;) {
        CString key;
        void* value = nullptr;
        map.GetNextAssoc(p, key, value);
        keys.push_back(key.GetString());
        EXPECT_EQ(value, &c);
    }
    // The walk follows the hash table, not insertion order, so the keys are sorted before
    // comparing.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"EDIT", L"STATIC"}));
    map.RemoveAll();
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    // The table is resized while the map is empty, and the size is reported exactly as asked.
    map.InitHashTable(199);
    EXPECT_EQ(map.GetHashTableSize(), 199u);
}

// A std::map shadows every step as the model of what the CMap must hold at the end.
TEST(Collections, KeyedMapsInsertReplaceRemoveAndWalkEachEntryOnce)
{
    CMap<unsigned int, unsigned int, int, int> map;
    map.InitHashTable(199);
    EXPECT_EQ(map.GetHashTableSize(), 199u);
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    // Keys that share a bucket (199 × 16 apart), one far beyond the buckets
    // and zero; each step is the operation and the count after it.
    struct Step {
        char op;  // s set, r remove
        unsigned int key;
        int value;
        // The result is checked only for removals; set steps carry TRUE but ignore it.
        BOOL result;
        INT_PTR count;
    };
    // Setting 16 again with 5 replaces the value, so the count stays 4. Removing 16 twice gives
    // TRUE then FALSE with the count unchanged at 3.
    const Step steps[] = {
        {'s', 0, 1, TRUE, 1},
        {'s', 16, 2, TRUE, 2},
        {'s', 16 + 199 * 16, 3, TRUE, 3},
        {'s', 0xFFFFFFF0u, 4, TRUE, 4},
        {'s', 16, 5, TRUE, 4},
        {'r', 16, 0, TRUE, 3},
        {'r', 16, 0, FALSE, 3},
        {'s', 16 + 2 * 199 * 16, 6, TRUE, 4},
        {'r', 0xFFFFFFF0u, 0, TRUE, 3},
        {'s', 7, 7, TRUE, 4},
    };
    std::map<unsigned int, int> expected;
    for (const Step& step : steps) {
        if (step.op == 's') {
            map.SetAt(step.key, step.value);
            expected[step.key] = step.value;
        } else {
            // The key is streamed on failure to identify which step broke.
            EXPECT_EQ(map.RemoveKey(step.key), step.result) << step.key;
            expected.erase(step.key);
        }
        EXPECT_EQ(map.GetCount(), step.count);
    }
    int value = 0;
    // 16 is gone, but the key sharing its bucket survives with its own value 3, so removal did not
    // disturb its bucket neighbour.
    EXPECT_FALSE(map.Lookup(16, value));
    EXPECT_TRUE(map.Lookup(16 + 199 * 16, value));
    EXPECT_EQ(value, 3);
    // The test expects 5, so a missing key enters through operator[] as 0 before the add.
    map[99] += 5;
    expected[99] = 5;
    std::map<unsigned int, int> walked;
    for (POSITION p = map.GetStartPosition(); p;) {
        unsigned int key = 0;
        map.GetNextAssoc(p, key, value);
        // emplace fails on a repeated key, which catches a walk that visits an entry twice.
        EXPECT_TRUE(walked.emplace(key, value).second) << "visited twice: " << key;
    }
    EXPECT_EQ(walked, expected);
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_FALSE(map.Lookup(0, value));

    // The same template works with pointer keys and values.
    CMap<void*, void*, int*, int*> pointers;
    pointers[&value] = &value;
    int* found = nullptr;
    EXPECT_TRUE(pointers.Lookup(&value, found));
    EXPECT_EQ(found, &value);
}

TEST(Geometry, RectanglesPointsAndSizes)
{
    CRect rect(10, 20, 110, 70);
    EXPECT_EQ(rect.Width(), 100);
    EXPECT_EQ(rect.Height(), 50);
    EXPECT_EQ(rect.CenterPoint(), CPoint(60, 45));
    EXPECT_EQ(rect.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(rect.BottomRight(), CPoint(110, 70));
    // Each side moves in by its amount: (10+5, 20+10, 110-5, 70-10).
    rect.DeflateRect(5, 10);
    EXPECT_EQ(rect, CRect(15, 30, 105, 60));
    rect.OffsetRect(CPoint(-15, -30));
    EXPECT_EQ(rect, CRect(0, 0, 90, 30));
    // PtInRect includes the left and top edges but excludes right and bottom, so x 89 is inside
    // and 90 is not.
    EXPECT_TRUE(rect.PtInRect(CPoint(89, 29)));
    EXPECT_FALSE(rect.PtInRect(CPoint(90, 29)));
    // & intersects the rectangles and | gives the smallest rectangle covering both; disjoint
    // rectangles intersect to an empty one.
    EXPECT_EQ(rect & CRect(50, 10, 200, 20), CRect(50, 10, 90, 20));
    EXPECT_EQ(rect | CRect(100, 100, 110, 110), CRect(0, 0, 110, 110));
    EXPECT_TRUE((rect & CRect(200, 200, 300, 300)).IsRectEmpty());
    CPoint point(3, 4);
    point += CSize(1, 1);
    // (3,4) plus (1,1) is (4,5), and subtracting a point yields the difference as a CSize.
    EXPECT_EQ(point - CPoint(1, 1), CSize(3, 4));
    // MAKELPARAM packs two 16-bit halves, and the CPoint built from it must sign-extend them.
    EXPECT_EQ(CPoint(MAKELPARAM(-5, 7)), CPoint(-5, 7)) << "packed coordinates are signed";
    CRect normal(10, 10, 0, 0);
    // A rectangle with right below left and bottom above top has its sides swapped.
    normal.NormalizeRect();
    EXPECT_EQ(normal, CRect(0, 0, 10, 10));
}

TEST(WindowClasses, AfxRegisterClassRegistersANameOnce)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = AfxGetInstanceHandle();
    windowClass.lpszClassName = L"ClasslibRegisteredOnce";
    EXPECT_TRUE(AfxRegisterClass(&windowClass));
    // A repeated registration of the same name reports success, and a null class reports failure.
    EXPECT_TRUE(AfxRegisterClass(&windowClass)) << "a registered name is kept, not an error";
    WNDCLASSEXW found{};
    found.cbSize = sizeof(found);
    EXPECT_TRUE(GetClassInfoExW(windowClass.hInstance, L"ClasslibRegisteredOnce", &found));
    EXPECT_FALSE(AfxRegisterClass(nullptr));
}

// Made by its own operator new: every byte starts at 0 (the allocator's
// fill would show otherwise), and deleting through the base runs the
// derived destructor.
struct CUntracked : CNoTrackObject {
    // All 64 values are checked after each allocation.
    int values[64];
    bool* ended = nullptr;
    ~CUntracked() override
    {
        if (ended)
            *ended = true;
    }
};

TEST(Untracked, ObjectsStartZeroedAndEndThroughTheBase)
{
    bool ended = false;
    // Three rounds, each writing 7 into values[5] before deleting, so a reused block that kept its
    // old bytes would show 7 in the next round.
    for (int round = 0; round < 3; ++round) {
        auto* object = new CUntracked;
        for (int value : object->values)
            ASSERT_EQ(value, 0);
        object->values[5] = 7;
        object->ended = &ended;
        // Deleting through the base pointer must still reach ~CUntracked, which sets the flag.
        CNoTrackObject* base = object;
        delete base;
        EXPECT_TRUE(ended);
        ended = false;
    }
}

// A menu of the current resource handle; its pop-ups as temporary objects;
// Detach leaves the menu alive, the destructor destroys what it holds.
TEST(Menus, LoadAttachDetachAndPopUps)
{
    CMenu menu;
    // Menu 410 is read from the current resource handle, and one CMenu holds only one menu at a
    // time.
    ASSERT_TRUE(menu.LoadMenu(410));
    EXPECT_FALSE(menu.LoadMenu(410)) << "an object holds one menu";
    EXPECT_EQ(menu.GetMenuItemCount(), 2u);
    // FromHandle returns the permanent C++ object attached to the handle rather than making a
    // temporary one.
    EXPECT_EQ(CMenu::FromHandle(menu.m_hMenu), &menu) << "the permanent object";
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetMenuItemCount(), 3u);
    EXPECT_EQ(menu.GetSubMenu(0), file) << "one temporary object a handle";
    EXPECT_EQ(menu.GetSubMenu(1), nullptr) << "an item is no pop-up";
    // Unlocking the temporary maps lets the temporary wrappers be freed, so the later GetSubMenu
    // builds a new wrapper around the same pop-up.
    AfxUnlockTempMaps();
    EXPECT_EQ(GetMenuItemCount(menu.GetSubMenu(0)->m_hMenu), 3) << "dropping a temporary object keeps its menu";

    // Detach clears m_hMenu and gives the handle back to the caller, who then owns it.
    HMENU handle = menu.Detach();
    EXPECT_EQ(menu.m_hMenu, nullptr);
    EXPECT_EQ(GetMenuItemCount(handle), 2) << "detached, not destroyed";
    {
        CMenu owner;
        // Attaching a null handle fails without changing the object.
        EXPECT_FALSE(owner.Attach(nullptr));
        ASSERT_TRUE(owner.Attach(handle));
    }
    // Leaving the scope runs owner's destructor, which destroys the attached menu, so the count
    // query reports -1.
    EXPECT_EQ(GetMenuItemCount(handle), -1) << "destroyed with its object";
    EXPECT_FALSE(CMenu().LoadMenu(411)) << "no such menu";
}

// LoadMenu, LoadBitmap and LoadToolBar read the class library's current
// resource handle: a data module without them makes them fail.
TEST(Menus, BitmapsAndToolBarsComeFromTheCurrentResourceHandle)
{
    CBitmap bitmap;
    // Bitmap 410 is 4 pixels wide and 2 high.
    ASSERT_TRUE(bitmap.LoadBitmap(410));
    BITMAP info{};
    bitmap.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 2);

    CToolBar toolBar;
    ASSERT_TRUE(toolBar.LoadToolBar(410));
    ASSERT_EQ(toolBar.GetCount(), 3);
    // The toolbar has three items: IDs 100 and 101 around a separator that reports 0. An index
    // past the end also reports 0.
    EXPECT_EQ(toolBar.GetItemID(0), 100u);
    EXPECT_EQ(toolBar.GetItemID(1), 0u) << "a separator";
    EXPECT_EQ(toolBar.GetItemID(2), 101u);
    EXPECT_EQ(toolBar.GetItemID(3), 0u);
    EXPECT_EQ(toolBar.GetImageSize(), CSize(16, 15));
    EXPECT_NE(HBITMAP(toolBar.GetBitmap()), nullptr);
    // Each ID fails for the reason named in the message, and every failed load leaves no items and
    // no bitmap.
    for (UINT id : {411u, 412u, 413u}) {
        CToolBar failed;
        EXPECT_FALSE(failed.LoadToolBar(id)) << id << ": no bitmap, another version, no record";
        EXPECT_EQ(failed.GetCount(), 0) << id;
        EXPECT_EQ(HBITMAP(failed.GetBitmap()), nullptr) << id;
    }

    // The own handle is saved so it can be restored. The data file is loaded only for its
    // resources and holds none of these IDs.
    HINSTANCE own = AfxGetResourceHandle();
    HMODULE other = LoadLibraryExW(L"TesselTestLanguages.tres", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(other);
    AfxSetResourceHandle(other);
    CMenu menu;
    CBitmap missing;
    CToolBar elsewhere;
    EXPECT_FALSE(menu.LoadMenu(410));
    EXPECT_FALSE(missing.LoadBitmap(410));
    EXPECT_FALSE(elsewhere.LoadToolBar(410));
    // The own handle is restored before FreeLibrary so the current resource handle never names a
    // freed module.
    AfxSetResourceHandle(own);
    FreeLibrary(other);
}

// A message box owned by the main window (none here) with the
// application's name as its caption; the id form shows a string resource.
TEST(MessageBoxes, AfxMessageBoxTakesTheApplicationsNameAndStrings)
{
    using tessel::platform::MessageBoxRecord;
    std::vector<MessageBoxRecord> boxes;
    // The responder records each box instead of showing it and answers IDNO, which AfxMessageBox
    // returns.
    tessel::platform::SetMessageBoxResponder([&](const MessageBoxRecord& box) {
        boxes.push_back(box);
        return IDNO;
    });
    EXPECT_EQ(AfxMessageBox(L"Replace it?", MB_YESNO), IDNO);
    EXPECT_EQ(AfxMessageBox(100, MB_OK), IDNO);
    // A string ID with no resource shows no box and returns 0, so only two boxes are recorded.
    EXPECT_EQ(AfxMessageBox(4321u), 0) << "no such string: no box";
    // An empty responder removes the capture before the checks run.
    tessel::platform::SetMessageBoxResponder({});
    // AfxGetAppName may return null, which is taken as an empty caption.
    const std::wstring caption = AfxGetAppName() ? AfxGetAppName() : L"";
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Replace it?");
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNO));
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].caption, caption);
    // The ID form shows the text of string resource 100.
    EXPECT_EQ(boxes[1].text, L"The program's text");
}
