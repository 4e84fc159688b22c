// Texts for the logger's reports: time and thread stamps, system error
// texts, assertion contexts and the assertion message box.
#pragma once

#include <cstdint>

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework {
namespace Logger {

// The answer of the assertion message box.
struct GAR {
    enum E {
        Ignore = 0,
        Retry = 1,
        Abort = 2,
    };
};

class HFDLL_API SFormat {
public:
    // The reserved context values of contextAsString.
    static const char* const kNoContext;         // 1: ok when the value is 0, no text
    static const char* const kErrnoContext;      // 2: ok when the value is 0, the text of errno
    static const char* const kErrorCodeContext;  // 3: ok when the value is not 0, the text of the value
    static const char* const kLastErrorContext;  // 4: ok when the value is 0, the text of the last error

    // The local time as hours, minutes and seconds on the 24-hour clock.
    static void currentTimeStamp(wchar_t (*out)[256]);
    // The current thread id in upper-case hexadecimal.
    static void currentTaskStamp(wchar_t (*out)[128]);
    static uint32_t getThreadId();
    static bool equalLiterals(const wchar_t* a, const wchar_t* b);
    // The system message of code (inserts ignored, line break kept), or
    // "UNKNOWN ERROR 0x%X!".
    static void errorLookup(uint32_t code, wchar_t (*out)[1024]);
    // The text that describes value in its context: one of the reserved
    // values above, or the caller's own text. ok tells whether value means
    // success in that context.
    static void contextAsString(const char* context, uint32_t value, bool& ok, wchar_t (*out)[1024]);
    static void contextAsString(const wchar_t* context, uint32_t value, bool& ok, wchar_t (*out)[1024]);
    // Shows description and location with Abort, Retry and Ignore.
    static GAR::E showAssertionMessage(const wchar_t* description, const wchar_t* location);
};

// The message box behind showAssertionMessage: the text, the caption and
// the box's style flags in, the pressed button (IDABORT, IDRETRY, IDIGNORE)
// out. No window system is available to the library, so the default
// answers Ignore after writing the text to the debugger output; a test
// installs its own.
enum EMessageBoxAnswer {
    IdAbort = 3,
    IdRetry = 4,
    IdIgnore = 5,
};
typedef int (*AssertionMessageBox)(const wchar_t* text, const wchar_t* caption, unsigned style);
// Returns the previous one; null restores the default.
HFDLL_API AssertionMessageBox SetAssertionMessageBox(AssertionMessageBox box);

}  // namespace Logger
}  // namespace HalvernFramework
