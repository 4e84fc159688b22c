/*
 * Builds the printer's USB descriptors from the model's identity and the options, then serves each
 * control and bulk transfer that the SimDevice base hands to the Handle overrides. Control
 * requests are tried in a fixed order: silence, the power-save pair, sleep, printing-class
 * requests on the printer interface, the vendor-answer table, the update's status and version, and
 * finally recording of host-to-device vendor commands. Bulk OUT bytes are counted, kept up to the
 * limit and streamed into one UpdateStream made on first use, while bulk IN reads take queued
 * answers or wait until QueueAnswer or a cancel ends them. State read by tests sits under lock_,
 * and the update stream sits under its own m_streamLock.
 */
#include "sim/model/PrinterUsbFace.h"

#include <algorithm>

#include "win/error.h"

using tessel::platform::usb::Transfer;
using tessel::platform::usb::TransferType;

namespace tessel::sim {

namespace {
// Requests of the USB printing class: GET_DEVICE_ID, GET_PORT_STATUS and SOFT_RESET.
constexpr BYTE kGetDeviceId = 0;
constexpr BYTE kGetPortStatus = 1;
constexpr BYTE kSoftReset = 2;
// The maker's power-save requests: the state (one byte, bit 0 while the
// printer sleeps) and the wake-up.
constexpr BYTE kPowerSaveRequest = 0x50;
constexpr BYTE kWakeUpRequest = 0x57;
// The maker's update status request and firmware version request.
constexpr BYTE kUpdateStatusRequest = 0x33;
constexpr BYTE kVersionRequest = 0x56;
}  // namespace

// Default options give a single printing interface numbered 0 and no still-image interface.
PrinterUsbFace::PrinterUsbFace(std::shared_ptr<PrinterModel> model) : PrinterUsbFace(std::move(model), Options())
{
}

PrinterUsbFace::PrinterUsbFace(std::shared_ptr<PrinterModel> model, Options options) : m_model(std::move(model))
{
    PrinterModel::Identity id = m_model->GetIdentity();
    SetIds(id.usbVendorId, id.usbProductId, 0x0100);
    // Each byte is widened to one wchar_t on its own with no UTF-8 decoding, so only ASCII text
    // comes out as written.
    auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    SetStrings(wide(id.manufacturer), wide(id.model), wide(id.serialNumber));
    std::vector<Interface> interfaces;
    // The vendor interface takes number 0, which moves the printing interface to 1; HandleControl
    // matches class requests against m_printerInterface.
    if (options.composite) {
        Interface vendor;
        vendor.number = 0;
        vendor.interfaceClass = 0xFF;
        vendor.endpoints = {0x02, 0x82};
        interfaces.push_back(vendor);
        m_printerInterface = 1;
    }
    if (options.printingInterface) {
        interfaces.push_back(PrinterInterface(m_printerInterface));
    } else {
        Interface other;
        other.number = static_cast<BYTE>(interfaces.size());
        other.interfaceClass = 0xFF;
        other.endpoints = {0x03, 0x83};
        interfaces.push_back(other);
    }
    // It is numbered after the others; for example, a composite device with a printing interface
    // puts the scanner at 2.
    if (options.stillImage) {
        Interface scanner;
        scanner.number = static_cast<BYTE>(interfaces.size());
        scanner.interfaceClass = 0x06;
        scanner.subClass = 0x01;
        scanner.protocol = 0x01;
        scanner.endpoints = {0x04, 0x84};
        interfaces.push_back(scanner);
    }
    SetInterfaces(std::move(interfaces));
}

std::vector<BYTE> PrinterUsbFace::DeviceIdAnswer() const
{
    // The length prefix counts its own two bytes, so the ID is cut to 0xFFFD bytes to keep the
    // total within 16 bits. For example, a 300-byte ID gives length 302, sent as the bytes 0x01
    // and 0x2E.
    std::string id = m_model->DeviceId();
    if (id.size() > 0xFFFD)
        id.resize(0xFFFD);
    size_t length = id.size() + 2;
    std::vector<BYTE> answer{static_cast<BYTE>(length >> 8), static_cast<BYTE>(length & 0xFF)};
    answer.insert(answer.end(), id.begin(), id.end());
    return answer;
}

void PrinterUsbFace::SetPortStatus(BYTE status)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    m_portStatus = status;
}

