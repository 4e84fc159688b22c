// What the three network ports share: the opening tests and the resolving of
// the printer's address, the transfers over one socket with their reports,
// and the local-address queries. name is the port's class name as its
// reports give it.
#pragma once

#include "hfdll/Common/Net/SNetDeviceInfo.h"
#include "hfdll/Common/Net/SNetDevicePortUtils.h"
#include "hfdll/Common/SDevicePortRes.h"
#include "hfdll/Common/SReport.h"
#include "hfdll/Common/SStaticBuffer.h"
#include "hfdll/NetSDK/SIPAddress.h"
#include "hfdll/NetSDK/SSocket.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::Common::Net {

constexpr wchar_t kNetPortModule[] = L"HF_CMN_NET";

// The steps of every open before its sockets: true with the printer's address
// when the port is to be opened; false with the result to return (SUCCESS when
// it is open already, MISUSE without an address, the resolver's failure).
bool BeginNetPortOpen(const wchar_t* name, bool opened, const SNetDeviceInfo& info, NetSDK::SNet::Protocol protocol,
                      NetSDK::SIPAddress& address, SDevicePortRes::E& result);

// One send on socket; dumpEnd follows the dump of the data in the report.
template <class Socket>
SDevicePortRes::E NetPortWrite(const wchar_t* name, const wchar_t* dumpEnd, Socket& socket, bool opened,
                               const void* data, uint32_t size, uint32_t& written, uint32_t timeout)
{
    using HalvernFramework::Inner::Report;
    Report(kNetPortModule, L"%ts::write buffer: %ts%ts", name, HalvernFramework::Inner::SDumpText(data, size).text,
           dumpEnd);
    if (!opened) {
        Report(kNetPortModule, L"ERROR: %ts::write (port isn't opened)", name);
        return SDevicePortRes::MISUSE;
    }
    const NetSDK::SNetRes::E result = socket.send(data, size, timeout, written);
    Report(kNetPortModule, result == NetSDK::SNetRes::SUCCESS ? L"SUCCESS: %ts::write" : L"ERROR: %ts::write", name);
    return SNetDevicePortUtils::TranslateIOError(result);
}

// One receive on socket; the report dumps the bytes that arrived.
template <class Socket>
SDevicePortRes::E NetPortRead(const wchar_t* name, const wchar_t* dumpEnd, Socket& socket, bool opened, void* data,
                              uint32_t size, uint32_t& read, uint32_t timeout)
{
    using HalvernFramework::Inner::Report;
    if (!opened) {
        Report(kNetPortModule, L"ERROR: %ts::read (port isn't opened)", name);
        return SDevicePortRes::MISUSE;
    }
    const NetSDK::SNetRes::E result = socket.receive(data, size, timeout, read);
    if (result != NetSDK::SNetRes::SUCCESS) {
        Report(kNetPortModule, L"ERROR: %ts::read", name);
        return SNetDevicePortUtils::TranslateIOError(result);
    }
    Report(kNetPortModule, L"%ts::read buffer: %ts%ts", name, HalvernFramework::Inner::SDumpText(data, read).text,
           dumpEnd);
    Report(kNetPortModule, L"SUCCESS: %ts::read", name);
    return SDevicePortRes::SUCCESS;
}

// Control requests are a USB matter.
SDevicePortRes::E NetPortRequestOnEndpointZero(const wchar_t* name);
// The report of a close that finds the port closed.
void ReportNetPortAlreadyClosed(const wchar_t* name);

// False when the socket is closed or has no local address; the buffer forms
// only for an address of their own size.
bool SocketLocalAddress(const NetSDK::SSocket& socket, SStaticBuffer<unsigned char, 16, 0>& address);
bool SocketLocalAddress(const NetSDK::SSocket& socket, SStaticBuffer<unsigned char, 4, 0>& address);
bool SocketLocalAddress(const NetSDK::SSocket& socket, HalvernFramework::Inner::THFString<wchar_t>& address);

}  // namespace HalvernFramework::Common::Net
