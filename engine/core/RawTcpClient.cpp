/*
 * Wraps one framework TCP port for a printer: SetTarget records the address and port, Open creates
 * and opens a port from that description, Write and Read pass through it, and Close releases it.
 * SetTarget and Open close any current port first, and the destructor closes it too, so at most
 * one port is held. The power-save helper is shared from the last initialisation when one exists.
 */
#include "engine/core/RawTcpClient.h"

#include "engine/core/LastInitialisation.h"
#include "win/clock.h"
#include "win/debug.h"

using HalvernFramework::Common::SDevicePortRes;

RawTcpClient::RawTcpClient() : m_powerSave(LastInitialisation::Instance().PowerSave())
{
    // A private helper is made only when the last initialisation holds none.
    if (!m_powerSave)
        m_powerSave = std::make_shared<PowerSaveLibrary>();
}

RawTcpClient::~RawTcpClient()
{
    Close();
}

int RawTcpClient::SetTarget(const CString& address, unsigned short port)
{
    Close();
    m_target = HalvernFramework::Common::Net::STCPDeviceInfo(address, port);
    m_address = address;
    return 1;
}

int RawTcpClient::Open()
{
    Close();
    m_port = m_target.createPort();
    if (!m_port)
        return 0;
    if (m_port->open() != SDevicePortRes::SUCCESS) {
        Close();
        return 0;
    }
    return 1;
}

int RawTcpClient::Close()
{
    if (!m_port)
        return 0;
    const bool released = m_port->releasePort();
    // The pointer is dropped even when the release fails, so a later Close returns 0.
    m_port = nullptr;
    return released ? 1 : 0;
}

void RawTcpClient::WaitWhileAsleep()
{
    // Up to four checks with a 100 ms sleep between them and none after the last; the loop ends
    // early once IsSleepingNetwork answers true for the address.
    for (int call = 1; call <= 4 && !m_powerSave->IsSleepingNetwork(m_address); ++call) {
        if (call < 4)
            Sleep(100);
    }
}

int RawTcpClient::Write(const void* data, int length, unsigned timeoutMs)
{
    WaitWhileAsleep();
    uint32_t written = 0;
    // A negative length is refused before the cast to unsigned could turn it into a huge count.
    if (!m_port || length < 0 ||
        m_port->write(data, static_cast<uint32_t>(length), written, timeoutMs) != SDevicePortRes::SUCCESS) {
        OutputDebugStringA("RCP : DeviceWrite - FAILED-VorDeviceWrite");
        return 0;
    }
    return static_cast<int>(written);
}

int RawTcpClient::Read(void* buffer, int length, unsigned timeoutMs)
{
    WaitWhileAsleep();
    uint32_t read = 0;
    if (!m_port || length < 0 ||
        m_port->read(buffer, static_cast<uint32_t>(length), read, timeoutMs) != SDevicePortRes::SUCCESS)
        return 0;
    return static_cast<int>(read);
}
