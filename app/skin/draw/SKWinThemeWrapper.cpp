/*
 * Wraps the visual-styles library, and also the composition library and two user32 functions. Each
 * function is bound by name on its first call, so the program still runs where a function is
 * absent. A CSKWinThemeFunctions table holds the library handle, the common-controls version and
 * one slot per function. A wrapper uses either its own private table or one of two process-wide
 * shared tables chosen by its selector. Each method names its slot, Bind resolves the slot lazily
 * from the name at the same index, and Call invokes it, returning a fixed fallback when the slot
 * stays empty or the call throws.
 */
#include "app/skin/draw/SKWinThemeWrapper.h"

#include <new>

#include "app/skin/draw/SKModuleHandle.h"
#include "win/classlib/exception.h"
#include "win/dwmapi.h"
#include "win/module.h"

namespace {

// The library's names of the table's entries (null: the unused entry 39).
const char* const kSKThemeFunctionNames[CSKWinThemeFunctions::kEntries] = {
    "DrawThemeBackground",
    "CloseThemeData",
    "SetWindowTheme",
    "SetThemeAppProperties",
    "OpenThemeData",
    "IsThemePartDefined",
    "IsThemeDialogTextureEnabled",
    "IsThemeBackgroundPartiallyTransparent",
    "IsThemeActive",
    "IsAppThemed",
    "HitTestThemeBackground",
    "GetWindowTheme",
    "GetThemeSysString",
    "GetThemeTextMetrics",
    "GetThemeTextExtent",
    "GetThemeSysSize",
    "GetThemeSysInt",
    "GetThemeSysFont",
    "GetThemeSysColorBrush",
    "GetThemeSysColor",
    "GetThemeSysBool",
    "GetThemeString",
    "GetThemeRect",
    "GetThemePropertyOrigin",
    "GetThemePosition",
    "GetThemePartSize",
    "GetThemeMetric",
    "GetThemeMargins",
    "GetThemeIntList",
    "GetThemeInt",
    "GetThemeFont",
    "GetThemeFilename",
    "GetThemeEnumValue",
    "GetThemeDocumentationProperty",
    "GetThemeColor",
    "GetThemeBool",
    "GetThemeBackgroundRegion",
    "GetThemeBackgroundExtent",
    "GetThemeBackgroundContentRect",
    nullptr,
    "GetCurrentThemeName",
    "EnableTheming",
    "EnableThemeDialogTexture",
    "DrawThemeText",
    "DrawThemeParentBackground",
    "DrawThemeIcon",
    "DrawThemeEdge",
    "DrawThemeBackgroundEx",
    "GetThemeAppProperties",
    "BeginBufferedPaint",
    "EndBufferedPaint",
    "DrawThemeTextEx",
};

// The two shared tables, one per selector, made on first use for the process.
CSKWinThemeFunctions* SharedThemeTable(BOOL selector)
{
    // Any nonzero selector shares table 1 and zero uses table 0. Each table is allocated once and
    // never deleted here, so its pointer stays valid for the whole process.
    static CSKWinThemeFunctions* tables[2] = {};
    CSKWinThemeFunctions*& table = tables[selector ? 1 : 0];
    if (!table) {
        // Plain new, so an allocation failure throws here, whereas CreatePrivateTable uses the
        // nothrow form.
        table = new CSKWinThemeFunctions;
        table->Initialize();
    }
    return table;
}

}  // namespace

void CSKWinThemeFunctions::Initialize()
{
    // Every slot starts null, so Bind resolves each one by name the first time it is needed.
    for (void*& entry : entries)
        entry = nullptr;
    // Kept for IsAppThemeReady, which tests the major version held in the high word.
    commonControlsVersion = SKCommonControlsVersion();
    // A failed load leaves module null. Bind then resolves nothing, and every call returns its
    // fallback.
    module = ::LoadLibraryW(L"UXTHEME.DLL");
}

// Only stores the selector. No table is made until a method first needs one.
CSKWinThemeWrapper::CSKWinThemeWrapper(BOOL selector) : m_selector(selector)
{
}

