// The class library's files: CFile over the layer's file handles and
// CMemFile over a block of memory. Failures throw CFileException (files) or
// CMemoryException (memory that cannot grow); reading at the end is not a
// failure: Read gives fewer bytes.
#pragma once

#include "win/classlib/exception.h"
#include "win/cstring.h"
#include "win/file.h"

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)

public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCWSTR fileName = nullptr);

    // The cause for a Windows error number (genericException for one it does not know).
    static int OsErrorToException(LONG osError);
    BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCWSTR fileName = nullptr);

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)

public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

    CFile();
    // A file over an open handle, which stays the caller's.
    explicit CFile(HANDLE file);
    // Opens the file; throws CFileException when it cannot.
    CFile(LPCWSTR fileName, UINT openFlags);
    // Closes a file it opened, without throwing.
    ~CFile() override;

    // FALSE with error filled (when given) when the file cannot be opened.
    // modeCreate makes or empties the file, with modeNoTruncate keeps an
    // existing one; the share modes are accepted and not enforced.
    virtual BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr);
    // The bytes read: fewer than asked at the end of the file.
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    // The new position; a position before the start throws (badSeek).
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    virtual void Close();
    // Close without throwing.
    virtual void Abort();
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;

    operator HANDLE() const { return m_hFile; }

    static const HANDLE hFileNull;
    HANDLE m_hFile;

protected:
    BOOL m_bCloseOnDelete;
    CString m_strFileName;
};

// A file in memory. Made with a growth step, it owns its memory and grows it
// in whole steps; attached to a caller's buffer with a step of 0, it holds
// exactly that buffer's bytes, cannot grow (a write past its end throws
// CMemoryException) and leaves the buffer to the caller. A buffer attached
// with a step above 0 is storage only: the file starts empty, and the first
// growth moves the contents to memory of the file's own, leaving the
// caller's buffer alone. Memory the file owns comes from malloc: Detach
// hands it over, to be freed with free(). Seeking past the end is allowed;
// a write there fills the gap with zeros.
class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)

public:
    explicit CMemFile(UINT growBytes = 1024);
    CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes = 0);
    ~CMemFile() override;

    // Drops the present contents (freed when owned) and takes the buffer.
    void Attach(BYTE* buffer, UINT bufferSize, UINT growBytes = 0);
    // The memory (owned by the caller from now on, to be freed with free()
    // when the file owned it); the file is empty afterwards.
    BYTE* Detach();

    // Files in memory are not opened by name: FALSE (invalidFile).
    BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG length) override;
    ULONGLONG GetPosition() const override;
    void Flush() override;
    // Frees owned memory; the file is empty afterwards.
    void Close() override;
    void Abort() override;

protected:
    // The memory calls, for derived files that keep their bytes elsewhere.
    virtual BYTE* Alloc(SIZE_T bytes);
    virtual BYTE* Realloc(BYTE* block, SIZE_T bytes);
    virtual BYTE* Memcpy(BYTE* target, const BYTE* source, SIZE_T bytes);
    virtual void Free(BYTE* block);
    // Makes room for newLength bytes; throws CMemoryException when it cannot.
    virtual void GrowFile(SIZE_T newLength);

    UINT m_nGrowBytes;
    SIZE_T m_nPosition;
    SIZE_T m_nBufferSize;
    SIZE_T m_nFileSize;
    BYTE* m_lpBuffer;
    BOOL m_bAutoDelete;  // the file owns m_lpBuffer
};
