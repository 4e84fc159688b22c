// Paths, special folders and the environment.
//
// Every path function accepts both '\' and '/' as separators. Paths that the
// layer hands out (module file names, the temp and data folders, full path
// names) are native: '/'-separated. Code that splits a path uses the helpers
// below, never a search for one particular separator.
//
// A drive letter has no meaning here: "X:\dir\file" names "/dir/file" (every
// drive is the root of the file system) and the drive-relative "X:file" names
// "file" in the current folder. UNC names ("\\server\share") are not
// supported; device paths ("\\?\..." and "\\.\...") are opened only by
// CreateFileW (win/file.h).
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace tessel::platform {

constexpr bool IsPathSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}
constexpr bool IsPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Position of the last '\' or '/', or npos.
PLATFORM_API size_t FindLastPathSeparator(std::wstring_view path);
PLATFORM_API size_t FindLastPathSeparator(std::string_view path);

// The folder part with its trailing separator ("" when there is none) and the
// file name part, split at the last separator.
PLATFORM_API std::wstring PathFolder(std::wstring_view path);
PLATFORM_API std::wstring PathFileName(std::wstring_view path);

// folder + name with one separator between them: the one the folder already
// uses, else '/'. An empty folder gives the name unchanged.
PLATFORM_API std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// The native form of a Windows-style path: '/' separators, the drive letter
// dropped as described above.
PLATFORM_API std::wstring NativePath(std::wstring_view path);
// The same as UTF-8, for the system calls.
PLATFORM_API std::string NativePathUtf8(std::wstring_view path);
inline std::string NativePathUtf8(const wchar_t* path)
{
    return path ? NativePathUtf8(std::wstring_view(path)) : std::string();
}

}  // namespace tessel::platform

// Shell path functions. Buffers are MAX_PATH characters where the original's are.
PLATFORM_API BOOL PathFileExistsW(LPCWSTR path);
// Removes the last element and its separator; TRUE when something was removed.
PLATFORM_API BOOL PathRemoveFileSpecW(LPWSTR path);
// Appends more to path (MAX_PATH buffer) with one separator between them and
// resolves "." and ".." elements; FALSE, path unchanged, when it does not fit.
PLATFORM_API BOOL PathAppendW(LPWSTR path, LPCWSTR more);
// dir + file into dest (MAX_PATH buffer), or file alone when it is absolute;
// "." and ".." resolved. Returns dest, or null with dest empty.
PLATFORM_API LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file);
PLATFORM_API LPWSTR PathFindFileNameW(LPCWSTR path);
// The last ".ext" of the file name part, or the terminating null.
PLATFORM_API LPWSTR PathFindExtensionW(LPCWSTR path);
// Adds a separator unless the path ends with one; returns the terminating
// null, or null when the MAX_PATH buffer is full.
PLATFORM_API LPWSTR PathAddBackslashW(LPWSTR path);

// Special folders. CSIDL_APPDATA, CSIDL_LOCAL_APPDATA and CSIDL_COMMON_APPDATA
// all name the per-user data folder ($XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share, without a trailing separator): a single
// user's data folder is where this platform keeps what the original spreads
// over three.
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

struct HWND__;
typedef HWND__* HWND;

// S_OK; E_INVALIDARG for another folder; E_FAIL when the folder is missing
// and CSIDL_FLAG_CREATE was not given.
PLATFORM_API HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
PLATFORM_API BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create);
// Creates an absolute folder with all missing parents. ERROR_SUCCESS;
// ERROR_ALREADY_EXISTS when the folder exists, ERROR_FILE_EXISTS when a file
// has its name, ERROR_BAD_PATHNAME for a relative path, or the error of the
// level that could not be made.
PLATFORM_API int SHCreateDirectoryExW(HWND owner, LPCWSTR path, const SECURITY_ATTRIBUTES* security);

// The system folder of this platform: "<data folder>/tessel/windows" (the
// per-user data folder above), made on first request. It holds nothing of
// its own, no fonts in particular. Returns the length without the null;
// when the buffer is too small, the size it needs with the null; 0 without a
// data folder or when the folder cannot be made (the last error says why).
PLATFORM_API UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);

// $TMPDIR (when absolute) or /tmp, with a trailing separator. Returns the
// length; when the buffer is too small, the size it needs with the null.
PLATFORM_API DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
// "<path>/<up to 3 prefix characters><hex>.tmp" into a MAX_PATH buffer. With
// unique 0 a free number is found and the empty file created; otherwise the
// name is only formed. Returns the number used, 0 on failure.
PLATFORM_API UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
PLATFORM_API DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
// The absolute native form with "." and ".." resolved; *filePart (when given)
// points at its file name, or is null when it ends with a separator.
PLATFORM_API DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);

// Environment. Names are matched exactly first and then ignoring case, as the
// original does. Variables the original always has but this platform does
// not (TEMP, TMP, APPDATA, LOCALAPPDATA, PROGRAMDATA) are answered from the
// folders above while the environment does not set them.
PLATFORM_API DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// A null value removes the variable.
PLATFORM_API BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
// Replaces each %name% of a known variable; unknown ones stay as they are.
// Returns the size needed with the null (written only when it fits), 0 on failure.
PLATFORM_API DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);
