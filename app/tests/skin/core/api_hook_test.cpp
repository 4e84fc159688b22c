// The redirection of system functions: which modules' import tables are
// rewritten and when, what the replacements answer under the apply flags,
// and that everything goes back when the skin goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/draw/SKWinThemeWrapper.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinSynthetic.h"
#include "tessel/gdi.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/controls.h"
#include "win/handle.h"
#include "win/imagehlp.h"
#include "win/module.h"
#include "win/sync.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "win/uxtheme.h"
#include "win/virtualmem.h"
#include "win/wait.h"

namespace {

using skintest::SyntheticSkin;

// Matches the ini's BtnFace = 10 20 30.
constexpr COLORREF kApiHookFace = RGB(10, 20, 30);

template <class Function> Function ApiHookBind(FARPROC address)
{
    // The cast goes through void* because a direct cast between unrelated function pointer types
    // is not allowed here.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

void* ApiHookSystem(LPCWSTR module, const char* name)
{
    // This reads the export of the loaded system module, which an import rewrite does not change.
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(module), name));
}

// Whether some import slot of the module holds the value.
bool ApiHookSlotHolds(HMODULE module, const char* systemModule, void* value)
{
    // The image is read as mapped (TRUE); with no import directory the answer is false.
    ULONG size = 0;
    auto* descriptor = static_cast<IMAGE_IMPORT_DESCRIPTOR*>(
        ImageDirectoryEntryToData(module, TRUE, IMAGE_DIRECTORY_ENTRY_IMPORT, &size));
    if (!descriptor)
        return false;
    auto* base = reinterpret_cast<BYTE*>(module);
    for (; descriptor->Name; ++descriptor) {
        // The module name is compared case-sensitively, so callers pass it as stored, e.g.
        // "USER32.DLL".
        if (std::string(reinterpret_cast<const char*>(base + descriptor->Name)) != systemModule)
            continue;
        // The FirstThunk array holds the bound addresses and ends at a zero entry.
        for (auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk); entry->u1.Function;
             ++entry) {
            if (entry->u1.Function == reinterpret_cast<ULONGLONG>(value))
                return true;
        }
    }
    return false;
}

// A test module's own slot of a function.
void* ApiHookModuleSlot(HMODULE module, const char* function)
{
    // A test module exports SkinPatchSlot to give back its import slot for a name; without that
    // export the answer is nullptr.
    auto slot = ApiHookBind<void* (*)(const char*)>(GetProcAddress(module, "SkinPatchSlot"));
    return slot ? slot(function) : nullptr;
}

DWORD WINAPI ApiHookFakeSysColor(int)
{
    // The value is easy to spot, so a call that has been redirected here can be recognised.
    return 0x123456;
}

class SkinApiHook : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The skin is unloaded and the apply flags restored, and the hook must then be gone, so
        // each test has to end with everything unpatched.
        manager()->LoadSkinFile(L"", L"");
        manager()->SetApplyFlags(SK_APPLY_ALL);
        EXPECT_FALSE(SKSkinApiHook()->IsInstalled());
    }
    static CSKSkinManager* manager() { return SKGetSkinManager(); }
    std::wstring LoadSkin(DWORD flags, const std::string& iniName = "SYNTH.INI")
    {
        // The flags are set before the load, because they decide what the load installs.
        manager()->SetApplyFlags(flags);
        SyntheticSkin skin;
        // CaptionBarHeight 30 shows up as SM_CYCAPTION 31, and ScrollBarWidth 21 as SM_CXVSCROLL.
        skin.ini = "[SysMetrics]\nBtnFace = 10 20 30\nCaptionBarHeight = 30\nSmCaptionBarHeight = 18\n"
                   "ScrollBarWidth = 21\nMenuFont = Segoe UI, 14\n";
        skin.iniName = iniName;
        const std::wstring path = skin.WriteFolder(folder_);
        EXPECT_TRUE(manager()->LoadSkinFile(path.c_str(), CString(iniName.c_str())));
        // The path is returned for the theme-name test, which expects it as the theme file.
        return path;
    }
    TempFolder folder_;
};

}  // namespace

