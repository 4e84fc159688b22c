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
