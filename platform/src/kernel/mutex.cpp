/*
 * Implements the mutex calls with a Mutex kernel object that counts recursive ownership per thread
 * id and, when named, holds MutexLockFiles so other processes share it. Named mutexes are made or
 * found through NamedObjects, so each name has one object in the process. The ownership fields
 * change only under WaitMutex. A release first wakes local waiters and lets the file lock go only
 * if none of them took the mutex. When a thread ends, AbandonMutexesOf marks the mutexes it still
 * owns as abandoned.
 */
#include "win/mutex.h"

#include <mutex>
#include <unordered_set>

#include "kernel/mutex_lock_files.h"
#include "kernel/named_objects.h"
#include "kernel/thread_internal.h"
#include "kernel/wait_internal.h"
#include "tessel/handle.h"
#include "tessel/wait.h"
#include "win/error.h"
#include "win/handle.h"
#include "win/thread.h"
#include "win/wtext.h"

namespace tessel::platform::detail {

namespace {

class Mutex;

// Every mutex, so a thread's end can find the ones it owns (under WaitMutex).
std::unordered_set<Mutex*>& AllMutexes()
{
    // Allocated and never deleted, so mutexes destroyed during static destruction can still erase
    // themselves.
    static auto* all = new std::unordered_set<Mutex*>;
    return *all;
}

class Mutex final : public KernelObject, public Waitable {
public:
    Mutex(std::wstring name, std::unique_ptr<MutexLockFiles> files) : name_(std::move(name)), files_(std::move(files))
    {
        std::lock_guard<std::mutex> guard(WaitMutex());
        AllMutexes().insert(this);
    }

    ~Mutex() override
    {
        {
            std::lock_guard<std::mutex> guard(WaitMutex());
            AllMutexes().erase(this);
            // Closed while a thread owns it: the owner mark stays, so other processes see it abandoned.
            if (files_)
                files_->Disown(false);
        }
        // Unnamed mutexes never entered the namespace. For named ones the files are closed inside
        // Retire, under the namespace lock, so a FindOrCreate of the same name blocked in Live
        // does not open them while this process still holds the old ones.
        if (!name_.empty())
            NamedObjects::Retire(name_, [this] { files_.reset(); });
    }

    // With WaitMutex held.
    void TakeFor(DWORD threadId)
    {
        // IsSignaledFor runs first so a named mutex holds its owner file lock before Acquire
        // writes the owner mark; its answer is not checked.
        IsSignaledFor(threadId);
        Acquire(threadId);
    }

    BOOL Release(DWORD threadId)
    {
        std::lock_guard<std::mutex> guard(WaitMutex());
        if (owner_ != threadId) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        // Only the last of the recursive takes gives the mutex up: taken three times, it needs
        // three releases. Wake runs first so a waiting thread of this process can take it; if one
        // does, owner_ is no longer 0 and LetOtherProcessesIn keeps the file lock.
        if (--count_ == 0) {
            owner_ = 0;
            WaitDispatcher::Wake(*this);
            LetOtherProcessesIn(true);
        }
        return TRUE;
    }

    // With WaitMutex held: the owner thread ended.
    void Abandon(DWORD threadId)
    {
        if (owner_ != threadId)
            return;
        owner_ = 0;
        count_ = 0;
        abandoned_ = true;
        WaitDispatcher::Wake(*this);
        // owner_ is checked again because Wake may have passed the mutex to a local waiter; only
        // when it stayed free is the file lock dropped, without writing the clean mark.
        if (owner_ == 0 && files_ && files_->Owned()) {
            // The mark left in the owner file tells the next owner, here or elsewhere.
            abandoned_ = false;
            LetOtherProcessesIn(false);
        }
    }

protected:
    // The owner thread sees the mutex signaled, which makes it recursive. A named, unowned mutex
    // counts as signaled only once this process holds the owner file lock, which is taken here;
    // Unclaim lets that lock go again while no local thread owns the mutex.
    bool IsSignaledFor(DWORD threadId) override
    {
        if (owner_ != 0)
            return owner_ == threadId;
        if (!files_ || files_->Owned())
            return true;
        return files_->TryOwn(&filesAbandoned_);
    }

