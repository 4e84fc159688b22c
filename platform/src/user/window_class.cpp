// Window classes: registering them and the values kept with them.
#include <algorithm>
#include <cwchar>
#include <type_traits>

#include "win/codepage.h"
#include "win/error.h"
#include "window_internal.h"
#include "window_manager.h"

namespace tessel::platform::user {

// Defined with the window manager's tables; returns the shared class list, which Register scans
// and appends to while holding WmLock.
std::vector<std::shared_ptr<WindowClass>>& ClassList();

namespace {

// Every RegisterClass entry point ends here: it validates the structure, rejects duplicates, then
// appends a new WindowClass and returns its atom, or returns 0 with the last error set. The ansi
// flag records the procedure so IsAnsiProcedure reports it.
ATOM Register(const WNDCLASSEXW& wc, bool ansi)
{
    // A class needs a name, given as text or as an integer atom, and a procedure, and each
    // extra-byte count must lie in 0..40000.
    if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > 40000 ||
        wc.cbWndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The duplicate scan and the push_back happen under one lock hold, so two threads cannot both
    // register the same class.
    WmGuard guard(WmLock());
    for (const auto& cls : ClassList()) {
        // An integer name compares by atom and a text name compares without case, so registering
        // "button" after "Button" in the same module fails.
        bool same = IS_INTRESOURCE(wc.lpszClassName)
                        ? cls->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(wc.lpszClassName))
                        : _wcsicmp(cls->name.c_str(), wc.lpszClassName) == 0;
        // A match is a duplicate only in the same module or when either class is global, so two
        // modules may each register the same name without CS_GLOBALCLASS.
        if (same && (cls->instance == wc.hInstance || ((cls->style | wc.style) & CS_GLOBALCLASS))) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = IS_INTRESOURCE(wc.lpszClassName) ? std::wstring() : std::wstring(wc.lpszClassName);
    // An integer name becomes the atom and leaves name empty. A text name gets its atom from
    // AddAtom, so equal names registered by different modules share one atom.
    cls->atom =
        cls->name.empty() ? static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(wc.lpszClassName)) : AddAtom(cls->name);
    cls->instance = wc.hInstance;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->windowExtra = wc.cbWndExtra;
    // Class extra bytes start zeroed, and their count is what GCL_CBCLSEXTRA later reports.
    cls->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    cls->icon = wc.hIcon;
    cls->smallIcon = wc.hIconSm;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    cls->menuName = reinterpret_cast<LONG_PTR>(wc.lpszMenuName);
    if (ansi)
        MarkAnsiProcedure(wc.lpfnWndProc);
    ClassList().push_back(cls);
    return cls->atom;
}

// Widens a WNDCLASSW to the extended form with cbSize filled in and no small icon, so the plain
// entry points can share Register.
WNDCLASSEXW Extended(const WNDCLASSW& wc)
{
    return WNDCLASSEXW{sizeof(WNDCLASSEXW), wc.style,        wc.lpfnWndProc,   wc.cbClsExtra,
                       wc.cbWndExtra,       wc.hInstance,    wc.hIcon,         wc.hCursor,
                       wc.hbrBackground,    wc.lpszMenuName, wc.lpszClassName, nullptr};
}

}  // namespace

}  // namespace tessel::platform::user

using namespace tessel::platform;
using namespace tessel::platform::user;

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Register(Extended(*windowClass), false);
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The NameArgs keep the converted text alive until Register has copied the class name into its
    // own string; integer names pass through unchanged.
    NameArg name(windowClass->lpszClassName);
    NameArg menu(windowClass->lpszMenuName);
    WNDCLASSW wide{windowClass->style,
                   windowClass->lpfnWndProc,
                   windowClass->cbClsExtra,
                   windowClass->cbWndExtra,
                   windowClass->hInstance,
                   windowClass->hIcon,
                   windowClass->hCursor,
                   windowClass->hbrBackground,
                   windowClass->lpszMenuName ? menu.value : nullptr,
                   name.value};
    return Register(Extended(wide), true);
}

