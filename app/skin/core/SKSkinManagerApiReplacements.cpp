// The toolkit's replacements of the redirected system functions. Each one
// calls the system function through its slot's system entry point, never
// through the calling module's import table (which may point back here).
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/core/SKSkinObject.h"
#include "app/skin/draw/SKWinThemeWrapper.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinResourceFile.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/module.h"
#include "win/path.h"
#include "win/region.h"
#include "win/uxtheme.h"

namespace {

// Font properties of the skin's "SYSMETRICS" class besides the caption's
// and the menu's.
constexpr int kSkinApiStatusFont = 804;
// A skin font replaces the system's only when the manager's GetSystemFont succeeds for that
// property, so a skin without one of these properties leaves the system's font in place.
constexpr int kSkinApiIconTitleFont = 806;

// Casts whatever the hook reports as the slot's system entry to the system function's own type;
// the call sites below call the result without checking it for null.
template <class Function> Function SkinApiSystem(int slot)
{
    return reinterpret_cast<Function>(SKSkinApiHook()->GetSystemEntry(slot));
}

// Takes the function type from the real system declaration (::name), so every replacement calls
// the system entry with exactly the system's signature, A and W variants alike.
#define SKIN_API_SYSTEM(slot, name) SkinApiSystem<std::remove_reference_t<decltype(::name)>>(slot)

// The manager while a skin is in force, else null.
CSKSkinManager* SkinApiEnabledManager()
{
    CSKSkinManager* manager = SKPeekSkinManager();
    return manager && manager->IsEnabled() ? manager : nullptr;
}

// Null whenever SkinApiEnabledManager is null, so every colour and brush replacement that uses it
// falls back to the system when no skin is in force.
CSKSkinManagerMetrics* SkinApiEnabledMetrics()
{
    CSKSkinManager* manager = SkinApiEnabledManager();
    return manager ? manager->GetMetricsObject() : nullptr;
}

// The replacements that the folders above register into the null slots of
// the table below.
std::atomic<void*> g_skinApiRegistered[kSKApiSlotCount] = {};

// A new module is rewritten without touching the loader's last error.
HMODULE SkinApiRewriteLoaded(HMODULE module, DWORD flags)
{
    // A failed load returns null and skips the rewrite; the loaded module's imports are rewritten
    // before the caller gets the handle, so its first call already reaches the replacements.
    if (module)
        SKSkinApiHook()->RewriteNewModule(module, flags);
    return module;
}

HMODULE WINAPI SkinApiLoadLibraryA(LPCSTR name)
{
    return SkinApiRewriteLoaded(SKIN_API_SYSTEM(kSKApiLoadLibraryA, LoadLibraryA)(name), 0);
}

HMODULE WINAPI SkinApiLoadLibraryW(LPCWSTR name)
{
    return SkinApiRewriteLoaded(SKIN_API_SYSTEM(kSKApiLoadLibraryW, LoadLibraryW)(name), 0);
}

HMODULE WINAPI SkinApiLoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags)
{
    return SkinApiRewriteLoaded(SKIN_API_SYSTEM(kSKApiLoadLibraryExA, LoadLibraryExA)(name, file, flags), 0);
}

HMODULE WINAPI SkinApiLoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags)
{
    // Of the four loaders, only this one passes the caller's load flags on to RewriteNewModule;
    // the others pass 0.
    return SkinApiRewriteLoaded(SKIN_API_SYSTEM(kSKApiLoadLibraryExW, LoadLibraryExW)(name, file, flags), flags);
}

// Case-insensitive comparison with the theme library's file name, reading until the terminating
// zero; only a to z are folded to upper case. For "uxtheme.dll" every character matches up to the
// shared terminator and the result is true; for "uxtheme.dll.mui" the twelfth character '.' meets
// the terminator of kTheme and the result is false.
bool SkinApiIsThemeName(const char* name)
{
    static const char kTheme[] = "UXTHEME.DLL";
    for (int i = 0;; ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != kTheme[i])
            return false;
        if (!c)
            return true;
    }
}

HMODULE WINAPI SkinApiGetModuleHandleA(LPCSTR name)
{
    CSKSkinManager* manager = SKPeekSkinManager();
    // Only while the skin applies colours does a request for the theme library get the pseudo
    // module; a null name (the calling program itself) always goes to the system.
    if (name && manager && (manager->GetApplyFlags() & SK_APPLY_COLORS) && SkinApiIsThemeName(name))
        return kSKThemePseudoModule;
    return SKIN_API_SYSTEM(kSKApiGetModuleHandleA, GetModuleHandleA)(name);
}

