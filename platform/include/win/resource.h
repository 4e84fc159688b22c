// Resources of modules (kernel, "KERNEL32.DLL") and the loaders that read
// them (user, "USER32.DLL": strings, bitmaps, icons, cursors).
//
// Every module the build makes may carry a resource container (compiled by
// tools/rescomp from the module's resources/resources.txt and registered
// with the module's record); a container file alone, opened with
// LoadLibraryExW, is a data module: it has resources and no procedures.
// Types and names are numbers (MAKEINTRESOURCEW) or texts matched without
// case. The data keep the original's byte layout: text inside templates,
// string blocks and menus is UTF-16LE in 16-bit units, to be read through
// WORD pointers (WCHAR is 4 bytes here).
//
// Languages: FindResourceExW takes the exact language, then its primary
// language (1025 finds what is stored under 1); FindResourceW tries the
// neutral language, the user's UI language, its primary language, 1033, then
// any. Every read is bounded by the resource's size.
#pragma once

#include "win/icon.h"
#include "win/input.h"
#include "win/locale.h"
#include "win/window.h"

struct HRSRC__;
typedef HRSRC__* HRSRC;

#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_HTML MAKEINTRESOURCEW(23)

#define LANG_NEUTRAL 0x00
#define LANG_ARABIC 0x01
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#define MAKELANGID(primary, sub) ((((WORD)(sub)) << 10) | (WORD)(primary))

typedef BOOL(CALLBACK* ENUMRESTYPEPROCW)(HMODULE module, LPWSTR type, LONG_PTR lParam);
typedef BOOL(CALLBACK* ENUMRESNAMEPROCW)(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR lParam);
typedef BOOL(CALLBACK* ENUMRESLANGPROCW)(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR lParam);

// LoadImageW
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_LOADFROMFILE 0x00000010u
// Colours of the colour table (and of the pixels of deeper images) that are
// the greys 128, 192 and 223 become COLOR_3DSHADOW, COLOR_3DFACE and
// COLOR_3DLIGHT.
#define LR_LOADMAP3DCOLORS 0x00001000u
#define LR_CREATEDIBSECTION 0x00002000u
#define LR_SHARED 0x00008000u

// The system's icons (LoadIconW with a null module), drawn by the layer.
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK

extern "C" {

// Kernel. A null module is the program. Misses fail with
// ERROR_RESOURCE_DATA_NOT_FOUND (no resources at all),
// ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND or
// ERROR_RESOURCE_LANG_NOT_FOUND. Language 0 (neutral) takes FindResourceW's
// order.
PLATFORM_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
PLATFORM_API HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
// The data stay valid while the module is loaded; LockResource gives their
// address and FreeResource does nothing (FALSE).
PLATFORM_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
PLATFORM_API LPVOID LockResource(HGLOBAL data);
PLATFORM_API DWORD SizeofResource(HMODULE module, HRSRC resource);
PLATFORM_API BOOL FreeResource(HGLOBAL data);
// Each type, name or language once, in the container's order, until the
// callback answers FALSE (the call then fails with no error set).
PLATFORM_API BOOL EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW callback, LONG_PTR lParam);
PLATFORM_API BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback, LONG_PTR lParam);
PLATFORM_API BOOL EnumResourceLanguagesW(HMODULE module, LPCWSTR type, LPCWSTR name, ENUMRESLANGPROCW callback,
                                         LONG_PTR lParam);

// User. The string id's text (block id / 16 + 1, entry id % 16) converted
// into buffer: at most size - 1 characters and a terminator; the characters
// copied, 0 for a missing or empty string. Size 0 stores into *buffer (read
// as a const WCHAR**) the address of a text the layer keeps and returns its
// length.
PLATFORM_API int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);
// A bitmap (a new DIB section with LR_CREATEDIBSECTION, else a bitmap of
// the screen's format), icon or cursor from a module's resources or, with
// LR_LOADFROMFILE and a null instance, from a .bmp, .ico or .cur file; a
// null instance without LR_LOADFROMFILE names the system's icons and
// cursors. Width and height 0 take the image's own size (the system's icon
// size with LR_DEFAULTSIZE). Data shorter than their headers say are
// refused (ERROR_INVALID_DATA).
PLATFORM_API HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
PLATFORM_API HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// The icon at the system's icon size; the system's icons are shared.
PLATFORM_API HICON LoadIconW(HINSTANCE instance, LPCWSTR name);

}  // extern "C"
