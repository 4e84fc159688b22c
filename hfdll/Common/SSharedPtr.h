// Reference-counted shared ownership of one heap object.
#pragma once

#include <new>

#include "hfdll/Common/SNoncopyable.h"
#include "hfdll/HFDLLExport.h"
#include "win/types.h"

namespace HalvernFramework {

namespace Inner {

// The counted block shared by every SSharedPtr of one object. The use count
// changes only by interlocked operations, so pointers sharing a block may be
// copied and destroyed on different threads at once.
class HFDLL_API SSPCountedBase : private SNoncopyable {
public:
    // Destroys the block alone, never the object.
    virtual ~SSPCountedBase();
    // Destroys the owned object.
    virtual void dispose() = 0;

    void addRef();
    // The caller that drops the count to 0 destroys the object, then the block.
    void release();

protected:
    SSPCountedBase();

private:
    volatile LONG m_useCount;
};

template <class T> class SSPCountedImpl : public SSPCountedBase {
public:
    explicit SSPCountedImpl(T* object) : m_object(object) {}

    void dispose() override
    {
        if (m_object)
            delete m_object;
    }

private:
    T* m_object;
};

}  // namespace Inner

template <class T> class SSharedPtr {
public:
    SSharedPtr() : m_object(nullptr), m_count(nullptr) {}

    // Takes ownership of object. When the counted block cannot be made, the
    // object is destroyed and the pointer stays empty.
    explicit SSharedPtr(T* object) : m_object(nullptr), m_count(nullptr)
    {
        if (!object)
            return;
        m_count = new (std::nothrow) Inner::SSPCountedImpl<T>(object);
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

    // The source's block is counted before the old one is released, so
    // assigning a pointer to itself or to a copy of itself changes nothing.
    SSharedPtr& operator=(const SSharedPtr& other)
    {
        Inner::SSPCountedBase* taken = other.m_count;
        if (taken)
            taken->addRef();
        m_object = other.m_object;
        Inner::SSPCountedBase* previous = m_count;
        m_count = taken;
        if (previous)
            previous->release();
        return *this;
    }

    ~SSharedPtr()
    {
        if (m_count)
            m_count->release();
    }

    explicit operator bool() const { return m_object != nullptr; }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }

private:
    T* m_object;
    Inner::SSPCountedBase* m_count;
};

}  // namespace HalvernFramework
