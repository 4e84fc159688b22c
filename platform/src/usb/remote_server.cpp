/*
 * Serves a simulated USB tree to clients over a Unix-domain stream socket. BusServer keeps a list
 * of root hubs, hubs and devices under one lock, and each Add or Unplug broadcasts a frame to
 * every connected client. A new client first receives one frame per existing node, then a ready
 * frame. One acceptor thread takes connections and starts a reader thread per client; that reader
 * decodes submit and cancel frames, passes transfers to the node's UsbFunction and sends a
 * completion frame when each finishes. Listen must succeed before clients can connect; Stop, also
 * run by the destructor, ends the acceptor first and then each reader.
 */
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "tessel/usbremote.h"
#include "tessel/usbsimdevice.h"
#include "usb/wire.h"
#include "win/error.h"
#include "win/usbioctl.h"

namespace tessel::platform::usb {

namespace {

// RootHub nodes have no parent and no descriptors; Hub nodes carry descriptors but no function;
// Device nodes hold the function that serves transfers.
enum class Kind { RootHub, Hub, Device };

// One node of the served tree. The id is 0 until Add assigns it; parent is 0 for a root hub; port
// is the 1-based port on the parent; ports is set only for hubs.
struct ServedNode {
    NodeId id;
    Kind kind;
    NodeId parent;
    BYTE port;
    BYTE ports;
    std::shared_ptr<UsbFunction> function;
    std::vector<BYTE> deviceDescriptor;
    std::vector<BYTE> configDescriptor;
    std::wstring serial;
};

// Encodes a node as the frame a client needs to rebuild it: root hubs send id and port count, hubs
// add parent, port and descriptors, and devices send parent, port, descriptors and serial but no
// port count. Kind::Device leaves the switch and falls through to the plug frame.
std::vector<BYTE> NodeFrame(const ServedNode& node)
{
    switch (node.kind) {
    case Kind::RootHub:
        return wire::Writer(wire::kRootHub).U32(node.id).U8(node.ports).Frame();
    case Kind::Hub:
        return wire::Writer(wire::kHub)
            .U32(node.id)
            .U32(node.parent)
            .U8(node.port)
            .U8(node.ports)
            .Bytes(node.deviceDescriptor)
            .Bytes(node.configDescriptor)
            .Frame();
    case Kind::Device:
        break;
    }
    return wire::Writer(wire::kPlug)
        .U32(node.id)
        .U32(node.parent)
        .U8(node.port)
        .Bytes(node.deviceDescriptor)
        .Bytes(node.configDescriptor)
        .Text(node.serial)
        .Frame();
}

// One connected socket. sendLock keeps whole frames from interleaving on fd, because broadcasts
// and completions from other threads can send at the same time. lock guards transfers, keyed by
// the client's own id, each kept with the function it was submitted to so a cancel or disconnect
// can reach it. closed is set by the reader thread as its last step.
struct Client {
    int fd = -1;
    std::mutex sendLock;
    std::mutex lock;
    std::map<uint64_t, std::pair<std::shared_ptr<UsbFunction>, std::shared_ptr<Transfer>>> transfers;
    std::thread reader;
    std::atomic<bool> closed{false};

    bool Send(const std::vector<BYTE>& frame)
    {
        std::lock_guard<std::mutex> guard(sendLock);
        return wire::SendFrame(fd, frame);
    }
};

}  // namespace

// lock guards nodes, nextId and clients. nextId starts at 1 so that AddHub and Plug can return 0
// for failure.
struct BusServer::Impl {
    mutable std::mutex lock;
    std::vector<ServedNode> nodes;  // parents before children
    NodeId nextId = 1;
    int listenFd = -1;
    std::string path;
    std::thread acceptor;
    std::vector<std::shared_ptr<Client>> clients;

    // The pointer is valid only while lock is held and nodes is not changed, since push_back or
    // erase may move the elements.
    ServedNode* Find(NodeId id)
    {
        auto it = std::find_if(nodes.begin(), nodes.end(), [id](const ServedNode& n) { return n.id == id; });
        return it == nodes.end() ? nullptr : &*it;
    }

