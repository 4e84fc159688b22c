// The file objects behind hub and printer device paths, and the overlapped
// request handling they share: ReadFile, WriteFile and DeviceIoControl on an
// overlapped handle return FALSE with ERROR_IO_PENDING while the device has
// not answered, the OVERLAPPED's event is set on completion, CancelIo ends
// pending requests with ERROR_OPERATION_ABORTED unless they completed first.
// A handle opened without FILE_FLAG_OVERLAPPED waits, up to the driver's
// time-out (then ERROR_SEM_TIMEOUT).
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "tessel/fileobject.h"
#include "usb/tree.h"

namespace tessel::platform::usb {

class DeviceFile : public FileObject {
public:
    DeviceFile(std::shared_ptr<Tree> tree, std::shared_ptr<DevNode> node, uint64_t openId, DWORD access, DWORD flags);
    ~DeviceFile() override;

    BOOL Cancel() override;
    BOOL OverlappedResult(OVERLAPPED* overlapped, DWORD* done, BOOL wait) override;

protected:
    // Turns a transfer's answer into the call's result: the Windows error,
    // and the byte count in count. Runs on the completing thread; it may
    // write the caller's buffers, which the caller keeps until completion.
    using Finish = std::function<DWORD(Transfer& transfer, DWORD& count)>;

    // Runs the transfer as the request of the current call, on the device
    // behind this file or (a hub's port) on target.
    BOOL Run(const std::shared_ptr<Transfer>& transfer, OVERLAPPED* overlapped, DWORD* done, Finish finish,
             DWORD syncTimeoutMs, std::shared_ptr<DevNode> target = nullptr);
    // A request answered without the device.
    BOOL Immediate(DWORD error, DWORD count, OVERLAPPED* overlapped, DWORD* done);
    // ERROR_SUCCESS, or the error a test set for the code on this node.
    DWORD InjectedError(DWORD code);

    std::shared_ptr<Tree> tree_;
    std::shared_ptr<DevNode> node_;
    DWORD access_;
    bool overlapped_;

private:
    struct Request;
    struct Pending;

    uint64_t openId_;
    std::shared_ptr<Pending> pending_;
};

// Encoding of a completed request's status in OVERLAPPED.Internal.
ULONG_PTR CompletedStatus(DWORD error);
DWORD ErrorOfStatus(ULONG_PTR status);

std::shared_ptr<FileObject> OpenHub(std::shared_ptr<Tree> tree, std::shared_ptr<DevNode> node, uint64_t openId,
                                    DWORD access, DWORD flags);
std::shared_ptr<FileObject> OpenScanner(std::shared_ptr<Tree> tree, std::shared_ptr<DevNode> node, uint64_t openId,
                                        DWORD access, DWORD flags);
std::shared_ptr<FileObject> OpenPrinter(std::shared_ptr<Tree> tree, std::shared_ptr<DevNode> node, uint64_t openId,
                                        DWORD access, DWORD flags);

}  // namespace tessel::platform::usb
