/*
 * Checks how the module functions answer for the current process: which system library names
 * resolve to which loaded module, which names fail to load, what EnumProcessModules lists and in
 * what order, the address ranges GetModuleInformation reports, and how both calls fail on short
 * buffers, foreign pointers and closed handles. Two helpers serve the range checks: InfoOf fetches
 * a module's range, and StrictlyInside tests an address against it. The tests share no state
 * beyond the modules the process has loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "win/bitmap.h"
#include "win/error.h"
#include "win/handle.h"
#include "win/module.h"
#include "win/process.h"
#include "win/psapi.h"
#include "win/sysinfo.h"

namespace {

// Returns a zeroed MODULEINFO when the call fails, so later checks on it fail too; the failure is
// recorded through EXPECT_TRUE rather than ending the test.
MODULEINFO InfoOf(HMODULE module)
{
    MODULEINFO info{};
    EXPECT_TRUE(GetModuleInformation(GetCurrentProcess(), module, &info, sizeof(info)));
    return info;
}

// Both ends are excluded: for base 0x1000 and SizeOfImage 0x200, 0x1000 and 0x1200 are outside
// while 0x1001 through 0x11FF are inside.
bool StrictlyInside(const void* address, const MODULEINFO& info)
{
    auto a = reinterpret_cast<uintptr_t>(address), base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
    return a > base && a < base + info.SizeOfImage;
}

}  // namespace

TEST(SystemModules, NamesOfTheOriginalReachTheLayersLibraries)
{
    HMODULE user = GetModuleHandleW(L"user32.dll");
    ASSERT_NE(user, nullptr);
    // Lookups ignore case and a missing .dll extension; gdi32 and msimg32 give one handle, as do
    // kernel32 and psapi, while kernel32 and gdi32 stay apart.
    EXPECT_EQ(GetModuleHandleW(L"USER32"), user);
    EXPECT_EQ(GetModuleHandleW(L"GDI32.DLL"), GetModuleHandleW(L"msimg32.dll"));
    EXPECT_EQ(GetModuleHandleW(L"KERNEL32.DLL"), GetModuleHandleW(L"psapi.dll"));
    EXPECT_NE(GetModuleHandleW(L"KERNEL32.DLL"), GetModuleHandleW(L"GDI32.DLL"));

    HMODULE msimg = LoadLibraryA("msimg32.dll");
    ASSERT_NE(msimg, nullptr);
    // Loading a name that resolves to a loaded module yields exports that are the very functions
    // the program links against; FreeLibrary balances this load.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(msimg, "AlphaBlend")), reinterpret_cast<void*>(&AlphaBlend));
    EXPECT_NE(GetProcAddress(msimg, "GradientFill"), nullptr);
    EXPECT_NE(GetProcAddress(GetModuleHandleW(L"gdi32.dll"), "SetLayout"), nullptr);
    EXPECT_TRUE(FreeLibrary(msimg));

    for (const char* absent : {"UXTHEME.DLL", "dwmapi.dll", "oleacc.dll"}) {
        // Cleared first so ERROR_MOD_NOT_FOUND must come from this load; afterwards the name must
        // still not be found among loaded modules.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(absent), nullptr) << absent;
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << absent;
        EXPECT_EQ(GetModuleHandleA(absent), nullptr) << absent;
    }
    // Asking for a data-file load does not get round the refusal.
    EXPECT_EQ(LoadLibraryExA("uxtheme.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
}

TEST(ModuleList, ProgramFirstAndTheSystemModulesWithTheirRanges)
{
    DWORD needed = 0;
    // The first call, with no buffer, only reports the byte count; needed / sizeof(HMODULE) sizes
    // the vector, e.g. 48 bytes on a 64-bit build give 6 handles, and the second call fills it.
    ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), nullptr, 0, &needed));
    std::vector<HMODULE> modules(needed / sizeof(HMODULE));
    ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), modules.data(), needed, &needed));
    ASSERT_FALSE(modules.empty());
    // The program's own module, the handle for a null name, comes first.
    EXPECT_EQ(modules.front(), GetModuleHandleW(nullptr));
    for (const wchar_t* name : {L"KERNEL32.DLL", L"GDI32.DLL", L"USER32.DLL"})
        EXPECT_NE(std::find(modules.begin(), modules.end(), GetModuleHandleW(name)), modules.end());

    // A function lies strictly inside its module's range; the base does not.
    HMODULE user = GetModuleHandleW(L"USER32.DLL");
    MODULEINFO info = InfoOf(user);
    // The handle and the base address GetModuleInformation reports are the same value.
    EXPECT_EQ(info.lpBaseOfDll, static_cast<void*>(user));
    EXPECT_TRUE(StrictlyInside(reinterpret_cast<void*>(GetProcAddress(user, "DrawEdge")), info));
    EXPECT_FALSE(StrictlyInside(user, info));
    EXPECT_FALSE(
        StrictlyInside(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"GDI32.DLL"), "BitBlt")), info));
    // Every listed module has a range, and a file name.
    for (HMODULE module : modules) {
        EXPECT_GT(InfoOf(module).SizeOfImage, 0u);
        wchar_t path[MAX_PATH];
        EXPECT_GT(GetModuleFileNameW(module, path, MAX_PATH), 0u);
    }

    SetLastError(0);
    MODULEINFO small;
    // One byte short of a MODULEINFO is refused with ERROR_INSUFFICIENT_BUFFER rather than filled
    // in part.
    EXPECT_FALSE(GetModuleInformation(GetCurrentProcess(), user, &small, sizeof(small) - 1));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    int local = 0;
    // A stack variable's address is no module handle, so the lookup fails with
    // ERROR_INVALID_HANDLE.
    EXPECT_FALSE(GetModuleInformation(GetCurrentProcess(), reinterpret_cast<HMODULE>(&local), &info, sizeof(info)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ModuleList, OwnProcessOnly)
{
    // A handle opened on the process's own id works like GetCurrentProcess; a one-element buffer
    // receives just the program's module.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
    ASSERT_NE(process, nullptr);
    DWORD needed = 0;
    HMODULE first = nullptr;
    EXPECT_TRUE(EnumProcessModules(process, &first, sizeof(first), &needed));
    EXPECT_EQ(first, GetModuleHandleW(nullptr));
    EXPECT_TRUE(CloseHandle(process));
    SetLastError(0);
    // Once closed, the same handle value is refused with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(EnumProcessModules(process, &first, sizeof(first), &needed)) << "closed";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A different process id cannot be opened and sets ERROR_INVALID_PARAMETER.
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId() + 1), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ModuleList, FunctionsLieBelowTheHighestApplicationAddress)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    EXPECT_GT(system.dwPageSize, 0u);
    auto highest = reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress);
    // Both a USER32 export and a stack variable's address must lie below
    // lpMaximumApplicationAddress.
    EXPECT_LT(reinterpret_cast<uintptr_t>(GetProcAddress(GetModuleHandleW(L"USER32.DLL"), "GetSysColor")), highest);
    EXPECT_LT(reinterpret_cast<uintptr_t>(&highest), highest);
}

// Callers that load PSAPI by name find its functions by their names.
TEST(Psapi, FunctionsAreFoundByName)
{
    // The exports found by name are the linked functions themselves; FreeLibrary's result is not
    // checked.
    HMODULE psapi = LoadLibraryA("PSAPI.DLL");
    ASSERT_NE(psapi, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(psapi, "EnumProcessModules")),
              reinterpret_cast<void*>(&EnumProcessModules));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(psapi, "GetModuleInformation")),
              reinterpret_cast<void*>(&GetModuleInformation));
    FreeLibrary(psapi);
}
