// The operating system's version record, read once with GetVersionExW, and
// the toolkit's questions about it.
#pragma once

#include "win/sysinfo.h"

// The process's record (read on first use).
const OSVERSIONINFOW& SKSystemVersion();
// For tests: answers the questions from this record from now on; null reads
// the system's again.
void SKSetSystemVersionForTest(const OSVERSIONINFOW* record);

// The platform families: 1 the Windows 95/98/Me family, 2 the NT family.
BOOL SKIsWindows9x();
BOOL SKIsWindows95();
BOOL SKIsWindows98();
BOOL SKIsWindowsMe();
BOOL SKIsWindows98OrLater();  // of the 9x family
BOOL SKIsWindowsMeOrLater();  // of the 9x family
BOOL SKIsWindows9xVersion4OrLater();
BOOL SKIsWindowsNT4();
BOOL SKIsWindows2000();
BOOL SKIsWindowsXP();
BOOL SKIsNT4OrLater();
BOOL SKIsWindows2000OrLater();
// Platform above 1 and at least 5.1 (both names answer the same).
BOOL SKIsWindowsXPOrLater();
BOOL SKIsXPOrLater();
BOOL SKIsVistaOrLater();
// major.minor at least (major above, or equal with minor at least), or exactly.
BOOL SKIsVersionAtLeast(DWORD major, DWORD minor);
BOOL SKIsVersion(DWORD major, DWORD minor);
BOOL SKIsRightToLeftCapable();
BOOL SKAlwaysTrue();