FARPROC WINAPI SkinApiGetProcAddress(HMODULE module, LPCSTR name)
{
    // GetProcAddress takes an ordinal in the low word of the name argument; values above 0xFFFE
    // are treated as name pointers, and anything smaller goes straight to the system below.
    if (reinterpret_cast<uintptr_t>(name) > 0xFFFE) {
        std::string themeModule;
        if (module == kSKThemePseudoModule) {
            themeModule = "UXTHEME.DLL";
        } else {
            // A real module counts as the theme library when the file part of its path matches,
            // whatever folder it was loaded from; a failed or truncated GetModuleFileNameA leaves
            // themeModule empty and the system lookup is used.
            char path[MAX_PATH] = {};
            const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
            if (length > 0 && length < MAX_PATH) {
                const std::string_view whole(path, length);
                const size_t separator = tessel::platform::FindLastPathSeparator(whole);
                const std::string_view file = separator == std::string_view::npos ? whole : whole.substr(separator + 1);
                const std::string filePart(file);
                if (SkinApiIsThemeName(filePart.c_str()))
                    themeModule = filePart;
            }
        }
        if (!themeModule.empty()) {
            void* replacement = SKSkinApiHook()->FindReplacement(themeModule.c_str(), name);
            // A theme function with no replacement fails as the system does for an unknown name,
            // rather than handing out the real theme library's entry.
            if (!replacement)
                SetLastError(ERROR_PROC_NOT_FOUND);
            return reinterpret_cast<FARPROC>(replacement);
        }
    }
    return SKIN_API_SYSTEM(kSKApiGetProcAddress, GetProcAddress)(module, name);
}

// The system's default procedure for a replacement the record names.
template <class Record> Record SkinApiClassRecord(const Record* record, const int (&slots)[4])
{
    // Only the procedure field is touched; every other member of the caller's record reaches the
    // system unchanged. A procedure equal to one of the four replacements is swapped for that
    // slot's system entry, so the class itself never has a replacement as its window procedure.
    Record copy = *record;
    for (int slot : slots) {
        if (reinterpret_cast<void*>(record->lpfnWndProc) == SKSkinApiReplacement(slot)) {
            if (void* system = SKSkinApiHook()->GetSystemEntry(slot))
                copy.lpfnWndProc = reinterpret_cast<WNDPROC>(system);
        }
    }
    return copy;
}

ATOM WINAPI SkinApiRegisterClassA(const WNDCLASSA* record)
{
    static constexpr int kSlots[4] = {kSKApiDefWindowProcA, kSKApiDefFrameProcA, kSKApiDefMDIChildProcA,
                                      kSKApiDefDlgProcA};
    auto system = SKIN_API_SYSTEM(kSKApiRegisterClassA, RegisterClassA);
    // A null record is passed to the system unchanged, so the caller gets the system's own failure
    // for it.
    if (!record)
        return system(record);
    const WNDCLASSA copy = SkinApiClassRecord(record, kSlots);
    return system(&copy);
}

ATOM WINAPI SkinApiRegisterClassW(const WNDCLASSW* record)
{
    static constexpr int kSlots[4] = {kSKApiDefWindowProcW, kSKApiDefFrameProcW, kSKApiDefMDIChildProcW,
                                      kSKApiDefDlgProcW};
    auto system = SKIN_API_SYSTEM(kSKApiRegisterClassW, RegisterClassW);
    if (!record)
        return system(record);
    const WNDCLASSW copy = SkinApiClassRecord(record, kSlots);
    return system(&copy);
}

// A thread started through the replaced CreateThread: the caller's routine
// runs after the creation hook is on the new thread.
struct SkinApiThreadStart {
    // The caller's start routine and argument, carried to the new thread inside one heap block.
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
};

DWORD WINAPI SkinApiThreadMain(LPVOID parameter)
{
    auto* start = static_cast<SkinApiThreadStart*>(parameter);
    // The new thread owns the block: it copies the two fields and frees it before installing the
    // hook, so nothing of it outlives the thread's start.
    const SkinApiThreadStart copy = *start;
    delete start;
    if (CSKSkinManager* manager = SKPeekSkinManager())
        manager->InstallThreadHook();
    return copy.routine(copy.parameter);
}

