// A port whose answers a test scripts and whose calls it records, and the
// description that creates it.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "hfdll/Common/ISDeviceInfo.h"
#include "hfdll/Common/ISDevicePort.h"

struct PortCall {
    enum Kind { WRITE, READ, EP0 } kind;
    uint32_t size;
    uint32_t timeout;
    uint32_t tick;  // GetTickCount at the call
    const void* data;
};

struct PortAnswer {
    HalvernFramework::Common::SDevicePortRes::E result;
    int64_t count;         // bytes reported; -1: all that were asked for (none when the call fails)
    uint32_t takesMs = 0;  // the virtual clock moves by this much during the call
};

// Shared by the test and every port made from it; outlives them.
struct PortScript {
    bool createFails = false;
    HalvernFramework::Common::SDevicePortRes::E openResult = HalvernFramework::Common::SDevicePortRes::SUCCESS;
    std::deque<PortAnswer> answers;  // empty: SUCCESS with everything
    std::vector<PortCall> calls;
    std::vector<unsigned char> written;  // the bytes of successful writes
    unsigned char nextReadByte = 0;      // reads deliver 0, 1, 2, ...
    int created = 0;
    int destroyed = 0;
    int closes = 0;
    int releases = 0;
    bool opened = false;

    uint32_t count(PortCall::Kind kind) const;
};

class ScriptedPort : public HalvernFramework::Common::ISDevicePort {
public:
    ScriptedPort(PortScript& script, const HalvernFramework::Common::ISDeviceInfo& owner);
    ~ScriptedPort() override;

    bool releasePort() override;
    HalvernFramework::Common::SDevicePortRes::E open() override;
    bool isOpened() const override;
    HalvernFramework::Common::SDevicePortRes::E write(const void* data, uint32_t size, uint32_t& written,
                                                      uint32_t timeout) override;
    HalvernFramework::Common::SDevicePortRes::E read(void* data, uint32_t size, uint32_t& read,
                                                     uint32_t timeout) override;
    bool resetReadBuffer() override { return true; }
    HalvernFramework::Common::SDevicePortRes::E requestOnEndpointZero(unsigned char, unsigned char, unsigned short,
                                                                      unsigned short, void* data, unsigned short length,
                                                                      uint32_t& transferred, uint32_t timeout) override;
    bool close() override;
    bool getLocalIpAddress(HalvernFramework::Common::SStaticBuffer<unsigned char, 16, 0>&) const override
    {
        return false;
    }
    bool getLocalIpAddress(HalvernFramework::Common::SStaticBuffer<unsigned char, 4, 0>&) const override
    {
        return false;
    }
    bool getLocalIpAddress(HalvernFramework::Inner::THFString<wchar_t>&) const override { return false; }

private:
    PortAnswer next();

    PortScript& m_script;
    const HalvernFramework::Common::ISDeviceInfo& m_owner;
};

class ScriptedDeviceInfo : public HalvernFramework::Common::ISDeviceInfo {
public:
    explicit ScriptedDeviceInfo(PortScript& script) : m_script(script) {}
    HalvernFramework::Common::ISDevicePort* createPort() const override;
    void deletePort(HalvernFramework::Common::ISDevicePort* port) const override;

private:
    PortScript& m_script;
};