CSKWinThemeWrapper::~CSKWinThemeWrapper()
{
    // Releases the theme handle through the table before deleting the private table, since the
    // close function may be bound in that table.
    CloseThemeData();
    // Only the private table is owned here. The shared tables are left alone.
    delete m_privateTable;
}

CSKWinThemeFunctions* CSKWinThemeWrapper::GetFunctionTable()
{
    // Once a private table exists, it replaces the shared one for this wrapper only.
    return m_privateTable ? m_privateTable : SharedThemeTable(m_selector);
}

void CSKWinThemeWrapper::CreatePrivateTable()
{
    // Replacing the table discards any slots set on the old private table. If the nothrow
    // allocation fails, the wrapper falls back to the shared table.
    delete m_privateTable;
    m_privateTable = new (std::nothrow) CSKWinThemeFunctions;
    if (m_privateTable)
        m_privateTable->Initialize();
}

CSKWinThemeFunctions* CSKWinThemeWrapper::SetFunction(int entry, void* function)
{
    CSKWinThemeFunctions* table = GetFunctionTable();
    // An out-of-range index leaves the table untouched, but the table is still returned. Bind
    // never overwrites a filled slot, so a function set here stays until RefreshModule clears the
    // slots on a module change.
    if (entry >= 0 && entry < CSKWinThemeFunctions::kEntries)
        table->entries[entry] = function;
    return table;
}

void CSKWinThemeWrapper::RefreshModule()
{
    // Only tables used with a nonzero selector follow the loaded library. With selector zero, the
    // handle loaded by Initialize is kept.
    if (!m_selector)
        return;
    CSKWinThemeFunctions* table = GetFunctionTable();
    // GetModuleHandleA does not load the library. If it has been unloaded or replaced, the handle
    // differs and every slot is cleared, because the old addresses belonged to the old module. A
    // null handle leaves the table unbound.
    HMODULE loaded = ::GetModuleHandleA("UXTHEME.DLL");
    if (loaded == table->module)
        return;
    table->module = loaded;
    for (void*& entry : table->entries)
        entry = nullptr;
}

BOOL CSKWinThemeWrapper::IsAppThemeReady()
{
    if (!IsThemeActive())
        return FALSE;
    const CSKWinThemeFunctions* table = GetFunctionTable();
    // Themed drawing needs an active theme plus either the kSKThemePseudoModule handle or common
    // controls with a major version above 5. For example, 0x00060000 shifts to 6 and passes, while
    // 0x00050052 shifts to 5 and fails.
    return table->module == kSKThemePseudoModule || (table->commonControlsVersion >> 16) > 5;
}

void* CSKWinThemeWrapper::Bind(int entry)
{
    CSKWinThemeFunctions* table = GetFunctionTable();
    // Resolves only when a module is loaded, the slot is empty and a name exists, so entry 39
    // stays null unless SetFunction fills it. A failed lookup stays null and is retried on the
    // next call.
    if (table->module && !table->entries[entry] && kSKThemeFunctionNames[entry])
        table->entries[entry] = reinterpret_cast<void*>(::GetProcAddress(table->module, kSKThemeFunctionNames[entry]));
    return table->entries[entry];
}

template <class Function, class Result, class... Arguments>
Result CSKWinThemeWrapper::Call(int entry, Result fallback, Arguments... arguments)
{
    // An exception thrown by pointer is freed with Delete. Any other exception is swallowed too,
    // and the fallback is returned.
    try {
        if (void* function = Bind(entry))
            return reinterpret_cast<Function>(function)(arguments...);
    } catch (CException* exception) {
        exception->Delete();
    } catch (...) {
    }
    // Reached when the slot stays empty or the call threw.
    return fallback;
}

template <class Function, class... Arguments> void CSKWinThemeWrapper::CallVoid(int entry, Arguments... arguments)
{
    try {
        // Same binding and exception handling as Call, for functions whose result is dropped.
        if (void* function = Bind(entry))
            reinterpret_cast<Function>(function)(arguments...);
    } catch (CException* exception) {
        exception->Delete();
    } catch (...) {
    }
}

