/*
 * Carries out reads, writes and control requests on an open device node as transfers sent to the
 * tree. Run registers each request in a Pending list that the transfer's completion handler also
 * holds. A synchronous call waits on a private event, while an overlapped call returns
 * ERROR_IO_PENDING and later fills the caller's OVERLAPPED. OverlappedResult waits on the same
 * list until the request has left it. CompletedStatus and ErrorOfStatus convert between a Windows
 * error and the Internal status field.
 */
#include "usb/devicefile.h"

#include <algorithm>

#include "win/error.h"
#include "win/event.h"
#include "win/file.h"
#include "win/wait.h"

namespace tessel::platform::usb {

namespace {
// Completed with an error: the customer bit and the Windows error number, so
// that the status can never read as STATUS_PENDING.
constexpr ULONG_PTR kErrorStatus = 0xE0000000u;
}  // namespace

ULONG_PTR CompletedStatus(DWORD error)
{
    // Success is 0; any error gets the high bits set. For example, error 5 becomes 0xE0000005, and
    // ErrorOfStatus masks the bits off to give 5 back.
    return error == ERROR_SUCCESS ? 0 : (kErrorStatus | error);
}

DWORD ErrorOfStatus(ULONG_PTR status)
{
    return status == 0 ? ERROR_SUCCESS : static_cast<DWORD>(status & ~kErrorStatus);
}

struct DeviceFile::Request {
    OVERLAPPED* overlapped = nullptr;
    std::shared_ptr<Transfer> transfer;
    std::shared_ptr<DevNode> node;
    HANDLE syncEvent = nullptr;
    bool done = false;
    DWORD error = ERROR_SUCCESS;
    DWORD count = 0;
};

// Shared with the completion handlers, which may run after the file object is gone.
struct DeviceFile::Pending {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::shared_ptr<Request>> requests;