HANDLE WINAPI SkinApiCreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine,
                                  LPVOID parameter, DWORD flags, LPDWORD threadId)
{
    auto system = SKIN_API_SYSTEM(kSKApiCreateThread, CreateThread);
    CSKSkinManager* manager = SkinApiEnabledManager();
    // Threads with no routine, or started while no skin is enabled or new threads are not to be
    // hooked, start exactly as the caller asked.
    if (!routine || !manager || !manager->GetHookNewThreads())
        return system(attributes, stackSize, routine, parameter, flags, threadId);
    // If the system cannot create the thread, SkinApiThreadMain never runs and the block is freed
    // here instead; on success the new thread frees it.
    auto* start = new SkinApiThreadStart{routine, parameter};
    HANDLE thread = system(attributes, stackSize, &SkinApiThreadMain, start, flags, threadId);
    if (!thread)
        delete start;
    return thread;
}

// The default procedures, through the routing of the window's skin object.
template <class Function, class... Args>
LRESULT SkinApiRouted(int kind, void* extra, HWND window, UINT message, WPARAM wParam, LPARAM lParam, Function system,
                      Args... leading)
{
    // The router takes wParam and lParam by reference; it gets copies, so any change it makes
    // never reaches the system call below, which is given the caller's own values.
    LRESULT result = 0;
    WPARAM routedW = wParam;
    LPARAM routedL = lParam;
    // The system entry goes to the router as the procedure the object's DefWindowProc calls later,
    // with kind telling which signature it has; a true return means the window's skin object
    // answered and its result is final.
    if (SKSkinRouteDefaultProc(window, reinterpret_cast<void*>(system), kind, extra, message, routedW, routedL, result))
        return result;
    // leading holds the arguments before the message: the window; the window and MDI client; or
    // the procedure and window for CallWindowProc.
    return system(leading..., message, wParam, lParam);
}

LRESULT WINAPI SkinApiDefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Kind 2 marks DefWindowProc, 3 DefMDIChildProc, 4 DefFrameProc (with the client window as
    // extra), 5 DefDlgProc and 1 CallWindowProc (with the called procedure as extra).
    return SkinApiRouted(2, nullptr, window, message, wParam, lParam,
                         SKIN_API_SYSTEM(kSKApiDefWindowProcA, DefWindowProcA), window);
}

LRESULT WINAPI SkinApiDefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SkinApiRouted(2, nullptr, window, message, wParam, lParam,
                         SKIN_API_SYSTEM(kSKApiDefWindowProcW, DefWindowProcW), window);
}

LRESULT WINAPI SkinApiDefMDIChildProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SkinApiRouted(3, nullptr, window, message, wParam, lParam,
                         SKIN_API_SYSTEM(kSKApiDefMDIChildProcA, DefMDIChildProcA), window);
}

LRESULT WINAPI SkinApiDefMDIChildProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SkinApiRouted(3, nullptr, window, message, wParam, lParam,
                         SKIN_API_SYSTEM(kSKApiDefMDIChildProcW, DefMDIChildProcW), window);
}

LRESULT WINAPI SkinApiDefFrameProcA(HWND window, HWND client, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SkinApiRouted(4, client, window, message, wParam, lParam,
                         SKIN_API_SYSTEM(kSKApiDefFrameProcA, DefFrameProcA), window, client);
}

LRESULT WINAPI SkinApiDefFrameProcW(HWND window, HWND client, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SkinApiRouted(4, client, window, message, wParam, lParam,
                         SKIN_API_SYSTEM(kSKApiDefFrameProcW, DefFrameProcW), window, client);
}

LRESULT WINAPI SkinApiDefDlgProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SkinApiRouted(5, nullptr, window, message, wParam, lParam, SKIN_API_SYSTEM(kSKApiDefDlgProcA, DefDlgProcA),
                         window);
}

LRESULT WINAPI SkinApiDefDlgProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SkinApiRouted(5, nullptr, window, message, wParam, lParam, SKIN_API_SYSTEM(kSKApiDefDlgProcW, DefDlgProcW),
                         window);
}

