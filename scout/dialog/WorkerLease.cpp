// The workers' leases on the search object, and the dialog's waits for them.
#include "scout/dialog/WorkerLease.h"

#include <chrono>
#include <thread>
#include <utility>

#include "win/clock.h"
#include "win/thread.h"
#include "win/wait.h"
#include "win/winmsg.h"

namespace {

// One step of the dialog's waits, on the process clock.
constexpr DWORD kWaitStepMs = 10;
// At most this many paints are handled in one step: a window that does not
// validate what it paints asks again at once.
constexpr int kPaintsPerStep = 16;

thread_local LeasePin* t_currentPin = nullptr;

struct LeasedStart {
    std::shared_ptr<WorkerLease> lease;
    DWORD(WINAPI* routine)(LPVOID);
    LPVOID argument;
};

DWORD WINAPI RunLeased(LPVOID argument)
{
    std::unique_ptr<LeasedStart> start(static_cast<LeasedStart*>(argument));
    LeasePin pin(start->lease);
    if (!pin.Held())
        return 0;
    return start->routine(start->argument);
}

}  // namespace

bool WorkerLease::Take()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (revoked_)
        return false;
    ++pins_;
    return true;
}

void WorkerLease::Give()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (pins_ > 0)
        --pins_;
}

void WorkerLease::Revoke(const std::function<void()>& serve)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (pins_ == 0) {
                revoked_ = true;
                return;
            }
        }
        serve();
    }
}

bool WorkerLease::Revoked() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return revoked_;
}

LeasePin::LeasePin(std::shared_ptr<WorkerLease> lease) : lease_(std::move(lease)), outer_(t_currentPin)
{
    held_ = lease_ && lease_->Take();
    t_currentPin = this;
}

LeasePin::~LeasePin()
{
    Suspend();
    t_currentPin = outer_;
}

void LeasePin::Suspend()
{
    if (held_)
        lease_->Give();
    held_ = false;
}

bool LeasePin::Resume()
{
    if (!held_ && lease_)
        held_ = lease_->Take();
    return held_;
}

LeasePin* LeasePin::Current()
{
    return t_currentPin;
}

bool LeasePin::LetGo()
{
    return t_currentPin && !t_currentPin->held_ && t_currentPin->lease_ && t_currentPin->lease_->Revoked();
}

HANDLE StartLeasedWorker(const std::shared_ptr<WorkerLease>& lease, DWORD(WINAPI* routine)(LPVOID), LPVOID argument)
{
    auto* start = new LeasedStart{lease, routine, argument};
    HANDLE thread = CreateThread(nullptr, 0, RunLeased, start, 0, nullptr);
    if (!thread)
        delete start;
    return thread;
}

void ServeWhileWaiting()
{
    // What other threads send is served inside the wait; the paints after it.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_SENDMESSAGE);
    MSG msg;
    for (int i = 0; i < kPaintsPerStep && PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            // For the loop that waits for it, after the wait.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        DispatchMessageW(&msg);
    }
    Sleep(kWaitStepMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool WaitForWorkerThread(HANDLE thread, DWORD boundMs)
{
    for (DWORD waited = 0; waited < boundMs; waited += kWaitStepMs) {
        if (MsgWaitForMultipleObjects(1, &thread, FALSE, 0, QS_SENDMESSAGE) == WAIT_OBJECT_0)
            return true;
        ServeWhileWaiting();
    }
    return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
}
