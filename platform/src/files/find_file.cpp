// Folder searches with the original's wildcards.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <mutex>
#include <vector>

#include "files/file_info.h"
#include "posix/edge.h"
#include "tessel/handle.h"
#include "win/error.h"
#include "win/file.h"
#include "win/path.h"
#include "win/wtext.h"

namespace tessel::platform {

namespace {

// The entries found when the search started, handed out one by one.
class FileSearch : public KernelObject {
public:
    // Holds a snapshot taken when the search starts, so later changes to the folder never show up
    // in it.
    explicit FileSearch(std::vector<WIN32_FIND_DATAW> entries) : entries_(std::move(entries)) {}

    bool Next(WIN32_FIND_DATAW* data)
    {
        // The lock lets several threads share one search handle; each entry is handed out once and
        // then false is returned.
        std::lock_guard<std::mutex> guard(lock_);
        if (next_ >= entries_.size())
            return false;
        *data = entries_[next_++];
        return true;
    }

private:
    std::mutex lock_;
    std::vector<WIN32_FIND_DATAW> entries_;
    size_t next_ = 0;
};

wchar_t Fold(wchar_t c)
{
    // Folds ASCII and the Latin-1 lower-case letters 0xE0 to 0xFE to upper case by subtracting
    // 0x20, leaving the division sign 0xF7 alone.
    if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<wchar_t>(c - 0x20);
    return c;
}

// Backtracking match: the last '*' and the name position after it are remembered, and on a
// mismatch the star absorbs one more character. For pattern "a*c" and name "abc", the star is
// taken at p=1, 'c' against 'b' fails, the retry sets n=2, and 'c' matches.
bool Glob(std::wstring_view pattern, std::wstring_view name)
{
    size_t p = 0, n = 0;
    size_t star = std::wstring_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over at the end match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

// '*' matches any run, '?' one character; a trailing ".*" also matches a name
// without an extension, so "*.*" matches every name, as on the original.
bool Matches(std::wstring_view pattern, std::wstring_view name)
{
    if (Glob(pattern, name))
        return true;
    // For "*.*" against "README" the plain glob fails, the name has no dot, and "*" then matches
    // it.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == L".*" &&
           name.find(L'.') == std::wstring_view::npos && Glob(pattern.substr(0, pattern.size() - 2), name);
}

bool IsRoot(const std::string& folder)
{
    struct stat a, b;
    // The root is found by device and inode, so spellings like "/." or "/../" are caught too.
    return stat(folder.c_str(), &a) == 0 && stat("/", &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Orders by case-folded characters, then by length, then by raw value, so "a" sorts before "B" and
// "ab" before "abc".
bool ByName(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b)
{
    std::wstring_view x(a.cFileName), y(b.cFileName);
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (Fold(x[i]) != Fold(y[i]))
            return Fold(x[i]) < Fold(y[i]);
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

}  // namespace

}  // namespace tessel::platform

using namespace tessel::platform;

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData)
{
    if (!fileName || !findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring pattern = PathFileName(fileName);
    std::wstring folder = PathFolder(fileName);
    // A pattern without a folder searches the current directory.
    std::string nativeFolder = folder.empty() ? std::string(".") : NativePathUtf8(folder);
    DIR* dir = opendir(nativeFolder.c_str());
    if (!dir) {
        int error = errno;
        SetLastError(error == ENOENT || error == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(error));
        return INVALID_HANDLE_VALUE;
    }
    bool root = IsRoot(nativeFolder);
    std::vector<WIN32_FIND_DATAW> entries;
    while (struct dirent* entry = readdir(dir)) {
        std::string narrow = entry->d_name;
        // Entries "." and ".." are dropped at the file system root, as a Windows drive root lists
        // neither.
        if (root && (narrow == "." || narrow == ".."))
            continue;
        std::wstring name = Utf8ToWide(narrow);
        // Names that would not fit in cFileName with their terminator are skipped.
        if (name.size() >= MAX_PATH || !Matches(pattern, name))
            continue;
        std::string path = nativeFolder.back() == '/' ? nativeFolder + narrow : nativeFolder + "/" + narrow;
        WIN32_FILE_ATTRIBUTE_DATA info;
        if (!QueryFileInformation(path, &info))
            continue;  // gone since the folder was read
        WIN32_FIND_DATAW data{};
        data.dwFileAttributes = info.dwFileAttributes;
        data.ftCreationTime = info.ftCreationTime;
        data.ftLastAccessTime = info.ftLastAccessTime;
        data.ftLastWriteTime = info.ftLastWriteTime;
        data.nFileSizeHigh = info.nFileSizeHigh;
        data.nFileSizeLow = info.nFileSizeLow;
        wmemcpy(data.cFileName, name.c_str(), name.size() + 1);
        entries.push_back(data);
    }
    closedir(dir);
    // No match gives ERROR_FILE_NOT_FOUND and no handle.
    if (entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(entries.begin(), entries.end(), ByName);
    auto search = std::make_shared<FileSearch>(std::move(entries));
    // The first entry goes straight to the caller, so FindNextFileW continues from the second.
    search->Next(findData);
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData)
{
    std::shared_ptr<FileSearch> search = LookupHandleAs<FileSearch>(find);
    // An invalid or non-search handle returns FALSE with the error LookupHandleAs left.
    if (!search)
        return FALSE;
    if (!findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!search->Next(findData)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    // Only search handles are closed here; any other handle is refused.
    if (!LookupHandleAs<FileSearch>(find))
        return FALSE;
    return CloseHandle(find);
}
