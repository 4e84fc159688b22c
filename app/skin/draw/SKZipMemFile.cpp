/*
 * Converts between a plain memory file and its compressed stored form. AttachCompressed checks for
 * the "ZIP!" header and either decompresses the zlib stream after the 8-byte header into a new
 * malloc'd buffer, or attaches the bytes unchanged. OpenCompressedFile reads a whole disk file
 * into malloc'd memory and passes it to AttachCompressed with ownership. DetachCompressed takes
 * the buffer back out and, above 19 bytes, replaces it with the header plus a deflated copy. Every
 * buffer passed in or out is malloc memory, so ownership always ends in free().
 */
#include "app/skin/draw/SKZipMemFile.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "win/file.h"
#include "win/handle.h"

namespace {

// The size must exceed 11, which is the 8 header bytes plus at least 4 stream bytes. A null buffer
// arrives with size 0, so the size test short-circuits before memcmp could read it.
bool HasZipHeader(const BYTE* buffer, UINT size)
{
    return size > 11 && std::memcmp(buffer, "ZIP!", 4) == 0;
}

// Reads bytes 4 to 7 lowest byte first: 10 00 00 00 gives 16, and 00 01 00 00 gives 256.
UINT ReadLittleEndian32(const BYTE* bytes)
{
    return UINT(bytes[0]) | UINT(bytes[1]) << 8 | UINT(bytes[2]) << 16 | UINT(bytes[3]) << 24;
}

void WriteLittleEndian32(BYTE* bytes, UINT value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = BYTE(value >> (8 * i));
}

}  // namespace

BOOL CSKZipMemFile::AttachCompressed(BYTE* buffer, UINT size, BOOL takeOwnership)
{
    // A null buffer counts as empty, so neither the header check nor Attach reads through it.
    if (!buffer)
        size = 0;
    if (!HasZipHeader(buffer, size)) {
        Attach(buffer, size, 0);
        m_nGrowBytes = kGrowBytes;
        // The file frees the buffer only when the caller hands it over and there is one to free.
        m_bAutoDelete = buffer && takeOwnership;
        return TRUE;
    }
    // stored is the plain size the header promises. streamSize is everything after the 8 header
    // bytes, and it cannot wrap because size is above 11 here.
    const UINT stored = ReadLittleEndian32(buffer + 4);
    const UINT streamSize = size - kHeaderSize;
    // Rejects sizes that deflate could not expand to, before any allocation. A 100-byte stream
    // allows at most 103200 bytes. The product is taken in 64 bits so it cannot wrap.
    if (ULONGLONG(stored) > ULONGLONG(streamSize) * kMaximumExpansion)
        return FALSE;
    // malloc(0) may return null, so an empty result still gets one byte, and null here means only
    // an allocation failure.
    auto* plain = static_cast<BYTE*>(std::malloc(stored ? stored : 1));
    if (!plain)
        return FALSE;
    uLongf produced = stored;
    // produced starts as the buffer's capacity and comes back as the count written. A corrupt
    // stream fails, and so does a stream whose output is longer or shorter than stored; the
    // caller's buffer is left untouched in every failure.
    if (uncompress(plain, &produced, buffer + kHeaderSize, streamSize) != Z_OK || produced != stored) {
        std::free(plain);
        return FALSE;
    }
    // The decompressed copy always belongs to the file. The compressed input is freed only when
    // the caller gave it away.
    Attach(plain, stored, 0);
    m_nGrowBytes = kGrowBytes;
    m_bAutoDelete = TRUE;
    if (takeOwnership)
        std::free(buffer);
    return TRUE;
}

BOOL CSKZipMemFile::OpenCompressedFile(LPCWSTR path)
{
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    LARGE_INTEGER length{};
    BYTE* bytes = nullptr;
    DWORD read = 0;
    // The chain stops at its first failure. Sizes of 0xFFFFFFFF bytes and above are refused so the
    // length fits ReadFile's DWORD count. An empty file gets a one-byte allocation. whole holds
    // only when every byte was read.
    bool whole = GetFileSizeEx(file, &length) && length.QuadPart >= 0 && length.QuadPart < 0xFFFFFFFF &&
                 (bytes = static_cast<BYTE*>(std::malloc(length.QuadPart ? size_t(length.QuadPart) : 1))) &&
                 ReadFile(file, bytes, DWORD(length.QuadPart), &read, nullptr) && read == DWORD(length.QuadPart);
    CloseHandle(file);
    // On success AttachCompressed has either kept bytes or freed it. On failure it leaves the
    // buffer untouched, so it is freed here; free(nullptr) covers a failed allocation.
    if (!whole || !AttachCompressed(bytes, read, TRUE)) {
        std::free(bytes);
        return FALSE;
    }
    return TRUE;
}

void CSKZipMemFile::DetachCompressed(BYTE** buffer, UINT* size)
{
    // The length and the ownership flag are read before Detach, which empties the file.
    const UINT length = UINT(GetLength());
    const bool owned = m_bAutoDelete;
    BYTE* plain = Detach();
    // If the copy cannot be allocated, plain becomes null and the caller gets null with size 0,
    // while the original stays with whoever attached it.
    if (plain && !owned) {
        // The caller's own buffer stays the caller's: hand out a copy.
        BYTE* copy = static_cast<BYTE*>(std::malloc(length ? length : 1));
        if (copy && length)
            std::memcpy(copy, plain, length);
        plain = copy;
    }
    *buffer = plain;
    *size = plain ? length : 0;
    // Up to 19 bytes, or when nothing was detached, the plain buffer is the result. Every failure
    // below returns early with that plain buffer already in *buffer.
    if (!plain || length <= 19)
        return;
    // compressBound gives deflate's worst-case size for length bytes. After compress, packed holds
    // the actual size.
    uLongf packed = compressBound(length);
    auto* compressed = static_cast<BYTE*>(std::malloc(kHeaderSize + packed));
    if (!compressed)
        return;
    if (compress(compressed + kHeaderSize, &packed, plain, length) != Z_OK) {
        std::free(compressed);
        return;
    }
    // The header holds the magic and then the plain length, which AttachCompressed later demands
    // back exactly. The plain buffer is freed only once the compressed one is complete. For
    // example, 1000 plain bytes deflated to 300 give a *size of 308.
    std::memcpy(compressed, "ZIP!", 4);
    WriteLittleEndian32(compressed + 4, length);
    std::free(plain);
    *buffer = compressed;
    *size = UINT(kHeaderSize + packed);
}
