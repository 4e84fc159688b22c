// One logger per module tag. What a module's reports do is decided once per
// process from "Debug.ini" beside the host executable (see SLoggerData).
// Reporting never fails for the caller: every failure inside is silent.
#pragma once

#include "hfdll/HFDLLExport.h"
#include "hfdll/Logger/SLoggerData.h"
#include "hfdll/Logger/SPrintingPolicy.h"

namespace HalvernFramework {
namespace Logger {

class HFDLL_API SLogger {
public:
    // The process's logger of module, made with its settings on the first
    // call; the reference stays valid until the process exits.
    static SLogger& getInstance(const wchar_t* module);

    explicit SLogger(const SLoggerData& data);

    // One line: the prefix the settings ask for ("[time] module {thread}: "),
    // the message, CR LF.
    void formattedReport(const wchar_t* fmt, ...);
    // The message alone, each line feed written as CR LF.
    void unformattedReport(const wchar_t* fmt, ...);

    const SLoggerData& getData() const { return m_data; }

private:
    SLoggerData m_data;
    SPrintingPolicy m_policy;
};

}  // namespace Logger
}  // namespace HalvernFramework
