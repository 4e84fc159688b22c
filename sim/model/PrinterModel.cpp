#include "sim/model/PrinterModel.h"

namespace tessel::sim {

PrinterModel::PrinterModel() = default;

PrinterModel::PrinterModel(Identity identity) : m_identity(std::move(identity))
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
    if (!m_identity.deviceId.empty())
        return m_identity.deviceId;
    return "MFG:" + m_identity.manufacturer + ";CMD:PJL,PCL,POSTSCRIPT;MDL:" + m_identity.model +
           ";CLS:PRINTER;DES:" + m_identity.model + ";SN:" + m_identity.serialNumber +
           ";FWVER:" + m_identity.firmwareVersion + ";";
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
    if (!m_asleep || m_waking)
        return;
    m_waking = true;
    m_queriesLeft = m_wakeQueries;
    if (m_queriesLeft == 0)
        m_asleep = m_waking = false;
}

bool PrinterModel::AnswerPowerSave()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_waking && --m_queriesLeft < 0)
        m_asleep = m_waking = false;
    return m_asleep;
}

}  // namespace tessel::sim
