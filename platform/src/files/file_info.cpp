/*
 * Fills Windows attribute data from statx: the directory flag, the read-only flag when the owner
 * write bit is clear, FILETIMEs and the size. The creation time falls back to the modification
 * time when the file system reports no birth time.
 */
#include "files/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tessel::platform {

namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr LONGLONG kUnixEpochInFileTime = 116444736000000000LL;

FILETIME FileTimeOf(const struct statx_timestamp& t)
{
    // Seconds become 100 ns ticks from 1601, so tv_sec 0 and tv_nsec 0 give exactly
    // kUnixEpochInFileTime; any part under 100 ns is dropped.
    ULONGLONG value = static_cast<ULONGLONG>(kUnixEpochInFileTime + t.tv_sec * 10000000LL + t.tv_nsec / 100);
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

}  // namespace

bool QueryFileInformation(const std::string& nativePath, WIN32_FILE_ATTRIBUTE_DATA* data)
{
    struct statx st;
    if (statx(AT_FDCWD, nativePath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return false;
    bool directory = S_ISDIR(st.stx_mode);
    DWORD attributes = directory ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (!directory && !(st.stx_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // FILE_ATTRIBUTE_NORMAL is used only when no other flag applies, as Windows requires it to
    // stand alone.
    data->dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    data->ftCreationTime = FileTimeOf((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime);
    data->ftLastAccessTime = FileTimeOf(st.stx_atime);
    data->ftLastWriteTime = FileTimeOf(st.stx_mtime);
    // Folders always report size 0, whatever statx says.
    ULONGLONG size = directory ? 0 : st.stx_size;
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    return true;
}

}  // namespace tessel::platform
