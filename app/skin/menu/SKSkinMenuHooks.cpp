#include "app/skin/menu/SKSkinMenuHooks.h"

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/frame/SKSkinObjectFrame.h"
#include "app/skin/menu/SKSkinMenuTracker.h"
#include "win/window.h"

namespace {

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
        if (CSKSkinObject* object = manager->AcquireSkinObject(window)) {
            if (MenuFrameRefresher())
                MenuFrameRefresher()(object);
            else if (object->IsKindOf(RUNTIME_CLASS(CSKSkinObjectFrame)))
                static_cast<CSKSkinObjectFrame*>(object)->RefreshFrame();
            else
                ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            object->InternalRelease();
            return TRUE;
        }
    }
    if (MenuSystemFunctions().drawMenuBar)
        return MenuSystemFunctions().drawMenuBar(window);
    return ::DrawMenuBar(window);
}
