/*
 * Holds the fixed wide texts that go with the engine's status codes, and picks the text that the
 * job's initialisation reports for its outcome. InitStatusText maps only the codes that
 * initialisation can end in. The transfer, polling and completion texts are used by name where
 * those stages set their codes, so InitStatusText returns null for them.
 */
#include "engine/core/EngineStatus.h"

namespace StatusText {
// The USB and network wrong-model texts differ only in a trailing blank, and InitStatusText
// chooses between them by transport.
const wchar_t WrongModelUsb[] =
    L"Invalid Model, The firmware you want to download is not compatible with the connected device. ";
const wchar_t WrongModelNetwork[] =
    L"Invalid Model, The firmware you want to download is not compatible with the connected device.";
const wchar_t UnknownFirmware[] = L"Device has Unknown firmware";
const wchar_t BadInputFile[] = L"Invalid XML file";
const wchar_t LatestFirmware[] = L"Device has Latest firmware";
const wchar_t UpdateNeeded[] = L"Device has Old version of firmware,Please update to latest";
const wchar_t SameFirmware[] = L"Device has Same version of firmware";
const wchar_t NotResponding[] =
    L"Device is not responding. Please check the connection of the device and the computer.";
// This differs from NotResponding only by its leading blank, so the two texts of code 9 stay
// distinct.
const wchar_t NotRespondingLater[] =
    L" Device is not responding. Please check the connection of the device and the computer.";
const wchar_t Timeout[] = L"Update process cancelled for unknown reason. Timeout expired.";
const wchar_t BadRomFile[] = L"Invalid ROM File";
const wchar_t RomFileRefused[] = L"The firmware file is not compatible to selected device.";
const wchar_t Downloading[] = L"Downloading in progress....Please Wait";
const wchar_t Downloaded[] = L"Download completed...Updating in printer.";
const wchar_t Validating[] = L"Validating firmware update....";
const wchar_t Succeeded[] = L"Firmware update is successfully completed";
const wchar_t FailedPolling[] = L" FWupgarde failed";
const wchar_t FailedPollingAfterPhase[] = L"Firmware update is Failed";
const wchar_t FailedVersionCheck[] = L"Firmware update for your printer is failed";
const wchar_t FlashError[] = L"Error during flash read/write";
const wchar_t RecoveryMode[] = L"Device is in Recovery Mode.Firmware Recovery.";
const wchar_t BadConnectionType[] = L"Given Conn type is wrong.";
const wchar_t NoRomFile[] = L"Given Firmware rom file doesnot exists.";
}  // namespace StatusText

// Returns a pointer to a static array, so the caller may keep it for as long as the program runs.
const wchar_t* InitStatusText(int code, bool usb)
{
    switch (code) {
    case kStatusWrongModel:
        // The usb flag matters only here: code 3 with usb false gives the network text, while code
        // 9 gives the same text either way.
        return usb ? StatusText::WrongModelUsb : StatusText::WrongModelNetwork;
    case kStatusUnknownFirmware:
        return StatusText::UnknownFirmware;
    case kStatusBadInputFile:
        return StatusText::BadInputFile;
    case kStatusLatestFirmware:
        return StatusText::LatestFirmware;
    case kStatusUpdateNeeded:
        return StatusText::UpdateNeeded;
    case kStatusSameFirmware:
        return StatusText::SameFirmware;
    case kStatusNotResponding:
        return StatusText::NotResponding;
    case kStatusBadConnectionType:
        return StatusText::BadConnectionType;
    case kStatusNoRomFile:
        return StatusText::NoRomFile;
    // Codes that initialisation never ends in, such as 10, 12 or 28, give null, and InitialiseJob
    // passes that null on to SetStatus and SetMessage.
    default:
        return nullptr;
    }
}
