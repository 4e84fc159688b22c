/*
 * Routes the system scroll-bar calls through the skin so that skinned frames draw their own bars.
 * Each call first goes to an "unpatched" table. That table starts as the functions imported at
 * startup; on first use it is rewired to the system entry points that core's hook table supplies.
 * After the system call, the frame object repaints the affected bar. A thumb drag that the frame
 * tracks shows up in GetScrollInfo's track position. Every acquired skin-object reference is
 * released before returning.
 */
#include "app/skin/frame/SKSkinScrollBarApi.h"

#include <mutex>
#include <type_traits>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/frame/SKSkinObjectFrame.h"
#include "win/paint.h"

namespace {

// The layer's functions as they were before any patching (read when the
// program starts).
const SKScrollBarUnpatched kScrollApiOriginal = [] {
    SKScrollBarUnpatched original;
    original.setScrollInfo = SetScrollInfo;
    original.setScrollPos = SetScrollPos;
    original.getScrollInfo = GetScrollInfo;
    original.enableScrollBar = EnableScrollBar;
    return original;
}();

SKScrollBarUnpatched& ScrollApiUnpatched()
{
    // Copied from the startup table on first call, so later rewiring changes only this copy.
    static SKScrollBarUnpatched unpatched = kScrollApiOriginal;
    return unpatched;
}

// The skin object of the window with a reference of the caller's, or null.
CSKSkinObject* ScrollApiObject(HWND window)
{
    // Null when there is no manager or skinning is off; otherwise the caller owns a reference and
    // must InternalRelease it.
    CSKSkinManager* manager = SKPeekSkinManager();
    return manager && manager->IsEnabled() ? manager->AcquireSkinObject(window) : nullptr;
}

CSKSkinObjectFrame* ScrollApiFrame(CSKSkinObject* object)
{
    return object && object->IsKindOf(RUNTIME_CLASS(CSKSkinObjectFrame)) ? static_cast<CSKSkinObjectFrame*>(object)
                                                                         : nullptr;
}

}  // namespace

void SKSetScrollBarUnpatched(const SKScrollBarUnpatched& unpatched)
{
    SKScrollBarUnpatched& mine = ScrollApiUnpatched();
    // Null entries leave the current pointer in place, so a caller may replace just some of the
    // four.
    if (unpatched.setScrollInfo)
        mine.setScrollInfo = unpatched.setScrollInfo;
    if (unpatched.setScrollPos)
        mine.setScrollPos = unpatched.setScrollPos;
    if (unpatched.getScrollInfo)
        mine.getScrollInfo = unpatched.getScrollInfo;
    if (unpatched.enableScrollBar)
        mine.enableScrollBar = unpatched.enableScrollBar;
}

SKScrollBarUnpatched SKGetScrollBarUnpatched()
{
    return ScrollApiUnpatched();
}

int WINAPI SKSkinSetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    const SKScrollBarUnpatched& unpatched = ScrollApiUnpatched();
    // SB_CTL bars and calls with redraw FALSE pass straight through without acquiring an object.
    // Otherwise the system call gets redraw FALSE, so the system never paints the bar, and only a
    // frame object repaints it.
    CSKSkinObject* object = bar != SB_CTL && redraw ? ScrollApiObject(window) : nullptr;
    if (!object)
        return unpatched.setScrollInfo(window, bar, info, redraw);
    const int result = unpatched.setScrollInfo(window, bar, info, FALSE);
    if (CSKSkinObjectFrame* frame = ScrollApiFrame(object))
        frame->RepaintBar(bar);
    object->InternalRelease();
    return result;
}

int WINAPI SKSkinSetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    const SKScrollBarUnpatched& unpatched = ScrollApiUnpatched();
    // Unlike SetScrollInfo, an object is acquired even for SB_CTL; with redraw, that control is
    // invalidated without erasing, and a frame's own bar is repainted.
    CSKSkinObject* object = ScrollApiObject(window);
    if (!object)
        return unpatched.setScrollPos(window, bar, position, redraw);
    const int result = unpatched.setScrollPos(window, bar, position, FALSE);
    if (redraw) {
        if (bar == SB_CTL)
            InvalidateRect(window, nullptr, FALSE);
        else if (CSKSkinObjectFrame* frame = ScrollApiFrame(object))
            frame->RepaintBar(bar);
    }
    object->InternalRelease();
    return result;
}

