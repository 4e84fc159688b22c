// The USB face of a simulated printer: a printing-class device whose
// descriptors come from the model. It answers GET_DEVICE_ID with the model's
// IEEE-1284 ID behind its two-byte big-endian length, GET_PORT_STATUS with a
// settable status byte, vendor requests from a table that tests fill, keeps
// the first bulk OUT bytes (as many as a test asks for) and answers bulk IN
// reads from a queue (a read waits while the queue is empty). Stalls and
// errors are scripted through SimDevice. When the model has a firmware update
// (PrinterUpdate.h), the face answers its status request 0x33 (any value) and
// the version request 0x56 (unless the table has an answer), hands the bulk
// OUT stream to the update, and stalls everything while the printer is
// silent. The
// maker's power-save requests follow the model's power-save state (vendor
// request 0x50: one byte, bit 0 while asleep; vendor command 0x57: wake up);
// a sleeping printer stalls every other request and transfer.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "sim/model/PrinterModel.h"
#include "sim/model/PrinterUpdate.h"
#include "tessel/usbsimdevice.h"

namespace tessel::sim {

class PrinterUsbFace : public tessel::platform::usb::SimDevice {
public:
    struct Options {
        // A composite device: a vendor-specific interface 0 before the
        // printing interface 1.
        bool composite = false;
        // No printing interface at all (a device the printer search must skip).
        bool printingInterface = true;
        // A multifunction printer: a still-image interface (class 6) after
        // the printing interface.
        bool stillImage = false;
    };
    struct VendorCommand {
        BYTE request;
        WORD value;
        WORD index;
        std::vector<BYTE> data;
    };

    explicit PrinterUsbFace(std::shared_ptr<PrinterModel> model);
    PrinterUsbFace(std::shared_ptr<PrinterModel> model, Options options);

    const std::shared_ptr<PrinterModel>& Model() const { return m_model; }

    // The GET_DEVICE_ID answer: length prefix (two bytes included) and the ID.
    std::vector<BYTE> DeviceIdAnswer() const;

    void SetPortStatus(BYTE status);
    BYTE PortStatus() const;

    // Device-to-host vendor request (request, value, index) and its answer.
    void SetVendorAnswer(BYTE request, WORD value, WORD index, std::vector<BYTE> answer);
    void ClearVendorAnswers();
    // Host-to-device vendor requests received, in order.
    std::vector<VendorCommand> VendorCommands() const;

    // Bulk OUT: the bytes received and the size of each transfer, up to the
    // limit (1 MB unless a test sets another; 0 keeps nothing). Beyond it
    // bytes are counted only.
    std::vector<BYTE> Received() const;
    std::vector<DWORD> ReceivedPieces() const;
    uint64_t ReceivedCount() const;
    void SetReceiveLimit(size_t bytes);
    void ClearReceived();

    // Bulk IN: each queued answer serves one read (cut to the read's size).
    void QueueAnswer(std::vector<BYTE> answer);
    // The next read that the host cancels while it waits gets this answer
    // instead (the answer crossed the cancellation).
    void AnswerOnCancel(std::vector<BYTE> answer);

protected:
    void HandleControl(const std::shared_ptr<tessel::platform::usb::Transfer>& transfer) override;
    void HandleBulkOut(const std::shared_ptr<tessel::platform::usb::Transfer>& transfer) override;
    void HandleBulkIn(const std::shared_ptr<tessel::platform::usb::Transfer>& transfer) override;
    void HandleCancel(const std::shared_ptr<tessel::platform::usb::Transfer>& transfer) override;

private:
    std::shared_ptr<PrinterModel> m_model;
    BYTE m_printerInterface = 0;
    BYTE m_portStatus = 0x18;  // selected, no error, paper present
    std::map<std::tuple<BYTE, WORD, WORD>, std::vector<BYTE>> m_vendorAnswers;
    std::vector<VendorCommand> m_vendorCommands;
    std::vector<BYTE> m_received;
    std::vector<DWORD> m_pieces;
    uint64_t m_receivedCount = 0;
    size_t m_receiveLimit = 1u << 20;
    std::mutex m_streamLock;
    std::unique_ptr<UpdateStream> m_updateStream;
    std::deque<std::vector<BYTE>> m_answers;
    bool m_answerOnCancelSet = false;
    std::vector<BYTE> m_answerOnCancel;
};

}  // namespace tessel::sim
