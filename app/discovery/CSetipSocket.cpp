/*
 * Builds, sends and reads the maker's UDP broadcast probe. SendProbeRequest is the entry point:
 * CreateSockets makes one non-blocking broadcast socket per local IPv4 address, the receive
 * time-out is set to one second, the fixed 65-byte request goes out from each socket, and a search
 * end is fixed five time-outs later. Each Receive then waits at most one time-out and never past
 * that end. ParseProbeReply cuts a reply into fields at fixed offsets, and DumpProbeReply traces
 * them. A socket whose send fails is closed and dropped; all sockets close on destruction or on
 * the next CreateSockets.
 */
#include "app/discovery/CSetipSocket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/program/DebugPrint.h"
#include "win/clock.h"

namespace {

// Stops at the first zero byte or after size bytes, so a field filled to its end without a
// terminator stays bounded: 20 name bytes "ABC" then zeros give "ABC".
std::string FieldText(const BYTE* field, size_t size)
{
    const char* text = reinterpret_cast<const char*>(field);
    return std::string(text, strnlen(text, size));
}

std::string DottedAddress(const BYTE* bytes)
{
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

}  // namespace

void MakeProbeRequest(BYTE request[kProbePacketSize])
{
    static const BYTE head[] = {0x03, 0x00, 0x00, 0xF0, 0xAF, 0xFF, 0xFF};
    // All 65 bytes are zeroed first, so only the seven head bytes can be non-zero.
    memset(request, 0, kProbePacketSize);
    memcpy(request, head, sizeof head);
}

ProbeReply ParseProbeReply(const BYTE reply[kProbePacketSize])
{
    ProbeReply parsed;
    parsed.type = reply[0];
    parsed.name = FieldText(reply + 7, 20);
    parsed.description = FieldText(reply + 27, 26);
    parsed.ipAddress = DottedAddress(reply + 53);
    // Bytes 57-60 are not read; the gateway's four bytes end at byte 64, the packet's last.
    parsed.gateway = DottedAddress(reply + 61);
    return parsed;
}

void DumpProbeReply(const BYTE reply[kProbePacketSize])
{
    const ProbeReply parsed = ParseProbeReply(reply);
    const std::wstring dashes(59, L'-');
    DebugPrintRaw(L"%s\n", dashes.c_str());
    DebugPrintRaw(L"Packet Type : %.2x\n", parsed.type);
    DebugPrintRaw(L"GateWay : %S\n", parsed.gateway.c_str());
    DebugPrintRaw(L"IP Addr : %S\n", parsed.ipAddress.c_str());
    DebugPrintRaw(L"Printer Name : %S\n", parsed.name.c_str());
    DebugPrintRaw(L"Printer Desc : %S\n", parsed.description.c_str());
    DebugPrintRaw(L"%s\n", dashes.c_str());
}

CSetipSocket::CSetipSocket() = default;

CSetipSocket::~CSetipSocket()
{
    CloseSockets();
}

void CSetipSocket::CloseSockets()
{
    for (SOCKET s : m_sockets)
        closesocket(s);
    m_sockets.clear();
}

bool CSetipSocket::CreateSockets()
{
    // Closing first makes a second call replace the sockets instead of adding to them.
    CloseSockets();
    char name[256] = {};
    // When the machine's name or addresses cannot be read, no sockets are made and true is
    // returned; sends and receives then do nothing.
    if (gethostname(name, sizeof name) != 0)
        return true;
    const hostent* host = gethostbyname(name);
    if (!host)
        return true;
    int count = 0;
    // h_addr_list ends with a null pointer; the count bounds the loop and the trace.
    while (host->h_addr_list[count])
        ++count;
    DebugPrintRaw(L"No of interfaces = %d\n", count);
    for (int i = 0; i < count; ++i) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        memcpy(&local.sin_addr, host->h_addr_list[i], sizeof local.sin_addr);
        const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (s == INVALID_SOCKET)
            return false;
        int on = 1;
        ULONG nonBlocking = 1;
        if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
            ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
            closesocket(s);
            return false;
        }
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
        DebugPrintRaw(L"Addr%d = %S\n", i, text);
        bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);  // a socket that cannot bind sends from any address
        m_sockets.push_back(s);
    }
    return true;
}

