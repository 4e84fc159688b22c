/*
 * Tests how the layer maps the Windows module calls onto the dynamic loader. A name such as
 * TesselTestMod.dll, with or without the extension and in any letter case, resolves to
 * libTesselTestMod.so beside the test program. Module handles carry reference counts that
 * LoadLibrary, FreeLibrary and GetModuleHandleEx adjust. Most tests load the test library, call
 * its exports through Bind, and check GetModuleFileName, GetModuleHandle and GetProcAddress before
 * and after the last FreeLibrary. Other tests cover a library the loader keeps mapped, data-file
 * loads, lookups by address, and ModuleStandIn for system libraries the layer lacks.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tessel/modulefault.h"
#include "testing/temp_folder.h"
#include "win/error.h"
#include "win/module.h"
#include "win/path.h"
#include "win/process.h"
#include "win/psapi.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

std::string ExePath()
{
    // The program's own path, read from the /proc/self/exe link.
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

std::wstring TestModulePath()
{
    // The .so that the name TesselTestMod.dll is expected to resolve to. Every loaded-file-name
    // check compares against this path.
    return Utf8ToWide(std::filesystem::path(ExePath()).parent_path().string() + "/libTesselTestMod.so");
}

std::wstring FileNameOf(HMODULE module)
{
    wchar_t buffer[MAX_PATH * 4];
    // On success the returned count is the length without the terminator, which is what
    // std::wstring(buffer, n) relies on.
    DWORD n = GetModuleFileNameW(module, buffer, MAX_PATH * 4);
    return std::wstring(buffer, n);
}

// As the system's code binds an export to its own function type.
template <class Function> Function Bind(FARPROC address)
{
    // Goes through void* so that any function pointer type can be produced from the FARPROC.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

}  // namespace

TEST(ModuleFileName, ProgramAndTruncation)
{
    std::wstring exe = Utf8ToWide(ExePath());
    // A null handle and the program's own handle both name the executable, and ProgramFolder is
    // its folder.
    EXPECT_EQ(FileNameOf(nullptr), exe);
    EXPECT_EQ(FileNameOf(GetModuleHandleW(nullptr)), exe);
    EXPECT_EQ(ProgramFolder(), PathFolder(exe));

    wchar_t small[8];
    SetLastError(0);
    // With 8 characters the layer copies 7 plus a terminator, returns the buffer size 8 and sets
    // ERROR_INSUFFICIENT_BUFFER. The narrow form does the same with 4 and 3.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 8), 8u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::wstring(small), exe.substr(0, 7)) << "truncated and terminated";

    char narrow[4];
    EXPECT_EQ(GetModuleFileNameA(nullptr, narrow, 4), 4u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(narrow), ExePath().substr(0, 3));

    SetLastError(0);
    // A zero-length buffer returns 0 with the same error.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(LoadLibrary, DllNamesFindTheLibraryBesideTheProgram)
{
    // The exact name, the name without its extension, and a differently cased name must all load
    // the same file.
    for (const wchar_t* name : {L"TesselTestMod.dll", L"TesselTestMod", L"tesseltestmod.DLL"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        SetLastError(0);
        HMODULE module = LoadLibraryW(name);
        ASSERT_NE(module, nullptr) << GetLastError();
        EXPECT_EQ(FileNameOf(module), TestModulePath());
        // The canonical name finds the same handle whichever spelling loaded it.
        EXPECT_EQ(GetModuleHandleW(L"TesselTestMod.dll"), module);

        auto answer = Bind<int (*)()>(GetProcAddress(module, "TesselTestModAnswer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);

        // The library shares the program's platform layer: its last error is ours.
        auto setError = Bind<void (*)(DWORD)>(GetProcAddress(module, "TesselTestModSetLastError"));
        ASSERT_NE(setError, nullptr);
        setError(ERROR_BUSY);
        EXPECT_EQ(GetLastError(), ERROR_BUSY);

        SetLastError(0);
        EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        // Exports of the libraries it uses are not its own.
        EXPECT_EQ(GetProcAddress(module, "strlen"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

        EXPECT_TRUE(FreeLibrary(module));
        SetLastError(0);
        // That FreeLibrary gave back the only reference, so each pass of the loop loads the
        // library afresh.
        EXPECT_EQ(GetModuleHandleW(L"TesselTestMod.dll"), nullptr) << "unloaded with its last reference";
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
}

// A library linked "no delete" stays mapped after its last FreeLibrary, as
// the loader wants; the module calls see it unloaded all the same, as the
// original's would, until a LoadLibrary brings it back.
TEST(LoadLibrary, ANoDeleteLibraryIsUnloadedWithItsLastReference)
{
    // The path is used to ask the dynamic loader directly whether the file is still mapped.
    const std::string path = std::filesystem::path(ExePath()).parent_path().string() + "/libTesselTestModKept.so";
    HMODULE module = LoadLibraryW(L"TesselTestModKept.dll");
    ASSERT_NE(module, nullptr);
    FARPROC answer = GetProcAddress(module, "TesselTestModAnswer");
    ASSERT_NE(answer, nullptr);
    // The second load returns the same handle and adds a reference, so the first FreeLibrary
    // leaves the library loaded.
    EXPECT_EQ(LoadLibraryW(L"TesselTestModKept.dll"), module);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleW(L"TesselTestModKept.dll"), module) << "one reference left";

    EXPECT_TRUE(FreeLibrary(module));
    // RTLD_NOLOAD finds the library only if it is already mapped and never loads it. The reference
    // that dlopen adds is given back by dlclose.
    void* mapped = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(mapped, nullptr) << "the loader keeps it";
    if (mapped)
        dlclose(mapped);
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(L"TesselTestModKept.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    HMODULE found = module;
    // An address inside code that is still mapped no longer maps to a module, and the out handle
    // is cleared to null.
    EXPECT_FALSE(
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(answer), &found));
    EXPECT_EQ(found, nullptr);
    wchar_t buffer[16];
    EXPECT_EQ(GetModuleFileNameW(module, buffer, 16), 0u);
    EXPECT_EQ(GetProcAddress(module, "TesselTestModAnswer"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_FALSE(FreeLibrary(module)) << "no reference left to give back";
    // A data-file load does not revive the unloaded library.
    EXPECT_EQ(LoadLibraryExW(L"TesselTestModKept.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    HMODULE modules[512];
    DWORD needed = 0;
    // needed is in bytes, so the search covers needed / sizeof(HMODULE) entries, and the old
    // handle must not be among them.
    ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed));
    ASSERT_LE(needed, sizeof modules);
    EXPECT_EQ(std::find(modules, modules + needed / sizeof(HMODULE), module), modules + needed / sizeof(HMODULE));

    // Brought back where it was, and unloaded again with its last reference.
    HMODULE back = LoadLibraryW(L"TesselTestModKept.dll");
    // The library never left memory, so the reload gives the same handle and the same export
    // address.
    EXPECT_EQ(back, module);
    EXPECT_EQ(GetModuleHandleW(L"TesselTestModKept.dll"), back);
    EXPECT_EQ(GetProcAddress(back, "TesselTestModAnswer"), answer);
    EXPECT_TRUE(FreeLibrary(back));
    EXPECT_EQ(GetModuleHandleW(L"TesselTestModKept.dll"), nullptr);
}

TEST(LoadLibrary, PathsReferencesAndFailures)
{
    // A full path names the file itself; "X.dll" in a folder is libX.so there.
    std::wstring folder = PathFolder(TestModulePath());
    HMODULE byPath = LoadLibraryW(TestModulePath().c_str());
    ASSERT_NE(byPath, nullptr);
    // The folder-plus-dll-name form and the narrow bare name both resolve to the same handle, each
    // adding a reference: three in all.
    HMODULE byDllPath = LoadLibraryW((NativePath(folder) + L"TesselTestMod.dll").c_str());
    EXPECT_EQ(byDllPath, byPath);
    HMODULE narrow = LoadLibraryA("TesselTestMod.dll");
    EXPECT_EQ(narrow, byPath);

    // Three references: the library stays until the last is given back.
    EXPECT_TRUE(FreeLibrary(byPath));
    EXPECT_TRUE(FreeLibrary(byPath));
    EXPECT_EQ(GetModuleHandleA("TesselTestMod.dll"), byPath);
    EXPECT_TRUE(FreeLibrary(byPath));
    EXPECT_EQ(GetModuleHandleA("TesselTestMod.dll"), nullptr);

    TempFolder temp;
    // The file has the library's name but holds plain text, so loading it fails with
    // ERROR_BAD_EXE_FORMAT rather than ERROR_MOD_NOT_FOUND.
    temp.Write("libNotALibrary.so", "plain text");
    struct Case {
        std::wstring name;
        DWORD error;
    } cases[] = {
        {L"NoSuchLibrary.dll", ERROR_MOD_NOT_FOUND},
        {folder + L"NoSuchLibrary.dll", ERROR_MOD_NOT_FOUND},
        {temp.Path(L"NotALibrary.dll"), ERROR_BAD_EXE_FORMAT},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(c.name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.error) << WideToUtf8(c.name);
    }

    // Handles the layer never gave out.
    int local = 0;
    // The address of a local variable stands in for a handle. GetProcAddress, GetModuleFileName
    // and FreeLibrary each reject it with ERROR_MOD_NOT_FOUND.
    HMODULE foreign = reinterpret_cast<HMODULE>(&local);
    wchar_t buffer[16];
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(foreign, "TesselTestModAnswer"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetModuleFileNameW(foreign, buffer, 16), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_FALSE(FreeLibrary(foreign));
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

// As a data module a library is never loaded, so its initialiser never
// runs; one that is loaded already answers with one more reference.
TEST(LoadLibrary, AsDataFileRunsNoLibraryCode)
{
    // started() reports whether TESSEL_TESTMOD_STARTED is set, which the test expects only after
    // an ordinary load of the library. The variable is cleared first so that an earlier test
    // cannot leave it set.
    auto started = [] { return GetEnvironmentVariableW(L"TESSEL_TESTMOD_STARTED", nullptr, 0) != 0; };
    ASSERT_EQ(GetModuleHandleW(L"TesselTestMod.dll"), nullptr);
    SetEnvironmentVariableW(L"TESSEL_TESTMOD_STARTED", nullptr);
    for (const std::wstring& name : {std::wstring(L"TesselTestMod.dll"), TestModulePath()}) {
        SCOPED_TRACE(WideToUtf8(name));
        SetLastError(0);
        // The wide and narrow forms, by name and by full path, all fail while the library is not
        // loaded.
        EXPECT_EQ(LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
        EXPECT_EQ(LoadLibraryExA(WideToUtf8(name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
        EXPECT_FALSE(started()) << "the library's initialiser ran";
        EXPECT_EQ(GetModuleHandleW(L"TesselTestMod.dll"), nullptr);
    }

    HMODULE loaded = LoadLibraryW(L"TesselTestMod.dll");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(started()) << "an ordinary load runs it";
    // Once the library is loaded, a data-file load returns its handle and adds a reference, so two
    // FreeLibrary calls are needed.
    HMODULE again = LoadLibraryExW(L"TesselTestMod.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_EQ(again, loaded);
    EXPECT_TRUE(FreeLibrary(loaded));
    EXPECT_EQ(GetModuleHandleW(L"TesselTestMod.dll"), loaded) << "the data load holds a reference";
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(GetModuleHandleW(L"TesselTestMod.dll"), nullptr);
    // Cleared again so that later tests start without the marker.
    SetEnvironmentVariableW(L"TESSEL_TESTMOD_STARTED", nullptr);
}

TEST(GetModuleHandle, NamesOfLoadedModules)
{
    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    std::string exeName = std::filesystem::path(ExePath()).filename().string();
    EXPECT_EQ(GetModuleHandleA(exeName.c_str()), program);
    // The program is found by its file name both with and without ".exe".
    EXPECT_EQ(GetModuleHandleA((exeName + ".exe").c_str()), program);

    // The platform library itself is loaded with every program.
    HMODULE platform = GetModuleHandleW(L"tessel_platform.dll");
    ASSERT_NE(platform, nullptr);
    std::wstring path = FileNameOf(platform);
    EXPECT_EQ(PathFileName(path), L"libtessel_platform.so");
    EXPECT_TRUE(FreeLibrary(platform)) << "a looked-up module gives back nothing";
    // FreeLibrary returned TRUE, yet the platform library is still found, here by its name without
    // an extension.
    EXPECT_EQ(GetModuleHandleW(L"tessel_platform"), platform);

    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(L"NotLoaded.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(GetModuleHandle, FromAnAddressInsideAModule)
{
    HMODULE library = LoadLibraryW(L"TesselTestMod.dll");
    ASSERT_NE(library, nullptr);
    FARPROC answer = GetProcAddress(library, "TesselTestModAnswer");
    ASSERT_NE(answer, nullptr);
    // UNCHANGED_REFCOUNT makes the address lookups add no reference, so only the LoadLibrary
    // reference is counted.
    const DWORD fromAddress = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;

    HMODULE found = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(fromAddress, reinterpret_cast<LPCWSTR>(answer), &found));
    EXPECT_EQ(found, library);
    EXPECT_EQ(FileNameOf(found), TestModulePath());

    static const int programData = 1;
    // The address of a static in the program maps to the program's own handle and path.
    ASSERT_TRUE(GetModuleHandleExW(fromAddress, reinterpret_cast<LPCWSTR>(&programData), &found));
    EXPECT_EQ(found, GetModuleHandleW(nullptr));
    EXPECT_EQ(FileNameOf(found), Utf8ToWide(ExePath()));

    // A counted reference keeps the library through the first FreeLibrary.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(answer), &found));
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(GetModuleHandleW(L"TesselTestMod.dll"), library);
    EXPECT_TRUE(FreeLibrary(found));
    EXPECT_EQ(GetModuleHandleW(L"TesselTestMod.dll"), nullptr);

    const int onTheStack = 0;
    found = library;
    // A stack address lies in no module. The call fails with ERROR_MOD_NOT_FOUND and overwrites
    // the preset handle with null.
    EXPECT_FALSE(GetModuleHandleExW(fromAddress, reinterpret_cast<LPCWSTR>(&onTheStack), &found));
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(found, nullptr);
}

// The system libraries the layer does not have fail to load, unless a test
// library stands in for one: then loading the name loads it and looking the
// name up finds it while it is loaded. Kernel has no ToolHelp functions.
TEST(ModuleStandIn, TakesThePlaceOfAnAbsentSystemLibrary)
{
    for (const char* name : {"UXTHEME.DLL", "dwmapi.dll", "oleacc"}) {
        SCOPED_TRACE(name);
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(name), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
        {
            ModuleStandIn standIn(name, TestModulePath().c_str());
            EXPECT_EQ(GetModuleHandleA(name), nullptr) << "not loaded yet";
            HMODULE module = LoadLibraryA(name);
            ASSERT_NE(module, nullptr);
            EXPECT_EQ(FileNameOf(module), TestModulePath());
            EXPECT_EQ(GetModuleHandleA(name), module);
            EXPECT_EQ(GetModuleHandleW(Utf8ToWide(name).c_str()), module);
            EXPECT_NE(GetProcAddress(module, "TesselTestModAnswer"), nullptr);
            EXPECT_TRUE(FreeLibrary(module));
            EXPECT_EQ(GetModuleHandleA(name), nullptr) << "unloaded with its last reference";
        }
        EXPECT_EQ(LoadLibraryA(name), nullptr) << "absent again";
    }
    // Only the layer's absent libraries can be stood in for; a hidden one stays hidden.
    {
        ModuleStandIn standIn("KERNEL32.DLL", TestModulePath().c_str());
        EXPECT_EQ(PathFileName(FileNameOf(GetModuleHandleA("KERNEL32.DLL"))), L"libtessel_platform.so");
    }
    {
        ModuleStandIn standIn("UXTHEME.DLL", TestModulePath().c_str());
        ModuleFault fault("UXTHEME.DLL");
        EXPECT_EQ(LoadLibraryA("UXTHEME.DLL"), nullptr);
    }

    HMODULE kernel = GetModuleHandleW(L"KERNEL32.DLL");
    ASSERT_NE(kernel, nullptr);
    SetLastError(0);
    // Both ToolHelp names are missing from the kernel module, and the lookup reports
    // ERROR_PROC_NOT_FOUND.
    EXPECT_EQ(GetProcAddress(kernel, "CreateToolhelp32Snapshot"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(kernel, "Module32FirstW"), nullptr);
}
