// CSharedFile and COleDataObject: the clipboard's memory blocks as files.
#include "win/classlib/shared.h"

#include <cstring>

#include "win/classlib/exception.h"
#include "win/clipboard.h"

IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

CSharedFile::CSharedFile(UINT allocFlags, UINT growBytes)
    : CMemFile(growBytes), m_nAllocFlags(allocFlags), m_nGrowStep(growBytes ? growBytes : 4096)
{
}

// Inside the base's destructor, virtual calls no longer reach this class, so Close runs here while
// Free still means the HGLOBAL version.
CSharedFile::~CSharedFile()
{
    // The base's destructor would free the block with its own Free.
    Close();
}

// The block stays locked for as long as the file holds it, and m_hMemory is set only on success.
BYTE* CSharedFile::Alloc(SIZE_T bytes)
{
    HGLOBAL memory = ::GlobalAlloc(m_nAllocFlags, bytes);
    if (!memory)
        return nullptr;
    auto* address = static_cast<BYTE*>(::GlobalLock(memory));
    if (!address) {
        ::GlobalFree(memory);
        return nullptr;
    }
    m_hMemory = memory;
    return address;
}

// The block is unlocked before it is resized and locked again afterwards. On failure, the old
// block is locked again so the old buffer is still usable. GMEM_MOVEABLE lets the block move, so
// the returned address can differ.
BYTE* CSharedFile::Realloc(BYTE*, SIZE_T bytes)
{
    ::GlobalUnlock(m_hMemory);
    HGLOBAL grown = ::GlobalReAlloc(m_hMemory, bytes, GMEM_MOVEABLE);
    if (!grown) {
        ::GlobalLock(m_hMemory);
        return nullptr;
    }
    m_hMemory = grown;
    return static_cast<BYTE*>(::GlobalLock(grown));
}

// Ignores its pointer and frees by handle. Calls after the first do nothing, since m_hMemory is
// then null.
void CSharedFile::Free(BYTE*)
{
    if (!m_hMemory)
        return;
    ::GlobalUnlock(m_hMemory);
    ::GlobalFree(m_hMemory);
    m_hMemory = nullptr;
}

// Hands the block to the caller unlocked and resets the file to empty, so neither Close nor the
// destructor frees it.
HGLOBAL CSharedFile::Detach()
{
    HGLOBAL memory = m_hMemory;
    if (memory)
        ::GlobalUnlock(memory);
    m_hMemory = nullptr;
    m_lpBuffer = nullptr;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return memory;
}

void CSharedFile::SetHandle(HGLOBAL memory, BOOL allowGrow)
{
    // Close first releases any block the file already holds.
    Close();
    if (!memory)
        return;
    auto* address = static_cast<BYTE*>(::GlobalLock(memory));
    // A block that cannot be locked throws before any member is set, so the file stays closed and
    // the handle is not taken over.
    if (!address)
        AfxThrowMemoryException();
    m_hMemory = memory;
    m_lpBuffer = address;
    m_nBufferSize = ::GlobalSize(memory);
    // The whole GlobalSize counts as file contents, which can be more than was asked for when the
    // block was allocated.
    m_nFileSize = m_nBufferSize;
    m_nPosition = 0;
    m_bAutoDelete = TRUE;
    // With allowGrow FALSE, the grow step is 0. Otherwise it is the constructor's step, which
    // defaults to 4096.
    m_nGrowBytes = allowGrow ? m_nGrowStep : 0;
}

COleDataObject::~COleDataObject()
{
    Release();
}

BOOL COleDataObject::AttachClipboard()
{
    // This is only a flag. The clipboard itself is opened per call in GetGlobalData.
    m_bClipboard = TRUE;
    return TRUE;
}

void COleDataObject::Release()
{
    m_bClipboard = FALSE;
}

BOOL COleDataObject::IsDataAvailable(UINT format)
{
    // IsClipboardFormatAvailable works without opening the clipboard.
    return m_bClipboard && ::IsClipboardFormatAvailable(format);
}

HGLOBAL COleDataObject::GetGlobalData(UINT format)
{
    // With the clipboard held elsewhere, OpenClipboard fails and null is returned.
    if (!m_bClipboard || !::OpenClipboard(nullptr))
        return nullptr;
    HGLOBAL copy = nullptr;
    HANDLE data = ::GetClipboardData(format);
    const SIZE_T size = data ? ::GlobalSize(data) : 0;
    const void* source = data ? ::GlobalLock(data) : nullptr;
    if (source) {
        // The clipboard keeps its own block, so the caller gets a fresh copy it must free. A
        // zero-sized block still gets a 1-byte allocation, so the copy is not null when data
        // exists.
        copy = ::GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
        void* target = copy ? ::GlobalLock(copy) : nullptr;
        if (target) {
            std::memcpy(target, source, size);
            ::GlobalUnlock(copy);
        } else if (copy) {
            ::GlobalFree(copy);
            copy = nullptr;
        }
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return copy;
}
