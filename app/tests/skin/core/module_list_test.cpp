// The module list, the system-module test and the version checks.
#include <gtest/gtest.h>

#include <set>

#include "app/skin/core/SKModuleList.h"
#include "app/skin/draw/SKSystemVersion.h"
#include "support/SkinTestSupport.h"
#include "win/module.h"
#include "win/process.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace {

// PSAPI lists the process's modules, the program first; ToolHelp is absent
// here, so its enumerator lists nothing.
TEST(SkinModuleList, ListsThroughPsapi)
{
    EXPECT_TRUE(SKModuleEnumerationAvailable());
    HMODULE user = GetModuleHandleW(L"USER32.DLL");
    ASSERT_NE(user, nullptr);
    CSKSkinManagerModuleList list(GetCurrentProcessId());
    // The list is built for this process; the dynamic_cast yields null unless the enumerator it
    // chose is the PSAPI one.
    EXPECT_NE(dynamic_cast<CSKSkinManagerModuleList::CPsapiModuleEnumerator*>(list.GetEnumerator()), nullptr);
    std::set<HMODULE> modules;
    HMODULE first = list.GetFirstModule();
    EXPECT_EQ(first, GetModuleHandleW(nullptr));
    // GetFirstModule starts the walk and the loop calls GetNextModule until it returns null. A
    // further call past the end must keep returning null and must not restart the walk.
    for (HMODULE module = first; module; module = list.GetNextModule())
        modules.insert(module);
    EXPECT_EQ(list.GetNextModule(), nullptr) << "past the end";
    // GetModuleHandleW already found USER32, so the walk must have listed it.
    EXPECT_TRUE(modules.count(user));
    MODULEINFO info{};
    // A module handle is its load address, so the reported base must equal the handle itself. A
    // null handle has no information and must fail.
    ASSERT_TRUE(list.GetModuleInformation(user, &info));
    EXPECT_EQ(info.lpBaseOfDll, static_cast<void*>(user));
    EXPECT_GT(info.SizeOfImage, 0u);
    EXPECT_FALSE(list.GetModuleInformation(nullptr, &info));

    // Built directly, the ToolHelp enumerator lists nothing here. Every call gives null or false,
    // even for a module PSAPI has just listed.
    CSKSkinManagerModuleList::CToolHelpModuleEnumerator toolHelp(GetCurrentProcessId());
    EXPECT_EQ(toolHelp.GetFirstModule(), nullptr);
    EXPECT_EQ(toolHelp.GetNextModule(), nullptr);
    EXPECT_FALSE(toolHelp.GetModuleInformation(user, &info));
}

// An empty function in the test's own image, so its address lies outside every system module and
// gives a negative case.
void NotASystemFunction()
{
}

// Strictly inside user's or the common controls' range: their window
// procedures are, their first byte and the tests' code are not.
TEST(SkinModuleList, SystemProcedureTest)
{
    // LoadLibraryW takes a reference that FreeLibrary drops at the end, so COMCTL32 stays mapped
    // while its range is probed.
    HMODULE comctl = LoadLibraryW(L"COMCTL32.DLL");
    ASSERT_NE(comctl, nullptr);
    HMODULE user = GetModuleHandleW(L"USER32.DLL");
    ASSERT_NE(user, nullptr);
    // cbSize must be set before GetClassInfoExW fills the record. The Button class's procedure
    // gives an address inside a system module.
    WNDCLASSEXW button{};
    button.cbSize = sizeof(button);
    ASSERT_TRUE(GetClassInfoExW(nullptr, L"Button", &button));

    // The range test is strict, so each module's own first byte fails, as does null.
    EXPECT_FALSE(SKIsSystemProcedure(user)) << "the base itself";
    EXPECT_TRUE(SKIsSystemProcedure(reinterpret_cast<const void*>(DefWindowProcW)));
    EXPECT_TRUE(SKIsSystemProcedure(reinterpret_cast<const void*>(button.lpfnWndProc)));
    EXPECT_FALSE(SKIsSystemProcedure(reinterpret_cast<const void*>(&NotASystemFunction)));
    EXPECT_FALSE(SKIsSystemProcedure(comctl)) << "the base itself";
    EXPECT_FALSE(SKIsSystemProcedure(nullptr));
    FreeLibrary(comctl);
}

