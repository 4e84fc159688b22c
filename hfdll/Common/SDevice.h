#pragma once

#include <cstdint>

#include "hfdll/Common/ISDeviceCallback.h"
#include "hfdll/Common/ISDeviceInfo.h"
#include "hfdll/Common/SByteRange.h"
#include "hfdll/Common/SDeviceRes.h"
#include "hfdll/Common/SStaticBuffer.h"
#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::Inner {
struct SDeviceImpl;
}

namespace HalvernFramework::Common {

// The one way to exchange bytes with a printer: opens any description, cuts
// transfers into portions with their own port time-outs under one whole
// time-out, retries portions that time out (when the caller allows it),
// pauses, reports progress to a call-back that may cancel, and drops a port
// whose connection is corrupted (the device then stays broken until close).
// Time-outs and pauses are in milliseconds; the timing values come from the
// description at open and return to their defaults when the port is dropped.
class HFDLL_API SDevice {
public:
    SDevice();
    ~SDevice();

    SDevice(const SDevice&) = delete;
    SDevice& operator=(const SDevice&) = delete;

    SDeviceRes::E open(const ISDeviceInfo& info);
    // True when there was nothing to close.
    bool close();
    // True while broken.
    bool isOpened() const;
    bool resetReadBuffer();

    bool setWriteCommandTimeout(uint32_t value);
    bool setReadCommandTimeout(uint32_t value);
    bool setBetweenWriteAndReadTimeout(uint32_t value);
    bool setBetweenWriteAndReadPause(uint32_t value);
    bool setWholeTimeout(uint32_t value);
    bool setErrorRetryTimeout(uint32_t value);
    bool setErrorRetryPause(uint32_t value);
    bool setErrorRetryCount(uint32_t value);
    // 0 is refused (false, the value kept): a transfer could make no progress.
    bool setDataPortionSize(uint32_t value);

    bool getWriteCommandTimeout(uint32_t& value) const;
    bool getReadCommandTimeout(uint32_t& value) const;
    bool getBetweenWriteAndReadTimeout(uint32_t& value) const;
    bool getBetweenWriteAndReadPause(uint32_t& value) const;
    bool getWholeTimeout(uint32_t& value) const;
    bool getErrorRetryTimeout(uint32_t& value) const;
    bool getErrorRetryPause(uint32_t& value) const;
    bool getErrorRetryCount(uint32_t& value) const;
    bool getDataPortionSize(uint32_t& value) const;

    // Returns the previous call-back; null removes it. Not owned.
    ISDeviceCallback* setCallback(ISDeviceCallback* callback);
    ISDeviceCallback* getCallback() const;

    bool getLocalIpAddress(Inner::THFString<wchar_t>& address) const;
    bool getLocalIpAddress(SStaticBuffer<unsigned char, 4, 0>& address) const;
    bool getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>& address) const;

    SDeviceRes::E write(const void* data, uint32_t size, uint32_t& written, bool withRetries);
    // The ranges in order, as one write.
    SDeviceRes::E writeGather(const SConstByteRange* ranges, uint32_t count, uint32_t& written, bool withRetries);
    // Reads until size bytes have arrived.
    SDeviceRes::E read(void* data, uint32_t size, uint32_t& read, bool withRetries);
    // Stops after the first successful port read.
    SDeviceRes::E readOnce(void* data, uint32_t size, uint32_t& read, bool withRetries);
    SDeviceRes::E execute(const void* writeData, void* readData, uint32_t writeSize, uint32_t readSize, uint32_t& read,
                          bool withRetries);
    // Gather write, the pause between write and read, then the read, all
    // under one whole time-out.
    SDeviceRes::E executeGather(const SConstByteRange* ranges, void* readData, uint32_t count, uint32_t readSize,
                                uint32_t& read, bool withRetries);
    // One USB control request with the caller's port time-out, retried like a portion.
    SDeviceRes::E requestOnEndPointZero(unsigned char requestType, unsigned char request, unsigned short value,
                                        unsigned short index, void* data, unsigned short length, uint32_t& transferred,
                                        uint32_t timeout, bool withRetries);

private:
    Inner::SDeviceImpl* m_impl;
};

}  // namespace HalvernFramework::Common
