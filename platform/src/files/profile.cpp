#include "win/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "files/ini_document.h"
#include "win/error.h"
#include "win/wtext.h"

namespace {

using tessel::platform::IniDocument;

// Writers in this process take turns, so that two changes to one file never
// lose each other. Readers need no lock: a file is only ever replaced whole.
std::mutex g_writeLock;

// Until the layer's path helpers exist, separators are converted here.
std::string ProfilePath(const wchar_t* fileName)
{
    std::string path = tessel::platform::WideToUtf8(fileName);
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

DWORD ErrorOfErrno(int error, DWORD fallback)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return fallback;
    }
}

DWORD ReadWholeFile(const std::string& path, std::string& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ErrorOfErrno(errno, ERROR_READ_FAULT);
    struct stat info;
    DWORD result = ERROR_SUCCESS;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        result = ERROR_ACCESS_DENIED;
    } else {
        char chunk[16384];
        for (;;) {
            const ssize_t got = read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                result = ERROR_READ_FAULT;
                break;
            }
            if (got == 0)
                break;
            bytes.append(chunk, static_cast<size_t>(got));
        }
    }
    close(fd);
    return result;
}

// Writes a temporary file beside the target and renames it over the target,
// so that the target is at every moment either the old or the new file.
DWORD ReplaceFile(std::string path, const std::string& bytes)
{
    struct stat info;
    bool exists = lstat(path.c_str(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
        // Write the file the link names and keep the link.
        char resolved[PATH_MAX];
        if (!realpath(path.c_str(), resolved))
            return ErrorOfErrno(errno, ERROR_WRITE_FAULT);
        path = resolved;
        exists = stat(path.c_str(), &info) == 0;
    }
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string temporary = folder + "." + name + ".tmp-" + std::to_string(getpid()) + "-" +
                                  std::to_string(counter.fetch_add(1));

    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return ErrorOfErrno(errno, ERROR_WRITE_FAULT);
    DWORD result = ERROR_SUCCESS;
    if (exists)
        fchmod(fd, info.st_mode & 07777);
    for (size_t done = 0; done < bytes.size() && result == ERROR_SUCCESS;) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            result = ErrorOfErrno(errno, ERROR_WRITE_FAULT);
        else
            done += static_cast<size_t>(wrote);
    }
    // On the disk before it takes the name, so that a crash leaves the old file or the whole new one.
    if (result == ERROR_SUCCESS && fsync(fd) != 0)
        result = ErrorOfErrno(errno, ERROR_WRITE_FAULT);
    if (close(fd) != 0 && result == ERROR_SUCCESS)
        result = ErrorOfErrno(errno, ERROR_WRITE_FAULT);
    if (result == ERROR_SUCCESS && rename(temporary.c_str(), path.c_str()) != 0)
        result = ErrorOfErrno(errno, ERROR_WRITE_FAULT);
    if (result != ERROR_SUCCESS) {
        unlink(temporary.c_str());
        return result;
    }
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return ERROR_SUCCESS;
}

struct Lookup {
    std::wstring text;  // a value, or a list of terminated names
    bool list = false;
    DWORD error = ERROR_SUCCESS;
};

Lookup ReadProfile(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, const wchar_t* fileName)
{
    Lookup result;
    std::string bytes;
    result.error = fileName && *fileName ? ReadWholeFile(ProfilePath(fileName), bytes) : ERROR_FILE_NOT_FOUND;
    const IniDocument document = result.error == ERROR_SUCCESS ? IniDocument(bytes) : IniDocument();
    if (!section || !key) {
        result.list = true;
        std::optional<std::vector<std::wstring>> names =
            section ? document.KeyNames(section) : std::optional(document.SectionNames());
        if (!names && result.error == ERROR_SUCCESS)
            result.error = ERROR_FILE_NOT_FOUND;
        for (const std::wstring& name : names.value_or(std::vector<std::wstring>())) {
            result.text += name;
            result.text += L'\0';
        }
        return result;
    }
    if (std::optional<std::wstring> value = document.Value(section, key)) {
        result.text = std::move(*value);
        return result;
    }
    if (result.error == ERROR_SUCCESS)
        result.error = ERROR_FILE_NOT_FOUND;
    // The original drops the default's trailing blanks.
    const std::wstring_view fallback = IniDocument::Trim(defaultValue ? defaultValue : L"", false);
    result.text = fallback;
    return result;
}

