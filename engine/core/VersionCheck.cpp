// The version check after an update: whether the printer now reports the
// package's version, kept as the job's version verdict.
#include <vector>

#include "engine/core/DebugTrace.h"
#include "engine/core/FirmwareVersion.h"
#include "engine/core/LastInitialisation.h"
#include "engine/core/UpdateCompletion.h"
#include "engine/core/UpdateProbes.h"
#include "win/clock.h"

namespace {

// Sixty failed attempts with a 3000 ms pause after each: the pauses alone add up to 180 seconds
// (60 × 3 s) before a validation loop gives up.
constexpr int kValidateAttempts = 60;
constexpr DWORD kValidatePauseMs = 3000;

// The printer's version against the package's: the same or a newer one
// confirms the update.
void CompareWithNewVersion(UpgradeJob& job, const CString& version)
{
    // Only the results 2 and 3 set the verdict true; 1 and any other result leave it false,
    // including results the switch does not list.
    switch (CompareFirmwareVersions(version, job.NewFWVersion)) {
    case 1:
        DebugTrace(L"TesselDLL:Download - new f/w version!!\n");
        job.versionVerdict = false;
        break;
    case 2:
        DebugTrace(L"TesselDLL:Don't need to upgrade f/w - same f/w version!!\n");
        job.versionVerdict = true;
        break;
    case 3:
        DebugTrace(L"TesselDLL:Don't need to upgrade f/w - latest version!!\n");
        job.versionVerdict = true;
        break;
    default:
        DebugTrace(L"TesselDLL:F/W Version Unknown!\n");
        job.versionVerdict = false;
        break;
    }
}

// One more failed attempt: a pause, and a little progress to show the wait.
void PauseAfterFailedAttempt(UpgradeJob& job)
{
    // Both bars stop at 99, so waiting alone never shows a finished job; 60 failures can move each
    // bar by at most 60 points.
    job.Pause(kValidatePauseMs);
    if (job.mainProgress < 99)
        job.mainProgress = job.mainProgress + 1;
    if (job.subProgress < 99)
        job.subProgress = job.subProgress + 1;
}

void ValidateOverUsb(UpgradeJob& job)
{
    // failed counts only the attempts where the printer did not answer; any attempt that gets an
    // answer ends the loop, whatever it found.
    for (int failed = 0;;) {
        if (job.stopRequested) {
            job.versionVerdict = false;  // the library goes: nothing confirmed
            return;
        }
        if (!IsDeviceResponding(&job)) {
            // The verdict is cleared before the pause, so giving up after the last attempt leaves
            // it false.
            job.versionVerdict = false;
            PauseAfterFailedAttempt(job);
            if (++failed >= kValidateAttempts)
                return;
            DebugTrace(L"TesselDLL: Checking Firmware 1");
            continue;
        }
        const UsbVersionRead read = ReadUsbVersion(job);
        // When the read cannot open the device, the verdict is left as it stood before this read.
        if (!read.opened)
            return;
        if (read.reply.IsEmpty()) {
            job.versionVerdict = false;
            return;
        }
        // With no recorded device version no comparison runs, and the verdict keeps its earlier
        // value.
        if (!job.deviceFWVersion.IsEmpty())
            CompareWithNewVersion(job, VersionTextOfReply(read.reply));
        return;
    }
}

void ValidateOverNetwork(UpgradeJob& job)
{
    // One reader serves every attempt of the loop.
    JobSnmpReader snmp(job);
    for (int failed = 0;;) {
        if (job.stopRequested) {
            job.versionVerdict = false;  // the library goes: nothing confirmed
            return;
        }
        std::vector<CString> texts;
        // The order of the OIDs fixes the indices read below: 1 is the address, 2 the version and
        // 3 the model.
        if (!snmp.GetTexts({UpdateOid::SysName, UpdateOid::IpAddress, UpdateOid::Version, UpdateOid::Model}, &texts)) {
            // Unlike the USB path, an unanswered query does not touch the verdict.
            PauseAfterFailedAttempt(job);
            if (++failed >= kValidateAttempts)
                return;
            continue;
        }
        CString version = texts[2];
        // A readable UpdateVersion replaces the generic version reading.
        std::vector<CString> second;
        if (snmp.GetTexts({UpdateOid::UpdateVersion}, &second))
            version = second[0];
        // Another printer at the address decides nothing.
        if (texts[3].Find(job.ModelID) < 0)
            return;
        DebugTrace(L" TesselDLL:specific IP search ");
        // The comparison runs only when the address reading contains job.ConnectionPort and a
        // device version is recorded; otherwise the verdict stays as it was.
        if (texts[1].Find(job.ConnectionPort) >= 0 && !job.deviceFWVersion.IsEmpty())
            CompareWithNewVersion(job, version);
        return;
    }
}

}  // namespace

// Responding means the read with the stored id succeeded and gave a non-empty reply; the reply
// itself is dropped.
bool IsDeviceResponding(UpgradeJob* job)
{
    CString reply;
    return ReadUsbVersionWithStoredId(*job, &reply) && !reply.IsEmpty();
}

bool CheckFWVersionUpdatedAfterUpgrade(CString versionText, UpgradeJob* job)
{
    // An empty text falls back to a fresh USB read; if that reply is empty too, the empty text is
    // what gets compared.
    if (versionText.IsEmpty()) {
        const UsbVersionRead read = ReadUsbVersion(*job);
        if (!read.reply.IsEmpty())
            versionText = VersionTextOfReply(read.reply);
    }
    DebugTrace(L"TesselDLL:CheckFWVersionUpdatedAfterUpgrade:: Validating version with config = %s",
               versionText.GetString());
    if (!job->deviceFWVersion.IsEmpty())
        CompareWithNewVersion(*job, versionText);
    // Returns the verdict as it stands, which is an earlier one when no device version is
    // recorded.
    return job->versionVerdict;
}

int ValidateFWUpgrade(UpgradeJob* job)
{
    job->Pause(1000);
    // transportKind 0 is checked over USB and 1 over the network; any other value returns 0
    // without setting a status.
    if (job->transportKind == 0)
        ValidateOverUsb(*job);
    else if (job->transportKind == 1)
        ValidateOverNetwork(*job);
    else
        return 0;
    if (!job->versionVerdict) {
        job->SetStatus(kStatusFailed, StatusText::FailedVersionCheck);
        return 0;
    }
    // The short sleep is skipped only when both bars are above 100.
    if (job->mainProgress <= 100 || job->subProgress <= 100)
        Sleep(50);
    ReportUpdateSucceeded(*job);
    return 1;
}

int CheckVersionScript(const CString& deviceVersion)
{
    // The target version is the one held by LastInitialisation's single instance, not the job's.
    return CheckVersionScriptAgainst(deviceVersion, LastInitialisation::Instance().NewFWVersion());
}
