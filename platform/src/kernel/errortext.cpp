/*
 * Implements FormatMessage. The text comes from the caller's string or, by message number, from
 * the internet error table (FROM_HMODULE) or the system table. Its escapes are then expanded and
 * its line breaks optionally joined. The result is copied into the caller's buffer or into a new
 * LocalAlloc block. The A variant converts its source from UTF-8 and its result to UTF-8, so its
 * sizes count bytes. Argument lists are never read, so inserts are refused unless they are
 * ignored.
 */
#include "win/errortext.h"

#include <cstring>
#include <string>

#include "kernel/message_tables.h"
#include "win/error.h"
#include "win/globalmem.h"
#include "win/wtext.h"

namespace tessel::platform {

namespace {

// Any flag bit outside this set is refused as a parameter error. The whole width mask is included,
// so any width value passes.
const DWORD kKnownFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_STRING |
                          FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY |
                          FORMAT_MESSAGE_MAX_WIDTH_MASK;

// The message text of the number from the module's or the system's table.
bool lookUp(DWORD flags, DWORD messageId, std::wstring& text)
{
    // The module table is tried first, so when both source flags are set a number found there
    // wins.
    if (flags & FORMAT_MESSAGE_FROM_HMODULE) {
        if (const wchar_t* found = InternetErrorText(messageId)) {
            text = found;
            text += L"\r\n";  // as a compiled message ends
            return true;
        }
    }
    if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
        if (const wchar_t* found = SystemMessageText(messageId)) {
            text = found;
            return true;
        }
    }
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return false;
}

// Escapes of a message text; inserts are kept as they stand with
// FORMAT_MESSAGE_IGNORE_INSERTS and refused without it.
bool expand(const std::wstring& text, DWORD flags, std::wstring& out)
{
    if (flags & FORMAT_MESSAGE_IGNORE_INSERTS) {
        out = text;
        return true;
    }
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') {
            out.push_back(text[i]);
            continue;
        }
        // A lone % at the very end is dropped.
        if (i + 1 == text.size())
            break;
        const wchar_t next = text[++i];
        // Numbered inserts %1 to %9 fail the call, since no argument list is read.
        if (next >= L'1' && next <= L'9') {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        switch (next) {
        case L'0':
            return true;  // ends the text without a line break
        case L'n':
            out += L"\r\n";
            break;
        case L'r':
            out.push_back(L'\r');
            break;
        case L't':
            out.push_back(L'\t');
            break;
        case L'b':
            out.push_back(L' ');
            break;
        // Any other character is copied as itself, so "%%" gives "%".
        default:
            out.push_back(next);
            break;
        }
    }
    return true;
}

// Without a line length the text keeps its line breaks; with one, they are
// left out (a break inside the text becomes a space).
void applyWidth(DWORD flags, std::wstring& text)
{
    // Any non-zero width only turns joining on; the text is never wrapped at that width. For
    // example, "one\r\ntwo\r\n" becomes "one two", and a lone LF is kept.
    if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == 0)
        return;
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    std::wstring joined;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
            joined.push_back(L' ');
            ++i;
        } else {
            joined.push_back(text[i]);
        }
    }
    text.swap(joined);
}

// FROM_STRING takes precedence over the lookup flags. With no source flag at all, the call fails.
bool message(DWORD flags, DWORD messageId, const std::wstring* sourceText, std::wstring& out)
{
    if (flags & ~kKnownFlags) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::wstring text;
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        if (!sourceText) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        text = *sourceText;
    } else if (!(flags & (FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    } else if (!lookUp(flags, messageId, text)) {
        return false;
    }
    if (!expand(text, flags, out))
        return false;
    applyWidth(flags, out);
    return true;
}

// Stores text (length units, a terminator added) into the caller's buffer
// or into a block from LocalAlloc.
template <typename T> DWORD deliver(DWORD flags, const T* text, size_t length, T* buffer, DWORD size)
{
    // The length must fit in the DWORD that is returned.
    if (length >= 0xFFFFFFFFu) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // With ALLOCATE_BUFFER, the buffer argument is really the address of a pointer that
        // receives the block. It is set to null first, so it stays null if allocation fails.
        T** result = reinterpret_cast<T**>(buffer);
        if (!result) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        *result = nullptr;
        // size acts as a minimum number of units: length 5 with size 0 allocates 6 units, and with
        // size 10 it allocates 10.
        const size_t units = length + 1 > size ? length + 1 : size;
        T* block = static_cast<T*>(LocalAlloc(LMEM_FIXED, units * sizeof(T)));
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(block, text, length * sizeof(T));
        block[length] = 0;
        *result = block;
        return static_cast<DWORD>(length);
    }
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The terminator needs room: length 5 fails with size 5 and succeeds with size 6. The count
    // returned leaves out the terminator.
    if (length + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text, length * sizeof(T));
    buffer[length] = 0;
    return static_cast<DWORD>(length);
}

}  // namespace

}  // namespace tessel::platform

DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, va_list*)
{
    using namespace tessel::platform;
    std::wstring sourceText;
    // source is read only with FROM_STRING; message() uses sourceText only in that case.
    if ((flags & FORMAT_MESSAGE_FROM_STRING) && source)
        sourceText = static_cast<const wchar_t*>(source);
    std::wstring text;
    if (!message(flags, messageId, source ? &sourceText : nullptr, text))
        return 0;
    return deliver(flags, text.c_str(), text.size(), buffer, size);
}

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list*)
{
    using namespace tessel::platform;
    std::wstring sourceText;
    if ((flags & FORMAT_MESSAGE_FROM_STRING) && source)
        sourceText = Utf8ToWide(static_cast<const char*>(source));
    std::wstring text;
    if (!message(flags, messageId, source ? &sourceText : nullptr, text))
        return 0;
    // The text is converted after expansion, so the count returned is in UTF-8 bytes.
    const std::string narrow = WideToUtf8(text);
    return deliver(flags, narrow.c_str(), narrow.size(), buffer, size);
}
