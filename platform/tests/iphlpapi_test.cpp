// The interface lists: WSAIoctl(SIO_GET_INTERFACE_LIST) and the IP helper's
// adapter list, reached as the system reaches it, and the module fault seam.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "tessel/modulefault.h"
#include "win/error.h"
#include "win/iphlpapi.h"
#include "win/module.h"
#include "win/wsioctl.h"

using tessel::platform::ModuleFault;

namespace {

typedef ULONG (*GetAdaptersAddressesFunction)(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES, PULONG);

// Walks the list through its Next links, which point into the same buffer. Returns the first
// adapter whose AdapterName matches exactly, or null when none does.
const IP_ADAPTER_ADDRESSES* FindAdapter(const std::vector<unsigned char>& buffer, const char* name)
{
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next)
        if (std::strcmp(adapter->AdapterName, name) == 0)
            return adapter;
    return nullptr;
}

// Fetches one family's adapter list with the usual size query. A null buffer reports
// ERROR_BUFFER_OVERFLOW with the size it needs. The adapters' Next and address pointers refer into
// the returned buffer, so the list is only readable while that buffer is alive.
std::vector<unsigned char> Adapters(ULONG family)
{
    ULONG size = 0;
    EXPECT_EQ(GetAdaptersAddresses(family, 0, nullptr, nullptr, &size), ERROR_BUFFER_OVERFLOW);
    std::vector<unsigned char> buffer(size);
    // A buffer one byte short must also fail with ERROR_BUFFER_OVERFLOW, and it must write back
    // the full size, not the short one.
    ULONG shorter = size - 1;
    EXPECT_EQ(
        GetAdaptersAddresses(family, 0, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &shorter),
        ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(shorter, size);
    EXPECT_EQ(GetAdaptersAddresses(family, 0, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size),
              ERROR_SUCCESS);
    return buffer;
}

}  // namespace

TEST(IpHelper, LoadedByItsLibraryNameAndHiddenByTheSeam)
{
    // The library loads by its lower-case name, and its export is the very function this test
    // links against directly.
    HMODULE library = LoadLibraryA("iphlpapi.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(library, "GetAdaptersAddresses")),
              reinterpret_cast<void*>(&GetAdaptersAddresses));
    {
        // The fault hides the whole library for the scope of this object. It names "IPHLPAPI.DLL"
        // but still blocks a load of "iphlpapi.dll", so names match regardless of case.
        ModuleFault missing("IPHLPAPI.DLL");
        EXPECT_EQ(LoadLibraryA("iphlpapi.dll"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    {
        ModuleFault missing("iphlpapi.dll", "GetAdaptersAddresses");
        EXPECT_EQ(GetProcAddress(library, "GetAdaptersAddresses"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    }
    EXPECT_NE(GetProcAddress(library, "GetAdaptersAddresses"), nullptr);
    EXPECT_TRUE(FreeLibrary(library));
}

TEST(IpHelper, AdapterListsHoldTheFamilysAddresses)
{
    const std::vector<unsigned char> v4 = Adapters(AF_INET);
    const IP_ADAPTER_ADDRESSES* loopback = FindAdapter(v4, "lo");
    ASSERT_NE(loopback, nullptr);
    EXPECT_EQ(loopback->OperStatus, IfOperStatusUp);
    EXPECT_NE(loopback->IfIndex, 0u);
    ASSERT_NE(loopback->FirstUnicastAddress, nullptr);
    const auto* address = reinterpret_cast<const sockaddr_in*>(loopback->FirstUnicastAddress->Address.lpSockaddr);
    EXPECT_EQ(address->sin_family, AF_INET);
    EXPECT_EQ(ntohl(address->sin_addr.s_addr), 0x7F000001u);
    EXPECT_EQ(loopback->FirstUnicastAddress->Address.iSockaddrLength, static_cast<INT>(sizeof(sockaddr_in)));
    EXPECT_EQ(loopback->FirstUnicastAddress->OnLinkPrefixLength, 8);

    // Every unicast address in each list belongs to the requested family, for both IPv4 and IPv6.
    for (ULONG family : {ULONG(AF_INET), ULONG(AF_INET6)}) {
        const std::vector<unsigned char> list = family == AF_INET ? v4 : Adapters(AF_INET6);
        for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(list.data()); adapter;
             adapter = adapter->Next)
            for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next)
                EXPECT_EQ(unicast->Address.lpSockaddr->sa_family, family);
    }

    ULONG size = 0;
    // A null size pointer and an unknown family are both rejected with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(GetAdaptersAddresses(AF_INET, 0, nullptr, nullptr, nullptr), static_cast<ULONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetAdaptersAddresses(99, 0, nullptr, nullptr, &size), static_cast<ULONG>(ERROR_INVALID_PARAMETER));
}

TEST(WinsockIoctl, InterfaceListGrowsWithItsBuffer)
{
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    INTERFACE_INFO one;
    DWORD needed = 0;
    // A one-byte buffer cannot hold even one record. The call fails with WSAEFAULT and sets needed
    // to the byte count of the whole list.
    int result = WSAIoctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, &one, 1, &needed, nullptr, nullptr);
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    ASSERT_GE(needed, sizeof(INTERFACE_INFO));

    // The vector is sized in whole records from the reported byte count. The full call then
    // returns exactly that many bytes.
    std::vector<INTERFACE_INFO> records(needed / sizeof(INTERFACE_INFO));
    DWORD bytes = 0;
    ASSERT_EQ(WSAIoctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, records.data(), needed, &bytes, nullptr, nullptr), 0);
    EXPECT_EQ(bytes, needed);
    bool foundLoopback = false;
    for (const INTERFACE_INFO& record : records) {
        if (ntohl(record.iiAddress.AddressIn.sin_addr.s_addr) != 0x7F000001u)
            continue;
        foundLoopback = true;
        // The loopback record must carry both IFF_UP and IFF_LOOPBACK, and an IPv4 netmask of
        // 255.0.0.0.
        EXPECT_EQ(record.iiFlags & (IFF_UP | IFF_LOOPBACK), static_cast<ULONG>(IFF_UP | IFF_LOOPBACK));
        EXPECT_EQ(record.iiNetmask.AddressIn.sin_family, AF_INET);
        EXPECT_EQ(ntohl(record.iiNetmask.AddressIn.sin_addr.s_addr), 0xFF000000u);
    }
    EXPECT_TRUE(foundLoopback);

    // An unrecognised control code fails with WSAEINVAL.
    EXPECT_EQ(WSAIoctl(s, 0x12345678, nullptr, 0, records.data(), needed, &bytes, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    closesocket(s);

    // The interface list is refused on an IPv6 socket with WSAEOPNOTSUPP.
    const SOCKET v6 = socket(AF_INET6, SOCK_DGRAM, 0);
    EXPECT_EQ(WSAIoctl(v6, SIO_GET_INTERFACE_LIST, nullptr, 0, records.data(), needed, &bytes, nullptr, nullptr),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEOPNOTSUPP);
    closesocket(v6);

    // An ordinary file descriptor passed as the socket fails with WSAENOTSOCK.
    const int file = open("/dev/null", O_RDONLY);
    EXPECT_EQ(WSAIoctl(file, SIO_GET_INTERFACE_LIST, nullptr, 0, records.data(), needed, &bytes, nullptr, nullptr),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    close(file);
}