TEST_F(SkinApiHook, EveryModuleIsRewrittenAndRestored)
{
    // Module A is loaded before the skin, so it is rewritten when the hook is installed.
    HMODULE before = LoadLibraryW(L"SkinPatchModuleA.dll");
    ASSERT_NE(before, nullptr);
    HMODULE comctl = GetModuleHandleW(L"COMCTL32.DLL");
    ASSERT_NE(comctl, nullptr);
    const struct {
        const char* name;
        const wchar_t* module;
        int slot;
        bool installed;  // under flags 7
    } cases[] = {
        {"GetSysColor", L"USER32.DLL", kSKApiGetSysColor, true},
        {"GetSysColorBrush", L"USER32.DLL", kSKApiGetSysColorBrush, true},
        {"GetSystemMetrics", L"USER32.DLL", kSKApiGetSystemMetrics, true},
        {"DefWindowProcW", L"USER32.DLL", kSKApiDefWindowProcW, true},
        {"LoadLibraryW", L"KERNEL32.DLL", kSKApiLoadLibraryW, true},
        {"DeleteObject", L"GDI32.DLL", kSKApiDeleteObject, true},
        {"SetScrollInfo", L"USER32.DLL", kSKApiSetScrollInfo, true},
        {"TrackPopupMenu", L"USER32.DLL", kSKApiTrackPopupMenu, false},
    };
    // Under flags 7 every case is redirected except TrackPopupMenu.
    LoadSkin(7);
    CSKSkinManagerApiHook* hook = SKSkinApiHook();
    EXPECT_TRUE(hook->IsInstalled());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* system = ApiHookSystem(c.module, c.name);
        ASSERT_NE(system, nullptr);
        // Each slot holds the replacement when the function is installed and the system address
        // when it is not; GetUnpatched gives the system address or nullptr.
        EXPECT_EQ(ApiHookModuleSlot(before, c.name), c.installed ? SKSkinApiReplacement(c.slot) : system);
        EXPECT_EQ(hook->GetUnpatched(c.slot), c.installed ? system : nullptr);
    }
    void* sysColor = ApiHookSystem(L"USER32.DLL", "GetSysColor");
    // Taking GetSysColor's address in this program goes through its own import slot, so the slot
    // is rewritten too.
    EXPECT_EQ(reinterpret_cast<void*>(GetSysColor), SKSkinApiReplacement(kSKApiGetSysColor)) << "the program";
    EXPECT_TRUE(ApiHookSlotHolds(comctl, "USER32.DLL", SKSkinApiReplacement(kSKApiGetSysColor)));
    // The lookup ignores case in both the module and the function name.
    EXPECT_EQ(hook->FindFunction("user32.dll", "getsyscolor"), hook->GetFunction(kSKApiGetSysColor));
    EXPECT_TRUE(hook->GetFunction(kSKApiGetSysColor)->IsRedirected());
    // kSKApiSlotCount is one past the last slot and finds nothing.
    EXPECT_EQ(hook->GetFunction(kSKApiSlotCount), nullptr);
    // Each write is framed by VirtualProtect: the slots are read-only again.
    auto* directory = static_cast<IMAGE_IMPORT_DESCRIPTOR*>(
        ImageDirectoryEntryToData(before, TRUE, IMAGE_DIRECTORY_ENTRY_IMPORT, nullptr));
    ASSERT_NE(directory, nullptr);
    MEMORY_BASIC_INFORMATION memory{};
    ASSERT_EQ(VirtualQuery(reinterpret_cast<BYTE*>(before) + directory->FirstThunk, &memory, sizeof(memory)),
              sizeof(memory));
    EXPECT_EQ(memory.Protect, DWORD(PAGE_READONLY));
    auto sysColorOf = ApiHookBind<DWORD (*)(int)>(GetProcAddress(before, "SkinPatchSysColor"));
    // Module A's own call through its import gets the skin's face colour.
    EXPECT_EQ(sysColorOf(COLOR_BTNFACE), kApiHookFace);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), kApiHookFace);

    // A module loaded behind the hook's back keeps the system's functions;
    // loading it again as data leaves it so, loading it as a library
    // rewrites it.
    auto systemLoad = reinterpret_cast<HMODULE(WINAPI*)(LPCWSTR)>(hook->GetSystemEntry(kSKApiLoadLibraryW));
    ASSERT_NE(systemLoad, nullptr);
    HMODULE later = systemLoad(L"SkinPatchModuleB.dll");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(ApiHookModuleSlot(later, "GetSysColor"), sysColor);
    // Loading an already loaded module as data returns the same handle and does not rewrite it.
    EXPECT_EQ(LoadLibraryExW(L"SkinPatchModuleB.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), later);
    EXPECT_EQ(ApiHookModuleSlot(later, "GetSysColor"), sysColor);
    EXPECT_EQ(LoadLibraryW(L"SkinPatchModuleB.dll"), later);
    EXPECT_EQ(ApiHookModuleSlot(later, "GetSysColor"), SKSkinApiReplacement(kSKApiGetSysColor));
    // The other forms rewrite what they load too, LoadLibraryExA whatever
    // its flags.
    const struct {
        const char* form;
        HMODULE (*load)();
    } forms[] = {
        {"LoadLibraryA", [] { return LoadLibraryA("SkinPatchModuleB.dll"); }},
        {"LoadLibraryExA", [] { return LoadLibraryExA("SkinPatchModuleB.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE); }},
        {"LoadLibraryExW", [] { return LoadLibraryExW(L"SkinPatchModuleB.dll", nullptr, 0); }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.form);
        // Each form starts from an unpatched B; the ASSERT stops the loop when the undo finds no
        // slot to change.
        ASSERT_TRUE(hook->RewriteModuleImports("USER32.DLL", SKSkinApiReplacement(kSKApiGetSysColor), sysColor, later));
        EXPECT_EQ(form.load(), later);
        EXPECT_EQ(ApiHookModuleSlot(later, "GetSysColor"), SKSkinApiReplacement(kSKApiGetSysColor));
    }

    // A failed load takes every patch out.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(L"SkinPatchModuleMissing.dll"), nullptr);
    // The replacement leaves the system's error code in place.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND)) << "a failed load answers as the system's";
    // A failed skin load removes the hook along with the skin.
    EXPECT_FALSE(manager()->LoadSkinFile(folder_.Path(L"missing").c_str(), L"SYNTH.INI"));
    EXPECT_FALSE(hook->IsInstalled());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* system = ApiHookSystem(c.module, c.name);
        EXPECT_EQ(ApiHookModuleSlot(before, c.name), system);
        EXPECT_EQ(ApiHookModuleSlot(later, c.name), system);
        EXPECT_EQ(hook->GetFunction(c.slot), nullptr);
    }
    EXPECT_EQ(reinterpret_cast<void*>(GetSysColor), sysColor);
    // COMCTL32's own imports are back to the system's as well.
    EXPECT_FALSE(ApiHookSlotHolds(comctl, "USER32.DLL", SKSkinApiReplacement(kSKApiGetSysColor)));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE),
              DWORD(ApiHookBind<DWORD (*)(int)>(reinterpret_cast<FARPROC>(sysColor))(COLOR_BTNFACE)));
    // B was loaded six times: once by the system loader, once as data, once by LoadLibraryW and
    // once by each of the three forms.
    for (int i = 0; i < 6; ++i)
        FreeLibrary(later);
    FreeLibrary(before);
}

TEST_F(SkinApiHook, ExcludedModulesKeepTheirImportsTheProgramNever)
{
    HMODULE first = LoadLibraryW(L"SkinPatchModuleA.dll");
    HMODULE second = LoadLibraryW(L"SkinPatchModuleB.dll");
    ASSERT_TRUE(first && second);
    void* sysColor = ApiHookSystem(L"USER32.DLL", "GetSysColor");
    void* fake = reinterpret_cast<void*>(&ApiHookFakeSysColor);
    {
        // This hook stands alone, apart from the skin's; the test rewrites back by hand at its
        // end.
        CSKSkinManagerApiHook hook;
        hook.AddExcludedModule(L"SkinPatchModuleB.dll", 0);
        // The flag 1 exclusion leaves module A rewritten here.
        hook.AddExcludedModule(L"SkinPatchModuleA.dll", 1);  // on the old platform only
        EXPECT_TRUE(hook.RewriteAllModules("user32.dll", sysColor, fake));
        EXPECT_TRUE(hook.IsModuleExcluded(second));
        EXPECT_FALSE(hook.IsModuleExcluded(first));
        // USER32 counts as excluded without being added.
        EXPECT_TRUE(hook.IsModuleExcluded(GetModuleHandleW(L"USER32.DLL")));
        EXPECT_FALSE(hook.IsModuleExcluded(GetModuleHandleW(L"COMCTL32.DLL")));
        EXPECT_EQ(ApiHookModuleSlot(first, "GetSysColor"), fake);
        EXPECT_EQ(ApiHookModuleSlot(second, "GetSysColor"), sysColor);
        EXPECT_EQ(reinterpret_cast<void*>(GetSysColor), fake);
        EXPECT_TRUE(ApiHookSlotHolds(GetModuleHandleW(L"COMCTL32.DLL"), "USER32.DLL", fake));
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x123456u);
        // Module A does not import the pointer from GDI32, so nothing is rewritten and the answer
        // is false.
        EXPECT_FALSE(hook.RewriteModuleImports("GDI32.DLL", sysColor, fake, first)) << "another module's imports";
        // Swapping the pair puts the system function back before the hook goes out of scope.
        EXPECT_TRUE(hook.RewriteAllModules("USER32.DLL", fake, sysColor));
    }
    EXPECT_EQ(ApiHookModuleSlot(first, "GetSysColor"), sysColor);
    EXPECT_EQ(reinterpret_cast<void*>(GetSysColor), sysColor);
    FreeLibrary(second);
    FreeLibrary(first);
}

