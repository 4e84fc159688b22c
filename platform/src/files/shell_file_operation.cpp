// The shell's file operation: its recursive delete.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>

#include "posix/edge.h"
#include "win/error.h"
#include "win/shellapi.h"

namespace tessel::platform {
namespace {

// Removes path (not following a link at its end) and, for a folder, all it
// holds. Returns ERROR_SUCCESS or the error of the first entry that stayed;
// the rest of the tree is still removed as far as it can be.
DWORD RemoveTree(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return ErrorFromErrno(errno, path);
    if (!S_ISDIR(st.st_mode))
        return unlink(path.c_str()) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno, path);

    DWORD first = ERROR_SUCCESS;
    if (DIR* folder = opendir(path.c_str())) {
        while (dirent* entry = readdir(folder)) {
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
                continue;
            DWORD error = RemoveTree(path + "/" + entry->d_name);
            if (first == ERROR_SUCCESS)
                first = error;
        }
        closedir(folder);
    } else {
        first = ErrorFromErrno(errno, path);
    }
    if (rmdir(path.c_str()) != 0 && first == ERROR_SUCCESS)
        first = ErrorFromErrno(errno, path);
    return first;
}

}  // namespace
}  // namespace tessel::platform

using namespace tessel::platform;

int SHFileOperationW(LPSHFILEOPSTRUCTW operation)
{
    if (!operation)
        return ERROR_INVALID_PARAMETER;
    operation->fAnyOperationsAborted = FALSE;
    if (operation->wFunc != FO_DELETE)
        return ERROR_INVALID_FUNCTION;
    if (!operation->pFrom || !operation->pFrom[0])
        return ERROR_INVALID_PARAMETER;

    DWORD first = ERROR_SUCCESS;
    for (LPCWSTR source = operation->pFrom; *source; source += wcslen(source) + 1) {
        std::string native = NativePathUtf8(source);
        while (native.size() > 1 && native.back() == '/')
            native.pop_back();
        DWORD error =
            native.empty() || native[0] != '/' || native == "/" ? ERROR_INVALID_PARAMETER : RemoveTree(native);
        if (first == ERROR_SUCCESS)
            first = error;
    }
    return static_cast<int>(first);
}