LRESULT WINAPI SkinApiCallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto system = SKIN_API_SYSTEM(kSKApiCallWindowProcA, CallWindowProcA);
    // A null procedure is not routed: the system decides what calling nothing does.
    if (!procedure)
        return system(procedure, window, message, wParam, lParam);
    // The called procedure goes to the router as extra; the router uses it to let a call that
    // forwards to the toolkit's own window procedure, or to a non-system procedure, pass
    // unhandled.
    return SkinApiRouted(1, reinterpret_cast<void*>(procedure), window, message, wParam, lParam, system, procedure,
                         window);
}

LRESULT WINAPI SkinApiCallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto system = SKIN_API_SYSTEM(kSKApiCallWindowProcW, CallWindowProcW);
    if (!procedure)
        return system(procedure, window, message, wParam, lParam);
    return SkinApiRouted(1, reinterpret_cast<void*>(procedure), window, message, wParam, lParam, system, procedure,
                         window);
}

DWORD WINAPI SkinApiGetSysColor(int index)
{
    CSKSkinManagerMetrics* metrics = SkinApiEnabledMetrics();
    // Indexes 0 through 30 are looked up in the skin; a colour of COLORREF(-1) means the skin has
    // none for that index and the system's colour is returned.
    if (metrics && index >= 0 && index < 31) {
        const COLORREF color = metrics->GetColor(index);
        if (color != COLORREF(-1))
            return color;
    }
    return SKIN_API_SYSTEM(kSKApiGetSysColor, GetSysColor)(index);
}

HBRUSH WINAPI SkinApiGetSysColorBrush(int index)
{
    CSKSkinManagerMetrics* metrics = SkinApiEnabledMetrics();
    // Only indexes 1 through 30 are looked up here, and a null skin brush also falls back to the
    // system's brush.
    if (metrics && index >= 1 && index <= 30) {
        if (HBRUSH brush = metrics->GetBrush(index))
            return brush;
    }
    return SKIN_API_SYSTEM(kSKApiGetSysColorBrush, GetSysColorBrush)(index);
}

int WINAPI SkinApiFillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    const auto value = reinterpret_cast<uintptr_t>(brush);
    // FillRect accepts a system colour index plus one in place of a brush; a brush value of 6, for
    // example, is replaced by the skin's brush for index 5, while real brush handles go to the
    // system untouched.
    if (value >= 1 && value <= 30) {
        if (CSKSkinManagerMetrics* metrics = SkinApiEnabledMetrics()) {
            if (HBRUSH skinBrush = metrics->GetBrush(int(value) - 1))
                brush = skinBrush;
        }
    }
    return SKIN_API_SYSTEM(kSKApiFillRect, FillRect)(dc, rect, brush);
}

BOOL WINAPI SkinApiDeleteObject(HGDIOBJ object)
{
    // The skin's brushes outlive whoever got them from GetSysColorBrush,
    // skinning enabled or not.
    CSKSkinManager* manager = SKPeekSkinManager();
    CSKSkinManagerMetrics* metrics = manager ? manager->GetMetricsObject() : nullptr;
    // Deleting a skin brush is refused and reports failure; every other object goes to the system.
    if (metrics && metrics->IsMetricsBrush(object))
        return FALSE;
    return SKIN_API_SYSTEM(kSKApiDeleteObject, DeleteObject)(object);
}

// Metrics and fonts come from the skin only under both metrics and colours.
CSKSkinManagerMetrics* SkinApiMetricsForSizes(CSKSkinManager** manager)
{
    // Both SK_APPLY_METRICS and SK_APPLY_COLORS must be set: with only one of them the result is
    // null and the callers keep the system's values.
    CSKSkinManager* enabled = SkinApiEnabledManager();
    if (!enabled ||
        (enabled->GetApplyFlags() & (SK_APPLY_METRICS | SK_APPLY_COLORS)) != (SK_APPLY_METRICS | SK_APPLY_COLORS))
        return nullptr;
    CSKSkinManagerMetrics* metrics = enabled->GetMetricsObject();
    // While the metrics object is refreshing, the system's values are reported instead of the
    // skin's.
    if (!metrics || metrics->IsRefreshing())
        return nullptr;
    if (manager)
        *manager = enabled;
    return metrics;
}

