// A memory file whose stored form may be compressed: "ZIP!", the size of
// the plain data (32 bits, little-endian) and a zlib stream of them.
#pragma once

#include "win/classlib/classlib.h"

class CSKZipMemFile : public CMemFile {
public:
    CSKZipMemFile() : CMemFile(kGrowBytes) {}
    // Attaches the buffer as AttachCompressed does; the caller keeps it.
    CSKZipMemFile(BYTE* buffer, UINT size) : CMemFile(kGrowBytes) { AttachCompressed(buffer, size, FALSE); }

    // Bytes longer than 11 that begin with "ZIP!" are decompressed into
    // memory the file owns (and an owned buffer is freed); the stored size
    // must be reachable from the bytes there (zlib expands at most 1032 to
    // 1) and come out exactly. Other bytes are attached as they are, owned
    // by the file when takeOwnership (free() memory). FALSE for compressed
    // bytes that do not decompress so: nothing is attached and the buffer
    // stays the caller's.
    BOOL AttachCompressed(BYTE* buffer, UINT size, BOOL takeOwnership);
    // Reads the whole file and attaches it as above; FALSE when it cannot
    // be read or does not decompress.
    BOOL OpenCompressedFile(LPCWSTR path);
    // Takes the file's bytes (the file is empty afterwards) into *buffer,
    // memory of the caller's to free(): compressed behind the header when
    // there are more than 19 of them, else, or when compression fails, plain.
    void DetachCompressed(BYTE** buffer, UINT* size);

    static constexpr UINT kGrowBytes = 1024;
    static constexpr UINT kHeaderSize = 8;
    // The largest expansion of deflate's data, output bytes per input byte.
    static constexpr UINT kMaximumExpansion = 1032;
};
