// The tree of a BusServer in another process, mirrored into this one.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "usb/backends.h"
#include "usb/wire.h"
#include "win/error.h"

namespace tessel::platform::usb {

namespace {

// How long a process waits for the simulator's tree when it first looks.
constexpr auto kReadyTimeout = std::chrono::seconds(5);

// The client's end of the link. Frames are read by one thread at a time:
// a thread that submits a control or bulk OUT request reads the socket
// itself until its answer is in (briefly), so a request costs no wake-up of
// another thread; the link's reader thread reads everything else, and stays
// out of the way while callers read.
class Link : public std::enable_shared_from_this<Link> {
public:
    explicit Link(int fd) : fd_(fd), tree_(std::make_shared<Tree>()) {}
    // Closed only with the link, so a caller still holding it never writes
    // to a descriptor that has been reused.
    ~Link() { ::close(fd_); }

    std::shared_ptr<Tree> GetTree() const { return tree_; }

    void Start()
    {
        std::thread([self = shared_from_this()] { self->Run(); }).detach();
    }

    bool AwaitReady()
    {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, kReadyTimeout, [this] { return ready_ || !alive_; }) && ready_;
    }

    void Submit(DWORD node, const std::shared_ptr<Transfer>& transfer)
    {
        uint64_t id;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!alive_) {
                id = 0;
            } else {
                id = nextId_++;
                pending_[id] = transfer;
                // Counted before the frame goes, so the reader thread keeps
                // away from the answer.
                if (transfer->Type() != TransferType::BulkIn)
                    ++callers_;
            }
        }
        if (id == 0) {
            transfer->Complete(ERROR_DEVICE_NOT_CONNECTED);
            return;
        }
        const SetupPacket& setup = transfer->Setup();
        std::vector<BYTE> frame = wire::Writer(wire::kSubmit)
                                      .U64(id)
                                      .U32(node)
                                      .U8(static_cast<BYTE>(transfer->Type()))
                                      .U8(transfer->Endpoint())
                                      .U8(setup.requestType)
                                      .U8(setup.request)
                                      .U16(setup.value)
                                      .U16(setup.index)
                                      .U16(setup.length)
                                      .U32(transfer->InLength())
                                      .Bytes(transfer->OutData())
                                      .Frame();
        const bool sent = Send(frame);
        // A read usually waits for data: it is answered by the reader thread.
        if (transfer->Type() != TransferType::BulkIn)
            ReadOwnAnswer(sent ? transfer : nullptr);
        if (!sent)
            Fail(id, ERROR_DEVICE_NOT_CONNECTED);
    }

    // The simulator is told and given kCancelAnswerWait to answer (a read
    // may have been answered meanwhile); then the transfer ends here with
    // ERROR_OPERATION_ABORTED whatever the simulator does, as the kernel ends
    // a cancelled transfer of a device that has stopped answering. An answer
    // that comes later finds no transfer.
    void Cancel(const std::shared_ptr<Transfer>& transfer)
    {
        const uint64_t id = PendingId(transfer);
        if (id != 0 && Send(wire::Writer(wire::kCancel).U64(id).Frame())) {
            std::unique_lock<std::mutex> guard(lock_);
            completed_.wait_for(guard, kCancelAnswerWait, [&] { return transfer->IsCompleted(); });
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            auto it = pending_.find(id);
            if (it != pending_.end() && it->second == transfer)
                pending_.erase(it);
        }
        transfer->Complete(ERROR_OPERATION_ABORTED);
    }

