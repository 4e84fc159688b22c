#include "overlapped_event.h"

// SetEvent and ResetEvent belong to the events area of the layer. They are
// bound weakly so that file I/O does not depend on that area being linked:
// without it no handle can name an event, and there is nothing to signal.
__attribute__((weak)) BOOL SetEvent(HANDLE event);
__attribute__((weak)) BOOL ResetEvent(HANDLE event);

namespace tessel::platform {

void SignalOverlappedEvent(HANDLE event)
{
    if (SetEvent)
        SetEvent(event);
}

void ResetOverlappedEvent(HANDLE event)
{
    if (ResetEvent)
        ResetEvent(event);
}

}  // namespace tessel::platform
