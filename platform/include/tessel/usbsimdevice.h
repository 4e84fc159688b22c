// A simulated USB device: descriptors, string descriptors and the standard
// requests, with room for a subclass to answer class and vendor requests and
// bulk transfers (the printer simulator's USB face is one). Faults can be
// scripted per pipe: the next transfers stall (stay unanswered until the host
// cancels them) or fail with a given Windows error.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tessel/usbbus.h"

namespace tessel::platform::usb {

class PLATFORM_API SimDevice : public UsbFunction {
public:
    struct Interface {
        BYTE number = 0;
        BYTE interfaceClass = 0;
        BYTE subClass = 0;
        BYTE protocol = 0;
        std::vector<BYTE> endpoints;  // addresses of bulk endpoints (bit 7: IN)
    };
    enum class Pipe { Control, BulkOut, BulkIn };

    // A bidirectional printing interface: class 7, subclass 1, protocol 2,
    // bulk OUT 0x01 and bulk IN 0x81 (endpoint numbers follow the interface).
    static Interface PrinterInterface(BYTE number = 0);

    // A new device has one printing interface (PrinterInterface(0)).
    SimDevice();
    ~SimDevice() override;

    // Identity; set before the device is plugged. Empty texts have no string
    // descriptor (index 0).
    void SetIds(WORD vendorId, WORD productId, WORD bcdDevice = 0x0100);
    void SetDeviceClass(BYTE deviceClass, BYTE subClass = 0, BYTE protocol = 0);
    void SetStrings(const std::wstring& manufacturer, const std::wstring& product, const std::wstring& serial);
    void SetInterfaces(std::vector<Interface> interfaces);
    void SetNumConfigurations(BYTE count);

    // The next count transfers on the pipe stall, or fail with error.
    void StallNext(Pipe pipe, int count = 1);
    void FailNext(Pipe pipe, DWORD error, int count = 1);
    void ClearFaults();
    // Transfers the device holds unanswered (stalled or waiting for data).
    size_t PendingCount() const;

    std::vector<BYTE> DeviceDescriptor() override;
    std::vector<BYTE> ConfigurationDescriptor() override;
    void Submit(const std::shared_ptr<Transfer>& transfer) override;
    void Cancel(const std::shared_ptr<Transfer>& transfer) override;
    void Detached() override;

protected:
    // Class and vendor requests; the default stalls the request (ERROR_GEN_FAILURE).
    virtual void HandleControl(const std::shared_ptr<Transfer>& transfer);
    // The default takes every byte.
    virtual void HandleBulkOut(const std::shared_ptr<Transfer>& transfer);
    // The default keeps the read waiting (Hold).
    virtual void HandleBulkIn(const std::shared_ptr<Transfer>& transfer);
    // A held transfer is given up by the host; the default answers
    // ERROR_OPERATION_ABORTED.
    virtual void HandleCancel(const std::shared_ptr<Transfer>& transfer);

    // Keeps a transfer unanswered until Take or a cancel.
    void Hold(const std::shared_ptr<Transfer>& transfer);
    // The oldest held transfer of the type (or null), no longer held.
    std::shared_ptr<Transfer> Take(TransferType type);

    // Guards the device's state; never held while a transfer is completed.
    mutable std::recursive_mutex lock_;

private:
    struct Fault {
        bool stall;
        DWORD error;
    };
    void StandardRequest(const std::shared_ptr<Transfer>& transfer);
    std::vector<BYTE> StringDescriptor(BYTE index) const;

    WORD vendorId_ = 0;
    WORD productId_ = 0;
    WORD bcdDevice_ = 0x0100;
    BYTE class_ = 0;
    BYTE subClass_ = 0;
    BYTE protocol_ = 0;
    BYTE numConfigurations_ = 1;
    std::map<BYTE, std::wstring> strings_;
    BYTE iManufacturer_ = 0;
    BYTE iProduct_ = 0;
    BYTE iSerial_ = 0;
    std::vector<Interface> interfaces_;
    std::map<Pipe, std::deque<Fault>> faults_;
    std::deque<std::shared_ptr<Transfer>> held_;
};

}  // namespace tessel::platform::usb
