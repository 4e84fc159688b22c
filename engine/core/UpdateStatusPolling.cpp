// Printers that report their own update: whether they took the file, then
// their update state (or, for the BDN kind, their version) until a verdict.
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/DebugTrace.h"
#include "engine/core/FirmwareVersion.h"
#include "engine/core/PortLibrary.h"
#include "engine/core/UpdateCompletion.h"
#include "engine/core/UpdateProbes.h"
#include "win/clock.h"

namespace {

// Over USB the acknowledgement gets 200 attempts 100 ms apart, about 20 s plus the time the
// requests take.
constexpr int kUsbAckAttempts = 200;
constexpr DWORD kUsbAckPauseMs = 100;
// Over the network a failed GET is retried up to attempt 10. An answer that is not an acceptance
// is ignored before attempt 9.
constexpr int kNetworkAckAttempts = 10;
constexpr int kNetworkAckDecidingAttempt = 9;  // from here on an answer decides
// The answer sizes offered to the vendor request during the acknowledgement and during polling.
constexpr size_t kAckAnswerBytes = 256;
constexpr size_t kPollAnswerBytes = 512;
// Used when neither the printer nor the up-time text gives a duration.
constexpr int kDefaultDuration = 900;  // seconds
// Limits for the phase after the timed wait. The USB state phase counts attempts, while the other
// phases count failed reads.
constexpr int kUsbAfterAttempts = 50;
constexpr int kUsbBdnAfterFailures = 50;
constexpr int kNetworkAfterFailures = 11;

// None means no decision yet. Conclude maps each other value to a job status, and None and
// NotResponding both end as not responding.
enum class Verdict { None, Success, FlashError, Recovery, NotResponding, Failed, TimedOut };

// States 0, 1 and 2 give no verdict here. The acknowledgement handles accepted and incompatible.
Verdict VerdictOfState(int state)
{
    switch (state) {
    case kUpdateDone:
        return Verdict::Success;
    case kUpdateFlashError:
        return Verdict::FlashError;
    case kUpdateRecovery:
        return Verdict::Recovery;
    default:
        return Verdict::None;
    }
}

// Whether the printer's version is the package's or newer.
bool ShowsNewVersion(const CString& version, const CString& newVersion)
{
    if (version.IsEmpty() || newVersion.IsEmpty())
        return false;
    // Only the comparison results 2 and 3 count as showing the new version.
    const int order = CompareFirmwareVersions(version, newVersion);
    return order == 2 || order == 3;
}

bool ReportsRecovery(CString deviceId)
{
    // Upper-casing a copy lets any letter case match and leaves the caller's text unchanged.
    deviceId.MakeUpper();
    return deviceId.Find(L"STATUS:RECOVER") >= 0;  // also finds "STATUS:RECOVERY"
}

// One PollFWUpdateStatus call.
class UpdatePoll {
public:
    // USB is transport kind 0. The SNMP reader exists only for the network, and only network paths
    // use it. The limit is Timeout minutes in seconds, with a negative value taken as 0, so
    // Timeout 30 gives 1800.
    UpdatePoll(UpgradeJob& job, int duration)
        : m_job(job), m_usb(job.transportKind == 0), m_start(_time64(nullptr)),
          m_limit(static_cast<int64_t>(std::max(job.Timeout, 0)) * 60)
    {
        if (!m_usb)
            m_snmp.emplace(job);
        // Runs in the body because Duration needs m_usb and m_limit, which the initialiser list
        // has already set.
        m_duration = Duration(duration);
    }

    // The verdict, and the job's status set from it.
    bool Run()
    {
        // Set before the phases, and Conclude replaces it with the final status.
        m_job.SetStatus(kStatusInstalling, StatusText::Downloaded);
        Verdict verdict = TimedPhase();
        if (verdict == Verdict::None)
            verdict = AfterPhase();
        return Conclude(verdict);
    }

private:
    // A network printer that gives 0 falls back to its up-time text, so "12345" gives 12345. A
    // value still under 1 becomes 900. The result is then clamped to the limit: with an 1800 s
    // limit, 12345 becomes 1800, and a limit of 0 gives 1.
    int Duration(int given) const
    {
        int64_t seconds = given;
        if (seconds < 1 && !m_usb)
            seconds = LeadingDecimal(m_job.upTimeText);
        if (seconds < 1)
            seconds = kDefaultDuration;
        // A printer's figure is not trusted beyond the job's own limit.
        return static_cast<int>(std::clamp<int64_t>(seconds, 1, std::max<int64_t>(m_limit, 1)));
    }

