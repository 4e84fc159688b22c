/*
 * Builds the wide texts that the logger puts in its reports and runs the assertion message box.
 * Time and thread stamps come from the system clock and the thread id, and error texts come from
 * FormatMessage with a fallback text. contextAsString turns a context pointer into a message and a
 * success flag; the pointer is either one of four small reserved values or a real text. The
 * message box is a replaceable function pointer kept in an atomic, so SetAssertionMessageBox can
 * swap it while showAssertionMessage reads it.
 */
#include "hfdll/Logger/SFormat.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "hfdll/HFStringConversion.h"
#include "hfdll/HFStringRoutines.h"
#include "win/clock.h"
#include "win/debug.h"
#include "win/error.h"
#include "win/errortext.h"
#include "win/module.h"
#include "win/thread.h"

namespace HalvernFramework {
namespace Logger {

namespace {

// Style of the assertion box: Abort, Retry and Ignore with Ignore as the
// default, an error icon, task-modal and brought to the foreground.
const unsigned kAbortRetryIgnore = 0x00000002;
// These are the Windows message-box style values for the options above, combined when the box is
// shown.
const unsigned kIconError = 0x00000010;
const unsigned kDefaultButton3 = 0x00000200;
const unsigned kTaskModal = 0x00002000;
const unsigned kSetForeground = 0x00010000;

// The default box ignores the caption and style and answers Ignore, so an assertion lets the
// program carry on.
int answerIgnore(const wchar_t* text, const wchar_t*, unsigned)
{
    OutputDebugStringW(text);
    return IdIgnore;
}

std::atomic<AssertionMessageBox>& messageBox()
{
    // The box is created once, on the first call; the atomic lets one thread install a box while
    // another shows one.
    static std::atomic<AssertionMessageBox> box(&answerIgnore);
    return box;
}

const unsigned kOutSize = 1024;

// The system message of code, narrow, or "UNKNOWN ERROR 0x%X!".
void narrowErrorText(uint32_t code, char (&text)[kOutSize])
{
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, LANG_USER_DEFAULT,
                       text, kOutSize, nullptr) == 0)
        HFStringRoutines::Snprintf(text, kOutSize, "UNKNOWN ERROR 0x%X!", code);
}

// Narrow text into out, converted in the current locale; empty when it cannot be.
void narrowToOut(const char* text, wchar_t* out)
{
    out[0] = 0;
    if (!text || !text[0])
        return;
    // One character is held back for the terminator, and npos from the conversion leaves out
    // empty.
    const unsigned count = HFStringConversion::Ansi2Wide(out, text, kOutSize - 1);
    out[count == HFStringConversion::npos ? 0 : count] = 0;
}

// The reserved contexts; false for a context that is a text.
bool reservedContext(uintptr_t context, uint32_t value, int savedErrno, uint32_t savedLastError, bool& ok, wchar_t* out)
{
    char text[kOutSize];
    // Only the pointer values 1 to 4 are reserved. Any other value, null included, is a text and
    // goes to the caller's branch, where a null text gives an empty out.
    switch (context) {
    case 1:
        ok = value == 0;
        out[0] = 0;
        return true;
    case 2:
        ok = value == 0;
        // The text comes from the errno saved on entry, not from value.
        narrowToOut(strerror_r(savedErrno, text, sizeof(text)), out);
        return true;
    case 3:
        ok = value != 0;
        narrowErrorText(value, text);
        narrowToOut(text, out);
        return true;
    case 4:
        ok = value == 0;
        narrowErrorText(savedLastError, text);
        narrowToOut(text, out);
        return true;
    default:
        return false;
    }
}

}  // namespace

const char* const SFormat::kNoContext = reinterpret_cast<const char*>(1);
const char* const SFormat::kErrnoContext = reinterpret_cast<const char*>(2);
const char* const SFormat::kErrorCodeContext = reinterpret_cast<const char*>(3);
const char* const SFormat::kLastErrorContext = reinterpret_cast<const char*>(4);

void SFormat::currentTimeStamp(wchar_t (*out)[256])
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Each field is zero-padded to two digits, so 9:05:03 is written as "09:05:03".
    HFStringRoutines::Snprintf(*out, 256, L"%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
}

void SFormat::currentTaskStamp(wchar_t (*out)[128])
{
    HFStringRoutines::Snprintf(*out, 128, L"%X", getThreadId());
}

uint32_t SFormat::getThreadId()
{
    return GetCurrentThreadId();
}

bool SFormat::equalLiterals(const wchar_t* a, const wchar_t* b)
{
    // Pointers are compared, not contents, so equal texts at different addresses count as unequal.
    return a == b;
}

void SFormat::errorLookup(uint32_t code, wchar_t (*out)[1024])
{
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, LANG_USER_DEFAULT,
                       *out, kOutSize, nullptr) == 0)
        HFStringRoutines::Snprintf(*out, kOutSize, L"UNKNOWN ERROR 0x%X!", code);
}

void SFormat::contextAsString(const char* context, uint32_t value, bool& ok, wchar_t (*out)[1024])
{
    // errno and the last error are read first, before the lookups below can change them.
    const int savedErrno = errno;
    const uint32_t savedLastError = GetLastError();
    if (reservedContext(reinterpret_cast<uintptr_t>(context), value, savedErrno, savedLastError, ok, *out))
        return;
    ok = value == 0;
    narrowToOut(context, *out);
}

void SFormat::contextAsString(const wchar_t* context, uint32_t value, bool& ok, wchar_t (*out)[1024])
{
    const int savedErrno = errno;
    const uint32_t savedLastError = GetLastError();
    if (reservedContext(reinterpret_cast<uintptr_t>(context), value, savedErrno, savedLastError, ok, *out))
        return;
    ok = value == 0;
    HFStringRoutines::Snprintf(*out, kOutSize, L"%ls", context ? context : L"");
}

GAR::E SFormat::showAssertionMessage(const wchar_t* description, const wchar_t* location)
{
    wchar_t text[kOutSize];
    HFStringRoutines::Snprintf(text, kOutSize, L"%ts\n\n%ts", description, location);
    wchar_t caption[kOutSize];
    const DWORD length = GetModuleFileNameW(nullptr, caption, kOutSize);
    // A length equal to the buffer size means the path was cut, so the box then gets no caption.
    const bool haveCaption = length != 0 && length < kOutSize;
    const int answer =
        messageBox().load()(text, haveCaption ? caption : nullptr,
                            kAbortRetryIgnore | kIconError | kDefaultButton3 | kTaskModal | kSetForeground);
    // Any answer other than Abort or Retry, including an unknown value from an installed box,
    // counts as Ignore.
    if (answer == IdAbort)
        return GAR::Abort;
    if (answer == IdRetry)
        return GAR::Retry;
    return GAR::Ignore;
}

AssertionMessageBox SetAssertionMessageBox(AssertionMessageBox box)
{
    // The exchange swaps the pointer in one atomic step, so no box is lost between reading the old
    // one and storing the new one.
    return messageBox().exchange(box ? box : &answerIgnore);
}

}  // namespace Logger
}  // namespace HalvernFramework
