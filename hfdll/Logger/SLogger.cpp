#include "hfdll/Logger/SLogger.h"

#include <cstdarg>
#include <cstdlib>
#include <map>

#include "hfdll/Common/CriticalSection.h"
#include "hfdll/HFStringRoutines.h"
#include "hfdll/Logger/SFormat.h"

namespace HalvernFramework {
namespace Logger {

using HalvernFramework::Inner::THFString;

namespace {

// The message text and the whole line each hold this many characters,
// terminator included.
const unsigned kLineSize = 1024;

typedef std::map<THFString<wchar_t>, SLogger> LoggerTable;

LoggerTable* g_loggers = nullptr;

// Guards the table and the reading of the settings. Made on first use and
// never destroyed, so a report from another library's exit code still finds it.
CriticalSection& loggersLock()
{
    static CriticalSection* lock = new CriticalSection;
    return *lock;
}

void destroyLoggers()
{
    delete g_loggers;
    g_loggers = nullptr;
}

// Appends text to line[length] within the line's size.
unsigned append(wchar_t* line, unsigned length, const wchar_t* text)
{
    while (*text && length + 1 < kLineSize)
        line[length++] = *text++;
    line[length] = 0;
    return length;
}

}  // namespace

SLogger& SLogger::getInstance(const wchar_t* module)
{
    CriticalSectionLock guard(&loggersLock());
    if (!g_loggers) {
        g_loggers = new LoggerTable;
        std::atexit(&destroyLoggers);
    }
    const THFString<wchar_t> key(module);
    LoggerTable::iterator found = g_loggers->find(key);
    if (found != g_loggers->end())
        return found->second;
    return g_loggers->emplace(key, SLogger(SLoggerData(module))).first->second;
}

SLogger::SLogger(const SLoggerData& data) : m_data(data), m_policy(data)
{
}

void SLogger::formattedReport(const wchar_t* fmt, ...)
{
    if (!m_policy.canPrint())
        return;

    wchar_t line[kLineSize];
    line[0] = 0;
    unsigned length = 0;
    if (m_data.isShowTime()) {
        wchar_t time[256];
        SFormat::currentTimeStamp(&time);
        length = append(line, length, L"[");
        length = append(line, length, time);
        length = append(line, length, L"]");
    }
    if (m_data.isShowModule()) {
        if (length)
            length = append(line, length, L" ");
        length = append(line, length, &m_data.getModuleName()[0]);
    }
    if (m_data.isShowThread()) {
        if (length)
            length = append(line, length, L" ");
        wchar_t thread[128];
        HFStringRoutines::Snprintf(thread, 128, L"{%X}", SFormat::getThreadId());
        length = append(line, length, thread);
    }
    if (length)
        length = append(line, length, L": ");

    // The message is cut so that CR LF still fits the line.
    wchar_t message[kLineSize];
    va_list args;
    va_start(args, fmt);
    HFStringRoutines::VSnprintf(message, kLineSize, fmt, args);
    va_end(args);
    const unsigned terminator = 2;
    const unsigned room = kLineSize - 1 - length > terminator ? kLineSize - 1 - length - terminator : 0;
    for (unsigned i = 0; message[i] && i < room; ++i)
        line[length++] = message[i];
    line[length] = 0;
    length = append(line, length, SPrintingPolicy::lineTerminator());
    m_policy.print(line);
}

void SLogger::unformattedReport(const wchar_t* fmt, ...)
{
    if (!m_policy.canPrint())
        return;

    wchar_t message[kLineSize];
    va_list args;
    va_start(args, fmt);
    HFStringRoutines::VSnprintf(message, kLineSize, fmt, args);
    va_end(args);

    // Each line feed becomes CR LF (a CR already before it stays); what
    // does not fit the text any more is cut.
    wchar_t text[kLineSize];
    unsigned length = 0;
    for (unsigned i = 0; message[i] && length + 1 < kLineSize; ++i) {
        if (message[i] == L'\n') {
            if (length + 2 >= kLineSize)
                break;
            text[length++] = L'\r';
        }
        text[length++] = message[i];
    }
    text[length] = 0;
    m_policy.print(text);
}

}  // namespace Logger
}  // namespace HalvernFramework