BYTE PrinterUsbFace::PortStatus() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return m_portStatus;
}

void PrinterUsbFace::SetVendorAnswer(BYTE request, WORD value, WORD index, std::vector<BYTE> answer)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    m_vendorAnswers[{request, value, index}] = std::move(answer);
}

void PrinterUsbFace::ClearVendorAnswers()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    m_vendorAnswers.clear();
}

std::vector<PrinterUsbFace::VendorCommand> PrinterUsbFace::VendorCommands() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return m_vendorCommands;
}

std::vector<BYTE> PrinterUsbFace::Received() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return m_received;
}

std::vector<DWORD> PrinterUsbFace::ReceivedPieces() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return m_pieces;
}

uint64_t PrinterUsbFace::ReceivedCount() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return m_receivedCount;
}

void PrinterUsbFace::SetReceiveLimit(size_t bytes)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Lowering the limit trims the kept bytes, but m_pieces and the count stay as they were.
    m_receiveLimit = bytes;
    if (m_received.size() > bytes)
        m_received.resize(bytes);
    m_received.shrink_to_fit();
}

void PrinterUsbFace::ClearReceived()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    m_received.clear();
    m_pieces.clear();
    m_receivedCount = 0;
}

void PrinterUsbFace::QueueAnswer(std::vector<BYTE> answer)
{
    std::shared_ptr<Transfer> waiting;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // A read that HandleBulkIn held is taken off the wait list under the lock, so it gets
        // exactly one answer; the answer is queued only when no read is waiting.
        waiting = Take(TransferType::BulkIn);
        if (!waiting) {
            m_answers.push_back(std::move(answer));
            return;
        }
    }
    waiting->Complete(ERROR_SUCCESS, std::move(answer));
}

void PrinterUsbFace::AnswerOnCancel(std::vector<BYTE> answer)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // This is one-shot: HandleCancel uses it for the next cancelled bulk IN read and then clears
    // the flag.
    m_answerOnCancelSet = true;
    m_answerOnCancel = std::move(answer);
}

void PrinterUsbFace::HandleControl(const std::shared_ptr<Transfer>& transfer)
{
    const auto& setup = transfer->Setup();
    // Bits 5-6 of bmRequestType give the request type (0x20 class, 0x40 vendor) and bit 7 the
    // direction.
    BYTE type = setup.requestType & 0x60;
    bool in = (setup.requestType & 0x80) != 0;
    std::vector<BYTE> answer;
    DWORD error = ERROR_GEN_FAILURE;  // a request the printer does not know stalls
    const std::shared_ptr<PrinterUpdate> update = m_model->Update();
    if (update && update->Silent()) {
        // A silent printer leaves the request held and unanswered, unlike the stall of an unknown
        // request.
        Hold(transfer);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // The power-save requests come before the sleep check, so they are answered even while the
        // printer sleeps.
        if (type == 0x40 && in && setup.request == kPowerSaveRequest) {
            answer = {static_cast<BYTE>(m_model->AnswerPowerSave() ? 1 : 0)};
            error = ERROR_SUCCESS;
        } else if (type == 0x40 && !in && setup.request == kWakeUpRequest) {
            m_vendorCommands.push_back({setup.request, setup.value, setup.index, transfer->OutData()});
            m_model->BeginWakeUp();
            error = ERROR_SUCCESS;
        } else if (m_model->InPowerSave()) {
            // A sleeping printer answers nothing else.
        } else if (type == 0x20 && (setup.index >> 8) == m_printerInterface) {
            if (in && setup.request == kGetDeviceId) {
                answer = DeviceIdAnswer();
                error = ERROR_SUCCESS;
            } else if (in && setup.request == kGetPortStatus) {
                answer = {m_portStatus};
                error = ERROR_SUCCESS;
            } else if (!in && setup.request == kSoftReset) {
                // Only queued answers are dropped; a read already held keeps waiting.
                m_answers.clear();
                error = ERROR_SUCCESS;
            }
        } else if (type == 0x40 && in) {
            // A table answer for the same (request, value, index) overrides the update's answers;
            // any wValue of request 0x33 is handed to the update as the challenge.
            auto it = m_vendorAnswers.find({setup.request, setup.value, setup.index});
            if (it != m_vendorAnswers.end()) {
                answer = it->second;
                error = ERROR_SUCCESS;
            } else if (update && setup.request == kUpdateStatusRequest) {
                answer = update->UsbStatusAnswer(setup.value);
                error = ERROR_SUCCESS;
            } else if (update && setup.request == kVersionRequest) {
                std::string reply = update->VersionReply();
                answer.assign(reply.begin(), reply.end());
                error = ERROR_SUCCESS;
            }
        } else if (type == 0x40) {
            // Every other host-to-device vendor request succeeds and is recorded with its data.
            // Standard requests not handled above keep ERROR_GEN_FAILURE and stall.
            m_vendorCommands.push_back({setup.request, setup.value, setup.index, transfer->OutData()});
            error = ERROR_SUCCESS;
        }
    }
    transfer->Complete(error, std::move(answer));
}

