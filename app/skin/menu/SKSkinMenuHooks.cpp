/*
 * Routes the three menu entry points either to the skinned menu tracker or to the system. Each
 * SKSkin function checks whether the current skin manager is enabled with the matching apply flag.
 * If it is not, the function calls the stored system entry point, or the imported function when
 * none is stored. The SkinApi wrappers are the replacements registered in core's table during
 * static initialisation. On their first call they fetch the system entry points once and store
 * them through SKSetMenuSystemFunctions, so later fallbacks skip the redirection. The system
 * functions and the frame refresher are kept in function-local statics shared by every call.
 */
#include "app/skin/menu/SKSkinMenuHooks.h"

#include <mutex>
#include <type_traits>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/frame/SKSkinObjectFrame.h"
#include "app/skin/menu/SKSkinMenuTracker.h"
#include "win/window.h"

namespace {

// As a function-local static it is constructed on first use, so a call made during another
// translation unit's dynamic initialisation still finds it built.
SKMenuSystemFunctions& MenuSystemFunctions()
{
    static SKMenuSystemFunctions functions;
    return functions;
}

SKFrameRefresher& MenuFrameRefresher()
{
    static SKFrameRefresher refresher = nullptr;
    return refresher;
}

// Menus are skinned only when a manager exists, is enabled and has the menus flag set. If any of
// the three is missing, the call goes to the system.
BOOL SkinnedMenusApply()
{
    CSKSkinManager* manager = SKPeekSkinManager();
    return manager && manager->IsEnabled() && (manager->GetApplyFlags() & SK_APPLY_MENUS) != 0;
}

}  // namespace

void SKSetMenuSystemFunctions(const SKMenuSystemFunctions& functions)
{
    MenuSystemFunctions() = functions;
}

void SKSetFrameRefresher(SKFrameRefresher refresher)
{
    MenuFrameRefresher() = refresher;
}

BOOL WINAPI SKSkinTrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* rect)
{
    if (SkinnedMenusApply())
        return SkinTrackPopupMenu(menu, flags, x, y, window, rect);
    if (MenuSystemFunctions().trackPopupMenu)
        return MenuSystemFunctions().trackPopupMenu(menu, flags, x, y, reserved, window, rect);
    return ::TrackPopupMenu(menu, flags, x, y, reserved, window, rect);
}

BOOL WINAPI SKSkinTrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND window, LPTPMPARAMS params)
{
    if (SkinnedMenusApply()) {
        // Only the exclusion rectangle of TPMPARAMS is passed on, and only when cbSize covers the
        // whole structure. A null params or a short cbSize tracks with no exclusion.
        const RECT* exclude = params && params->cbSize >= sizeof(TPMPARAMS) ? &params->rcExclude : nullptr;
        return SkinTrackPopupMenu(menu, flags, x, y, window, exclude);
    }
    if (MenuSystemFunctions().trackPopupMenuEx)
        return MenuSystemFunctions().trackPopupMenuEx(menu, flags, x, y, window, params);
    return ::TrackPopupMenuEx(menu, flags, x, y, window, params);
}

BOOL WINAPI SKSkinDrawMenuBar(HWND window)
{
    CSKSkinManager* manager = SKPeekSkinManager();
    if (manager && manager->IsEnabled() && (manager->GetApplyFlags() & SK_APPLY_FRAME)) {
        // A window the manager has no skin object for falls through to the system's DrawMenuBar
        // below.
        if (CSKSkinObject* object = manager->AcquireSkinObject(window)) {
            // A registered refresher comes first. Otherwise a frame object refreshes itself, and
            // any other skinned window is sent SWP_FRAMECHANGED so it recomputes its frame without
            // moving, sizing or reordering.
            if (MenuFrameRefresher())
                MenuFrameRefresher()(object);
            else if (object->IsKindOf(RUNTIME_CLASS(CSKSkinObjectFrame)))
                static_cast<CSKSkinObjectFrame*>(object)->RefreshFrame();
            else
                ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            // Balances the AcquireSkinObject above. TRUE is returned whichever of the three
            // refresh paths ran.
            object->InternalRelease();
            return TRUE;
        }
    }
    if (MenuSystemFunctions().drawMenuBar)
        return MenuSystemFunctions().drawMenuBar(window);
    return ::DrawMenuBar(window);
}

// The replacements of the menu functions in core's table.
namespace {

// The menus: the skinned tracking and menu bar, which fall back on the
// system's entry points (never on the imports, which lead back here).
void SkinApiWireMenus()
{
    // call_once fetches the system entry points a single time, even when the first menu calls come
    // from several threads at once.
    static std::once_flag wired;
    std::call_once(wired, [] {
        SKMenuSystemFunctions system;
        // SKSkinApiSystem is given the exact function type of the Win32 function, so the stored
        // pointer has the signature the fallbacks call through.
        system.trackPopupMenu =
            SKSkinApiSystem<std::remove_reference_t<decltype(::TrackPopupMenu)>>(kSKApiTrackPopupMenu);
        system.trackPopupMenuEx =
            SKSkinApiSystem<std::remove_reference_t<decltype(::TrackPopupMenuEx)>>(kSKApiTrackPopupMenuEx);
        system.drawMenuBar = SKSkinApiSystem<std::remove_reference_t<decltype(::DrawMenuBar)>>(kSKApiDrawMenuBar);
        SKSetMenuSystemFunctions(system);
    });
}

BOOL WINAPI SkinApiTrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* rect)
{
    // Wiring comes before delegating, so the fallback in SKSkinTrackPopupMenu already holds the
    // system entry point instead of the import.
    SkinApiWireMenus();
    return SKSkinTrackPopupMenu(menu, flags, x, y, reserved, window, rect);
}

BOOL WINAPI SkinApiTrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND window, LPTPMPARAMS params)
{
    SkinApiWireMenus();
    return SKSkinTrackPopupMenuEx(menu, flags, x, y, window, params);
}

BOOL WINAPI SkinApiDrawMenuBar(HWND window)
{
    SkinApiWireMenus();
    return SKSkinDrawMenuBar(window);
}

// Runs during dynamic initialisation of this translation unit and puts the three replacements into
// core's table. The bool exists only to give the lambda a place to run.
const bool g_menuApiRegistered = [] {
    SKSkinRegisterApiReplacement(kSKApiTrackPopupMenu, reinterpret_cast<void*>(&SkinApiTrackPopupMenu));
    SKSkinRegisterApiReplacement(kSKApiTrackPopupMenuEx, reinterpret_cast<void*>(&SkinApiTrackPopupMenuEx));
    SKSkinRegisterApiReplacement(kSKApiDrawMenuBar, reinterpret_cast<void*>(&SkinApiDrawMenuBar));
    return true;
}();

}  // namespace