int WINAPI SkinApiGetSystemMetrics(int index)
{
    // The system is always asked first, so its value is the one returned for every index not in
    // the switch and whenever no skin sizes apply.
    const int system = SKIN_API_SYSTEM(kSKApiGetSystemMetrics, GetSystemMetrics)(index);
    CSKSkinManagerMetrics* metrics = SkinApiMetricsForSizes(nullptr);
    if (!metrics)
        return system;
    switch (index) {
    case SM_CXVSCROLL:
        return metrics->m_cxVScroll;
    case SM_CYHSCROLL:
        return metrics->m_cyHScroll;
    case SM_CYVSCROLL:
        return metrics->m_cyVScroll;
    case SM_CXHSCROLL:
        return metrics->m_cxHScroll;
    case SM_CXBORDER:
        return metrics->m_cxBorder;
    case SM_CYBORDER:
        return metrics->m_cyBorder;
    case SM_CYCAPTION:
        return metrics->m_captionHeight;
    case SM_CYSMCAPTION:
        return metrics->m_smallCaptionHeight;
    default:
        return system;
    }
}

// The target is written only when the skin supplies the font, so a missing property leaves the
// value already filled in by the system.
void SkinApiSystemFont(CSKSkinManager* manager, int propertyId, LOGFONTW* target)
{
    LOGFONTW font{};
    if (SUCCEEDED(manager->GetSystemFont(propertyId, &font)))
        *target = font;
}

BOOL WINAPI SkinApiSystemParametersInfoW(UINT action, UINT parameter, PVOID buffer, UINT winIni)
{
    const BOOL result =
        SKIN_API_SYSTEM(kSKApiSystemParametersInfoW, SystemParametersInfoW)(action, parameter, buffer, winIni);
    CSKSkinManager* manager = nullptr;
    // The skin only overwrites fonts in a buffer the system has already filled successfully; a
    // failed call or a null buffer is returned as the system left it.
    if (!result || !buffer || !SkinApiMetricsForSizes(&manager))
        return result;
    // The size passed in must equal the wide structure's size exactly, or the skin fonts are not
    // written.
    if (action == SPI_GETICONTITLELOGFONT && parameter == sizeof(LOGFONTW)) {
        SkinApiSystemFont(manager, kSkinApiIconTitleFont, static_cast<LOGFONTW*>(buffer));
    } else if (action == SPI_GETNONCLIENTMETRICS && parameter == sizeof(NONCLIENTMETRICSW)) {
        auto* metrics = static_cast<NONCLIENTMETRICSW*>(buffer);
        SkinApiSystemFont(manager, kSKPropMenuFont, &metrics->lfMenuFont);
        SkinApiSystemFont(manager, kSkinApiStatusFont, &metrics->lfStatusFont);
        SkinApiSystemFont(manager, kSKPropCaptionFont, &metrics->lfCaptionFont);
    }
    return result;
}

BOOL WINAPI SkinApiAdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    CSKSkinManager* manager = SkinApiEnabledManager();
    const BOOL metricsApplied = manager && (manager->GetApplyFlags() & SK_APPLY_METRICS);
    CSKSkinManagerSchema* schema = manager ? manager->GetCurrentSchema() : nullptr;
    // kFramed holds three style bits; the skin frame below is used for child windows, and for
    // other windows only when the style lacks at least one of the three.
    constexpr DWORD kFramed = WS_DLGFRAME | WS_BORDER | WS_MAXIMIZE;
    // Skin borders are used only for thick-framed windows without a menu under applied metrics;
    // each edge of the client rectangle grows by the schema's border for that style, and the
    // system is not called at all.
    if (metricsApplied && schema && rect && !menu && (style & WS_THICKFRAME) &&
        ((style & WS_CHILD) || (style & kFramed) != kFramed)) {
        const RECT borders = schema->FrameBordersForStyle(style, exStyle);
        rect->left -= borders.left;
        rect->top -= borders.top;
        rect->right += borders.right;
        rect->bottom += borders.bottom;
        return TRUE;
    }
    const BOOL result = SKIN_API_SYSTEM(kSKApiAdjustWindowRectEx, AdjustWindowRectEx)(rect, style, menu, exStyle);
    // With a full caption, the system's result uses the system caption height; moving top by the
    // difference gives the skin's caption. With a system height of 23 and a skin height of 30, top
    // changes by -7 and the window is 7 pixels taller.
    if (result && rect && metricsApplied && (style & WS_CAPTION) == WS_CAPTION) {
        if (CSKSkinManagerMetrics* metrics = manager->GetMetricsObject()) {
            const bool tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
            const int system = tool ? metrics->m_systemSmallCaptionHeight : metrics->m_systemCaptionHeight;
            const int skin = tool ? metrics->m_smallCaptionHeight : metrics->m_captionHeight;
            rect->top += system - skin;
        }
    }
    return result;
}

