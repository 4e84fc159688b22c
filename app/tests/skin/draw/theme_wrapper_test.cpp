// The theme library wrapper, the composition functions and the DPI
// functions: defaults without the libraries, binding through a test library
// standing in for them, private tables and module refreshes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/skin/draw/SKWinThemeWrapper.h"
#include "support/SkinTestSupport.h"
#include "win/sysmetrics.h"

namespace {

// With the theme library absent every call answers its default and no
// entry is bound; the composition and DPI functions answer FALSE or E_FAIL.
TEST(SkinThemeWrapper, DefaultsWithoutTheLibrary)
{
    CSKWinThemeWrapper wrapper;
    EXPECT_EQ(wrapper.GetFunctionTable()->module, nullptr);
    EXPECT_EQ(wrapper.GetFunctionTable()->commonControlsVersion, 0x6000Au);
    wrapper.OpenThemeData(nullptr, L"BUTTON");
    EXPECT_FALSE(wrapper.IsThemeDataOpen());
    RECT rect{0, 0, 10, 10};
    COLORREF color = 0;
    int value = 0;
    SIZE size{};
    wchar_t name[8] = {};
    EXPECT_EQ(wrapper.DrawThemeBackground(nullptr, 1, 1, &rect, nullptr), E_FAIL);
    EXPECT_EQ(wrapper.GetThemeSysColor(COLOR_BTNFACE), 0xFFFFFFFFu);
    EXPECT_FALSE(wrapper.IsThemeActive());
    EXPECT_FALSE(wrapper.IsAppThemed());
    EXPECT_FALSE(wrapper.IsAppThemeReady());
    EXPECT_FALSE(wrapper.IsThemePartDefined(1, 1));
    EXPECT_FALSE(wrapper.IsThemeDialogTextureEnabled(nullptr));
    EXPECT_FALSE(wrapper.GetThemeSysBool(1));
    EXPECT_EQ(wrapper.GetThemeSysSize(1), 0);
    EXPECT_EQ(wrapper.GetThemeSysColorBrush(1), nullptr);
    EXPECT_EQ(wrapper.GetWindowTheme(nullptr), nullptr);
    EXPECT_EQ(wrapper.GetThemeAppProperties(), 0u);
    EXPECT_EQ(wrapper.GetThemeColor(0, 0, TMT_BORDERCOLOR, &color), E_FAIL);
    EXPECT_EQ(wrapper.GetThemeInt(0, 0, 0, &value), E_FAIL);
    EXPECT_EQ(wrapper.GetThemePartSize(nullptr, 0, 0, &rect, TS_TRUE, &size), E_FAIL);
    EXPECT_EQ(wrapper.GetCurrentThemeName(name, 8, name, 8, name, 8), E_FAIL);
    EXPECT_EQ(wrapper.DrawThemeTextEx(nullptr, 0, 0, L"x", 1, 0, &rect, nullptr), E_FAIL);
    HDC paintDc = nullptr;
    EXPECT_EQ(wrapper.BeginBufferedPaint(nullptr, &rect, BPBF_DIB, nullptr, &paintDc), nullptr);
    wrapper.EndBufferedPaint(nullptr, TRUE);
    wrapper.SetThemeAppProperties(3);
    wrapper.CloseThemeData();
    for (void* entry : wrapper.GetFunctionTable()->entries)
        EXPECT_EQ(entry, nullptr);

    LRESULT result = 0;
    EXPECT_FALSE(CSKWinDwmWrapper::IsCompositionEnabled());
    EXPECT_EQ(CSKWinDwmWrapper::ExtendFrameIntoClientArea(nullptr, 1, 2, 3, 4), E_FAIL);
    EXPECT_EQ(CSKWinDwmWrapper::DefWindowProc(nullptr, 1, 0, 0, &result), E_FAIL);
    POINT point{1, 2};
    EXPECT_FALSE(SKLogicalToPhysicalPoint(nullptr, &point));
    EXPECT_FALSE(SKSetProcessDPIAware());
}

COLORREF WINAPI ReplacementSysColor(HTHEME, int)
{
    return 0x777777;
}

// Through a test library standing in for the theme library: calls bind by
// name and pass the wrapper's handle; reopening closes first; a private
// table holds a replacement until the library's module changes.
TEST(SkinThemeWrapper, BindsThroughAStandInLibrary)
{
    skintest::StandInTheme theme;
    ASSERT_TRUE(theme.loaded());
    {
        CSKWinThemeWrapper wrapper;
        wrapper.OpenThemeData(nullptr, L"BUTTON");
        ASSERT_TRUE(wrapper.IsThemeDataOpen());
        EXPECT_TRUE(wrapper.IsAppThemed());
        EXPECT_EQ(wrapper.GetThemeSysColor(5), 0x010203u);
        wrapper.OpenThemeData(nullptr, L"TREEVIEW");
        EXPECT_EQ(
            theme.TakeLog(),
            L"OpenThemeData BUTTON 4097;GetThemeSysColor 4097 5;CloseThemeData 4097;OpenThemeData TREEVIEW 4098;");
    }
    EXPECT_EQ(theme.TakeLog(), L"CloseThemeData 4098;") << "closed with the wrapper";

    CSKWinThemeWrapper wrapper;
    wrapper.CreatePrivateTable();
    EXPECT_EQ(wrapper.GetFunctionTable()->module, theme.module());
    CSKWinThemeFunctions* table =
        wrapper.SetFunction(kSKGetThemeSysColor, reinterpret_cast<void*>(&ReplacementSysColor));
    EXPECT_EQ(table, wrapper.GetFunctionTable());
    wrapper.OpenThemeData(nullptr, L"BUTTON");
    EXPECT_EQ(wrapper.GetThemeSysColor(5), 0x777777u) << "the replacement";
    COLORREF border = 0;
    EXPECT_EQ(wrapper.GetThemeColor(0, 0, TMT_BORDERCOLOR, &border), S_OK) << "the others bind to the library";
    EXPECT_EQ(border, 0x00A0B0C0u);
    wrapper.RefreshModule();
    EXPECT_EQ(wrapper.GetThemeSysColor(5), 0x777777u) << "the same module keeps the entries";

    // Another theme library module: the refresh clears every entry.
    skintest::StandInTheme next("SkinTestThemeNext");
    ASSERT_TRUE(next.loaded());
    ASSERT_NE(next.module(), theme.module());
    wrapper.RefreshModule();
    EXPECT_EQ(wrapper.GetFunctionTable()->module, next.module());
    for (void* entry : wrapper.GetFunctionTable()->entries)
        EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(wrapper.GetThemeSysColor(5), 0x020406u) << "bound again, to the new module";
    wrapper.CloseThemeData();
    theme.TakeLog();
    next.TakeLog();
}

BOOL WINAPI ActiveTheme()
{
    return TRUE;
}

// Ready: an active theme with common controls newer than 5, or the skin's
// own theme library.
TEST(SkinThemeWrapper, AppThemeReadiness)
{
    skintest::StandInTheme theme;
    CSKWinThemeWrapper wrapper;
    wrapper.CreatePrivateTable();
    wrapper.GetFunctionTable()->commonControlsVersion = 0x60000;
    EXPECT_TRUE(wrapper.IsAppThemeReady());
    wrapper.GetFunctionTable()->commonControlsVersion = 0x50052;
    EXPECT_FALSE(wrapper.IsAppThemeReady());
    wrapper.GetFunctionTable()->commonControlsVersion = 0x60000;
    theme.SetActive(FALSE);
    EXPECT_FALSE(wrapper.IsAppThemeReady()) << "no active theme";
    theme.SetActive(TRUE);

    // The skin's pseudo module, in a wrapper whose module is not refreshed.
    CSKWinThemeWrapper skinned(FALSE);
    skinned.CreatePrivateTable();
    skinned.GetFunctionTable()->module = kSKThemePseudoModule;
    skinned.GetFunctionTable()->commonControlsVersion = 0x50052;
    skinned.SetFunction(kSKIsThemeActive, reinterpret_cast<void*>(&ActiveTheme));
    EXPECT_TRUE(skinned.IsAppThemeReady());
}

// The composition functions through a stand-in: the margins in the
// library's order (left, right, top, bottom). The composition record is made
// once per process, on its first use, so the check runs in a fresh process of
// its own: an earlier test of this program may have made it without the
// stand-in.
TEST(SkinThemeWrapper, CompositionThroughAStandInLibrary)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto check = [] {
        skintest::StandInTheme dwm;
        std::string faults;
        if (CSKWinDwmWrapper::ExtendFrameIntoClientArea(nullptr, 1, 2, 3, 4) != S_OK)
            faults += "extend failed; ";
        if (dwm.TakeLog() != L"DwmExtendFrameIntoClientArea 1 3 2 4;")
            faults += "margins not in the library's order; ";
        if (!CSKWinDwmWrapper::IsCompositionEnabled())
            faults += "composition off; ";
        LRESULT result = 0;
        if (CSKWinDwmWrapper::DefWindowProc(nullptr, 41, 0, 0, &result) != S_OK || result != 42)
            faults += "default procedure not forwarded; ";
        std::fputs(faults.empty() ? "composition bound\n" : faults.c_str(), stderr);
        std::_Exit(faults.empty() ? 0 : 1);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "composition bound");
}

}  // namespace