bool CSetipSocket::SendBroadcast(const BYTE* data, int length, const char* selector)
{
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(kProbePort);
    // Only the selector's emptiness matters: a null or empty selector broadcasts, and any other
    // sends to targetAddress, read up to its 16 bytes. If that does not parse as dotted IPv4,
    // nothing is sent and false is returned.
    const bool directed = selector && *selector;
    if (!directed)
        destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    else if (inet_pton(AF_INET, std::string(targetAddress, strnlen(targetAddress, sizeof targetAddress)).c_str(),
                       &destination.sin_addr) != 1)
        return false;
    bool allSent = true;
    // The iterator advances only on a successful send. Erasing a failed socket keeps it out of
    // later sends and receives: with three sockets where the second fails, two remain and false is
    // returned.
    for (auto it = m_sockets.begin(); it != m_sockets.end();) {
        if (sendto(*it, data, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr*>(&destination),
                   sizeof destination) == length) {
            ++it;
            continue;
        }
        closesocket(*it);
        it = m_sockets.erase(it);
        allSent = false;
    }
    return allSent;
}

int CSetipSocket::Receive(BYTE* buffer, int length)
{
    // The buffer is zeroed first, so a result of 0 always leaves it empty.
    memset(buffer, 0, static_cast<size_t>(length));
    if (m_sockets.empty())
        return 0;
    std::vector<WSAPOLLFD> fds;
    for (SOCKET s : m_sockets)
        fds.push_back(WSAPOLLFD{s, POLLIN, 0});
    // A datagram too long for the buffer is dropped and the wait goes on, up
    // to the time-out from the call: a stream of them cannot hold the caller.
    ULONGLONG deadline = GetTickCount64() + TimeoutMs();
    // Once the search end has passed, 0 is returned without polling. Before it, the wait is cut to
    // the end: with a 1000 ms time-out and 300 ms of search left, the wait is at most 300 ms.
    if (m_searchEnd != 0) {
        if (GetTickCount64() >= m_searchEnd)
            return 0;
        deadline = std::min(deadline, m_searchEnd);
    }
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const int timeout = now < deadline ? static_cast<int>(deadline - now) : 0;
        // Zero ready sockets means the time ran out and a negative result is an error; both end
        // the call with 0.
        if (WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeout) <= 0)
            return 0;
        bool dropped = false;
        for (const WSAPOLLFD& fd : fds) {
            if (!(fd.revents & (POLLIN | POLLERR)))
                continue;
            // The datagram's whole size, also when it does not fit.
            const ssize_t size = recv(fd.fd, buffer, static_cast<size_t>(length), MSG_TRUNC);
            // A datagram that is too long is cleared from the buffer and skipped, and the other
            // ready sockets are still checked.
            if (size > length) {
                memset(buffer, 0, static_cast<size_t>(length));
                dropped = true;
            } else if (size > 0) {
                return static_cast<int>(size);
            }
        }
        // Only a dropped datagram keeps the loop polling. A zero-size datagram or a receive error
        // with no drop ends the call with 0.
        if (!dropped || GetTickCount64() >= deadline)
            return 0;
    }
}

bool CSetipSocket::SetTimeout(int seconds, int microseconds)
{
    m_timeoutSeconds = seconds;
    m_timeoutMicroseconds = microseconds;
    return true;
}

ULONGLONG CSetipSocket::TimeoutMs() const
{
    // Negative parts count as zero, and microseconds round up: 50000 µs gives 50 ms, 1 µs gives 1
    // ms, and 0 s plus 1000000 µs gives 1000 ms.
    const ULONGLONG seconds = m_timeoutSeconds > 0 ? static_cast<ULONGLONG>(m_timeoutSeconds) : 0;
    const ULONGLONG microseconds = m_timeoutMicroseconds > 0 ? static_cast<ULONGLONG>(m_timeoutMicroseconds) : 0;
    return seconds * 1000 + (microseconds + 999) / 1000;
}

bool SendProbeRequest(CSetipSocket& probe)
{
    BYTE request[kProbePacketSize];
    MakeProbeRequest(request);
    // The second send runs only if the first returns false; failed sockets are already dropped, so
    // it goes out from the rest.
    if (!probe.CreateSockets() || !probe.SetTimeout(0, 1000000) ||
        !(probe.SendBroadcast(request, kProbePacketSize, "") || probe.SendBroadcast(request, kProbePacketSize, "")))
        return false;
    // With SetTimeout(0, 1000000) this is 5 × 1000 ms, so replies are collected for at most five
    // seconds after the send.
    probe.SetSearchEnd(GetTickCount64() + kProbeSearchTimeouts * probe.TimeoutMs());
    return true;
}
