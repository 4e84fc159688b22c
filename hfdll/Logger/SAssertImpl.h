// Assertion and coverage reports through a module's logger.
#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework {
namespace Logger {

class SLogger;

struct HandleErrorPolicy {
    enum E {
        Report = 0,
        Silent = 3,  // nothing is reported
    };
};

class HFDLL_API SAssertImpl {
public:
    // "Expression  <expression>  failed!" and, with a context, "\nContext: <context> ".
    static void composeDescription(const wchar_t* expression, const wchar_t* context, wchar_t (*out)[1024]);
    // "<function>,\n<file>(<line>)"; null names read "UNKNOWN CALLER" and "UNKNOWN FILE".
    static void composeLocation(const char* function, const char* file, int line, wchar_t (*out)[1024]);
    // Reports a failed expression (unless the policy is Silent) and carries on.
    static void ensureImpl(SLogger& logger, const wchar_t* expression, const char* function, const char* file, int line,
                           const wchar_t* context, HandleErrorPolicy::E policy);
    // Reports that a marked place was reached.
    static void coverImpl(SLogger& logger, const char* function, const char* file, int line, const wchar_t* text);
    // "<size> bytes:" and then " %02x" per byte into count characters, cut
    // with "..." when the bytes do not fit. Nothing for a count below 16.
    static void dumpMemory(const void* data, unsigned size, wchar_t* out, unsigned count);
    // The assertion box: false for Ignore, true for Retry; Abort ends the
    // process with exit code 3.
    static bool showAndHandleAssertionMessage(const wchar_t* description, const wchar_t* location);
};

}  // namespace Logger
}  // namespace HalvernFramework
