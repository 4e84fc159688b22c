/*
 * Reads the section of TesselApp.ini into the process-wide settings, either as a text on demand or
 * as the four integers the start sequence keeps.
 */
#include "app/program/AppSettings.h"

#include <vector>

#include "app/program/ModuleDirectory.h"
#include "win/profile.h"

AppSettings gAppSettings;

const wchar_t kIniSection[] = L"TesselApp";

CString ReadIniString(const wchar_t* key, const wchar_t* defaultValue, int characters)
{
    std::vector<wchar_t> buffer(static_cast<size_t>(characters), L'\0');
    // Without a configured path, the file beside the program is read. A value longer than
    // characters minus one is cut by the profile call.
    const CString path =
        gAppSettings.iniPath.IsEmpty() ? GetModuleDirectory() + L"TesselApp.ini" : gAppSettings.iniPath;
    GetPrivateProfileStringW(kIniSection, key, defaultValue, buffer.data(), static_cast<DWORD>(characters), path);
    return buffer.data();
}

void ReadIniSettings(AppSettings& settings)
{
    const wchar_t* path = settings.iniPath;
    settings.muiDllSupport = static_cast<int>(GetPrivateProfileIntW(kIniSection, L"MuiDllSuppot", 1, path));
    settings.filterZel = static_cast<int>(GetPrivateProfileIntW(kIniSection, L"FilterZEL", 0, path));
    settings.allowSameVersion = static_cast<int>(GetPrivateProfileIntW(kIniSection, L"AllowSameVersionFlag", 0, path));
    // Only exactly 1 enables it; a 2 in the file leaves the flag false.
    settings.allowSameVersionFlag = settings.allowSameVersion == 1;
    settings.deviceTimeout = static_cast<int>(GetPrivateProfileIntW(kIniSection, L"DeviceTimeout", 1, path));
    if (settings.deviceTimeout < 1)
        settings.deviceTimeout = 1;
}