    // Returns true only when the mutex was abandoned since its last owner, by a local thread or by
    // a dead process; a recursive take returns false and leaves both flags alone.
    bool Acquire(DWORD threadId) override
    {
        if (owner_ == threadId) {
            ++count_;
            return false;
        }
        owner_ = threadId;
        count_ = 1;
        bool abandoned = abandoned_ || filesAbandoned_;
        abandoned_ = filesAbandoned_ = false;
        if (files_)
            files_->MarkOwned();
        return abandoned;
    }

    // Disown(false) leaves the owner mark as it is, so an abandonment reported by the file is
    // still seen by the next owner.
    void Unclaim(DWORD) override
    {
        if (owner_ == 0)
            LetOtherProcessesIn(false);
    }

    // Only mutexes with lock files are polled: another process can free them without any Wake in
    // this one.
    bool IsPolled() const override { return files_ != nullptr; }

private:
    // clean writes the released mark so the next owner in another process reports no abandonment;
    // filesAbandoned_ is cleared because that report belonged to the lock just given up.
    void LetOtherProcessesIn(bool clean)
    {
        if (owner_ == 0 && files_ && files_->Owned()) {
            files_->Disown(clean);
            filesAbandoned_ = false;
        }
    }

    std::wstring name_;
    std::unique_ptr<MutexLockFiles> files_;
    // Under WaitMutex:
    DWORD owner_ = 0;
    LONG count_ = 0;
    bool abandoned_ = false;       // by a thread of this process
    bool filesAbandoned_ = false;  // by a process that died owning it
};

}  // namespace

void AbandonMutexesOf(DWORD threadId)
{
    std::lock_guard<std::mutex> guard(WaitMutex());
    for (Mutex* mutex : AllMutexes())
        mutex->Abandon(threadId);
}

namespace {

// Unnamed mutexes skip the namespace and the lock files. Initial ownership is taken only when this
// call makes the name here and no other process has it open, so creating an existing name returns
// an unowned handle with ERROR_ALREADY_EXISTS.
HANDLE CreateOrOpen(BOOL initialOwner, LPCWSTR name, bool create)
{
    DWORD self = GetCurrentThreadId();
    if (!name || !*name) {
        auto mutex = std::make_shared<Mutex>(std::wstring(), nullptr);
        if (initialOwner) {
            EnsureThreadState();
            std::lock_guard<std::mutex> guard(WaitMutex());
            mutex->TakeFor(self);
        }
        SetLastError(ERROR_SUCCESS);
        return RegisterHandle(std::move(mutex));
    }
    std::wstring key(name);
    if (key.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    if (initialOwner)
        EnsureThreadState();
    bool existedElsewhere = false;
    bool existed = false;
    std::shared_ptr<KernelObject> object = NamedObjects::FindOrCreate(
        key,
        [&]() -> std::shared_ptr<KernelObject> {
            std::unique_ptr<MutexLockFiles> files =
                MutexLockFiles::Open(key, create, initialOwner && create, &existedElsewhere);
            if (!files)
                return nullptr;
            auto mutex = std::make_shared<Mutex>(key, std::move(files));
            if (initialOwner && create && !existedElsewhere) {
                std::lock_guard<std::mutex> guard(WaitMutex());
                mutex->TakeFor(self);
            }
            return mutex;
        },
        &existed);
    if (!object)
        return nullptr;  // the last error tells why
    // Fails when the name belongs to another kind of object.
    auto mutex = std::dynamic_pointer_cast<Mutex>(object);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HANDLE handle = RegisterHandle(std::move(mutex));
    if (create)
        SetLastError(existed || existedElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

}  // namespace

}  // namespace tessel::platform::detail

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    return tessel::platform::detail::CreateOrOpen(initialOwner, name, true);
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name)
{
    if (!name)
        return CreateMutexW(attributes, initialOwner, nullptr);
    return CreateMutexW(attributes, initialOwner, tessel::platform::Utf8ToWide(name).c_str());
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return tessel::platform::detail::CreateOrOpen(FALSE, name, false);
}

BOOL ReleaseMutex(HANDLE handle)
{
    auto mutex = tessel::platform::LookupHandleAs<tessel::platform::detail::Mutex>(handle);
    return mutex ? mutex->Release(GetCurrentThreadId()) : FALSE;
}
