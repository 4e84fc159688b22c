/*
 * Tests deletion through SHFileOperationW. A folder tree is removed without following a symbolic
 * link out of it, and a list of several sources deletes every file that exists while still
 * reporting the missing one. Relative paths, the root, an empty list, a null request and an
 * unsupported copy are each refused, and nothing is removed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testing/temp_folder.h"
#include "win/error.h"
#include "win/shellapi.h"

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat rather than stat, so a symbolic link counts as existing even when its target is gone.
    return lstat(path.c_str(), &st) == 0;
}

// The list must already end with one L'\0'; the string's own terminator then gives pFrom its
// closing double null.
int Delete(const std::wstring& list, WORD flags = FOF_SILENT | FOF_NOCONFIRMATION)
{
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();  // the string's own null ends the list after the one embedded
    op.fFlags = flags;
    return SHFileOperationW(&op);
}

}  // namespace

TEST(SHFileOperation, DeletesAFolderTreeWithoutFollowingLinks)
{
    TempFolder temp;
    TempFolder outside;
    outside.Write("keep.txt", "kept");
    ASSERT_EQ(mkdir((temp.Native() + "/tree").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((temp.Native() + "/tree/sub").c_str(), 0700), 0);
    temp.Write("tree/a.xml", "a");
    temp.Write("tree/sub/b.xml", "b");
    // Deleting the tree must remove this link itself and leave keep.txt in the folder it points
    // to.
    ASSERT_EQ(symlink(outside.Native().c_str(), (temp.Native() + "/tree/sub/link").c_str()), 0);
    temp.Write("sibling.txt", "s");

    std::wstring list = temp.Path(L"tree") + L'\0';
    EXPECT_EQ(Delete(list), 0);
    EXPECT_FALSE(Exists(temp.Native() + "/tree"));
    EXPECT_TRUE(Exists(temp.Native() + "/sibling.txt"));
    EXPECT_EQ(outside.Read("keep.txt"), "kept");
}

TEST(SHFileOperation, SeveralSourcesAndTheirErrors)
{
    TempFolder temp;
    temp.Write("one.txt", "1");
    temp.Write("two.txt", "2");
    // Allow-undo deletes outright; a missing entry is reported, the others still go.
    std::wstring list = temp.Path(L"one.txt") + L'\0' + temp.Path(L"missing") + L'\0' + temp.Path(L"two.txt") + L'\0';
    EXPECT_EQ(Delete(list, FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(Exists(temp.Native() + "/one.txt"));
    EXPECT_FALSE(Exists(temp.Native() + "/two.txt"));

    // A relative path, the root and an empty list are all refused with the same code.
    EXPECT_EQ(Delete(std::wstring(L"relative\\folder") + L'\0'), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Delete(std::wstring(L"/") + L'\0'), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Delete(std::wstring()), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SHFileOperationW(nullptr), ERROR_INVALID_PARAMETER);

    SHFILEOPSTRUCTW copy{};
    copy.wFunc = FO_COPY;
    std::wstring from = temp.Path() + L'\0';
    copy.pFrom = from.c_str();
    // Copying is refused, and the source folder must still be there afterwards.
    EXPECT_EQ(SHFileOperationW(&copy), ERROR_INVALID_FUNCTION);
    EXPECT_TRUE(Exists(temp.Native()));
}
