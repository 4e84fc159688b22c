// The settings of one module's logger, read once from "Debug.ini" beside the
// host executable: [Modules] <tag> = mode (bit 0 debugger output, bit 1 the
// log file), [Format] ShowTime, ShowModule, ShowThread.
#pragma once

#include <cstdint>

#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework {
namespace Logger {

class HFDLL_API SLoggerData {
public:
    explicit SLoggerData(const wchar_t* module);

    // Full path of "HFTest.log" beside the host executable.
    const Inner::THFString<wchar_t>& getLogFileName() const { return m_logFileName; }
    // The tag when the module logs at all, else empty.
    const Inner::THFString<wchar_t>& getModuleName() const { return m_moduleName; }
    uint32_t getLoggerMode() const { return m_mode; }
    bool isShowTime() const { return m_showTime; }
    bool isShowModule() const { return m_showModule; }
    bool isShowThread() const { return m_showThread; }

private:
    static const char* modulesSection();
    static const char* formatSection();
    static const char* showTimeKey();
    static const char* showModuleKey();
    static const char* showThreadKey();

    void readSettings(const wchar_t* module);

    Inner::THFString<wchar_t> m_logFileName;
    Inner::THFString<wchar_t> m_moduleName;
    uint32_t m_mode;
    bool m_showTime;
    bool m_showModule;
    bool m_showThread;
};

}  // namespace Logger
}  // namespace HalvernFramework