// Unlike the plain form, this form requires the caller's cbSize to match exactly.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Register(*windowClass, false);
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW windowClass)
{
    // The caller must set cbSize; the rest of the structure is output.
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WmGuard guard(WmLock());
    // The lookup takes the given module's class first, then a global class, then any class with
    // that name.
    std::shared_ptr<WindowClass> cls = FindClassLocked(className, instance);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = WNDCLASSEXW{sizeof(WNDCLASSEXW), cls->style,
                               cls->proc,           static_cast<int>(cls->extra.size()),
                               cls->windowExtra,    cls->instance,
                               cls->icon,           cls->cursor,
                               cls->background,     reinterpret_cast<LPCWSTR>(cls->menuName),
                               className,           cls->smallIcon};
    // The atom, which is never 0 for a registered class, is the success value; the lpszClassName
    // written back is the caller's own pointer, not the stored name.
    return cls->atom;
}

ULONG_PTR GetClassLongPtrW(HWND handle, int index)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return 0;
    const WindowClass& cls = *window->cls;
    switch (index) {
    case GCLP_MENUNAME:
        return static_cast<ULONG_PTR>(cls.menuName);
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(cls.background);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(cls.cursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(cls.icon);
    case GCLP_HMODULE:
        return reinterpret_cast<ULONG_PTR>(cls.instance);
    case GCL_CBWNDEXTRA:
        return static_cast<ULONG_PTR>(cls.windowExtra);
    case GCL_CBCLSEXTRA:
        return cls.extra.size();
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(cls.proc);
    case GCL_STYLE:
        return cls.style;
    case GCW_ATOM:
        return cls.atom;
    case GCLP_HICONSM:
        return reinterpret_cast<ULONG_PTR>(cls.smallIcon);
    default:
        // Any index not listed above is a byte offset into the class extra bytes, read as a
        // LONG_PTR.
        return static_cast<ULONG_PTR>(ReadExtra(cls.extra, index, sizeof(LONG_PTR)));
    }
}

ULONG_PTR SetClassLongPtrW(HWND handle, int index, LONG_PTR value)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return 0;
    // The last error is cleared first so the caller can tell a previous value of 0 from a failure,
    // which sets an error.
    SetLastError(ERROR_SUCCESS);
    WindowClass& cls = *window->cls;
    // Stores value with the cast the field's type needs and returns the old value widened to
    // ULONG_PTR: handles and the procedure go through reinterpret_cast, and integer fields go
    // through static_cast.
    auto swap = [&](auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        Field previous = field;
        if constexpr (std::is_pointer_v<Field>)
            field = reinterpret_cast<Field>(value);
        else
            field = static_cast<Field>(value);
        if constexpr (std::is_pointer_v<Field>)
            return reinterpret_cast<ULONG_PTR>(previous);
        else
            return static_cast<ULONG_PTR>(previous);
    };
    switch (index) {
    case GCLP_HBRBACKGROUND:
        return swap(cls.background);
    case GCLP_HCURSOR:
        return swap(cls.cursor);
    case GCLP_HICON:
        return swap(cls.icon);
    case GCLP_HICONSM:
        return swap(cls.smallIcon);
    case GCLP_WNDPROC:
        // A null procedure is refused, and the class keeps its old procedure.
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return swap(cls.proc);
    case GCL_STYLE:
        return swap(cls.style);
    case GCLP_MENUNAME:
        return swap(cls.menuName);
    // Any index not listed above is a byte offset into the class extra bytes, and the LONG_PTR
    // stored there before is returned.
    default: {
        LONG_PTR previous = 0;
        WriteExtra(cls.extra, index, sizeof(LONG_PTR), value, &previous);
        return static_cast<ULONG_PTR>(previous);
    }
    }
}

int GetClassNameW(HWND handle, LPWSTR className, int count)
{
    // The name is copied out while the lock is held, and the caller's buffer is written only after
    // the lock is released.
    std::wstring name;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return 0;
        name = window->cls->name;
        // A class registered by integer atom has no text name, so it is reported as '#' followed
        // by the decimal atom; for example, atom 49152 gives #49152.
        if (name.empty())
            name = L"#" + std::to_wstring(window->cls->atom);
    }
    if (!className || count <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // At most count - 1 characters are copied to leave room for the terminator: with count 5 and a
    // six-letter name, four characters are copied and 4 is returned.
    size_t copied = std::min(name.size(), static_cast<size_t>(count - 1));
    std::wmemcpy(className, name.data(), copied);
    className[copied] = L'\0';
    return static_cast<int>(copied);
}
