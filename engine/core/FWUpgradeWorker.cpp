/*
 * Runs one firmware update job on its own thread. It asks the printer for its per-step time-out,
 * checks that the ROM file opens and is not empty, sends the PJL command and the file over USB or
 * the network, then follows the printer to a final status. The job object is shared with the
 * caller: the worker writes progress and status into it and reads stopRequested between steps,
 * returning early once it is set. Completion takes one of three paths, chosen by the device state
 * and flags set at initialisation: recovery over USB, a printer that reports its own update, or a
 * restart wait followed by a version check.
 */
#include "engine/core/FWUpgradeWorker.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SNMPDataType.h"
#include "engine/core/EngineStatus.h"
#include "engine/core/FirmwareTransfer.h"
#include "engine/core/UpdateCompletion.h"
#include "engine/core/UpdateProbes.h"
#include "engine/core/UpdateStatusRecord.h"
#include "engine/core/UsbHandshake.h"
#include "win/debug.h"
#include "win/file.h"
#include "win/usbprint.h"

namespace {

// Fallback time-out in seconds, used when the printer gives none or its answer cannot be read.
constexpr int kDefaultTimeout = 5;
// The number of failed readiness probes RestartWait makes before it falls back to the longer wait
// for a restart or a new version.
constexpr int kReadinessChecks = 10;

// The decimal number at the start of the text; 0 without digits.
int LeadingNumber(const std::string& text)
{
    // strtol stops at the first non-digit, so "12ab" gives 12 and "ab" gives 0.
    return static_cast<int>(strtol(text.c_str(), nullptr, 10));
}

// The printer's own time-out for a transfer step, asked with the status
// request; 5 s when it does not say.
int UsbDeviceTimeout(const UpgradeJob& job)
{
    // The device is opened for this one request only and is closed before the answer is parsed.
    HANDLE device = CreateFileW(job.usbDevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return kDefaultTimeout;
    // The request carries a 16-bit value drawn from rand() in bytes 1 and 2, high byte first.
    const unsigned challenge = static_cast<unsigned>(rand() | rand()) & 0xFFFF;
    BYTE request[4] = {0x33, static_cast<BYTE>(challenge >> 8), static_cast<BYTE>(challenge), 0x00};
    BYTE answer[256] = {};
    DWORD received = 0;
    const BOOL asked = DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, request, sizeof request, answer,
                                       sizeof answer, &received, nullptr);
    CloseHandle(device);
    if (!asked)
        return kDefaultTimeout;
    const char* text = reinterpret_cast<const char*>(answer);
    OutputDebugStringA(
        ("TESSELAPP-DevIO USB Device Response" + std::string(text, strnlen(text, sizeof answer))).c_str());
    // The answer is zero-filled, so a short reply leaves status 0 and time-out 0, which gives the
    // 5 s default.
    return DeviceTimeoutOfUsbAnswer(answer);
}

// The same over SNMP.
int NetworkDeviceTimeout(const UpgradeJob& job)
{
    JobSnmpReader reader(job);
    std::vector<SNMPDataType> values;
    // A failed read, or a value that is not an octet string, gives the default; values[0] is read
    // only after Get succeeds.
    if (!reader.Get({UpdateOid::UpdateStatus}, &values) || values[0].getDataType() != SNMP_SYNTAX_OCTET_STRING)
        return kDefaultTimeout;
    OctetString bytes;
    bytes = values[0];
    const std::string hex = bytes.toHexString();
    OutputDebugStringA(("TESSELAPP-DevIO NW Device Response" + hex).c_str());
    return DeviceTimeoutOfNetworkText(hex);
}

// After the restart wait saw the printer back: validate its version.
void Validate(UpgradeJob& job, bool secondPause)
{
    // Each pause returns false when the job is asked to stop, and validation then ends without
    // setting any further status.
    if (!WorkerPause(job, 3000))
        return;
    job.SetStatus(kStatusValidating, StatusText::Validating);
    // The USB path waits a further 3 s after setting status 17; the network path does not.
    if (secondPause && !WorkerPause(job, 3000))
        return;
    if (ValidateFWUpgrade(&job))
        ReportUpdateSucceeded(job);
}

// A printer that does not report its update: wait for it to restart, then
// check its version.
void RestartWait(UpgradeJob& job)
{
    // transportKind 0 is USB, as initialisation sets it for a USB connection type.
    if (job.transportKind == 0) {
        if (!WorkerPause(job, 1000))
            return;
        // Probes until the printer answers, stopping at once on a stop request; the first answer
        // leads to the restart wait and ends the probing.
        for (int failed = 0; !job.stopRequested.load();) {
            if (IsDeviceResponding(&job)) {
                if (WaitForPrinterRestart(&job))
                    Validate(job, true);
                else
                    ReportUpdateTimedOut(job);
                return;
            }
            // After the tenth failure, both loops fall through to WaitForRestartOrNewVersion
            // below.
            if (++failed == kReadinessChecks)
                break;
        }
    } else {
        JobSnmpReader reader(job);
        for (int failed = 0; !job.stopRequested.load();) {
            std::vector<SNMPDataType> values;
            // Over the network, the printer counts as ready on any successful SNMP read of its
            // address and model.
            if (reader.Get({UpdateOid::IpAddress, UpdateOid::Model}, &values)) {
                if (WaitForPrinterRestart(&job))
                    Validate(job, false);
                else
                    ReportUpdateTimedOut(job);
                return;
            }
            if (++failed == kReadinessChecks)
                break;
        }
    }
    // A stop during probing ends the job without a final status.
    if (job.stopRequested.load())
        return;
    if (WaitForRestartOrNewVersion(&job))
        Validate(job, false);
    else
        ReportUpdateTimedOut(job);
}

// Follows the printer from the end of the transfer to a final status.
void Complete(UpgradeJob& job)
{
    // Progress 20/0 marks the start of completion; the reporting path below sets sub-progress 1
    // once the printer accepts the download.
    job.mainProgress = 20;
    job.subProgress = 0;
    // A USB printer found in recovery mode is counted a success after 3 s, with no version check.
    if (job.deviceState == 2 && job.transportKind == 0) {
        if (WorkerPause(job, 3000))
            ReportUpdateSucceeded(job);
    } else if (job.notFMVFlag && job.picFlag) {
        job.SetStatus(kStatusInstalling, StatusText::Downloaded);
        OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread::Download completed...Updating in printer.");
        int accepted = 0, duration = 0;
        // accepted and duration start at 0, so a wait that sets neither leads to no success
        // report.
        WaitForDownloadAck(&accepted, &duration, &job);
        if (accepted == 1) {
            job.mainProgress = 20;
            job.subProgress = 1;
            // A zero duration is replaced by 900 before polling, so the polling is never given
            // zero.
            if (duration == 0)
                duration = 900;
            // ok starts as 1 and PollFWUpdateStatus writes its outcome back through it; only 1
            // reports success.
            int ok = accepted;
            PollFWUpdateStatus(&ok, &duration, &job);
            if (ok == 1)
                ReportUpdateSucceeded(job);
        }
    } else {
        // Printers that do not report their update, whatever their other
        // flags, are followed through their restart to a final status.
        if (!WorkerPause(job, 1000))
            return;
        job.SetStatus(kStatusInstalling, StatusText::Downloaded);
        OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread::Download completed...Updating in printer.");
        RestartWait(job);
    }
    OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: Finished");
}

// The firmware file can be sent: it opens and is not empty.
bool RomFileUsable(const UpgradeJob& job)
{
    // Shared read access lets the file stay open elsewhere while it is checked.
    HANDLE file = CreateFileW(job.romPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    // An empty file or a failed size query makes the file unusable, which gives status 12 in the
    // worker.
    const bool usable = GetFileSizeEx(file, &size) && size.QuadPart > 0;
    CloseHandle(file);
    return usable;
}

}  // namespace

int DeviceTimeoutOfUsbAnswer(const BYTE answer[6])
{
    // Bytes 2-3 hold a big-endian status: 00 05 gives 5, which is accepted like 0, and any other
    // status gives the 5 s default.
    const int status = (answer[2] << 8) | answer[3];
    if (status != 0 && status != 5)
        return kDefaultTimeout;
    OutputDebugStringW(L"TESSELAPP-DevIO USB inside status = 0||5");
    // Bytes 4-5 hold the big-endian time-out: 00 1E gives 30 s, and 00 00 gives the default.
    const int timeout = (answer[4] << 8) | answer[5];
    OutputDebugStringA(("TESSELAPP-DevIO USB timeout " + std::to_string(timeout)).c_str());
    return timeout == 0 ? kDefaultTimeout : timeout;
}

int DeviceTimeoutOfNetworkText(const std::string& hex)
{
    // Fewer than six hex digits cannot hold both fields.
    if (hex.size() < 6)
        return kDefaultTimeout;
    // The first four digits are reversed and read as decimal, so a text starting "5000" becomes
    // "0005", which is status 5.
    const int status = LeadingNumber({hex[3], hex[2], hex[1], hex[0]});
    if (status != 0 && status != 5)
        return kDefaultTimeout;
    OutputDebugStringW(L"TESSELAPP-DevIO NW inside status = 0||5");
    // The sixth digit comes before the fifth, so "000003" gives "30", a 30 s time-out; a hex
    // letter stops the number, so "a0" reads as 0.
    const std::string digits{hex[5], hex[4]};
    OutputDebugStringA(("TESSELAPP-DevIO NW timeout " + digits).c_str());
    const int timeout = LeadingNumber(digits);
    // A zero, whether from "00" or from a leading hex letter, gives the default.
    return timeout <= 0 || timeout > 65535 ? kDefaultTimeout : timeout;
}

DWORD WINAPI FWUpgradeProcessThread(LPVOID parameter)
{
    // The parameter must be the UpgradeJob the thread was started with.
    UpgradeJob& job = *static_cast<UpgradeJob*>(parameter);
    OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: Started");
    job.mainProgress = 0;
    job.subProgress = 0;
    EnsureUpdateStatusEntry(&job);

    const bool usb = job.transportKind == 0;
    // The time-out is asked for before the file check, so an unusable file still costs one printer
    // query.
    const int timeout = usb ? UsbDeviceTimeout(job) : NetworkDeviceTimeout(job);
    CString line;
    line.Format(L"TESSELAPP-DevIO timeout is = %d ", timeout);
    OutputDebugStringW(line);

    std::vector<BYTE> frame;
    // An authentication frame is fetched only for a USB printer in recovery mode; otherwise the
    // frame stays empty.
    if (usb && job.deviceState == 2)
        UsbAuthenticationHandshake(job.usbDevicePath, &frame);

    BYTE pjl[kUpgradePjlBytes];
    BuildUpgradePjl(pjl);
    // Status 12 with a return of 0 ends the job before anything is sent.
    if (!RomFileUsable(job)) {
        job.SetStatus(kStatusBadRomFile, StatusText::BadRomFile);
        OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: Invalid ROM File returning false");
        return 0;
    }
    bool delivered;
    if (usb) {
        OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: USB Started");
        delivered = SendFirmwareOverUsb(job, timeout, pjl, frame);
    } else {
        delivered = SendFirmwareOverNetwork(job, timeout, pjl);
    }
    // A failed delivery or a stop request returns 0 here, and completion does not run.
    if (!delivered || job.stopRequested.load())
        return 0;
    // The thread returns 1 once completion has run, whatever final status it reached.
    Complete(job);
    return 1;
}