// The program comes last, even when its name is excluded; within a module
// one rewrite changes the first matching thunk of the first descriptor of
// the module's name, whatever its spelling.
TEST_F(SkinApiHook, TheProgramComesLastAndOneThunkChangesPerRewrite)
{
    HMODULE twin = LoadLibraryW(L"SkinPatchModuleTwin.dll");
    HMODULE excluded = LoadLibraryW(L"SkinPatchModuleB.dll");
    ASSERT_TRUE(twin && excluded);
    HMODULE program = GetModuleHandleW(nullptr);
    wchar_t programPath[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(program, programPath, MAX_PATH), 0u);
    void* sysColor = ApiHookSystem(L"USER32.DLL", "GetSysColor");
    void* fake = reinterpret_cast<void*>(&ApiHookFakeSysColor);
    // The twin module imports GetSysColor through three separate thunks and reports all three.
    auto twinThunks = ApiHookBind<void (*)(void**)>(GetProcAddress(twin, "SkinPatchTwinThunks"));
    ASSERT_NE(twinThunks, nullptr);
    auto thunks = [&] {
        std::vector<void*> values(3);
        twinThunks(values.data());
        return values;
    };
    {
        CSKSkinManagerApiHook hook;
        hook.AddExcludedModule(L"SkinPatchModuleB.dll", 0);
        // The program's file name, taken after the last '/', is excluded; the full path is used
        // when there is no '/'.
        const wchar_t* programName = std::wcsrchr(programPath, L'/');
        hook.AddExcludedModule(programName ? programName + 1 : programPath, 0);
        CArray<HMODULE, HMODULE> order;
        // The order leaves out excluded modules and USER32, lists each remaining module once, and
        // puts the program last.
        hook.GetRewriteOrder(order);
        ASSERT_TRUE(hook.IsModuleExcluded(program));
        ASSERT_GT(order.GetSize(), 3);
        EXPECT_EQ(order[order.GetSize() - 1], program);
        std::vector<HMODULE> listed(order.GetData(), order.GetData() + order.GetSize());
        EXPECT_EQ(std::count(listed.begin(), listed.end(), program), 1);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), twin), 1);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), GetModuleHandleW(L"COMCTL32.DLL")), 1);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), excluded), 0);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), GetModuleHandleW(L"USER32.DLL")), 0);

        using Thunks = std::vector<void*>;
        EXPECT_EQ(thunks(), (Thunks{sysColor, sysColor, sysColor}));
        // Each rewrite changes only the first matching thunk: sys, sys, sys becomes fake, sys,
        // sys.
        EXPECT_TRUE(hook.RewriteAllModules("user32.dll", sysColor, fake));
        EXPECT_EQ(thunks(), (Thunks{fake, sysColor, sysColor}));
        EXPECT_EQ(reinterpret_cast<void*>(GetSysColor), fake) << "the excluded name is the program's";
        // The same pair again now matches the second thunk first: fake, fake, sys.
        EXPECT_TRUE(hook.RewriteModuleImports("USER32.DLL", sysColor, fake, twin));
        EXPECT_EQ(thunks(), (Thunks{fake, fake, sysColor}));
        // Rewriting fake to sys finds index 0 first: sys, fake, sys.
        EXPECT_TRUE(hook.RewriteAllModules("USER32.DLL", fake, sysColor));
        EXPECT_EQ(thunks(), (Thunks{sysColor, fake, sysColor}));
        // Mixed-case "User32.DLL" still matches, and restores index 1.
        EXPECT_TRUE(hook.RewriteModuleImports("User32.DLL", fake, sysColor, twin));
        EXPECT_EQ(thunks(), (Thunks{sysColor, sysColor, sysColor}));
        EXPECT_FALSE(hook.RewriteModuleImports("USER32.DLL", fake, sysColor, twin)) << "nothing matches";
    }
    EXPECT_EQ(reinterpret_cast<void*>(GetSysColor), sysColor);
    // The skin's installation and removal leave the module as it was.
    LoadSkin(7);
    // The skin's hook also changes only the first thunk, and its removal puts it back.
    EXPECT_EQ(thunks(), (std::vector<void*>{SKSkinApiReplacement(kSKApiGetSysColor), sysColor, sysColor}));
    EXPECT_FALSE(manager()->LoadSkinFile(folder_.Path(L"missing").c_str(), L"SYNTH.INI"));
    EXPECT_EQ(thunks(), (std::vector<void*>{sysColor, sysColor, sysColor}));
    FreeLibrary(excluded);
    FreeLibrary(twin);
}

