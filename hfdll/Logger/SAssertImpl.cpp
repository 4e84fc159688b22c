/*
 * Builds the texts of assertion and coverage reports in fixed 1024-character buffers and sends
 * them to a logger, joined by a line break. ensureImpl and coverImpl both compose a location from
 * the caller's function, file and line. ensureImpl puts a description of the failed expression
 * before that location, and coverImpl puts the caller's text after it. dumpMemory renders bytes as
 * hex for such texts, and the message-box handler turns the user's answer into carrying on,
 * retrying or ending the process.
 */
#include "hfdll/Logger/SAssertImpl.h"

#include <cstdlib>
#include <cwchar>

#include "hfdll/HFStringRoutines.h"
#include "hfdll/Logger/SFormat.h"
#include "hfdll/Logger/SLogger.h"

namespace HalvernFramework {
namespace Logger {

namespace {

const unsigned kTextSize = 1024;

}  // namespace

void SAssertImpl::composeDescription(const wchar_t* expression, const wchar_t* context, wchar_t (*out)[1024])
{
    wchar_t* text = *out;
    text[0] = 0;
    unsigned length = 0;
    if (expression)
        length =
            static_cast<unsigned>(HFStringRoutines::Snprintf(text, kTextSize, L"Expression  %ts  failed!", expression));
    if (context)
        HFStringRoutines::Snprintf(text + length, kTextSize - length, L"\nContext: %ts ", context);
}

void SAssertImpl::composeLocation(const char* function, const char* file, int line, wchar_t (*out)[1024])
{
    HFStringRoutines::Snprintf(*out, kTextSize, L"%s,\n%s(%d)", function ? function : "UNKNOWN CALLER",
                               file ? file : "UNKNOWN FILE", line);
}

void SAssertImpl::ensureImpl(SLogger& logger, const wchar_t* expression, const char* function, const char* file,
                             int line, const wchar_t* context, HandleErrorPolicy::E policy)
{
    // A Silent policy returns before any text is built, so nothing reaches the logger.
    if (policy == HandleErrorPolicy::Silent)
        return;
    wchar_t description[kTextSize];
    wchar_t location[kTextSize];
    composeDescription(expression, context, &description);
    composeLocation(function, file, line, &location);
    logger.formattedReport(L"%ts\n%ts", description, location);
}

void SAssertImpl::coverImpl(SLogger& logger, const char* function, const char* file, int line, const wchar_t* text)
{
    wchar_t location[kTextSize];
    composeLocation(function, file, line, &location);
    logger.formattedReport(L"%ts\n%ts", location, text);
}

void SAssertImpl::dumpMemory(const void* data, unsigned size, wchar_t* out, unsigned count)
{
    if (!out || count < 16)
        return;
    // The prefix is bounded by the text, and the stop position never goes below 0.
    const unsigned prefix = static_cast<unsigned>(HFStringRoutines::Snprintf(out, count, L"%u bytes:", size));
    const unsigned room = count > prefix + 1 ? count - prefix - 1 : 0;
    const unsigned stop = 3 * (room / 3);

    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    unsigned length = prefix;
    unsigned written = 0;
    // Each pass adds a space and two hex digits. After the 8-character prefix "2 bytes:", two
    // bytes take length from 8 to 11 and then to 14.
    while (written < size && bytes && length < stop) {
        length += static_cast<unsigned>(
            HFStringRoutines::Snprintf(out + length, stop - length + 1, L" %02x", bytes[written]));
        ++written;
    }
    // Leftover bytes mean the dump was cut, so the last three characters written become dots.
    if (written < size && length >= 3) {
        out[length - 3] = L'.';
        out[length - 2] = L'.';
        out[length - 1] = L'.';
    }
    out[stop < length ? stop : length] = 0;
}

bool SAssertImpl::showAndHandleAssertionMessage(const wchar_t* description, const wchar_t* location)
{
    switch (SFormat::showAssertionMessage(description, location)) {
    case GAR::Abort:
        // std::exit does not return, so Abort never falls through to Retry.
        std::exit(3);
    case GAR::Retry:
        return true;
    default:
        return false;
    }
}

}  // namespace Logger
}  // namespace HalvernFramework
