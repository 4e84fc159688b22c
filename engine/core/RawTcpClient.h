// A small client of a printer's raw TCP port over the framework's TCP
// device description: the network transfer sends its PJL command with it.
// Each write and read first gives a sleeping printer up to 300 ms to wake.
#pragma once

#include <memory>

#include "engine/core/PowerSaveLibrary.h"
#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/Net/STCPDeviceInfo.h"
#include "win/cstring.h"

class RawTcpClient {
public:
    RawTcpClient();
    ~RawTcpClient();
    RawTcpClient(const RawTcpClient&) = delete;
    RawTcpClient& operator=(const RawTcpClient&) = delete;

    int SetTarget(const CString& address, unsigned short port);
    // 1 when the port opened.
    int Open();
    int Close();
    // Bytes written or read; 0 on failure.
    int Write(const void* data, int length, unsigned timeoutMs);
    int Read(void* buffer, int length, unsigned timeoutMs);

private:
    void WaitWhileAsleep();

    std::shared_ptr<PowerSaveLibrary> m_powerSave;
    HalvernFramework::Common::ISDevicePort* m_port = nullptr;
    HalvernFramework::Common::Net::STCPDeviceInfo m_target;
    CString m_address;
};
