// Where the layer meets POSIX: what every area needs when it turns a Windows
// call into system calls. Error numbers, whole-file replacement, the
// environment and the per-user folders, folder creation, and whole reads and
// writes of descriptors. Native paths come from NativePath / NativePathUtf8
// (win/path.h), implemented here, so every area reads "C:\dir\file" as
// CreateFileW does.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "win/types.h"

namespace tessel::platform {

// The Windows error number of an errno value after a call on nativePath:
//   ENOENT        ERROR_PATH_NOT_FOUND when the folder of nativePath is
//                 missing, else (and without a path) ERROR_FILE_NOT_FOUND
//   ENOTDIR       ERROR_PATH_NOT_FOUND (a file stands where a folder should)
//   EACCES EPERM EISDIR            ERROR_ACCESS_DENIED
//   EEXIST        ERROR_FILE_EXISTS
//   ENOSPC EDQUOT ERROR_DISK_FULL
//   EROFS         ERROR_WRITE_PROTECT
// and the rest as the table in edge.cpp says; ERROR_GEN_FAILURE for a number
// it does not know. A caller whose path names a folder it needs (a search's
// folder) reports that folder's absence as ERROR_PATH_NOT_FOUND itself.
DWORD ErrorFromErrno(int error, const std::string& nativePath = std::string());

// Sets the last error as ErrorFromErrno says and returns it.
DWORD SetLastErrorFromErrno(int error, const std::string& nativePath = std::string());

// Replaces the file at nativePath by bytes: written to a new file beside it,
// flushed to the disk and renamed over it, so that the file is at every
// moment either the old or the whole new one. A link is followed (the file it
// names is replaced and the link kept); an existing file's permissions are
// kept. The new file is named ".<name>.tmp-<process id>-<n>"; those of
// processes that have ended (a save that was killed) are removed first.
// ERROR_SUCCESS or the Windows error.
DWORD ReplaceFileWhole(const std::string& nativePath, const std::string& bytes);

// When nativePath is a symbolic link, makes it the path of the file the link
// leads to. ERROR_SUCCESS, or the error of a link that leads nowhere.
DWORD FollowLink(std::string& nativePath);

// Reads the whole file at nativePath. ERROR_ACCESS_DENIED for a folder.
DWORD ReadFileWhole(const std::string& nativePath, std::string& bytes);

// Reads fd to its end, appending to bytes; writes all of data. 0 or the errno
// value of the failure. Interrupted calls are repeated.
int ReadDescriptor(int fd, std::string& bytes);
int WriteDescriptor(int fd, const void* data, size_t size);

// The lock over the process environment: the layer reads and writes variables
// only under it.
std::mutex& EnvironmentLock();
std::optional<std::string> ReadEnvironment(const std::string& name);

// $HOME when it is absolute, else the user's entry in the password database;
// empty when neither gives a folder.
std::string HomeFolder();

// The per-user data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share. No trailing separator; empty without a home folder.
std::wstring DataHomeFolder();

// The user's runtime folder for the layer's lock files:
// $XDG_RUNTIME_DIR/tessel, else /tmp/tessel-<uid>. Made on first use; it must
// be a folder of this user that nobody else can write into, or a neighbour
// could plant or hold our locks (ERROR_ACCESS_DENIED).
DWORD RuntimeFolder(std::string& folder);

// Makes every missing level of an absolute native folder path with the given
// mode (before the umask). ERROR_SUCCESS, ERROR_PATH_NOT_FOUND when a file
// stands where a level should, or the error of the level that failed.
DWORD CreateFolderLevels(const std::string& nativeFolder, unsigned mode);

}  // namespace tessel::platform
