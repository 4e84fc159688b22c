/*
 * Checks the class library's file classes: a CMemFile's growth, seeking, truncation and hand-over
 * of its memory, buffers attached by the caller, a CFile on disk with its failure causes and
 * messages, and a CSharedFile carrying CArchive bytes through the clipboard in a global block.
 * ReadAll and CauseOf are shared by all cases; CauseOf turns a thrown exception pointer into its
 * cause and deletes it, so failure paths are checked as numbers and leave no exception behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "testing/temp_folder.h"
#include "win/classlib/archive.h"
#include "win/classlib/file.h"
#include "win/classlib/shared.h"
#include "win/clipboard.h"
#include "win/error.h"

namespace {

// The file's allocation, which only a derived class sees.
class InspectedMemFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    // Expose the protected allocation size and the flag that decides whether the file frees its
    // memory.
    SIZE_T BufferSize() const { return m_nBufferSize; }
    BOOL Owns() const { return m_bAutoDelete; }
};

// Seeks to the start first, so the whole contents come back whatever the position, and the
// position is left at the end.
std::string ReadAll(CFile& file)
{
    file.SeekToBegin();
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    EXPECT_EQ(file.Read(bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
    return bytes;
}

// Returns the caught exception's m_cause after deleting it, or -1 when the call throws nothing;
// exceptions of other types pass through.
template <class Exception, class Call> int CauseOf(Call call)
{
    try {
        call();
    } catch (Exception* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

}  // namespace

TEST(MemFile, GrowsInWholeStepsAndHandsItsMemoryOver)
{
    // With a growth step of 1024, 1000 bytes fit in one step, and 3000 bytes need three, 3072.
    InspectedMemFile file(1024);
    const std::string bytes(3000, 'x');
    file.Write(bytes.data(), 1000);
    EXPECT_EQ(file.BufferSize(), 1024u);
    file.Write(bytes.data(), 2000);
    EXPECT_EQ(file.BufferSize(), 3072u);
    EXPECT_EQ(file.GetLength(), 3000u);
    EXPECT_EQ(file.GetPosition(), 3000u);

    char some[10];
    // Four bytes from the end is position 2996, so a read of 10 returns 4, and the next read
    // returns 0.
    file.Seek(-4, CFile::end);
    EXPECT_EQ(file.Read(some, 10), 4u) << "fewer bytes at the end, no failure";
    EXPECT_EQ(file.Read(some, 10), 0u);

    // Seeking past the end is allowed; writing at 3010 makes the length 3011 with bytes 3000 to
    // 3009 left as zeros.
    file.Seek(3010, CFile::begin);
    file.Write("!", 1);
    EXPECT_EQ(ReadAll(file), bytes + std::string(10, '\0') + "!") << "the gap is zeros";
    // Cutting the length below the position moves the position back to 5.
    file.SetLength(5);
    EXPECT_EQ(file.GetPosition(), 5u);
    EXPECT_EQ(ReadAll(file), "xxxxx");

    const ULONGLONG length = file.GetLength();
    // Detach hands the memory to the caller, who frees it here with free, and leaves the file
    // empty.
    BYTE* memory = file.Detach();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), static_cast<size_t>(length)), "xxxxx");
    std::free(memory);
    EXPECT_EQ(file.GetLength(), 0u);

    EXPECT_EQ(CauseOf<CFileException>([&] { file.Seek(-1, CFile::begin); }), CFileException::badSeek);
    CFileException error;
    // A memory file has no name to open, so Open fails and reports invalidFile through the
    // exception object.
    EXPECT_FALSE(file.Open(L"anything", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::invalidFile);
}

TEST(MemFile, AttachedBuffersStayTheCallers)
{
    BYTE buffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    {
        // Made over the caller's buffer with no growth step: the length is the buffer's 8 bytes
        // and writes change the buffer itself.
        InspectedMemFile fixed(buffer, sizeof buffer);
        EXPECT_EQ(fixed.GetLength(), 8u);
        EXPECT_EQ(ReadAll(fixed), "abcdefgh");
        fixed.Seek(2, CFile::begin);
        fixed.Write("XY", 2);
        EXPECT_EQ(buffer[2], 'X') << "written in place";
        // At position 7 a 2-byte write needs 9 bytes, one more than the buffer holds.
        fixed.Seek(7, CFile::begin);
        bool threw = false;
        try {
            fixed.Write("12", 2);
        } catch (CMemoryException* e) {
            threw = true;
            e->Delete();
        }
        EXPECT_TRUE(threw) << "a buffer attached without a step cannot grow";
        EXPECT_FALSE(fixed.Owns());
    }  // does not free the caller's buffer

    InspectedMemFile storage(64);
    // Attached with a step of 16, the buffer counts as empty storage; writing 10 bytes goes past
    // its 8 and the file is expected to move to 24 bytes of its own.
    storage.Attach(buffer, sizeof buffer, 16);
    EXPECT_EQ(storage.GetLength(), 0u) << "storage only";
    storage.Write("0123456789", 10);
    EXPECT_TRUE(storage.Owns()) << "grown into memory of its own";
    EXPECT_EQ(storage.BufferSize(), 24u);
    EXPECT_EQ(buffer[0], 'a') << "the caller's buffer is left alone";
    EXPECT_EQ(ReadAll(storage), "0123456789");
}

TEST(File, OpensReadsWritesAndReportsFailures)
{
    TempFolder temp;
    const std::wstring path = temp.Path(L"data.bin");
    {
        // modeCreate makes the file or empties an existing one; Seek returns the new position.
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        file.Write("hello world", 11);
        EXPECT_EQ(file.GetLength(), 11u);
        EXPECT_EQ(file.Seek(6, CFile::begin), 6u);
        char word[5];
        EXPECT_EQ(file.Read(word, 5), 5u);
        EXPECT_EQ(std::string(word, 5), "world");
        EXPECT_EQ(file.Read(word, 5), 0u);
        // Cut to "hello", which the next opening reads back.
        file.SetLength(5);
        EXPECT_EQ(file.GetFileName(), CString(L"data.bin"));
        EXPECT_EQ(file.GetFilePath(), CString(path.c_str()));
    }
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
        EXPECT_EQ(ReadAll(file), "hello");
        // The file was opened for reading only, so a write throws with accessDenied.
        EXPECT_EQ(CauseOf<CFileException>([&] { file.Write("x", 1); }), CFileException::accessDenied);
        file.Close();
    }
    CFile kept;
    ASSERT_TRUE(kept.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    EXPECT_EQ(kept.GetLength(), 5u) << "modeNoTruncate keeps the contents";
    kept.Close();

    CFileException error;
    CFile missing;
    EXPECT_FALSE(missing.Open(temp.Path(L"none.bin").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_lOsError, ERROR_FILE_NOT_FOUND);
    // help starts at 7 to show GetErrorMessage overwrites it, with 0.
    wchar_t text[64], small[5];
    UINT help = 7;
    EXPECT_TRUE(error.GetErrorMessage(text, 64, &help));
    EXPECT_EQ(std::wstring(text), L"The file could not be located.");
    EXPECT_EQ(help, 0u);
    EXPECT_TRUE(error.GetErrorMessage(small, 5));
    EXPECT_EQ(std::wstring(small), L"The ") << "cut to the buffer and ended";
    // The constructor throws where Open returns FALSE; a path through a folder that does not exist
    // gives badPath.
    EXPECT_EQ(CauseOf<CFileException>([&] { CFile thrown(temp.Path(L"no/such/dir.bin").c_str(), CFile::modeRead); }),
              CFileException::badPath);
}

TEST(SharedFile, ArchiveBytesTravelThroughTheClipboard)
{
    const UINT format = RegisterClipboardFormatW(L"SharedFileTestFormat");
    ASSERT_NE(format, 0u);
    CString text(L"held in a global block");
    {
        // A moveable global block grown 16 bytes at a time, so the 40 extra bytes force several
        // growths.
        CSharedFile file(GMEM_MOVEABLE, 16);
        {
            CArchive ar(&file, CArchive::store);
            ar << DWORD(0x12345678) << text;
            for (int i = 0; i < 40; ++i)
                ar << BYTE(i);  // past the first growth steps
            // Close writes the archive's buffered bytes into the file before its length is read.
            ar.Close();
        }
        const ULONGLONG length = file.GetLength();
        // Detach gives the block to the caller, and SetClipboardData then passes it to the
        // clipboard.
        HGLOBAL block = file.Detach();
        ASSERT_NE(block, nullptr);
        EXPECT_GE(GlobalSize(block), length);
        EXPECT_EQ(file.GetLength(), 0u) << "the block went with Detach";
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_EQ(SetClipboardData(format, block), block);
        ASSERT_TRUE(CloseClipboard());
    }
    COleDataObject data;
    EXPECT_FALSE(data.IsDataAvailable(format)) << "not attached yet";
    ASSERT_TRUE(data.AttachClipboard());
    EXPECT_TRUE(data.IsDataAvailable(format));
    EXPECT_FALSE(data.IsDataAvailable(format + 1));
    EXPECT_EQ(data.GetGlobalData(format + 1), nullptr);
    HGLOBAL copy = data.GetGlobalData(format);
    ASSERT_NE(copy, nullptr);
    {
        CSharedFile file;
        // The copy is taken with growth allowed; the archive reads back in the order written.
        file.SetHandle(copy);
        CArchive ar(&file, CArchive::load);
        DWORD marker = 0;
        CString read;
        ar >> marker >> read;
        EXPECT_EQ(marker, 0x12345678u);
        EXPECT_EQ(read, text);
        for (int i = 0; i < 40; ++i) {
            BYTE b = 0;
            ar >> b;
            ASSERT_EQ(b, BYTE(i));
        }
    }  // the file frees the copy it took
    // Once the clipboard is emptied the data object finds nothing, so it reads the clipboard each
    // time rather than keeping a copy.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(data.IsDataAvailable(format));
    EXPECT_EQ(data.GetGlobalData(format), nullptr);
}

TEST(SharedFile, ABlockSetWithoutGrowthRefusesToGrow)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    CSharedFile file;
    // FALSE forbids growth, so the length is the block's 4 bytes and a fifth byte throws and
    // leaves the length unchanged.
    file.SetHandle(block, FALSE);
    EXPECT_EQ(file.GetLength(), 4u);
    file.Write("abcd", 4);
    bool refused = false;
    try {
        file.Write("e", 1);
    } catch (CMemoryException* e) {
        e->Delete();
        refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(file.GetLength(), 4u);
}