TEST_F(SkinApiHook, SkinColoursReachTheStandardControls)
{
    LoadSkin(7);
    CSKSkinManagerMetrics* metrics = manager()->GetMetricsObject();
    ASSERT_NE(metrics, nullptr);

    // A push button of the common controls fills its face through them.
    HWND button =
        CreateWindowExW(0, L"BUTTON", L"", WS_POPUP | BS_PUSHBUTTON, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    Canvas picture(40, 20, 0xFF00FF);
    SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(picture.dc()), PRF_CLIENT);
    EXPECT_EQ(picture.at(20, 10) & 0xFFFFFF, Rgb(kApiHookFace));
    DestroyWindow(button);

    // Brushes: index 0 is the system's; a skin brush survives DeleteObject.
    auto systemBrush =
        ApiHookBind<HBRUSH (*)(int)>(GetProcAddress(GetModuleHandleW(L"USER32.DLL"), "GetSysColorBrush"));
    // Index 0 is passed to the system's function.
    EXPECT_EQ(GetSysColorBrush(0), systemBrush(0));
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    EXPECT_EQ(face, metrics->GetBrush(COLOR_BTNFACE));
    // The skin's brush refuses deletion and stays a brush.
    EXPECT_FALSE(DeleteObject(face));
    EXPECT_EQ(GetObjectType(face), DWORD(OBJ_BRUSH));
    Canvas fill(4, 4, 0);
    RECT all{0, 0, 4, 4};
    // A system colour index plus one, passed as a brush, selects that colour; here it gives the
    // skin's face.
    FillRect(fill.dc(), &all, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(fill.at(2, 2) & 0xFFFFFF, Rgb(kApiHookFace));

    // Edges and the frame controls the skin knows are drawn in its colours;
    // a check box it leaves to the system.
    Canvas edge(8, 8, 0);
    RECT edgeRect{0, 0, 8, 8};
    EXPECT_TRUE(DrawEdge(edge.dc(), &edgeRect, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST));
    // BF_ADJUST shrank the rectangle by the two skin borders, so left moves from 0 to 2.
    EXPECT_EQ(edgeRect.left, 2) << "two skin borders";
    EXPECT_EQ(edge.at(4, 4) & 0xFFFFFF, Rgb(kApiHookFace));
    Canvas push(12, 12, 0);
    RECT pushRect{0, 0, 12, 12};
    EXPECT_TRUE(DrawFrameControl(push.dc(), &pushRect, DFC_BUTTON, DFCS_BUTTONPUSH));
    EXPECT_EQ(push.at(6, 6) & 0xFFFFFF, Rgb(kApiHookFace));
    Canvas check(12, 12, 0);
    RECT checkRect{0, 0, 12, 12};
    EXPECT_TRUE(DrawFrameControl(check.dc(), &checkRect, DFC_BUTTON, DFCS_BUTTONCHECK)) << "the system's";
    // The check box is drawn by the system; the test only checks that something was drawn at its
    // centre.
    EXPECT_NE(check.at(6, 6) & 0xFFFFFF, 0u);

    // The theme library is the skin's.
    HMODULE theme = GetModuleHandleA("uxtheme.DLL");
    // Asking for the theme module by name gives the skin's pseudo module, which exports only the
    // replacements it has.
    EXPECT_EQ(theme, kSKThemePseudoModule);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(theme, "OpenThemeData")),
              SKSkinApiReplacement(kSKApiOpenThemeData));
    EXPECT_EQ(GetProcAddress(theme, "DrawThemeText"), nullptr);
    auto openTheme = ApiHookBind<HTHEME(WINAPI*)(HWND, LPCWSTR)>(GetProcAddress(theme, "OpenThemeData"));
    HTHEME buttonTheme = openTheme(nullptr, L"Button");
    EXPECT_NE(buttonTheme, nullptr);
    EXPECT_EQ(manager()->FindSkinClassByHandle(buttonTheme), reinterpret_cast<CSKSkinManagerClass*>(buttonTheme));
    auto themeColor =
        ApiHookBind<HRESULT(WINAPI*)(HTHEME, int, int, int, COLORREF*)>(GetProcAddress(theme, "GetThemeColor"));
    COLORREF color = 0;
    // A pointer to a local COLORREF is not a skin class, so the call fails.
    EXPECT_EQ(themeColor(reinterpret_cast<HTHEME>(&color), 0, 0, kSKPropTextColor, &color), E_FAIL) << "not a handle";
    EXPECT_EQ(reinterpret_cast<void*>(TrackPopupMenu), ApiHookSystem(L"USER32.DLL", "TrackPopupMenu"))
        << "the system's menus under flags 7";

    // The skin's own brushes still go when the skin goes.
    manager()->LoadSkinFile(L"", L"");
    // The baseline is taken while no skin is loaded.
    const size_t objects = tessel::platform::GdiObjectCount();
    LoadSkin(7);
    // The flags are changed while the skin is loaded; its brushes must still be freed on the
    // unload.
    manager()->SetApplyFlags(5);
    manager()->LoadSkinFile(L"", L"");
    EXPECT_EQ(tessel::platform::GdiObjectCount(), objects);
}

