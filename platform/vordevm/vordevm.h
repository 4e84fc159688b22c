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
// A printer is named by a text that is its port name (such as USB001,
// compared without case), a prefix of its model name, or an IEEE-1284
// device ID whose model field is its model (null or empty names any printer).
// Whether a printer of that name is there. The other arguments are accepted
// and not needed.
typedef int (*DeviceCheckFunc)(const char* name, int, int, int);
// Opens the first printer of these ids (0 matches any) and that name on the
// printer port (port 4, or 0 for the same). Without PortAcquire the open
// itself holds the port until DeviceClose.
typedef int (*DeviceOpenFunc)(int select, int port, uint32_t vendorId, uint32_t productId, const char* name);
typedef int (*DeviceCloseFunc)(int port);
typedef int (*DeviceWriteFunc)(const void* data, uint32_t size, uint32_t* written);
typedef int (*DeviceReadFunc)(void* data, uint32_t size, uint32_t* read);
// The time-out of the following reads and writes (0: the library's default).
typedef int (*SetDeviceTimeoutFunc)(uint32_t timeout);
// A printing-class I/O control on the open printer.
typedef int (*GetDeviceIoControlFunc)(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                                      uint32_t* returned);
}
