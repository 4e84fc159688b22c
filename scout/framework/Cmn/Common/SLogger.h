#pragma once

#include <string>

#include "scout/framework/Cmn/Common/THFString.h"

namespace HalvernFramework::Logger {

// Framework levels; any other value (the framework uses 0) is TRACE.
enum ELevel { LEVEL_TRACE = 0, LEVEL_DEBUG = 1, LEVEL_INFO = 2, LEVEL_WARN = 3, LEVEL_ERROR = 4, LEVEL_FATAL = 5 };

class SLoggerImpl;

// A handle of one category's logger. It holds no reference: loggers live
// until the library unloads. A null handle logs nothing.
class SLogger {
public:
    explicit SLogger(SLoggerImpl* impl = nullptr) : m_impl(impl) {}

    bool isEnabledFor(int level) const;
    // The message is formatted by HFStringRoutines and cut to 1023 characters.
    void log(int level, const char* file, const char* function, int line, const wchar_t* format, ...) const;

    bool operator==(const SLogger& other) const { return m_impl == other.m_impl; }
    bool operator!=(const SLogger& other) const { return m_impl != other.m_impl; }

private:
    SLoggerImpl* m_impl;
};

// The logger of a category (case-sensitive), made on first use.
SLogger GetLogger(const wchar_t* category);

// Resets the log configuration and reads a log4cplus property file. Never
// fails its caller: a missing or unreadable file means no log at all, said
// nowhere; a broken one leaves what could be read. log4cplus's own
// diagnostics stay off the standard error stream (from its start on) unless
// the file turns them on (log4cplus.quietMode=false, log4cplus.configDebug=true).
void ConfigureFromFile(const HFString& path);

// "<length> bytes:" and at most maxBytes bytes as " %02x", then "..." when cut.
HFString HexDump(const unsigned char* data, unsigned length, unsigned maxBytes);

// The qualified name of a function from the compiler's signature text:
// without return type, parameters and anonymous namespaces.
std::string QualifiedFunctionName(const char* signature);

// The source file as the framework names it: the path below its own folder.
constexpr const char* SourceFileName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        const char marker[] = "framework/";
        size_t i = 0;
        while (marker[i] && p[i] == marker[i])
            ++i;
        if (!marker[i])
            name = p + i;
    }
    return name;
}

}  // namespace HalvernFramework::Logger

// One log site: the category's handle is taken once, and the message is
// formatted only when its level is enabled.
#define HF_LOG(category, level, ...)                                                                                   \
    do {                                                                                                               \
        static const ::HalvernFramework::Logger::SLogger hfSiteLogger_ =                                               \
            ::HalvernFramework::Logger::GetLogger(category);                                                           \
        if (hfSiteLogger_.isEnabledFor(level))                                                                         \
            hfSiteLogger_.log(level, ::HalvernFramework::Logger::SourceFileName(__FILE__),                             \
                              ::HalvernFramework::Logger::QualifiedFunctionName(__PRETTY_FUNCTION__).c_str(),          \
                              __LINE__, __VA_ARGS__);                                                                  \
    } while (0)
