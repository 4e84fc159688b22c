/*
 * Keeps a per-port registry value under the current user. EnsureUpdateStatusEntry creates it empty
 * before an update, and MarkUpdateStatusDone writes "Done" after a success. Upload byte counts
 * from the HTTP client become job progress through SetJobProgress.
 */
#include "engine/core/UpdateStatusRecord.h"

#include "win/clock.h"
#include "win/debug.h"
#include "win/registry.h"

namespace {

const wchar_t kProductKey[] = L"Software\\Halvern\\HalvernPatchRelay";
const wchar_t kValue[] = L"UpdateStatus";

CString PortKey(const CString& port)
{
    // Port "USB001" gives "Software\Halvern\HalvernPatchRelay\FW\USB001".
    return CString(kProductKey) + L"\\FW\\" + port;
}

}  // namespace

void EnsureUpdateStatusEntry(UpgradeJob* job)
{
    // Creating the port key makes the product key and "FW" on the way.
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, PortKey(job->ConnectionPort), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    DWORD type = 0;
    // Only a missing value is created, and any other query result leaves the value alone.
    if (RegQueryValueExW(key, kValue, nullptr, &type, nullptr, nullptr) == ERROR_FILE_NOT_FOUND)
        RegSetValueExW(key, kValue, 0, REG_SZ, nullptr, 0);
    RegCloseKey(key);
}

int MarkUpdateStatusDone(const CString& port)
{
    HKEY key = nullptr;
    // Opens without creating, so a port whose key was never made returns 0.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, PortKey(port), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    // The four characters without a terminator.
    const wchar_t done[] = L"Done";
    const LONG set = RegSetValueExW(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(done), 4 * sizeof(wchar_t));
    RegCloseKey(key);
    return set == ERROR_SUCCESS ? 1 : 0;
}

void ReportUploadProgress(const Tarvo::CHttpClientW::CHttpPostStat& stat, UpgradeJob* job)
{
    const unsigned long long total = stat.TotalByte();
    const unsigned long long posted = stat.PostedByte();
    int percent = 0;
    if (total && posted) {
        // Multiplies before dividing, so 512 of 2048 bytes gives 25.
        percent = static_cast<int>(posted * 100 / total);
        // The pause happens only when there is a total and some bytes have been posted.
        Sleep(30);
    }
    SetJobProgress(percent, job);
}

int SetJobProgress(int percent, UpgradeJob* job)
{
    job->subProgress.store(static_cast<float>(percent));
    // 25 gives main 5 and sub 25. 37 gives sub 37 and leaves main unchanged, and 0 leaves main
    // unchanged too.
    if (percent != 0 && percent % 5 == 0)
        job->mainProgress.store(static_cast<float>(percent / 5));
    // The trace names the two values the other way round; it has always read so.
    CString line;
    // The second number printed is the main progress.
    line.Format(L"TesselDLL: Main%% : %d ,Sub%% : %d \n", percent, static_cast<int>(job->mainProgress.load()));
    OutputDebugStringW(line);
    return 1;
}