HRESULT CSKWinThemeWrapper::DrawThemeBackground(HDC dc, int part, int state, LPCRECT rect, LPCRECT clip)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, LPCRECT);
    // Draws with the handle stored by OpenThemeData. Returns E_FAIL when the function is unbound
    // or throws.
    return Call<Function>(kSKDrawThemeBackground, E_FAIL, m_hTheme, dc, part, state, rect, clip);
}

void CSKWinThemeWrapper::CloseThemeData()
{
    if (m_hTheme) {
        using Function = HRESULT(WINAPI*)(HTHEME);
        CallVoid<Function>(kSKCloseThemeData, m_hTheme);
    }
    // Cleared even when the close function is unbound, so a second call does nothing.
    m_hTheme = nullptr;
}

HRESULT CSKWinThemeWrapper::SetWindowTheme(HWND window, LPCWSTR subAppName, LPCWSTR subIdList)
{
    using Function = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    return Call<Function>(kSKSetWindowTheme, E_FAIL, window, subAppName, subIdList);
}

void CSKWinThemeWrapper::SetThemeAppProperties(DWORD flags)
{
    using Function = void(WINAPI*)(DWORD);
    CallVoid<Function>(kSKSetThemeAppProperties, flags);
}

void CSKWinThemeWrapper::OpenThemeData(HWND window, LPCWSTR classList)
{
    // The module is refreshed before the old handle is closed and the new one opened, so both
    // calls use addresses from the library now loaded. A failed open stores null.
    RefreshModule();
    CloseThemeData();
    using Function = HTHEME(WINAPI*)(HWND, LPCWSTR);
    m_hTheme = Call<Function>(kSKOpenThemeData, HTHEME(nullptr), window, classList);
}

BOOL CSKWinThemeWrapper::IsThemePartDefined(int part, int state)
{
    using Function = BOOL(WINAPI*)(HTHEME, int, int);
    // The FALSE fallback also covers a missing library.
    return Call<Function>(kSKIsThemePartDefined, BOOL(FALSE), m_hTheme, part, state);
}

BOOL CSKWinThemeWrapper::IsThemeDialogTextureEnabled(HWND window)
{
    using Function = BOOL(WINAPI*)(HWND);
    return Call<Function>(kSKIsThemeDialogTextureEnabled, BOOL(FALSE), window);
}

BOOL CSKWinThemeWrapper::IsThemeBackgroundPartiallyTransparent(int part, int state)
{
    using Function = BOOL(WINAPI*)(HTHEME, int, int);
    return Call<Function>(kSKIsThemeBackgroundPartiallyTransparent, BOOL(FALSE), m_hTheme, part, state);
}

BOOL CSKWinThemeWrapper::IsThemeActive()
{
    // Without an open handle, the table is refreshed here, as OpenThemeData would otherwise have
    // done.
    if (!m_hTheme)
        RefreshModule();
    using Function = BOOL(WINAPI*)();
    return Call<Function>(kSKIsThemeActive, BOOL(FALSE));
}

BOOL CSKWinThemeWrapper::IsAppThemed()
{
    // Answers FALSE without an open theme handle, whatever the library would say.
    if (!m_hTheme)
        return FALSE;
    using Function = BOOL(WINAPI*)();
    return Call<Function>(kSKIsAppThemed, BOOL(FALSE));
}

HRESULT CSKWinThemeWrapper::HitTestThemeBackground(HDC dc, int part, int state, DWORD options, LPCRECT rect,
                                                   HRGN region, POINT point, WORD* hitTestCode)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, DWORD, LPCRECT, HRGN, POINT, WORD*);
    return Call<Function>(kSKHitTestThemeBackground, E_FAIL, m_hTheme, dc, part, state, options, rect, region, point,
                          hitTestCode);
}

