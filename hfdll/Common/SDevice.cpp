/*
 * Runs printer I/O over one ISDevicePort that SDevice gets from an ISDeviceInfo. Write, read,
 * write-then-read and endpoint-zero requests loop over the port under one whole time-out. A port
 * time-out is retried after a pause, and an optional call-back sees progress before each call and
 * at the end, and may cancel. All state lives in SDeviceImpl. A CORRUPTED port result drops the
 * port and marks the device broken. A broken device reports opened and refuses I/O with IO_ERROR
 * until close clears the mark.
 */
#include "hfdll/Common/SDevice.h"

#include <new>

#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/SReport.h"
#include "win/clock.h"

namespace HalvernFramework::Inner {

using Common::ISDeviceCallback;
using Common::ISDeviceInfo;
using Common::ISDevicePort;
using Common::SDevicePortRes;
using Common::SDeviceRes;

namespace {

// Tag for every report this file makes.
const wchar_t kModule[] = L"HF_CMN_DEVICE";

// All time values are in milliseconds, as GetTickCount and Sleep count them. resetValues restores
// these defaults.
const uint32_t kWriteCommandTimeout = 5000;
const uint32_t kReadCommandTimeout = 5000;
const uint32_t kBetweenWriteAndReadTimeout = 0;
// 60000 ms caps a whole operation at one minute, counted from its start.
const uint32_t kWholeTimeout = 60000;
const uint32_t kErrorRetryTimeout = 1000;
const uint32_t kErrorRetryCount = 2;
// At most 0x10000 (65536) bytes go to the port in one call.
const uint32_t kDataPortionSize = 0x10000;

// Milliseconds since start on the 32-bit tick counter, across one wrap.
uint32_t Elapsed(uint32_t start)
{
    const uint32_t now = GetTickCount();
    // Being below start means the tick counter wrapped once. The result counts the ticks up to the
    // top and then from zero.
    if (now < start)
        return now + (0xFFFFFFFFu - start);
    return now - start;
}

uint32_t Min(uint32_t a, uint32_t b)
{
    return a < b ? a : b;
}

SDeviceRes::E ToDeviceResult(SDevicePortRes::E result)
{
    // Port results map one to one, except that CORRUPTED also becomes IO_ERROR and any unlisted
    // value becomes UNKNOWN.
    switch (result) {
    case SDevicePortRes::SUCCESS:
        return SDeviceRes::SUCCESS;
    case SDevicePortRes::MISUSE:
        return SDeviceRes::MISUSE;
    case SDevicePortRes::NOT_SUPPORTED:
        return SDeviceRes::NOT_SUPPORTED;
    case SDevicePortRes::ACCESS_ERROR:
        return SDeviceRes::ACCESS_ERROR;
    case SDevicePortRes::TIMEOUT:
        return SDeviceRes::TIMEOUT;
    case SDevicePortRes::IO_ERROR:
    case SDevicePortRes::CORRUPTED:
        return SDeviceRes::IO_ERROR;
    default:
        return SDeviceRes::UNKNOWN;
    }
}

}  // namespace

// SDevice forwards every call here. The impl is allocated without throwing, so each SDevice method
// first checks for a null impl.
struct SDeviceImpl {
    SDeviceImpl() : port(nullptr), broken(false), callback(nullptr) { resetValues(); }

    // Runs at construction and on every port drop. Settings from setters or from an info last only
    // until the next drop.
    void resetValues()
    {
        writeCommandTimeout = kWriteCommandTimeout;
        readCommandTimeout = kReadCommandTimeout;
        betweenWriteAndReadTimeout = kBetweenWriteAndReadTimeout;
        wholeTimeout = kWholeTimeout;
        errorRetryTimeout = kErrorRetryTimeout;
        errorRetryCount = kErrorRetryCount;
        dataPortionSize = kDataPortionSize;
    }

    // Closes and releases the port; broken tells whether the device stays
    // broken afterwards.
    bool dropPort(bool staysBroken)
    {
        // With no port, only the broken mark changes and the drop counts as a success.
        if (!port) {
            broken = staysBroken;
            return true;
        }
        // Close and release both run even if close fails. The port pointer is cleared either way.
        const bool closed = port->close();
        const bool released = port->releasePort();
        port = nullptr;
        resetValues();
        broken = staysBroken;
        // Fails when the release fails; otherwise gives close's result.
        return released ? closed : false;
    }