    // The job ends when the elapsed seconds pass the limit or a stop is requested.
    bool TimeUp() const { return _time64(nullptr) - m_start > m_limit || m_job.stopRequested; }

    Verdict TimedPhase()
    {
        // Over USB, t = 900 gives a main step of about 0.078 and a pause of about 1000 ms. Main
        // reaches 90 after about 900 steps, about 900 s. Over the network, integer division gives
        // steps of at least 1: t = 900 gives steps of 1 and a 12857 ms pause, 70 steps in all. t =
        // 10 gives steps of 7 and 9 with a 7000 ms pause.
        const int t = m_duration;
        float mainStep, subStep;
        if (m_usb) {
            mainStep = 70.0f / static_cast<float>(t);
            subStep = 90.0f / static_cast<float>(t);
        } else {
            mainStep = static_cast<float>(std::max(70 / t, 1));
            subStep = static_cast<float>(std::max(90 / t, 1));
        }
        const DWORD pause = static_cast<DWORD>(static_cast<float>((int64_t{t} * 1000) / 70) * mainStep);
        float main = 20, sub = 0;
        // Ends when either value reaches 90, leaving the rest of the range up to 99 for the phase
        // after it.
        while (main < 90 && sub < 90) {
            main += mainStep;
            sub += subStep;
            // A Pause that returns false ends the wait as timed out.
            if (!m_job.Pause(pause))
                return Verdict::TimedOut;
            const Verdict verdict = ProbeDuringTimedPhase(main, sub);
            if (verdict != Verdict::None)
                return verdict;
            DebugTrace(L"TesselDLL: %f%s%f\n", static_cast<double>(main),
                       L".......................................................................%",
                       static_cast<double>(sub));
            ShowWaitProgress(m_job, main, sub);
            // Checked after the progress is shown, so the last step is displayed before a timeout.
            if (TimeUp())
                return Verdict::TimedOut;
        }
        return Verdict::None;
    }

    Verdict ProbeDuringTimedPhase(float main, float sub)
    {
        // A failed read counts as no verdict. Done, flash error and recovery each end the wait at
        // once.
        if (!m_job.bdnFlag)
            return VerdictOfState(ReadState().value_or(UpdateReport{}).state);
        // The version changes only once the printer is well into its update.
        if (main <= 22 && sub <= 20)
            return Verdict::None;
        CString deviceId, version;
        if (!ReadIdAndVersion(&deviceId, &version))
            return Verdict::None;
        return ShowsNewVersion(version, m_job.NewFWVersion) ? Verdict::Success : Verdict::None;
    }

    // The printer's update state; none when it did not answer.
    std::optional<UpdateReport> ReadState()
    {
        UpdateReport report;
        if (m_usb) {
            if (!RequestUsbUpdateState(m_job, kPollAnswerBytes, &report))
                return std::nullopt;
            return report;
        }
        std::vector<SNMPDataType> values;
        if (!m_snmp->Get({UpdateOid::UpdateStatus}, &values))
            return std::nullopt;
        return UpdateReportOfValue(values[0]);
    }

    // The device ID and the version text; false unless the printer answered
    // with both (over USB: the device opened and both texts came).
    bool ReadIdAndVersion(CString* deviceId, CString* version)
    {
        CString reply;
        if (m_usb) {
            // A USB device that does not open leaves both texts empty, so the result is false.
            const UsbVersionRead read = ReadUsbVersion(m_job);
            *deviceId = read.deviceId;
            reply = read.reply;
        } else {
            std::vector<CString> texts;
            if (!m_snmp->GetTexts({UpdateOid::DeviceId, UpdateOid::UpdateVersion}, &texts))
                return false;
            *deviceId = texts[0];
            reply = texts[1];
        }
        *version = VersionTextOfReply(reply);
        return !deviceId->IsEmpty() && !version->IsEmpty();
    }