// The theme functions: a theme handle is a skin class of the current schema.
CSKSkinManagerClass* SkinApiThemeClass(HTHEME theme)
{
    // A handle counts as a theme only when the manager finds a skin class for it; any other value,
    // including a real theme library handle, gives null, and each theme replacement then fails.
    CSKSkinManager* manager = SKPeekSkinManager();
    return manager ? manager->FindSkinClassByHandle(theme) : nullptr;
}

HTHEME WINAPI SkinApiOpenThemeData(HWND window, LPCWSTR classList)
{
    CSKSkinManager* manager = SkinApiEnabledManager();
    if (!manager)
        return nullptr;
    // The object is acquired only to pick the skin class for this window and is released right
    // after; without a window the class is looked up from the class list alone.
    CSKSkinObject* object = window ? manager->AcquireSkinObject(window) : nullptr;
    CSKSkinManagerClass* skinClass = manager->LookupSkinClass(object, classList);
    if (object)
        object->InternalRelease();
    return reinterpret_cast<HTHEME>(skinClass);
}

HRESULT WINAPI SkinApiDrawThemeBackground(HTHEME theme, HDC dc, int part, int state, LPCRECT rect, LPCRECT clip)
{
    CSKSkinManagerClass* skinClass = SkinApiThemeClass(theme);
    if (!skinClass || !rect)
        return E_FAIL;
    HRGN saved = nullptr;
    bool narrowed = false;
    // The clip is applied only when it differs from the drawing rectangle; otherwise the drawing
    // rectangle alone bounds the drawing.
    if (clip && !EqualRect(clip, rect)) {
        saved = CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn returns 1 only when the DC has a clip region; with none, saved becomes null
        // and restoring with a null region afterwards removes clipping again.
        if (GetClipRgn(dc, saved) != 1) {
            DeleteObject(saved);
            saved = nullptr;
        }
        IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
        narrowed = true;
    }
    const BOOL drawn = skinClass->DrawThemeBackground(dc, part, state, rect);
    if (narrowed) {
        // The caller's clip region is put back even when drawing failed, so the DC leaves as it
        // came in.
        ExtSelectClipRgn(dc, saved, RGN_COPY);
        if (saved)
            DeleteObject(saved);
    }
    return drawn ? S_OK : E_FAIL;
}

// Theme handles are skin classes that the manager keeps, so closing one has nothing to free.
HRESULT WINAPI SkinApiCloseThemeData(HTHEME)
{
    return S_OK;
}

HRESULT WINAPI SkinApiGetThemeColor(HTHEME theme, int part, int state, int propertyId, COLORREF* color)
{
    CSKSkinManagerClass* skinClass = SkinApiThemeClass(theme);
    if (!skinClass)
        return E_FAIL;
    // COLORREF(-1) is passed as the default, so it doubles as the not-found mark; a property that
    // really holds that value also reads as failure.
    const COLORREF value = skinClass->GetThemeColor(part, state, propertyId, COLORREF(-1));
    if (value == COLORREF(-1))
        return E_FAIL;
    if (color)
        *color = value;
    return S_OK;
}

// Only a property stored with the integer type is found; a null output pointer still reports
// success.
HRESULT WINAPI SkinApiGetThemeInt(HTHEME theme, int part, int state, int propertyId, int* value)
{
    CSKSkinManagerClass* skinClass = SkinApiThemeClass(theme);
    if (!skinClass)
        return E_FAIL;
    const CSKSkinManagerSchemaProperty* property = skinClass->FindProperty(kSKTypeInt, part, state, propertyId);
    if (!property)
        return E_FAIL;
    if (value)
        *value = property->m_int;
    return S_OK;
}

// Both answers are always TRUE, so callers keep using the theme functions, which these
// replacements answer from the skin.
BOOL WINAPI SkinApiIsAppThemed()
{
    return TRUE;
}

BOOL WINAPI SkinApiIsThemeActive()
{
    return TRUE;
}

