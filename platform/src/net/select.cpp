// select with the original's meaning, over poll: the sets are counted arrays
// of sockets, so no socket number is too large for them.
#include <poll.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "kernel/wait_internal.h"
#include "win/winsock.h"

#undef select

namespace {

// One per distinct socket: its pollfd and the sets it came from; except changes the write test
// below.
struct Entry {
    pollfd poll;
    bool read = false;
    bool write = false;
    bool except = false;
};

Entry& EntryFor(std::vector<Entry>& entries, SOCKET s)
{
    // A linear search, so a socket in several sets gets a single pollfd with all its events.
    for (Entry& entry : entries)
        if (entry.poll.fd == s)
            return entry;
    entries.push_back(Entry{pollfd{s, 0, 0}});
    return entries.back();
}

DWORD Milliseconds(const timeval* timeout)
{
    // No timeout waits without end; a negative part means do not wait.
    if (!timeout)
        return INFINITE;
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0)
        return 0;
    // Microseconds round up: 1 s and 1 µs give 1001 ms. A long wait is capped at INFINITE - 1 so
    // that it never turns into an endless one.
    const long long ms = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
    return ms >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(ms);
}

// Keeps the set's sockets that test ready; returns how many.
int Keep(fd_set* set, const std::vector<Entry>& entries, bool (*ready)(const Entry&))
{
    if (!set)
        return 0;
    unsigned kept = 0;
    // Compacts in place and keeps the order; kept never passes i, so no unread socket is
    // overwritten.
    for (unsigned i = 0; i < set->fd_count; ++i) {
        const SOCKET s = set->fd_array[i];
        for (const Entry& entry : entries) {
            if (entry.poll.fd == s && ready(entry)) {
                set->fd_array[kept++] = s;
                break;
            }
        }
    }
    set->fd_count = kept;
    return static_cast<int>(kept);
}

}  // namespace

// The first argument is ignored; the sets carry their own counts.
int WinsockSelect(int, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout)
{
    std::vector<Entry> entries;
    for (fd_set* set : {readfds, writefds, exceptfds}) {
        if (!set)
            continue;
        // At most FD_SETSIZE sockets are read from a set, whatever fd_count says.
        for (unsigned i = 0; i < set->fd_count && i < FD_SETSIZE; ++i) {
            Entry& entry = EntryFor(entries, set->fd_array[i]);
            if (set == readfds) {
                entry.read = true;
                entry.poll.events |= POLLIN;
            } else if (set == writefds) {
                entry.write = true;
                entry.poll.events |= POLLOUT;
            } else {
                entry.except = true;
                entry.poll.events |= POLLPRI;
            }
        }
    }
    // With every set null or empty the call fails at once, without waiting.
    if (entries.empty()) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    // Built in the same order as entries, so revents is copied back by index.
    std::vector<pollfd> fds;
    for (const Entry& entry : entries)
        fds.push_back(entry.poll);
    const int count = tessel::platform::detail::PollOnClock(fds.data(), fds.size(), Milliseconds(timeout));
    if (count < 0)
        return SOCKET_ERROR;  // errno gives WSAGetLastError its number
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].poll.revents = fds[i].revents;
        // One socket poll does not know fails the whole call, and the sets are left as they came.
        if (fds[i].revents & POLLNVAL) {
            WSASetLastError(WSAENOTSOCK);
            return SOCKET_ERROR;
        }
    }
    // A set is ready to read on data, hang-up or error; a socket in two sets counts once in each,
    // so the sum can be larger than the number of sockets.
    return Keep(readfds, entries, [](const Entry& e) { return (e.poll.revents & (POLLIN | POLLHUP | POLLERR)) != 0; }) +
           Keep(writefds, entries,
                [](const Entry& e) {
                    // A failure (error or hang-up) is reported in writefds only when the socket is
                    // not also in exceptfds. A failed connect in both sets shows only in
                    // exceptfds; in writefds alone it shows there.
                    const short failed = e.poll.revents & (POLLERR | POLLHUP);
                    return (e.poll.revents & POLLOUT && !(failed && e.except)) || (failed && !e.except);
                }) +
           Keep(exceptfds, entries, [](const Entry& e) { return (e.poll.revents & (POLLPRI | POLLERR)) != 0; });
}

int WSAPoll(LPWSAPOLLFD fds, ULONG count, INT timeout)
{
    if (!fds || count == 0) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    // A negative timeout waits without end; 0 returns at once.
    const DWORD milliseconds = timeout < 0 ? INFINITE : static_cast<DWORD>(timeout);
    const int ready = tessel::platform::detail::PollOnClock(fds, count, milliseconds);
    return ready < 0 ? SOCKET_ERROR : ready;  // errno gives WSAGetLastError its number
}
