// The USB transfer of a firmware file on a bus of the test's own: what the
// printer gets when it takes part of a chunk, when it cannot be opened, and
// when it leaves its port in the middle.
#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/FirmwareTransfer.h"
#include "hfdll/USBSDK/SUSBDeviceFinder.h"
#include "sim/model/PrinterUpdate.h"
#include "support/FrameworkUsbPrinters.h"
#include "tessel/clock.h"

using tessel::platform::usb::SimDevice;
using tessel::platform::usb::Transfer;
using tessel::sim::PrinterModel;
using tessel::sim::PrinterUpdate;
using tessel::sim::PrinterUsbFace;
using tessel::sim::UpdateSettings;

namespace {

// A printer that takes only half of every fifth transfer and then does not
// answer the next one until the host gives up on it; on request it stops
// answering altogether.
class HalvingPrinter : public PrinterUsbFace {
public:
    using PrinterUsbFace::PrinterUsbFace;
    // Counts the transfers cut in half.
    int halved = 0;
    // Set by the test so that every later bulk-out transfer is held unanswered.
    bool stopAnswering = false;

protected:
    void HandleBulkOut(const std::shared_ptr<Transfer>& t) override
    {
        // Held transfers stay pending, which is what PrinterThatLeavesItsPortEndsTheTransfer waits
        // for through PendingCount.
        if (stopAnswering) {
            Hold(t);
            return;
        }
        // The counter rises for every transfer, so transfers 5, 10, 15 and so on are cut, unless
        // one has fewer than 2 bytes and cannot be split.
        if (++m_count % 5 != 0 || t->OutData().size() < 2) {
            PrinterUsbFace::HandleBulkOut(t);
            return;
        }
        // Rounds down: a 4097-byte transfer passes on 2048 bytes.
        const size_t half = t->OutData().size() / 2;
        // The base handler gets a new transfer with only the first half, so the model receives
        // just those bytes.
        PrinterUsbFace::HandleBulkOut(
            Transfer::BulkOut(t->Endpoint(), std::vector<BYTE>(t->OutData().begin(), t->OutData().begin() + half)));
        ++halved;
        // Stalling the next bulk-out is how this printer leaves that transfer unanswered until the
        // host gives up on it.
        StallNext(SimDevice::Pipe::BulkOut);
        // Reporting half as written means the sender has to go on from byte half of this chunk for
        // the image to arrive whole.
        t->CompleteOut(0, static_cast<DWORD>(half));
    }

private:
    int m_count = 0;
};

class UsbTransfer : public FrameworkUsbPrinters {
protected:
    void SetUp() override
    {
        FrameworkUsbPrinters::SetUp();
        // Speeds up the platform clock for the engine's waits; TearDown sets it back to 1 so later
        // tests run on the normal clock.
        tessel::platform::SetTimeScale(50);
        rom_ = (std::filesystem::temp_directory_path() / ("tessel-usbtransfer-" + std::to_string(getpid()))).string();
        std::string image(60000, '\0');
        // For example byte 7 is 7*13 + 1 = 92; larger values keep their low byte in the char cast.
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<char>(i * 13 + i / 7);
        std::ofstream(rom_, std::ios::binary) << image;

        UpdateSettings settings;
        settings.imageSize = image.size();
        unsigned char digest[SHA256_DIGEST_LENGTH];
        // The model's update check compares the received image with this size and SHA-256 digest.
        SHA256(reinterpret_cast<const unsigned char*>(image.data()), image.size(), digest);
        settings.imageSha256.assign(reinterpret_cast<char*>(digest), sizeof digest);
        PrinterModel::Identity identity;
        // The serial number is what the device finder filters on below.
        identity.serialNumber = "XFER01";
        model_ = std::make_shared<PrinterModel>(identity);
        update_ = model_->EnableUpdates(settings);
        printer_ = std::make_shared<HalvingPrinter>(model_);
        // node_ lets TearDown unplug the printer unless a test already did.
        node_ = bus->Plug(Hub(), 1, printer_);

        std::vector<HalvernFramework::USBSDK::SUSBDeviceInfo> found;
        // Exactly one device must match the serial number for the job to point at this printer.
        ASSERT_EQ(
            HalvernFramework::USBSDK::SUSBDeviceFinder::FindDevicesWithANDFilter(0, 0, L"XFER01", L"", L"", L"", found),
            HalvernFramework::USBSDK::SUSBRes::SUCCESS);
        ASSERT_EQ(found.size(), 1u);
        job_.usbDeviceInfo = HalvernFramework::Common::USB::SUSBDeviceInfo(found.front());
        job_.romPath = CString(rom_.c_str());
        // The upgrade PJL, kUpgradePjlBytes long, goes ahead of the image, as the byte count in
        // the first test shows.
        BuildUpgradePjl(pjl_);
    }
    void TearDown() override
    {
        std::filesystem::remove(rom_);
        tessel::platform::SetTimeScale(1);
        if (node_)
            bus->Unplug(node_);
        FrameworkUsbPrinters::TearDown();
    }

    std::string rom_;
    std::shared_ptr<PrinterModel> model_;
    std::shared_ptr<PrinterUpdate> update_;
    std::shared_ptr<HalvingPrinter> printer_;
    tessel::platform::usb::NodeId node_ = 0;
    UpgradeJob job_;
    BYTE pjl_[kUpgradePjlBytes];
};

TEST_F(UsbTransfer, ChunkTakenInPartGoesOnFromTheFirstByteNotWritten)
{
    // The second argument is the time-out: 1 here, 5 and 600 in the tests below.
    ASSERT_TRUE(SendFirmwareOverUsb(job_, 1, pjl_, {}));
    // Status 15 and main progress 20 are where a successful transfer leaves the job.
    EXPECT_EQ(job_.status.load(), 15);
    EXPECT_GT(printer_->halved, 2);
    EXPECT_EQ(update_->Records().upgradeCommands, 1);
    EXPECT_EQ(update_->Records().imagesVerified, 1) << "no byte sent twice, none left out";
    // Image plus PJL exactly: a resent byte would raise the count and a skipped one would lower
    // it.
    EXPECT_EQ(printer_->ReceivedCount(), 60000u + kUpgradePjlBytes);
    EXPECT_EQ(job_.mainProgress.load(), 20);
    EXPECT_EQ(job_.subProgress.load(), 100);
}

TEST_F(UsbTransfer, PrinterThatDoesNotOpenFailsAtOnce)
{
    // Cleared so TearDown does not unplug the printer a second time.
    bus->Unplug(node_);
    node_ = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendFirmwareOverUsb(job_, 5, pjl_, {}));
    EXPECT_EQ(job_.status.load(), 9);
    // Real time: the failed open does not wait out the time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(printer_->ReceivedCount(), 0u);
}

TEST_F(UsbTransfer, PrinterThatLeavesItsPortEndsTheTransfer)
{
    printer_->stopAnswering = true;
    // Unplugs as soon as the first transfer is held, so the printer leaves in the middle of the
    // transfer.
    std::thread unplug([this] {
        while (printer_->PendingCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bus->Unplug(node_);
    });
    // A long time-out: only the printer's departure ends the wait.
    EXPECT_FALSE(SendFirmwareOverUsb(job_, 600, pjl_, {}));
    unplug.join();
    // The thread has already unplugged it.
    node_ = 0;
    EXPECT_EQ(job_.status.load(), 9);
}

}  // namespace