// A name goes into a buffer only whole: FALSE when it does not fit.
bool SkinApiCopyWhole(const CString& text, LPWSTR buffer, int size)
{
    // A null buffer counts as a fit, so a caller may ask for only one of the two names.
    if (!buffer)
        return true;
    // The name and its terminating zero must fit: a buffer of size 10 holds at most 9 characters,
    // and a name that does not fit leaves the buffer untouched.
    if (text.GetLength() >= size)
        return false;
    for (int i = 0; i < text.GetLength(); ++i)
        buffer[i] = text[i];
    buffer[text.GetLength()] = 0;
    return true;
}

HRESULT WINAPI SkinApiGetCurrentThemeName(LPWSTR file, int fileMax, LPWSTR color, int colorMax, LPWSTR, int)
{
    CSKSkinManager* manager = SKPeekSkinManager();
    if (!manager || !manager->GetResourceFileObject())
        return E_FAIL;
    CString path;
    CString iniName;
    manager->GetSkinFileNames(path, iniName);
    CString colorName = iniName;
    colorName.MakeUpper();
    // Find returns the position of the word, so a word at position 0 does not count; the tests run
    // in order and a later match replaces an earlier one, and with no match the upper-cased ini
    // name itself is reported.
    if (colorName.Find(L"METALLIC") > 0)
        colorName = L"metallic";
    if (colorName.Find(L"BLUE") > 0)
        colorName = L"normalcolor";
    if (colorName.Find(L"HOMESTEAD") > 0)
        colorName = L"homestead";
    // Both copies run before the result is decided, so a name that fits is written even when the
    // other one does not.
    const bool fileFits = SkinApiCopyWhole(path, file, fileMax);
    const bool colorFits = SkinApiCopyWhole(colorName, color, colorMax);
    return fileFits && colorFits ? S_OK : HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}

// The theme handle is ignored: system booleans and colours come from the manager, and without one
// the answer is FALSE or COLORREF(-1).
BOOL WINAPI SkinApiGetThemeSysBool(HTHEME, int boolId)
{
    CSKSkinManager* manager = SKPeekSkinManager();
    return manager ? manager->GetSystemBool(boolId) : FALSE;
}

COLORREF WINAPI SkinApiGetThemeSysColor(HTHEME, int colorId)
{
    CSKSkinManager* manager = SKPeekSkinManager();
    return manager ? manager->GetSystemColor(colorId) : COLORREF(-1);
}

// The DC is not used; a null size pointer or an unknown theme fails before the skin class is
// asked.
HRESULT WINAPI SkinApiGetThemePartSize(HTHEME theme, HDC, int part, int state, LPCRECT rect, THEMESIZE sizeKind,
                                       SIZE* size)
{
    CSKSkinManagerClass* skinClass = SkinApiThemeClass(theme);
    if (!skinClass || !size)
        return E_FAIL;
    return skinClass->GetThemePartSize(part, state, rect, int(sizeKind), size) ? S_OK : E_FAIL;
}

// The address of a replacement in the untyped form that the slot tables and the theme wrapper
// store.
#define SKIN_API_ENTRY(function) reinterpret_cast<void*>(&function)

// The replacements of this folder; the null slots (drawing of edges and
// frame controls, the scroll bars: frame/; the menus: menu/) are registered
// by the folders above (SKSkinRegisterApiReplacement).

