// The frames between a BusServer and the processes that use its devices.
// A frame is a 32-bit little-endian body length and the body: a type byte
// and the fields in little-endian order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace tessel::platform::usb::wire {

enum Type : BYTE {
    kRootHub = 1,   // server: node, ports
    kHub = 2,       // server: node, parent, port, ports, descriptors
    kPlug = 3,      // server: node, hub, port, descriptors, serial
    kUnplug = 4,    // server: node
    kReady = 5,     // server: the tree as it was at connection has been sent
    kComplete = 6,  // server: transfer id, error, count, data
    kSubmit = 16,   // client: transfer id, node, type, endpoint, setup, in length, data
    kCancel = 17,   // client: transfer id
};

class Writer {
public:
    explicit Writer(Type type) { body_.push_back(type); }
    Writer& U8(BYTE v);
    Writer& U16(WORD v);
    Writer& U32(DWORD v);
    Writer& U64(uint64_t v);
    Writer& Bytes(const std::vector<BYTE>& v);
    Writer& Text(const std::wstring& v);  // UTF-16 units
    // The whole frame, length first.
    std::vector<BYTE> Frame() const;

private:
    std::vector<BYTE> body_;
};

class Reader {
public:
    explicit Reader(const std::vector<BYTE>& body) : body_(body) {}
    BYTE U8();
    WORD U16();
    DWORD U32();
    uint64_t U64();
    std::vector<BYTE> Bytes();
    std::wstring Text();
    bool Ok() const { return ok_; }

private:
    bool Need(size_t n);
    const std::vector<BYTE>& body_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Whole-frame socket I/O; false when the peer has gone.
bool SendFrame(int fd, const std::vector<BYTE>& frame);
bool ReceiveFrame(int fd, std::vector<BYTE>& body);

}  // namespace tessel::platform::usb::wire
