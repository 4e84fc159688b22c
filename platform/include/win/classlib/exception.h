// The class library's exceptions: thrown as pointers to objects on the heap
// (throw new ...), caught as pointers and ended with Delete().
#pragma once

#include "win/classlib/object.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)

public:
    // autoDelete: Delete() frees the object (those the class library throws).
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}

    // Frees the exception when it was made to be freed; the catcher's last use.
    void Delete();
    // The cause as text into error (maxError characters with the terminator);
    // FALSE when there is no text. helpContext, when given, becomes 0.
    virtual BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const;

protected:
    // Copies text into error as GetErrorMessage does.
    static BOOL CopyMessage(LPCWSTR text, LPWSTR error, UINT maxError, UINT* helpContext);
    // The same with the text of a cause from a table (texts[1], the generic
    // cause, for one outside it).
    template <int N>
    static BOOL CopyCauseMessage(const wchar_t* const (&texts)[N], int cause, LPWSTR error, UINT maxError,
                                 UINT* helpContext)
    {
        return CopyMessage(texts[cause >= 0 && cause < N ? cause : 1], error, maxError, helpContext);
    }

    BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)

public:
    CMemoryException() = default;
    BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;
};

// A GDI or window resource that could not be had (a paint DC that
// BeginPaint did not give, ...).
class CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)

public:
    CResourceException() = default;
    BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;
};

// An argument out of range (an index outside a collection, ...).
class CInvalidArgException : public CException {
    DECLARE_DYNAMIC(CInvalidArgException)

public:
    CInvalidArgException() = default;
    BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;
};

// A failure the user has been told of (a data exchange that found a value
// it cannot take); the operation ends without more said.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)

public:
    CUserException() = default;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowInvalidArgException();