TEST_F(SkinApiHook, CurrentThemeNameFollowsTheIniName)
{
    const struct {
        const char* iniName;
        const wchar_t* color;
    } cases[] = {
        {"NormalBlue.ini", L"normalcolor"},
        {"Blue.ini", L"BLUE.INI"},
        {"LightMetallic.ini", L"metallic"},
        {"OldHomestead.ini", L"homestead"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iniName);
        const std::wstring path = LoadSkin(7, c.iniName);
        auto themeName = ApiHookBind<HRESULT(WINAPI*)(LPWSTR, int, LPWSTR, int, LPWSTR, int)>(
            GetProcAddress(GetModuleHandleA("UXTHEME.DLL"), "GetCurrentThemeName"));
        ASSERT_NE(themeName, nullptr);
        wchar_t file[260] = L"?";
        wchar_t color[32] = L"?";
        wchar_t size[8] = L"?";
        EXPECT_EQ(themeName(file, 260, color, 32, size, 8), S_OK);
        EXPECT_EQ(std::wstring(file), path);
        EXPECT_EQ(std::wstring(color), c.color);
        EXPECT_EQ(std::wstring(size), L"?") << "the size is left alone";
        // The colour name's length leaves no room for the terminator; e.g. "metallic" needs 9
        // characters, not 8.
        const int length = int(std::wstring(c.color).size());
        wcscpy(color, L"?");
        EXPECT_EQ(themeName(nullptr, 0, color, length, nullptr, 0), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
        // On a short buffer nothing is written, not even a truncated name.
        EXPECT_EQ(std::wstring(color), L"?") << "nothing half written";
        // The path's own length is one short, in the same way, for the file name.
        EXPECT_EQ(themeName(file, int(path.size()), nullptr, 0, nullptr, 0),
                  HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(themeName(nullptr, 0, color, length + 1, nullptr, 0), S_OK);
    }
}

namespace {

// A class procedure that leaves everything to the default.
LRESULT CALLBACK ApiHookPlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

struct ApiHookThreadResult {
    bool skinned = false;
};

DWORD WINAPI ApiHookMakeWindow(LPVOID parameter)
{
    HWND window =
        CreateWindowExW(0, L"SkinApiHookPlain", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The thread reports whether the manager attached a skin object to its window.
    static_cast<ApiHookThreadResult*>(parameter)->skinned = window && SKGetSkinManager()->FindSkinObject(window);
    DestroyWindow(window);
    // The exit code 5 shows that the thread ran to its end.
    return 5;
}

}  // namespace

TEST_F(SkinApiHook, ClassesAndThreadsMadeWhileRedirected)
{
    LoadSkin(7);
    // DefWindowProcW read now is the replacement; the class gets the system's.
    EXPECT_EQ(reinterpret_cast<void*>(DefWindowProcW), SKSkinApiReplacement(kSKApiDefWindowProcW));
    WNDCLASSW record{};
    record.lpfnWndProc = DefWindowProcW;
    record.hInstance = GetModuleHandleW(nullptr);
    record.lpszClassName = L"SkinApiHookDefault";
    ASSERT_NE(RegisterClassW(&record), 0);
    WNDCLASSEXW registered{};
    registered.cbSize = sizeof(registered);
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"SkinApiHookDefault", &registered));
    EXPECT_EQ(reinterpret_cast<void*>(registered.lpfnWndProc), ApiHookSystem(L"USER32.DLL", "DefWindowProcW"));
    WNDCLASSA narrow{};
    narrow.lpfnWndProc = DefDlgProcA;
    narrow.hInstance = GetModuleHandleW(nullptr);
    narrow.lpszClassName = "SkinApiHookDialogA";
    // The narrow DefDlgProcA is likewise replaced on reading and stored as the system's.
    ASSERT_EQ(reinterpret_cast<void*>(narrow.lpfnWndProc), SKSkinApiReplacement(kSKApiDefDlgProcA));
    ASSERT_NE(RegisterClassA(&narrow), 0);
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"SkinApiHookDialogA", &registered));
    EXPECT_EQ(reinterpret_cast<void*>(registered.lpfnWndProc), ApiHookSystem(L"USER32.DLL", "DefDlgProcA"));

    // A thread started through CreateThread hooks window creation first.
    WNDCLASSW plain{};
    plain.lpfnWndProc = &ApiHookPlainProc;
    plain.hInstance = GetModuleHandleW(nullptr);
    plain.lpszClassName = L"SkinApiHookPlain";
    RegisterClassW(&plain);
    // With new threads hooked, a window made on a new thread is skinned; without that, it is not.
    for (const bool hookThreads : {true, false}) {
        SCOPED_TRACE(hookThreads);
        manager()->SetHookNewThreads(hookThreads);
        ApiHookThreadResult result;
        DWORD id = 0;
        HANDLE thread = CreateThread(nullptr, 0, &ApiHookMakeWindow, &result, 0, &id);
        ASSERT_NE(thread, nullptr);
        // The wait is capped at five seconds.
        ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        EXPECT_EQ(code, 5u);
        CloseHandle(thread);
        EXPECT_EQ(result.skinned, hookThreads);
    }
    // The default of hooking new threads is restored for the following tests.
    manager()->SetHookNewThreads(TRUE);
}

