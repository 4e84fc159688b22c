// The clipboard (user, "USER32.DLL"), inside the process only: one set of
// formats shared by the process's threads, opened by one window (or task)
// at a time.
#pragma once

#include "win/window.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_DIB 8           // a global block holding a BITMAPINFO and the bits
#define CF_UNICODETEXT 13  // a global block holding WCHAR text and a terminator

extern "C" {

// A number from 0xC000 to 0xFFFF, shared with RegisterWindowMessageW.
PLATFORM_API UINT RegisterClipboardFormatW(LPCWSTR name);
// Fails with ERROR_ACCESS_DENIED while another window or thread has it open.
PLATFORM_API BOOL OpenClipboard(HWND owner);
PLATFORM_API BOOL CloseClipboard();
// Frees what the clipboard holds; the opener becomes its owner.
PLATFORM_API BOOL EmptyClipboard();
// The global block becomes the clipboard's (freed when the clipboard is
// emptied or the format set again); the block, or null when the clipboard
// is not open (ERROR_CLIPBOARD_NOT_OPEN).
PLATFORM_API HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's block of the format, which stays the clipboard's; null
// when the clipboard is not open or holds no such data.
PLATFORM_API HANDLE GetClipboardData(UINT format);
PLATFORM_API BOOL IsClipboardFormatAvailable(UINT format);
PLATFORM_API HWND GetClipboardOwner();

}  // extern "C"
