/*
 * Answers version questions from one OSVERSIONINFOW record. That record is the system's, read once
 * with GetVersionExW and cached, or a record a test installed, which takes precedence while it is
 * set. Each question reads the record anew through SKSystemVersion, so installing a test record
 * changes every later answer. The family tests compare dwPlatformId, and the version tests compare
 * major and minor through the two helpers.
 */
#include "app/skin/draw/SKSystemVersion.h"

#include "win/sysmetrics.h"

namespace {

// A copy of the test record, read only while g_skTestVersionSet is true.
OSVERSIONINFOW g_skTestVersion{};
bool g_skTestVersionSet = false;

const OSVERSIONINFOW& SystemRecord()
{
    // Read once on the first call. If GetVersionExW fails, the record stays zeroed with only its
    // size set, so platform and version read as 0 and every family test answers false.
    static const OSVERSIONINFOW record = [] {
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof(info);
        if (!GetVersionExW(&info)) {
            info = OSVERSIONINFOW{};
            info.dwOSVersionInfoSize = sizeof(info);
        }
        return info;
    }();
    return record;
}

// At least major.minor on the record.
bool RecordAtLeast(const OSVERSIONINFOW& v, DWORD major, DWORD minor)
{
    // Worked examples: 5.1 against 5.0 is true by the minor, 6.0 against 5.1 is true by the major,
    // and 4.90 against 5.0 is false.
    return v.dwMajorVersion > major || (v.dwMajorVersion == major && v.dwMinorVersion >= minor);
}

bool RecordIs(const OSVERSIONINFOW& v, DWORD platform, DWORD major, DWORD minor)
{
    return v.dwPlatformId == platform && v.dwMajorVersion == major && v.dwMinorVersion == minor;
}

}  // namespace

const OSVERSIONINFOW& SKSystemVersion()
{
    return g_skTestVersionSet ? g_skTestVersion : SystemRecord();
}

void SKSetSystemVersionForTest(const OSVERSIONINFOW* record)
{
    // Null clears the flag, so the cached system record answers again. The old test copy is left
    // in place but is no longer read.
    g_skTestVersionSet = record != nullptr;
    if (record)
        g_skTestVersion = *record;
}

BOOL SKIsWindows9x()
{
    return SKSystemVersion().dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

BOOL SKIsWindows95()
{
    const OSVERSIONINFOW& v = SKSystemVersion();
    // A minor below 10 separates 4.0 from 4.10 and 4.90, which the next two functions match
    // exactly.
    return v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && v.dwMajorVersion == 4 && v.dwMinorVersion < 10;
}

BOOL SKIsWindows98()
{
    return RecordIs(SKSystemVersion(), VER_PLATFORM_WIN32_WINDOWS, 4, 10);
}

BOOL SKIsWindowsMe()
{
    return RecordIs(SKSystemVersion(), VER_PLATFORM_WIN32_WINDOWS, 4, 90);
}

BOOL SKIsWindows98OrLater()
{
    return SKIsWindows9x() && RecordAtLeast(SKSystemVersion(), 4, 10);
}

BOOL SKIsWindowsMeOrLater()
{
    return SKIsWindows9x() && RecordAtLeast(SKSystemVersion(), 4, 90);
}

BOOL SKIsWindows9xVersion4OrLater()
{
    // A major above 3 on the 9x platform, that is, 4 or later.
    return SKIsWindows9x() && SKSystemVersion().dwMajorVersion > 3;
}

BOOL SKIsWindowsNT4()
{
    return RecordIs(SKSystemVersion(), VER_PLATFORM_WIN32_NT, 4, 0);
}

BOOL SKIsWindows2000()
{
    return RecordIs(SKSystemVersion(), VER_PLATFORM_WIN32_NT, 5, 0);
}

BOOL SKIsWindowsXP()
{
    return RecordIs(SKSystemVersion(), VER_PLATFORM_WIN32_NT, 5, 1);
}

BOOL SKIsNT4OrLater()
{
    const OSVERSIONINFOW& v = SKSystemVersion();
    // The platform must be at least the NT value rather than equal to it, so a higher platform id
    // also passes.
    return v.dwPlatformId >= VER_PLATFORM_WIN32_NT && v.dwMajorVersion >= 4;
}

BOOL SKIsWindows2000OrLater()
{
    const OSVERSIONINFOW& v = SKSystemVersion();
    return v.dwPlatformId >= VER_PLATFORM_WIN32_NT && v.dwMajorVersion >= 5;
}

BOOL SKIsWindowsXPOrLater()
{
    const OSVERSIONINFOW& v = SKSystemVersion();
    // The platform must be above the 9x value and the version at least 5.1. For example, NT 6.0
    // passes by the major, while NT 5.0 fails by the minor.
    return v.dwPlatformId > VER_PLATFORM_WIN32_WINDOWS && RecordAtLeast(v, 5, 1);
}

BOOL SKIsXPOrLater()
{
    return SKIsWindowsXPOrLater();
}

BOOL SKIsVistaOrLater()
{
    const OSVERSIONINFOW& v = SKSystemVersion();
    return v.dwPlatformId > VER_PLATFORM_WIN32_WINDOWS && RecordAtLeast(v, 6, 0);
}

BOOL SKIsVersionAtLeast(DWORD major, DWORD minor)
{
    return RecordAtLeast(SKSystemVersion(), major, minor);
}

BOOL SKIsVersion(DWORD major, DWORD minor)
{
    const OSVERSIONINFOW& v = SKSystemVersion();
    // The platform is not checked, so 4.10 matches a 9x record and an NT record alike.
    return v.dwMajorVersion == major && v.dwMinorVersion == minor;
}

BOOL SKIsRightToLeftCapable()
{
    // Below 2000, the answer comes from the SM_MIDEASTENABLED system metric being nonzero.
    return SKIsWindows2000OrLater() || ::GetSystemMetrics(SM_MIDEASTENABLED) != 0;
}

BOOL SKAlwaysTrue()
{
    return TRUE;
}