HTHEME CSKWinThemeWrapper::GetWindowTheme(HWND window)
{
    using Function = HTHEME(WINAPI*)(HWND);
    // Returns the window's own handle, not m_hTheme. CloseThemeData never closes the handle
    // returned here.
    return Call<Function>(kSKGetWindowTheme, HTHEME(nullptr), window);
}

HRESULT CSKWinThemeWrapper::GetThemeSysString(int stringId, LPWSTR buffer, int size)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, LPWSTR, int);
    return Call<Function>(kSKGetThemeSysString, E_FAIL, m_hTheme, stringId, buffer, size);
}

HRESULT CSKWinThemeWrapper::GetThemeTextMetrics(HDC dc, int part, int state, TEXTMETRICW* metrics)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, TEXTMETRICW*);
    return Call<Function>(kSKGetThemeTextMetrics, E_FAIL, m_hTheme, dc, part, state, metrics);
}

HRESULT CSKWinThemeWrapper::GetThemeTextExtent(HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags,
                                               LPCRECT bounds, LPRECT extent)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, LPCRECT, LPRECT);
    return Call<Function>(kSKGetThemeTextExtent, E_FAIL, m_hTheme, dc, part, state, text, length, flags, bounds,
                          extent);
}

int CSKWinThemeWrapper::GetThemeSysSize(int sizeId)
{
    using Function = int(WINAPI*)(HTHEME, int);
    // Returns 0 when unbound or when the call throws.
    return Call<Function>(kSKGetThemeSysSize, 0, m_hTheme, sizeId);
}

HRESULT CSKWinThemeWrapper::GetThemeSysInt(int intId, int* value)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, int*);
    return Call<Function>(kSKGetThemeSysInt, E_FAIL, m_hTheme, intId, value);
}

HRESULT CSKWinThemeWrapper::GetThemeSysFont(int fontId, LOGFONTW* font)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, LOGFONTW*);
    return Call<Function>(kSKGetThemeSysFont, E_FAIL, m_hTheme, fontId, font);
}

HBRUSH CSKWinThemeWrapper::GetThemeSysColorBrush(int colorId)
{
    using Function = HBRUSH(WINAPI*)(HTHEME, int);
    return Call<Function>(kSKGetThemeSysColorBrush, HBRUSH(nullptr), m_hTheme, colorId);
}

COLORREF CSKWinThemeWrapper::GetThemeSysColor(int colorId)
{
    using Function = COLORREF(WINAPI*)(HTHEME, int);
    // The fallback 0xFFFFFFFF has its high byte set, so it cannot be a plain RGB COLORREF and a
    // caller can tell it apart from any real colour.
    return Call<Function>(kSKGetThemeSysColor, COLORREF(0xFFFFFFFF), m_hTheme, colorId);
}

BOOL CSKWinThemeWrapper::GetThemeSysBool(int boolId)
{
    using Function = BOOL(WINAPI*)(HTHEME, int);
    return Call<Function>(kSKGetThemeSysBool, BOOL(FALSE), m_hTheme, boolId);
}

HRESULT CSKWinThemeWrapper::GetThemeString(int part, int state, int property, LPWSTR buffer, int size)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, int, int, LPWSTR, int);
    return Call<Function>(kSKGetThemeString, E_FAIL, m_hTheme, part, state, property, buffer, size);
}

HRESULT CSKWinThemeWrapper::GetThemeRect(int part, int state, int property, LPRECT rect)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, int, int, LPRECT);
    return Call<Function>(kSKGetThemeRect, E_FAIL, m_hTheme, part, state, property, rect);
}

HRESULT CSKWinThemeWrapper::GetThemePropertyOrigin(int part, int state, int property, PROPERTYORIGIN* origin)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, int, int, PROPERTYORIGIN*);
    return Call<Function>(kSKGetThemePropertyOrigin, E_FAIL, m_hTheme, part, state, property, origin);
}

HRESULT CSKWinThemeWrapper::GetThemePosition(int part, int state, int property, POINT* point)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, int, int, POINT*);
    return Call<Function>(kSKGetThemePosition, E_FAIL, m_hTheme, part, state, property, point);
}

