// What the waits and mutexes need of the thread layer.
#pragma once

#include <memory>

#include "tessel/wait.h"
#include "win/wait.h"

namespace tessel::platform::detail {

// Arms the calling thread's end-of-thread work (abandoning its mutexes,
// signalling its thread object). Called by every path that can make the
// thread an owner.
void EnsureThreadState();

// The object behind the GetCurrentThread pseudo handle.
std::shared_ptr<Waitable> CurrentThreadObject();

// Abandons the mutexes the thread owns (mutex.cpp).
void AbandonMutexesOf(DWORD threadId);

}  // namespace tessel::platform::detail

// The pseudo handle's value, as on the original platform.
#define TESSEL_CURRENT_THREAD_PSEUDO_HANDLE ((HANDLE)(LONG_PTR)-2)
