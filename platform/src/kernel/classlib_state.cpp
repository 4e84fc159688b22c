// The class library's shared module-state pointers (tessel/classlib.h).
#include <atomic>

#include "tessel/classlib.h"

namespace tessel::platform {

namespace {

// Each thread's own current state, null until set on that thread.
thread_local void* t_current = nullptr;
// One program state shared by all threads, read and written atomically.
std::atomic<void*> g_program{nullptr};

}  // namespace

void* ClassLibraryCurrentState()
{
    return t_current;
}

void SetClassLibraryCurrentState(void* state)
{
    t_current = state;
}

void* ClassLibraryProgramState()
{
    return g_program.load();
}

void SetClassLibraryProgramState(void* state)
{
    g_program.store(state);
}

}  // namespace tessel::platform