    void Complete(const std::shared_ptr<Request>& request, DWORD error, DWORD count)
    {
        HANDLE event = nullptr;
        {
            // The results are written and the request removed under the lock, so a waiter woken by
            // changed sees the finished fields. The event is set only after the lock is released.
            std::lock_guard<std::mutex> guard(lock);
            request->done = true;
            request->error = error;
            request->count = count;
            if (OVERLAPPED* ov = request->overlapped) {
                ov->InternalHigh = count;
                ov->Internal = CompletedStatus(error);
                event = ov->hEvent;
            } else {
                event = request->syncEvent;
            }
            // Removing the request is what OverlappedResult waits for.
            requests.erase(std::remove(requests.begin(), requests.end(), request), requests.end());
        }
        changed.notify_all();
        if (event)
            SetEvent(event);
    }
};

DeviceFile::DeviceFile(std::shared_ptr<Tree> tree, std::shared_ptr<DevNode> node, uint64_t openId, DWORD access,
                       DWORD flags)
    : tree_(std::move(tree)), node_(std::move(node)), access_(access), overlapped_((flags & FILE_FLAG_OVERLAPPED) != 0),
      openId_(openId), pending_(std::make_shared<Pending>())
{
}

DeviceFile::~DeviceFile()
{
    // Closing the last handle ends what is still pending, as on the original.
    Cancel();
    // The node is closed only after Cancel has run, passing this file's openId.
    tree_->Close(node_, openId_);
}

DWORD DeviceFile::InjectedError(DWORD code)
{
    // Gives the error the tree holds for this node and control code, the one Bus::FailIoControl
    // stores; ERROR_SUCCESS is treated as no injected error.
    return tree_->IoControlError(node_, code);
}

// Finishes a request without a transfer but reports it the way Run does: through done, through the
// OVERLAPPED status and event of an overlapped file, and through the last error.
BOOL DeviceFile::Immediate(DWORD error, DWORD count, OVERLAPPED* overlapped, DWORD* done)
{
    if (done)
        *done = count;
    if (overlapped_ && overlapped) {
        overlapped->InternalHigh = count;
        overlapped->Internal = CompletedStatus(error);
        if (overlapped->hEvent)
            SetEvent(overlapped->hEvent);
    }
    SetLastError(error);
    return error == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL DeviceFile::Run(const std::shared_ptr<Transfer>& transfer, OVERLAPPED* overlapped, DWORD* done, Finish finish,
                     DWORD syncTimeoutMs, std::shared_ptr<DevNode> target)
{
    auto request = std::make_shared<Request>();
    request->transfer = transfer;
    request->node = target ? std::move(target) : node_;
    // A call is asynchronous only when the file was opened with FILE_FLAG_OVERLAPPED and the
    // caller passes an OVERLAPPED; any other call waits.
    bool async = overlapped_ && overlapped;
    if (async) {
        request->overlapped = overlapped;
        // The OVERLAPPED is marked pending and its event reset before the transfer is submitted,
        // so a completion that arrives during Submit is not overwritten afterwards.
        overlapped->Internal = STATUS_PENDING;
        overlapped->InternalHigh = 0;
        if (overlapped->hEvent)
            ResetEvent(overlapped->hEvent);
    } else {
        request->syncEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!request->syncEvent)
            return FALSE;
    }
    if (done)
        *done = 0;
    {
        // The request is listed before the handler is set and the transfer submitted, so Cancel
        // and OverlappedResult can already see it.
        std::lock_guard<std::mutex> guard(pending_->lock);
        pending_->requests.push_back(request);
    }
    // The handler keeps the request's state alive: the device may answer after
    // the file object is gone, and the caller's OVERLAPPED must still learn it.
    std::shared_ptr<Pending> pending = pending_;
    transfer->SetHandler([pending, request, finish](Transfer& t) {
        DWORD count = 0;
        DWORD error = t.Error();
        // finish runs only when the transfer succeeded; it computes the count and may still return
        // an error. On a failed transfer, the count is the transfer's own.
        if (error == ERROR_SUCCESS)
            error = finish(t, count);
        else
            count = t.Count();
        pending->Complete(request, error, count);
    });
    tree_->Submit(request->node, transfer);

    if (!async) {
        DWORD wait = WaitForSingleObject(request->syncEvent, syncTimeoutMs);
        // After a timeout or failed wait, the transfer is cancelled and the wait repeats without
        // limit, because the handler still writes to the request and signals its event. The event
        // is closed only after that.
        if (wait != WAIT_OBJECT_0) {
            tree_->Cancel(request->node, transfer);
            WaitForSingleObject(request->syncEvent, INFINITE);
        }
        CloseHandle(request->syncEvent);
        DWORD error = request->error;
        // A request ended by the driver's own time-out reports it as such.
        if (wait != WAIT_OBJECT_0 && error == ERROR_OPERATION_ABORTED)
            error = ERROR_SEM_TIMEOUT;
        if (done)
            *done = request->count;
        SetLastError(error);
        return error == ERROR_SUCCESS ? TRUE : FALSE;
    }
    // The lock is checked in case the handler already ran during Submit. If so, the result is
    // returned at once, as a synchronous call would return it.
    std::lock_guard<std::mutex> guard(pending_->lock);
    if (request->done) {
        if (done)
            *done = request->count;
        SetLastError(request->error);
        return request->error == ERROR_SUCCESS ? TRUE : FALSE;
    }
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
}

BOOL DeviceFile::Cancel()
{
    std::vector<std::shared_ptr<Request>> requests;
    {
        std::lock_guard<std::mutex> guard(pending_->lock);
        // The list is copied so that the tree is asked to cancel without holding the lock that
        // Complete takes.
        requests = pending_->requests;
    }
    for (const auto& request : requests)
        tree_->Cancel(request->node, request->transfer);
    // Cancel reports success even when nothing was pending.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL DeviceFile::OverlappedResult(OVERLAPPED* overlapped, DWORD* done, BOOL wait)
{
    if (!overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        std::unique_lock<std::mutex> guard(pending_->lock);
        auto mine = [&] {
            return std::any_of(pending_->requests.begin(), pending_->requests.end(),
                               [&](const auto& r) { return r->overlapped == overlapped; });
        };
        // An OVERLAPPED still in this file's list is in flight. Without wait, the call fails with
        // ERROR_IO_INCOMPLETE; with wait, it blocks on changed until Complete removes the request.
        if (mine()) {
            if (!wait) {
                SetLastError(ERROR_IO_INCOMPLETE);
                return FALSE;
            }
            pending_->changed.wait(guard, [&] { return !mine(); });
        }
    }
    // An OVERLAPPED this file does not know about, but that is still marked STATUS_PENDING, is
    // also reported as ERROR_IO_INCOMPLETE.
    if (overlapped->Internal == STATUS_PENDING) {
        SetLastError(ERROR_IO_INCOMPLETE);
        return FALSE;
    }
    if (done)
        *done = static_cast<DWORD>(overlapped->InternalHigh);
    DWORD error = ErrorOfStatus(overlapped->Internal);
    SetLastError(error);
    return error == ERROR_SUCCESS ? TRUE : FALSE;
}

}  // namespace tessel::platform::usb