private:
    using Clock = std::chrono::steady_clock;
    // How long a caller reads for its own answer before it leaves it to the
    // reader thread, and how long the reader thread keeps away after a caller.
    static constexpr auto kOwnAnswerWait = std::chrono::milliseconds(20);
    static constexpr auto kQuiet = std::chrono::milliseconds(20);
    // How long a cancel waits for the simulator's answer.
    static constexpr auto kCancelAnswerWait = std::chrono::milliseconds(200);

    uint64_t PendingId(const std::shared_ptr<Transfer>& transfer)
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& [key, pending] : pending_) {
            if (pending == transfer)
                return key;
        }
        return 0;
    }

    // Wakes a cancel that waits for an answer; after a transfer's completion.
    void Completed()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
        }
        completed_.notify_all();
    }

    bool Send(const std::vector<BYTE>& frame)
    {
        std::lock_guard<std::mutex> guard(sendLock_);
        return wire::SendFrame(fd_, frame);
    }

    void Fail(uint64_t id, DWORD error)
    {
        std::shared_ptr<Transfer> transfer;
        {
            std::lock_guard<std::mutex> guard(lock_);
            auto it = pending_.find(id);
            if (it == pending_.end())
                return;
            transfer = it->second;
            pending_.erase(it);
        }
        transfer->Complete(error);
        Completed();
    }

    // Reading the socket is one thread's at a time; a thread that reads
    // already (a handler that submits) does not take it again.
    bool TakeReading()
    {
        bool expected = false;
        return reading_.compare_exchange_strong(expected, true);
    }
    void ReleaseReading() { reading_.store(false); }

    static bool Readable(int fd, int timeoutMs)
    {
        pollfd p{fd, POLLIN, 0};
        int result;
        do
            result = ::poll(&p, 1, timeoutMs);
        while (result < 0 && errno == EINTR);
        return result > 0;
    }

    // The caller reads frames until its transfer is answered or a short
    // wait is over; null: it only gives up its count.
    void ReadOwnAnswer(const std::shared_ptr<Transfer>& transfer)
    {
        if (transfer && TakeReading()) {
            const auto deadline = Clock::now() + kOwnAnswerWait;
            while (!transfer->IsCompleted()) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0 || !Readable(fd_, static_cast<int>(left)) || !ReadOne())
                    break;
            }
            ReleaseReading();
        }
        const bool answered = transfer && transfer->IsCompleted();
        {
            std::lock_guard<std::mutex> guard(lock_);
            --callers_;
            lastCaller_ = Clock::now();
            handOver_ = handOver_ || !answered;
        }
        if (!answered)
            idle_.notify_all();
    }

    // One frame and what it says; false when the simulator has gone or
    // sent something it should not.
    bool ReadOne();
    // The reader thread.
    void Run();
    void Shutdown();

    int fd_;
    std::shared_ptr<Tree> tree_;
    std::mutex sendLock_;
    std::atomic<bool> reading_{false};
    std::mutex lock_;
    std::condition_variable changed_;
    std::condition_variable idle_;
    std::condition_variable completed_;  // a transfer was answered
    int callers_ = 0;                    // threads reading (or about to read) their own answers
    Clock::time_point lastCaller_;       // when the last of them stopped
    bool handOver_ = false;              // one stopped before its answer came: the reader thread reads
    bool ready_ = false;
    bool alive_ = true;
    uint64_t nextId_ = 1;
    std::map<uint64_t, std::shared_ptr<Transfer>> pending_;
    std::map<DWORD, NodeId> nodes_;  // the server's node to ours; read and written only while reading
};

class RemoteFunction : public UsbFunction {
public:
    RemoteFunction(std::weak_ptr<Link> link, DWORD node, std::vector<BYTE> device, std::vector<BYTE> config,
                   std::wstring serial)
        : link_(std::move(link)), node_(node), device_(std::move(device)), config_(std::move(config)),
          serial_(std::move(serial))
    {
    }

    std::vector<BYTE> DeviceDescriptor() override { return device_; }
    std::vector<BYTE> ConfigurationDescriptor() override { return config_; }
    std::wstring SerialNumber() override { return serial_; }

    void Submit(const std::shared_ptr<Transfer>& transfer) override
    {
        if (auto link = link_.lock())
            link->Submit(node_, transfer);
        else
            transfer->Complete(ERROR_DEVICE_NOT_CONNECTED);
    }

    void Cancel(const std::shared_ptr<Transfer>& transfer) override
    {
        if (auto link = link_.lock())
            link->Cancel(transfer);
        else
            transfer->Complete(ERROR_OPERATION_ABORTED);
    }

private:
    std::weak_ptr<Link> link_;
    DWORD node_;
    std::vector<BYTE> device_;
    std::vector<BYTE> config_;
    std::wstring serial_;
};

