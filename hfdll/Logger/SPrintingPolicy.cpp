/*
 * Sends report text to two sinks. The debugger output is on when bit 0 of the mode is set. The log
 * file is on when bit 1 is set, and its one handle is shared by every SLogFile in the process. The
 * handle is opened when the live count of instances rises from 0 to 1, if that instance has a file
 * name, and closed when the count falls back to 0. Both steps run under one lock that also guards
 * each write. SPrintingPolicy builds both sinks from a logger's settings and writes a text to each
 * enabled one.
 */
#include "hfdll/Logger/SPrintingPolicy.h"

#include <string>

#include "hfdll/Common/CriticalSection.h"
#include "hfdll/Logger/SLoggerData.h"
#include "win/codepage.h"
#include "win/debug.h"
#include "win/file.h"
#include "win/handle.h"

namespace HalvernFramework {
namespace Logger {

namespace {

const wchar_t kLineTerminator[] = L"\r\n";

// Opening and closing the shared handle, and each line's write, happen
// under this lock.
CriticalSection& fileLock()
{
    static CriticalSection* lock = new CriticalSection;  // outlives the loggers destroyed at exit
    return *lock;
}

bool isOpen(HANDLE file)
{
    // Both null and INVALID_HANDLE_VALUE count as closed. CreateFileW reports failure with the
    // latter.
    return file != nullptr && file != INVALID_HANDLE_VALUE;
}

}  // namespace

// SDebugConsole

SDebugConsole::SDebugConsole() : m_enabled(true)
{
}
// Mode 1 or 3 enables the debugger output; mode 2 does not.
SDebugConsole::SDebugConsole(uint32_t mode) : m_enabled((mode & 1) != 0)
{
}
SDebugConsole::SDebugConsole(const SDebugConsole& other) : m_enabled(other.m_enabled)
{
}

SDebugConsole& SDebugConsole::operator=(const SDebugConsole& other)
{
    m_enabled = other.m_enabled;
    return *this;
}

bool SDebugConsole::print(const wchar_t* text) const
{
    if (!m_enabled || !text)
        return false;
    OutputDebugStringW(text);
    return true;
}

const wchar_t* SDebugConsole::lineTerminator()
{
    return kLineTerminator;
}

// SLogFile

HANDLE SLogFile::m_file = INVALID_HANDLE_VALUE;
// Counts live SLogFile objects, not open files. The handle exists only while this is above zero.
volatile LONG SLogFile::m_count_open_file = 0;

SLogFile::SLogFile(const Inner::THFString<wchar_t>& fileName, uint32_t mode)
    : m_enabled((mode & 2) != 0), m_fileName(fileName)
{
    addInstance();
}

// A copy joins the count, so destroying the copy cannot close the handle while the original still
// needs it.
SLogFile::SLogFile(const SLogFile& other) : m_enabled(other.m_enabled), m_fileName(other.m_fileName)
{
    addInstance();
}

// Both objects are already counted, so assignment copies the fields and leaves the count and
// handle alone.
SLogFile& SLogFile::operator=(const SLogFile& other)
{
    if (this != &other) {
        m_enabled = other.m_enabled;
        m_fileName = other.m_fileName;
    }
    return *this;
}

void SLogFile::addInstance()
{
    CriticalSectionLock guard(&fileLock());
    // The increment and the open happen under the lock that print also takes, so no write can see
    // a count of 1 before the handle is set.
    if (InterlockedIncrement(&m_count_open_file) == 1 && !m_fileName.isEmpty()) {
        // Append access alone: each line goes to the end of the file in one
        // write, so that lines of processes logging at once neither mix nor
        // overwrite each other.
        m_file = CreateFileW(&m_fileName[0], GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    }
}

SLogFile::~SLogFile()
{
    CriticalSectionLock guard(&fileLock());
    // After closing, the handle is reset so that a later first instance opens the file again.
    if (InterlockedDecrement(&m_count_open_file) == 0) {
        if (isOpen(m_file))
            CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }
}

bool SLogFile::isValid() const
{
    return isOpen(m_file);
}

bool SLogFile::canPrint() const
{
    return isValid() && m_enabled;
}

bool SLogFile::print(const wchar_t* text) const
{
    if (!text || !m_enabled)
        return false;
    const std::string bytes = tessel::platform::WideToUtf16Le(text, false);
    // Text that converts to no bytes counts as written, without taking the lock or touching the
    // file.
    if (bytes.empty())
        return true;
    CriticalSectionLock guard(&fileLock());
    if (!isOpen(m_file))
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(m_file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Flushed after every line, so each line is on disk before print returns.
    FlushFileBuffers(m_file);
    // A short write counts as failure.
    return ok && written == bytes.size();
}

const wchar_t* SLogFile::lineTerminator()
{
    return kLineTerminator;
}

// SPrintingPolicy

SPrintingPolicy::SPrintingPolicy(const SLoggerData& data)
    : m_console(data.getLoggerMode()), m_file(data.getLogFileName(), data.getLoggerMode())
{
}

bool SPrintingPolicy::canPrint() const
{
    // An enabled debugger output is enough, even when no file is open.
    return m_console.isEnabled() || m_file.canPrint();
}

bool SPrintingPolicy::print(const wchar_t* text) const
{
    // Returns true once any sink is enabled, whether or not the individual writes succeed.
    if (!canPrint() || !text)
        return false;
    m_console.print(text);
    if (m_file.canPrint())
        m_file.print(text);
    return true;
}

const wchar_t* SPrintingPolicy::lineTerminator()
{
    return kLineTerminator;
}

}  // namespace Logger
}  // namespace HalvernFramework