    Verdict AfterPhase()
    {
        // BDN jobs judge the update by version, and other jobs by the reported state.
        if (m_job.bdnFlag)
            return m_usb ? UsbVersionAfterPhase() : NetworkVersionAfterPhase();
        return m_usb ? UsbStateAfterPhase() : NetworkStateAfterPhase();
    }

    // Runs at most 50 attempts 100 ms apart. The last answered state survives failed reads and
    // decides once the loop ends, so a flash error or recovery is judged only at the end. Only
    // done ends the loop early.
    Verdict UsbStateAfterPhase()
    {
        int last = kUpdateNoVerdict;
        for (int attempt = 0; attempt < kUsbAfterAttempts; ++attempt) {
            if (!m_job.Pause(100))
                return Verdict::TimedOut;
            if (const auto report = ReadState())
                last = report->state;
            // The answer is judged first: a success that comes as the time
            // runs out is a success.
            if (last == kUpdateDone)
                break;
            if (TimeUp())
                return Verdict::TimedOut;
        }
        const Verdict verdict = VerdictOfState(last);
        return verdict == Verdict::None ? Verdict::NotResponding : verdict;
    }

    // The first answer decides, and a state without a verdict counts as not responding. Eleven
    // failed reads also give not responding.
    Verdict NetworkStateAfterPhase()
    {
        for (int failed = 0;;) {
            if (const auto report = ReadState()) {
                const Verdict verdict = VerdictOfState(report->state);
                return verdict == Verdict::None ? Verdict::NotResponding : verdict;
            }
            if (++failed >= kNetworkAfterFailures)
                return Verdict::NotResponding;
            // The result of Pause is not checked here, and TimeUp catches a stop request.
            m_job.Pause(1000);
            if (TimeUp())
                return Verdict::TimedOut;
        }
    }

    Verdict UsbVersionAfterPhase()
    {
        // Waits 2 s before the first USB version read.
        if (!m_job.Pause(2000))
            return Verdict::TimedOut;
        BindPortLibrary();
        // The text that Conclude uses for a failed verdict differs by transport.
        m_failedText = StatusText::FailedPolling;
        return VersionAfterPhase(kUsbBdnAfterFailures);
    }

    Verdict NetworkVersionAfterPhase()
    {
        m_failedText = StatusText::FailedPollingAfterPhase;
        return VersionAfterPhase(kNetworkAfterFailures);
    }

    // Attempts 1000 ms apart until the printer answers with its device ID
    // and version; an attempt without both counts as failed.
    Verdict VersionAfterPhase(int failures)
    {
        for (int failed = 0;;) {
            CString deviceId, version;
            if (ReadIdAndVersion(&deviceId, &version)) {
                // Recovery is checked first, so a recovery ID wins even when the new version
                // shows.
                if (ReportsRecovery(deviceId))
                    return Verdict::Recovery;
                // A printer that answers with an older version counts as a failed update, not as
                // not responding.
                return ShowsNewVersion(version, m_job.NewFWVersion) ? Verdict::Success : Verdict::Failed;
            }
            if (++failed >= failures)
                return Verdict::NotResponding;
            m_job.Pause(1000);
            if (TimeUp())
                return Verdict::TimedOut;
        }
    }

    // Returns true only for success.
    bool Conclude(Verdict verdict)
    {
        switch (verdict) {
        case Verdict::Success:
            ReportUpdateSucceeded(m_job);
            return true;
        case Verdict::FlashError:
            m_job.SetStatus(kStatusFlashError, StatusText::FlashError);
            return false;
        case Verdict::Recovery:
            m_job.SetStatus(kStatusRecoveryMode, StatusText::RecoveryMode);
            return false;
        case Verdict::Failed:
            m_job.SetStatus(kStatusFailed, m_failedText);
            return false;
        case Verdict::TimedOut:
            ReportUpdateTimedOut(m_job);
            return false;
        // Covers both NotResponding and None.
        default:
            m_job.SetStatus(kStatusNotResponding, StatusText::NotRespondingLater);
            return false;
        }
    }

