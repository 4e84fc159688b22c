// One simulated printer: its identity and state. The faces through which the
// printer is reached (USB here; the network faces beside it) read the model,
// so a change made by a test shows on every face at once.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tessel::sim {

class PrinterUpdate;
struct UpdateSettings;

class PrinterModel {
public:
    struct Identity {
        std::string manufacturer = "Halvern";
        std::string model = "Halvern LX-4200";
        std::string serialNumber = "HLX4200000001";
        std::string firmwareVersion = "1.00";
        std::string macAddress = "02:00:00:00:00:01";
        std::string location;
        // The IEEE-1284 device ID; empty: one made from the fields above
        // and the markers.
        std::string deviceId;
        // The maker's extended device ID; served over SNMP when not empty.
        std::string extendedDeviceId;
        // Fields added to the made device ID ("PIC;BDN;"): they tell the
        // host how the printer reports its firmware update.
        std::string deviceIdMarkers;
        uint16_t usbVendorId = 0x3A5C;
        uint16_t usbProductId = 0x0042;
    };

    PrinterModel();
    explicit PrinterModel(Identity identity);

    Identity GetIdentity() const;
    void SetIdentity(const Identity& identity);
    void SetDeviceId(const std::string& deviceId);
    void SetFirmwareVersion(const std::string& version);

    // The IEEE-1284 device ID text as the printer reports it; in recovery
    // mode it carries "STATUS:RECOVERY;".
    std::string DeviceId() const;
    void SetRecovery(bool recovery);
    bool InRecovery() const;

    // Milliseconds since the printer started (or last restarted).
    unsigned long long UpTimeMs() const;
    void Restarted();
    // The printer has been on for that long already (until it restarts).
    void SetUpTime(unsigned long long ms);

    // The firmware update (PrinterUpdate.h); none until enabled.
    std::shared_ptr<PrinterUpdate> EnableUpdates(const UpdateSettings& settings);
    std::shared_ptr<PrinterUpdate> Update() const;

    // The printer's status byte as the maker's SNMP object reports it: bit 0
    // ready, bit 1 a warning, bit 2 an error.
    void SetStatusByte(uint8_t status);
    uint8_t StatusByte() const;

    // Micro power save. A sleeping printer answers over USB only its
    // power-save request and the wake-up request; over the network it keeps
    // answering (its network interface stays up). After the wake-up request
    // it reports that it sleeps for `wakeQueries` more power-save requests,
    // then it is awake.
    void SetPowerSave(bool asleep, int wakeQueries = 2);
    bool InPowerSave() const;
    void BeginWakeUp();
    // The answer to one power-save request: true while the printer sleeps.
    bool AnswerPowerSave();

private:
    mutable std::mutex m_lock;
    Identity m_identity;
    uint8_t m_statusByte = 0x01;
    bool m_recovery = false;
    unsigned long long m_bootTick;
    unsigned long long m_upBeforeBoot = 0;  // SetUpTime's head start
    std::shared_ptr<PrinterUpdate> m_update;
    bool m_asleep = false;
    bool m_waking = false;
    int m_wakeQueries = 2;
    int m_queriesLeft = 0;
};

}  // namespace tessel::sim