    // True only when hub is an existing root hub or hub, port is within 1..ports, and no hub or
    // device already sits on that port. Root hubs are skipped in the scan because they sit on no
    // port.
    bool PortFree(NodeId hub, BYTE port)
    {
        ServedNode* parent = Find(hub);
        if (!parent || parent->kind == Kind::Device || port < 1 || port > parent->ports)
            return false;
        return std::none_of(nodes.begin(), nodes.end(), [&](const ServedNode& n) {
            return n.parent == hub && n.port == port && n.kind != Kind::RootHub;
        });
    }

    // Callers hold lock, and Accept holds it while sending its snapshot, so a client being
    // accepted gets each node exactly once: in the snapshot or in this frame.
    void Broadcast(const std::vector<BYTE>& frame)
    {
        for (const auto& client : clients)
            client->Send(frame);
    }

    // Caller holds lock. Ids count up from 1: a first AddRootHub returns 1, a hub added on it then
    // returns 2.
    NodeId Add(ServedNode node)
    {
        node.id = nextId++;
        nodes.push_back(node);
        Broadcast(NodeFrame(nodes.back()));
        return node.id;
    }

    void Serve(std::shared_ptr<Client> client);
    void Accept();
};

// Runs on the client's reader thread until the socket closes, a submit frame is cut short, or an
// unknown frame type arrives; then it cancels the transfers still open.
void BusServer::Impl::Serve(std::shared_ptr<Client> client)
{
    std::vector<BYTE> body;
    // The completion handler holds only a weak pointer, so a transfer that outlives the client
    // does not keep it alive; once the Client is freed its completions are dropped.
    std::weak_ptr<Client> weak = client;
    while (wire::ReceiveFrame(client->fd, body)) {
        wire::Reader in(body);
        BYTE type = in.U8();
        // A submit frame holds the client's id, node, transfer kind, endpoint, the 8-byte setup
        // packet, the IN length and the OUT data, in that order.
        if (type == wire::kSubmit) {
            uint64_t id = in.U64();
            NodeId node = in.U32();
            BYTE kind = in.U8();
            BYTE endpoint = in.U8();
            SetupPacket setup;
            setup.requestType = in.U8();
            setup.request = in.U8();
            setup.value = in.U16();
            setup.index = in.U16();
            setup.length = in.U16();
            DWORD inLength = in.U32();
            std::vector<BYTE> data = in.Bytes();
            // A short or malformed frame ends the connection instead of submitting.
            if (!in.Ok())
                break;
            // Copied under the server lock because Unplug may drop the node meanwhile; it stays
            // null when the node is unknown or is a hub or root hub, which have no function.
            std::shared_ptr<UsbFunction> function;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (ServedNode* served = Find(node))
                    function = served->function;
            }
            // Any kind value other than Control or BulkOut becomes a BulkIn of inLength bytes.
            std::shared_ptr<Transfer> transfer =
                kind == static_cast<BYTE>(TransferType::Control)   ? Transfer::Control(setup, std::move(data))
                : kind == static_cast<BYTE>(TransferType::BulkOut) ? Transfer::BulkOut(endpoint, std::move(data))
                                                                   : Transfer::BulkIn(endpoint, inLength);
            {
                // Stored before SetHandler and Submit so that a transfer completing at once inside
                // Submit finds and erases its entry; a repeated id replaces the earlier entry.
                std::lock_guard<std::mutex> guard(client->lock);
                client->transfers[id] = {function, transfer};
            }
            // Runs on whichever thread completes the transfer: it drops the entry, then sends the
            // id, error, byte count and IN data back.
            transfer->SetHandler([weak, id](Transfer& t) {
                auto c = weak.lock();
                if (!c)
                    return;
                {
                    std::lock_guard<std::mutex> guard(c->lock);
                    c->transfers.erase(id);
                }
                c->Send(wire::Writer(wire::kComplete).U64(id).U32(t.Error()).U32(t.Count()).Bytes(t.InData()).Frame());
            });
            if (function)
                function->Submit(transfer);
            else
                transfer->Complete(ERROR_DEVICE_NOT_CONNECTED);  // unplugged meanwhile
        } else if (type == wire::kCancel) {
            // An id that is not open is ignored. With a function, the function decides how to
            // cancel; without one, the transfer is completed as aborted here.
            uint64_t id = in.U64();
            std::pair<std::shared_ptr<UsbFunction>, std::shared_ptr<Transfer>> entry;
            {
                std::lock_guard<std::mutex> guard(client->lock);
                auto it = client->transfers.find(id);
                if (it != client->transfers.end())
                    entry = it->second;
            }
            if (entry.first)
                entry.first->Cancel(entry.second);
            else if (entry.second)
                entry.second->Complete(ERROR_OPERATION_ABORTED);
        } else {
            // Any other frame type closes the connection.
            break;
        }
    }
    // The client has gone: its transfers are given up.
    std::map<uint64_t, std::pair<std::shared_ptr<UsbFunction>, std::shared_ptr<Transfer>>> open;
    {
        std::lock_guard<std::mutex> guard(client->lock);
        open.swap(client->transfers);
    }
    for (auto& [id, entry] : open) {
        if (entry.first)
            entry.first->Cancel(entry.second);
    }
    // Set last so that Accept joins this thread only after the cleanup; the fd stays open until
    // Accept or Stop closes it.
    client->closed = true;
}