HRESULT CSKWinThemeWrapper::GetThemePartSize(HDC dc, int part, int state, LPCRECT rect, THEMESIZE kind, SIZE* size)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, THEMESIZE, SIZE*);
    return Call<Function>(kSKGetThemePartSize, E_FAIL, m_hTheme, dc, part, state, rect, kind, size);
}

HRESULT CSKWinThemeWrapper::GetThemeMetric(HDC dc, int part, int state, int property, int* value)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, int, int*);
    return Call<Function>(kSKGetThemeMetric, E_FAIL, m_hTheme, dc, part, state, property, value);
}

HRESULT CSKWinThemeWrapper::GetThemeMargins(HDC dc, int part, int state, int property, LPCRECT rect, MARGINS* margins)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, int, LPCRECT, MARGINS*);
    return Call<Function>(kSKGetThemeMargins, E_FAIL, m_hTheme, dc, part, state, property, rect, margins);
}

HRESULT CSKWinThemeWrapper::GetThemeIntList(int part, int state, int property, INTLIST* list)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, int, int, INTLIST*);
    return Call<Function>(kSKGetThemeIntList, E_FAIL, m_hTheme, part, state, property, list);
}

HRESULT CSKWinThemeWrapper::GetThemeInt(int part, int state, int property, int* value)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, int, int, int*);
    return Call<Function>(kSKGetThemeInt, E_FAIL, m_hTheme, part, state, property, value);
}

HRESULT CSKWinThemeWrapper::GetThemeFont(HDC dc, int part, int state, int property, LOGFONTW* font)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, int, LOGFONTW*);
    return Call<Function>(kSKGetThemeFont, E_FAIL, m_hTheme, dc, part, state, property, font);
}

HRESULT CSKWinThemeWrapper::GetThemeFilename(int part, int state, int property, LPWSTR buffer, int size)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, int, int, LPWSTR, int);
    return Call<Function>(kSKGetThemeFilename, E_FAIL, m_hTheme, part, state, property, buffer, size);
}

HRESULT CSKWinThemeWrapper::GetThemeEnumValue(int part, int state, int property, int* value)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, int, int, int*);
    return Call<Function>(kSKGetThemeEnumValue, E_FAIL, m_hTheme, part, state, property, value);
}

HRESULT CSKWinThemeWrapper::GetThemeDocumentationProperty(LPCWSTR themeName, LPCWSTR propertyName, LPWSTR value,
                                                          int size)
{
    using Function = HRESULT(WINAPI*)(LPCWSTR, LPCWSTR, LPWSTR, int);
    // Takes no theme handle, because the theme is named by its file.
    return Call<Function>(kSKGetThemeDocumentationProperty, E_FAIL, themeName, propertyName, value, size);
}

HRESULT CSKWinThemeWrapper::GetThemeColor(int part, int state, int property, COLORREF* color)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, int, int, COLORREF*);
    return Call<Function>(kSKGetThemeColor, E_FAIL, m_hTheme, part, state, property, color);
}

HRESULT CSKWinThemeWrapper::GetThemeBool(int part, int state, int property, BOOL* value)
{
    using Function = HRESULT(WINAPI*)(HTHEME, int, int, int, BOOL*);
    return Call<Function>(kSKGetThemeBool, E_FAIL, m_hTheme, part, state, property, value);
}

HRESULT CSKWinThemeWrapper::GetThemeBackgroundRegion(HDC dc, int part, int state, LPCRECT rect, HRGN* region)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, HRGN*);
    return Call<Function>(kSKGetThemeBackgroundRegion, E_FAIL, m_hTheme, dc, part, state, rect, region);
}

HRESULT CSKWinThemeWrapper::GetThemeBackgroundExtent(HDC dc, int part, int state, LPCRECT content, LPRECT extent)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, LPRECT);
    return Call<Function>(kSKGetThemeBackgroundExtent, E_FAIL, m_hTheme, dc, part, state, content, extent);
}

