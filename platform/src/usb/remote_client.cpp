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
    explicit Link(int fd) : m_fd(fd), m_tree(std::make_shared<Tree>()) {}

    std::shared_ptr<Tree> GetTree() const { return m_tree; }

    void Start()
    {
        std::thread([self = shared_from_this()] { self->Read(); }).detach();
    }

    bool AwaitReady()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, kReadyTimeout, [this] { return m_ready || !m_alive; }) && m_ready;
    }

    void Submit(DWORD node, const std::shared_ptr<Transfer>& transfer)
    {
        uint64_t id;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_alive) {
                id = 0;
            } else {
                id = m_nextId++;
                m_pending[id] = transfer;
            }
        }
        if (id == 0) {
            transfer->Complete(ERROR_GEN_FAILURE);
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
            Fail(id, ERROR_GEN_FAILURE);
    }

    void Cancel(const std::shared_ptr<Transfer>& transfer)
    {
        uint64_t id = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (const auto& [key, pending] : m_pending) {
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
        std::lock_guard<std::mutex> guard(m_sendLock);
        return wire::SendFrame(m_fd, frame);
    }

    void Fail(uint64_t id, DWORD error)
    {
        std::shared_ptr<Transfer> transfer;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            auto it = m_pending.find(id);
            if (it == m_pending.end())
                return;
            transfer = it->second;
            m_pending.erase(it);
        }
        transfer->Complete(error);
    }

    void Read();

    int m_fd;
    std::shared_ptr<Tree> m_tree;
    std::mutex m_sendLock;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_alive = true;
    uint64_t m_nextId = 1;
    std::map<uint64_t, std::shared_ptr<Transfer>> m_pending;
    std::map<DWORD, NodeId> m_nodes;  // the server's node to ours
};

class RemoteFunction : public UsbFunction {
public:
    RemoteFunction(std::weak_ptr<Link> link, DWORD node, std::vector<BYTE> device, std::vector<BYTE> config,
                   std::wstring serial)
        : m_link(std::move(link)),
          m_node(node),
          m_device(std::move(device)),
          m_config(std::move(config)),
          m_serial(std::move(serial))
    {
    }

    std::vector<BYTE> DeviceDescriptor() override { return m_device; }
    std::vector<BYTE> ConfigurationDescriptor() override { return m_config; }
    std::wstring SerialNumber() override { return m_serial; }

    void Submit(const std::shared_ptr<Transfer>& transfer) override
    {
        if (auto link = m_link.lock())
            link->Submit(m_node, transfer);
        else
            transfer->Complete(ERROR_GEN_FAILURE);
    }

    void Cancel(const std::shared_ptr<Transfer>& transfer) override
    {
        if (auto link = m_link.lock())
            link->Cancel(transfer);
        else
            transfer->Complete(ERROR_OPERATION_ABORTED);
    }

private:
    std::weak_ptr<Link> m_link;
    DWORD m_node;
    std::vector<BYTE> m_device;
    std::vector<BYTE> m_config;
    std::wstring m_serial;
};

void Link::Read()
{
    std::vector<BYTE> body;
    while (wire::ReceiveFrame(m_fd, body)) {
        wire::Reader in(body);
        BYTE type = in.U8();
        if (type == wire::kComplete) {
            uint64_t id = in.U64();
            DWORD error = in.U32();
            DWORD count = in.U32();
            std::vector<BYTE> data = in.Bytes();
            std::shared_ptr<Transfer> transfer;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                auto it = m_pending.find(id);
                if (it != m_pending.end()) {
                    transfer = it->second;
                    m_pending.erase(it);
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
            auto it = m_nodes.find(server);
            return it == m_nodes.end() ? NodeId(0) : it->second;
        };
        if (type == wire::kRootHub) {
            BYTE ports = in.U8();
            m_nodes[node] = m_tree->AddRootHub(ports);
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
            m_nodes[node] = type == wire::kHub ? m_tree->AddHub(local(parent), port, ports, function)
                                               : m_tree->Plug(local(parent), port, function);
        } else if (type == wire::kUnplug) {
            m_tree->Unplug(local(node));
            m_nodes.erase(node);
        } else if (type == wire::kReady) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_ready = true;
            m_changed.notify_all();
        } else {
            break;
        }
    }
    // The simulator has gone: so have its devices.
    std::map<uint64_t, std::shared_ptr<Transfer>> pending;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_alive = false;
        pending.swap(m_pending);
        m_changed.notify_all();
    }
    for (auto& [id, transfer] : pending)
        transfer->Complete(ERROR_GEN_FAILURE);
    for (const auto& node : m_tree->Nodes()) {
        if (node->port != 0 && node->parent.lock() && node->parent.lock()->kind == NodeKind::RootHub)
            m_tree->Unplug(node->inst);
    }
    ::close(m_fd);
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
