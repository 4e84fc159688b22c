#include <algorithm>
#include <cstring>

#include "engine/core/EngineStatus.h"
#include "engine/core/FirmwareTransfer.h"
#include "hfdll/Common/SDevice.h"
#include "win/clock.h"
#include "win/debug.h"
#include "win/file.h"

using HalvernFramework::Common::ISDeviceCallback;
using HalvernFramework::Common::SDevice;
using HalvernFramework::Common::SDevicePortRes;
using HalvernFramework::Common::SDeviceRes;

namespace {

// Ends a device operation before its next port call once the job is asked
// to stop, so that a stop waits for one port call at most.
class StopCallback : public ISDeviceCallback {
public:
    explicit StopCallback(const UpgradeJob& job) : m_job(job) {}
    bool operator()(SDevicePortRes::E, uint32_t, uint32_t, uint32_t, uint32_t) override
    {
        return !m_job.stopRequested.load();
    }

private:
    const UpgradeJob& m_job;
};

constexpr DWORD kChunkBytes = 4096;
constexpr int64_t kTimeLimitSeconds = 20 * 60;
// A chunk is written at most this often; after a short write the printer
// gets a second before the rest.
constexpr int kWriteAttempts = 4;
constexpr DWORD kShortWritePause = 1000;

void Fail(UpgradeJob& job, int status, const wchar_t* message, const wchar_t* trace)
{
    job.SetStatus(status, message);
    OutputDebugStringW(trace);
}

void NotResponding(UpgradeJob& job)
{
    Fail(job, kStatusNotResponding, StatusText::NotRespondingLater,
         L"TesselDLL:FWUpgradeProcessThread:: Device is not responding. Please check the connection of the device "
         L"and the computer. returning false \n");
}

// Writes the whole chunk; a write that stops part-way goes on from the first
// byte that was not written.
bool WriteChunk(SDevice& device, const UpgradeJob& job, const BYTE* chunk, uint32_t length)
{
    uint32_t total = 0;
    for (int attempt = 0; attempt < kWriteAttempts && total < length; ++attempt) {
        uint32_t written = 0;
        const SDeviceRes::E result = device.write(chunk + total, length - total, written, true);
        total += std::min(written, length - total);
        if (total < length && result == SDeviceRes::SUCCESS && !WorkerPause(job, kShortWritePause))
            return false;
    }
    return total == length;
}

}  // namespace

void BuildUpgradePjl(BYTE command[kUpgradePjlBytes])
{
    static const char kExit[] = "\x1B%-12345X";
    static const char kLine[] = "@PJL DEFAULT SWUPGRADE=ON\r\n";
    std::memcpy(command, kExit, 9);
    std::memcpy(command + 9, kLine, 27);
    std::memcpy(command + 36, kExit, 9);
}

bool WorkerPause(const UpgradeJob& job, DWORD milliseconds)
{
    return job.Pause(milliseconds);
}

bool SendFirmwareOverUsb(UpgradeJob& job, int deviceTimeout, const BYTE* pjl, const std::vector<BYTE>& frame)
{
    HANDLE file = CreateFileW(job.romPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size{};
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size) || size.QuadPart <= 0 ||
        size.QuadPart >= (1LL << 32)) {
        // A file that is missing, empty or too large for the transfer's counters.
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        Fail(job, kStatusBadRomFile, StatusText::BadRomFile,
             L"TesselDLL:FWUpgradeProcessThread:: Invalid ROM File returning false");
        return false;
    }
    const uint32_t fileSize = static_cast<uint32_t>(size.QuadPart);

    StopCallback stopCallback(job);  // outlives the device
    SDevice device;
    if (device.open(job.usbDeviceInfo) != SDeviceRes::SUCCESS) {
        CloseHandle(file);
        NotResponding(job);
        return false;
    }
    device.setCallback(&stopCallback);
    const uint32_t timeout = static_cast<uint32_t>(deviceTimeout) * 1000;
    device.setWholeTimeout(timeout);
    device.setWriteCommandTimeout(timeout);
    device.setReadCommandTimeout(timeout);
    device.setErrorRetryCount(0);
    device.setBetweenWriteAndReadTimeout(timeout);

    std::vector<BYTE> chunk(kChunkBytes, 0);
    uint32_t sent = 0;
    const int64_t started = _time64(nullptr);
    bool first = true;
    for (;;) {
        job.SetStatus(kStatusDownloading, StatusText::Downloading);
        if (sent >= fileSize)
            break;
        if (job.stopRequested.load()) {
            CloseHandle(file);
            return false;
        }
        // The first chunk carries the frame (when there is one) and the PJL command ahead of the file.
        uint32_t head = 0;
        if (first) {
            std::copy(frame.begin(), frame.end(), chunk.begin());
            head = static_cast<uint32_t>(frame.size());
            std::memcpy(chunk.data() + head, pjl, kUpgradePjlBytes);
            head += kUpgradePjlBytes;
        }
        DWORD read = 0;
        if (!ReadFile(file, chunk.data() + head, kChunkBytes - head, &read, nullptr) || read == 0) {
            // The file ended before its size: it changed under the transfer.
            CloseHandle(file);
            Fail(job, kStatusBadRomFile, StatusText::BadRomFile,
                 L"TesselDLL:FWUpgradeProcessThread:: Invalid ROM File returning false");
            return false;
        }
        if (!WriteChunk(device, job, chunk.data(), head + read)) {
            CloseHandle(file);
            if (!job.stopRequested.load())
                NotResponding(job);
            return false;
        }
        first = false;
        sent += read;
        const int percent = static_cast<int>(sent * 100.0 / fileSize);
        job.subProgress.store(static_cast<float>(percent));
        if (percent % 5 == 0) {
            job.mainProgress.store(static_cast<float>(percent / 5));
            CString line;
            line.Format(L"TesselDLL:FWUpgradeProcessThread:: Downloading %d %% returning false \n", percent / 5);
            OutputDebugStringW(line);
        }
        if (_time64(nullptr) - started > kTimeLimitSeconds) {
            CloseHandle(file);
            job.SetStatus(kStatusTimeout, StatusText::Timeout);
            return false;
        }
    }
    job.SetStatus(kStatusDownloaded, StatusText::Downloaded);
    device.close();
    CloseHandle(file);
    return WorkerPause(job, 1000);
}