HRESULT CSKWinThemeWrapper::GetThemeBackgroundContentRect(HDC dc, int part, int state, LPCRECT bounds, LPRECT content)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, LPRECT);
    return Call<Function>(kSKGetThemeBackgroundContentRect, E_FAIL, m_hTheme, dc, part, state, bounds, content);
}

HRESULT CSKWinThemeWrapper::GetCurrentThemeName(LPWSTR file, int fileSize, LPWSTR color, int colorSize, LPWSTR size,
                                                int sizeSize)
{
    // Refreshes the module, since this call needs no open handle and so no prior OpenThemeData.
    RefreshModule();
    using Function = HRESULT(WINAPI*)(LPWSTR, int, LPWSTR, int, LPWSTR, int);
    return Call<Function>(kSKGetCurrentThemeName, E_FAIL, file, fileSize, color, colorSize, size, sizeSize);
}

HRESULT CSKWinThemeWrapper::EnableTheming(BOOL enable)
{
    using Function = HRESULT(WINAPI*)(BOOL);
    // Takes no theme handle, and the library's result is passed back unchanged.
    return Call<Function>(kSKEnableTheming, E_FAIL, enable);
}

HRESULT CSKWinThemeWrapper::EnableThemeDialogTexture(HWND window, DWORD flags)
{
    using Function = HRESULT(WINAPI*)(HWND, DWORD);
    return Call<Function>(kSKEnableThemeDialogTexture, E_FAIL, window, flags);
}

HRESULT CSKWinThemeWrapper::DrawThemeText(HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags,
                                          DWORD flags2, LPCRECT rect)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, LPCRECT);
    return Call<Function>(kSKDrawThemeText, E_FAIL, m_hTheme, dc, part, state, text, length, flags, flags2, rect);
}

HRESULT CSKWinThemeWrapper::DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect)
{
    using Function = HRESULT(WINAPI*)(HWND, HDC, const RECT*);
    // Works from the window and ignores m_hTheme.
    return Call<Function>(kSKDrawThemeParentBackground, E_FAIL, window, dc, rect);
}

HRESULT CSKWinThemeWrapper::DrawThemeIcon(HDC dc, int part, int state, LPCRECT rect, HIMAGELIST images, int image)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, HIMAGELIST, int);
    return Call<Function>(kSKDrawThemeIcon, E_FAIL, m_hTheme, dc, part, state, rect, images, image);
}

HRESULT CSKWinThemeWrapper::DrawThemeEdge(HDC dc, int part, int state, LPCRECT rect, UINT edge, UINT flags,
                                          LPRECT content)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, UINT, UINT, LPRECT);
    return Call<Function>(kSKDrawThemeEdge, E_FAIL, m_hTheme, dc, part, state, rect, edge, flags, content);
}

HRESULT CSKWinThemeWrapper::DrawThemeBackgroundEx(HDC dc, int part, int state, LPCRECT rect, const DTBGOPTS* options)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, const DTBGOPTS*);
    return Call<Function>(kSKDrawThemeBackgroundEx, E_FAIL, m_hTheme, dc, part, state, rect, options);
}

DWORD CSKWinThemeWrapper::GetThemeAppProperties()
{
    using Function = DWORD(WINAPI*)();
    // Returns 0 when unbound, that is, no properties reported.
    return Call<Function>(kSKGetThemeAppProperties, DWORD(0));
}

HPAINTBUFFER CSKWinThemeWrapper::BeginBufferedPaint(HDC target, const RECT* rect, BP_BUFFERFORMAT format,
                                                    BP_PAINTPARAMS* params, HDC* dc)
{
    using Function = HPAINTBUFFER(WINAPI*)(HDC, const RECT*, BP_BUFFERFORMAT, BP_PAINTPARAMS*, HDC*);
    // Returns null when unbound, and *dc is then not written.
    return Call<Function>(kSKBeginBufferedPaint, HPAINTBUFFER(nullptr), target, rect, format, params, dc);
}

