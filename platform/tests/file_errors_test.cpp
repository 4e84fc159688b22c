// One failure of the file system gives one Windows error, whichever area of
// the layer met it: the file calls, the profile functions and the XML DOM.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "sim/harness/ChildProcess.h"
#include "testing/temp_folder.h"
#include "win/error.h"
#include "win/file.h"
#include "win/profile.h"
#include "win/wtext.h"
#include "win/xmldom.h"

namespace {

using tessel::platform::Utf8ToWide;
using tessel::platform::WideToUtf8;

// Opens the path for reading only if it already exists. It returns the Windows error of a failed
// open, or ERROR_SUCCESS after closing the handle, so every area gives one comparable number.
DWORD OpenExisting(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

// Works like OpenExisting but creates or truncates the file for writing. A missing file therefore
// counts as success here, which is why the missing-file case skips the writers.
DWORD CreateAlways(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

DWORD ReadProfile(const std::wstring& path)
{
    wchar_t value[16];
    // GetPrivateProfileStringW returns a character count rather than success, so the outcome is
    // taken from the last error the read leaves behind.
    GetPrivateProfileStringW(L"S", L"K", L"", value, 16, path.c_str());
    return GetLastError();
}

DWORD WriteProfile(const std::wstring& path)
{
    return WritePrivateProfileStringW(L"S", L"K", L"V", path.c_str()) ? ERROR_SUCCESS : GetLastError();
}

// The DOM reports an HRESULT; its Windows error number is what is compared.
DWORD Code(HRESULT hr)
{
    // HRESULT_CODE keeps the low 16 bits. For example, an HRESULT made from ERROR_PATH_NOT_FOUND,
    // 0x80070003, compares as 3.
    return hr == S_OK ? ERROR_SUCCESS : static_cast<DWORD>(HRESULT_CODE(hr));
}

DWORD LoadDocument(const std::wstring& path)
{
    IXMLDOMDocument2Ptr document;
    // Each call makes a new DOM instance, which needs COM to be initialized on the calling thread,
    // either by the fixture or by the child.
    document.CreateInstance(CLSID_DOMDocument30);
    document->load(_variant_t(path.c_str()));
    // The load's outcome is read from the parse error object, not from load's return value, and
    // its error code carries the file error.
    return Code(document->GetparseError()->GeterrorCode());
}

DWORD SaveDocument(const std::wstring& path)
{
    IXMLDOMDocument2Ptr document;
    document.CreateInstance(CLSID_DOMDocument30);
    document->loadXML(L"<r/>");
    // Taking save through a member pointer of exactly this type selects the method that returns an
    // HRESULT. Calling it on the raw interface pointer keeps a failure as a value that Code can
    // convert.
    HRESULT (IXMLDOMDocument::*save)(VARIANT) = &IXMLDOMDocument::save;
    return Code((document.GetInterfacePtr()->*save)(_variant_t(path.c_str())));
}

// Describes one area of the layer: a name for failure messages, and a call that maps a path to a
// Windows error, where ERROR_SUCCESS means the call worked.
struct Area {
    const char* name;
    std::function<DWORD(const std::wstring&)> call;
};

// Each array holds one entry per area, so every expectation runs once for the file calls, once for
// the profile functions and once for the DOM.
const Area kReaders[] = {{"CreateFileW", OpenExisting}, {"profile read", ReadProfile}, {"DOM load", LoadDocument}};
const Area kWriters[] = {{"CreateFileW", CreateAlways}, {"profile write", WriteProfile}, {"DOM save", SaveDocument}};

class FileErrors : public testing::Test {
protected:
    // The DOM areas need COM. If initialization fails, the test ends before any case runs, and
    // TearDown balances the call.
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE), S_OK); }
    void TearDown() override { CoUninitialize(); }

    TempFolder folder;
};

// In a child that may not write into the folder FILE_ERRORS_FOLDER names
// (root gives its rights up first): the writers' errors, one line.
int WriteWhereForbidden()
{
    // When running as root, the 0555 folder's permission bits would not stop writing, so the child
    // gives up its rights first. It drops supplementary groups, then the group ids, then the user
    // ids; once the user id is dropped it could no longer change its groups. Exit codes 2 and 3
    // tell the parent which setup step failed.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
        return 2;
    if (CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE) != S_OK)
        return 3;
    const std::wstring folder = Utf8ToWide(getenv("FILE_ERRORS_FOLDER"));
    std::string line;
    for (const Area& area : kWriters)
        line += std::to_string(area.call(folder + L"/new")) + " ";
    CoUninitialize();
    tessel::harness::TellParent(line);
    return 0;
}

// Registering during static initialization makes the mode known before any test starts a child
// with that name.
const bool kForbidden = tessel::harness::RegisterChildMode("write-where-forbidden", WriteWhereForbidden);

}  // namespace

TEST_F(FileErrors, AMissingFileOrFolderReadsAlikeEverywhere)
{
    // file.txt exists so that the third path goes through a file as if it were a folder.
    folder.Write("file.txt", "text");
    struct Case {
        std::wstring path;
        DWORD reading;
        DWORD writing;
    } cases[] = {
        {folder.Path(L"missing.xml"), ERROR_FILE_NOT_FOUND, ERROR_SUCCESS},             // ENOENT
        {folder.Path(L"none\\x.xml"), ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},      // ENOENT, folder missing
        {folder.Path(L"file.txt\\x.xml"), ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},  // ENOTDIR
    };
    for (const Case& c : cases) {
        for (const Area& area : kReaders)
            EXPECT_EQ(area.call(c.path), c.reading) << area.name << " " << WideToUtf8(c.path);
        // On the missing file a writer would simply create it, so writers are only checked on the
        // cases that fail. Readers always run first on the same path.
        if (c.writing == ERROR_SUCCESS)
            continue;
        for (const Area& area : kWriters)
            EXPECT_EQ(area.call(c.path), c.writing) << area.name << " " << WideToUtf8(c.path);
    }
}

TEST_F(FileErrors, AFolderNobodyMayWriteIsAccessDeniedEverywhere)
{
    // Readable and searchable by everyone (the child may run as nobody), writable by nobody.
    const std::string locked = folder.Native() + "/locked";
    // The child may run under other ids, so it needs search permission on the temp folder to reach
    // locked.
    ASSERT_EQ(chmod(folder.Native().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    tessel::harness::ChildProcess child("write-where-forbidden", {"FILE_ERRORS_FOLDER=" + locked});
    const std::string denied = std::to_string(ERROR_ACCESS_DENIED);
    // The line must hold one ERROR_ACCESS_DENIED per writer, in kWriters order, each followed by
    // its space.
    EXPECT_EQ(child.Hear(), denied + " " + denied + " " + denied + " ");  // EACCES
    EXPECT_EQ(child.Wait(tessel::harness::kChildWaitMs), 0);
}

TEST_F(FileErrors, AnExistingFileAndAFullDiskHaveTheirOwnNumbers)
{
    folder.Write("file.txt", "text");
    HANDLE file = CreateFileW(folder.Path(L"file.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);  // EEXIST

    // /dev/full accepts opens but fails every write with ENOSPC, which produces a full disk
    // without filling one.
    HANDLE full = CreateFileW(L"/dev/full", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(full, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);  // ENOSPC
    CloseHandle(full);
}
