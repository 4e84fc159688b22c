/*
 * Frames messages for a socket link. Writer appends little-endian integers and length-prefixed
 * byte strings and texts to a body, and Frame puts the body's 4-byte little-endian size in front
 * of it. Reader decodes the same layout, in the order it was written, and turns any short read
 * into a lasting failure, so every later read returns 0 or empty. SendFrame and ReceiveFrame move
 * whole frames over a stream socket, retrying partial transfers and interrupted calls.
 */
#include "usb/wire.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace tessel::platform::usb::wire {

namespace {
// A frame above this is a broken peer, not a transfer (the largest is a 64 KB
// control answer or a bulk transfer the layer cut to size).
constexpr DWORD kMaxFrame = 16u << 20;
}  // namespace

Writer& Writer::U8(BYTE v)
{
    body_.push_back(v);
    return *this;
}

Writer& Writer::U16(WORD v)
{
    // Low byte first; U32 and U64 build on U16 and U32 the same way, so the DWORD 0x01020304 goes
    // out as 04 03 02 01.
    return U8(static_cast<BYTE>(v & 0xFF)).U8(static_cast<BYTE>(v >> 8));
}

Writer& Writer::U32(DWORD v)
{
    return U16(static_cast<WORD>(v & 0xFFFF)).U16(static_cast<WORD>(v >> 16));
}

Writer& Writer::U64(uint64_t v)
{
    return U32(static_cast<DWORD>(v & 0xFFFFFFFFu)).U32(static_cast<DWORD>(v >> 32));
}

Writer& Writer::Bytes(const std::vector<BYTE>& v)
{
    // Bytes and Text carry a 32-bit count first; for Text the count is in UTF-16 code units, each
    // written as two bytes.
    U32(static_cast<DWORD>(v.size()));
    body_.insert(body_.end(), v.begin(), v.end());
    return *this;
}

Writer& Writer::Text(const std::wstring& v)
{
    U32(static_cast<DWORD>(v.size()));
    for (wchar_t c : v)
        U16(static_cast<WORD>(c));
    return *this;
}

std::vector<BYTE> Writer::Frame() const
{
    std::vector<BYTE> frame;
    DWORD size = static_cast<DWORD>(body_.size());
    for (int i = 0; i < 4; ++i)
        frame.push_back(static_cast<BYTE>(size >> (8 * i)));
    frame.insert(frame.end(), body_.begin(), body_.end());
    return frame;
}

bool Reader::Need(size_t n)
{
    // Once any read has run short, ok_ stays false and every later read fails, so a caller can
    // check once after decoding a whole message. at_ never passes the body size, so the
    // subtraction cannot wrap.
    if (!ok_ || body_.size() - at_ < n)
        ok_ = false;
    return ok_;
}

BYTE Reader::U8()
{
    return Need(1) ? body_[at_++] : 0;
}

WORD Reader::U16()
{
    // The low byte is read into its own variable so it is consumed first; within a single
    // expression, the order of the two reads would be unspecified.
    WORD lo = U8();
    return static_cast<WORD>(lo | (U8() << 8));
}

DWORD Reader::U32()
{
    DWORD lo = U16();
    return lo | (static_cast<DWORD>(U16()) << 16);
}

uint64_t Reader::U64()
{
    uint64_t lo = U32();
    return lo | (static_cast<uint64_t>(U32()) << 32);
}

std::vector<BYTE> Reader::Bytes()
{
    DWORD size = U32();
    if (!Need(size))
        return {};
    std::vector<BYTE> out(body_.begin() + at_, body_.begin() + at_ + size);
    at_ += size;
    return out;
}

std::wstring Reader::Text()
{
    DWORD size = U32();
    // Checks all 2 * size bytes up front, so a bogus count fails before any character is read.
    if (!Need(static_cast<size_t>(size) * 2))
        return {};
    std::wstring out;
    for (DWORD i = 0; i < size; ++i)
        out += static_cast<wchar_t>(U16());
    return out;
}

bool SendFrame(int fd, const std::vector<BYTE>& frame)
{
    size_t sent = 0;
    while (sent < frame.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. An
        // interrupted call is retried; any other failure, or a zero return, ends with false.
        ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

namespace {
bool ReceiveAll(int fd, BYTE* data, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::recv(fd, data + got, size - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 from recv means the peer closed the connection before the full count
        // arrived.
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

bool ReceiveFrame(int fd, std::vector<BYTE>& body)
{
    BYTE header[4];
    if (!ReceiveAll(fd, header, 4))
        return false;
    DWORD size = header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<DWORD>(header[3]) << 24);
    // An empty frame, or a declared size over kMaxFrame, fails the link before any buffer is
    // allocated.
    if (size == 0 || size > kMaxFrame)
        return false;
    body.resize(size);
    return ReceiveAll(fd, body.data(), size);
}

}  // namespace tessel::platform::usb::wire