    // Out count cleared; IO_ERROR while broken, MISUSE without an open port.
    bool entryChecks(uint32_t& count, SDeviceRes::E& result) const
    {
        // Cleared first, so callers see 0 on every early return.
        count = 0;
        // Broken is checked first because a broken device has no port left.
        if (broken) {
            result = SDeviceRes::IO_ERROR;
            return false;
        }
        if (!port || !port->isOpened()) {
            result = SDeviceRes::MISUSE;
            return false;
        }
        return true;
    }

    // The final report of a loop: the call-back may still cancel.
    SDeviceRes::E finish(SDevicePortRes::E result, uint32_t done, uint32_t total, uint32_t elapsed)
    {
        // A call-back that returns false turns even a SUCCESS into CANCEL.
        if (callback && !(*callback)(result, done, total, elapsed, wholeTimeout))
            return SDeviceRes::CANCEL;
        return ToDeviceResult(result);
    }

    // CALL makes the port call. STOP leaves the loop and reports through finish. RETURN hands back
    // early at once, without finish.
    enum Step { CALL, STOP, RETURN };

    // Before each port call: the whole time-out (STOP with TIMEOUT), the
    // call-back (RETURN with CANCEL), the pause after a failed call.
    Step beforeCall(uint32_t start, SDevicePortRes::E last, uint32_t done, uint32_t total, uint32_t& elapsed,
                    SDevicePortRes::E& result, uint32_t& reported, SDeviceRes::E& early)
    {
        // Time runs from the start of the whole operation, so the read phase of executeGather
        // shares the write phase's budget.
        elapsed = Elapsed(start);
        // A whole time-out of 0 stops before the first port call with TIMEOUT.
        if (elapsed >= wholeTimeout) {
            result = SDevicePortRes::TIMEOUT;
            reported = wholeTimeout;
            return STOP;
        }
        // The call-back sees the last port result: SUCCESS on the first pass and after progress,
        // TIMEOUT before a retry.
        if (callback && !(*callback)(last, done, total, elapsed, wholeTimeout)) {
            early = SDeviceRes::CANCEL;
            return RETURN;
        }
        if (!port) {
            early = SDeviceRes::MISUSE;  // the call-back closed the device
            return RETURN;
        }
        // The pause comes only before a retry, never before the first call.
        if (last != SDevicePortRes::SUCCESS)
            Sleep(errorRetryTimeout);
        return CALL;
    }

    // After a port call that failed: true to make the same call again after a
    // time-out while retries remain. A corrupted connection drops the port.
    bool retryAfter(SDevicePortRes::E result, uint32_t& retries, SDevicePortRes::E& last, const wchar_t* what)
    {
        // Only TIMEOUT is retried. With errorRetryCount 2, retries go 2→1→0, so three calls that
        // time out in a row end the loop.
        if (result == SDevicePortRes::TIMEOUT) {
            Report(kModule, L"DEVICE %ts: error: %ts", what, SDevicePortRes::ToString(result));
            if (retries == 0)
                return false;
            --retries;
            last = SDevicePortRes::TIMEOUT;
            return true;
        }
        // Any other failure ends the loop at once.
        Report(kModule, L"DEVICE %ts: unrecoverable error: %ts", what, SDevicePortRes::ToString(result));
        // The port is gone after this, so the loop must not call it again; it breaks right after.
        if (result == SDevicePortRes::CORRUPTED)
            dropPort(true);
        return false;
    }