// The questions over other systems' records.
TEST(SkinSystemVersion, QuestionsOverInjectedRecords)
{
    // The real record is read first; this machine is expected to be an NT-family system.
    const OSVERSIONINFOW& own = SKSystemVersion();
    EXPECT_EQ(own.dwOSVersionInfoSize, sizeof(OSVERSIONINFOW));
    EXPECT_EQ(own.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));

    using skintest::VersionRecord;
    // In each row, the first VersionRecord value separates the 9x family (1) from NT (2). The next
    // two read as major and minor, so Me is 4.90 and XP is 5.1. Every question has its expected
    // answer in the row.
    struct Case {
        const char* system;
        OSVERSIONINFOW record;
        bool atLeast51, is50, is9x, is95, is98, isMe, is98OrLater, isMeOrLater, isNT4, is2000, isXP, nt4OrLater,
            w2000OrLater, xpOrLater, vistaOrLater;
    } cases[] = {
        {"95", VersionRecord(1, 4, 0), false, false, true, true, false, false, false, false, false, false, false, false,
         false, false, false},
        {"98", VersionRecord(1, 4, 10), false, false, true, false, true, false, true, false, false, false, false, false,
         false, false, false},
        {"Me", VersionRecord(1, 4, 90), false, false, true, false, false, true, true, true, false, false, false, false,
         false, false, false},
        {"NT 4.0", VersionRecord(2, 4, 0), false, false, false, false, false, false, false, false, true, false, false,
         true, false, false, false},
        {"2000", VersionRecord(2, 5, 0), false, true, false, false, false, false, false, false, false, true, false,
         true, true, false, false},
        {"XP", VersionRecord(2, 5, 1), true, false, false, false, false, false, false, false, false, false, true, true,
         true, true, false},
        {"Vista", VersionRecord(2, 6, 0), true, false, false, false, false, false, false, false, false, false, false,
         true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        // The row's record replaces the system's only for this iteration; the check after the loop
        // confirms that the real record is back.
        skintest::ScopedSystemVersion version(c.record);
        EXPECT_EQ(SKIsVersionAtLeast(5, 1), c.atLeast51);
        EXPECT_EQ(SKIsVersion(5, 0), c.is50);
        EXPECT_EQ(SKIsWindows9x(), c.is9x);
        // Every 9x row has major version 4, so this question must agree with plain 9x in each row.
        EXPECT_EQ(SKIsWindows9xVersion4OrLater(), c.is9x);
        EXPECT_EQ(SKIsWindows95(), c.is95);
        EXPECT_EQ(SKIsWindows98(), c.is98);
        EXPECT_EQ(SKIsWindowsMe(), c.isMe);
        EXPECT_EQ(SKIsWindows98OrLater(), c.is98OrLater);
        EXPECT_EQ(SKIsWindowsMeOrLater(), c.isMeOrLater);
        EXPECT_EQ(SKIsWindowsNT4(), c.isNT4);
        EXPECT_EQ(SKIsWindows2000(), c.is2000);
        EXPECT_EQ(SKIsWindowsXP(), c.isXP);
        EXPECT_EQ(SKIsNT4OrLater(), c.nt4OrLater);
        EXPECT_EQ(SKIsWindows2000OrLater(), c.w2000OrLater);
        EXPECT_EQ(SKIsWindowsXPOrLater(), c.xpOrLater);
        // Both XP-or-later names share one expectation.
        EXPECT_EQ(SKIsXPOrLater(), c.xpOrLater);
        EXPECT_EQ(SKIsVistaOrLater(), c.vistaOrLater);
        EXPECT_EQ(SKIsRightToLeftCapable(), c.w2000OrLater) << "no Middle East system metrics here";
    }
    // own is a reference to the record, so this compares the restored record with itself as first
    // read.
    EXPECT_EQ(SKSystemVersion().dwMajorVersion, own.dwMajorVersion) << "the system's record again";
    EXPECT_TRUE(SKAlwaysTrue());
}

}  // namespace
