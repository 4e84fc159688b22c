// The class library's clipboard helpers: CSharedFile, a memory file over a
// global memory block, and COleDataObject over the process's clipboard.
#pragma once

#include "win/classlib/file.h"
#include "win/globalmem.h"

// A memory file whose bytes live in a global memory block (GMEM_MOVEABLE
// unless other flags are given), so that the block can be handed to the
// clipboard. Detach gives the block to the caller; SetHandle takes one.
class CSharedFile : public CMemFile {
    DECLARE_DYNAMIC(CSharedFile)

public:
    explicit CSharedFile(UINT allocFlags = GMEM_MOVEABLE, UINT growBytes = 4096);
    ~CSharedFile() override;

    // The block with the file's bytes (its size is at least the file's
    // length); the file is empty afterwards and the block the caller's.
    HGLOBAL Detach();
    // The file takes the block: all its bytes count as the file's contents,
    // it grows (when allowGrow is set) and is freed with the file unless
    // Detach gives it back.
    void SetHandle(HGLOBAL memory, BOOL allowGrow = TRUE);

protected:
    BYTE* Alloc(SIZE_T bytes) override;
    BYTE* Realloc(BYTE* block, SIZE_T bytes) override;
    void Free(BYTE* block) override;

    UINT m_nAllocFlags;
    UINT m_nGrowStep;
    HGLOBAL m_hMemory = nullptr;  // locked while the file holds it
};

// The clipboard seen as a data object: the formats it holds and copies of
// their blocks.
class COleDataObject {
public:
    COleDataObject() = default;
    ~COleDataObject();
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    // The object stands for the clipboard from now on; each question opens
    // the clipboard for a moment, so it fails while another window or thread
    // holds it open.
    BOOL AttachClipboard();
    void Release();
    BOOL IsDataAvailable(UINT format);
    // A new GMEM_MOVEABLE block holding a copy of the format's data, which
    // the caller frees; null when the clipboard holds no such data.
    HGLOBAL GetGlobalData(UINT format);

private:
    BOOL m_bClipboard = FALSE;
};