// Runs on the acceptor thread and returns when accept fails with anything but EINTR, which Stop
// brings about by shutting the listening socket down.
void BusServer::Impl::Accept()
{
    for (;;) {
        int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        auto client = std::make_shared<Client>();
        client->fd = fd;
        // Held through pruning, the snapshot, registration and the reader's start, so no Add or
        // Unplug frame can fall between a client's snapshot and its ready frame.
        std::lock_guard<std::mutex> guard(lock);
        // Clients that have gone are let go here.
        for (auto it = clients.begin(); it != clients.end();) {
            // Joining here does not wait long, because closed is the reader's last step.
            if ((*it)->closed) {
                (*it)->reader.join();
                ::close((*it)->fd);
                it = clients.erase(it);
            } else {
                ++it;
            }
        }
        for (const ServedNode& node : nodes)
            client->Send(NodeFrame(node));
        // Marks the end of the initial snapshot.
        client->Send(wire::Writer(wire::kReady).Frame());
        clients.push_back(client);
        // Started only after the client is listed, so broadcasts already reach it when its first
        // submit is read.
        client->reader = std::thread([this, client] { Serve(client); });
    }
}

BusServer::BusServer() : impl_(std::make_unique<Impl>())
{
}

BusServer::~BusServer()
{
    Stop();
}

// Fails when the path is empty, does not fit sun_path together with its terminating NUL (hence
// >=), or a socket is already listening.
bool BusServer::Listen(const std::string& socketPath)
{
    sockaddr_un address{};
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path || impl_->listenFd >= 0)
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ::unlink(socketPath.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    impl_->listenFd = fd;
    impl_->path = socketPath;
    // The acceptor gets a raw Impl pointer; the destructor's Stop joins it before impl_ is freed.
    impl_->acceptor = std::thread([impl = impl_.get()] { impl->Accept(); });
    return true;
}

// Repeat calls return at once because listenFd is reset to -1. Order matters: the acceptor is
// stopped first so no new client appears, then each client's socket is shut down to wake its
// reader, joined and closed. Nodes are kept.
void BusServer::Stop()
{
    if (impl_->listenFd < 0)
        return;
    ::shutdown(impl_->listenFd, SHUT_RDWR);
    impl_->acceptor.join();
    ::close(impl_->listenFd);
    impl_->listenFd = -1;
    ::unlink(impl_->path.c_str());
    // Clients are swapped out under the lock and joined without it, because a reader handling a
    // submit takes impl_->lock.
    std::vector<std::shared_ptr<Client>> clients;
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        clients.swap(impl_->clients);
    }
    for (const auto& client : clients) {
        ::shutdown(client->fd, SHUT_RDWR);
        client->reader.join();
        ::close(client->fd);
    }
}

