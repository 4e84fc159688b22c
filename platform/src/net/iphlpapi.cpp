/*
 * Builds the IP helper adapter list from the system's interface addresses. GetAdaptersAddresses
 * groups the addresses by interface name into Adapter entries, sums the buffer size the layout
 * needs, then carves the records, names and socket addresses out of the caller's buffer in that
 * same order, linking them through their Next pointers. The size pass and the fill pass must take
 * the same pieces with the same rounding, or the fill would run past the size reported.
 */
#include "win/iphlpapi.h"

#include <cstring>
#include <vector>

#include "net/local_interfaces.h"
#include "win/error.h"

using tessel::platform::detail::LocalAddress;

namespace {

struct Adapter {
    const LocalAddress* first;  // name, index and state
    std::vector<const LocalAddress*> addresses;
};

// Rounds up to a multiple of IP_ADAPTER_ADDRESSES's alignment so each piece taken from the buffer
// starts aligned; with an alignment of 8, 13 becomes 16.
size_t RoundUp(size_t size)
{
    return (size + alignof(IP_ADAPTER_ADDRESSES) - 1) / alignof(IP_ADAPTER_ADDRESSES) * alignof(IP_ADAPTER_ADDRESSES);
}

size_t SockaddrSize(int family)
{
    return family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

unsigned PrefixLength(const LocalAddress& entry)
{
    const unsigned char* mask =
        entry.family == AF_INET
            ? reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(&entry.netmask)->sin_addr)
            : reinterpret_cast<const sockaddr_in6*>(&entry.netmask)->sin6_addr.s6_addr;
    const size_t bytes = entry.family == AF_INET ? 4 : 16;
    unsigned bits = 0;
    for (size_t i = 0; i < bytes; ++i)
        bits += static_cast<unsigned>(__builtin_popcount(mask[i]));
    return bits;
}

}  // namespace

ULONG GetAdaptersAddresses(ULONG family, ULONG, PVOID, PIP_ADAPTER_ADDRESSES addresses, PULONG size)
{
    if (!size || (family != AF_UNSPEC && family != AF_INET && family != AF_INET6))
        return ERROR_INVALID_PARAMETER;
    std::vector<LocalAddress> all;
    if (!tessel::platform::detail::ReadLocalAddresses(all))
        return ERROR_NOT_ENOUGH_MEMORY;

    // One adapter per interface, in the order the system lists them.
    std::vector<Adapter> adapters;
    for (const LocalAddress& entry : all) {
        if (family != AF_UNSPEC && entry.family != static_cast<int>(family))
            continue;
        Adapter* adapter = nullptr;
        // A linear scan for each entry keeps adapters in first-seen order; the first entry of each
        // interface supplies its name, index and state.
        for (Adapter& known : adapters)
            if (known.first->interfaceName == entry.interfaceName)
                adapter = &known;
        if (!adapter) {
            adapters.push_back(Adapter{&entry, {}});
            adapter = &adapters.back();
        }
        adapter->addresses.push_back(&entry);
    }
    if (adapters.empty())
        return ERROR_NO_DATA;

    size_t needed = 0;
    for (const Adapter& adapter : adapters) {
        needed += RoundUp(sizeof(IP_ADAPTER_ADDRESSES)) + RoundUp(adapter.first->interfaceName.size() + 1);
        for (const LocalAddress* entry : adapter.addresses)
            needed += RoundUp(sizeof(IP_ADAPTER_UNICAST_ADDRESS)) + RoundUp(SockaddrSize(entry->family));
    }
    // With too small a buffer or none, the needed byte count goes into size and nothing is
    // written.
    if (!addresses || *size < needed) {
        *size = static_cast<ULONG>(needed);
        return ERROR_BUFFER_OVERFLOW;
    }

    // Zeroing leaves the last record's and the last address's Next null, and every field not set
    // below zero.
    std::memset(addresses, 0, needed);
    char* cursor = reinterpret_cast<char*>(addresses);
    auto take = [&cursor](size_t bytes) {
        char* at = cursor;
        cursor += RoundUp(bytes);
        return at;
    };
    IP_ADAPTER_ADDRESSES* previous = nullptr;
    for (const Adapter& adapter : adapters) {
        auto* record = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(take(sizeof(IP_ADAPTER_ADDRESSES)));
        if (previous)
            previous->Next = record;
        previous = record;
        const LocalAddress& first = *adapter.first;
        record->Length = sizeof(IP_ADAPTER_ADDRESSES);
        bool hasV4 = false;
        bool hasV6 = false;
        for (const LocalAddress* entry : adapter.addresses)
            (entry->family == AF_INET ? hasV4 : hasV6) = true;
        // Each index is set only when the adapter has an address of that family in this listing,
        // so a family filter leaves the other index 0.
        record->IfIndex = hasV4 ? first.interfaceIndex : 0;
        record->Ipv6IfIndex = hasV6 ? first.interfaceIndex : 0;
        record->OperStatus = first.up && first.running ? IfOperStatusUp : IfOperStatusDown;
        record->AdapterName = take(first.interfaceName.size() + 1);
        std::memcpy(record->AdapterName, first.interfaceName.c_str(), first.interfaceName.size() + 1);

        IP_ADAPTER_UNICAST_ADDRESS* previousAddress = nullptr;
        for (const LocalAddress* entry : adapter.addresses) {
            auto* unicast = reinterpret_cast<IP_ADAPTER_UNICAST_ADDRESS*>(take(sizeof(IP_ADAPTER_UNICAST_ADDRESS)));
            if (previousAddress)
                previousAddress->Next = unicast;
            else
                record->FirstUnicastAddress = unicast;
            previousAddress = unicast;
            unicast->Length = sizeof(IP_ADAPTER_UNICAST_ADDRESS);
            const size_t bytes = SockaddrSize(entry->family);
            unicast->Address.lpSockaddr = reinterpret_cast<sockaddr*>(take(bytes));
            unicast->Address.iSockaddrLength = static_cast<INT>(bytes);
            std::memcpy(unicast->Address.lpSockaddr, &entry->address, bytes);
            unicast->OnLinkPrefixLength = static_cast<BYTE>(PrefixLength(*entry));
        }
    }
    return ERROR_SUCCESS;
}
