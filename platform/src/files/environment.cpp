/*
 * Implements the Windows environment calls on top of the POSIX process environment, with every
 * read and write of environ done under EnvironmentLock. A name is looked up first exactly and then
 * ignoring ASCII case, so asking for "Path" finds a stored "PATH", and a write reuses the stored
 * spelling rather than adding a second variable. When TEMP, TMP, APPDATA, LOCALAPPDATA or
 * PROGRAMDATA are unset, Lookup supplies the temp folder or DataHomeFolder instead.
 * ExpandEnvironmentStringsW resolves each %name% through the same Lookup.
 */
#include <cstdlib>
#include <mutex>
#include <optional>

#include "files/path_text.h"
#include "posix/edge.h"
#include "win/error.h"
#include "win/path.h"
#include "win/wtext.h"

extern char** environ;

namespace tessel::platform {

namespace {

// Only ASCII a-z are folded, to upper case by subtracting 32, so UTF-8 bytes and every other
// character must match exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? a[i] - 32 : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// The name under which the environment holds a variable: the exact name, or
// the first one equal to it ignoring case. Called under the lock.
std::optional<std::string> StoredName(const std::string& name)
{
    // The exact spelling wins, so with both "Path" and "PATH" set, each of them is found as asked.
    if (getenv(name.c_str()))
        return name;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        size_t eq = text.find('=');
        // Entries without '=' are skipped, and among case-insensitive matches the first one in
        // environ order is taken.
        if (eq != std::string_view::npos && EqualIgnoringCase(text.substr(0, eq), name))
            return std::string(text.substr(0, eq));
    }
    return std::nullopt;
}

std::optional<std::wstring> Lookup(const std::wstring& name)
{
    std::string narrow = WideToUtf8(name);
    {
        std::lock_guard<std::mutex> guard(EnvironmentLock());
        if (std::optional<std::string> stored = StoredName(narrow))
            return Utf8ToWide(getenv(stored->c_str()));
    }
    if (EqualIgnoringCase(narrow, "TEMP") || EqualIgnoringCase(narrow, "TMP")) {
        wchar_t folder[MAX_PATH];
        // GetTempPathW returns the length without its terminator; 0 means failure, and a value of
        // MAX_PATH or more is the size it would need, so the buffer was too small.
        DWORD length = GetTempPathW(MAX_PATH, folder);
        if (length == 0 || length >= MAX_PATH)
            return std::nullopt;
        // For example "C:\Temp\" has length 8, and zeroing index 7 leaves "C:\Temp"; a length of 1
        // is kept so a lone separator is not emptied.
        if (length > 1)
            folder[length - 1] = L'\0';  // the variable carries no trailing separator
        return std::wstring(folder);
    }
    if (EqualIgnoringCase(narrow, "APPDATA") || EqualIgnoringCase(narrow, "LOCALAPPDATA") ||
        EqualIgnoringCase(narrow, "PROGRAMDATA")) {
        std::wstring folder = DataHomeFolder();
        // An empty folder counts as not set, so the call reports the variable as missing.
        if (!folder.empty())
            return folder;
    }
    return std::nullopt;
}

}  // namespace

}  // namespace tessel::platform

using namespace tessel::platform;

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    // A null or empty name is refused before any lookup.
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::optional<std::wstring> value = Lookup(name);
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // Success is recorded before StoreText, so any error StoreText sets is the one the caller
    // sees.
    SetLastError(ERROR_SUCCESS);
    return StoreText(*value, buffer, size);
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value)
{
    // A name containing '=' is refused because environ entries are split at their first '='.
    if (!name || !*name || std::wstring_view(name).find(L'=') != std::wstring_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string narrow = WideToUtf8(name);
    std::lock_guard<std::mutex> guard(EnvironmentLock());
    // Setting "path" updates an existing "PATH"; a name not yet present keeps the caller's
    // spelling.
    std::string stored = StoredName(narrow).value_or(narrow);
    // A null value removes the variable instead of setting it.
    int result = value ? setenv(stored.c_str(), WideToUtf8(value).c_str(), 1) : unsetenv(stored.c_str());
    // Any setenv or unsetenv failure is reported as ERROR_NOT_ENOUGH_MEMORY.
    if (result != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size)
{
    if (!source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring_view text(source);
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        // Text up to the next '%' is copied unchanged; with no '%' left, the rest is copied and
        // the scan ends.
        size_t open = text.find(L'%', i);
        if (open == std::wstring_view::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        size_t close = text.find(L'%', open + 1);
        // A '%' with no closing partner stays literal, together with all the text after it.
        if (close == std::wstring_view::npos) {
            out += text.substr(open);
            break;
        }
        std::optional<std::wstring> value;
        // "%%" has an empty name, so no lookup is made and value stays empty.
        if (close > open + 1)
            value = Lookup(std::wstring(text.substr(open + 1, close - open - 1)));
        if (value) {
            out += *value;
            i = close + 1;
        } else if (close == open + 1) {
            // "%%": the first stays, the second may open a name.
            out += L'%';
            // Resuming at the second '%' lets it open a name, so "%%PATH%" becomes "%" followed by
            // the value of PATH.
            i = close;
        } else {
            // An unknown name stays as written with both percent signs, so "%NOPE%x" stays
            // "%NOPE%x".
            out += text.substr(open, close - open + 1);
            i = close + 1;
        }
    }
    // The count includes the terminator. When it exceeds size, or destination is null, nothing is
    // written, and the caller can retry with the returned size.
    DWORD needed = static_cast<DWORD>(out.size() + 1);
    if (destination && needed <= size)
        std::copy(out.c_str(), out.c_str() + needed, destination);
    return needed;
}
