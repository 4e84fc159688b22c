// Where a module's reports go: the debugger output and the shared log file
// "HFTest.log" (UTF-16LE, no byte-order mark, appended line by line).
#pragma once

#include <cstdint>

#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"
#include "win/types.h"

namespace HalvernFramework {
namespace Logger {

class SLoggerData;

class HFDLL_API SDebugConsole {
public:
    SDebugConsole();                        // enabled
    explicit SDebugConsole(uint32_t mode);  // enabled by bit 0
    SDebugConsole(const SDebugConsole& other);
    SDebugConsole& operator=(const SDebugConsole& other);

    bool isEnabled() const { return m_enabled; }
    // The text to the debugger output when enabled.
    bool print(const wchar_t* text) const;
    static const wchar_t* lineTerminator();

private:
    bool m_enabled;
};

// Every instance shares the one handle of the log file, opened by the first
// live instance of the process and closed by the last.
class HFDLL_API SLogFile {
public:
    SLogFile(const Inner::THFString<wchar_t>& fileName, uint32_t mode);  // enabled by bit 1
    SLogFile(const SLogFile& other);
    SLogFile& operator=(const SLogFile& other);
    ~SLogFile();

    bool isValid() const;
    bool canPrint() const;
    // Appends the characters of text as UTF-16LE in one write and flushes;
    // true when all were written. A line never mixes with another thread's
    // or another process's line.
    bool print(const wchar_t* text) const;
    static const wchar_t* lineTerminator();

private:
    void addInstance();

    static HANDLE m_file;
    static volatile LONG m_count_open_file;

    bool m_enabled;
    Inner::THFString<wchar_t> m_fileName;
};

class HFDLL_API SPrintingPolicy {
public:
    explicit SPrintingPolicy(const SLoggerData& data);

    // The debugger output is enabled, or the log file is open and enabled.
    bool canPrint() const;
    bool print(const wchar_t* text) const;
    static const wchar_t* lineTerminator();

private:
    SDebugConsole m_console;
    SLogFile m_file;
};

}  // namespace Logger
}  // namespace HalvernFramework
