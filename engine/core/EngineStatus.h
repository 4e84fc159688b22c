// The engine's status codes: the state of one firmware update job, as the
// job keeps it and the exports report it, and the texts that go with them.
#pragma once

enum EngineStatus : int {
    kStatusWrongModel = 3,          // the firmware does not belong to the printer's model
    kStatusUnknownFirmware = 4,     // the printer's version cannot be compared
    kStatusBadInputFile = 5,        // the engine input file cannot be loaded
    kStatusLatestFirmware = 6,      // the printer's firmware is newer: no update
    kStatusUpdateNeeded = 7,        // the printer's firmware is older (or the same, when allowed)
    kStatusSameFirmware = 8,        // the printer has the package's version: no update
    kStatusNotResponding = 9,       // the printer cannot be reached or does not answer
    kStatusTimeout = 10,            // a time limit ran out
    kStatusBadRomFile = 12,         // the firmware file cannot be used
    kStatusDownloading = 14,        // the firmware file is being sent
    kStatusDownloaded = 15,         // sent; the printer installs it
    kStatusInstalling = 16,         // the printer is installing
    kStatusValidating = 17,         // the installed version is being checked
    kStatusSucceeded = 18,          // the update completed successfully
    kStatusUnderWay = 19,           // the update is under way
    kStatusFailed = 20,             // the update failed
    kStatusFlashError = 22,         // the printer reports an error writing its flash memory
    kStatusRecoveryMode = 23,       // the printer reports that it is in recovery mode
    kStatusBadConnectionType = 24,  // the input file's connection type is neither USB nor NW
    kStatusNoRomFile = 25,          // the firmware file does not exist
    kStatusNew = 28,                // a new job: nothing decided yet
};

// The texts the engine sets with its codes. Where a code has several, the
// name says where each one is set.
namespace StatusText {
extern const wchar_t WrongModelUsb[];
extern const wchar_t WrongModelNetwork[];
extern const wchar_t UnknownFirmware[];
extern const wchar_t BadInputFile[];
extern const wchar_t LatestFirmware[];
extern const wchar_t UpdateNeeded[];
extern const wchar_t SameFirmware[];
extern const wchar_t NotResponding[];       // set by the job's initialisation
extern const wchar_t NotRespondingLater[];  // set by the transfers and the polling
extern const wchar_t Timeout[];             // also the last download acknowledgement's 9
extern const wchar_t BadRomFile[];          // the file cannot be opened
extern const wchar_t RomFileRefused[];      // the printer refuses the file
extern const wchar_t Downloading[];
extern const wchar_t Downloaded[];  // 15, 16 and the acknowledgement's 19
extern const wchar_t Validating[];
extern const wchar_t Succeeded[];
extern const wchar_t FailedPolling[];
extern const wchar_t FailedPollingAfterPhase[];
extern const wchar_t FailedVersionCheck[];
extern const wchar_t FlashError[];
extern const wchar_t RecoveryMode[];
extern const wchar_t BadConnectionType[];
extern const wchar_t NoRomFile[];
}  // namespace StatusText

// The text the job's initialisation sets with a code (the network text for
// a wrong model when !usb); null for a code the initialisation does not set.
const wchar_t* InitStatusText(int code, bool usb = true);