/*
 * Checks how imported functions are bound and redirected. A test module is loaded before each
 * test, and RewriteImport swaps the value held in one import slot; the tests then watch which
 * callers see the change. The fixture resolves the module's two exports and USER32's real
 * GetSysColor before each test, and frees the module after each one. Other tests read the import
 * directory through ImageDirectoryEntryToData and change page protection over a slot. The last
 * test confirms that dialog and menu functions, named as values, resolve to the addresses USER32
 * exports.
 */
#include <gtest/gtest.h>
#include <strings.h>

#include "testing/import_rewrite.h"
#include "win/dialog.h"
#include "win/error.h"
#include "win/imagehlp.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/sysmetrics.h"
#include "win/virtualmem.h"

namespace {

// Target written into the rewritten slot. It ignores its index and returns a fixed value, so a
// redirected call can be told apart from the real GetSysColor by its result alone.
DWORD SkinColor(int)
{
    return 0x123456;
}

// Converts a FARPROC to the wanted function-pointer type by way of void*. A null address stays
// null, which the fixture's asserts then catch.
template <class Function> Function Bind(FARPROC address)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

// Each test gets a freshly loaded module and three pointers. One is a module export whose result
// the test expects to follow the module's GetSysColor slot. One is an export returning the value
// that slot holds. The last is USER32's own export, used as the value to match in slots.
class ImportTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        library_ = LoadLibraryW(L"TesselTestMod.dll");
        // A fatal failure in SetUp skips the test body, so the tests use these pointers without
        // checking them again.
        ASSERT_NE(library_, nullptr);
        sysColor_ = Bind<DWORD (*)(int)>(GetProcAddress(library_, "TesselTestModSysColor"));
        sysColorFunction_ = Bind<void* (*)()>(GetProcAddress(library_, "TesselTestModSysColorFunction"));
        // GetModuleHandleW takes no reference, so this needs USER32 to be loaded already in the
        // process.
        system_ = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"USER32.DLL"), "GetSysColor"));
        ASSERT_NE(sysColor_, nullptr);
        ASSERT_NE(system_, nullptr);
    }
    // Drops the reference taken by LoadLibraryW in SetUp.
    void TearDown() override { FreeLibrary(library_); }

    HMODULE library_ = nullptr;
    DWORD (*sysColor_)(int) = nullptr;
    void* (*sysColorFunction_)() = nullptr;
    void* system_ = nullptr;
};

}  // namespace

TEST_F(ImportTable, RewritingOneModuleRedirectsItsCallsOnly)
{
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    DWORD (*before)(int) = GetSysColor;  // the value as an import table gives it
    EXPECT_EQ(reinterpret_cast<void*>(before), system_);
    // Before any rewrite, the module's slot holds the same USER32 address that the program's own
    // slot gives.
    EXPECT_EQ(sysColorFunction_(), system_);

    // The module name is spelled in lower case here and in upper case below, and both calls
    // succeed where the value matches.
    ASSERT_TRUE(RewriteImport(library_, "user32.dll", system_, reinterpret_cast<void*>(&SkinColor)));
    EXPECT_EQ(sysColor_(COLOR_BTNFACE), 0x123456u);
    EXPECT_EQ(sysColorFunction_(), reinterpret_cast<void*>(&SkinColor));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face) << "the test program's own table is untouched";
    EXPECT_EQ(before(COLOR_BTNFACE), face) << "a value taken before stays the old function";
    // The slot now holds SkinColor, so a second rewrite from the system address finds no match and
    // returns false.
    EXPECT_FALSE(RewriteImport(library_, "USER32.DLL", system_, reinterpret_cast<void*>(&SkinColor)))
        << "no slot holds the old value any more";

    // Rewriting from SkinColor back to the system export restores the slot. The two checks after
    // it confirm the call and the slot value are the originals again.
    ASSERT_TRUE(RewriteImport(library_, "USER32.DLL", reinterpret_cast<void*>(&SkinColor), system_));
    EXPECT_EQ(sysColor_(COLOR_BTNFACE), face);
    EXPECT_EQ(sysColorFunction_(), system_);
}

