// net-snmp first: its descriptor sets are the C library's, which the layer's
// socket header renames to the Winsock set from there on.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>

#include "scout/framework/Cmn/SNMPSDK2/SSNMPReactor.h"

#include <new>
#include <vector>

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/Common/SStopwatch.h"
#include "scout/framework/Cmn/SNMPSDK2/SNetSnmpLibrary.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSession.h"
#include "win/winsock.h"

namespace HalvernFramework::SNMPSDK2 {

namespace Inner {

namespace {

// net-snmp's large descriptor sets take any descriptor number; the C
// library's fd_set stops at 1024, so it is never used here.
class SLargeFdSet : private SNoncopyable {
public:
    SLargeFdSet() { netsnmp_large_fd_set_init(&m_set, 64); }
    ~SLargeFdSet() { netsnmp_large_fd_set_cleanup(&m_set); }
    netsnmp_large_fd_set* get() { return &m_set; }

private:
    netsnmp_large_fd_set m_set;
};

}  // namespace

// Gathers the sockets and earliest timeout of every session handle under the library mutex, then
// copies the sockets into the Winsock set and lowers waitLimitMs to that timeout. Returns false
// when every handle reports no pending timeout, which includes the case of no handles at all.
bool SSNMPReactorImpl::prepare(WinsockFdSet& readSet, uint32_t& waitLimitMs)
{
    FD_ZERO(&readSet);
    timeval limit;
    limit.tv_sec = waitLimitMs / 1000;
    limit.tv_usec = (waitLimitMs % 1000) * 1000;
    int count = 0;
    size_t idle = 0;
    SLargeFdSet sockets;
    {
        SMutexLocker locker(s_snmp_mutex);
        EnsureNetSnmpStarted();
        for (void* handle : handles) {
            int block = 0;
            timeval next = limit;
            int sessionCount = 0;
            // next starts at the current limit, so each handle can only lower it; NOALARMS keeps
            // net-snmp's alarms out of the result.
            snmp_sess_select_info2_flags(handle, &sessionCount, sockets.get(), &next, &block, NETSNMP_SELECT_NOALARMS);
            // The count is the highest descriptor plus one over all handles, and it bounds the
            // copy loop below.
            if (sessionCount > count)
                count = sessionCount;
            if (block)
                ++idle;
            else if (next.tv_sec < limit.tv_sec || (next.tv_sec == limit.tv_sec && next.tv_usec < limit.tv_usec))
                limit = next;
        }
    }
    for (int fd = 0; fd < count; ++fd)
        if (netsnmp_large_fd_is_set(fd, sockets.get()))
            FD_SET(fd, &readSet);
    // Microseconds round up so the wait never ends before the timeout: 2 s plus 1500 µs gives 2002
    // ms.
    waitLimitMs = static_cast<uint32_t>(limit.tv_sec * 1000 + (limit.tv_usec + 999) / 1000);
    return idle < handles.size();
}

int SSNMPReactorImpl::wait(WinsockFdSet& readSet, uint32_t waitLimitMs)
{
    timeval limit;
    limit.tv_sec = waitLimitMs / 1000;
    limit.tv_usec = (waitLimitMs % 1000) * 1000;
    // Winsock ignores the first argument; a timeout returns 0, and run turns that into a timeout
    // pass.
    return select(0, &readSet, nullptr, nullptr, &limit);
}

void SSNMPReactorImpl::process(const WinsockFdSet* ready)
{
    // A call-back may add or remove sessions.
    const std::vector<void*> current(handles.begin(), handles.end());
    SLargeFdSet readable;
    if (ready)
        for (unsigned i = 0; i < ready->fd_count; ++i)
            netsnmp_large_fd_setfd(ready->fd_array[i], readable.get());
    // A null ready means the wait timed out, so each handle runs its timeouts instead of reading
    // sockets.
    SMutexLocker locker(s_snmp_mutex);
    EnsureNetSnmpStarted();
    for (void* handle : current) {
        if (ready)
            snmp_sess_read2(handle, readable.get());
        else
            snmp_sess_timeout(handle);
    }
}

bool SSNMPReactorImpl::run(uint32_t budgetMs)
{
    SStopwatch stopwatch;
    uint32_t remaining = budgetMs;
    for (;;) {
        WinsockFdSet readSet;
        uint32_t waitLimit = remaining;
        if (!prepare(readSet, waitLimit))
            return false;
        const int ready = wait(readSet, waitLimit);
        // After a select failure the rest of the budget is slept away, so a caller looping on run
        // does not spin; the call still returns true.
        if (ready < 0) {
            HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_TRACE, L"[ERROR] Inner::SSNMPReactorImpl::run: select error: %d",
                   WSAGetLastError());
            const uint32_t elapsed = stopwatch.elapsed();
            if (elapsed < budgetMs)
                SleepMs(budgetMs - elapsed);
            return true;
        }
        process(ready > 0 ? &readSet : nullptr);
        const uint32_t elapsed = stopwatch.elapsed();
        // The loop continues while budget remains: with 500 ms budgeted and 120 ms gone, the next
        // wait is at most 380 ms.
        if (elapsed >= budgetMs)
            return true;
        remaining = budgetMs - elapsed;
    }
}

}  // namespace Inner

// A failed allocation leaves m_impl null, and every method checks for that.
SSNMPReactor::SSNMPReactor() : m_impl(new (std::nothrow) Inner::SSNMPReactorImpl)
{
}

SSNMPReactor::~SSNMPReactor()
{
    delete m_impl;
}

bool SSNMPReactor::addSession(const SSNMPSession& session)
{
    if (!m_impl || !session.getLibraryHandle())
        return false;
    // A handle already present returns true before the limit check, so adding it again never fails
    // on a full reactor.
    if (m_impl->handles.count(session.getLibraryHandle()))
        return true;
    if (m_impl->handles.size() >= Inner::SSNMPReactorImpl::kMaxSessions)
        return false;
    m_impl->handles.insert(session.getLibraryHandle());
    return true;
}

bool SSNMPReactor::removeSession(const SSNMPSession& session)
{
    // Returns false when the handle was not registered.
    return m_impl && m_impl->handles.erase(session.getLibraryHandle()) != 0;
}

unsigned SSNMPReactor::getSessionCount() const
{
    return m_impl ? static_cast<unsigned>(m_impl->handles.size()) : 0;
}

bool SSNMPReactor::run(unsigned long milliseconds)
{
    return m_impl && m_impl->run(static_cast<uint32_t>(milliseconds));
}

}  // namespace HalvernFramework::SNMPSDK2
