/*
 * Gives the own process its handles: the pseudo-handle from GetCurrentProcess, and ProcessObject
 * handles that OpenProcess registers for the own id only. IsOwnProcess accepts either kind.
 */
#include "win/process.h"

#include <unistd.h>

#include "kernel/process_internal.h"
#include "tessel/handle.h"
#include "win/error.h"

namespace tessel::platform {

namespace {

// A handle of the own process.
class ProcessObject : public KernelObject {};

}  // namespace

bool detail::IsOwnProcess(HANDLE process)
{
    // The pseudo-handle is compared directly, not looked up; dynamic_cast below rejects handles of
    // other kinds.
    if (process == GetCurrentProcess())
        return true;
    std::shared_ptr<KernelObject> object = LookupHandle(process);
    return object && dynamic_cast<ProcessObject*>(object.get());
}

}  // namespace tessel::platform

using namespace tessel::platform;

HANDLE GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId)
{
    if (processId != GetCurrentProcessId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Each call registers a new handle.
    return RegisterHandle(std::make_shared<ProcessObject>());
}
