// The visual-styles library ("UXTHEME.DLL") without linking to it: each
// function is bound by name on first need into a table of entry points, and
// answers a fixed default when the library or the function is missing (as
// here, where the library is absent) or the call throws. A wrapper may get
// a private table, into which the skin puts its own functions. Beside it:
// the composition functions of "dwmapi.dll" and two DPI functions of user.
#pragma once

#include "win/uxtheme.h"

// The cached entry points, in the order of the wrapper's functions below;
// then the theme library's handle and the common controls' version
// (major << 16 | minor).
struct CSKWinThemeFunctions {
    static constexpr int kEntries = 52;
    void* entries[kEntries];
    HMODULE module;
    DWORD commonControlsVersion;

    // Clears the entries, reads the version and loads the library (the
    // reference is kept for the process).
    void Initialize();
};

// The entries of the table.
enum SKThemeEntry {
    kSKDrawThemeBackground = 0,
    kSKCloseThemeData = 1,
    kSKSetWindowTheme = 2,
    kSKSetThemeAppProperties = 3,
    kSKOpenThemeData = 4,
    kSKIsThemePartDefined = 5,
    kSKIsThemeDialogTextureEnabled = 6,
    kSKIsThemeBackgroundPartiallyTransparent = 7,
    kSKIsThemeActive = 8,
    kSKIsAppThemed = 9,
    kSKHitTestThemeBackground = 10,
    kSKGetWindowTheme = 11,
    kSKGetThemeSysString = 12,
    kSKGetThemeTextMetrics = 13,
    kSKGetThemeTextExtent = 14,
    kSKGetThemeSysSize = 15,
    kSKGetThemeSysInt = 16,
    kSKGetThemeSysFont = 17,
    kSKGetThemeSysColorBrush = 18,
    kSKGetThemeSysColor = 19,
    kSKGetThemeSysBool = 20,
    kSKGetThemeString = 21,
    kSKGetThemeRect = 22,
    kSKGetThemePropertyOrigin = 23,
    kSKGetThemePosition = 24,
    kSKGetThemePartSize = 25,
    kSKGetThemeMetric = 26,
    kSKGetThemeMargins = 27,
    kSKGetThemeIntList = 28,
    kSKGetThemeInt = 29,
    kSKGetThemeFont = 30,
    kSKGetThemeFilename = 31,
    kSKGetThemeEnumValue = 32,
    kSKGetThemeDocumentationProperty = 33,
    kSKGetThemeColor = 34,
    kSKGetThemeBool = 35,
    kSKGetThemeBackgroundRegion = 36,
    kSKGetThemeBackgroundExtent = 37,
    kSKGetThemeBackgroundContentRect = 38,
    // 39 is not used.
    kSKGetCurrentThemeName = 40,
    kSKEnableTheming = 41,
    kSKEnableThemeDialogTexture = 42,
    kSKDrawThemeText = 43,
    kSKDrawThemeParentBackground = 44,
    kSKDrawThemeIcon = 45,
    kSKDrawThemeEdge = 46,
    kSKDrawThemeBackgroundEx = 47,
    kSKGetThemeAppProperties = 48,
    kSKBeginBufferedPaint = 49,
    kSKEndBufferedPaint = 50,
    kSKDrawThemeTextEx = 51,
};

// The module handle the skin's GetModuleHandleA answers for the theme
// library while it stands in for it.
inline HMODULE const kSKThemePseudoModule = reinterpret_cast<HMODULE>(uintptr_t(0x21FFFF1));

class CSKWinThemeWrapper {
public:
    // selector: which of the two shared tables to use without a private one
    // (the toolkit's wrappers all use TRUE).
    explicit CSKWinThemeWrapper(BOOL selector = TRUE);
    // Closes the theme data and frees the private table.
    virtual ~CSKWinThemeWrapper();
    CSKWinThemeWrapper(const CSKWinThemeWrapper&) = delete;
    CSKWinThemeWrapper& operator=(const CSKWinThemeWrapper&) = delete;

    // The private table, else the shared table of the selector.
    CSKWinThemeFunctions* GetFunctionTable();
    // A new private table in place of the old one.
    void CreatePrivateTable();
    // Stores a function into an entry of the table in use; that table.
    CSKWinThemeFunctions* SetFunction(int entry, void* function);
    // With the selector set: when the loaded theme library's handle differs
    // from the table's, takes it and clears every entry.
    void RefreshModule();
    BOOL IsThemeDataOpen() const { return m_hTheme != nullptr; }
    // The theme is active, and the library is the skin's or the common
    // controls are newer than 5.
    BOOL IsAppThemeReady();
    HTHEME GetThemeHandle() const { return m_hTheme; }

