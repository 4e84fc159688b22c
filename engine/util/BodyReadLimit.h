// The bound on reading one answer's body as a whole. The internet layer's
// receive time-out bounds one wait, and every byte restarts it, so a peer
// that trickles its body would hold a reader for as long as it likes. The
// reads of one body therefore take at most kTimeFactor receive time-outs in
// all, on the system's clock like the system's other limits: before each
// read, Allow() cuts the request's receive time-out to what is left of the
// whole, and answers false once nothing is. The engine's HTTP clients and
// TesselApp's service client share it.
#pragma once

#include <algorithm>

#include "win/clock.h"
#include "win/types.h"
#include "win/wininet.h"

class BodyReadLimit {
public:
    static constexpr DWORD kTimeFactor = 10;

    // The limit of the request's own receive time-out; none when that is 0
    // or INFINITE. The whole starts now.
    explicit BodyReadLimit(HINTERNET request) : BodyReadLimit(request, ReceiveTimeout(request)) {}
    // The limit of the given receive time-out, the one the request has.
    BodyReadLimit(HINTERNET request, DWORD receiveTimeout)
        : m_request(request), m_timeout(receiveTimeout), m_wait(receiveTimeout)
    {
        if (Bounded())
            m_end = GetTickCount64() + static_cast<ULONGLONG>(m_timeout) * kTimeFactor;
    }

    ~BodyReadLimit() { Restore(); }

    BodyReadLimit(const BodyReadLimit&) = delete;
    BodyReadLimit& operator=(const BodyReadLimit&) = delete;

    // Before a read: false when the whole time is up; otherwise the read
    // waits at most what is left of it.
    bool Allow()
    {
        if (!Bounded())
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= m_end)
            return false;
        DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(m_timeout, m_end - now));
        if (wait != m_wait) {
            InternetSetOptionW(m_request, INTERNET_OPTION_RECEIVE_TIMEOUT, &wait, sizeof wait);
            m_wait = wait;
        }
        return true;
    }

    // The request gets its own receive time-out back (after a read, when the
    // request is the caller's for other uses too; at the latest at the end).
    void Restore()
    {
        if (m_wait != m_timeout) {
            InternetSetOptionW(m_request, INTERNET_OPTION_RECEIVE_TIMEOUT, &m_timeout, sizeof m_timeout);
            m_wait = m_timeout;
        }
    }

private:
    static DWORD ReceiveTimeout(HINTERNET request)
    {
        DWORD timeout = 0;
        DWORD size = sizeof timeout;
        return InternetQueryOptionW(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, &size) ? timeout : 0;
    }

    bool Bounded() const { return m_timeout != 0 && m_timeout != INFINITE; }

    HINTERNET m_request;
    DWORD m_timeout = 0;
    DWORD m_wait = 0;
    ULONGLONG m_end = 0;
};
