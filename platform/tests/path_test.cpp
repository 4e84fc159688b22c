/*
 * Checks the path, shell-path, special-folder and environment functions that give Windows-style
 * calls a POSIX meaning. The cases cover splitting and joining mixed separators, turning drive
 * paths into native ones and editing fixed MAX_PATH buffers. They also cover mapping the
 * application-data, system and temporary folders onto XDG_DATA_HOME, HOME and TMPDIR. Most tests
 * are tables of cases run through one loop, with failure messages naming the input. Tests that
 * change variables do so through ScopedEnvironment so the process environment is restored when
 * they end, and tests that touch files work inside a TempFolder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <set>

#include "testing/temp_folder.h"
#include "win/error.h"
#include "win/file.h"
#include "win/path.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    // Saves the current value, or its absence as nullopt, before changing it. A nullopt value
    // unsets the variable.
    void Set(const char* name, const std::optional<std::string>& value)
    {
        const char* old = getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Restores newest first, so a variable set twice ends with the value it had before the
        // first Set. For example, XDG_DATA_HOME set to the data folder and then to relative/data
        // is put back first to the data folder, then to its starting value.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    // Each name paired with the value it had just before that Set, in call order. A name can
    // appear more than once.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The working directory as wide text, for comparing with what GetCurrentDirectoryW and
// GetFullPathNameW report.
std::wstring Cwd()
{
    char buffer[4096];
    return Utf8ToWide(getcwd(buffer, sizeof buffer));
}

}  // namespace

TEST(PathHelpers, SplitJoinAndNativeForm)
{
    struct Split {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* name;
    } splits[] = {
        {L"C:\\dir\\file.txt", L"C:\\dir\\", L"file.txt"},
        {L"/a/b/c", L"/a/b/", L"c"},
        {L"mixed/dir\\f", L"mixed/dir\\", L"f"},
        {L"name", L"", L"name"},
        {L"/dir/", L"/dir/", L""},
    };
    for (const Split& s : splits) {
        EXPECT_EQ(PathFolder(s.path), s.folder) << WideToUtf8(s.path);
        EXPECT_EQ(PathFileName(s.path), s.name) << WideToUtf8(s.path);
    }
    // Finds the last separator of either kind: in a\b/c that is the slash at index 3.
    EXPECT_EQ(FindLastPathSeparator(std::string_view("a\\b/c")), 3u);
    EXPECT_EQ(FindLastPathSeparator(std::wstring_view(L"abc")), std::wstring_view::npos);

    // As the cases show, a separator is added only when the folder is non-empty and does not
    // already end in one. It is a backslash after C:\a and a slash after /a or rel.
    struct Join {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* joined;
    } joins[] = {
        {L"C:\\a", L"b", L"C:\\a\\b"}, {L"/a", L"b", L"/a/b"}, {L"/a/", L"b", L"/a/b"}, {L"", L"b", L"b"},
        {L"rel", L"b", L"rel/b"},
    };
    for (const Join& j : joins)
        EXPECT_EQ(JoinPath(j.folder, j.name), j.joined);

    // NativePath drops a drive letter with its colon, turns backslashes into slashes and gives .
    // for a bare drive.
    struct Native {
        const wchar_t* windows;
        const wchar_t* native;
    } natives[] = {
        {L"C:\\dir\\f.txt", L"/dir/f.txt"},
        {L"c:file", L"file"},
        {L"C:", L"."},
        {L"\\a\\b", L"/a/b"},
        {L"a/b\\c", L"a/b/c"},
        {L"/already/native", L"/already/native"},
    };
    for (const Native& n : natives)
        EXPECT_EQ(NativePath(n.windows), n.native) << WideToUtf8(n.windows);
}

TEST(ShellPaths, EditingFunctions)
{
    struct Remove {
        const wchar_t* before;
        const wchar_t* after;
        BOOL result;
    } removes[] = {
        {L"C:\\a\\b.txt", L"C:\\a", TRUE},
        {L"C:\\a\\", L"C:\\a", TRUE},
        {L"C:\\", L"C:\\", FALSE},
        {L"\\a", L"\\", TRUE},
        {L"a", L"", TRUE},
        {L"/tmp/x", L"/tmp", TRUE},
        {L"/", L"/", FALSE},
        {L"", L"", FALSE},
    };
    for (const Remove& r : removes) {
        wchar_t buffer[MAX_PATH];
        wcscpy(buffer, r.before);
        EXPECT_EQ(PathRemoveFileSpecW(buffer), r.result) << WideToUtf8(r.before);
        EXPECT_STREQ(buffer, r.after);
    }

    // PathAppendW puts one separator between the parts even when more starts with one, and
    // resolves . and .. after joining: /a/b plus ..\c gives /a/c.
    struct Append {
        const wchar_t* path;
        const wchar_t* more;
        const wchar_t* result;
    } appends[] = {
        {L"C:\\a", L"b", L"C:\\a\\b"}, {L"/a/", L"\\b", L"/a/b"}, {L"/a/b", L"..\\c", L"/a/c"},
        {L"/a", L"", L"/a"},           {L"", L"f", L"f"},         {L"C:\\x\\.\\y", L"z", L"C:\\x\\y\\z"},
    };
    for (const Append& a : appends) {
        wchar_t buffer[MAX_PATH];
        wcscpy(buffer, a.path);
        EXPECT_TRUE(PathAppendW(buffer, a.more));
        EXPECT_STREQ(buffer, a.result);
    }
    wchar_t full[MAX_PATH];
    // Appending these 257 characters to /a needs 2 + 1 + 257 = 260 characters plus the null. That
    // is one more than the MAX_PATH buffer holds, so the append is refused.
    std::wstring longName(MAX_PATH - 3, L'x');
    wcscpy(full, L"/a");
    EXPECT_FALSE(PathAppendW(full, longName.c_str()));
    EXPECT_STREQ(full, L"/a") << "a failed append leaves the path alone";

    // With PathCombineW, a rooted file replaces the folder, and a null folder or file leaves the
    // other part canonicalised. A .. cannot climb above the root, and a failure returns null with
    // the buffer emptied.
    struct Combine {
        const wchar_t* dir;
        const wchar_t* file;
        const wchar_t* result;  // null: fails
    } combines[] = {
        {L"/a", L"b", L"/a/b"},         {L"/a", L"/b", L"/b"},
        {L"C:\\x", L"..\\y", L"C:\\y"}, {nullptr, L"f", L"f"},
        {L"/a/./b", nullptr, L"/a/b"},  {L"/..", L"x", L"/x"},
        {nullptr, nullptr, nullptr},    {L"/a", longName.c_str(), nullptr},
    };
    for (const Combine& c : combines) {
        // Prefilled with junk so a failing call is seen to clear the buffer.
        wchar_t buffer[MAX_PATH] = L"junk";
        LPWSTR result = PathCombineW(buffer, c.dir, c.file);
        if (c.result) {
            EXPECT_EQ(result, buffer);
            EXPECT_STREQ(buffer, c.result);
        } else {
            EXPECT_EQ(result, nullptr);
            EXPECT_STREQ(buffer, L"");
        }
    }
    wchar_t same[MAX_PATH] = L"/base";
    EXPECT_STREQ(PathCombineW(same, same, L"x"), L"/base/x") << "the target may be the folder's own buffer";

    // The file name is the last component and keeps a trailing separator, as b/ for /a/b/. The
    // extension is taken only from that component, from its last dot: a.tar.gz gives .gz, and
    // a/b.c/d has none.
    struct Find {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* extension;
    } finds[] = {
        {L"C:\\a\\b.txt", L"b.txt", L".txt"}, {L"/a/b/", L"b/", L""}, {L"name", L"name", L""}, {L"a/b.c/d", L"d", L""},
        {L"a.tar.gz", L"a.tar.gz", L".gz"},
    };
    for (const Find& f : finds) {
        EXPECT_STREQ(PathFindFileNameW(f.path), f.name);
        EXPECT_STREQ(PathFindExtensionW(f.path), f.extension);
    }

    for (auto [before, after] :
         {std::pair{L"C:\\a", L"C:\\a\\"}, std::pair{L"/a", L"/a/"}, std::pair{L"/a/", L"/a/"}}) {
        wchar_t buffer[MAX_PATH];
        wcscpy(buffer, before);
        // PathAddBackslashW returns a pointer to the new terminating null, that is buffer plus the
        // final length. The separator matches the path's style, and none is added when one is
        // already there.
        EXPECT_EQ(PathAddBackslashW(buffer), buffer + wcslen(after));
        EXPECT_STREQ(buffer, after);
    }
}

TEST(ShellPaths, ExistenceAndFolderCreation)
{
    TempFolder folder;
    folder.Write("file", "x");
    EXPECT_TRUE(PathFileExistsW(folder.Path(L"file").c_str()));
    // A trailing separator on an existing folder still counts as existing.
    EXPECT_TRUE(PathFileExistsW((folder.Path() + L"\\").c_str()));
    EXPECT_FALSE(PathFileExistsW(folder.Path(L"none").c_str()));

    // SHCreateDirectoryExW makes every missing folder along a path with mixed separators and
    // returns the same code it leaves as the last error. A path that exists, runs through a file
    // or is relative fails with the code shown.
    struct Case {
        std::wstring path;
        int result;
    } cases[] = {
        {folder.Path(L"a\\b/c"), ERROR_SUCCESS},   {folder.Path(L"a\\b/c\\"), ERROR_ALREADY_EXISTS},
        {folder.Path(L"file"), ERROR_FILE_EXISTS}, {folder.Path(L"file\\below"), ERROR_PATH_NOT_FOUND},
        {L"relative\\path", ERROR_BAD_PATHNAME},
    };
    for (const Case& c : cases) {
        // Cleared first so a stale error from an earlier case cannot match.
        SetLastError(0);
        EXPECT_EQ(SHCreateDirectoryExW(nullptr, c.path.c_str(), nullptr), c.result) << WideToUtf8(c.path);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.result));
    }
    // The mixed-separator path made the nested folders a, b and c.
    EXPECT_EQ(GetFileAttributesW(folder.Path(L"a/b/c").c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

TEST(SpecialFolders, DataFolderFollowsXdgDataHome)
{
    TempFolder folder;
    ScopedEnvironment env;
    std::wstring data = folder.Path(L"data");
    // The trailing slash is not kept: the folder reported below equals data without it.
    env.Set("XDG_DATA_HOME", WideToUtf8(data) + "/");

    wchar_t path[MAX_PATH] = L"junk";
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL)
        << "missing and not to be created";
    // SHGetSpecialFolderPathW makes the missing folder only when its last argument is TRUE.
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE));
    EXPECT_EQ(path, data);
    EXPECT_EQ(GetFileAttributesW(data.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    // Local, common and create-flagged application data all map to the same XDG data folder.
    for (int csidl : {CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA, CSIDL_APPDATA | CSIDL_FLAG_CREATE}) {
        EXPECT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
        EXPECT_EQ(path, data);
    }
    // A CSIDL outside the data folders is refused with E_INVALIDARG.
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0005 /* documents */, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);

    // Without an absolute XDG_DATA_HOME: ~/.local/share.
    env.Set("XDG_DATA_HOME", std::string("relative/data"));
    env.Set("HOME", folder.Native());
    // The relative XDG_DATA_HOME is ignored and HOME/.local/share is used instead.
    // CSIDL_FLAG_CREATE makes that folder, so the call succeeds although it did not exist before.
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(path, folder.Path(L".local/share"));
}

