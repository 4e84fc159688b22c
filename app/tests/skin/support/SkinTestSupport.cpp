#include "support/SkinTestSupport.h"

#include "app/skin/draw/SKSystemVersion.h"
#include "win/module.h"
#include "win/wtext.h"

namespace skintest {

namespace {

template <class Function> Function Bound(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::wstring TestLibraryPath(const char* name)
{
    return tessel::platform::ProgramFolder() + L"lib" + tessel::platform::Utf8ToWide(name) + L".so";
}

std::wstring TestResourceModulePath(const char* fixture)
{
    return tessel::platform::ProgramFolder() + L"SkinTestResources_" + tessel::platform::Utf8ToWide(fixture) + L".tres";
}

StandInTheme::StandInTheme(const char* library)
    : theme_("UXTHEME.DLL", TestLibraryPath(library).c_str()), dwm_("dwmapi.dll", TestLibraryPath(library).c_str()),
      module_(LoadLibraryW(L"UXTHEME.DLL"))
{
}

StandInTheme::~StandInTheme()
{
    if (module_)
        FreeLibrary(module_);
}

std::wstring StandInTheme::TakeLog() const
{
    // The buffer starts zeroed, so a missing export yields an empty string, and the log is never
    // longer than 4096 units.
    wchar_t buffer[4096] = {};
    if (auto take = Bound<void (*)(LPWSTR, int)>(module_, "SkinTestThemeTakeLog"))
        take(buffer, 4096);
    return buffer;
}

void StandInTheme::SetActive(BOOL active) const
{
    if (auto set = Bound<void (*)(BOOL)>(module_, "SkinTestThemeSetActive"))
        set(active);
}

void StandInTheme::SetName(const wchar_t* file, const wchar_t* color, const wchar_t* size) const
{
    if (auto set = Bound<void (*)(LPCWSTR, LPCWSTR, LPCWSTR)>(module_, "SkinTestThemeSetName"))
        set(file, color, size);
}

OSVERSIONINFOW VersionRecord(DWORD platform, DWORD major, DWORD minor)
{
    OSVERSIONINFOW record{};
    record.dwOSVersionInfoSize = sizeof(record);
    record.dwPlatformId = platform;
    record.dwMajorVersion = major;
    record.dwMinorVersion = minor;
    return record;
}

ScopedSystemVersion::ScopedSystemVersion(const OSVERSIONINFOW& record)
{
    SKSetSystemVersionForTest(&record);
}

ScopedSystemVersion::~ScopedSystemVersion()
{
    SKSetSystemVersionForTest(nullptr);
}

}  // namespace skintest