    UpgradeJob& m_job;
    const bool m_usb;
    const int64_t m_start;
    const int64_t m_limit;  // seconds
    int m_duration = kDefaultDuration;
    std::optional<JobSnmpReader> m_snmp;
    // Only the version phases produce Failed, and each sets its own text before doing so.
    const wchar_t* m_failedText = StatusText::FailedPolling;
};

// The loop stops on an acceptance, a stop request, a false Pause or after 200 attempts. A failed
// request keeps the previous answer, so the last answered state decides.
int AckOverUsb(int* accepted, int* duration, UpgradeJob& job)
{
    UpdateReport last;
    for (int attempt = 0; attempt < kUsbAckAttempts && last.state != kUpdateAccepted && !job.stopRequested; ++attempt) {
        if (!job.Pause(kUsbAckPauseMs))
            break;
        UpdateReport report;
        if (RequestUsbUpdateState(job, kAckAnswerBytes, &report))
            last = report;
    }
    if (last.state == kUpdateAccepted) {
        *duration = static_cast<int>(std::min<uint32_t>(last.duration, INT32_MAX));
        *accepted = 1;
        job.SetStatus(kStatusUnderWay, StatusText::Downloaded);
        return 1;
    }
    *accepted = 0;
    // Only an incompatible answer blames the file. Anything else, including no answer, is not
    // responding.
    if (last.state == kUpdateIncompatible)
        job.SetStatus(kStatusBadRomFile, StatusText::RomFileRefused);
    else
        job.SetStatus(kStatusNotResponding, StatusText::NotRespondingLater);
    return 0;
}

int AckOverNetwork(int* accepted, int* duration, UpgradeJob& job)
{
    JobSnmpReader snmp(job);
    *accepted = 0;
    // Attempts count from 1. For example, an answer of no verdict at attempt 9 ends the wait as
    // not responding.
    for (int attempt = 1;; ++attempt) {
        if (!job.Pause(1000)) {
            // A false Pause ends the wait as not responding with the timeout text.
            job.SetStatus(kStatusNotResponding, StatusText::Timeout);
            return 0;
        }
        std::vector<SNMPDataType> values;
        if (!snmp.Get({UpdateOid::UpdateStatus}, &values)) {
            if (attempt < kNetworkAckAttempts && !job.stopRequested)
                continue;
            job.SetStatus(kStatusNotResponding, StatusText::Timeout);
            return 0;
        }
        const UpdateReport report = UpdateReportOfValue(values[0]);
        if (report.state == kUpdateAccepted) {
            *duration = static_cast<int>(std::min<uint32_t>(report.duration, INT32_MAX));
            *accepted = 1;
            job.SetStatus(kStatusUnderWay, StatusText::Downloaded);
            return 1;
        }
        if (attempt < kNetworkAckDecidingAttempt && !job.stopRequested)
            continue;
        if (report.state == kUpdateIncompatible)
            job.SetStatus(kStatusBadRomFile, StatusText::RomFileRefused);
        else
            job.SetStatus(kStatusNotResponding, StatusText::NotRespondingLater);
        return 0;
    }
}

}  // namespace

int WaitForDownloadAck(int* accepted, int* duration, UpgradeJob* job)
{
    *duration = 0;
    // *duration is zeroed before either branch, so a refusal leaves 0 there. Both branches write
    // *accepted.
    return job->transportKind == 0 ? AckOverUsb(accepted, duration, *job) : AckOverNetwork(accepted, duration, *job);
}

int PollFWUpdateStatus(int* ok, int* duration, UpgradeJob* job)
{
    // The duration is read but never written back.
    UpdatePoll poll(*job, *duration);
    *ok = poll.Run() ? 1 : 0;
    // Always 0; *ok carries the verdict.
    return 0;
}
