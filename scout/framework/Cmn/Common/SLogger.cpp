#include "scout/framework/Cmn/Common/SLogger.h"

#include <log4cplus/configurator.h>
#include <log4cplus/helpers/loglog.h>
#include <log4cplus/hierarchy.h>
#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>

#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <map>

#include "scout/framework/Cmn/Common/HFStringRoutines.h"
#include "scout/framework/Cmn/Common/SFrameworkVariant.h"
#include "scout/framework/Cmn/Common/SMutex.h"
#include "scout/framework/Cmn/Common/SSharedPtr.h"
#include "scout/framework/Cmn/Common/SStringConverters.h"

namespace HalvernFramework::Logger {

namespace {

// log4cplus text is narrow here: UTF-8. A lone surrogate is kept as it is
// rather than losing the message.
std::string Utf8(const wchar_t* text)
{
    const size_t length = std::wcslen(text);
    std::string narrow(3 * length + 1, '\0');
    const wchar_t* in = text;
    unsigned char* out = reinterpret_cast<unsigned char*>(narrow.data());
    HFStringRoutines::ConvertUTF16toUTF8(&in, text + length, &out, out + narrow.size(),
                                         HFStringRoutines::LENIENT_CONVERSION);
    narrow.resize(static_cast<size_t>(out - reinterpret_cast<unsigned char*>(narrow.data())));
    return narrow;
}

log4cplus::LogLevel ToLog4cplus(int level)
{
    switch (level) {
    case LEVEL_DEBUG:
        return log4cplus::DEBUG_LOG_LEVEL;
    case LEVEL_INFO:
        return log4cplus::INFO_LOG_LEVEL;
    case LEVEL_WARN:
        return log4cplus::WARN_LOG_LEVEL;
    case LEVEL_ERROR:
        return log4cplus::ERROR_LOG_LEVEL;
    case LEVEL_FATAL:
        return log4cplus::FATAL_LOG_LEVEL;
    default:
        return log4cplus::TRACE_LOG_LEVEL;
    }
}

// log4cplus's own diagnostics (a logger without appenders, a file it cannot
// read) are kept off the standard error stream, which belongs to the host
// program; a configuration file may turn them on again (log4cplus.quietMode,
// log4cplus.configDebug) until the next one is read.
void QuietLog4cplusDiagnostics()
{
    log4cplus::helpers::LogLog& diagnostics = log4cplus::helpers::getLogLog();
    diagnostics.setInternalDebugging(false);
    diagnostics.setQuietMode(true);
}

// A host that never starts log4cplus itself still gets working loggers.
void EnsureLog4cplus()
{
    static const bool started = [] {
        log4cplus::initialize();
        QuietLog4cplusDiagnostics();
        return true;
    }();
    (void)started;
}

struct SNameLess {
    bool operator()(const wchar_t* a, const wchar_t* b) const { return std::wcscmp(a, b) < 0; }
};

// Category name (the logger's own copy) to logger; built at first use and
// destroyed when the library unloads, releasing the loggers.
struct SLoggerMap {
    SMutex lock;
    std::map<const wchar_t*, SSharedPtr<SLoggerImpl>, SNameLess> loggers;
};

SLoggerMap& Loggers()
{
    static SLoggerMap map;
    return map;
}

// Reconfiguring while other threads log: the device-list service and the
// search dialog both read the configuration file.
SMutex& ConfigurationLock()
{
    static SMutex lock;
    return lock;
}

}  // namespace

class SLoggerImpl {
public:
    explicit SLoggerImpl(const wchar_t* category)
        : m_name(category), m_logger(log4cplus::Logger::getInstance(Utf8(category)))
    {
    }
    const wchar_t* name() const { return m_name.c_str(); }
    const log4cplus::Logger& logger() const { return m_logger; }

private:
    HFString m_name;
    log4cplus::Logger m_logger;
};

SLogger GetLogger(const wchar_t* category)
{
    if (!category)
        return SLogger();
    SLoggerMap& map = Loggers();
    SMutexLocker locker(map.lock);
    try {
        EnsureLog4cplus();
        auto found = map.loggers.find(category);
        if (found != map.loggers.end())
            return SLogger(found->second.get());
        SSharedPtr<SLoggerImpl> logger(new SLoggerImpl(category));
        if (!logger)
            return SLogger();
        map.loggers.emplace(logger->name(), logger);
        return SLogger(logger.get());
    } catch (...) {
        return SLogger();
    }
}

bool SLogger::isEnabledFor(int level) const
{
    if (!m_impl)
        return false;
    try {
        return m_impl->logger().isEnabledFor(ToLog4cplus(level));
    } catch (...) {
        return false;
    }
}

void SLogger::log(int level, const char* file, const char* function, int line, const wchar_t* format, ...) const
{
    if (!m_impl)
        return;
    try {
        wchar_t message[1024] = {};
        va_list args;
        va_start(args, format);
        HFStringRoutines::VSnprintf(message, 1024, format, args);
        va_end(args);
        message[1023] = L'\0';

        const log4cplus::LogLevel mapped = ToLog4cplus(level);
        if (!m_impl->logger().isEnabledFor(mapped))
            return;
        const bool withFunction = Inner::g_frameworkVariant != Inner::SFrameworkVariant::ConfigDeck;
        m_impl->logger().forcedLog(mapped, Utf8(message), file, line, withFunction && function ? function : "");
    } catch (...) {
        // Logging never fails its caller; the message is dropped.
    }
}

void ConfigureFromFile(const HFString& path)
{
    SMutexLocker locker(ConfigurationLock());
    try {
        EnsureLog4cplus();
        log4cplus::Hierarchy& hierarchy = log4cplus::Logger::getDefaultHierarchy();
        hierarchy.resetConfiguration();
        QuietLog4cplusDiagnostics();
        const std::string file = Utf8(path.c_str());
        if (!std::ifstream(file)) {
            // No configuration, no log: nothing is written anywhere, and
            // log4cplus is not asked to read the file.
            hierarchy.getRoot().setLogLevel(log4cplus::OFF_LOG_LEVEL);
            return;
        }
        log4cplus::PropertyConfigurator configurator(file, hierarchy, 0);
        // Internal debugging asked for is heard even without quietMode=false.
        bool debugging = false;
        if (configurator.getProperties().getBool(debugging, LOG4CPLUS_TEXT("configDebug")) && debugging)
            log4cplus::helpers::getLogLog().setQuietMode(false);
        configurator.configure();
    } catch (...) {
        // The configuration stays as far as it got.
    }
}

HFString HexDump(const unsigned char* data, unsigned length, unsigned maxBytes)
{
    wchar_t piece[32];
    HFStringRoutines::Snprintf(piece, 32, L"%u bytes:", length);
    HFString text(piece);
    const unsigned shown = length < maxBytes ? length : maxBytes;
    for (unsigned i = 0; i < shown; ++i) {
        HFStringRoutines::Snprintf(piece, 32, L" %02x", static_cast<unsigned>(data[i]));
        text += piece;
    }
    if (shown < length)
        text += L"...";
    return text;
}

std::string QualifiedFunctionName(const char* signature)
{
    std::string text = signature ? signature : "";
    // The parameter list starts at the first "(" outside template arguments.
    size_t open = std::string::npos;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<')
            ++depth;
        else if (text[i] == '>' && depth > 0)
            --depth;
        else if (text[i] == '(' && depth == 0 && text.compare(i, 10, "(anonymous") != 0) {
            open = i;
            break;
        }
    }
    if (open != std::string::npos)
        text.resize(open);
    // The return type ends at the last blank outside template arguments.
    depth = 0;
    size_t start = 0;
    for (size_t i = text.size(); i > 0; --i) {
        const char ch = text[i - 1];
        if (ch == '>')
            ++depth;
        else if (ch == '<' && depth > 0)
            --depth;
        else if (ch == ' ' && depth == 0) {
            start = i;
            break;
        }
    }
    text.erase(0, start);
    for (const char* anonymous : {"{anonymous}::", "(anonymous namespace)::"}) {
        for (size_t at = text.find(anonymous); at != std::string::npos; at = text.find(anonymous))
            text.erase(at, std::strlen(anonymous));
    }
    return text;
}

}  // namespace HalvernFramework::Logger