BOOL WINAPI SKSkinGetScrollInfo(HWND window, int bar, LPSCROLLINFO info)
{
    const BOOL result = ScrollApiUnpatched().getScrollInfo(window, bar, info);
    // Only successful queries that ask for SIF_TRACKPOS are adjusted.
    if (!result || !info || !(info->fMask & SIF_TRACKPOS))
        return result;
    if (CSKSkinObject* object = ScrollApiObject(window)) {
        CSKSkinObjectFrame* frame = ScrollApiFrame(object);
        const SkinScrollBarTrack* track = frame ? frame->GetTracking() : nullptr;
        // While the frame drags this bar's thumb, its own track position replaces the one the
        // system reported.
        if (track && track->thumbTracking && track->barKind == bar)
            info->nTrackPos = track->trackPos;
        object->InternalRelease();
    }
    return result;
}

BOOL WINAPI SKSkinEnableScrollBar(HWND window, UINT bars, UINT arrows)
{
    CSKSkinObject* object = ScrollApiObject(window);
    // The object is acquired before the system call. The system's result is returned whether or
    // not a repaint follows, and SB_BOTH repaints both bars.
    const BOOL result = ScrollApiUnpatched().enableScrollBar(window, bars, arrows);
    if (CSKSkinObjectFrame* frame = ScrollApiFrame(object)) {
        if (bars == SB_HORZ || bars == SB_BOTH)
            frame->RepaintBar(SB_HORZ);
        if (bars == SB_VERT || bars == SB_BOTH)
            frame->RepaintBar(SB_VERT);
    }
    if (object)
        object->InternalRelease();
    return result;
}

// The replacements of the scroll-bar functions in core's table.
namespace {

// The scroll bars: the frame objects draw them; the system keeps their
// information through its own entry points.
void SkinApiWireScrollBars()
{
    static std::once_flag wired;
    // Only the first wrapper call, across all threads, fetches the system entry points from core's
    // table. From then on, the unpatched table calls those instead of the startup imports.
    std::call_once(wired, [] {
        SKScrollBarUnpatched system;
        system.setScrollInfo = SKSkinApiSystem<std::remove_reference_t<decltype(::SetScrollInfo)>>(kSKApiSetScrollInfo);
        system.setScrollPos = SKSkinApiSystem<std::remove_reference_t<decltype(::SetScrollPos)>>(kSKApiSetScrollPos);
        system.getScrollInfo = SKSkinApiSystem<std::remove_reference_t<decltype(::GetScrollInfo)>>(kSKApiGetScrollInfo);
        system.enableScrollBar =
            SKSkinApiSystem<std::remove_reference_t<decltype(::EnableScrollBar)>>(kSKApiEnableScrollBar);
        SKSetScrollBarUnpatched(system);
    });
}

int WINAPI SkinApiSetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    // After the first call this only checks the once flag, then delegates.
    SkinApiWireScrollBars();
    return SKSkinSetScrollInfo(window, bar, info, redraw);
}

int WINAPI SkinApiSetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    SkinApiWireScrollBars();
    return SKSkinSetScrollPos(window, bar, position, redraw);
}

BOOL WINAPI SkinApiGetScrollInfo(HWND window, int bar, LPSCROLLINFO info)
{
    SkinApiWireScrollBars();
    return SKSkinGetScrollInfo(window, bar, info);
}

BOOL WINAPI SkinApiEnableScrollBar(HWND window, UINT bars, UINT arrows)
{
    SkinApiWireScrollBars();
    return SKSkinEnableScrollBar(window, bars, arrows);
}

// Runs during static initialization, so the four wrappers are in core's replacement table before
// any patching reads it; the bool only forces the initializer to run.
const bool g_scrollBarApiRegistered = [] {
    SKSkinRegisterApiReplacement(kSKApiSetScrollInfo, reinterpret_cast<void*>(&SkinApiSetScrollInfo));
    SKSkinRegisterApiReplacement(kSKApiSetScrollPos, reinterpret_cast<void*>(&SkinApiSetScrollPos));
    SKSkinRegisterApiReplacement(kSKApiGetScrollInfo, reinterpret_cast<void*>(&SkinApiGetScrollInfo));
    SKSkinRegisterApiReplacement(kSKApiEnableScrollBar, reinterpret_cast<void*>(&SkinApiEnableScrollBar));
    return true;
}();

}  // namespace
