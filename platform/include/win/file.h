// Files and folders with the original's semantics and error numbers.
//
// Paths take '\' and '/' (win/path.h says how a drive letter is read). A file
// handle is a kernel object (tessel/fileobject.h): ReadFile, WriteFile,
// DeviceIoControl, CancelIo and GetOverlappedResult call the object behind
// it. CreateFileW opens device paths ("\\?\..." and "\\.\...") through the
// registered device openers and everything else as an ordinary file.
//
// Ordinary files: sharing is enforced between the opens of this process (a
// conflicting open, delete or move fails with ERROR_SHARING_VIOLATION). I/O
// is synchronous; with an OVERLAPPED it happens at the OVERLAPPED's offset
// and the request is complete when the call returns. The read-only attribute
// is the owner's write permission. FILE_FLAG_BACKUP_SEMANTICS opens folders;
// the other flags are accepted and have no effect.
#pragma once

#include "win/handle.h"
#include "win/types.h"

// Access rights. (The standard rights DELETE, READ_CONTROL and SYNCHRONIZE
// are not defined here: the generic rights and FILE_SHARE_DELETE are what
// the system's file code uses.)
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_EA 0x0008u
#define FILE_WRITE_EA 0x0010u
#define FILE_EXECUTE 0x0020u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u
#define FILE_GENERIC_READ 0x00120089u
#define FILE_GENERIC_WRITE 0x00120116u
#define FILE_ALL_ACCESS 0x001F01FFu

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

// OVERLAPPED.Internal holds the request's status: STATUS_PENDING until it completes.
#define STATUS_PENDING ((DWORD)0x00000103L)
#define HasOverlappedIoCompleted(ov) (((DWORD)(ov)->Internal) != STATUS_PENDING)

typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;

// Opening. CREATE_ALWAYS and OPEN_ALWAYS leave ERROR_ALREADY_EXISTS when the
// file was there, ERROR_SUCCESS when it was made.
PLATFORM_API HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                                DWORD creation, DWORD flagsAndAttributes, HANDLE templateFile);
// The name in the ANSI code page (UTF-8).
PLATFORM_API HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                                DWORD creation, DWORD flagsAndAttributes, HANDLE templateFile);

// I/O on any file handle.
PLATFORM_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped);
PLATFORM_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped);
PLATFORM_API BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                  LPDWORD returned, LPOVERLAPPED overlapped);
PLATFORM_API BOOL CancelIo(HANDLE file);
// The file object knows no single request, so every pending request of the
// object is cancelled, whichever OVERLAPPED is named.
PLATFORM_API BOOL CancelIoEx(HANDLE file, LPOVERLAPPED overlapped);
PLATFORM_API BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD done, BOOL wait);

// Ordinary files.
PLATFORM_API DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
PLATFORM_API BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
PLATFORM_API DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
PLATFORM_API BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
PLATFORM_API BOOL SetEndOfFile(HANDLE file);
PLATFORM_API BOOL FlushFileBuffers(HANDLE file);

// Names in folders.
PLATFORM_API BOOL DeleteFileW(LPCWSTR fileName);
PLATFORM_API DWORD GetFileAttributesW(LPCWSTR fileName);
PLATFORM_API BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information);
// FILE_ATTRIBUTE_READONLY takes the write permission away; its absence gives
// the owner write permission. Other attributes have no effect.
PLATFORM_API BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);
PLATFORM_API BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security);
PLATFORM_API BOOL RemoveDirectoryW(LPCWSTR pathName);
// MoveFileW is MoveFileExW with MOVEFILE_COPY_ALLOWED.
PLATFORM_API BOOL MoveFileW(LPCWSTR existingName, LPCWSTR newName);
PLATFORM_API BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags);
// A replaced target is swapped in whole once the copy is complete.
PLATFORM_API BOOL CopyFileW(LPCWSTR existingName, LPCWSTR newName, BOOL failIfExists);

// Searching a folder: the pattern's last element may hold '*' and '?',
// matched ignoring case as the original's file systems do. Entries come in
// name order; "." and ".." are included where the pattern matches them.
PLATFORM_API HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
PLATFORM_API BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData);
PLATFORM_API BOOL FindClose(HANDLE find);
