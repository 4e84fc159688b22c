// Peers on the loopback interface for the socket and port tests.
#pragma once

#include "hfdll/NetSDK/SServerSocket.h"
#include "hfdll/NetSDK/SStreamSocket.h"

// A listening TCP socket on 127.0.0.1 and a free port.
class LoopbackListener {
public:
    explicit LoopbackListener(int backlog = 8);
    HalvernFramework::NetSDK::SServerSocket& socket() { return m_socket; }
    const HalvernFramework::NetSDK::SEndpoint& endpoint() const { return m_endpoint; }

private:
    HalvernFramework::NetSDK::SServerSocket m_socket;
    HalvernFramework::NetSDK::SEndpoint m_endpoint;
};

// A loopback port that takes no further connection: its listener never
// accepts and its backlog is full, so a connect stays pending.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    const HalvernFramework::NetSDK::SEndpoint& endpoint() const { return m_listener.endpoint(); }

private:
    LoopbackListener m_listener;
    int m_fillers[8];
    int m_count;
};

// Makes closing the socket reset the connection.
void ResetOnClose(HalvernFramework::NetSDK::SSocket& socket);