    // The library's functions; those of a theme take the wrapper's handle.
    HRESULT DrawThemeBackground(HDC dc, int part, int state, LPCRECT rect, LPCRECT clip);
    void CloseThemeData();
    HRESULT SetWindowTheme(HWND window, LPCWSTR subAppName, LPCWSTR subIdList);
    void SetThemeAppProperties(DWORD flags);
    // Keeps the handle (null when unavailable); the previous one is closed first.
    void OpenThemeData(HWND window, LPCWSTR classList);
    BOOL IsThemePartDefined(int part, int state);
    BOOL IsThemeDialogTextureEnabled(HWND window);
    BOOL IsThemeBackgroundPartiallyTransparent(int part, int state);
    BOOL IsThemeActive();
    // FALSE while no theme data is open.
    BOOL IsAppThemed();
    HRESULT HitTestThemeBackground(HDC dc, int part, int state, DWORD options, LPCRECT rect, HRGN region, POINT point,
                                   WORD* hitTestCode);
    HTHEME GetWindowTheme(HWND window);
    HRESULT GetThemeSysString(int stringId, LPWSTR buffer, int size);
    HRESULT GetThemeTextMetrics(HDC dc, int part, int state, TEXTMETRICW* metrics);
    HRESULT GetThemeTextExtent(HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags, LPCRECT bounds,
                               LPRECT extent);
    int GetThemeSysSize(int sizeId);
    HRESULT GetThemeSysInt(int intId, int* value);
    HRESULT GetThemeSysFont(int fontId, LOGFONTW* font);
    HBRUSH GetThemeSysColorBrush(int colorId);
    COLORREF GetThemeSysColor(int colorId);
    BOOL GetThemeSysBool(int boolId);
    HRESULT GetThemeString(int part, int state, int property, LPWSTR buffer, int size);
    HRESULT GetThemeRect(int part, int state, int property, LPRECT rect);
    HRESULT GetThemePropertyOrigin(int part, int state, int property, PROPERTYORIGIN* origin);
    HRESULT GetThemePosition(int part, int state, int property, POINT* point);
    HRESULT GetThemePartSize(HDC dc, int part, int state, LPCRECT rect, THEMESIZE kind, SIZE* size);
    HRESULT GetThemeMetric(HDC dc, int part, int state, int property, int* value);
    HRESULT GetThemeMargins(HDC dc, int part, int state, int property, LPCRECT rect, MARGINS* margins);
    HRESULT GetThemeIntList(int part, int state, int property, INTLIST* list);
    HRESULT GetThemeInt(int part, int state, int property, int* value);
    HRESULT GetThemeFont(HDC dc, int part, int state, int property, LOGFONTW* font);
    HRESULT GetThemeFilename(int part, int state, int property, LPWSTR buffer, int size);
    HRESULT GetThemeEnumValue(int part, int state, int property, int* value);
    HRESULT GetThemeDocumentationProperty(LPCWSTR themeName, LPCWSTR propertyName, LPWSTR value, int size);
    HRESULT GetThemeColor(int part, int state, int property, COLORREF* color);
    HRESULT GetThemeBool(int part, int state, int property, BOOL* value);
    HRESULT GetThemeBackgroundRegion(HDC dc, int part, int state, LPCRECT rect, HRGN* region);
    HRESULT GetThemeBackgroundExtent(HDC dc, int part, int state, LPCRECT content, LPRECT extent);
    HRESULT GetThemeBackgroundContentRect(HDC dc, int part, int state, LPCRECT bounds, LPRECT content);
    HRESULT GetCurrentThemeName(LPWSTR file, int fileSize, LPWSTR color, int colorSize, LPWSTR size, int sizeSize);
    HRESULT EnableTheming(BOOL enable);
    HRESULT EnableThemeDialogTexture(HWND window, DWORD flags);
    HRESULT DrawThemeText(HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags, DWORD flags2,
                          LPCRECT rect);
    HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect);
    HRESULT DrawThemeIcon(HDC dc, int part, int state, LPCRECT rect, HIMAGELIST images, int image);
    HRESULT DrawThemeEdge(HDC dc, int part, int state, LPCRECT rect, UINT edge, UINT flags, LPRECT content);
    HRESULT DrawThemeBackgroundEx(HDC dc, int part, int state, LPCRECT rect, const DTBGOPTS* options);
    DWORD GetThemeAppProperties();
    HPAINTBUFFER BeginBufferedPaint(HDC target, const RECT* rect, BP_BUFFERFORMAT format, BP_PAINTPARAMS* params,
                                    HDC* dc);
    void EndBufferedPaint(HPAINTBUFFER buffer, BOOL updateTarget);
    HRESULT DrawThemeTextEx(HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags, LPRECT rect,
                            const DTTOPTS* options);

private:
    // Binds the entry (when the table has a module) and calls it as
    // Function; the fallback when it is missing or throws.
    template <class Function, class Result, class... Arguments>
    Result Call(int entry, Result fallback, Arguments... arguments);
    template <class Function, class... Arguments> void CallVoid(int entry, Arguments... arguments);
    void* Bind(int entry);

    HTHEME m_hTheme = nullptr;
    BOOL m_selector;
    CSKWinThemeFunctions* m_privateTable = nullptr;
};

// The composition functions, bound from "dwmapi.dll" (loaded on first use
// for the process); E_FAIL or FALSE without them.
class CSKWinDwmWrapper {
public:
    static BOOL IsCompositionEnabled();
    static HRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The margins go in the library's order: left, right, top, bottom.
    static HRESULT ExtendFrameIntoClientArea(HWND window, int left, int top, int right, int bottom);
};

// User's DPI functions, looked up at each call; FALSE without them.
BOOL SKLogicalToPhysicalPoint(HWND window, POINT* point);
BOOL SKSetProcessDPIAware();
