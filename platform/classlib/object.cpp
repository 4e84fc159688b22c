// CObject, runtime classes and the module's list of classes that can be
// made by name.
#include <cstring>
#include <string>

#include "win/classlib/object.h"
#include "win/wtext.h"

namespace {

// The module's creatable classes, entered by the static objects of
// IMPLEMENT_DYNCREATE while the module loads and read afterwards.
AFX_CLASSINIT*& ClassList()
{
    // Kept in a function so that registrations made by static constructors in other files, which
    // run in no set order, always find the head ready.
    static AFX_CLASSINIT* head = nullptr;
    return head;
}

}  // namespace

// CObject has no base class and no creator, so walks up the bases end here and CreateObject on it
// returns nullptr.
const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

CObject* AfxDynamicDownCast(CRuntimeClass* runtimeClass, CObject* object)
{
    return object && object->IsKindOf(runtimeClass) ? object : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* runtimeClass) : m_pClass(runtimeClass), m_pNext(ClassList())
{
    // Each class is pushed on the front, so when two share a name FromName finds the one
    // registered last.
    ClassList() = this;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* baseClass) const
{
    if (!baseClass)
        return FALSE;
    // Walks up the chain of base classes to the root; a class counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == baseClass)
            return TRUE;
    }
    return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCSTR className)
{
    if (!className)
        return nullptr;
    for (AFX_CLASSINIT* entry = ClassList(); entry; entry = entry->m_pNext) {
        if (std::strcmp(entry->m_pClass->m_lpszClassName, className) == 0)
            return entry->m_pClass;
    }
    return nullptr;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCWSTR className)
{
    if (!className)
        return nullptr;
    // Names are compared as UTF-8 bytes, so the wide name is converted first.
    return FromName(tessel::platform::WideToUtf8(className).c_str());
}

CObject* CRuntimeClass::CreateObject(LPCSTR className)
{
    const CRuntimeClass* found = FromName(className);
    return found ? found->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCWSTR className)
{
    const CRuntimeClass* found = FromName(className);
    return found ? found->CreateObject() : nullptr;
}

void* CNoTrackObject::operator new(size_t size)
{
    void* object = ::operator new(size);
    // Every object allocated this way starts zero-filled, so members no constructor sets read as
    // 0.
    std::memset(object, 0, size);
    return object;
}

void CNoTrackObject::operator delete(void* object)
{
    ::operator delete(object);
}
