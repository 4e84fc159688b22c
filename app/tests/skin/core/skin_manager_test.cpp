// The skin manager's skin half: loading a skin (and refusing to on 8-bit
// screens), schemas opened beside the current one, skin classes, colour
// filters and the system values of the skin.
#include <gtest/gtest.h>

#include <memory>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinResourceFile.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinSynthetic.h"
#include "tessel/gdi.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/sysmetrics.h"

namespace {

using skintest::FlatFrames;
using skintest::SyntheticSkin;

// System colours are given as three decimal channels and the font as face and point size. The
// push-button class names an image holding two frames side by side.
constexpr const char* kManagerSkinIni = "[SysMetrics]\n"
                                        "Window = 250 251 252\n"
                                        "BtnText = 32 32 32\n"
                                        "CaptionBarHeight = 24\n"
                                        "FlatMenus = True\n"
                                        "MenuFont = Segoe UI, 9\n"
                                        "[Button.Pushbutton]\n"
                                        "ImageFile = PAIR.PNG\nImageCount = 2\nImageLayout = Horizontal\n";

// The skin is one INI plus PAIR.PNG, which FlatFrames builds as 6 by 6 pixels from the two listed
// colours.
SyntheticSkin ManagerSkin()
{
    SyntheticSkin skin;
    skin.ini = kManagerSkinIni;
    skin.images.push_back(FlatFrames("PAIR.PNG", 6, 6, {0x204060, 0x604020}, true));
    return skin;
}

// Each test leaves the manager without a skin and without filters.
class SkinManager : public ::testing::Test {
protected:
    // The manager is a single shared object, so each reset matters to the next test. Filters go
    // first, so later loads are unfiltered. Then an empty load drops the skin. Finally the screen
    // depth returns to 32 bits, which EightBitScreensAreRefused lowers.
    void TearDown() override
    {
        SKGetSkinManager()->RemoveColorFilters();
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        tessel::platform::SetScreenBitsPerPixel(32);
    }
    CSKSkinManager* manager() const { return SKGetSkinManager(); }
};

class AddTenToRed : public CSKSkinManagerColorFilter {
public:
    void ApplyColorFilter(COLORREF& color) override
    {
        // GetRValue plus 10 is an int, so std::min clamps it. For example, 250 becomes 255 and 32
        // becomes 42.
        color = RGB(std::min(255, GetRValue(color) + 10), GetGValue(color), GetBValue(color));
    }
};

TEST_F(SkinManager, LoadsASkinAndDropsItOnFailure)
{
    EXPECT_EQ(manager(), SKGetSkinManager());
    // 15 is the apply-flag set the manager starts with.
    EXPECT_EQ(manager()->GetApplyFlags(), 15u);
    TempFolder folder;
    const std::wstring path = ManagerSkin().WriteFolder(folder);
    ASSERT_TRUE(manager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
    EXPECT_TRUE(manager()->IsEnabled());
    CSKSkinManagerSchema* schema = manager()->GetCurrentSchema();
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(manager()->GetMetricsObject(), schema->GetMetrics());
    // The INI's caption bar height is 24, and GetSystemInt returns it raw below, yet the metrics
    // object holds 25, one more.
    EXPECT_EQ(manager()->GetMetricsObject()->m_captionHeight, 25);
    CString skinPath, iniName;
    manager()->GetSkinFileNames(skinPath, iniName);
    EXPECT_EQ(skinPath, CString(path.c_str()));
    EXPECT_EQ(iniName, CString(L"SYNTH.INI"));

    // System values of the skin.
    EXPECT_EQ(manager()->GetSystemInt(kSKPropCaptionBarHeight), 24);
    EXPECT_EQ(manager()->GetSystemInt(kSKPropScrollBarWidth), 0) << "missing";
    EXPECT_TRUE(manager()->GetSystemBool(1001));
    LOGFONTW font{};
    EXPECT_EQ(manager()->GetSystemFont(kSKPropMenuFont, &font), S_OK);
    // The face comes back upper-cased: "Segoe UI, 9" is stored as SEGOE UI.
    EXPECT_STREQ(font.lfFaceName, L"SEGOE UI");
    // A font the INI lacks gives E_FAIL, not a default.
    EXPECT_EQ(manager()->GetSystemFont(kSKPropCaptionFont, &font), E_FAIL);
    // System colours are addressed as 1601 plus the COLOR_ index. An index the INI omits, such as
    // COLOR_SCROLLBAR (0), takes the default table's entry. 1600 and 1632, on either side, give
    // COLORREF(-1).
    EXPECT_EQ(manager()->GetSystemColor(1601 + COLOR_WINDOW), RGB(250, 251, 252));
    EXPECT_EQ(manager()->GetSystemColor(1601 + COLOR_SCROLLBAR), CSKSkinManagerMetrics::kDefaultColors[0]);
    EXPECT_EQ(manager()->GetSystemColor(1600), COLORREF(-1));
    EXPECT_EQ(manager()->GetSystemColor(1632), COLORREF(-1));

    // Skin classes: made once, null for names the tables do not know.
    CSKSkinManagerClass* button = manager()->LookupSkinClass(nullptr, L"button");
    ASSERT_NE(button, nullptr);
    // Lookup ignores case and returns the same object each time.
    EXPECT_EQ(manager()->LookupSkinClass(nullptr, L"BUTTON"), button);
    EXPECT_EQ(manager()->LookupSkinClass(nullptr, L"NoSuchClass"), nullptr);
    // Only a class the manager made maps back to itself; any other address, such as a local int,
    // gives null.
    EXPECT_EQ(manager()->FindSkinClassByHandle(button), button);
    int local = 0;
    EXPECT_EQ(manager()->FindSkinClassByHandle(&local), nullptr);

    // A second load with a bad path leaves nothing.
    EXPECT_FALSE(manager()->LoadSkinFile(folder.Path(L"missing").c_str(), L"SYNTH.INI"));
    // A failed load does not keep the previous skin. Schema, metrics and classes are gone. Colours
    // fall back to GetSysColor, and integers fall back to 0.
    EXPECT_FALSE(manager()->IsEnabled());
    EXPECT_EQ(manager()->GetCurrentSchema(), nullptr);
    EXPECT_EQ(manager()->GetMetricsObject(), nullptr);
    EXPECT_EQ(manager()->LookupSkinClass(nullptr, L"BUTTON"), nullptr);
    EXPECT_EQ(manager()->GetSystemColor(1601 + COLOR_WINDOW), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(manager()->GetSystemInt(kSKPropCaptionBarHeight), 0);
}

TEST_F(SkinManager, OpenSchemaLeavesTheManagerAlone)
{
    TempFolder folder;
    const std::wstring path = ManagerSkin().WriteFolder(folder);
    SyntheticSkin other;
    other.ini = "[SysMetrics]\nWindow = 1 2 3\n";
    const std::wstring otherPath = other.WriteFolder(folder, "other.skin");
    ASSERT_TRUE(manager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
    CSKSkinManagerSchema* current = manager()->GetCurrentSchema();
    // A second skin is read into its own schema while the current one stays. The returned
    // reference is released with InternalRelease below.
    CSKSkinManagerSchema* opened = manager()->OpenSchema(otherPath.c_str(), L"SYNTH.INI");
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, current);
    EXPECT_EQ(manager()->GetCurrentSchema(), current);
    EXPECT_EQ(opened->GetColor(COLOR_WINDOW), RGB(1, 2, 3)) << "its metrics are computed";
    EXPECT_EQ(manager()->GetSystemColor(1601 + COLOR_WINDOW), RGB(250, 251, 252));
    CString skinPath, iniName;
    manager()->GetSkinFileNames(skinPath, iniName);
    EXPECT_EQ(skinPath, CString(path.c_str())) << "the manager's own reader is untouched";
    opened->InternalRelease();
    // A missing path gives null here too.
    EXPECT_EQ(manager()->OpenSchema(folder.Path(L"missing").c_str(), L"SYNTH.INI"), nullptr);
}

TEST_F(SkinManager, EightBitScreensAreRefused)
{
    TempFolder folder;
    const std::wstring path = ManagerSkin().WriteFolder(folder);
    // At 8 bits per pixel both calls refuse a skin that loads once 32 is restored, so the depth
    // alone decides.
    tessel::platform::SetScreenBitsPerPixel(8);
    EXPECT_EQ(manager()->OpenSchema(path.c_str(), L"SYNTH.INI"), nullptr);
    EXPECT_FALSE(manager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
    EXPECT_EQ(manager()->GetCurrentSchema(), nullptr);
    tessel::platform::SetScreenBitsPerPixel(32);
    EXPECT_TRUE(manager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
}

TEST_F(SkinManager, ColourFiltersReachSkinColoursAndImagesOnce)
{
    TempFolder folder;
    const std::wstring path = ManagerSkin().WriteFolder(folder);
    EXPECT_FALSE(manager()->HasColorFilters());
    // Two identical filters run in turn, so red rises by 20: 1 becomes 21.
    manager()->AddColorFilter(new AddTenToRed);
    manager()->AddColorFilter(new AddTenToRed);
    EXPECT_TRUE(manager()->HasColorFilters());
    COLORREF colour = RGB(1, 2, 3);
    manager()->ApplyColorFilters(colour);
    EXPECT_EQ(colour, RGB(21, 2, 3)) << "every filter in turn";
    ASSERT_TRUE(manager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
    // Skin colours are filtered as the skin loads. Red 250 plus 20 clamps at 255, and 32 plus 20
    // gives 52.
    EXPECT_EQ(manager()->GetSystemColor(1601 + COLOR_WINDOW), RGB(255, 251, 252));
    EXPECT_EQ(manager()->GetSystemColor(1601 + COLOR_BTNTEXT), RGB(52, 32, 32));
    CSKSkinManagerClass* button = manager()->LookupSkinClass(nullptr, L"BUTTON");
    ASSERT_NE(button, nullptr);
    const RECT rect{0, 0, 6, 6};
    for (int round = 0; round < 3; ++round) {
        Canvas canvas(6, 6);
        EXPECT_TRUE(button->DrawThemeBackground(canvas.dc(), 1, 2, &rect));
        // Read as a COLORREF, the first frame's 0x204060 has red 0x60. Two filters make it 0x74,
        // and the canvas value puts red in its high byte. The same value in all three rounds shows
        // the image is filtered once, both from the cache and after the refresh.
        EXPECT_EQ(canvas.at(3, 3) & 0xFFFFFF, 0x744020u) << "round " << round;
        if (round == 1)
            manager()->RefreshSkin();  // empties the image caches; the image is filtered anew
    }
    manager()->RemoveColorFilters();
    EXPECT_FALSE(manager()->HasColorFilters());
}

TEST_F(SkinManager, ApplyFlagsAreStoredAndRecomputeTheMetrics)
{
    TempFolder folder;
    const std::wstring path = ManagerSkin().WriteFolder(folder);
    // Flags stored before loading take effect on load. With 6 the caption height is the system's
    // and GetSystemMetrics is left alone, but GetSysColor is redirected.
    manager()->SetApplyFlags(6);
    EXPECT_EQ(manager()->GetApplyFlags(), 6u);
    ASSERT_TRUE(manager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
    EXPECT_EQ(manager()->GetMetricsObject()->m_captionHeight, GetSystemMetrics(SM_CYCAPTION));
    CSKSkinManagerApiHook* hook = SKSkinApiHook();
    // A slot counts as redirected when the hook holds a function for it.
    auto redirected = [hook](int slot) { return hook->GetFunction(slot) != nullptr; };
    EXPECT_TRUE(redirected(kSKApiGetSysColor));
    EXPECT_FALSE(redirected(kSKApiGetSystemMetrics));
    // While enabled the patches follow the flags at once.
    manager()->SetApplyFlags(7);
    EXPECT_EQ(manager()->GetMetricsObject()->m_captionHeight, 25);
    EXPECT_TRUE(redirected(kSKApiGetSystemMetrics));
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 25);
    // With 3 the GetSysColor patch is lifted and its slot's entry is the real function again,
    // while SetScrollInfo is redirected.
    manager()->SetApplyFlags(3);
    EXPECT_FALSE(redirected(kSKApiGetSysColor));
    EXPECT_TRUE(redirected(kSKApiSetScrollInfo));
    EXPECT_EQ(reinterpret_cast<void*>(GetSysColor), hook->GetSystemEntry(kSKApiGetSysColor));
    // The full set also covers TrackPopupMenu.
    manager()->SetApplyFlags(SK_APPLY_ALL);
    EXPECT_TRUE(redirected(kSKApiTrackPopupMenu));
}

}  // namespace