// Copies a value or list into the caller's buffer with the original's
// truncation rules and returns the count.
template <class Char>
DWORD Deliver(const std::basic_string<Char>& text, const Lookup& lookup, Char* buffer, DWORD size)
{
    SetLastError(lookup.error);
    if (text.size() < size) {
        // A value's terminator is also the list's final one: the names carry their own.
        std::memcpy(buffer, text.data(), text.size() * sizeof(Char));
        buffer[text.size()] = 0;
        if (lookup.list && text.empty() && size > 1)
            buffer[1] = 0;  // an empty list is two terminators
        return static_cast<DWORD>(text.size());
    }
    SetLastError(ERROR_MORE_DATA);
    if (lookup.list && size < 2) {
        buffer[0] = 0;
        return 0;
    }
    const DWORD kept = lookup.list ? size - 2 : size - 1;
    std::memcpy(buffer, text.data(), kept * sizeof(Char));
    buffer[kept] = 0;
    if (lookup.list)
        buffer[kept + 1] = 0;
    return kept;
}

// Reads the integer as the original's system integer conversion does.
UINT ParseProfileInt(std::wstring_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == L'0') {
        const wchar_t prefix = text[i + 1];
        base = prefix == L'x' ? 16 : prefix == L'o' ? 8 : prefix == L'b' ? 2 : 10;
        if (base != 10)
            i += 2;
    }
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            break;
        if (digit >= base)
            break;
        value = value * base + digit;  // wraps, as the original's does
    }
    return negative ? 0u - value : value;
}

// The ANSI code page is UTF-8 here.
std::optional<std::wstring> Widen(const char* text)
{
    if (!text)
        return std::nullopt;
    return tessel::platform::Utf8ToWide(text);
}

const wchar_t* Pointer(const std::optional<std::wstring>& text)
{
    return text ? text->c_str() : nullptr;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName)
{
    if (!buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Lookup lookup = ReadProfile(section, key, defaultValue, fileName);
    return Deliver(lookup.text, lookup, buffer, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName)
{
    if (!section || !key) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<UINT>(defaultValue);
    }
    const Lookup lookup = ReadProfile(section, key, L"", fileName);
    SetLastError(lookup.error);
    std::wstring_view value = lookup.text;
    if (value.empty())
        return static_cast<UINT>(defaultValue);
    return ParseProfileInt(value);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)
{
    if (!section && !key && !value)
        return TRUE;  // the original flushes its cache here; there is none
    if (!section || !fileName || !*fileName || !IniDocument::CanHold(section, key, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = ProfilePath(fileName);
    std::lock_guard<std::mutex> lock(g_writeLock);
    std::string bytes;
    const DWORD read = ReadWholeFile(path, bytes);
    if (read != ERROR_SUCCESS && read != ERROR_FILE_NOT_FOUND) {
        SetLastError(read);
        return FALSE;
    }
    // Zero bytes outside a UTF-16LE file with its mark mean an encoding that
    // lines written here would corrupt (UTF-16 big-endian or without a mark).
    using tessel::platform::TextEncoding;
    if (read == ERROR_SUCCESS && tessel::platform::DetectTextEncoding(bytes) != TextEncoding::Utf16Le &&
        bytes.find('\0') != std::string::npos) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    IniDocument document = read == ERROR_SUCCESS ? IniDocument(bytes) : IniDocument();
    bool changed = true;
    if (!key)
        changed = document.DeleteSection(section);
    else if (!value)
        changed = document.DeleteKey(section, key);
    else
        document.SetValue(section, key, value);
    std::string updated = document.Bytes();
    if (!changed || (read == ERROR_SUCCESS && updated == bytes))
        return TRUE;
    const DWORD written = ReplaceFile(path, updated);
    if (written != ERROR_SUCCESS) {
        SetLastError(written);
        return FALSE;
    }
    return TRUE;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName)
{
    if (!buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::optional<std::wstring> wideSection = Widen(section), wideKey = Widen(key),
                                      wideDefault = Widen(defaultValue), wideFile = Widen(fileName);
    const Lookup lookup = ReadProfile(Pointer(wideSection), Pointer(wideKey), Pointer(wideDefault), Pointer(wideFile));
    return Deliver(tessel::platform::WideToUtf8(lookup.text), lookup, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    const std::optional<std::wstring> wideSection = Widen(section), wideKey = Widen(key), wideFile = Widen(fileName);
    return GetPrivateProfileIntW(Pointer(wideSection), Pointer(wideKey), defaultValue, Pointer(wideFile));
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    const std::optional<std::wstring> wideSection = Widen(section), wideKey = Widen(key), wideValue = Widen(value),
                                      wideFile = Widen(fileName);
    return WritePrivateProfileStringW(Pointer(wideSection), Pointer(wideKey), Pointer(wideValue),
                                      Pointer(wideFile));
}
