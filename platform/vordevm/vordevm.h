// The device-port library: one printer at a time on the machine's printer
// port. Every function returns non-zero on success; after a failure the
// thread's last error (GetLastError) tells why. Counts and time-outs are
// 32 bits; time-outs are in milliseconds.
#pragma once

#include <cstdint>

extern "C" {

// Takes the printer port for this process (flags: the caller's port flags).
// Fails with ERROR_BUSY while another holder has it.
typedef int (*PortAcquireFunc)(unsigned char flags);
typedef int (*PortReleaseFunc)(unsigned char flags);
// Whether a printer of these ids (0 matches any) and model (null or empty
// matches any; else a prefix of the printer's model name) is there.
typedef int (*DeviceCheckFunc)(int select, int port, uint32_t vendorId, uint32_t productId, const char* model);
// Opens the one printer that matches, on the acquired port.
typedef int (*DeviceOpenFunc)(int select, int port, uint32_t vendorId, uint32_t productId, const char* model);
typedef int (*DeviceCloseFunc)(int port);
typedef int (*DeviceWriteFunc)(const void* data, uint32_t size, uint32_t* written);
typedef int (*DeviceReadFunc)(void* data, uint32_t size, uint32_t* read);
// The time-out of the following reads and writes (0: the library's default).
typedef int (*SetDeviceTimeoutFunc)(uint32_t timeout);
// A printing-class I/O control on the open printer.
typedef int (*GetDeviceIoControlFunc)(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                                      uint32_t* returned);

}