// The system folder lies below the data folder, is made on request and
// holds no fonts; a short buffer gets the size it needs.
TEST(SpecialFolders, SystemFolderBelowTheDataFolder)
{
    TempFolder folder;
    ScopedEnvironment env;
    env.Set("XDG_DATA_HOME", folder.Native() + "/data");
    const std::wstring expected = folder.Path(L"data/tessel/windows");
    wchar_t path[MAX_PATH] = L"junk";
    // A buffer too short, 3 here, gets the length plus one for the null, while success returns the
    // length alone.
    EXPECT_EQ(GetWindowsDirectoryW(path, 3), expected.size() + 1);
    EXPECT_EQ(GetWindowsDirectoryW(path, MAX_PATH), expected.size());
    EXPECT_EQ(path, expected);
    // Asking for the folder created it.
    EXPECT_EQ(GetFileAttributesW(expected.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    WIN32_FIND_DATAW found{};
    EXPECT_EQ(FindFirstFileW((expected + L"\\Fonts\\Segoe UI.ttf").c_str(), &found), INVALID_HANDLE_VALUE);

    // A file where the data folder should be: nothing.
    TempFolder other;
    other.Write("data", "not a folder");
    env.Set("XDG_DATA_HOME", other.Native() + "/data");
    // A file standing where the data folder should be makes the call return 0.
    EXPECT_EQ(GetWindowsDirectoryW(path, MAX_PATH), 0u);
}

TEST(SpecialFolders, TempPathAndTempFileNames)
{
    TempFolder folder;
    ScopedEnvironment env;
    wchar_t path[MAX_PATH];
    // TMPDIR is used only when absolute and gets exactly one trailing slash. When it is unset or
    // relative, /tmp/ is used.
    struct Case {
        std::optional<std::string> tmpdir;
        std::wstring expected;
    } cases[] = {
        {folder.Native(), folder.Path() + L"/"},
        {folder.Native() + "/", folder.Path() + L"/"},
        {std::nullopt, L"/tmp/"},
        {std::string("relative"), L"/tmp/"},
    };
    for (const Case& c : cases) {
        // Each Set saves the previous value, so the destructor still restores TMPDIR to what it
        // was before the test.
        env.Set("TMPDIR", c.tmpdir);
        EXPECT_EQ(GetTempPathW(MAX_PATH, path), c.expected.size());
        EXPECT_EQ(path, c.expected);
        EXPECT_EQ(GetTempPathW(2, path), c.expected.size() + 1) << "the size needed, with the null";
    }

    std::set<std::wstring> names;
    for (int i = 0; i < 3; ++i) {
        wchar_t name[MAX_PATH];
        // With 0 as the number, a unique name is chosen and the file is made. Only the first three
        // characters of the prefix are used, hence tes.
        UINT unique = GetTempFileNameW(folder.Path().c_str(), L"tessel", 0, name);
        ASSERT_NE(unique, 0u);
        EXPECT_EQ(PathFolder(name), folder.Path() + L"/");
        EXPECT_EQ(std::wstring(PathFindFileNameW(name)).substr(0, 3), L"tes");
        EXPECT_STREQ(PathFindExtensionW(name), L".tmp");
        EXPECT_EQ(GetFileAttributesW(name), FILE_ATTRIBUTE_NORMAL) << "the file is made";
        names.insert(name);
    }
    // Three calls gave three different names.
    EXPECT_EQ(names.size(), 3u);

    wchar_t name[MAX_PATH];
    // A nonzero number is returned unchanged and written in hex after the prefix: 0x1A2B gives
    // x1A2B.tmp.
    EXPECT_EQ(GetTempFileNameW(folder.Path().c_str(), L"x", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(std::wstring(name), folder.Path() + L"/x1A2B.tmp");
    EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES) << "a given number only forms the name";
    SetLastError(0);
    EXPECT_EQ(GetTempFileNameW(folder.Path(L"none").c_str(), L"x", 0, name), 0u);
    // A folder that does not exist gives 0 with ERROR_DIRECTORY.
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

TEST(SpecialFolders, CurrentAndFullPaths)
{
    std::wstring cwd = Cwd();
    wchar_t buffer[4096];
    EXPECT_EQ(GetCurrentDirectoryW(4096, buffer), cwd.size());
    EXPECT_EQ(buffer, cwd);
    // A one-character buffer gets the size needed, including the null.
    EXPECT_EQ(GetCurrentDirectoryW(1, buffer), cwd.size() + 1);

    // Relative names are resolved against the working directory, with . and .. removed, and a
    // drive path turns native. filePart points at the last component, or is null when the path
    // ends in a separator.
    struct Case {
        const wchar_t* name;
        std::wstring full;
        const wchar_t* filePart;  // null: none
    } cases[] = {
        {L"a\\..\\b.txt", JoinPath(cwd, L"b.txt"), L"b.txt"},
        {L"C:\\x\\y\\", L"/x/y/", nullptr},
        {L"/x/./y/../z", L"/x/z", L"z"},
    };
    for (const Case& c : cases) {
        // Set to a non-null value first, so the null expected for a folder path must come from the
        // call.
        LPWSTR filePart = buffer;
        EXPECT_EQ(GetFullPathNameW(c.name, 4096, buffer, &filePart), c.full.size());
        EXPECT_EQ(buffer, c.full);
        if (c.filePart)
            EXPECT_STREQ(filePart, c.filePart);
        else
            EXPECT_EQ(filePart, nullptr);
        EXPECT_EQ(GetFullPathNameW(c.name, 2, buffer, nullptr), c.full.size() + 1);
    }
}

TEST(Environment, VariablesAndExpansion)
{
    TempFolder folder;
    ScopedEnvironment env;
    // The test variable is unset so the not-found case starts from a known state. TEMP and APPDATA
    // are unset to show that their values come from the folders rather than from the environment.
    env.Set("TesselVar", std::nullopt);
    env.Set("TMPDIR", folder.Native());
    env.Set("XDG_DATA_HOME", folder.Native() + "/data");
    env.Set("TEMP", std::nullopt);
    env.Set("APPDATA", std::nullopt);

    wchar_t buffer[MAX_PATH];
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableW(L"TesselVar", buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    ASSERT_TRUE(SetEnvironmentVariableW(L"TesselVar", L"v\u00E4lue"));
    // Lookups ignore case, and the value's five wide characters give 5.
    for (const wchar_t* name : {L"TesselVar", L"TESSELVAR", L"tesselvar"}) {
        EXPECT_EQ(GetEnvironmentVariableW(name, buffer, MAX_PATH), 5u);
        EXPECT_STREQ(buffer, L"v\u00E4lue");
    }
    // A buffer of 5 cannot hold five characters and the null, so the needed 6 comes back.
    EXPECT_EQ(GetEnvironmentVariableW(L"TesselVar", buffer, 5), 6u);
    ASSERT_TRUE(SetEnvironmentVariableW(L"TESSELVAR", L"second")) << "replaces the variable of that name";
    // The variable keeps the name it was first set with; only its value changes.
    EXPECT_STREQ(getenv("TesselVar"), "second");
    // A name containing = is refused.
    EXPECT_FALSE(SetEnvironmentVariableW(L"a=b", L"x"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Variables the original always has come from the folders here.
    EXPECT_EQ(GetEnvironmentVariableW(L"TEMP", buffer, MAX_PATH), folder.Path().size());
    EXPECT_EQ(buffer, folder.Path());

    struct Case {
        const wchar_t* source;
        std::wstring expanded;
    } cases[] = {
        {L"%temp%/TESSELAPP.dmp", folder.Path() + L"/TESSELAPP.dmp"},
        {L"%APPDATA%\\Halvern", folder.Path(L"data") + L"\\Halvern"},
        {L"[%TesselVar%] %NoSuchVar% 100%", L"[second] %NoSuchVar% 100%"},
        {L"%%TesselVar%", L"%second"},
        {L"no variables", L"no variables"},
    };
    for (const Case& c : cases) {
        // The count includes the null, and a 4-character buffer still gets the full size needed.
        EXPECT_EQ(ExpandEnvironmentStringsW(c.source, buffer, MAX_PATH), c.expanded.size() + 1);
        EXPECT_EQ(buffer, c.expanded);
        wchar_t small[4] = L"abc";
        EXPECT_EQ(ExpandEnvironmentStringsW(c.source, small, 4), c.expanded.size() + 1);
    }

    // A null value deletes the variable.
    ASSERT_TRUE(SetEnvironmentVariableW(L"TesselVar", nullptr));
    EXPECT_EQ(getenv("TesselVar"), nullptr);
}