    // Walks the ranges by index and offset, at most dataPortionSize bytes per call. written grows
    // across calls, and base + written is the progress against total that the call-back sees.
    SDeviceRes::E writeLoop(const SConstByteRange* ranges, uint32_t count, uint32_t& written, bool withRetries,
                            uint32_t start, uint32_t base, uint32_t total)
    {
        // Nothing to send: SUCCESS without any port call or call-back.
        if (count == 0)
            return SDeviceRes::SUCCESS;
        uint32_t retries = withRetries ? errorRetryCount : 0;
        SDevicePortRes::E last = SDevicePortRes::SUCCESS;
        SDevicePortRes::E result = SDevicePortRes::SUCCESS;
        uint32_t index = 0;
        uint32_t offset = 0;
        uint32_t reported = 0;
        for (;;) {
            // A range of size 0 still costs one port call of 0 bytes, then the walk moves past it.
            const uint32_t left = ranges[index].size - offset;
            Report(kModule, L"DEVICE WRITE: buffer = %d, remaining size = %d", index, left);
            uint32_t elapsed = 0;
            SDeviceRes::E early = SDeviceRes::SUCCESS;
            const Step step = beforeCall(start, last, base + written, total, elapsed, result, reported, early);
            if (step == RETURN)
                return early;
            if (step == STOP)
                break;
            const uint32_t portion = Min(left, dataPortionSize);
            // With a write time-out of 0, each call's time-out grows with what remains. For 100000
            // bytes left, 100000 / 50 + 500 gives 2500 ms.
            const uint32_t portTimeout = writeCommandTimeout ? writeCommandTimeout : left / 50 + 500;
            const unsigned char* data = static_cast<const unsigned char*>(ranges[index].data) + offset;
            uint32_t n = 0;
            result = port->write(data, portion, n, portTimeout);
            // Capped so the final report never shows more than the whole time-out.
            reported = Min(Elapsed(start), wholeTimeout);
            if (result == SDevicePortRes::SUCCESS) {
                // A success that took none of a non-empty portion would loop forever, so it ends
                // the write as UNKNOWN.
                if (n == 0 && portion != 0) {
                    Report(kModule, L"DEVICE WRITE: port didn't process data, unexpected behavior");
                    result = SDevicePortRes::UNKNOWN;
                    break;
                }
                // A port never accounts for more than it was given.
                n = Min(n, portion);
                written += n;
                offset += n;
                // Finishing the last range ends the loop with the SUCCESS result.
                if (offset >= ranges[index].size) {
                    offset = 0;
                    if (++index == count)
                        break;
                }
                // Any progress restores the full retry count.
                retries = withRetries ? errorRetryCount : 0;
                last = SDevicePortRes::SUCCESS;
                continue;
            }
            // What the port took before it failed is written: a retry goes on
            // after it, so the printer never gets those bytes twice.
            const uint32_t taken = Min(n, portion);
            written += taken;
            offset += taken;
            if (offset >= ranges[index].size) {
                offset = 0;
                if (++index == count)
                    break;
            }
            // index and offset are kept, so a retry resumes right after the bytes already taken.
            if (!retryAfter(result, retries, last, L"WRITE"))
                break;
        }
        // The final progress is the overall count, base plus this phase.
        return finish(result, base + written, total, reported);
    }

    // Fills data from data + read onward until size is reached. read is both the start and the
    // running count. With once, the first successful call ends the loop, whatever it returned.
    SDeviceRes::E readLoop(unsigned char* data, uint32_t size, uint32_t& read, bool withRetries, bool once,
                           uint32_t start, uint32_t base, uint32_t total)
    {
        uint32_t retries = withRetries ? errorRetryCount : 0;
        SDevicePortRes::E last = SDevicePortRes::SUCCESS;
        SDevicePortRes::E result = SDevicePortRes::SUCCESS;
        // Set before the loop for the case where it never runs (size already reached); finish then
        // reports SUCCESS.
        uint32_t reported = Min(Elapsed(start), wholeTimeout);
        while (read < size) {
            const uint32_t left = size - read;
            Report(kModule, L"DEVICE READ: remaining size = %d", left);
            uint32_t elapsed = 0;
            SDeviceRes::E early = SDeviceRes::SUCCESS;
            const Step step = beforeCall(start, last, base + read, total, elapsed, result, reported, early);
            if (step == RETURN)
                return early;
            if (step == STOP)
                break;
            const uint32_t portion = Min(left, dataPortionSize);
            // With a read time-out of 0, the per-call time-out grows with what remains. For 65536
            // bytes left, 65536 / 50 + 5000 gives 6310 ms.
            const uint32_t portTimeout = readCommandTimeout ? readCommandTimeout : left / 50 + 5000;
            uint32_t n = 0;
            result = port->read(data + read, portion, n, portTimeout);
            reported = Min(elapsed, wholeTimeout);
            if (result == SDevicePortRes::SUCCESS) {
                n = Min(n, portion);
                // In this mode zero bytes is an acceptable answer.
                if (once) {
                    read += n;
                    break;
                }
                // In a full read, a success with no bytes would never finish, so it ends the read
                // as UNKNOWN.
                if (n == 0) {
                    Report(kModule, L"DEVICE READ: port returned EOF, unexpected behavior");
                    result = SDevicePortRes::UNKNOWN;
                    break;
                }
                read += n;
                retries = withRetries ? errorRetryCount : 0;
                last = SDevicePortRes::SUCCESS;
                continue;
            }
            if (!retryAfter(result, retries, last, L"READ"))
                break;
        }
        return finish(result, base + read, total, reported);
    }

