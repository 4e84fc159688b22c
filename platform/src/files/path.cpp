/*
 * Path helpers and shell path functions that work on text alone, accepting both '\\' and '/' as
 * separators and an "X:" drive prefix. PathFileExistsW is the only one that asks the file system.
 * JoinPath and CanonicalPath build the texts that PathCombineW and PathAppendW copy into MAX_PATH
 * buffers through StoreMaxPath, which refuses rather than cuts a text that is too long.
 */
#include "win/path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cwchar>
#include <vector>

#include "files/path_text.h"
#include "posix/edge.h"
#include "win/error.h"
#include "win/wtext.h"

namespace tessel::platform {

namespace {

bool IsDriveLetter(wchar_t c)
{
    // Only ASCII letters count as drive letters.
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool HasDrive(std::wstring_view path)
{
    return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':';
}

bool IsAbsolute(std::wstring_view path)
{
    // A drive prefix alone makes a path absolute here, so "C:x" counts as absolute.
    return (!path.empty() && IsPathSeparator(path[0])) || HasDrive(path);
}

// Copies text into a MAX_PATH buffer; false when it does not fit.
bool StoreMaxPath(LPWSTR buffer, const std::wstring& text)
{
    // The null must fit as well, so a text of MAX_PATH units is already refused.
    if (text.size() >= MAX_PATH)
        return false;
    wmemcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

size_t FindLastPathSeparator(std::wstring_view path)
{
    return path.find_last_of(L"\\/");
}

size_t FindLastPathSeparator(std::string_view path)
{
    return path.find_last_of("\\/");
}

std::wstring PathFolder(std::wstring_view path)
{
    size_t sep = FindLastPathSeparator(path);
    // The folder keeps its separator: "a/b/c" gives "a/b/", and a path without a separator gives
    // an empty text.
    return sep == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, sep + 1));
}

std::wstring PathFileName(std::wstring_view path)
{
    size_t sep = FindLastPathSeparator(path);
    return std::wstring(sep == std::wstring_view::npos ? path : path.substr(sep + 1));
}

wchar_t PathSeparatorOf(std::wstring_view path)
{
    size_t sep = path.find_first_of(L"\\/");
    return sep == std::wstring_view::npos ? L'/' : path[sep];
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name)
{
    std::wstring out(folder);
    // A separator goes in unless the folder is empty, already ends with one, or is a bare drive:
    // ("C:","x") gives "C:x", ("a\\b","c") gives "a\\b\\c".
    if (!out.empty() && !IsPathSeparator(out.back()) && !(out.size() == 2 && HasDrive(out)))
        out += PathSeparatorOf(folder);
    out += name;
    return out;
}

size_t PathRootLength(std::wstring_view path)
{
    // "C:\\x" gives 3, "/x" gives 1, "C:x" gives 2 and "x" gives 0.
    size_t n = HasDrive(path) ? 2 : 0;
    if (n < path.size() && IsPathSeparator(path[n]))
        ++n;
    return n;
}

std::wstring CanonicalPath(std::wstring_view path)
{
    wchar_t sep = PathSeparatorOf(path);
    size_t rootLength = PathRootLength(path);
    std::wstring root(path.substr(0, rootLength));
    if (!root.empty() && IsPathSeparator(root.back()))
        root.back() = sep;
    // Only a root that ends with a separator is absolute, so a bare "C:" keeps leading ".."
    // elements.
    bool absolute = rootLength > 0 && IsPathSeparator(path[rootLength - 1]);

    std::vector<std::wstring_view> parts;
    size_t i = rootLength;
    while (i < path.size()) {
        size_t end = i;
        while (end < path.size() && !IsPathSeparator(path[end]))
            ++end;
        std::wstring_view part = path.substr(i, end - i);
        // ".." drops the last real element; at the top it is dropped in an absolute path and kept
        // in a relative one: "/a/../../b" gives "/b", "a/../../b" gives "../b".
        if (part == L"..") {
            if (!parts.empty() && parts.back() != L"..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        // end + 1 steps over the separator; runs of separators produce empty elements, which are
        // skipped.
        i = end + 1;
    }
    std::wstring out = root;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0)
            out += sep;
        out += parts[k];
    }
    bool trailing = path.size() > rootLength && IsPathSeparator(path.back());
    // A trailing separator comes back only when an element remains, so "/./" gives "/" rather than
    // "//".
    if (trailing && !parts.empty())
        out += sep;
    return out;
}

}  // namespace tessel::platform

using namespace tessel::platform;

BOOL PathFileExistsW(LPCWSTR path)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native = NativePathUtf8(path);
    struct stat st;
    if (stat(native.c_str(), &st) != 0) {
        // errno from stat becomes the last error, with the native path passed along.
        SetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    return TRUE;
}

BOOL PathRemoveFileSpecW(LPWSTR path)
{
    if (!path || !*path)
        return FALSE;
    std::wstring_view text(path);
    size_t start = HasDrive(text) ? 2 : 0;
    size_t sep = FindLastPathSeparator(text);
    // With no separator after the drive, everything after the drive goes: "name" gives "" and
    // "C:name" gives "C:"; FALSE when nothing followed the drive.
    if (sep == std::wstring_view::npos || sep < start) {
        bool removed = text.size() > start;
        path[start] = L'\0';
        return removed ? TRUE : FALSE;
    }
    if (sep == start) {
        // The root separator stays: "\name" becomes "\", "X:\" stays.
        if (text.size() == start + 1)
            return FALSE;
        path[start + 1] = L'\0';
        return TRUE;
    }
    // Otherwise the text is cut at the last separator: "a\\b" gives "a", and "a\\b\\" gives
    // "a\\b".
    path[sep] = L'\0';
    return TRUE;
}

LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file)
{
    if (!dest)
        return nullptr;
    std::wstring_view d = dir ? std::wstring_view(dir) : std::wstring_view();
    std::wstring_view f = file ? std::wstring_view(file) : std::wstring_view();
    if (d.empty() && f.empty()) {
        dest[0] = L'\0';
        return nullptr;
    }
    // An absolute file replaces dir, and an empty side yields the other; ("C:\\a","..\\b") is
    // joined and resolved to "C:\\b".
    std::wstring combined = f.empty() || d.empty() || IsAbsolute(f) ? std::wstring(f.empty() ? d : f) : JoinPath(d, f);
    if (!StoreMaxPath(dest, CanonicalPath(combined))) {
        dest[0] = L'\0';
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    return dest;
}

BOOL PathAppendW(LPWSTR path, LPCWSTR more)
{
    if (!path || !more)
        return FALSE;
    // Leading separators in more are skipped, so "\\b" is appended rather than read as a new root:
    // "C:\\a" with "\\b" gives "C:\\a\\b".
    while (IsPathSeparator(*more))
        ++more;
    std::wstring base(path);
    // An empty more leaves the base, which is still resolved by CanonicalPath.
    std::wstring combined = base.empty() ? std::wstring(more) : *more ? JoinPath(base, more) : base;
    if (!StoreMaxPath(path, CanonicalPath(combined))) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    return TRUE;
}

LPWSTR PathFindFileNameW(LPCWSTR path)
{
    if (!path)
        return nullptr;
    LPCWSTR result = path;
    for (LPCWSTR p = path; *p; ++p)
        if ((IsPathSeparator(*p) || *p == L':') && p[1] && !IsPathSeparator(p[1]))
            result = p + 1;
    return const_cast<LPWSTR>(result);
}

LPWSTR PathFindExtensionW(LPCWSTR path)
{
    if (!path)
        return nullptr;
    LPCWSTR dot = nullptr;
    LPCWSTR p = path;
    for (; *p; ++p) {
        // A separator or a space cancels an earlier dot: "x.tar.gz" gives ".gz", while "a.b\\c"
        // and "a.b c" give the terminator.
        if (IsPathSeparator(*p) || *p == L' ')
            dot = nullptr;
        else if (*p == L'.')
            dot = p;
    }
    return const_cast<LPWSTR>(dot ? dot : p);
}

LPWSTR PathAddBackslashW(LPWSTR path)
{
    if (!path)
        return nullptr;
    size_t length = wcslen(path);
    // Returns the terminator's address; an empty path or one that already ends with a separator is
    // left as it is.
    if (length == 0 || IsPathSeparator(path[length - 1]))
        return path + length;
    // Null when the added separator and null would not fit in MAX_PATH units.
    if (length + 1 >= MAX_PATH)
        return nullptr;
    // The path's own first separator is added, or '/' when it has none.
    path[length] = PathSeparatorOf(path);
    path[length + 1] = L'\0';
    return path + length + 1;
}