TEST_F(ImportTable, DirectoryListsTheSystemModulesWithTheirSlots)
{
    ULONG size = 0;
    auto* descriptors = static_cast<IMAGE_IMPORT_DESCRIPTOR*>(
        ImageDirectoryEntryToData(GetModuleHandleW(nullptr), TRUE, IMAGE_DIRECTORY_ENTRY_IMPORT, &size));
    ASSERT_NE(descriptors, nullptr);
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    std::vector<std::string> names;
    // The descriptor array ends at the first entry whose Name is zero. Each Name is an offset from
    // the image base to the module's ANSI name.
    for (auto* d = descriptors; d->Name; ++d)
        names.push_back(reinterpret_cast<const char*>(base + d->Name));
    EXPECT_EQ(names, (std::vector<std::string>{"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL"}));
    // The size counts the three descriptors plus the zero-Name terminator, four entries in all.
    EXPECT_EQ(size, 4 * sizeof(IMAGE_IMPORT_DESCRIPTOR));

    // Each slot holds what the system module exports under the function's name.
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptors[0].FirstThunk);
    // Slot 0 of the first descriptor, the KERNEL32 one, holds exactly what GetProcAddress returns
    // for LoadLibraryA.
    EXPECT_EQ(slots[0].u1.Function,
              reinterpret_cast<ULONGLONG>(GetProcAddress(GetModuleHandleW(L"kernel32"), "LoadLibraryA")));
    // Naming LoadLibraryW as a value reads the program's own slot, so slot 1 of the same
    // descriptor equals it.
    EXPECT_EQ(reinterpret_cast<void*>(slots[1].u1.Function), reinterpret_cast<void*>(LoadLibraryW));

    // The layer's own modules import nothing; other directories do not exist.
    SetLastError(0);
    EXPECT_EQ(ImageDirectoryEntryToData(GetModuleHandleW(L"user32.dll"), TRUE, IMAGE_DIRECTORY_ENTRY_IMPORT, &size),
              nullptr);
    // Each null result sets its own error. A module with no import directory gives
    // ERROR_BAD_EXE_FORMAT, and any directory other than the import one gives ERROR_NOT_SUPPORTED.
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(ImageDirectoryEntryToData(GetModuleHandleW(nullptr), TRUE, IMAGE_DIRECTORY_ENTRY_EXPORT, &size), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST_F(ImportTable, ProtectionIsDescribedForSlotsOnly)
{
    ULONG size = 0;
    auto* descriptors = static_cast<IMAGE_IMPORT_DESCRIPTOR*>(
        ImageDirectoryEntryToData(library_, TRUE, IMAGE_DIRECTORY_ENTRY_IMPORT, &size));
    ASSERT_NE(descriptors, nullptr);
    void* slot = reinterpret_cast<BYTE*>(library_) + descriptors[0].FirstThunk;
    MEMORY_BASIC_INFORMATION memory;
    // VirtualQuery returns the number of bytes it filled, so getting the full structure back means
    // the slot's region was found.
    ASSERT_EQ(VirtualQuery(slot, &memory, sizeof(memory)), sizeof(memory));
    EXPECT_EQ(memory.AllocationBase, static_cast<void*>(library_));
    // Slots are read-only between rewrites, so writing one needs the region made writable first,
    // as the next call does.
    EXPECT_EQ(memory.Protect, PAGE_READONLY);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(memory.BaseAddress, memory.RegionSize, PAGE_READWRITE, &old));
    EXPECT_EQ(old, PAGE_READONLY);
    VirtualQuery(slot, &memory, sizeof(memory));
    EXPECT_EQ(memory.Protect, PAGE_READWRITE);
    // Puts back the original protection. The PAGE_READWRITE written to old here is not checked.
    VirtualProtect(memory.BaseAddress, memory.RegionSize, old, &old);

    int local = 0;
    SetLastError(0);
    // Stack memory lies outside the regions described here. Both the query and the protection
    // change fail with ERROR_INVALID_ADDRESS.
    EXPECT_EQ(VirtualQuery(&local, &memory, sizeof(memory)), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    EXPECT_FALSE(VirtualProtect(&local, sizeof(local), PAGE_READWRITE, &old));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

TEST_F(ImportTable, DialogAndMenuFunctionsGoThroughSlots)
{
    HMODULE user = GetModuleHandleW(L"USER32.DLL");
    // Each name used as a value is the program's slot, bound to user's export.
    const struct {
        const char* name;
        void* value;
    } functions[] = {
        {"DefDlgProcW", reinterpret_cast<void*>(DefDlgProcW)},
        {"DefDlgProcA", reinterpret_cast<void*>(DefDlgProcA)},
        {"TrackPopupMenu", reinterpret_cast<void*>(TrackPopupMenu)},
        {"TrackPopupMenuEx", reinterpret_cast<void*>(TrackPopupMenuEx)},
        {"DrawMenuBar", reinterpret_cast<void*>(DrawMenuBar)},
    };
    for (const auto& f : functions) {
        SCOPED_TRACE(f.name);
        void* exported = reinterpret_cast<void*>(GetProcAddress(user, f.name));
        ASSERT_NE(exported, nullptr);
        // Each name, taken as a value, must equal USER32's export, so the program's slot for it is
        // bound to that export.
        EXPECT_EQ(f.value, exported);
    }
    // Rewriting the program's own slot changes what the bare name DrawMenuBar yields. The check
    // after it shows the name reads the slot.
    ASSERT_TRUE(RewriteImport(GetModuleHandleW(nullptr), "USER32.DLL", reinterpret_cast<void*>(DrawMenuBar),
                              reinterpret_cast<void*>(&SkinColor)));
    EXPECT_EQ(reinterpret_cast<void*>(DrawMenuBar), reinterpret_cast<void*>(&SkinColor));
    // Puts the real export back so that later code in the program calls the true DrawMenuBar.
    ASSERT_TRUE(RewriteImport(GetModuleHandleW(nullptr), "USER32.DLL", reinterpret_cast<void*>(&SkinColor),
                              reinterpret_cast<void*>(GetProcAddress(user, "DrawMenuBar"))));
}
