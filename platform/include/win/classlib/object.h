// The class library's root: CObject with its runtime class, and dynamic
// creation of classes by their name.
//
// The class library is compiled into each module that uses it (a program or
// a library), so its classes, runtime classes and the list of classes that
// can be made by name belong to that module.
#pragma once

#include "win/types.h"

class CObject;
class CArchive;

// What a class declared with DECLARE_DYNAMIC or DECLARE_DYNCREATE knows of
// itself: its name, size, base class and, for DECLARE_DYNCREATE, how to
// make an object of it.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF: no schema
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class; null (and nothing made) for a class
    // without DECLARE_DYNCREATE.
    CObject* CreateObject() const;
    // The class itself or one it derives from.
    BOOL IsDerivedFrom(const CRuntimeClass* baseClass) const;

    // A class of this module made dynamically creatable, by its name
    // (exact case); null when none is.
    static const CRuntimeClass* FromName(LPCSTR className);
    static const CRuntimeClass* FromName(LPCWSTR className);
    static CObject* CreateObject(LPCSTR className);
    static CObject* CreateObject(LPCWSTR className);
};

// Enters a dynamically creatable class in its module's list (one static
// object per class, made by IMPLEMENT_DYNCREATE).
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(const CRuntimeClass* runtimeClass);
    const CRuntimeClass* m_pClass;
    AFX_CLASSINIT* m_pNext;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)                                                                                    \
public:                                                                                                                \
    static const CRuntimeClass class##class_name;                                                                      \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                                  \
    DECLARE_DYNAMIC(class_name)                                                                                        \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                                            \
    const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), schema,    \
                                                         create, RUNTIME_CLASS(base_class_name)};                      \
    CRuntimeClass* class_name::GetRuntimeClass() const                                                                 \
    {                                                                                                                  \
        return RUNTIME_CLASS(class_name);                                                                              \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                                 \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                               \
    CObject* class_name::CreateObject()                                                                                \
    {                                                                                                                  \
        return new class_name;                                                                                         \
    }                                                                                                                  \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)                              \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));

class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;

    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;
    // Archives (win/classlib/archive.h): the object's data, written or read
    // as the archive goes; nothing here. Serializable: the class has a schema.
    virtual void Serialize(CArchive& ar);
    BOOL IsSerializable() const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// A base for objects the class library does not track: made zero-filled
// by its own operator new and deleted with the matching operator delete,
// without a runtime class (the toolkit's process-wide managers).
class CNoTrackObject {
public:
    void* operator new(size_t size);
    void operator delete(void* object);
    CNoTrackObject() = default;
    virtual ~CNoTrackObject() = default;
    CNoTrackObject(const CNoTrackObject&) = delete;
    CNoTrackObject& operator=(const CNoTrackObject&) = delete;
};

// The object as the class when it is one (IsKindOf), else null.
CObject* AfxDynamicDownCast(CRuntimeClass* runtimeClass, CObject* object);
#define DYNAMIC_DOWNCAST(class_name, object)                                                                           \
    (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), object)))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
