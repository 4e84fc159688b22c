// Shell file operations.
#pragma once

#include "win/path.h"
#include "win/types.h"

#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004

#define FOF_MULTIDESTFILES 0x0001
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400
#define FOF_NORECURSION 0x1000

typedef WORD FILEOP_FLAGS;

struct SHFILEOPSTRUCTW {
    HWND hwnd;
    UINT wFunc;
    LPCWSTR pFrom;  // one or more paths, each null-terminated, the list ended by a second null
    LPCWSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCWSTR lpszProgressTitle;
};
typedef SHFILEOPSTRUCTW* LPSHFILEOPSTRUCTW;

// FO_DELETE only: removes each file or folder of pFrom, a folder with
// everything below it. Symbolic links are removed, never followed. There is no
// recycle bin here, so FOF_ALLOWUNDO deletes outright; no confirmation or
// progress is ever shown. Returns 0 when every path was removed; otherwise the
// Windows error of the first failure (ERROR_FILE_NOT_FOUND for a path that
// does not exist, ERROR_INVALID_PARAMETER for a missing or empty list or a
// relative path, ERROR_INVALID_FUNCTION for another operation), with the
// remaining paths still tried and fAnyOperationsAborted left FALSE.
PLATFORM_API int SHFileOperationW(LPSHFILEOPSTRUCTW operation);

// ShellExecuteW's failures (results of 32 or less).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

extern "C" {

// Opens a document, folder or address with the desktop's handler: the
// program "xdg-open" (tessel/shell.h) is started with the argument vector
// {program, target}, without a shell, and not waited for, so that no text
// in the target can run a command. The target is file unchanged when it
// begins with an address scheme ("http:", "mailto:"; two or more characters
// before the colon), else the native form of the path (win/path.h), under
// directory when it is relative and a directory is given. Only the verb
// "open" (or none) is offered, without parameters. Returns a value above 32
// when the program started; otherwise SE_ERR_NOASSOC (another verb, or
// parameters), SE_ERR_FNF (no file, or no opener program), SE_ERR_ACCESSDENIED
// or SE_ERR_OOM, with the last error set. The window and show command are
// not used.
PLATFORM_API HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                     INT show);

}  // extern "C"
