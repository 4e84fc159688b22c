// Printers that install the firmware and restart without reporting their
// state: the wait for that restart (a USB printer that goes and comes back,
// a network printer whose up-time fell), its progress moved by time.
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/DebugTrace.h"
#include "engine/core/UpdateCompletion.h"
#include "engine/core/UpdateProbes.h"
#include "win/clock.h"

namespace {

constexpr float kMainStep = 7.0f / 9.0f;

// What one network pass read: the versions and the up-time.
struct NetworkPass {
    bool answered = false;
    CString version;
    CString upTime;
};

// The time and the reads both waits share.
class RestartWait {
public:
    explicit RestartWait(UpgradeJob& job)
        : m_job(job), m_limit(static_cast<int64_t>(std::max(job.Timeout, 0)) * 60),
          m_pause(static_cast<DWORD>(std::max<int64_t>(int64_t{job.FWUpdateTime} * 60000 / 80, 0)))
    {
        job.mainProgress = 20;
        job.subProgress = 0;
        if (job.transportKind != 0)
            m_snmp.emplace(job);
        m_start = _time64(nullptr);
        job.Pause(1000);
    }

    bool Usb() const { return m_job.transportKind == 0; }
    void Pause() const { m_job.Pause(m_pause); }
    bool TimeUp() const { return _time64(nullptr) - m_start > m_limit || m_job.stopRequested; }

    int TimedOut() const
    {
        ReportUpdateTimedOut(m_job);
        return 0;
    }

    // The version and up-time in one request, then the version the update
    // reports, which replaces the first when the printer answers it.
    NetworkPass Read()
    {
        NetworkPass pass;
        if (!m_job.Pause(1000))
            return pass;
        std::vector<CString> texts;
        if (!m_snmp->GetTexts({UpdateOid::Version, UpdateOid::SysUpTime}, &texts))
            return pass;
        pass.answered = true;
        pass.version = texts[0];
        pass.upTime = texts[1];
        DebugTrace(L"TesselDLL:sysUpTime %s \n", pass.upTime.GetString());
        std::vector<CString> second;
        if (m_snmp->GetTexts({UpdateOid::UpdateVersion}, &second))
            pass.version = second[0];
        return pass;
    }

private:
    UpgradeJob& m_job;
    const int64_t m_limit;  // seconds
    const DWORD m_pause;
    int64_t m_start = 0;
    std::optional<JobSnmpReader> m_snmp;
};

void TraceProgress(float main, float sub)
{
    DebugTrace(L"TesselDLL: %f%s%f\n", static_cast<double>(main),
               L".......................................................................%", static_cast<double>(sub));
}

}  // namespace

int WaitForPrinterRestart(UpgradeJob* job)
{
    RestartWait wait(*job);
    bool seenDown = false, seenUp = false;
    float main = 20, sub = 0;
    for (;;) {
        wait.Pause();
        if (main < 90)
            main += kMainStep;
        if (sub < 90)
            sub += 1;
        if (main > 90)
            main += 0.1f;
        if (sub > 90)
            sub += 0.1f;
        ShowWaitProgress(*job, main, sub);
        if (wait.Usb()) {
            (IsDeviceResponding(job) ? seenUp : seenDown) = true;
        } else {
            // An up-time below the one before the update: the printer restarted.
            const NetworkPass pass = wait.Read();
            seenDown = seenUp = pass.answered && !pass.upTime.IsEmpty() &&
                                LeadingDecimal(job->upTimeText) > LeadingDecimal(pass.upTime);
        }
        if (wait.TimeUp())
            return wait.TimedOut();
        TraceProgress(main, sub);
        if (seenDown && seenUp)
            return 1;
        if (main >= 95 || sub >= 95)
            return 1;
    }
}

int WaitForRestartOrNewVersion(UpgradeJob* job)
{
    RestartWait wait(*job);
    bool seenDown = false, seenUp = false;
    float main = 20, sub = 0;
    for (;;) {
        wait.Pause();
        main += kMainStep;
        sub += 1;
        const int percent = static_cast<int>(main);
        ShowWaitProgress(*job, main, sub);
        if (wait.Usb()) {
            (percent > 90 ? seenDown : seenUp) = true;
            if (CheckFWVersionUpdatedAfterUpgrade(CString(), job))
                seenDown = seenUp = true;
        } else {
            const NetworkPass pass = wait.Read();
            seenDown = seenUp = pass.answered && !pass.upTime.IsEmpty() && percent > 90;
            if (pass.answered && CheckFWVersionUpdatedAfterUpgrade(pass.version, job))
                seenDown = seenUp = true;
        }
        if (wait.TimeUp())
            return wait.TimedOut();
        if (seenDown && seenUp)
            return 1;
    }
}
