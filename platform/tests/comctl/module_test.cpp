#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/commctrl.h"
#include "win/error.h"
#include "win/imagehlp.h"
#include "win/module.h"

TEST(ComctlModule, IsFoundUnderTheSystemNameAndReportsItsVersion)
{
    HMODULE comctl = GetModuleHandleW(L"COMCTL32.DLL");
    ASSERT_NE(comctl, nullptr);
    HMODULE loaded = LoadLibraryW(L"comctl32.dll");
    EXPECT_EQ(loaded, comctl);
    auto getVersion =
        reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(GetProcAddress(comctl, "DllGetVersion")));
    ASSERT_NE(getVersion, nullptr);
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
    SetLastError(0);
    EXPECT_FALSE(InitCommonControlsEx(&init));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
    // Flat scroll bars are never initialised.
    int value = 7;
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
    for (auto* d = descriptors; d->Name; ++d) {
        names.emplace_back(reinterpret_cast<const char*>(base + d->Name));
        if (names.back() == "USER32.DLL")
            user = d;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL"}));
    ASSERT_NE(user, nullptr);
    // Its first user slot is GetSysColor, bound to user's export.
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + user->FirstThunk);
    EXPECT_EQ(slots[0].u1.Function,
              reinterpret_cast<ULONGLONG>(GetProcAddress(GetModuleHandleW(L"user32"), "GetSysColor")));
}
