/*
 * The private-profile functions, built on IniDocument: each call reads the whole file and parses
 * it in memory. Reads go through ReadProfile, which gathers a value or a null-separated list of
 * names into a Lookup, and Deliver copies that into the caller's buffer and sets the last error. A
 * write takes ProfileWriteLock, applies one change and replaces the file whole only when its bytes
 * change. The A variants convert arguments from UTF-8 and run the W code; a missing file reads as
 * an empty document with ERROR_FILE_NOT_FOUND.
 */
#include "win/profile.h"

#include <cstring>
#include <optional>
#include <string>

#include "files/ini_document.h"
#include "files/profile_lock.h"
#include "posix/edge.h"
#include "win/error.h"
#include "win/path.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

// error becomes the last error that Deliver sets, even when the text was found.
struct Lookup {
    std::wstring text;  // a value, or a list of terminated names
    bool list = false;
    DWORD error = ERROR_SUCCESS;
};

Lookup ReadProfile(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, const wchar_t* fileName)
{
    Lookup result;
    std::string bytes;
    // A null or empty file name behaves as a missing file.
    result.error = fileName && *fileName ? ReadFileWhole(NativePathUtf8(fileName), bytes) : ERROR_FILE_NOT_FOUND;
    const IniDocument document = result.error == ERROR_SUCCESS ? IniDocument(bytes) : IniDocument();
    // A null section lists the section names; a null key lists the section's key names, each
    // followed by a null.
    if (!section || !key) {
        result.list = true;
        std::optional<std::vector<std::wstring>> names =
            section ? document.KeyNames(section) : std::optional(document.SectionNames());
        // A missing section in a file that was read reports ERROR_FILE_NOT_FOUND but still
        // delivers an empty list.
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
template <class Char> DWORD Deliver(const std::basic_string<Char>& text, const Lookup& lookup, Char* buffer, DWORD size)
{
    // The lookup's error is set first, and ERROR_MORE_DATA replaces it when the text is cut;
    // callers make sure size is at least 1.
    SetLastError(lookup.error);
    if (text.size() < size) {
        // A value's terminator is also the list's final one: the names carry their own.
        std::memcpy(buffer, text.data(), text.size() * sizeof(Char));
        // A list of length 4 fits only when size is at least 5, since buffer[4] holds its final
        // null.
        buffer[text.size()] = 0;
        // An empty list needs size 2 for its two nulls; with size 1 only one is written.
        if (lookup.list && text.empty() && size > 1)
            buffer[1] = 0;  // an empty list is two terminators
        return static_cast<DWORD>(text.size());
    }
    SetLastError(ERROR_MORE_DATA);
    // A list in a one-unit buffer has room only for a null, so 0 is returned.
    if (lookup.list && size < 2) {
        buffer[0] = 0;
        return 0;
    }
    // With the list "a\0b\0" and size 4, kept is 2: the buffer holds 'a', its null and one more
    // null, and 2 is returned; a value "hello" with size 4 gives "hel" and 3.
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
    // An optional sign comes first; the minus is applied at the end by unsigned negation, so "-5"
    // gives 0xFFFFFFFB.
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == L'0') {
        const wchar_t prefix = text[i + 1];
        // Only the lowercase prefixes "0x", "0o" and "0b" change the base; "08" stays decimal and
        // gives 8.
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
        // Reading stops at the first character that is not a digit of the base: "12abc" gives 12
        // and "0b102" gives 2.
        if (digit >= base)
            break;
        // The arithmetic is modulo 2^32.
        value = value * base + digit;  // wraps, as the original's does
    }
    return negative ? 0u - value : value;
}

// The ANSI code page is UTF-8 here.
std::optional<std::wstring> Widen(const char* text)
{
    // Null stays null, so the listing and deleting that hang on null arguments carry over to the A
    // variants.
    if (!text)
        return std::nullopt;
    return Utf8ToWide(text);
}

const wchar_t* Pointer(const std::optional<std::wstring>& text)
{
    return text ? text->c_str() : nullptr;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName)
{
    // A size of 0 is refused because Deliver always writes at least one null.
    if (!buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Lookup lookup = ReadProfile(section, key, defaultValue, fileName);
    return Deliver(lookup.text, lookup, buffer, size);
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName)
{
    if (!buffer || size == 0 || !section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Lookup lookup;
    lookup.list = true;
    std::string bytes;
    lookup.error = fileName && *fileName ? ReadFileWhole(NativePathUtf8(fileName), bytes) : ERROR_FILE_NOT_FOUND;
    const IniDocument document = lookup.error == ERROR_SUCCESS ? IniDocument(bytes) : IniDocument();
    // Each entry is delivered as "name=value" plus a null, keys once each, from all same-named
    // sections.
    const auto entries = document.Entries(section);
    if (!entries && lookup.error == ERROR_SUCCESS)
        lookup.error = ERROR_FILE_NOT_FOUND;
    for (const auto& [name, value] : entries.value_or(std::vector<std::pair<std::wstring, std::wstring>>())) {
        lookup.text += name;
        lookup.text += L'=';
        lookup.text += value;
        lookup.text += L'\0';
    }
    return Deliver(lookup.text, lookup, buffer, size);
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName)
{
    // Null section and key make ReadProfile list the section names.
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, buffer, size, fileName);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName)
{
    if (!section || !key) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<UINT>(defaultValue);
    }
    // An empty default makes a missing key read as empty text, so the integer default is returned;
    // a value with no digits, such as "abc", parses to 0 instead.
    const Lookup lookup = ReadProfile(section, key, L"", fileName);
    SetLastError(lookup.error);
    std::wstring_view value = lookup.text;
    if (value.empty())
        return static_cast<UINT>(defaultValue);
    return ParseProfileInt(value);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)
{
    // With all three null nothing is read or written, and TRUE is returned.
    if (!section && !key && !value)
        return TRUE;  // the original flushes its cache here; there is none
    // A section and a file name are required, and CanHold refuses text that would break the line
    // structure.
    if (!section || !fileName || !*fileName || !IniDocument::CanHold(section, key, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Writers take turns, in this process and across processes, so that two
    // changes to one file never lose each other. Readers need no lock: a
    // file is only ever replaced whole.
    const ProfileWriteLock lock(NativePathUtf8(fileName));
    if (lock.Error() != ERROR_SUCCESS) {
        SetLastError(lock.Error());
        return FALSE;
    }
    // The path kept by the lock is used for both the read and the replacement, so both use the
    // file the lock was taken for.
    const std::string& path = lock.FilePath();
    std::string bytes;
    const DWORD read = ReadFileWhole(path, bytes);
    // A missing file starts from an empty document; any other read error fails the call.
    if (read != ERROR_SUCCESS && read != ERROR_FILE_NOT_FOUND) {
        SetLastError(read);
        return FALSE;
    }
    // Zero bytes outside a UTF-16LE file with its mark mean an encoding that
    // lines written here would corrupt (UTF-16 big-endian or without a mark).
    if (read == ERROR_SUCCESS && DetectTextEncoding(bytes) != TextEncoding::Utf16Le &&
        bytes.find('\0') != std::string::npos) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    IniDocument document = read == ERROR_SUCCESS ? IniDocument(bytes) : IniDocument();
    bool changed = true;
    // A null key deletes the section, a null value deletes the key, and anything else sets the
    // value.
    if (!key)
        changed = document.DeleteSection(section);
    else if (!value)
        changed = document.DeleteKey(section, key);
    else
        document.SetValue(section, key, value);
    std::string updated = document.Bytes();
    // A delete that found nothing, or a change that leaves the bytes as they were, writes nothing,
    // so a missing file is not created by such a call.
    if (!changed || (read == ERROR_SUCCESS && updated == bytes))
        return TRUE;
    const DWORD written = ReplaceFileWhole(path, updated);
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
    // The text is converted to UTF-8 before Deliver, so size, the count returned and any cut are
    // measured in bytes.
    return Deliver(WideToUtf8(lookup.text), lookup, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    const std::optional<std::wstring> wideSection = Widen(section), wideKey = Widen(key), wideFile = Widen(fileName);
    // Arguments are converted and passed on; the default needs no conversion.
    return GetPrivateProfileIntW(Pointer(wideSection), Pointer(wideKey), defaultValue, Pointer(wideFile));
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    const std::optional<std::wstring> wideSection = Widen(section), wideKey = Widen(key), wideValue = Widen(value),
                                      wideFile = Widen(fileName);
    return WritePrivateProfileStringW(Pointer(wideSection), Pointer(wideKey), Pointer(wideValue), Pointer(wideFile));
}
