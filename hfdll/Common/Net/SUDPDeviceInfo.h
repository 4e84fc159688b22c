/*
 * Declares SUDPDeviceInfo, which adds a local port to the network description, and a typed factory
 * beside the virtual one.
 */
#pragma once

#include "hfdll/Common/Net/SNetDeviceInfo.h"

namespace HalvernFramework::Common::Net {

// A forward declaration is enough for the pointer that createSUDPDevicePort returns.
class SUDPDevicePort;

// A printer reached over one connected UDP socket; the local port is the
// one to bind (0: any).
class HFDLL_API SUDPDeviceInfo : public SNetDeviceInfo {
public:
    SUDPDeviceInfo();
    explicit SUDPDeviceInfo(const wchar_t* ip);
    SUDPDeviceInfo(const wchar_t* ip, unsigned short port);
    SUDPDeviceInfo(const wchar_t* ip, unsigned short port, unsigned short localPort);
    SUDPDeviceInfo(const wchar_t* ip, const wchar_t* dns, unsigned short port);
    SUDPDeviceInfo(const wchar_t* ip, const wchar_t* dns, unsigned short port, unsigned short localPort);
    // This constructor is not explicit, so any network description converts implicitly to a UDP
    // one with local port 0.
    SUDPDeviceInfo(const SNetDeviceInfo& other);
    SUDPDeviceInfo(const SNetDeviceInfo& other, unsigned short localPort);
    SUDPDeviceInfo(const SUDPDeviceInfo& other);
    SUDPDeviceInfo& operator=(const SUDPDeviceInfo& other);
    ~SUDPDeviceInfo() override;

    unsigned short getLocalPort() const { return m_localPort; }
    void setLocalPort(unsigned short port) { m_localPort = port; }

    ISDevicePort* createPort() const override;
    void deletePort(ISDevicePort* port) const override;
    SUDPDevicePort* createSUDPDevicePort() const;

private:
    unsigned short m_localPort;
};

}  // namespace HalvernFramework::Common::Net
