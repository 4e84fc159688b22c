// Scoped sole owners of platform resources: the resource is released on
// every path out of the holder's scope, and a transfer moves the ownership
// without duplicating it.
#pragma once

#include "win/handle.h"
#include "win/types.h"
#include "win/winsock.h"

namespace HalvernFramework {

// Traits gives the value type (ValueType), the empty value (Empty()) and the
// release function (Release(value)); results of releases are not checked.
template <class Traits> class SAutoHandle {
public:
    typedef typename Traits::ValueType ValueType;

    SAutoHandle() : m_value(Traits::Empty()) {}

    explicit SAutoHandle(ValueType value) : m_value(value) {}

    ~SAutoHandle() { reset(); }

    SAutoHandle(const SAutoHandle&) = delete;
    SAutoHandle& operator=(const SAutoHandle&) = delete;

    // Takes other's value and leaves other empty, then releases what this
    // holder owned before.
    SAutoHandle& operator=(SAutoHandle&& other)
    {
        if (&other == this)
            return *this;
        const ValueType previous = m_value;
        m_value = other.m_value;
        other.m_value = Traits::Empty();
        if (previous != Traits::Empty())
            Traits::Release(previous);
        return *this;
    }

    void reset()
    {
        if (m_value != Traits::Empty()) {
            Traits::Release(m_value);
            m_value = Traits::Empty();
        }
    }

    ValueType get() const { return m_value; }

private:
    ValueType m_value;
};

// A hub or device file.
struct SFileHandleTraits {
    typedef HANDLE ValueType;
    static ValueType Empty() { return INVALID_HANDLE_VALUE; }
    static void Release(ValueType value) { CloseHandle(value); }
};

// An event.
struct SEventHandleTraits {
    typedef HANDLE ValueType;
    static ValueType Empty() { return nullptr; }
    static void Release(ValueType value) { CloseHandle(value); }
};

// The list the resolver gets from getaddrinfo.
struct SAddrInfoTraits {
    typedef addrinfo* ValueType;
    static ValueType Empty() { return nullptr; }
    static void Release(ValueType value) { freeaddrinfo(value); }
};

// A socket.
struct SSocketHandleTraits {
    typedef SOCKET ValueType;
    static ValueType Empty() { return INVALID_SOCKET; }
    static void Release(ValueType value) { closesocket(value); }
};

typedef SAutoHandle<SFileHandleTraits> SAutoFileHandle;
typedef SAutoHandle<SEventHandleTraits> SAutoEventHandle;
typedef SAutoHandle<SAddrInfoTraits> SAutoAddrInfo;
typedef SAutoHandle<SSocketHandleTraits> SAutoSocket;

}  // namespace HalvernFramework