    // Set by open; dropPort closes it and gives it back through releasePort.
    ISDevicePort* port;
    // Set by a CORRUPTED result and cleared by close; while set there is no port.
    bool broken;
    // 0 makes each write call's time-out depend on the bytes left.
    uint32_t writeCommandTimeout;
    // 0 makes each read call's time-out depend on the bytes left.
    uint32_t readCommandTimeout;
    // Pause in executeGather between the write and read phases.
    uint32_t betweenWriteAndReadTimeout;
    uint32_t wholeTimeout;
    uint32_t errorRetryTimeout;
    // Extra calls allowed after consecutive port time-outs.
    uint32_t errorRetryCount;
    // Kept above 0 by open and setDataPortionSize.
    uint32_t dataPortionSize;
    // May be null. Nothing here deletes it.
    ISDeviceCallback* callback;
};

}  // namespace HalvernFramework::Inner

namespace HalvernFramework::Common {

using Inner::SDeviceImpl;

// On allocation failure m_impl stays null, and every method then returns UNKNOWN, false or null.
SDevice::SDevice() : m_impl(new (std::nothrow) SDeviceImpl)
{
}

SDevice::~SDevice()
{
    // The port is closed and released before the impl holding it goes away.
    close();
    delete m_impl;
}

SDeviceRes::E SDevice::open(const ISDeviceInfo& info)
{
    if (!m_impl)
        return SDeviceRes::UNKNOWN;
    // An open port keeps its settings and ignores info. A broken device reports SUCCESS without
    // opening and needs close first.
    if (m_impl->broken || (m_impl->port && m_impl->port->isOpened()))
        return SDeviceRes::SUCCESS;
    // A port that is no longer open is replaced, not leaked.
    if (m_impl->port)
        m_impl->dropPort(false);
    // The info's settings are copied below; setters made before this open are overwritten.
    ISDevicePort* port = info.createPort();
    if (!port)
        return SDeviceRes::UNKNOWN;
    m_impl->port = port;
    m_impl->writeCommandTimeout = info.getWriteCommandTimeout();
    m_impl->readCommandTimeout = info.getReadCommandTimeout();
    m_impl->betweenWriteAndReadTimeout = info.getBetweenWriteAndReadTimeout();
    m_impl->wholeTimeout = info.getWholeTimeout();
    m_impl->errorRetryTimeout = info.getErrorRetryTimeout();
    m_impl->errorRetryCount = info.getErrorRetryCount();
    // A portion size of 0 would make no progress; the default serves instead.
    if (info.getDataPortionSize() != 0)
        m_impl->dataPortionSize = info.getDataPortionSize();
    // A failed open drops the port again and restores the default settings.
    const SDevicePortRes::E opened = port->open();
    if (opened != SDevicePortRes::SUCCESS)
        m_impl->dropPort(false);
    return Inner::ToDeviceResult(opened);
}

bool SDevice::close()
{
    return m_impl ? m_impl->dropPort(false) : false;
}

bool SDevice::isOpened() const
{
    if (!m_impl)
        return false;
    // Broken counts as opened though no port is left; the callers below still check the port.
    if (m_impl->broken)
        return true;
    return m_impl->port && m_impl->port->isOpened();
}

bool SDevice::resetReadBuffer()
{
    return m_impl && m_impl->port && m_impl->port->resetReadBuffer();
}

// Expands to plain setter and getter pairs. No value is refused, so 0 is allowed here, unlike for
// the portion size.
#define HF_DEVICE_VALUE(Setter, Getter, field)                                                                         \
    bool SDevice::Setter(uint32_t value)                                                                               \
    {                                                                                                                  \
        if (!m_impl)                                                                                                   \
            return false;                                                                                              \
        m_impl->field = value;                                                                                         \
        return true;                                                                                                   \
    }                                                                                                                  \
    bool SDevice::Getter(uint32_t& value) const                                                                        \
    {                                                                                                                  \
        if (!m_impl)                                                                                                   \
            return false;                                                                                              \
        value = m_impl->field;                                                                                         \
        return true;                                                                                                   \
    }

HF_DEVICE_VALUE(setWriteCommandTimeout, getWriteCommandTimeout, writeCommandTimeout)
HF_DEVICE_VALUE(setReadCommandTimeout, getReadCommandTimeout, readCommandTimeout)
HF_DEVICE_VALUE(setBetweenWriteAndReadTimeout, getBetweenWriteAndReadTimeout, betweenWriteAndReadTimeout)
HF_DEVICE_VALUE(setWholeTimeout, getWholeTimeout, wholeTimeout)
HF_DEVICE_VALUE(setErrorRetryTimeout, getErrorRetryTimeout, errorRetryTimeout)
HF_DEVICE_VALUE(setErrorRetryCount, getErrorRetryCount, errorRetryCount)

#undef HF_DEVICE_VALUE

bool SDevice::setBetweenWriteAndReadPause(uint32_t value)
{
    // The pause names read and write the same fields as the time-out names.
    return setBetweenWriteAndReadTimeout(value);
}

bool SDevice::getBetweenWriteAndReadPause(uint32_t& value) const
{
    return getBetweenWriteAndReadTimeout(value);
}

bool SDevice::setErrorRetryPause(uint32_t value)
{
    return setErrorRetryTimeout(value);
}

bool SDevice::getErrorRetryPause(uint32_t& value) const
{
    return getErrorRetryTimeout(value);
}

bool SDevice::setDataPortionSize(uint32_t value)
{
    // A portion size of 0 is refused because no port call could make progress.
    if (!m_impl || value == 0)
        return false;
    m_impl->dataPortionSize = value;
    return true;
}

bool SDevice::getDataPortionSize(uint32_t& value) const
{
    if (!m_impl)
        return false;
    value = m_impl->dataPortionSize;
    return true;
}

// Hands back the call-back it replaces. Null turns the reports off.
ISDeviceCallback* SDevice::setCallback(ISDeviceCallback* callback)
{
    if (!m_impl)
        return nullptr;
    ISDeviceCallback* previous = m_impl->callback;
    m_impl->callback = callback;
    return previous;
}

ISDeviceCallback* SDevice::getCallback() const
{
    return m_impl ? m_impl->callback : nullptr;
}

bool SDevice::getLocalIpAddress(Inner::THFString<wchar_t>& address) const
{
    if (!isOpened())
        return false;
    // The port check matters because a broken device passes isOpened with no port.
    return m_impl->port && m_impl->port->getLocalIpAddress(address);
}

bool SDevice::getLocalIpAddress(SStaticBuffer<unsigned char, 4, 0>& address) const
{
    if (!isOpened())
        return false;
    return m_impl->port && m_impl->port->getLocalIpAddress(address);
}

bool SDevice::getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>& address) const
{
    if (!isOpened())
        return false;
    return m_impl->port && m_impl->port->getLocalIpAddress(address);
}

