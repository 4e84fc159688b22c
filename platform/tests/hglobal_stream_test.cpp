/*
 * Tests the HGLOBAL-backed IStream. BlockOf copies a string into a movable global block,
 * CreateStreamOnHGlobal wraps the block in a stream, and ReadSome and SeekTo drive Read and Seek
 * while checking that each call returns S_OK. The first test reads, seeks and inspects a stream
 * that leaves its block to the caller. The second writes to and resizes a stream that frees its
 * block on the last Release, then covers a null block and a bad handle.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win/error.h"
#include "win/objidl.h"

namespace {

HGLOBAL BlockOf(const std::string& bytes)
{
    // The block is exactly the string's size, so the stream starts out that long: 10 bytes for
    // "0123456789".
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

std::string ReadSome(IStream* stream, ULONG bytes)
{
    // The string is sized to the request and then cut to the count Read reports. A read past the
    // end returns only the bytes that remain, and at the end of the stream it returns an empty
    // string.
    std::string out(bytes, '\0');
    ULONG read = 0;
    EXPECT_EQ(stream->Read(out.data(), bytes, &read), S_OK);
    out.resize(read);
    return out;
}

ULONGLONG SeekTo(IStream* stream, LONGLONG move, DWORD origin)
{
    LARGE_INTEGER by;
    by.QuadPart = move;
    // The result is zeroed so that a failed Seek yields 0 rather than an uninitialised value.
    ULARGE_INTEGER at{};
    EXPECT_EQ(stream->Seek(by, origin, &at), S_OK);
    return at.QuadPart;
}

}  // namespace

TEST(HGlobalStream, ReadsTheBlockAndNoFurther)
{
    HGLOBAL block = BlockOf("0123456789");
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
    EXPECT_EQ(ReadSome(stream, 4), "0123");
    EXPECT_EQ(ReadSome(stream, 100), "456789") << "bounded by the stream's size";
    EXPECT_EQ(ReadSome(stream, 1), "");
    // From the end of the 10-byte stream, -3 lands at 7. Reading 2 bytes moves to 9, and -8 from
    // there lands at 1.
    EXPECT_EQ(SeekTo(stream, -3, STREAM_SEEK_END), 7u);
    EXPECT_EQ(ReadSome(stream, 2), "78");
    EXPECT_EQ(SeekTo(stream, -8, STREAM_SEEK_CUR), 1u);
    EXPECT_EQ(ReadSome(stream, 1), "1");

    LARGE_INTEGER before;
    before.QuadPart = -1;
    // A negative absolute position and an origin outside the seek modes are both refused with
    // STG_E_INVALIDFUNCTION.
    EXPECT_EQ(stream->Seek(before, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream->Seek(before, 7, nullptr), STG_E_INVALIDFUNCTION);
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
    EXPECT_EQ(stat.cbSize.QuadPart, 10u);

    ISequentialStream* sequential = nullptr;
    ASSERT_EQ(stream->QueryInterface(IID_ISequentialStream, reinterpret_cast<void**>(&sequential)), S_OK);
    sequential->Release();
    EXPECT_EQ(stream->Release(), 0u);
    EXPECT_EQ(GlobalSize(block), 10u) << "the caller keeps its block";
    GlobalFree(block);
}

TEST(HGlobalStream, WritingGrowsTheBlockAndReleaseFreesIt)
{
    HGLOBAL block = BlockOf("abc");
    IStream* stream = nullptr;
    // Passing TRUE hands the block to the stream, so its last Release frees the block.
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    SeekTo(stream, 2, STREAM_SEEK_SET);
    ULONG written = 0;
    ASSERT_EQ(stream->Write("XYZ", 3, &written), S_OK);
    EXPECT_EQ(written, 3u);
    SeekTo(stream, 0, STREAM_SEEK_SET);
    // Writing "XYZ" at position 2 of "abc" overwrites the "c" and grows the block to 5 bytes.
    // SetSize(1) then cuts it back to "a".
    EXPECT_EQ(ReadSome(stream, 10), "abXYZ");
    ULARGE_INTEGER size;
    size.QuadPart = 1;
    ASSERT_EQ(stream->SetSize(size), S_OK);
    SeekTo(stream, 0, STREAM_SEEK_SET);
    EXPECT_EQ(ReadSome(stream, 10), "a");
    stream->Release();
    // GlobalSize returns 0 for a freed handle, so the last error is cleared first and
    // ERROR_INVALID_HANDLE is what marks the handle as freed.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << "freed with the stream";

    // A null block: the stream makes and frees its own.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, FALSE, &stream), S_OK);
    ASSERT_EQ(stream->Write("hello", 5, nullptr), S_OK);
    SeekTo(stream, 0, STREAM_SEEK_SET);
    EXPECT_EQ(ReadSome(stream, 5), "hello");
    stream->Release();

    // An arbitrary handle value is refused with E_INVALIDARG, and the out pointer is set to null.
    EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(0x7778), FALSE, &stream), E_INVALIDARG);
    EXPECT_EQ(stream, nullptr);
}
