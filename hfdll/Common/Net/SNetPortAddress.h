// The local-address queries that the three network ports share.
#pragma once

#include "hfdll/Common/SStaticBuffer.h"
#include "hfdll/NetSDK/SSocket.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::Common::Net {

// False when the socket is closed or has no local address; the buffer forms
// only for an address of their own size.
bool SocketLocalAddress(const NetSDK::SSocket& socket, SStaticBuffer<unsigned char, 16, 0>& address);
bool SocketLocalAddress(const NetSDK::SSocket& socket, SStaticBuffer<unsigned char, 4, 0>& address);
bool SocketLocalAddress(const NetSDK::SSocket& socket, HalvernFramework::Inner::THFString<wchar_t>& address);

}  // namespace HalvernFramework::Common::Net