SDeviceRes::E SDevice::write(const void* data, uint32_t size, uint32_t& written, bool withRetries)
{
    // A single buffer is sent as a gather of one range.
    const SConstByteRange range = {data, size};
    return writeGather(&range, 1, written, withRetries);
}

SDeviceRes::E SDevice::writeGather(const SConstByteRange* ranges, uint32_t count, uint32_t& written, bool withRetries)
{
    if (!m_impl)
        return SDeviceRes::UNKNOWN;
    SDeviceRes::E result;
    if (!m_impl->entryChecks(written, result))
        return result;
    const uint32_t start = GetTickCount();
    uint32_t total = 0;
    // The sum is the progress total the call-back sees.
    for (uint32_t i = 0; i < count; ++i)
        total += ranges[i].size;
    return m_impl->writeLoop(ranges, count, written, withRetries, start, 0, total);
}

SDeviceRes::E SDevice::read(void* data, uint32_t size, uint32_t& read, bool withRetries)
{
    if (!m_impl)
        return SDeviceRes::UNKNOWN;
    SDeviceRes::E result;
    if (!m_impl->entryChecks(read, result))
        return result;
    const uint32_t start = GetTickCount();
    // Progress counts against size alone, from a base of 0.
    return m_impl->readLoop(static_cast<unsigned char*>(data), size, read, withRetries, false, start, 0, size);
}