void* const kSkinApiReplacements[kSKApiSlotCount] = {
    SKIN_API_ENTRY(SkinApiLoadLibraryA),
    SKIN_API_ENTRY(SkinApiLoadLibraryW),
    SKIN_API_ENTRY(SkinApiLoadLibraryExA),
    SKIN_API_ENTRY(SkinApiLoadLibraryExW),
    SKIN_API_ENTRY(SkinApiGetProcAddress),
    SKIN_API_ENTRY(SkinApiGetModuleHandleA),
    SKIN_API_ENTRY(SkinApiRegisterClassA),
    SKIN_API_ENTRY(SkinApiRegisterClassW),
    SKIN_API_ENTRY(SkinApiGetSysColor),
    SKIN_API_ENTRY(SkinApiGetSysColorBrush),
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    SKIN_API_ENTRY(SkinApiOpenThemeData),
    SKIN_API_ENTRY(SkinApiDrawThemeBackground),
    SKIN_API_ENTRY(SkinApiCloseThemeData),
    SKIN_API_ENTRY(SkinApiGetThemeColor),
    SKIN_API_ENTRY(SkinApiGetThemeInt),
    SKIN_API_ENTRY(SkinApiIsAppThemed),
    SKIN_API_ENTRY(SkinApiIsThemeActive),
    SKIN_API_ENTRY(SkinApiGetCurrentThemeName),
    SKIN_API_ENTRY(SkinApiGetThemeSysBool),
    SKIN_API_ENTRY(SkinApiGetThemeSysColor),
    SKIN_API_ENTRY(SkinApiGetThemePartSize),
    SKIN_API_ENTRY(SkinApiSystemParametersInfoW),
    SKIN_API_ENTRY(SkinApiDefWindowProcA),
    SKIN_API_ENTRY(SkinApiDefWindowProcW),
    SKIN_API_ENTRY(SkinApiDefMDIChildProcA),
    SKIN_API_ENTRY(SkinApiDefMDIChildProcW),
    SKIN_API_ENTRY(SkinApiDefFrameProcA),
    SKIN_API_ENTRY(SkinApiDefFrameProcW),
    SKIN_API_ENTRY(SkinApiDefDlgProcA),
    SKIN_API_ENTRY(SkinApiDefDlgProcW),
    SKIN_API_ENTRY(SkinApiCallWindowProcA),
    SKIN_API_ENTRY(SkinApiCallWindowProcW),
    SKIN_API_ENTRY(SkinApiCreateThread),
    SKIN_API_ENTRY(SkinApiFillRect),
    SKIN_API_ENTRY(SkinApiDeleteObject),
    SKIN_API_ENTRY(SkinApiAdjustWindowRectEx),
    SKIN_API_ENTRY(SkinApiGetSystemMetrics),
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

// Out-of-range slots give null; a slot with an entry in this file's table always returns that
// entry, and only the others return what was registered.
void* SKSkinApiReplacement(int slot)
{
    if (slot < 0 || slot >= kSKApiSlotCount)
        return nullptr;
    // kSkinApiReplacements is indexed by slot number, so its entries must stay in the order of the
    // slot constants.
    if (void* own = kSkinApiReplacements[slot])
        return own;
    return g_skinApiRegistered[slot].load(std::memory_order_acquire);
}

void SKSkinRegisterApiReplacement(int slot, void* replacement)
{
    // Registering into a slot this file already fills is ignored; the release store pairs with the
    // acquire load in SKSkinApiReplacement, so a replacement stored on one thread is seen whole on
    // another.
    if (slot >= 0 && slot < kSKApiSlotCount && !kSkinApiReplacements[slot])
        g_skinApiRegistered[slot].store(replacement, std::memory_order_release);
}

// The wrapper's private table is created before any function is set, and each of the eleven theme
// entries is pointed at the same replacement that the import slots use.
void SKSkinInstallThemeReplacements(CSKWinThemeWrapper* wrapper)
{
    if (!wrapper)
        return;
    wrapper->CreatePrivateTable();
    wrapper->SetFunction(kSKOpenThemeData, SKIN_API_ENTRY(SkinApiOpenThemeData));
    wrapper->SetFunction(kSKDrawThemeBackground, SKIN_API_ENTRY(SkinApiDrawThemeBackground));
    wrapper->SetFunction(kSKCloseThemeData, SKIN_API_ENTRY(SkinApiCloseThemeData));
    wrapper->SetFunction(kSKGetThemeColor, SKIN_API_ENTRY(SkinApiGetThemeColor));
    wrapper->SetFunction(kSKGetThemeInt, SKIN_API_ENTRY(SkinApiGetThemeInt));
    wrapper->SetFunction(kSKIsAppThemed, SKIN_API_ENTRY(SkinApiIsAppThemed));
    wrapper->SetFunction(kSKIsThemeActive, SKIN_API_ENTRY(SkinApiIsThemeActive));
    wrapper->SetFunction(kSKGetCurrentThemeName, SKIN_API_ENTRY(SkinApiGetCurrentThemeName));
    wrapper->SetFunction(kSKGetThemeSysBool, SKIN_API_ENTRY(SkinApiGetThemeSysBool));
    wrapper->SetFunction(kSKGetThemeSysColor, SKIN_API_ENTRY(SkinApiGetThemeSysColor));
    wrapper->SetFunction(kSKGetThemePartSize, SKIN_API_ENTRY(SkinApiGetThemePartSize));
}
