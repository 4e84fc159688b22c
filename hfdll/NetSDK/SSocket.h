#pragma once

#include <cstdint>

#include "hfdll/HFDLLExport.h"
#include "hfdll/NetSDK/SEndpoint.h"
#include "hfdll/NetSDK/SNet.h"
#include "hfdll/NetSDK/SNetRes.h"

namespace HalvernFramework::NetSDK {

// One platform socket handle (-1 while closed) with waits that time out.
// Copying transfers the handle: the source is left closed. Every member that
// needs a handle gives MISUSE on a closed socket; every failing platform call
// is logged and its error translated. Time-outs are in milliseconds.
class HFDLL_API SSocket {
public:
    SSocket();
    SSocket(SSocket& other);
    SSocket& operator=(SSocket& other);
    virtual ~SSocket();

    SNetRes::E open(SNet::Family family);
    bool isOpened() const;
    unsigned handle() const { return m_handle; }
    void close();
    // Closes the current handle, then adopts the given one.
    void attach(unsigned handle);
    // The handle, which the socket no longer closes.
    unsigned detach();

    SNetRes::E getLocalEndpoint(SEndpoint& endpoint) const;
    SNetRes::E getRemoteEndpoint(SEndpoint& endpoint) const;

    SNetRes::E setReuseAddress(bool reuse);
    SNetRes::E getReuseAddress(bool& reuse) const;
    // Nothing to do on this platform: SUCCESS, and reuse reads as false.
    SNetRes::E setReusePort(bool reuse);
    SNetRes::E getReusePort(bool& reuse) const;

    // A Winsock error number to a result.
    static SNetRes::E TranslateError(int error);

protected:
    // Creates the handle of the subclass's kind.
    virtual SNetRes::E doOpen(SNet::Family family) = 0;

    // On success replaces any previous handle; on failure keeps it.
    SNetRes::E createSocket(SNet::Family family, int type, int protocol);
    // Blocking connect; opens on demand. A failure closes the socket.
    SNetRes::E connectSocket(const SEndpoint& endpoint);
    // Opens on demand; a failure closes only a socket opened here.
    SNetRes::E bindSocket(const SEndpoint& endpoint, bool reuseAddress);

    SNetRes::E canSend(uint32_t timeout) const;
    SNetRes::E canReceive(uint32_t timeout) const;
    SNetRes::E sendData(const void* data, uint32_t size, uint32_t timeout, uint32_t& sent);
    // A peer that closed gives SUCCESS with 0 bytes.
    SNetRes::E receiveData(void* data, uint32_t size, uint32_t timeout, uint32_t& received);

    SNetRes::E setBlocking(bool blocking);
    SNetRes::E setSockOpt(int level, int option, int value);
    SNetRes::E getSockOpt(int level, int option, int& value) const;
    // The pending error, as a Winsock number.
    SNetRes::E getSockError(int& error) const;

    // Logs a failed platform call (text with one %d for the error) and
    // returns the translation of the error.
    static SNetRes::E ReportError(const wchar_t* text, int error);

private:
    enum Direction { SEND, RECEIVE };
    SNetRes::E waitFor(Direction direction, uint32_t timeout) const;

    SNetRes::E setSockOptRaw(int level, int option, const void* value, int length);
    SNetRes::E getSockOptRaw(int level, int option, void* value, int& length) const;
    SNetRes::E ioControl(int command, int& argument);

    unsigned m_handle;
};

}  // namespace HalvernFramework::NetSDK
