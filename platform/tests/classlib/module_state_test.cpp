/*
 * Loads a companion library and calls its export TesselStateLibSeen, which fills three slots of
 * resource handle, application name and loaded text and calls back into this program. Slot 0 is
 * filled before the library switches to its own module state, slot 1 while switched, and slot 2
 * after the switch ends; the callback runs while switched. theApp gives this program an
 * application object to tell apart from the library's, and a second case checks that the rich edit
 * and control container start-up calls change nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "win/classlib/classlib.h"
#include "win/module.h"

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"StateTestProgram") {}
};

// The program's application object, which AfxGetApp returns whenever this program's state is
// current.
CTestApp theApp;

std::wstring g_seenInCallback;

// This program's code, yet it reads whichever state is current, so the name it records shows the
// library's state was still in force during the call.
void Callback()
{
    // The caller's code, run while the library's state is current.
    g_seenInCallback = AfxGetApp() ? AfxGetApp()->m_pszAppName : L"";
}

}  // namespace

TEST(ModuleState, AnExportSwitchesToItsLibrarysStateForTheCall)
{
    HMODULE library = LoadLibraryW(L"TesselStateLib.dll");
    ASSERT_NE(library, nullptr);
    auto seen = reinterpret_cast<void (*)(HINSTANCE*, LPCWSTR*, CString*, void (*)())>(
        reinterpret_cast<void*>(GetProcAddress(library, "TesselStateLibSeen")));
    ASSERT_NE(seen, nullptr);
    HINSTANCE program = GetModuleHandleW(nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), program);
    EXPECT_EQ(AfxGetApp(), &theApp);

    HINSTANCE resources[3] = {};
    LPCWSTR names[3] = {};
    CString texts[3];
    seen(resources, names, texts, &Callback);
    EXPECT_EQ(resources[0], program) << "without the switch the library sees its caller's state";
    EXPECT_STREQ(names[0], L"StateTestProgram");
    EXPECT_EQ(texts[0], L"The program's text");
    EXPECT_EQ(resources[1], library) << "switched: its own resources and application";
    EXPECT_STREQ(names[1], L"TesselStateLib");
    EXPECT_EQ(texts[1], L"The library's own text") << "its own resources load";
    EXPECT_EQ(g_seenInCallback, L"TesselStateLib");
    EXPECT_EQ(resources[2], program) << "the caller's state is back after the scope";
    EXPECT_EQ(texts[2], L"The program's text");
    EXPECT_EQ(AfxGetResourceHandle(), program);
    // After the call the current module state is again this program's static one.
    EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
    FreeLibrary(library);
}

// The start-up calls of a program for parts this layer does not have: the
// rich edit control loads nothing and says so; enabling control containment
// changes nothing.
TEST(ModuleState, RichEditAndControlContainersAreAbsent)
{
    // No rich edit class gets registered: the call reports failure and RichEdit20W is not found.
    EXPECT_FALSE(AfxInitRichEdit2());
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    EXPECT_FALSE(GetClassInfoExW(nullptr, L"RichEdit20W", &info));
    AfxEnableControlContainer();
    EXPECT_EQ(AfxGetApp(), &theApp);
}
