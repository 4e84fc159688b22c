#pragma once

#include <new>
#include <utility>

#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "win/sync.h"

namespace HalvernFramework {

// The counted block of a shared pointer. Both counts start at 1; nothing takes
// a weak reference, so the weak count only keeps the block alive until the
// last use reference has disposed of the object.
class SSPCountedBase : private SNoncopyable {
public:
    SSPCountedBase() : m_useCount(1), m_weakCount(1) {}
    virtual ~SSPCountedBase() = default;
    virtual void dispose() = 0;

    LONG addRef() { return InterlockedIncrement(&m_useCount); }
    void release()
    {
        if (InterlockedExchangeAdd(&m_useCount, -1) != 1)
            return;
        dispose();
        if (InterlockedExchangeAdd(&m_weakCount, -1) == 1)
            delete this;
    }

private:
    volatile LONG m_useCount;
    volatile LONG m_weakCount;
};

template <class T> class SSPCountedImpl : public SSPCountedBase {
public:
    explicit SSPCountedImpl(T* object) : m_object(object) {}
    void dispose() override { delete m_object; }

private:
    T* m_object;
};

// A thread-safe reference-counted pointer: copies may be made and dropped on
// different threads; one variable is not assigned and read at once.
template <class T> class SSharedPtr {
public:
    SSharedPtr() : m_object(nullptr), m_count(nullptr) {}

    // Takes ownership. When the counted block cannot be allocated the object
    // is destroyed and the pointer stays empty.
    explicit SSharedPtr(T* object) : m_object(nullptr), m_count(nullptr)
    {
        if (!object)
            return;
        m_count = new (std::nothrow) SSPCountedImpl<T>(object);
        if (!m_count) {
            delete object;
            return;
        }
        m_object = object;
    }

    SSharedPtr(const SSharedPtr& other) : m_object(other.m_object), m_count(other.m_count)
    {
        if (m_count)
            m_count->addRef();
    }

    // The new reference is taken before the old one is dropped, so
    // assigning a pointer to itself keeps its object.
    SSharedPtr& operator=(const SSharedPtr& other)
    {
        if (other.m_count)
            other.m_count->addRef();
        SSPCountedBase* previous = m_count;
        m_object = other.m_object;
        m_count = other.m_count;
        if (previous)
            previous->release();
        return *this;
    }

    ~SSharedPtr()
    {
        if (m_count)
            m_count->release();
    }

    void reset() { *this = SSharedPtr(); }

    T* get() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const SSharedPtr& other) const { return m_object == other.m_object; }

private:
    T* m_object;
    SSPCountedBase* m_count;
};

}  // namespace HalvernFramework
