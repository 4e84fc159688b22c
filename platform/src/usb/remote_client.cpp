// The tree of a BusServer in another process, mirrored into this one.
#include <condition_variable>
#include <cstring>
#include <map>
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

class Link : public std::enable_shared_from_this<Link> {
public:
    explicit Link(int fd) : fd_(fd), tree_(std::make_shared<Tree>()) {}

    std::shared_ptr<Tree> GetTree() const { return tree_; }

    void Start()
    {
        std::thread([self = shared_from_this()] { self->Read(); }).detach();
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
        if (!Send(frame))
            Fail(id, ERROR_DEVICE_NOT_CONNECTED);
    }

    void Cancel(const std::shared_ptr<Transfer>& transfer)
    {
        uint64_t id = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            for (const auto& [key, pending] : pending_) {
                if (pending == transfer)
                    id = key;
            }
        }
        if (id == 0 || !Send(wire::Writer(wire::kCancel).U64(id).Frame()))
            transfer->Complete(ERROR_OPERATION_ABORTED);
    }

private:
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
    }

    void Read();

    int fd_;
    std::shared_ptr<Tree> tree_;
    std::mutex sendLock_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool ready_ = false;
    bool alive_ = true;
    uint64_t nextId_ = 1;
    std::map<uint64_t, std::shared_ptr<Transfer>> pending_;
    std::map<DWORD, NodeId> nodes_;  // the server's node to ours
};

class RemoteFunction : public UsbFunction {
public:
    RemoteFunction(std::weak_ptr<Link> link, DWORD node, std::vector<BYTE> device, std::vector<BYTE> config,
                   std::wstring serial)
        : link_(std::move(link)),
          node_(node),
          device_(std::move(device)),
          config_(std::move(config)),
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

void Link::Read()
{
    std::vector<BYTE> body;
    while (wire::ReceiveFrame(fd_, body)) {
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
            continue;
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
                break;
            auto function = std::make_shared<RemoteFunction>(weak_from_this(), node, std::move(device),
                                                             std::move(config), std::move(serial));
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
            break;
        }
    }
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
    for (const auto& node : tree_->Nodes()) {
        if (node->port != 0 && node->parent.lock() && node->parent.lock()->kind == NodeKind::RootHub)
            tree_->Unplug(node->inst);
    }
    ::close(fd_);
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
