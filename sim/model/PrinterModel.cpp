/*
 * Holds a simulated printer's state behind one mutex: identity and device ID, recovery flag,
 * uptime, status byte, update object and power-save wake-up. Each accessor locks only for its own
 * read or write, so separate calls are not atomic together. Uptime is the tick count since the
 * last boot plus an offset. Power save ends only after a set number of queries once BeginWakeUp
 * has started the wake-up.
 */
#include "sim/model/PrinterModel.h"

#include "sim/model/PrinterUpdate.h"
#include "win/clock.h"

namespace tessel::sim {

PrinterModel::PrinterModel() : m_bootTick(GetTickCount64())
{
}

PrinterModel::PrinterModel(Identity identity) : m_identity(std::move(identity)), m_bootTick(GetTickCount64())
{
}

PrinterModel::Identity PrinterModel::GetIdentity() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_identity;
}

void PrinterModel::SetIdentity(const Identity& identity)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_identity = identity;
}

void PrinterModel::SetDeviceId(const std::string& deviceId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_identity.deviceId = deviceId;
}

void PrinterModel::SetFirmwareVersion(const std::string& version)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_identity.firmwareVersion = version;
}

std::string PrinterModel::DeviceId() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string id = m_identity.deviceId;
    // An explicit device ID is used as given; otherwise one is built from the identity fields and
    // ends with the extra markers.
    if (id.empty())
        id = "MFG:" + m_identity.manufacturer + ";CMD:PJL,PCL,POSTSCRIPT;MDL:" + m_identity.model +
             ";CLS:PRINTER;DES:" + m_identity.model + ";SN:" + m_identity.serialNumber +
             ";FWVER:" + m_identity.firmwareVersion + ";" + m_identity.deviceIdMarkers;
    // The recovery marker is appended only when the ID does not already contain it.
    if (m_recovery && id.find("STATUS:RECOVERY") == std::string::npos)
        id += "STATUS:RECOVERY;";
    return id;
}

void PrinterModel::SetRecovery(bool recovery)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_recovery = recovery;
}

bool PrinterModel::InRecovery() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_recovery;
}

unsigned long long PrinterModel::UpTimeMs() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Example: SetUpTime(5000) followed by 300 ms of ticks gives 5300; Restarted sets the offset
    // to 0, so uptime counts from the restart.
    return GetTickCount64() - m_bootTick + m_upBeforeBoot;
}

void PrinterModel::SetUpTime(unsigned long long ms)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bootTick = GetTickCount64();
    m_upBeforeBoot = ms;
}

void PrinterModel::Restarted()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bootTick = GetTickCount64();
    m_upBeforeBoot = 0;
}

std::shared_ptr<PrinterUpdate> PrinterModel::EnableUpdates(const UpdateSettings& settings)
{
    // Built outside the lock. The new update replaces any earlier one, and a recovery-mode setting
    // also puts the model into recovery.
    auto update = std::make_shared<PrinterUpdate>(*this, settings);
    std::lock_guard<std::mutex> guard(m_lock);
    m_update = update;
    if (settings.recoveryMode)
        m_recovery = true;
    return update;
}

std::shared_ptr<PrinterUpdate> PrinterModel::Update() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_update;
}

void PrinterModel::SetStatusByte(uint8_t status)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_statusByte = status;
}

uint8_t PrinterModel::StatusByte() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_statusByte;
}

void PrinterModel::SetPowerSave(bool asleep, int wakeQueries)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_asleep = asleep;
    m_waking = false;
    // A negative count is treated as 0; setting power save also cancels any wake-up in progress.
    m_wakeQueries = wakeQueries < 0 ? 0 : wakeQueries;
}

bool PrinterModel::InPowerSave() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_asleep;
}

void PrinterModel::BeginWakeUp()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Does nothing when the printer is awake or already waking, so repeated calls do not restart
    // the count.
    if (!m_asleep || m_waking)
        return;
    m_waking = true;
    m_queriesLeft = m_wakeQueries;
    // With no queries to wait for, the printer is awake at once.
    if (m_queriesLeft == 0)
        m_asleep = m_waking = false;
}

bool PrinterModel::AnswerPowerSave()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Each query while waking uses up one count; e.g. with 2 wake queries the first two calls
    // still answer asleep and the third answers awake.
    if (m_waking && --m_queriesLeft < 0)
        m_asleep = m_waking = false;
    return m_asleep;
}

}  // namespace tessel::sim