void CSKWinThemeWrapper::EndBufferedPaint(HPAINTBUFFER buffer, BOOL updateTarget)
{
    using Function = HRESULT(WINAPI*)(HPAINTBUFFER, BOOL);
    // The function's HRESULT is dropped, because CallVoid returns nothing.
    CallVoid<Function>(kSKEndBufferedPaint, buffer, updateTarget);
}

HRESULT CSKWinThemeWrapper::DrawThemeTextEx(HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags,
                                            LPRECT rect, const DTTOPTS* options)
{
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, LPRECT, const DTTOPTS*);
    return Call<Function>(kSKDrawThemeTextEx, E_FAIL, m_hTheme, dc, part, state, text, length, flags, rect, options);
}

namespace {

// The composition record: the library, loaded on first use for the process,
// and its entry points, bound on first need.
struct SKDwmRecord {
    // Loaded when the record is first built. A null handle leaves all three entries unbound, so
    // every wrapper returns its fallback.
    HMODULE module = ::LoadLibraryW(L"dwmapi.dll");
    DWMDEFWINDOWPROC defWindowProc = nullptr;
    DWMISCOMPOSITIONENABLED isCompositionEnabled = nullptr;
    DWMEXTENDFRAMEINTOCLIENTAREA extendFrameIntoClientArea = nullptr;

    template <class Function> Function Bind(Function* entry, const char* name)
    {
        // Resolves only into an empty slot. A failed lookup stays null and is retried on the next
        // call.
        if (module && !*entry)
            *entry = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
        return *entry;
    }
};

SKDwmRecord& DwmRecord()
{
    // Allocated and never deleted, so the record and its library handle outlive static
    // destruction.
    static SKDwmRecord* record = new SKDwmRecord;  // kept for the process, as its library is
    return *record;
}

template <class Function> Function UserFunction(const char* name)
{
    // user32 is only looked up, not loaded, and the name is resolved again on every call without
    // caching.
    HMODULE user = ::GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user, name))) : nullptr;
}

}  // namespace

BOOL CSKWinDwmWrapper::IsCompositionEnabled()
{
    SKDwmRecord& record = DwmRecord();
    // Starts as FALSE, so an unbound function answers FALSE.
    BOOL enabled = FALSE;
    auto function = record.Bind(&record.isCompositionEnabled, "DwmIsCompositionEnabled");
    // A failed HRESULT counts as composition off, whatever the out value holds.
    if (!function || function(&enabled) < 0)
        return FALSE;
    return enabled;
}

HRESULT CSKWinDwmWrapper::DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    SKDwmRecord& record = DwmRecord();
    auto function = record.Bind(&record.defWindowProc, "DwmDefWindowProc");
    // Returns E_FAIL when unbound, and *result is then not written.
    return function ? function(window, message, wParam, lParam, result) : E_FAIL;
}

HRESULT CSKWinDwmWrapper::ExtendFrameIntoClientArea(HWND window, int left, int top, int right, int bottom)
{
    SKDwmRecord& record = DwmRecord();
    auto function = record.Bind(&record.extendFrameIntoClientArea, "DwmExtendFrameIntoClientArea");
    if (!function)
        return E_FAIL;
    // MARGINS orders its fields left, right, top, bottom, so the parameters are reordered. For
    // example, (window, 1, 2, 3, 4) passes {1, 3, 2, 4}.
    const MARGINS margins{left, right, top, bottom};
    return function(window, &margins);
}

BOOL SKLogicalToPhysicalPoint(HWND window, POINT* point)
{
    auto function = UserFunction<BOOL(WINAPI*)(HWND, POINT*)>("LogicalToPhysicalPoint");
    // Returns FALSE where the function is absent, leaving the point unchanged.
    return function ? function(window, point) : FALSE;
}

BOOL SKSetProcessDPIAware()
{
    auto function = UserFunction<BOOL(WINAPI*)()>("SetProcessDPIAware");
    // Returns FALSE where the system has no such function, and the process's DPI setting is then
    // not changed.
    return function ? function() : FALSE;
}