void PrinterUsbFace::HandleBulkOut(const std::shared_ptr<Transfer>& transfer)
{
    if (m_model->InPowerSave()) {
        transfer->Complete(ERROR_GEN_FAILURE);
        return;
    }
    const std::shared_ptr<PrinterUpdate> update = m_model->Update();
    if (update && update->Silent()) {
        Hold(transfer);
        return;
    }
    const std::vector<BYTE>& data = transfer->OutData();
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // The count covers every byte, but a piece is listed only while room remains, and at its
        // full size. For example, with a limit of 10 and 8 bytes kept, a 5-byte transfer keeps 2
        // bytes and records 5.
        m_receivedCount += data.size();
        if (m_received.size() < m_receiveLimit) {
            const size_t keep = std::min(data.size(), m_receiveLimit - m_received.size());
            m_received.insert(m_received.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(keep));
            m_pieces.push_back(static_cast<DWORD>(data.size()));
        }
    }
    if (update) {
        // The pipe's bytes in the order the transfers came.
        std::lock_guard<std::mutex> guard(m_streamLock);
        // One stream lives for the whole pipe, so a frame or command split across transfers is
        // still parsed. m_streamLock keeps Feed calls in arrival order, and the stream runs
        // outside lock_.
        if (!m_updateStream)
            m_updateStream = std::make_unique<UpdateStream>(update, true);
        m_updateStream->Feed(data.data(), data.size());
    }
    transfer->Complete(ERROR_SUCCESS);
}

void PrinterUsbFace::HandleBulkIn(const std::shared_ptr<Transfer>& transfer)
{
    if (m_model->InPowerSave()) {
        transfer->Complete(ERROR_GEN_FAILURE);
        return;
    }
    std::vector<BYTE> answer;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // With nothing queued, the read waits until QueueAnswer or a cancel completes it.
        if (m_answers.empty()) {
            Hold(transfer);
            return;
        }
        answer = std::move(m_answers.front());
        m_answers.pop_front();
    }
    transfer->Complete(ERROR_SUCCESS, std::move(answer));
}

void PrinterUsbFace::HandleCancel(const std::shared_ptr<Transfer>& transfer)
{
    std::vector<BYTE> answer;
    bool answered = false;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // Only a waiting bulk IN read can take the crossed answer; every other cancelled transfer
        // ends as aborted.
        if (m_answerOnCancelSet && transfer->Type() == TransferType::BulkIn) {
            m_answerOnCancelSet = false;
            answer = std::move(m_answerOnCancel);
            answered = true;
        }
    }
    if (answered)
        transfer->Complete(ERROR_SUCCESS, std::move(answer));
    else
        transfer->Complete(ERROR_OPERATION_ABORTED);
}

}  // namespace tessel::sim
