// A device-port library that records every call as a line of text and
// answers as the test scripts it, for the port-library port's tests.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "win/error.h"

#define RECORDER_API extern "C" __attribute__((visibility("default")))

namespace {

// All scripted answers and the call log, shared by every exported function. Each entry point takes
// lock before touching any field. Every result starts at 1, so an unscripted call succeeds.
struct Recorder {
    std::mutex lock;
    std::string calls;
    int acquireResult = 1;
    int openResult = 1;
    int closeResult = 1;
    int releaseResult = 1;
    int transferResult = 1;
    int64_t transferCount = -1;  // -1: everything asked for
};

// A function-local static, so the recorder is built on first use by whichever entry point runs
// first.
Recorder& State()
{
    static Recorder recorder;
    return recorder;
}

// Callers must already hold State().lock, because Record itself does not lock.
void Record(const std::string& line)
{
    State().calls += line + "\n";
}

// A zero result sets the last error to ERROR_GEN_FAILURE before returning, so the port under test
// finds a failure code. A nonzero result leaves the last error as it was.
int Answer(int result)
{
    if (!result)
        SetLastError(ERROR_GEN_FAILURE);
    return result;
}

}  // namespace

RECORDER_API const char* RecorderCalls()
{
    // Returns the log gathered since the previous call and empties it, so each test sees only its
    // own calls. The text is kept in a static string, so the pointer stays valid only until the
    // next RecorderCalls.
    static std::string copy;
    std::lock_guard<std::mutex> lock(State().lock);
    copy = State().calls;
    State().calls.clear();
    return copy.c_str();
}

// Results of the next calls of each kind (0 fails with ERROR_GEN_FAILURE);
// transfers report count bytes (-1: all).
RECORDER_API void RecorderScript(int acquire, int open, int close, int release, int transfer, int64_t count)
{
    // The scripted values stay in force for every later call until the next RecorderScript.
    std::lock_guard<std::mutex> lock(State().lock);
    Recorder& r = State();
    r.acquireResult = acquire;
    r.openResult = open;
    r.closeResult = close;
    r.releaseResult = release;
    r.transferResult = transfer;
    r.transferCount = count;
}

RECORDER_API int PortAcquire(unsigned char flags)
{
    std::lock_guard<std::mutex> lock(State().lock);
    Record("PortAcquire " + std::to_string(flags));
    return Answer(State().acquireResult);
}

RECORDER_API int PortRelease(unsigned char flags)
{
    std::lock_guard<std::mutex> lock(State().lock);
    Record("PortRelease " + std::to_string(flags));
    return Answer(State().releaseResult);
}

RECORDER_API int DeviceOpen(int select, int port, uint32_t vendorId, uint32_t productId, const char* model)
{
    std::lock_guard<std::mutex> lock(State().lock);
    Record("DeviceOpen " + std::to_string(select) + " " + std::to_string(port) + " " + std::to_string(vendorId) + " " +
           std::to_string(productId) + " " + (model ? model : "(null)"));
    return Answer(State().openResult);
}

RECORDER_API int DeviceClose(int port)
{
    std::lock_guard<std::mutex> lock(State().lock);
    Record("DeviceClose " + std::to_string(port));
    return Answer(State().closeResult);
}

RECORDER_API int SetDeviceTimeout(uint32_t timeout)
{
    std::lock_guard<std::mutex> lock(State().lock);
    Record("SetDeviceTimeout " + std::to_string(timeout));
    // Always succeeds and ignores the script; only the timeout is logged.
    return 1;
}

RECORDER_API int DeviceWrite(const void*, uint32_t size, uint32_t* written)
{
    std::lock_guard<std::mutex> lock(State().lock);
    // A negative transferCount reports the whole size as written. Otherwise the scripted count is
    // reported as given, even above size: count 10 for a 4-byte write reports 10. written is set
    // even when the scripted result is a failure.
    Record("DeviceWrite " + std::to_string(size));
    *written = State().transferCount < 0 ? size : static_cast<uint32_t>(State().transferCount);
    return Answer(State().transferResult);
}

RECORDER_API int DeviceRead(void* data, uint32_t size, uint32_t* read)
{
    std::lock_guard<std::mutex> lock(State().lock);
    Record("DeviceRead " + std::to_string(size));
    *read = State().transferCount < 0 ? size : static_cast<uint32_t>(State().transferCount);
    // Fills only the reported bytes, capped at size. With size 8 and count 3, three 'r' bytes are
    // written and the rest stay untouched; with count 20, all 8 are written.
    std::memset(data, 'r', *read < size ? *read : size);
    return Answer(State().transferResult);
}
