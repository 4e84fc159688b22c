// The printer's firmware update as the host sees it on every face: the PJL
// command that switches the printer into upgrade mode, the firmware image
// that follows (on USB behind the command, on the network as an upload of
// the web page), checked as it arrives against the image the printer
// expects (its length and SHA-256), then installing, a silent restart and
// the new version. A printer in recovery mode first hands out a challenge
// (USB status request) and wants it back enciphered under the update key in
// a "$PIC" frame ahead of the command.
//
// The update status the printer reports (USB vendor request 0x33 and the
// maker's SNMP object ...53.31.1.9.0):
//   before an update  the device time-out (USB: status 0 in bytes 2-3, the
//                     time-out in bytes 4-5; SNMP: the time-out's digits in
//                     the third byte, units in its high nibble)
//   installing        state 1 and the announced update time in seconds
//   image refused     state 2
//   updated           state 3 (also after the restart)
//   flash error       state 4
//   recovery          state 5
// States are 32-bit big-endian in bytes 0-3, the time in bytes 4-7.
//
// Time runs on the layer's clock (TESSEL_TIME_SCALE in printer-sim, the
// virtual clock in tests); Tick() makes the changes that are due and tells
// the listeners, so a host calls it often.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/types.h"

namespace tessel::sim {

class PrinterModel;

struct UpdateSettings {
    enum class Fault {
        None,
        Silence,         // the printer answers nothing (USB requests stall, SNMP and web silent)
        FlashError,      // installing ends with state 4; no restart, the old version stays
        Recovery,        // after the restart the printer is in recovery mode (state 5)
        EndlessRestart,  // the restart never ends
        WrongVersion,    // the printer comes back with wrongVersion
    };

    // The image the printer takes; without a length any upload is taken as
    // it comes and a USB image never ends.
    uint64_t imageSize = 0;
    std::string imageSha256;  // 32 bytes; empty: not compared
    std::string newVersion;   // the version after a good update
    std::string wrongVersion = "UNKNOWN_V0.00.00.00";
    unsigned deviceTimeout = 30;     // seconds (at most 99 on the SNMP face)
    unsigned announcedSeconds = 60;  // the update time the printer announces
    unsigned installSeconds = 10;
    unsigned restartSeconds = 5;
    bool recoveryMode = false;  // the printer starts in recovery mode
    std::string authKey;        // 16 bytes: AES-128 key of the "$PIC" frame
    Fault fault = Fault::None;

    // Length and SHA-256 of the file; false when it cannot be read.
    bool DescribeImage(const std::string& path);
};

enum class UpdatePhase { Idle, Receiving, Refused, Installing, Restarting, Updated, FlashError, Recovery };

// Parses what one host connection sends (the USB bulk OUT pipe, or one
// connection to the raw port) for the "$PIC" frame, the upgrade command and,
// on USB, the image behind it.
class UpdateStream {
public:
    UpdateStream(std::shared_ptr<class PrinterUpdate> update, bool imageFollows);
    void Feed(const BYTE* data, size_t size);

private:
    enum class State { Scan, FrameHeader, FrameData, Command, Image };
    // Bytes taken while looking for the frame or the upgrade line.
    size_t Scan(const BYTE* data, size_t size);

    std::shared_ptr<PrinterUpdate> m_update;
    bool m_imageFollows;
    State m_state = State::Scan;
    std::string m_window;  // the last bytes seen while scanning
    std::vector<BYTE> m_frame;
    uint32_t m_frameLength = 0;
    size_t m_matched = 0;  // bytes of the closing UEL matched
};

class PrinterUpdate : public std::enable_shared_from_this<PrinterUpdate> {
public:
    // What the printer saw, for tests and printer-sim's report.
    struct Record {
        int upgradeCommands = 0;  // PJL "SWUPGRADE=ON" commands taken
        int framesAccepted = 0;
        int framesRefused = 0;
        uint64_t imageBytes = 0;  // of the last image
        int imagesVerified = 0;
        int imagesRefused = 0;
        int imagesBroken = 0;  // uploads that ended early
        int restarts = 0;
    };

    PrinterUpdate(PrinterModel& model, UpdateSettings settings);

    const UpdateSettings& Settings() const { return m_settings; }
    UpdatePhase Phase() const;
    Record Records() const;
    // The printer answers nothing now (the silence fault, or restarting).
    bool Silent() const;
    // The printer is on its USB port (not while it restarts).
    bool Present() const;

    // Changes that are due by the clock.
    void Tick();
    // Called, outside every lock, when the printer leaves its USB port or comes back.
    void OnPresence(std::function<void(bool present)> listener);
    // A line for each thing the printer did ("upgrade command", "image verified 1024", ...).
    void OnEvent(std::function<void(const std::string&)> listener);

    // Answers of the faces.
    std::vector<BYTE> UsbStatusAnswer(WORD challenge);
    std::string SnmpStatusValue() const;
    std::string VersionReply() const;  // "Main Firmware Version@<version>;"

    // The image as a network upload: false when the printer is not in
    // upgrade mode (the upload is not taken as firmware).
    bool BeginUpload();
    void UploadData(const void* data, size_t size);
    void EndUpload(bool complete);

private:
    friend class UpdateStream;
    // False when the printer does not take the command.
    bool UpgradeCommand();
    void Frame(const std::vector<BYTE>& frame);
    // Image bytes: the count taken (bounded: no more than the image lacks;
    // else all, and too many refuse the image); *complete once nothing more
    // is expected.
    size_t ImageData(const BYTE* data, size_t size, bool bounded, bool* complete);
    void ImageEnd(bool complete);
    std::string StatusBytes(uint32_t state, uint32_t value) const;
    // Queued under the lock, told by Flush outside it.
    void Event(const std::string& text);
    void Flush();
    struct Hasher;

    PrinterModel& m_model;
    const UpdateSettings m_settings;
    mutable std::mutex m_lock;
    UpdatePhase m_phase = UpdatePhase::Idle;
    unsigned long long m_since = 0;
    bool m_authenticated = false;
    std::vector<BYTE> m_challenge;
    std::shared_ptr<Hasher> m_hasher;
    uint64_t m_received = 0;
    bool m_overlong = false;
    Record m_record;
    std::vector<std::function<void(bool)>> m_presence;
    std::vector<std::function<void(const std::string&)>> m_events;
    std::vector<std::string> m_pendingEvents;
    int m_pendingPresence = -1;
};

}  // namespace tessel::sim
