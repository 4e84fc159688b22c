// CFile over the layer's file handles.
#include <algorithm>

#include "win/classlib/file.h"
#include "win/error.h"
#include "win/handle.h"
#include "win/path.h"

IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFileException::CFileException(int cause, LONG osError, LPCWSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
{
}

int CFileException::OsErrorToException(LONG osError)
{
    // Codes not listed map to genericException.
    switch (osError) {
    case ERROR_SUCCESS:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
        return hardIO;
    default:
        return genericException;
    }
}

BOOL CFileException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
    static const wchar_t* const kTexts[] = {
        L"No error occurred.",
        L"An unspecified error occurred.",
        L"The file could not be located.",
        L"All or part of the path is invalid.",
        L"The permitted number of open files was exceeded.",
        L"The file could not be accessed.",
        L"There was an attempt to use an invalid file handle.",
        L"The current working directory cannot be removed.",
        L"There are no more directory entries.",
        L"There was an error trying to set the file pointer.",
        L"There was a hardware error.",
        L"The file is in use by another process.",
        L"There was an attempt to lock a region that was already locked.",
        L"The disk is full.",
        L"The end of file was reached.",
    };
    return CopyCauseMessage(kTexts, m_cause, error, maxError, helpContext);
}

void AfxThrowFileException(int cause, LONG osError, LPCWSTR fileName)
{
    throw new CFileException(cause, osError, fileName);
}

namespace {

void Fill(CFileException* error, LONG osError, const CString& fileName)
{
    // A null error is allowed. The caller then gets only the FALSE return.
    if (!error)
        return;
    error->m_cause = CFileException::OsErrorToException(osError);
    error->m_lOsError = osError;
    error->m_strFileName = fileName;
}

[[noreturn]] void ThrowLastError(const CString& fileName)
{
    // The error is read first, before any other call can change the thread's last error.
    const LONG error = static_cast<LONG>(GetLastError());
    AfxThrowFileException(CFileException::OsErrorToException(error), error, fileName);
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
}

// The handle is wrapped without ownership: m_bCloseOnDelete stays FALSE, so the destructor leaves
// it open.
CFile::CFile(HANDLE file) : m_hFile(file), m_bCloseOnDelete(FALSE)
{
}

CFile::CFile(LPCWSTR fileName, UINT openFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    // Open fills a local exception. A heap exception with the same fields is then thrown, so the
    // catcher can free it with Delete.
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // Abort ignores a close failure, which a destructor could not report by throwing.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error)
{
    // Any open file is dropped first. The new name is kept even if opening fails.
    if (m_hFile != hFileNull)
        Abort();
    m_strFileName = fileName ? fileName : L"";
    DWORD access = 0;
    // The low two bits pick the access. The one value they leave to the default case fails with
    // ERROR_INVALID_PARAMETER.
    switch (openFlags & 3) {
    case modeRead:
        access = GENERIC_READ;
        break;
    case modeWrite:
        access = GENERIC_WRITE;
        break;
    case modeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        Fill(error, ERROR_INVALID_PARAMETER, m_strFileName);
        return FALSE;
    }
    DWORD creation = OPEN_EXISTING;
    // Without modeCreate, the file must exist. modeCreate alone makes or truncates it; with
    // modeNoTruncate as well, an existing file keeps its contents.
    if (openFlags & modeCreate)
        creation = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    // Other handles may read and write the file at the same time.
    HANDLE file = CreateFileW(m_strFileName, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, creation,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fill(error, static_cast<LONG>(GetLastError()), m_strFileName);
        return FALSE;
    }
    m_hFile = file;
    // Only a file opened here is closed by the destructor.
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count)
{
    // A zero count returns without a system call. Near end of file, done is less than count, and
    // it is 0 at the end.
    if (count == 0)
        return 0;
    DWORD done = 0;
    if (!ReadFile(m_hFile, buffer, count, &done, nullptr))
        ThrowLastError(m_strFileName);
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    DWORD done = 0;
    if (!WriteFile(m_hFile, buffer, count, &done, nullptr))
        ThrowLastError(m_strFileName);
    // A write that stores fewer bytes than asked is reported as diskFull.
    if (done != count)
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    // Values of from above end are refused first. from then goes straight to SetFilePointerEx as
    // its move method, and the new position from the file's start is returned.
    if (from > end)
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    if (!SetFilePointerEx(m_hFile, distance, &position, from))
        ThrowLastError(m_strFileName);
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        ThrowLastError(m_strFileName);
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG length)
{
    // Moves the pointer to length and cuts or extends the file there, leaving the pointer at the
    // new end. For example, 100 on a 300-byte file leaves 100 bytes and position 100.
    Seek(static_cast<LONGLONG>(length), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError(m_strFileName);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER distance, position;
    distance.QuadPart = 0;
    // A move of zero from the current position reads the position without changing it.
    if (!SetFilePointerEx(m_hFile, distance, &position, FILE_CURRENT))
        ThrowLastError(m_strFileName);
    return static_cast<ULONGLONG>(position.QuadPart);
}

void CFile::Flush()
{
    // With no open file, there is nothing to flush.
    if (m_hFile != hFileNull && !FlushFileBuffers(m_hFile))
        ThrowLastError(m_strFileName);
}

void CFile::Close()
{
    // State is cleared before CloseHandle, so the object counts as closed even when the call
    // fails. The exception is then thrown with no file name.
    HANDLE file = m_hFile;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
    if (file != hFileNull && !CloseHandle(file))
        ThrowLastError(CString());
}

void CFile::Abort()
{
    // Unlike Close, a close failure is ignored here.
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

CString CFile::GetFileName() const
{
    // Gives only the last path component, via PathFileName. GetFilePath gives the name as passed
    // to Open.
    return CString(tessel::platform::PathFileName(std::wstring_view(m_strFileName, m_strFileName.GetLength())).c_str());
}

CString CFile::GetFilePath() const
{
    return m_strFileName;
}