TEST_F(SkinApiHook, MetricsAndFontsComeFromTheSkinUnderBitsOneAndFour)
{
    // The system's own GetSystemMetrics, read from the export, is the baseline.
    auto systemMetrics = ApiHookBind<int (*)(int)>(GetProcAddress(GetModuleHandleW(L"USER32.DLL"), "GetSystemMetrics"));
    const int systemCaption = systemMetrics(SM_CYCAPTION);
    const struct {
        DWORD flags;
        bool sizes;     // metrics and fonts from the skin
        bool adjusted;  // AdjustWindowRectEx by the skin
    } cases[] = {{7, true, true}, {5, true, true}, {4, false, false}, {3, false, true}, {1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        LoadSkin(c.flags);
        CSKSkinManagerMetrics* metrics = manager()->GetMetricsObject();
        ASSERT_NE(metrics, nullptr);
        EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), c.sizes ? 31 : systemCaption);
        EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), c.sizes ? 21 : systemMetrics(SM_CXVSCROLL));
        // The edge size stays the system's under every flag.
        EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), systemMetrics(SM_CXEDGE));
        NONCLIENTMETRICSW nonClient{};
        nonClient.cbSize = sizeof(nonClient);
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(nonClient), &nonClient, 0));
        LOGFONTW skinMenu{};
        ASSERT_EQ(manager()->GetSystemFont(kSKPropMenuFont, &skinMenu), S_OK);
        // The menu font height equals the skin's exactly when sizes come from the skin.
        EXPECT_EQ(nonClient.lfMenuFont.lfHeight == skinMenu.lfHeight, c.sizes);

        // A captioned window without a sizing frame: the caption grows by
        // the skin's; a sizing child takes the skin's frame borders.
        RECT rect{100, 100, 200, 200};
        ASSERT_TRUE(AdjustWindowRectEx(&rect, WS_CAPTION, FALSE, 0));
        RECT system{100, 100, 200, 200};
        ApiHookBind<BOOL (*)(LPRECT, DWORD, BOOL, DWORD)>(
            GetProcAddress(GetModuleHandleW(L"USER32.DLL"), "AdjustWindowRectEx"))(&system, WS_CAPTION, FALSE, 0);
        // A skin caption of 31 against a system caption of, say, 23 moves the top 8 pixels higher
        // than the system's.
        EXPECT_EQ(rect.top, c.adjusted ? system.top - (31 - systemCaption) : system.top);
        EXPECT_EQ(rect.left, system.left);
        RECT sizing{100, 100, 200, 200};
        ASSERT_TRUE(AdjustWindowRectEx(&sizing, WS_CHILD | WS_THICKFRAME, FALSE, 0));
        if (c.adjusted) {
            // The expected borders are the skin schema's frame borders for the same style.
            const RECT borders = manager()->GetCurrentSchema()->FrameBordersForStyle(WS_CHILD | WS_THICKFRAME, 0);
            EXPECT_EQ(sizing.left, 100 - borders.left);
            EXPECT_EQ(sizing.bottom, 200 + borders.bottom);
        }
    }
}

