// A worker thread's hold on the search object it was started for.
//
// The dialog waits for its workers (a search, the status refresh) only so
// long: a worker may outlive the wait, e.g. behind a host whose filter call
// does not return. The rule that keeps that safe:
//   - a worker touches the object only while it holds a pin of its lease;
//     its start takes one, and it keeps it for its whole run except around
//     each call into the host (the one kind of call with no bound of its
//     own), which it makes with the pin given back;
//   - a pinned stretch never waits on anything but the framework's own
//     time-outs and the dialog's thread, which serves what it is sent while
//     it waits for a worker;
//   - the dialog, once it stops waiting for a worker's end, revokes the
//     lease: it waits only until no pin is held, so that wait ends with the
//     pinned stretch, and from then on every attempt of the worker to take
//     its pin back fails: it ends at once, touching nothing the object owns.
//     What it still holds (its records, a wrapper of its own, the blocks of
//     the host call) is its own.
// Threads that work for one search together (the range search's discovery
// and its listing) share one lease: the dialog lets go of them together.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "win/types.h"

class WorkerLease {
public:
    // A worker's pin: false once the lease is revoked.
    bool Take();
    void Give();
    // Waits, calling serve between short steps, until no pin is held, then
    // revokes the lease.
    void Revoke(const std::function<void()>& serve);
    bool Revoked() const;

private:
    mutable std::mutex lock_;
    int pins_ = 0;
    bool revoked_ = false;
};

// The pin of the calling worker thread on its lease, taken when it is made
// and given back when it goes. The code a worker runs on the object finds it
// through the thread (Current) to give it back around a call into the host.
class LeasePin {
public:
    explicit LeasePin(std::shared_ptr<WorkerLease> lease);
    ~LeasePin();
    LeasePin(const LeasePin&) = delete;
    LeasePin& operator=(const LeasePin&) = delete;

    bool Held() const { return held_; }
    // Gives the pin back (before a call into the host, or for good when the
    // worker is done with the object).
    void Suspend();
    // Takes it again: false when the dialog let go of the worker meanwhile.
    bool Resume();

    // The pin of the calling thread; null on a thread that holds none (the
    // dialog's own, a headless call's).
    static LeasePin* Current();
    // True on a worker whose dialog has let go of it: it must not touch the
    // object any more.
    static bool LetGo();

private:
    std::shared_ptr<WorkerLease> lease_;
    bool held_ = false;
    LeasePin* outer_ = nullptr;
};

// Starts a worker under the lease: routine(argument) runs with the thread's
// pin taken (not at all when the lease was revoked before it started). The
// thread's handle, or null when it could not be started.
HANDLE StartLeasedWorker(const std::shared_ptr<WorkerLease>& lease, DWORD(WINAPI* routine)(LPVOID), LPVOID argument);

// The dialog's thread waiting for a worker's thread: it serves what is sent
// to it and paints what needs painting between steps of the process clock
// (each also lets a moment of real time pass, so that a worker's waits that
// end in real time come too). True when the thread ended within boundMs.
bool WaitForWorkerThread(HANDLE thread, DWORD boundMs);
// One such step of waiting.
void ServeWhileWaiting();

// How long the dialog waits for a worker's end before it lets go of it.
constexpr DWORD kWorkerJoinWaitMs = 90000;
