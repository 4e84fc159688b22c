/*
 * Implements a device port driven by a PortScript that the test shares with it. ScriptedDeviceInfo
 * creates ports on that script unless createFails is set; each transfer call logs a PortCall with
 * the tick at its start, takes the next PortAnswer, lets the virtual clock run for takesMs and
 * reports the answer's count. releasePort closes the port and has its owner delete it, while the
 * script's counters track creations, destructions, closes and releases.
 */
#include "support/ScriptedPort.h"

#include <cstring>

#include "win/clock.h"

using HalvernFramework::Common::SDevicePortRes;

namespace {

// The virtual clock the test installed moves on through Sleep.
void Pass(uint32_t ms)
{
    if (ms)
        Sleep(ms);
}

}  // namespace

uint32_t PortScript::count(PortCall::Kind kind) const
{
    uint32_t n = 0;
    for (const PortCall& call : calls)
        n += call.kind == kind;
    return n;
}

ScriptedPort::ScriptedPort(PortScript& script, const HalvernFramework::Common::ISDeviceInfo& owner)
    : m_script(script), m_owner(owner)
{
    ++m_script.created;
}

ScriptedPort::~ScriptedPort()
{
    ++m_script.destroyed;
    m_script.opened = false;
}

bool ScriptedPort::releasePort()
{
    ++m_script.releases;
    // The result is kept in a local because deletePort deletes this port, and no member may be
    // touched after it.
    const bool closed = close();
    m_owner.deletePort(this);
    return closed;
}

SDevicePortRes::E ScriptedPort::open()
{
    // The opened state lives in the script, so every port made from it shares it; a failing
    // openResult leaves it false.
    m_script.opened = m_script.openResult == SDevicePortRes::SUCCESS;
    return m_script.openResult;
}

bool ScriptedPort::isOpened() const
{
    return m_script.opened;
}

PortAnswer ScriptedPort::next()
{
    // An empty queue answers SUCCESS with count -1 and no elapsed time.
    if (m_script.answers.empty())
        return PortAnswer{SDevicePortRes::SUCCESS, -1};
    const PortAnswer answer = m_script.answers.front();
    m_script.answers.pop_front();
    return answer;
}

SDevicePortRes::E ScriptedPort::write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout)
{
    m_script.calls.push_back(PortCall{PortCall::WRITE, size, timeout, GetTickCount(), data});
    const PortAnswer answer = next();
    Pass(answer.takesMs);
    // A failed call takes nothing unless the answer says how much.
    const bool ok = answer.result == SDevicePortRes::SUCCESS;
    // With count -1 a success writes all of size and a failure writes nothing; an explicit count
    // is reported as given, even above size.
    written = answer.count < 0 ? (ok ? size : 0) : static_cast<uint32_t>(answer.count);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Only bytes inside the buffer are appended, whatever the result: count 20 on a 10-byte write
    // reports 20 but appends 10.
    m_script.written.insert(m_script.written.end(), bytes, bytes + (written < size ? written : size));
    return answer.result;
}

SDevicePortRes::E ScriptedPort::read(void* data, uint32_t size, uint32_t& read, uint32_t timeout)
{
    m_script.calls.push_back(PortCall{PortCall::READ, size, timeout, GetTickCount(), data});
    const PortAnswer answer = next();
    Pass(answer.takesMs);
    // Unlike write, count -1 reports the whole size even when the result is a failure.
    read = answer.count < 0 ? size : static_cast<uint32_t>(answer.count);
    unsigned char* bytes = static_cast<unsigned char*>(data);
    // Bytes carry on the script's running counter and wrap from 255 to 0; two 3-byte reads give 0,
    // 1, 2 and then 3, 4, 5.
    for (uint32_t i = 0; i < read && i < size; ++i)
        bytes[i] = m_script.nextReadByte++;
    return answer.result;
}

SDevicePortRes::E ScriptedPort::requestOnEndpointZero(unsigned char, unsigned char, unsigned short, unsigned short,
                                                      void* data, unsigned short length, uint32_t& transferred,
                                                      uint32_t timeout)
{
    m_script.calls.push_back(PortCall{PortCall::EP0, length, timeout, GetTickCount(), data});
    const PortAnswer answer = next();
    Pass(answer.takesMs);
    transferred = answer.count < 0 ? length : static_cast<uint32_t>(answer.count);
    return answer.result;
}

bool ScriptedPort::close()
{
    ++m_script.closes;
    m_script.opened = false;
    return true;
}

HalvernFramework::Common::ISDevicePort* ScriptedDeviceInfo::createPort() const
{
    if (m_script.createFails)
        return nullptr;
    return new ScriptedPort(m_script, *this);
}

void ScriptedDeviceInfo::deletePort(HalvernFramework::Common::ISDevicePort* port) const
{
    delete port;
}