// A theme wrapper given the skin's theme functions answers from the skin
// classes: a theme handle is a skin class, a clip narrows the drawing and
// is put back.
TEST_F(SkinApiHook, ThemeReplacementsAnswerFromTheSkin)
{
    manager()->SetApplyFlags(7);
    SyntheticSkin skin;
    skin.ini = "[SysMetrics]\nBtnFace = 10 20 30\n[Button.Pushbutton]\n"
               "ImageFile = PAIR.PNG\nImageCount = 2\nImageLayout = Horizontal\n";
    skin.images.push_back(skintest::FlatFrames("PAIR.PNG", 6, 6, {0x204060, 0x604020}, true));
    const std::wstring path = skin.WriteFolder(folder_);
    ASSERT_TRUE(manager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
    {
        CSKWinThemeWrapper wrapper;
        // The replacements go into the wrapper before OpenThemeData, so the handle it gets is a
        // skin class.
        SKSkinInstallThemeReplacements(&wrapper);
        wrapper.OpenThemeData(nullptr, L"Button");
        ASSERT_TRUE(wrapper.IsThemeDataOpen());
        EXPECT_EQ(manager()->FindSkinClassByHandle(wrapper.GetThemeHandle()),
                  reinterpret_cast<CSKSkinManagerClass*>(wrapper.GetThemeHandle()));
        EXPECT_TRUE(wrapper.IsThemeActive());
        EXPECT_TRUE(wrapper.IsAppThemed());
        int count = 0;
        // The count comes from the ini's ImageCount; BorderSize is not in the ini and fails.
        EXPECT_EQ(wrapper.GetThemeInt(1, 0, kSKPropImageCount, &count), S_OK);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(wrapper.GetThemeInt(1, 0, kSKPropBorderSize, &count), E_FAIL) << "missing";
        EXPECT_EQ(wrapper.GetThemeSysColor(kSKPropSysColorFirst + COLOR_BTNFACE), kApiHookFace);
        SIZE size{};
        // One frame gives the true size, 6 x 6.
        EXPECT_EQ(wrapper.GetThemePartSize(nullptr, 1, 1, nullptr, TS_TRUE, &size), S_OK);
        EXPECT_EQ(size.cx, 6);
        EXPECT_EQ(size.cy, 6);

        // Drawn inside the clip only; the device context's clip is back after.
        Canvas canvas(6, 6, 0xFFFFFF);
        const RECT rect{0, 0, 6, 6};
        const RECT clip{0, 0, 3, 6};
        // The clip covers columns 0 to 2: column 1 takes state 1's 0x204060 and column 4 stays
        // white.
        EXPECT_EQ(wrapper.DrawThemeBackground(canvas.dc(), 1, 1, &rect, &clip), S_OK);
        EXPECT_EQ(canvas.at(1, 2) & 0xFFFFFF, 0x204060u);
        EXPECT_EQ(canvas.at(4, 2) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(wrapper.DrawThemeBackground(canvas.dc(), 1, 2, &rect, nullptr), S_OK);
        EXPECT_EQ(canvas.at(4, 2) & 0xFFFFFF, 0x604020u) << "the whole rectangle again";
        wrapper.CloseThemeData();
    }
    // Skinning off: no theme data.
    manager()->LoadSkinFile(L"", L"");
    // With no skin loaded, the same calls open no theme data.
    CSKWinThemeWrapper wrapper;
    SKSkinInstallThemeReplacements(&wrapper);
    wrapper.OpenThemeData(nullptr, L"Button");
    EXPECT_FALSE(wrapper.IsThemeDataOpen());
}
