/*
 * A static instance starts Winsock 2.2 in its constructor and calls WSACleanup in its destructor.
 */
#include "hfdll/NetSDK/SAutoSocketSystem.h"

#include "win/winsock.h"

namespace HalvernFramework::NetSDK {

SAutoSocketSystem SAutoSocketSystem::m_auto_socket_system;

SAutoSocketSystem::SAutoSocketSystem()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}

SAutoSocketSystem::~SAutoSocketSystem()
{
    WSACleanup();
}

}  // namespace HalvernFramework::NetSDK
