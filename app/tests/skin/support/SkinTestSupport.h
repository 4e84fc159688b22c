// What the toolkit's tests share: the test theme library standing in for
// the absent theme and composition libraries, and operating-system version
// records put in place of the system's.
#pragma once

#include <memory>
#include <string>

#include "tessel/modulefault.h"
#include "win/sysinfo.h"
#include "win/types.h"

namespace skintest {

// The full path of a test library beside the test programs
// ("SkinTestTheme", "SkinTestThemeNext").
std::wstring TestLibraryPath(const char* name);
// The full path of a resource test module beside the test programs
// ("german", "english", "neutral": app/tests/skin/resource/modules).
std::wstring TestResourceModulePath(const char* fixture);

// While it exists, "UXTHEME.DLL" and "dwmapi.dll" are the test theme
// library (libraries/theme.cpp) of that name, loaded once here and freed at
// the end; its controls are bound.
class StandInTheme {
public:
    explicit StandInTheme(const char* library = "SkinTestTheme");
    ~StandInTheme();
    StandInTheme(const StandInTheme&) = delete;
    StandInTheme& operator=(const StandInTheme&) = delete;

    HMODULE module() const { return module_; }
    bool loaded() const { return module_ != nullptr; }
    // The library's calls since the last take ("name args;" each).
    std::wstring TakeLog() const;
    void SetActive(BOOL active) const;
    void SetName(const wchar_t* file, const wchar_t* color, const wchar_t* size) const;

private:
    tessel::platform::ModuleStandIn theme_;
    tessel::platform::ModuleStandIn dwm_;
    HMODULE module_ = nullptr;
};

// An OSVERSIONINFOW of the platform and version.
OSVERSIONINFOW VersionRecord(DWORD platform, DWORD major, DWORD minor);

// While it exists, the toolkit answers its version questions from the record.
class ScopedSystemVersion {
public:
    explicit ScopedSystemVersion(const OSVERSIONINFOW& record);
    ~ScopedSystemVersion();
    ScopedSystemVersion(const ScopedSystemVersion&) = delete;
    ScopedSystemVersion& operator=(const ScopedSystemVersion&) = delete;
};

}  // namespace skintest