SDeviceRes::E SDevice::readOnce(void* data, uint32_t size, uint32_t& read, bool withRetries)
{
    if (!m_impl)
        return SDeviceRes::UNKNOWN;
    SDeviceRes::E result;
    if (!m_impl->entryChecks(read, result))
        return result;
    const uint32_t start = GetTickCount();
    // Same as read, but returns after the first successful port call.
    return m_impl->readLoop(static_cast<unsigned char*>(data), size, read, withRetries, true, start, 0, size);
}

SDeviceRes::E SDevice::execute(const void* writeData, void* readData, uint32_t writeSize, uint32_t readSize,
                               uint32_t& read, bool withRetries)
{
    const SConstByteRange range = {writeData, writeSize};
    return executeGather(&range, readData, 1, readSize, read, withRetries);
}

SDeviceRes::E SDevice::executeGather(const SConstByteRange* ranges, void* readData, uint32_t count, uint32_t readSize,
                                     uint32_t& read, bool withRetries)
{
    if (!m_impl)
        return SDeviceRes::UNKNOWN;
    SDeviceRes::E result;
    if (!m_impl->entryChecks(read, result))
        return result;
    uint32_t toWrite = 0;
    for (uint32_t i = 0; i < count; ++i)
        toWrite += ranges[i].size;
    const uint32_t start = GetTickCount();
    uint32_t written = 0;
    // One progress scale covers both phases. For 10 bytes out and 20 in, the total is 30, and the
    // read phase reports 10 plus what it has read.
    result = m_impl->writeLoop(ranges, count, written, withRetries, start, 0, toWrite + readSize);
    if (result != SDeviceRes::SUCCESS)
        return result;
    // Anything short of the full write without an error result is UNKNOWN.
    if (written < toWrite)
        return SDeviceRes::UNKNOWN;
    // The pause falls within the whole time-out, since both phases share one start.
    Sleep(m_impl->betweenWriteAndReadTimeout);
    // The call-back may have closed the device between the phases.
    if (!m_impl->entryChecks(read, result))
        return result;
    // Starting at base toWrite keeps the progress going on from where the write ended.
    result = m_impl->readLoop(static_cast<unsigned char*>(readData), readSize, read, withRetries, false, start, toWrite,
                              toWrite + readSize);
    if (result != SDeviceRes::SUCCESS)
        return result;
    // A short read with no error result is UNKNOWN.
    return read < readSize ? SDeviceRes::UNKNOWN : SDeviceRes::SUCCESS;
}

// Makes one whole request per call, with no portions, and retries it only after TIMEOUT.
// transferred is set only when a call succeeds. Progress is measured against length.
SDeviceRes::E SDevice::requestOnEndPointZero(unsigned char requestType, unsigned char request, unsigned short value,
                                             unsigned short index, void* data, unsigned short length,
                                             uint32_t& transferred, uint32_t timeout, bool withRetries)
{
    if (!m_impl)
        return SDeviceRes::UNKNOWN;
    SDeviceRes::E checked;
    if (!m_impl->entryChecks(transferred, checked))
        return checked;
    SDeviceImpl& impl = *m_impl;
    const uint32_t start = GetTickCount();
    uint32_t retries = withRetries ? impl.errorRetryCount : 0;
    SDevicePortRes::E last = SDevicePortRes::SUCCESS;
    SDevicePortRes::E result = SDevicePortRes::SUCCESS;
    uint32_t reported = 0;
    for (;;) {
        uint32_t elapsed = 0;
        SDeviceRes::E early = SDeviceRes::SUCCESS;
        const SDeviceImpl::Step step =
            impl.beforeCall(start, last, transferred, length, elapsed, result, reported, early);
        if (step == SDeviceImpl::RETURN)
            return early;
        if (step == SDeviceImpl::STOP)
            break;
        uint32_t n = 0;
        // The caller's timeout is used for every call; the command time-outs do not apply.
        result = impl.port->requestOnEndpointZero(requestType, request, value, index, data, length, n, timeout);
        reported = Inner::Min(Inner::Elapsed(start), impl.wholeTimeout);
        if (result == SDevicePortRes::SUCCESS) {
            transferred = n;
            break;
        }
        if (!impl.retryAfter(result, retries, last, L"EP0 request"))
            break;
    }
    // The call-back sees transferred against length one last time and may still cancel.
    return impl.finish(result, transferred, length, reported);
}

}  // namespace HalvernFramework::Common
