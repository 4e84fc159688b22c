/*
 * Exercises the simulated USB printer face: descriptors taken from the model, class requests for
 * the device ID and port status, a table of vendor answers and recorded vendor commands, bulk OUT
 * collection, bulk IN reads that wait for queued answers, and one-shot scripted stalls and errors.
 * Each test submits a transfer and then checks its completion, error and data. A transfer that has
 * not completed stays pending in the face until an answer or a Cancel ends it.
 */
#include "sim/model/PrinterUsbFace.h"

#include <gtest/gtest.h>

#include "win/error.h"

using tessel::platform::usb::SetupPacket;
using tessel::platform::usb::SimDevice;
using tessel::platform::usb::Transfer;
using tessel::sim::PrinterModel;
using tessel::sim::PrinterUsbFace;

namespace {

// Submits the transfer and returns the same one so it can be checked in one expression.
std::shared_ptr<Transfer> Send(PrinterUsbFace& face, std::shared_ptr<Transfer> transfer)
{
    face.Submit(transfer);
    return transfer;
}

std::shared_ptr<Transfer> ClassIn(PrinterUsbFace& face, BYTE request, WORD index, WORD length)
{
    // 0xA1 is a device-to-host class request to an interface. Here request 0 reads the device ID
    // and request 1 the port status.
    return Send(face, Transfer::Control(SetupPacket{0xA1, request, 0, index, length}));
}

class PrinterUsbFaceTest : public ::testing::Test {
protected:
    std::shared_ptr<PrinterModel> model = std::make_shared<PrinterModel>();
    PrinterUsbFace face{model};
};

TEST_F(PrinterUsbFaceTest, DescriptorsComeFromTheModel)
{
    std::vector<BYTE> d = face.DeviceDescriptor();
    ASSERT_EQ(d.size(), 18u);
    // In a device descriptor, bytes 8-9 are the vendor ID and bytes 10-11 the product ID, both
    // little-endian.
    EXPECT_EQ(d[8] | (d[9] << 8), 0x3A5C);
    EXPECT_EQ(d[10] | (d[11] << 8), 0x0042);
    EXPECT_EQ(face.SerialNumber(), L"HLX4200000001");
    std::vector<BYTE> config = face.ConfigurationDescriptor();
    ASSERT_GE(config.size(), 18u);
    // The interface descriptor follows the 9-byte configuration descriptor, and its byte 5 is the
    // interface class.
    EXPECT_EQ(config[9 + 5], 7) << "printing interface class";
}

TEST_F(PrinterUsbFaceTest, DeviceIdCarriesItsBigEndianLength)
{
    // The length prefix counts its own two bytes. 254 gives 256, where the high byte becomes 1,
    // and 600 gives 602, which is 0x02 0x5A.
    for (size_t size : {3u, 253u, 254u, 600u}) {
        model->SetDeviceId(std::string(size, 'x'));
        auto t = ClassIn(face, 0, 0, 0xFFFF);
        ASSERT_TRUE(t->IsCompleted());
        ASSERT_EQ(t->Error(), 0u);
        const auto& in = t->InData();
        ASSERT_EQ(in.size(), size + 2);
        EXPECT_EQ((in[0] << 8) | in[1], static_cast<int>(size + 2)) << size;
    }
    // The host's length cuts the answer.
    auto shortRead = ClassIn(face, 0, 0, 10);
    EXPECT_EQ(shortRead->InData().size(), 10u);
    // A request to another interface stalls.
    EXPECT_EQ(ClassIn(face, 0, 0x0100, 64)->Error(), static_cast<DWORD>(ERROR_GEN_FAILURE));
}

TEST_F(PrinterUsbFaceTest, PortStatusAndVendorTable)
{
    face.SetPortStatus(0x08);
    auto status = ClassIn(face, 1, 0, 1);
    EXPECT_EQ(status->InData(), std::vector<BYTE>{0x08});

    // An answer matches on request, value and index together, so the same request with index 4
    // fails with ERROR_GEN_FAILURE.
    face.SetVendorAnswer(0x10, 0x0102, 0x0003, {1, 2, 3});
    auto known = Send(face, Transfer::Control(SetupPacket{0xC1, 0x10, 0x0102, 0x0003, 16}));
    EXPECT_EQ(known->Error(), 0u);
    EXPECT_EQ(known->InData(), (std::vector<BYTE>{1, 2, 3}));
    auto unknown = Send(face, Transfer::Control(SetupPacket{0xC1, 0x10, 0x0102, 0x0004, 16}));
    EXPECT_EQ(unknown->Error(), static_cast<DWORD>(ERROR_GEN_FAILURE));

    // 0x41 is a host-to-device vendor request carrying 2 data bytes. The face succeeds and records
    // it with its data.
    auto command = Send(face, Transfer::Control(SetupPacket{0x41, 0x20, 7, 0, 2}, {9, 8}));
    EXPECT_EQ(command->Error(), 0u);
    ASSERT_EQ(face.VendorCommands().size(), 1u);
    EXPECT_EQ(face.VendorCommands()[0].data, (std::vector<BYTE>{9, 8}));
}

TEST_F(PrinterUsbFaceTest, BulkOutIsCollectedPieceByPiece)
{
    // Received joins the data of all bulk OUT transfers, and ReceivedPieces keeps each transfer's
    // length.
    Send(face, Transfer::BulkOut(0x01, {1, 2, 3}));
    Send(face, Transfer::BulkOut(0x01, {4}));
    EXPECT_EQ(face.Received(), (std::vector<BYTE>{1, 2, 3, 4}));
    EXPECT_EQ(face.ReceivedPieces(), (std::vector<DWORD>{3, 1}));
}

TEST_F(PrinterUsbFaceTest, BulkInWaitsForQueuedAnswers)
{
    face.QueueAnswer({1, 2, 3, 4});
    // A read shorter than the answer gets the answer's first bytes. The rest does not go to the
    // next read, which waits for a new answer.
    auto first = Send(face, Transfer::BulkIn(0x81, 2));
    EXPECT_EQ(first->InData(), (std::vector<BYTE>{1, 2}));

    auto waiting = Send(face, Transfer::BulkIn(0x81, 64));
    EXPECT_FALSE(waiting->IsCompleted());
    // Queueing an answer completes the waiting read at once.
    face.QueueAnswer({7});
    EXPECT_TRUE(waiting->IsCompleted());
    EXPECT_EQ(waiting->InData(), std::vector<BYTE>{7});

    auto cancelled = Send(face, Transfer::BulkIn(0x81, 64));
    face.Cancel(cancelled);
    EXPECT_EQ(cancelled->Error(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));

    // Once AnswerOnCancel is set, a cancelled read completes with that data and no error, as an
    // answer that crossed the cancel.
    face.AnswerOnCancel({5, 5});
    auto crossed = Send(face, Transfer::BulkIn(0x81, 64));
    face.Cancel(crossed);
    EXPECT_EQ(crossed->Error(), 0u);
    EXPECT_EQ(crossed->InData(), (std::vector<BYTE>{5, 5}));
}

TEST_F(PrinterUsbFaceTest, ScriptedStallsAndErrors)
{
    // Each scripted entry applies only to the next transfer on its pipe.
    face.FailNext(SimDevice::Pipe::BulkOut, ERROR_CRC);
    face.StallNext(SimDevice::Pipe::Control);
    EXPECT_EQ(Send(face, Transfer::BulkOut(0x01, {1}))->Error(), static_cast<DWORD>(ERROR_CRC));
    // A failed bulk OUT stores nothing.
    EXPECT_TRUE(face.Received().empty());
    auto stalled = ClassIn(face, 1, 0, 1);
    EXPECT_FALSE(stalled->IsCompleted());
    // The stalled control transfer stays pending until it is cancelled.
    EXPECT_EQ(face.PendingCount(), 1u);
    face.Cancel(stalled);
    EXPECT_EQ(stalled->Error(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    // The script is used up: the next ones go through.
    EXPECT_EQ(Send(face, Transfer::BulkOut(0x01, {1}))->Error(), 0u);
    EXPECT_EQ(ClassIn(face, 1, 0, 1)->Error(), 0u);
}

}  // namespace
