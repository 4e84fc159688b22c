// CMemFile: a file in a block of memory.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "win/classlib/file.h"
#include "win/error.h"

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT growBytes)
    : m_nGrowBytes(growBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE)
{
}

CMemFile::CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes) : CMemFile(growBytes)
{
    // Attach takes a caller's buffer that the file does not own.
    Attach(buffer, bufferSize, growBytes);
}

CMemFile::~CMemFile()
{
    Abort();
}

void CMemFile::Attach(BYTE* buffer, UINT bufferSize, UINT growBytes)
{
    Abort();
    m_nGrowBytes = growBytes;
    m_lpBuffer = buffer;
    m_nBufferSize = buffer ? bufferSize : 0;
    // With growBytes 0 the buffer cannot grow, so its whole content is taken as the file;
    // otherwise the file starts empty and writes fill the buffer from the front.
    m_nFileSize = growBytes == 0 ? m_nBufferSize : 0;
    m_nPosition = 0;
    // Close will not free a buffer the file does not own.
    m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach()
{
    BYTE* buffer = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
    // The buffer now belongs to the caller, who must free it; the emptied file owns whatever
    // memory it allocates next.
    m_bAutoDelete = TRUE;
    return buffer;
}

BOOL CMemFile::Open(LPCWSTR fileName, UINT, CFileException* error)
{
    // A memory file has no name to open, so this always fails, filling in the exception when one
    // is given.
    if (error) {
        error->m_cause = CFileException::invalidFile;
        error->m_lOsError = ERROR_INVALID_FUNCTION;
        error->m_strFileName = fileName;
    }
    return FALSE;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // Reading at or past the end, which Seek allows, yields 0 bytes.
    if (m_nPosition >= m_nFileSize || count == 0)
        return 0;
    const SIZE_T available = m_nFileSize - m_nPosition;
    const UINT done = count < available ? count : static_cast<UINT>(available);
    Memcpy(static_cast<BYTE*>(buffer), m_lpBuffer + m_nPosition, done);
    m_nPosition += done;
    return done;
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    // Checks that the end position fits in SIZE_T before it is computed.
    if (m_nPosition > std::numeric_limits<SIZE_T>::max() - count)
        AfxThrowMemoryException();
    const SIZE_T end = m_nPosition + count;
    if (end > m_nBufferSize)
        GrowFile(end);
    // After a seek past the end, the gap between the old end and the write is filled with zeros.
    if (m_nPosition > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    Memcpy(m_lpBuffer + m_nPosition, static_cast<const BYTE*>(buffer), count);
    m_nPosition = end;
    if (end > m_nFileSize)
        m_nFileSize = end;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base;
    switch (from) {
    case begin:
        base = 0;
        break;
    case current:
        base = static_cast<LONGLONG>(m_nPosition);
        break;
    case end:
        base = static_cast<LONGLONG>(m_nFileSize);
        break;
    default:
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER);
    }
    LONGLONG position;
    // Seeking before the start throws; seeking past the end is allowed, and the next write fills
    // the gap.
    if (__builtin_add_overflow(base, offset, &position) || position < 0)
        AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK);
    m_nPosition = static_cast<SIZE_T>(position);
    return m_nPosition;
}

ULONGLONG CMemFile::GetLength() const
{
    return m_nFileSize;
}

void CMemFile::SetLength(ULONGLONG length)
{
    if (length > std::numeric_limits<SIZE_T>::max())
        AfxThrowMemoryException();
    const auto size = static_cast<SIZE_T>(length);
    if (size > m_nBufferSize)
        GrowFile(size);
    if (size > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, size - m_nFileSize);
    m_nFileSize = size;
    // Shrinking pulls the position back to the new end.
    if (m_nPosition > size)
        m_nPosition = size;
}

ULONGLONG CMemFile::GetPosition() const
{
    return m_nPosition;
}

void CMemFile::Flush()
{
}

void CMemFile::Close()
{
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
    m_bAutoDelete = TRUE;
}

void CMemFile::Abort()
{
    Close();
}

BYTE* CMemFile::Alloc(SIZE_T bytes)
{
    return static_cast<BYTE*>(std::malloc(bytes));
}

BYTE* CMemFile::Realloc(BYTE* block, SIZE_T bytes)
{
    return static_cast<BYTE*>(std::realloc(block, bytes));
}

BYTE* CMemFile::Memcpy(BYTE* target, const BYTE* source, SIZE_T bytes)
{
    return static_cast<BYTE*>(std::memcpy(target, source, bytes));
}

void CMemFile::Free(BYTE* block)
{
    std::free(block);
}

void CMemFile::GrowFile(SIZE_T newLength)
{
    if (newLength <= m_nBufferSize)
        return;
    // A file with no growth step has a fixed buffer, so needing more room throws.
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    SIZE_T size = m_nBufferSize;
    // The buffer grows by whole steps of m_nGrowBytes: from 0 with steps of 1024, a need for 3000
    // bytes gives 3 steps and 3072 bytes.
    const SIZE_T steps = (newLength - size + m_nGrowBytes - 1) / m_nGrowBytes;
    if (__builtin_mul_overflow(steps, SIZE_T(m_nGrowBytes), &size) ||
        __builtin_add_overflow(size, m_nBufferSize, &size))
        AfxThrowMemoryException();
    BYTE* grown;
    if (m_bAutoDelete) {
        grown = m_lpBuffer ? Realloc(m_lpBuffer, size) : Alloc(size);
    } else {
        // A caller's buffer stays the caller's: the bytes move to memory of our own.
        grown = Alloc(size);
        if (grown && m_nFileSize)
            Memcpy(grown, m_lpBuffer, m_nFileSize);
    }
    if (!grown)
        AfxThrowMemoryException();
    m_lpBuffer = grown;
    m_nBufferSize = size;
    // From here on the buffer is the file's own, so Close frees it.
    m_bAutoDelete = TRUE;
}
