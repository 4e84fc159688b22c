// A theme library for the toolkit's tests: it stands in for the absent
// "UXTHEME.DLL" and "dwmapi.dll" (tessel/modulefault.h's ModuleStandIn),
// exports a few of their functions, reports version 5.82, logs its calls
// and answers what the test set. Built twice (SkinTestTheme and
// SkinTestThemeNext, generation 2), so that a test can swap one module for
// another.
#include <algorithm>
#include <mutex>
#include <string>

#include "win/commctrl.h"
#include "win/dwmapi.h"
#include "win/uxtheme.h"
#include "win/wtext.h"

#ifndef SKIN_TEST_THEME_GENERATION
// Generation 1 unless the build defines another; it scales both the handles OpenThemeData returns
// and the colour GetThemeSysColor answers, so a test can tell which of the two builds answered.
#define SKIN_TEST_THEME_GENERATION 1
#endif

#define SKIN_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The one state every export shares, each field read or written under lock; opened counts
// OpenThemeData calls and only grows, since CloseThemeData leaves it alone.
struct State {
    std::mutex lock;
    std::wstring log;  // "call;call;…"
    BOOL active = TRUE;
    std::wstring file = L"C:\\Windows\\Resources\\Themes\\Luna\\Luna.msstyles";
    std::wstring color = L"NormalColor";
    std::wstring size = L"NormalSize";
    int opened = 0;
};

// A function-local static, built on the first call from any export.
State& Theme()
{
    static State state;
    return state;
}

// Takes the lock itself, so a caller must build the text first and must not already hold the lock.
void Log(const std::wstring& call)
{
    std::lock_guard<std::mutex> guard(Theme().lock);
    Theme().log += call + L";";
}

std::wstring Number(uintptr_t value)
{
    return std::to_wstring(value);
}

// Copies at most size - 1 characters and then writes the terminator, which std::wstring::copy does
// not add; a null buffer or a size of zero or less writes nothing. Example: "NormalSize" into a
// size of 5 gives "Norm".
void Copy(const std::wstring& text, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    size_t n = std::min(text.size(), size_t(size - 1));
    text.copy(buffer, n);
    buffer[n] = 0;
}

}  // namespace

// The test's side.
SKIN_TEST_EXPORT int SkinTestThemeGeneration()
{
    return SKIN_TEST_THEME_GENERATION;
}

// The calls since the last take, "name args;" each, into buffer (cut to size).
SKIN_TEST_EXPORT void SkinTestThemeTakeLog(LPWSTR buffer, int size)
{
    // Copy and clear happen under one lock, so a call logged by another thread falls wholly into
    // this take or the next; text cut off by the size is still cleared.
    std::lock_guard<std::mutex> guard(Theme().lock);
    Copy(Theme().log, buffer, size);
    Theme().log.clear();
}

SKIN_TEST_EXPORT void SkinTestThemeSetActive(BOOL active)
{
    std::lock_guard<std::mutex> guard(Theme().lock);
    Theme().active = active;
}

SKIN_TEST_EXPORT void SkinTestThemeSetName(LPCWSTR file, LPCWSTR color, LPCWSTR size)
{
    std::lock_guard<std::mutex> guard(Theme().lock);
    Theme().file = file;
    Theme().color = color;
    Theme().size = size;
}

// The theme library's functions.
SKIN_TEST_EXPORT HRESULT DllGetVersion(DLLVERSIONINFO* info)
{
    // Only the exact DLLVERSIONINFO size is accepted; a caller that passes the larger
    // DLLVERSIONINFO2 size gets E_INVALIDARG.
    if (!info || info->cbSize != sizeof(DLLVERSIONINFO))
        return E_INVALIDARG;
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 82;
    info->dwBuildNumber = 0;
    info->dwPlatformID = DLLVER_PLATFORM_NT;
    return S_OK;
}

SKIN_TEST_EXPORT HTHEME OpenThemeData(HWND, LPCWSTR classList)
{
    int number = 0;
    {
        std::lock_guard<std::mutex> guard(Theme().lock);
        // Pre-incremented under the lock, so the first handle has number 1 and no handle is null;
        // the lock is released before Log, which takes it again.
        number = ++Theme().opened;
    }
    // Example: generation 2, third open, gives 0x2000 + 3 = 0x2003, which the log shows in decimal
    // as 8195.
    auto theme = reinterpret_cast<HTHEME>(uintptr_t(SKIN_TEST_THEME_GENERATION * 0x1000 + number));
    Log(L"OpenThemeData " + std::wstring(classList ? classList : L"") + L" " + Number(uintptr_t(theme)));
    return theme;
}

SKIN_TEST_EXPORT HRESULT CloseThemeData(HTHEME theme)
{
    Log(L"CloseThemeData " + Number(uintptr_t(theme)));
    return S_OK;
}

SKIN_TEST_EXPORT BOOL IsThemeActive()
{
    std::lock_guard<std::mutex> guard(Theme().lock);
    return Theme().active;
}

SKIN_TEST_EXPORT BOOL IsAppThemed()
{
    return TRUE;
}

SKIN_TEST_EXPORT HRESULT GetCurrentThemeName(LPWSTR file, int fileSize, LPWSTR color, int colorSize, LPWSTR size,
                                             int sizeSize)
{
    std::lock_guard<std::mutex> guard(Theme().lock);
    Copy(Theme().file, file, fileSize);
    Copy(Theme().color, color, colorSize);
    Copy(Theme().size, size, sizeSize);
    return S_OK;
}

SKIN_TEST_EXPORT COLORREF GetThemeSysColor(HTHEME theme, int index)
{
    Log(L"GetThemeSysColor " + Number(uintptr_t(theme)) + L" " + Number(index));
    // Generation 1 answers 0x010203 and generation 2 answers 0x020406, whatever the handle or
    // index.
    return 0x010203 * SKIN_TEST_THEME_GENERATION;
}

SKIN_TEST_EXPORT HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color)
{
    Log(L"GetThemeColor " + Number(uintptr_t(theme)) + L" " + Number(part) + L" " + Number(state) + L" " +
        Number(property));
    *color = 0x00A0B0C0;
    return S_OK;
}

SKIN_TEST_EXPORT HRESULT DrawThemeBackground(HTHEME theme, HDC, int part, int state, LPCRECT, LPCRECT)
{
    Log(L"DrawThemeBackground " + Number(uintptr_t(theme)) + L" " + Number(part) + L" " + Number(state));
    return S_OK;
}

// The composition library's functions.
SKIN_TEST_EXPORT HRESULT DwmIsCompositionEnabled(BOOL* enabled)
{
    *enabled = TRUE;
    return S_OK;
}

SKIN_TEST_EXPORT HRESULT DwmExtendFrameIntoClientArea(HWND, const MARGINS* margins)
{
    // Margins are logged in the order left, right, top, bottom.
    Log(L"DwmExtendFrameIntoClientArea " + Number(margins->cxLeftWidth) + L" " + Number(margins->cxRightWidth) + L" " +
        Number(margins->cyTopHeight) + L" " + Number(margins->cyBottomHeight));
    return S_OK;
}

SKIN_TEST_EXPORT HRESULT DwmDefWindowProc(HWND, UINT message, WPARAM, LPARAM, LRESULT* result)
{
    *result = message + 1;
    return S_OK;
}
