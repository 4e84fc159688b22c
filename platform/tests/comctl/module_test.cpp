/*
 * Checks how the common-controls module presents itself to the process. It must be found under its
 * system name, report version 6.10 through DllGetVersion and accept only records of the right
 * size. Its import table must list exactly three system modules, with a bound user slot, and it
 * must register no class for the controls it leaves out. Where a test loads the module it frees it
 * again, so the reference count ends where it began.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "win/commctrl.h"
#include "win/error.h"
#include "win/imagehlp.h"
#include "win/module.h"

TEST(ComctlModule, IsFoundUnderTheSystemNameAndReportsItsVersion)
{
    // The module is already in the process, so it is found without loading; the upper-case name
    // must match as well as the lower-case one used below.
    HMODULE comctl = GetModuleHandleW(L"COMCTL32.DLL");
    ASSERT_NE(comctl, nullptr);
    // Loading by a differently cased name returns the same handle, not a second copy, and adds one
    // reference that FreeLibrary drops at the end.
    HMODULE loaded = LoadLibraryW(L"comctl32.dll");
    EXPECT_EQ(loaded, comctl);
    auto getVersion =
        reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(GetProcAddress(comctl, "DllGetVersion")));
    ASSERT_NE(getVersion, nullptr);
    // cbSize comes first and the version call checks it: the exact size succeeds, and one byte
    // short fails with E_INVALIDARG.
    DLLVERSIONINFO version{sizeof(version), 0, 0, 0, 0};
    EXPECT_EQ(getVersion(&version), S_OK);
    EXPECT_EQ(version.dwMajorVersion, 6u);
    EXPECT_EQ(version.dwMinorVersion, 10u);
    DLLVERSIONINFO wrongSize{sizeof(version) - 1, 0, 0, 0, 0};
    EXPECT_EQ(getVersion(&wrongSize), E_INVALIDARG);
    FreeLibrary(loaded);
}

TEST(ComctlModule, InitialisationTakesARecordOfItsOwnSize)
{
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&init));
    init.dwSize = 4;
    // Clearing the error first means the error read below is the one set by the refused call, not
    // one left over from earlier.
    SetLastError(0);
    EXPECT_FALSE(InitCommonControlsEx(&init));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A null record is refused as well as a short one.
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
    // Flat scroll bars are never initialised.
    int value = 7;
    // No flat scroll bar has been set up on any window, so the query fails and leaves its output
    // alone: value keeps its 7.
    EXPECT_FALSE(FlatSB_GetScrollProp(nullptr, WSB_PROP_VSTYLE, &value));
    EXPECT_EQ(value, 7);
}

TEST(ComctlModule, HasAnImportTableOfItsOwn)
{
    HMODULE comctl = GetModuleHandleW(L"COMCTL32.DLL");
    ULONG size = 0;
    auto* descriptors = static_cast<IMAGE_IMPORT_DESCRIPTOR*>(
        ImageDirectoryEntryToData(comctl, TRUE, IMAGE_DIRECTORY_ENTRY_IMPORT, &size));
    ASSERT_NE(descriptors, nullptr);
    auto* base = reinterpret_cast<BYTE*>(comctl);
    std::vector<std::string> names;
    const IMAGE_IMPORT_DESCRIPTOR* user = nullptr;
    // The array ends at the first descriptor whose Name is zero; names are kept in table order, so
    // the comparison checks order as well as membership.
    for (auto* d = descriptors; d->Name; ++d) {
        names.emplace_back(reinterpret_cast<const char*>(base + d->Name));
        if (names.back() == "USER32.DLL")
            user = d;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL"}));
    ASSERT_NE(user, nullptr);
    // Its first user slot is GetSysColor, bound to user's export.
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + user->FirstThunk);
    // u1.Function is read as a 64-bit address and matched against user32's own export.
    EXPECT_EQ(slots[0].u1.Function,
              reinterpret_cast<ULONGLONG>(GetProcAddress(GetModuleHandleW(L"user32"), "GetSysColor")));
}

// The controls the module leaves out have names for the code that draws or
// stands in for them, with their documented values, and no window class.
TEST(ComctlModule, AbsentControlsAreNamesOnly)
{
    // These asserts fix the header's message, style and flag values and the 64-bit structure
    // layouts at compile time, e.g. TBBUTTON at 32 bytes with dwData at offset 16 and iString at
    // 24.
    static_assert(UDM_GETBUDDY == 0x046A && UDM_GETRANGE32 == 0x0470 && UDM_SETRANGE32 == 0x046F);
    static_assert(UDS_ALIGNRIGHT == 0x04 && UDS_ALIGNLEFT == 0x08 && UDS_HORZ == 0x40);
    static_assert(TVM_SETBKCOLOR == 0x111D && TVM_SETTEXTCOLOR == 0x111E && TVM_SETLINECOLOR == 0x1128);
    static_assert(DTM_GETSYSTEMTIME == 0x1001 && DTM_SETMCCOLOR == 0x1006 && MCM_SETCOLOR == 0x100A);
    static_assert(DTS_UPDOWN == 1 && DTS_SHOWNONE == 2 && GDT_NONE == 1 && MCSC_TRAILINGTEXT == 5);
    static_assert(TBM_GETPTICS == 0x040E && TBM_SETTICFREQ == 0x0414 && TBM_GETTHUMBRECT == 0x0419 &&
                  TBM_GETCHANNELRECT == 0x041A && TBM_GETTHUMBLENGTH == 0x041C && TBCD_CHANNEL == 3);
    static_assert(TBS_VERT == 0x02 && TBS_BOTH == 0x08 && TBS_NOTICKS == 0x10 && TBS_NOTHUMB == 0x80);
    static_assert(TB_GETBUTTON == 0x0417 && TB_BUTTONCOUNT == 0x0418 && TB_GETITEMRECT == 0x041D &&
                  TB_GETTOOLTIPS == 0x0423 && TB_GETBUTTONTEXTA == 0x042D && TB_GETIMAGELIST == 0x0431 &&
                  TB_GETHOTIMAGELIST == 0x0435 && TB_GETDISABLEDIMAGELIST == 0x0437 && TB_GETTEXTROWS == 0x043D &&
                  TB_GETHOTITEM == 0x0447 && TB_GETBUTTONTEXTW == 0x044B && TB_GETPADDING == 0x0456);
    static_assert(TBSTATE_ENABLED == 0x04 && TBSTATE_HIDDEN == 0x08 && BTNS_WHOLEDROPDOWN == 0x80 &&
                  TBSTYLE_LIST == 0x1000 && TBCDRF_NOEDGES == 0x10000 && TBCDRF_NOOFFSET == 0x40000);
    static_assert(sizeof(TBBUTTON) == 32 && offsetof(TBBUTTON, fsState) == 8 && offsetof(TBBUTTON, dwData) == 16 &&
                  offsetof(TBBUTTON, iString) == 24);
    static_assert(sizeof(NMTBCUSTOMDRAW) == 160 && offsetof(NMTBCUSTOMDRAW, hbrMonoDither) == 80 &&
                  offsetof(NMTBCUSTOMDRAW, clrText) == 104 && offsetof(NMTBCUSTOMDRAW, rcText) == 128 &&
                  offsetof(NMTBCUSTOMDRAW, iListGap) == 152);
    static_assert(WM_WININICHANGE == 0x001A && WM_MDITILE == 0x0226 && WM_MDICASCADE == 0x0227 &&
                  WM_MDIICONARRANGE == 0x0228);
    // Loading the module first shows that the classes are absent even while it is loaded.
    HMODULE comctl = LoadLibraryW(L"COMCTL32.DLL");
    ASSERT_NE(comctl, nullptr);
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    // Looked up with no instance handle, each of the six class names must fail.
    for (const wchar_t* name :
         {UPDOWN_CLASSW, WC_TREEVIEWW, DATETIMEPICK_CLASSW, MONTHCAL_CLASSW, TRACKBAR_CLASSW, TOOLBARCLASSNAMEW})
        EXPECT_FALSE(GetClassInfoExW(nullptr, name, &info));
    FreeLibrary(comctl);
}