bool Link::ReadOne()
{
    std::vector<BYTE> body;
    if (!wire::ReceiveFrame(fd_, body))
        return false;
    wire::Reader in(body);
    BYTE type = in.U8();
    if (type == wire::kComplete) {
        uint64_t id = in.U64();
        DWORD error = in.U32();
        DWORD count = in.U32();
        std::vector<BYTE> data = in.Bytes();
        std::shared_ptr<Transfer> transfer;
        {
            std::lock_guard<std::mutex> guard(lock_);
            auto it = pending_.find(id);
            if (it != pending_.end()) {
                transfer = it->second;
                pending_.erase(it);
            }
        }
        if (transfer && transfer->IsIn())
            transfer->Complete(error, std::move(data));
        else if (transfer)
            transfer->CompleteOut(error, count);
        if (transfer)
            Completed();
        return true;
    }
    DWORD node = in.U32();
    auto local = [this](DWORD server) {
        auto it = nodes_.find(server);
        return it == nodes_.end() ? NodeId(0) : it->second;
    };
    if (type == wire::kRootHub) {
        BYTE ports = in.U8();
        nodes_[node] = tree_->AddRootHub(ports);
    } else if (type == wire::kHub || type == wire::kPlug) {
        DWORD parent = in.U32();
        BYTE port = in.U8();
        BYTE ports = type == wire::kHub ? in.U8() : 0;
        std::vector<BYTE> device = in.Bytes();
        std::vector<BYTE> config = in.Bytes();
        std::wstring serial = type == wire::kPlug ? in.Text() : std::wstring();
        if (!in.Ok())
            return false;
        auto function = std::make_shared<RemoteFunction>(weak_from_this(), node, std::move(device), std::move(config),
                                                         std::move(serial));
        nodes_[node] = type == wire::kHub ? tree_->AddHub(local(parent), port, ports, function)
                                          : tree_->Plug(local(parent), port, function);
    } else if (type == wire::kUnplug) {
        tree_->Unplug(local(node));
        nodes_.erase(node);
    } else if (type == wire::kReady) {
        std::lock_guard<std::mutex> guard(lock_);
        ready_ = true;
        changed_.notify_all();
    } else {
        return false;
    }
    return true;
}

void Link::Run()
{
    for (;;) {
        {
            // Callers read their own answers: the reader thread waits until
            // none has for a while, or one leaves its answer to it.
            std::unique_lock<std::mutex> guard(lock_);
            while (!handOver_ && (callers_ > 0 || Clock::now() - lastCaller_ < kQuiet))
                idle_.wait_for(guard, kQuiet);
            handOver_ = false;
        }
        if (!Readable(fd_, -1) || !TakeReading())
            continue;
        // A caller may have taken the frame meanwhile.
        const bool alive = !Readable(fd_, 0) || ReadOne();
        ReleaseReading();
        if (!alive)
            break;
    }
    Shutdown();
}

void Link::Shutdown()
{
    // The simulator has gone: so have its devices.
    std::map<uint64_t, std::shared_ptr<Transfer>> pending;
    {
        std::lock_guard<std::mutex> guard(lock_);
        alive_ = false;
        pending.swap(pending_);
        changed_.notify_all();
    }
    for (auto& [id, transfer] : pending)
        transfer->Complete(ERROR_DEVICE_NOT_CONNECTED);
    Completed();
    while (!TakeReading())
        std::this_thread::yield();  // a caller still reading finishes first
    for (const auto& node : tree_->Nodes()) {
        if (node->port != 0 && node->parent.lock() && node->parent.lock()->kind == NodeKind::RootHub)
            tree_->Unplug(node->inst);
    }
    ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace

std::shared_ptr<Tree> ConnectRemoteTree(const std::string& socketPath)
{
    sockaddr_un address{};
    if (socketPath.size() >= sizeof address.sun_path)
        return nullptr;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto link = std::make_shared<Link>(fd);
    link->Start();
    link->AwaitReady();
    // The link lives as long as its reader: the tree's devices reach it weakly.
    return link->GetTree();
}

}  // namespace tessel::platform::usb