// Root hubs need no free port, so this never fails, and any number can be added.
NodeId BusServer::AddRootHub(BYTE ports)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->Add({0, Kind::RootHub, 0, 0, ports, nullptr, {}, {}, {}});
}

// Builds the hub's descriptors before taking the lock: hub device class and one interface with
// endpoint 0x81 (IN, number 1). The node gets no function, so transfers sent to it complete with
// ERROR_DEVICE_NOT_CONNECTED. Returns 0 when the port is not free.
NodeId BusServer::AddHub(NodeId parentHub, BYTE port, BYTE ports, WORD vendorId, WORD productId)
{
    SimDevice hub;
    hub.SetIds(vendorId, productId);
    hub.SetDeviceClass(USB_DEVICE_CLASS_HUB);
    SimDevice::Interface hubInterface;
    hubInterface.interfaceClass = USB_DEVICE_CLASS_HUB;
    hubInterface.endpoints = {0x81};
    hub.SetInterfaces({hubInterface});
    std::lock_guard<std::mutex> guard(impl_->lock);
    if (!impl_->PortFree(parentHub, port))
        return 0;
    return impl_->Add(
        {0, Kind::Hub, parentHub, port, ports, nullptr, hub.DeviceDescriptor(), hub.ConfigurationDescriptor(), {}});
}

// Reads the descriptors and serial from the device before taking the server lock. Returns 0 for a
// null device or a port that is not free.
NodeId BusServer::Plug(NodeId hub, BYTE port, std::shared_ptr<UsbFunction> device)
{
    if (!device)
        return 0;
    ServedNode node{0,
                    Kind::Device,
                    hub,
                    port,
                    0,
                    device,
                    device->DeviceDescriptor(),
                    device->ConfigurationDescriptor(),
                    device->SerialNumber()};
    std::lock_guard<std::mutex> guard(impl_->lock);
    if (!impl_->PortFree(hub, port))
        return 0;
    return impl_->Add(std::move(node));
}

// Root hubs cannot be unplugged. Because parents come first in nodes, one pass collects the whole
// subtree: unplugging hub 2 with child 3 and grandchild 4 adds 3 (parent 2), then 4 (parent 3).
// Only the removed node's id is broadcast. Detached runs on each removed function after the lock
// is released.
bool BusServer::Unplug(NodeId id)
{
    std::vector<std::shared_ptr<UsbFunction>> gone;
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        ServedNode* node = impl_->Find(id);
        if (!node || node->kind == Kind::RootHub)
            return false;
        std::vector<NodeId> doomed{id};
        for (const ServedNode& n : impl_->nodes) {  // parents come first
            if (std::find(doomed.begin(), doomed.end(), n.parent) != doomed.end())
                doomed.push_back(n.id);
        }
        auto& nodes = impl_->nodes;
        for (const ServedNode& n : nodes) {
            if (n.function && std::find(doomed.begin(), doomed.end(), n.id) != doomed.end())
                gone.push_back(n.function);
        }
        nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                                   [&](const ServedNode& n) {
                                       return std::find(doomed.begin(), doomed.end(), n.id) != doomed.end();
                                   }),
                    nodes.end());
        impl_->Broadcast(wire::Writer(wire::kUnplug).U32(id).Frame());
    }
    for (const auto& function : gone)
        function->Detached();
    return true;
}

// Counts clients whose reader has not ended; closed clients stay listed until the next accept.
size_t BusServer::ClientCount() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return std::count_if(impl_->clients.begin(), impl_->clients.end(),
                         [](const auto& client) { return !client->closed; });
}

}  // namespace tessel::platform::usb
