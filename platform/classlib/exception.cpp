// The class library's exceptions.
#include "win/classlib/exception.h"

#include <cwchar>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)

void CException::Delete()
{
    // Only objects with m_bAutoDelete set free themselves, so catch handlers call Delete rather
    // than delete.
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::CopyMessage(LPCWSTR text, LPWSTR error, UINT maxError, UINT* helpContext)
{
    if (helpContext)
        *helpContext = 0;
    if (!error || maxError == 0)
        return FALSE;
    // text must not be null. Longer text is cut to maxError-1 characters: "Invalid argument." with
    // maxError 5 gives "Inva". The result is always terminated.
    size_t length = std::wcslen(text);
    if (length >= maxError)
        length = maxError - 1;
    std::wmemcpy(error, text, length);
    error[length] = L'\0';
    return TRUE;
}

BOOL CException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    // The base class has no message, so it gives an empty string and FALSE.
    if (error && maxError)
        error[0] = L'\0';
    return FALSE;
}

BOOL CMemoryException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
    return CopyMessage(L"Out of memory.", error, maxError, helpContext);
}

void AfxThrowMemoryException()
{
    // Thrown as a heap pointer. The catcher owns it and frees it with Delete.
    throw new CMemoryException;
}

BOOL CResourceException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
    return CopyMessage(L"A required resource was unavailable.", error, maxError, helpContext);
}

BOOL CInvalidArgException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
    return CopyMessage(L"Invalid argument.", error, maxError, helpContext);
}

void AfxThrowResourceException()
{
    throw new CResourceException;
}

void AfxThrowInvalidArgException()
{
    throw new CInvalidArgException;
}

void AfxThrowUserException()
{
    throw new CUserException;
}
