// The maker's UDP broadcast probe on port 6000: a 65-byte request goes out
// from every local IPv4 address, and each of the maker's printers that
// understands it answers with a 65-byte reply naming itself and its
// addresses. One object per search, on the searching thread.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"
#include "win/winsock.h"

constexpr int kProbePort = 6000;
constexpr int kProbePacketSize = 65;
constexpr BYTE kProbeReplyType = 4;
// A search collects replies for at most this many receive time-outs from its
// request: a device that keeps sending (short datagrams, or its reply again
// and again) cannot hold it longer.
constexpr int kProbeSearchTimeouts = 5;

// The request: type 3 and the maker's six bytes.
void MakeProbeRequest(BYTE request[kProbePacketSize]);

// The fields of a reply; texts stop at their zero byte or at their field's end.
struct ProbeReply {
    BYTE type = 0;
    std::string name;         // bytes 7-26
    std::string description;  // bytes 27-52
    std::string ipAddress;    // bytes 53-56, dotted
    std::string gateway;      // bytes 61-64, dotted
};
ProbeReply ParseProbeReply(const BYTE reply[kProbePacketSize]);
// The reply's fields between dash lines to the debugger channel.
void DumpProbeReply(const BYTE reply[kProbePacketSize]);

class CSetipSocket {
public:
    CSetipSocket();
    virtual ~CSetipSocket();
    CSetipSocket(const CSetipSocket&) = delete;
    CSetipSocket& operator=(const CSetipSocket&) = delete;

    // One broadcast socket per local IPv4 address (the addresses of the
    // machine's own name), each bound to its address. True also when the
    // machine has no address (then nothing is sent or received); false when
    // a socket cannot be made broadcast and non-blocking.
    bool CreateSockets();
    // Sends the data to UDP port 6000 of 255.255.255.255 (selector empty) or
    // of targetAddress, once from each socket. A socket whose send fails is
    // closed and dropped, so that a second try goes out from the others;
    // false when a send failed.
    bool SendBroadcast(const BYTE* data, int length, const char* selector);
    // Waits up to the time-out for a datagram on any socket and returns its
    // size (at most length; the buffer is zeroed first); 0 when nothing came
    // or on an error. A datagram longer than the buffer is dropped unread.
    // No wait goes past the search's end, and from then on the result is 0
    // at once.
    int Receive(BYTE* buffer, int length);
    bool SetTimeout(int seconds, int microseconds);
    // The receive time-out in milliseconds (a started one counts whole).
    ULONGLONG TimeoutMs() const;
    // The end of the search as a tick of GetTickCount64; 0 (the default): none.
    void SetSearchEnd(ULONGLONG tick) { m_searchEnd = tick; }

    size_t SocketCount() const { return m_sockets.size(); }

    // The directed destination of SendBroadcast: a dotted IPv4 address.
    char targetAddress[16] = {};

private:
    void CloseSockets();

    int m_timeoutSeconds = 0;
    int m_timeoutMicroseconds = 50000;
    ULONGLONG m_searchEnd = 0;
    std::vector<SOCKET> m_sockets;
};

// The probing routines' start: the sockets, a receive time-out of one
// second, the request sent (a second time when the first send failed) and
// the search's end kProbeSearchTimeouts time-outs after it. False when the
// sockets cannot be made or both sends fail.
bool SendProbeRequest(CSetipSocket& probe);
