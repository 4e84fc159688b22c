// One printer's firmware update: what the engine input file asked for, what
// the printer showed at initialisation, and the job's progress.
//
// The exports read a job while its worker writes it: the status and both
// progress values are atomic, and the message is read and written under
// the job's lock. Every other field is written before the worker starts and
// then belongs to the worker.
#pragma once

#include <atomic>
#include <mutex>

#include "engine/core/EngineStatus.h"
#include "hfdll/Common/USB/SUSBDeviceInfo.h"
#include "win/cstring.h"
#include "win/types.h"

class UpgradeJob {
public:
    UpgradeJob();
    ~UpgradeJob();
    UpgradeJob(const UpgradeJob&) = delete;
    UpgradeJob& operator=(const UpgradeJob&) = delete;

    // Asks the worker to end: stopRequested is set and every Pause ends.
    void RequestStop();
    // Waits the given milliseconds, less when the worker is asked to stop;
    // false once it has been asked.
    bool Pause(DWORD milliseconds) const;
    // The event that is set when the worker is asked to stop.
    HANDLE StopEvent() const { return m_stopEvent; }

    // The hand-off at the table's end of a job whose worker still runs:
    // whichever of the two comes second frees the job, so it is freed once,
    // whoever ends last. The table's end calls LeaveToWorker (true: the
    // worker has not ended and will free the job); the worker's thread calls
    // WorkerEnded once its routine has returned (true: the table has left
    // the job to it). The table rearms it before it starts a worker.
    bool LeaveToWorker() { return !m_handOff.exchange(true); }
    bool WorkerEnded() { return m_handOff.exchange(true); }
    void ArmHandOff() { m_handOff.store(false); }

    // The status and its text, set together.
    void SetStatus(int code, const wchar_t* text);
    void SetMessage(const wchar_t* text);
    CString Message() const;

    CString text1;
    CString text2;
    int deviceState = 0;  // 2 when the printer reports recovery mode
    // The engine input file's texts; ConnectionPort is the job's key.
    CString VendorID;
    CString ConnectionType;
    CString ConnectionPort;
    CString Username;
    CString Password;  // a network job's decoded password
    CString ModelID;
    CString ModelName;
    CString ModelCode;
    CString NewFWVersion;
    CString FWFilePath;
    CString deviceIdText;     // USB: the IEEE-1284 device ID; network: the model read by SNMP
    CString deviceFWVersion;  // the printer's version at initialisation
    CString snmpCommunity;
    CString usbDevicePath;
    int FWUpdateTime = 0;                // minutes
    int Timeout = 20;                    // minutes
    std::atomic<float> mainProgress{0};  // percent
    std::atomic<float> subProgress{0};   // percent of the current phase
    // The worker thread; the job table starts it and closes it. The worker
    // itself never reads it.
    HANDLE threadHandle = nullptr;
    CString upTimeText;  // network: the printer's up-time at initialisation
    int notFMVFlag = 0;
    int picFlag = 0;
    int bdnFlag = 0;
    int transportKind = 0;  // 0 USB, 1 network
    CString romPath;        // the firmware file in use
    std::atomic<int> status{kStatusNew};
    // Whether the last version comparison after the download found the
    // printer updated; the worker's alone.
    bool versionVerdict = false;

private:
    mutable std::mutex m_messageLock;
    CString m_message;
    HANDLE m_stopEvent = nullptr;  // manual reset
    std::atomic<bool> m_handOff{false};

public:
    HalvernFramework::Common::USB::SUSBDeviceInfo usbDeviceInfo;
    // Set by RequestStop (when the library unloads): a worker ends as soon as it can.
    std::atomic<bool> stopRequested{false};
};
