// Special folders, temp files, the current folder and full path names.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <vector>

#include "files/path_text.h"
#include "posix/edge.h"
#include "win/error.h"
#include "win/file.h"
#include "win/path.h"
#include "win/wtext.h"

namespace tessel::platform {

namespace {

// stat follows symbolic links, and any failure, including a missing path, counts as not a
// directory.
bool IsDirectory(const std::string& native)
{
    struct stat st;
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

DWORD StoreText(const std::wstring& text, LPWSTR buffer, DWORD size)
{
    // When text is "abc" (3 units) and size is 4, the four units with the null are copied and 3 is
    // returned; when size is 3, or buffer is null, 4 is returned and nothing is written.
    if (!buffer || text.size() >= size)
        return static_cast<DWORD>(text.size() + 1);
    wmemcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

}  // namespace tessel::platform

using namespace tessel::platform;

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path)
{
    if (!path)
        return E_INVALIDARG;
    // The buffer is emptied first, so every failure after this point leaves an empty string.
    path[0] = L'\0';
    // The low byte picks the folder and the higher bits carry flags such as CSIDL_FLAG_CREATE; all
    // three accepted folders resolve to the same DataHomeFolder.
    int which = folder & 0xFF;
    if (which != CSIDL_APPDATA && which != CSIDL_LOCAL_APPDATA && which != CSIDL_COMMON_APPDATA)
        return E_INVALIDARG;
    std::wstring data = DataHomeFolder();
    // Refusing sizes of MAX_PATH or more means the copy at the end, null included, takes at most
    // MAX_PATH units of path.
    if (data.empty() || data.size() >= MAX_PATH)
        return E_FAIL;
    std::string native = WideToUtf8(data);
    if (!IsDirectory(native)) {
        if (!(folder & CSIDL_FLAG_CREATE))
            return E_FAIL;
        DWORD error = CreateFolderLevels(native, 0777);
        if (error != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(error);
    }
    wmemcpy(path, data.c_str(), data.size() + 1);
    return S_OK;
}

BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create)
{
    // TRUE only for S_OK; the SHGFP_TYPE_CURRENT argument has no effect, since SHGetFolderPathW
    // ignores its fourth parameter.
    return SHGetFolderPathW(owner, folder | (create ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT, path) == S_OK
               ? TRUE
               : FALSE;
}

int SHCreateDirectoryExW(HWND, LPCWSTR path, const SECURITY_ATTRIBUTES*)
{
    DWORD error;
    std::string native = NativePathUtf8(path);
    struct stat st;
    // The checks run in order: a native path that is not absolute, then the length, then an
    // existing entry, and only after those the creation; so a relative path fails without touching
    // the file system.
    if (native.empty() || native[0] != '/')
        error = ERROR_BAD_PATHNAME;
    else if (wcslen(path) >= MAX_PATH)
        error = ERROR_FILENAME_EXCED_RANGE;
    else if (stat(native.c_str(), &st) == 0)
        error = S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
    else
        error = CreateFolderLevels(native, 0777);
    // The last error is set on success as well, and the same code is returned, ERROR_SUCCESS being
    // 0.
    SetLastError(error);
    return static_cast<int>(error);
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    const std::wstring data = DataHomeFolder();
    if (data.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    // The folder is created on demand below the data home, with any missing levels.
    const std::wstring folder = data + L"/tessel/windows";
    const std::string native = WideToUtf8(folder);
    if (!IsDirectory(native)) {
        const DWORD error = CreateFolderLevels(native, 0777);
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return 0;
        }
    }
    // Returns the length when the text fits, otherwise the size needed, as StoreText works it out.
    return StoreText(folder, buffer, size);
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    std::optional<std::string> tmpdir = ReadEnvironment("TMPDIR");
    // TMPDIR is used only when it is absolute; an unset, empty or relative value such as "tmp"
    // gives "/tmp/".
    std::string folder = tmpdir && !tmpdir->empty() && (*tmpdir)[0] == '/' ? *tmpdir : std::string("/tmp");
    // Both choices start with '/', so folder is never empty here and back() is valid; the result
    // always ends with '/'.
    if (folder.back() != '/')
        folder += '/';
    return StoreText(Utf8ToWide(folder), buffer, bufferLength);
}

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName)
{
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // At most three units of the prefix are used: "abcd" gives "abc".
    std::wstring start = prefix ? std::wstring(prefix).substr(0, 3) : std::wstring();
    auto nameFor = [&](UINT number) {
        wchar_t hex[8];
        swprintf(hex, 8, L"%X", number);
        return JoinPath(pathName, start + hex + L".tmp");
    };
    // The number 0xFFFF gives the longest name (four hex digits), so once it fits every other name
    // fits MAX_PATH as well.
    if (nameFor(0xFFFF).size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    if (unique != 0) {
        // Only the low 16 bits are used, and no file is created or folder checked: 0x12345 gives
        // "abc2345.tmp" for prefix "abc".
        unique &= 0xFFFF;
        std::wstring name = nameFor(unique);
        wmemcpy(tempFileName, name.c_str(), name.size() + 1);
        return unique;
    }
    if (!IsDirectory(NativePathUtf8(pathName))) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // Numbers start at a clock-derived value and move on for every name handed
    // out, so that processes and threads rarely collide; CREATE_NEW settles it.
    static std::mutex lock;
    // Seeded once, on the first call that has to find a number; static initialisation of a local
    // runs once even with several threads.
    static UINT next = static_cast<UINT>(std::chrono::steady_clock::now().time_since_epoch().count() ^ getpid());
    // With no other callers taking numbers, 0xFFFF attempts reach each number from 1 to 0xFFFF
    // once.
    for (int attempt = 0; attempt < 0xFFFF; ++attempt) {
        UINT number;
        {
            std::lock_guard<std::mutex> guard(lock);
            // From 0xFFFF it wraps to 1, and from 5 it moves to 6.
            next = next % 0xFFFF + 1;  // 1..0xFFFF: 0 means "find one"
            number = next;
        }
        std::wstring name = nameFor(number);
        // CREATE_NEW fails when the name exists, so creating the file is the existence test; the
        // file is closed and left on disk empty.
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            wmemcpy(tempFileName, name.c_str(), name.size() + 1);
            SetLastError(ERROR_SUCCESS);
            return number;
        }
        DWORD error = GetLastError();
        // Errors other than the name being taken end the search at once, leaving CreateFileW's
        // error as the last error.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_SHARING_VIOLATION)
            return 0;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer)
{
    // A null buffer with size 0 makes getcwd allocate the text, which is freed once it has been
    // converted.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    std::wstring text = Utf8ToWide(cwd);
    free(cwd);
    return StoreText(text, buffer, bufferLength);
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart)
{
    // A null or empty name is refused before any path work.
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::wstring native = NativePath(fileName);
    // A relative name is joined to the current folder first: "a/../b" in "/home/u" becomes
    // "/home/u/b".
    if (native[0] != L'/') {
        char* cwd = getcwd(nullptr, 0);
        if (!cwd) {
            SetLastErrorFromErrno(errno);
            return 0;
        }
        native = JoinPath(Utf8ToWide(cwd), native);
        free(cwd);
    }
    // The path is resolved by text alone; links and whether the entries exist are not checked.
    std::wstring full = CanonicalPath(native);
    DWORD result = StoreText(full, buffer, bufferLength);
    // filePart is set only when the text was stored, and it points into buffer just after the last
    // '/'; for "/" it is null, since nothing follows.
    if (result == full.size() && filePart) {
        size_t sep = full.rfind(L'/');
        *filePart = sep + 1 < full.size() ? buffer + sep + 1 : nullptr;
    }
    return result;
}
