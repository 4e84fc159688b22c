/*
 * Checks the Windows file layer case by case: CreateFileW dispositions and share modes, reads,
 * writes and seeks, overlapped requests, device openers, attributes, folders, moves and copies,
 * and wildcard search. Most tests build a fresh TempFolder, write their files through it, call the
 * API, then check the result, the last error and what is left on disk. The Handle wrapper closes
 * whatever a case opened, so a failed expectation does not leave a share held for the next case.
 * Before a call whose error is checked, the tests set the last error to a known value, so a stale
 * code cannot pass for a new one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "tessel/fileobject.h"
#include "testing/temp_folder.h"
#include "win/error.h"
#include "win/event.h"
#include "win/file.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

// Closes the handle when the scope ends, unless it holds INVALID_HANDLE_VALUE. A test that closes
// the handle early sets h back to INVALID_HANDLE_VALUE so the destructor does not close it a
// second time.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    bool Valid() const { return h != INVALID_HANDLE_VALUE; }
};

std::string ReadAll(HANDLE h)
{
    // ReadAll makes one ReadFile call of at most 256 bytes from the current position, and every
    // content these tests read is shorter than that. The EXPECT only records a failure, so the
    // function still returns however many bytes were read.
    char buffer[256];
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &got, nullptr));
    return std::string(buffer, got);
}

}  // namespace

TEST(CreateFile, Dispositions)
{
    struct Case {
        DWORD creation;
        bool exists;
        bool opens;
        DWORD error;
        const char* contentAfter;  // null: no file afterwards
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "creation " << c.creation << " exists " << c.exists);
        // Each case gets a fresh folder, so a file created by an earlier case cannot change
        // whether f.txt exists.
        TempFolder folder;
        if (c.exists)
            folder.Write("f.txt", "old");
        std::wstring path = folder.Path() + L"\\f.txt";  // both separators are accepted
        // The value 12345 is put in the last error first. A row that expects ERROR_SUCCESS then
        // proves the open actively cleared the error, not merely left it untouched.
        SetLastError(12345);
        Handle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.creation,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_EQ(file.Valid(), c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        // For example, CREATE_ALWAYS on an existing file opens it, empties "old" to "" and still
        // reports ERROR_ALREADY_EXISTS. OPEN_ALWAYS gives the same error but keeps "old".
        if (c.contentAfter)
            EXPECT_EQ(folder.Read("f.txt"), c.contentAfter);
        else
            EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST(CreateFile, MissingFolderAndFolderTargets)
{
    TempFolder folder;
    ASSERT_TRUE(CreateDirectoryW(folder.Path(L"dir").c_str(), nullptr));
    struct Case {
        std::wstring path;
        DWORD creation;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {folder.Path(L"missing\\f.txt"), OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
        {folder.Path(L"missing/f.txt"), CREATE_ALWAYS, 0, ERROR_PATH_NOT_FOUND},
        {folder.Path(L"dir"), OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
        {L"", OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
        {folder.Path(L"f.txt"), 0, 0, ERROR_INVALID_PARAMETER},
        {folder.Path(L"f.txt"), 9, 0, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        Handle file(CreateFileW(c.path.c_str(), GENERIC_READ, 0, nullptr, c.creation, c.flags, nullptr));
        EXPECT_FALSE(file.Valid());
        EXPECT_EQ(GetLastError(), c.error) << std::string(c.path.begin(), c.path.end());
    }
    // The same folder that plain opens refuse with ERROR_ACCESS_DENIED opens once backup semantics
    // are requested.
    Handle dir(CreateFileW(folder.Path(L"dir").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    EXPECT_TRUE(dir.Valid()) << "folders open with backup semantics";
}

TEST(CreateFile, ShareModesWithinTheProcess)
{
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    } cases[] = {
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ | GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        // Attribute-only opens take no part in sharing.
        {0, 0, GENERIC_READ | GENERIC_WRITE, 0, true},
        {GENERIC_READ, 0, 0, 0, true},
    };
    TempFolder folder;
    folder.Write("f.txt", "data");
    std::wstring path = folder.Path(L"f.txt");
    // Both handles close at the end of each iteration, so every row starts with the file unshared.
    // A row only opens if each handle's share mode allows the other's access. For example, row
    // three fails because the second handle shares no writing while the first holds write access,
    // and row four succeeds once it adds FILE_SHARE_WRITE.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.firstAccess << "/" << c.firstShare << " then "
                                        << c.secondAccess << "/" << c.secondShare);
        Handle first(CreateFileW(path.c_str(), c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(first.Valid());
        SetLastError(0);
        Handle second(CreateFileW(path.c_str(), c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_EQ(second.Valid(), c.secondOpens);
        if (!c.secondOpens) {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        }
    }
}

TEST(CreateFile, RefusedOpenKeepsContentAndClosingReleasesTheShare)
{
    TempFolder folder;
    folder.Write("f.txt", "keep me");
    std::wstring path = folder.Path(L"f.txt");
    HANDLE first = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);

    SetLastError(0);
    // The sharing check has to come before the truncation. Otherwise the refused CREATE_ALWAYS
    // would have emptied the file before failing.
    EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(folder.Read("f.txt"), "keep me") << "a refused CREATE_ALWAYS must not truncate";
    // Deleting is refused too, because the first handle was opened with no sharing at all, delete
    // sharing included.
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

    ASSERT_TRUE(CloseHandle(first));
    // After the close, an open with no sharing succeeds, which shows the first handle's share has
    // been released.
    Handle again(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(again.Valid());
}

TEST(FileIo, ReadWriteSeekAndSize)
{
    TempFolder folder;
    std::wstring path = folder.Path(L"f.bin");
    Handle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file.Valid());
    // done starts at 99, so the check proves WriteFile stored the count itself.
    DWORD done = 99;
    ASSERT_TRUE(WriteFile(file.h, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);

    EXPECT_EQ(ReadAll(file.h), "") << "the pointer sits at the end: a read there gives 0 bytes and succeeds";
    EXPECT_EQ(SetFilePointer(file.h, 6, nullptr, FILE_BEGIN), 6u);
    EXPECT_EQ(ReadAll(file.h), "world");
    // After reading "world" the pointer is at 11. FILE_END minus 5 gives 6, and the FILE_CURRENT
    // step of minus 1 below gives 5.
    EXPECT_EQ(SetFilePointer(file.h, -5, nullptr, FILE_END), 6u);
    LARGE_INTEGER position;
    LARGE_INTEGER back;
    back.QuadPart = -1;
    ASSERT_TRUE(SetFilePointerEx(file.h, back, &position, FILE_CURRENT));
    EXPECT_EQ(position.QuadPart, 5);

    SetLastError(0);
    // From position 5, minus 100 would land before the start. The seek fails and leaves the
    // pointer at 5, which is why SetEndOfFile next cuts the file to "hello".
    EXPECT_EQ(SetFilePointer(file.h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);

    ASSERT_TRUE(SetEndOfFile(file.h));
    // high starts at 7, so the check proves GetFileSize cleared the upper half.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file.h, &high), 5u);
    EXPECT_EQ(high, 0u);
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(file.h, &size));
    EXPECT_EQ(size.QuadPart, 5);

    // Writing past the end fills the gap with zeros.
    LONG farHigh = 0;
    EXPECT_EQ(SetFilePointer(file.h, 8, &farHigh, FILE_BEGIN), 8u);
    ASSERT_TRUE(WriteFile(file.h, "!", 1, &done, nullptr));
    EXPECT_TRUE(FlushFileBuffers(file.h));
    EXPECT_EQ(folder.Read("f.bin"), std::string("hello\0\0\0!", 9));
}

TEST(FileIo, AccessIsChecked)
{
    TempFolder folder;
    folder.Write("f.txt", "abc");
    // Both handles share reading and writing, so they can exist together and only the access each
    // one asked for is tested.
    Handle reader(CreateFileW(folder.Path(L"f.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
    Handle writer(CreateFileW(folder.Path(L"f.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader.Valid() && writer.Valid());
    char buffer[4];
    DWORD done;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(reader.h, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetEndOfFile(reader.h));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(ReadFile(writer.h, buffer, 4, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(folder.Read("f.txt"), "abc");
}

TEST(FileIo, OverlappedOnAnOrdinaryFileCompletesAtItsOffset)
{
    TempFolder folder;
    folder.Write("f.txt", "0123456789");
    // Both passes behave the same way: on an ordinary file an overlapped request finishes before
    // the call returns, even on a handle opened without FILE_FLAG_OVERLAPPED.
    for (DWORD flags : {0u, FILE_FLAG_OVERLAPPED}) {
        SCOPED_TRACE(flags);
        Handle file(CreateFileW(folder.Path(L"f.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                flags, nullptr));
        ASSERT_TRUE(file.Valid());
        char buffer[8] = {};
        DWORD done = 0;
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        OVERLAPPED ov{};
        ov.Offset = 4;
        // Internal is set to STATUS_PENDING first, so the later check shows the completion
        // overwrote it with 0.
        ov.Internal = STATUS_PENDING;
        ov.hEvent = event;
        ASSERT_TRUE(ReadFile(file.h, buffer, 3, &done, &ov));
        EXPECT_EQ(std::string(buffer, done), "456");
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "the request's event is set";
        CloseHandle(event);
        EXPECT_TRUE(HasOverlappedIoCompleted(&ov));
        EXPECT_EQ(ov.Internal, 0u);
        EXPECT_EQ(ov.InternalHigh, 3u);
        DWORD result = 0;
        EXPECT_TRUE(GetOverlappedResult(file.h, &ov, &result, TRUE));
        EXPECT_EQ(result, 3u);

        OVERLAPPED past{};
        past.Offset = 20;
        SetLastError(0);
        // Offset 20 is past the 10-byte file, so the request fails with ERROR_HANDLE_EOF.
        // GetOverlappedResult reports the same error with 0 bytes.
        EXPECT_FALSE(ReadFile(file.h, buffer, 3, &done, &past));
        EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
        EXPECT_FALSE(GetOverlappedResult(file.h, &past, &result, FALSE));
        EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
        EXPECT_EQ(result, 0u);

        OVERLAPPED write{};
        write.Offset = 1;
        // No count pointer is passed here, so the byte count is read from InternalHigh. Both
        // passes write "ab" at offset 1, giving 0ab3456789 once.
        ASSERT_TRUE(WriteFile(file.h, "ab", 2, nullptr, &write));
        EXPECT_EQ(write.InternalHigh, 2u);
        EXPECT_TRUE(CancelIo(file.h)) << "nothing is pending on an ordinary file";
    }
    EXPECT_EQ(folder.Read("f.txt"), "0ab3456789");

    // A handle opened for overlapped I/O has no file pointer to use.
    Handle file(CreateFileW(folder.Path(L"f.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr));
    char buffer[4];
    DWORD done;
    SetLastError(0);
    // Without an OVERLAPPED there is no offset to use, so the read is refused with
    // ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(ReadFile(file.h, buffer, 4, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

namespace {

// A device that answers reads with its name and echoes I/O controls.
struct EchoDevice : FileObject {
    explicit EchoDevice(std::string name) : name(std::move(name)) {}
    // Every read copies from the start of the name, up to the buffer size, because the device
    // keeps no position. Repeated reads therefore return the same bytes.
    BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override
    {
        DWORD n = std::min<DWORD>(size, static_cast<DWORD>(name.size()));
        memcpy(buffer, name.data(), n);
        *done = n;
        return TRUE;
    }
    BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                   OVERLAPPED*) override
    {
        // The returned count is the number of copied bytes plus the control code, so one value
        // shows both. For example, code 100 with the 2-byte input "ab" gives 102.
        DWORD n = std::min(inSize, outSize);
        memcpy(out, in, n);
        *returned = n + code;
        return TRUE;
    }
    std::string name;
};

}  // namespace

TEST(DevicePaths, GoToTheOpenersInOrder)
{
    std::vector<std::wstring> asked;
    // The lambdas capture asked by reference, so both openers are unregistered before the test
    // returns.
    int first = RegisterDeviceOpener([&](const std::wstring& path, DWORD, DWORD, DWORD) -> std::shared_ptr<FileObject> {
        asked.push_back(L"first:" + path);
        if (path == L"\\\\?\\usb#one")
            return std::make_shared<EchoDevice>("one");
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    });
    int second =
        RegisterDeviceOpener([&](const std::wstring& path, DWORD, DWORD, DWORD) -> std::shared_ptr<FileObject> {
            asked.push_back(L"second:" + path);
            if (path == L"\\\\.\\busy") {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            if (path == L"\\\\.\\two")
                return std::make_shared<EchoDevice>("two");
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        });

    struct Case {
        const wchar_t* path;
        const char* reads;  // null: the open fails
        DWORD error;
    } cases[] = {
        {L"\\\\?\\usb#one", "one", 0},
        {L"\\\\.\\two", "two", 0},
        {L"\\\\.\\busy", nullptr, ERROR_ACCESS_DENIED},
        {L"\\\\?\\nobody", nullptr, ERROR_FILE_NOT_FOUND},
    };
    // Openers are asked in the order they were registered, and the first object returned wins, so
    // usb#one never reaches the second opener. When every opener declines, the last one's error
    // stands: busy ends with ERROR_ACCESS_DENIED even though the first opener set
    // ERROR_FILE_NOT_FOUND.
    for (const Case& c : cases) {
        SetLastError(0);
        Handle device(CreateFileW(c.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                                  nullptr));
        EXPECT_EQ(device.Valid(), c.reads != nullptr);
        if (c.reads)
            EXPECT_EQ(ReadAll(device.h), c.reads);
        else
            EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"first:\\\\?\\usb#one", L"first:\\\\.\\two", L"second:\\\\.\\two",
                                                L"first:\\\\.\\busy", L"second:\\\\.\\busy", L"first:\\\\?\\nobody",
                                                L"second:\\\\?\\nobody"}));

    // The object's own operations and the refusing defaults.
    Handle device(CreateFileW(L"\\\\?\\usb#one", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    char out[8] = {};
    DWORD returned = 0;
    EXPECT_TRUE(DeviceIoControl(device.h, 100, (void*)"ab", 2, out, sizeof out, &returned, nullptr));
    EXPECT_EQ(returned, 102u);
    DWORD done;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(device.h, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_FALSE(CancelIo(device.h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(GetFileSize(device.h, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);

    UnregisterDeviceOpener(first);
    UnregisterDeviceOpener(second);
    SetLastError(0);
    // Once both openers are gone, no opener answers the device path and the open fails with
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(CreateFileW(L"\\\\.\\two", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FileIo, HandlesThatAreNoFilesFail)
{
    TempFolder folder;
    folder.Write("f.txt", "abc");
    HANDLE closed = CreateFileW(folder.Path(L"f.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CloseHandle(closed);
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(folder.Path(L"*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The loop covers a missing handle, a closed handle, a search handle and null. Each is refused
    // with ERROR_INVALID_HANDLE, and the read still zeroes done, which started at 5.
    for (HANDLE h : {INVALID_HANDLE_VALUE, closed, search, HANDLE(nullptr)}) {
        char buffer[4];
        DWORD done = 5;
        SetLastError(0);
        EXPECT_FALSE(ReadFile(h, buffer, 4, &done, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(done, 0u);
        EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    Handle file(CreateFileW(folder.Path(L"f.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD returned;
    SetLastError(0);
    // An ordinary file handle accepts no I/O controls. In the same way, FindClose refuses a handle
    // that is not a search.
    EXPECT_FALSE(DeviceIoControl(file.h, 1, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_FALSE(FindClose(file.h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(FindClose(search));
}

TEST(FileNames, AttributesAndReadOnly)
{
    TempFolder folder;
    folder.Write("f.txt", "12345");
    ASSERT_TRUE(CreateDirectoryW(folder.Path(L"dir").c_str(), nullptr));
    std::wstring file = folder.Path(L"f.txt");

    // A plain file reports only FILE_ATTRIBUTE_NORMAL and a folder only FILE_ATTRIBUTE_DIRECTORY,
    // so exact equality is used.
    EXPECT_EQ(GetFileAttributesW(file.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesW(folder.Path(L"dir").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 5u);
    // A non-zero high word shows the last write time was filled in.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);

    for (auto [path, error] : {std::pair{folder.Path(L"none.txt"), ERROR_FILE_NOT_FOUND},
                               std::pair{folder.Path(L"none\\f.txt"), ERROR_PATH_NOT_FOUND}}) {
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), error);
    }

    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(file.c_str()), FILE_ATTRIBUTE_READONLY);
    // Each of the three write dispositions is refused on the read-only file, truncating ones
    // included.
    for (DWORD creation : {OPEN_EXISTING, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        SetLastError(0);
        EXPECT_EQ(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, creation, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    Handle reader(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(reader.Valid());
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(folder.Read("f.txt"), "12345");

    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(file.c_str()), FILE_ATTRIBUTE_NORMAL);
    // The reader is closed early and reset so its destructor does not close it again. The
    // read-only flag is cleared first, because while it is set DeleteFileW is refused.
    CloseHandle(reader.h);
    reader.h = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(DeleteFileW(file.c_str()));
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // DeleteFileW refuses a folder with ERROR_ACCESS_DENIED, not with a not-found error.
    EXPECT_FALSE(DeleteFileW(folder.Path(L"dir").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(FileNames, Folders)
{
    TempFolder folder;
    std::wstring dir = folder.Path(L"dir");
    folder.Write("f.txt", "x");
    struct Case {
        const char* what;
        BOOL result;
        DWORD error;
    };
    // The error is only compared on failure, because a success need not reset the last error.
    auto check = [](const Case& c, BOOL result) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(result, c.result);
        if (!c.result) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    };
    SetLastError(0);
    check({"create", TRUE, 0}, CreateDirectoryW(dir.c_str(), nullptr));
    check({"create again", FALSE, ERROR_ALREADY_EXISTS}, CreateDirectoryW(dir.c_str(), nullptr));
    // A file already holding the name counts as existing, the same as a folder would.
    check({"create over a file", FALSE, ERROR_ALREADY_EXISTS},
          CreateDirectoryW(folder.Path(L"f.txt").c_str(), nullptr));
    check({"create below a missing folder", FALSE, ERROR_PATH_NOT_FOUND},
          CreateDirectoryW(folder.Path(L"a\\b").c_str(), nullptr));
    folder.Write("dir/inner.txt", "x");
    check({"remove non-empty", FALSE, ERROR_DIR_NOT_EMPTY}, RemoveDirectoryW(dir.c_str()));
    // RemoveDirectoryW on a file fails with ERROR_DIRECTORY.
    check({"remove a file", FALSE, ERROR_DIRECTORY}, RemoveDirectoryW(folder.Path(L"f.txt").c_str()));
    check({"remove missing", FALSE, ERROR_FILE_NOT_FOUND}, RemoveDirectoryW(folder.Path(L"none").c_str()));
    check({"delete inner", TRUE, 0}, DeleteFileW(folder.Path(L"dir\\inner.txt").c_str()));
    check({"remove empty", TRUE, 0}, RemoveDirectoryW(dir.c_str()));
}

TEST(FileNames, MoveAndCopy)
{
    struct Case {
        const char* what;
        std::function<BOOL(const TempFolder&)> call;
        BOOL result;
        DWORD error;
        const char* source;  // content of a.txt afterwards, null when gone
        const char* target;  // content of b.txt afterwards, null when absent
    } cases[] = {
        {"move into a missing folder",
         [](auto& f) { return MoveFileW(f.Path(L"a.txt").c_str(), f.Path(L"c\\b.txt").c_str()); }, FALSE,
         ERROR_PATH_NOT_FOUND, "A", "B"},
        {"move onto an existing file",
         [](auto& f) { return MoveFileW(f.Path(L"a.txt").c_str(), f.Path(L"b.txt").c_str()); }, FALSE,
         ERROR_ALREADY_EXISTS, "A", "B"},
        {"move replacing",
         [](auto& f) {
             return MoveFileExW(f.Path(L"a.txt").c_str(), f.Path(L"b.txt").c_str(), MOVEFILE_REPLACE_EXISTING);
         },
         TRUE, 0, nullptr, "A"},
        {"move a missing file", [](auto& f) { return MoveFileW(f.Path(L"x.txt").c_str(), f.Path(L"y.txt").c_str()); },
         FALSE, ERROR_FILE_NOT_FOUND, "A", "B"},
        {"copy failing if exists",
         [](auto& f) { return CopyFileW(f.Path(L"a.txt").c_str(), f.Path(L"b.txt").c_str(), TRUE); }, FALSE,
         ERROR_FILE_EXISTS, "A", "B"},
        {"copy replacing", [](auto& f) { return CopyFileW(f.Path(L"a.txt").c_str(), f.Path(L"b.txt").c_str(), FALSE); },
         TRUE, 0, "A", "A"},
        {"copy onto a read-only file",
         [](auto& f) {
             SetFileAttributesW(f.Path(L"b.txt").c_str(), FILE_ATTRIBUTE_READONLY);
             return CopyFileW(f.Path(L"a.txt").c_str(), f.Path(L"b.txt").c_str(), FALSE);
         },
         FALSE, ERROR_ACCESS_DENIED, "A", "B"},
        {"copy a missing file",
         [](auto& f) { return CopyFileW(f.Path(L"x.txt").c_str(), f.Path(L"b.txt").c_str(), FALSE); }, FALSE,
         ERROR_FILE_NOT_FOUND, "A", "B"},
        {"copy onto a file open without sharing",
         [](auto& f) {
             HANDLE open = CreateFileW(f.Path(L"b.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             BOOL result = CopyFileW(f.Path(L"a.txt").c_str(), f.Path(L"b.txt").c_str(), FALSE);
             // CloseHandle can overwrite the last error, so the copy's error is saved and put back
             // before returning.
             DWORD error = GetLastError();
             CloseHandle(open);
             SetLastError(error);
             return result;
         },
         FALSE, ERROR_SHARING_VIOLATION, "A", "B"},
        {"move a file open without delete sharing",
         [](auto& f) {
             HANDLE open = CreateFileW(f.Path(L"a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       0, nullptr);
             BOOL result = MoveFileExW(f.Path(L"a.txt").c_str(), f.Path(L"b.txt").c_str(), MOVEFILE_REPLACE_EXISTING);
             DWORD error = GetLastError();
             CloseHandle(open);
             SetLastError(error);
             return result;
         },
         FALSE, ERROR_SHARING_VIOLATION, "A", "B"},
    };
    // Each case starts from a fresh folder holding a.txt "A" and b.txt "B". Every failing case
    // must leave both files exactly as they were.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.Write("a.txt", "A");
        folder.Write("b.txt", "B");
        SetLastError(0);
        EXPECT_EQ(c.call(folder), c.result);
        if (!c.result) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        for (auto [name, content] : {std::pair{L"a.txt", c.source}, std::pair{L"b.txt", c.target}}) {
            // Read takes a narrow name, so the wide name is mapped back to its narrow form by
            // comparing it.
            if (content)
                EXPECT_EQ(folder.Read(name == std::wstring(L"a.txt") ? "a.txt" : "b.txt"), content);
            else
                EXPECT_EQ(GetFileAttributesW(folder.Path(name).c_str()), INVALID_FILE_ATTRIBUTES);
        }
        // Nothing but the two files is left behind (no half-made copies).
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFileW(folder.Path(L"*.*").c_str(), &data);
        int files = 0;
        if (search != INVALID_HANDLE_VALUE) {
            // "*.*" also returns "." and "..", which are folders and are not counted. The expected
            // count is one for each file whose content is not null.
            do
                files += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
            while (FindNextFileW(search, &data));
            FindClose(search);
        }
        EXPECT_EQ(files, (c.source ? 1 : 0) + (c.target ? 1 : 0));
    }
}

TEST(FindFile, Wildcards)
{
    TempFolder folder;
    for (const char* name : {"a.txt", "B.TXT", "c.dat", "noext", "ab.dat"})
        folder.Write(name, "12345");
    ASSERT_TRUE(CreateDirectoryW(folder.Path(L"sub").c_str(), nullptr));
    struct Case {
        const wchar_t* pattern;
        std::vector<std::wstring> names;
        DWORD error;
    } cases[] = {
        {L"*", {L".", L"..", L"a.txt", L"ab.dat", L"B.TXT", L"c.dat", L"noext", L"sub"}, 0},
        {L"*.*", {L".", L"..", L"a.txt", L"ab.dat", L"B.TXT", L"c.dat", L"noext", L"sub"}, 0},
        {L"*.txt", {L"a.txt", L"B.TXT"}, 0},
        {L"?.dat", {L"c.dat"}, 0},
        {L"a*", {L"a.txt", L"ab.dat"}, 0},
        {L"NOEXT", {L"noext"}, 0},
        {L"none*", {}, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern, c.pattern + wcslen(c.pattern)));
        WIN32_FIND_DATAW data;
        SetLastError(0);
        HANDLE search = FindFirstFileW((folder.Path() + L"\\" + c.pattern).c_str(), &data);
        if (c.names.empty()) {
            EXPECT_EQ(search, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        std::vector<std::wstring> names;
        do {
            names.push_back(data.cFileName);
            if (names.back() == L"a.txt") {
                EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
                EXPECT_EQ(data.nFileSizeLow, 5u);
            } else if (names.back() == L"sub") {
                EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
            }
        } while (FindNextFileW(search, &data));
        // The loop ends when FindNextFileW fails, and that failure must be ERROR_NO_MORE_FILES.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(search));
        EXPECT_EQ(names, c.names);
    }
    WIN32_FIND_DATAW data;
    SetLastError(0);
    // A missing folder in the pattern gives ERROR_PATH_NOT_FOUND, not the ERROR_FILE_NOT_FOUND of
    // a pattern that matches nothing.
    EXPECT_EQ(FindFirstFileW(folder.Path(L"none/*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(FileNames, NarrowNamesAreUtf8)
{
    TempFolder folder;
    std::string name = folder.Native() + "/gr\xC3\xBC\xC3\x9F.txt";  // "grüß.txt"
    // The narrow name's bytes are taken as UTF-8, so the same file is found by its wide name
    // below.
    Handle file(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file.Valid());
    EXPECT_NE(GetFileAttributesW(folder.Path(L"gr\u00FC\u00DF.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FileNames, MoveToAnotherFileSystem)
{
    TempFolder folder;
    char pattern[] = "/dev/shm/tessel-test-XXXXXX";
    struct stat here, there;
    if (!mkdtemp(pattern))
        GTEST_SKIP() << "no second file system";
    std::string other = pattern;
    // The test only runs when the /dev/shm folder sits on a different device from the temp folder.
    // Otherwise it removes that folder and skips.
    if (stat(folder.Native().c_str(), &here) != 0 || stat(other.c_str(), &there) != 0 || here.st_dev == there.st_dev) {
        rmdir(other.c_str());
        GTEST_SKIP() << "no second file system";
    }
    folder.Write("a.txt", "moved");
    std::wstring source = folder.Path(L"a.txt");
    std::wstring target = Utf8ToWide(other + "/a.txt");

    SetLastError(0);
    // Without any flag, a move across devices is refused and the source keeps its content.
    EXPECT_FALSE(MoveFileExW(source.c_str(), target.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    EXPECT_EQ(folder.Read("a.txt"), "moved");

    // MoveFileW does cross devices: the source is gone afterwards and the target holds its
    // content.
    EXPECT_TRUE(MoveFileW(source.c_str(), target.c_str()));
    EXPECT_EQ(GetFileAttributesW(source.c_str()), INVALID_FILE_ATTRIBUTES);
    Handle moved(CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(ReadAll(moved.h), "moved");
    // The handle is closed and reset before the delete, because an open handle without delete
    // sharing would block DeleteFileW.
    CloseHandle(moved.h);
    moved.h = INVALID_HANDLE_VALUE;
    DeleteFileW(target.c_str());
    // The folder under /dev/shm is not part of the TempFolder, so the test removes it itself.
    rmdir(other.c_str());
}
