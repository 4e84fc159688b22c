/*
 * Measures elapsed milliseconds from the GetTickCount value taken at construction; SleepMs calls
 * Sleep.
 */
#include "scout/framework/Cmn/Common/SStopwatch.h"

#include "win/clock.h"

namespace HalvernFramework {

SStopwatch::SStopwatch() : m_start(GetTickCount())
{
}

uint32_t SStopwatch::elapsed() const
{
    return static_cast<uint32_t>(GetTickCount()) - m_start;
}

void SleepMs(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

}  // namespace HalvernFramework
