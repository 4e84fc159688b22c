/*
 * A UDP socket bound to kProbePort on every address answers probes from a background thread. Each
 * accepted request must be exactly kProbePacketSize bytes, start with 3, and come from only_ when
 * that is set. For each one, a datagram of every configured size is sent back to the sender, with
 * a pause after each. Full-size datagrams carry the reply type, a six-character text at offset 7
 * and, when replyAddress parses as IPv4, that address at offset 53; smaller ones are all zeros.
 * Two child modes are registered during static initialisation to run such a responder inside a
 * test host.
 */
#include "support/ProbeResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "sim/harness/ChildProcess.h"

const char kProbeResponderMode[] = "probe-responder";
const char kProbeStreamerMode[] = "probe-streamer";

ProbeResponder::ProbeResponder(std::vector<size_t> sizes, std::string only, std::chrono::milliseconds pause,
                               std::string replyAddress)
    : sizes_(std::move(sizes)), only_(std::move(only)), pause_(pause), replyAddress_(std::move(replyAddress))
{
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kProbePort);
    // bound_ only records whether bind succeeded; the thread is started either way, so callers
    // check Bound.
    bound_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    thread_ = std::thread([this] { Serve(); });
}
ProbeResponder::~ProbeResponder()
{
    // The thread sees stop_ within one 50 ms poll, or after the datagram it is sending, and only
    // then is the socket closed.
    stop_ = true;
    thread_.join();
    ::close(socket_);
}

void ProbeResponder::Serve()
{
    while (!stop_) {
        pollfd fd{socket_, POLLIN, 0};
        if (::poll(&fd, 1, 50) <= 0)
            continue;
        // One extra byte lets an oversized request show up as a longer read and be rejected,
        // rather than being cut to the exact size.
        BYTE request[kProbePacketSize + 1];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(socket_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        if (n != kProbePacketSize || request[0] != 3 || (!only_.empty() && only_ != text))
            continue;
        ++requests_;
        size_t sent = 0;
        for (size_t size : sizes_) {
            std::vector<BYTE> datagram(size, 0);
            if (size >= kProbePacketSize) {
                datagram[0] = kProbeReplyType;
                memcpy(&datagram[7], "LX4200", 6);
                in_addr own{};
                if (!replyAddress_.empty() && inet_pton(AF_INET, replyAddress_.c_str(), &own) == 1)
                    memcpy(&datagram[53], &own, 4);
            }
            sendto(socket_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
            ++sent;
            // The pause follows every datagram, the last one too, unless stop_ was set.
            if (stop_)
                break;
            std::this_thread::sleep_for(pause_);
        }
        // streamEnded_ is set only when the whole sequence went out without being stopped.
        if (sent == sizes_.size())
            streamEnded_ = true;
    }
}

namespace {

// A printer in a test host that answers with a short, an oversized and a whole reply.
int RespondInHost()
{
    ProbeResponder responder({1, 100, kProbePacketSize}, "");
    if (!responder.Bound())
        return 1;
    tessel::harness::TellParent("ready");
    for (;;)  // until the test stops it
        ::pause();
}
const bool registered = tessel::harness::RegisterChildMode(kProbeResponderMode, RespondInHost);

// A device in a test host that answers a probe with a minute of one-byte datagrams.
int StreamInHost()
{
    // 30000 datagrams with at least 2 ms after each make a stream of a minute or more.
    ProbeResponder responder(std::vector<size_t>(30000, 1), "", std::chrono::milliseconds(2));
    if (!responder.Bound())
        return 1;
    tessel::harness::TellParent("ready");
    for (;;)  // until the test stops it
        ::pause();
}
const bool streamerRegistered = tessel::harness::RegisterChildMode(kProbeStreamerMode, StreamInHost);

}  // namespace
