// The one path from the framework's device and network classes to the
// per-module logger, so that every report site reads alike.
#pragma once

#include "hfdll/Logger/SAssertImpl.h"
#include "hfdll/Logger/SLogger.h"

namespace HalvernFramework::Inner {

// One formatted line to the logger of module.
template <class... Args> inline void Report(const wchar_t* module, const wchar_t* fmt, Args... args)
{
    Logger::SLogger::getInstance(module).formattedReport(fmt, args...);
}

// The dump text of a buffer as the ports log it (at most 200 characters).
struct SDumpText {
    SDumpText(const void* data, unsigned size) { Logger::SAssertImpl::dumpMemory(data, size, text, 200); }
    wchar_t text[200];
};

}  // namespace HalvernFramework::Inner
