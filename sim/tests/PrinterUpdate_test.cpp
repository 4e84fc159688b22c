// The printer's firmware update as the faces show it, on the virtual clock.
#include "sim/model/PrinterUpdate.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "sim/model/PrinterModel.h"
#include "sim/model/PrinterSnmpFace.h"
#include "sim/model/PrinterUsbFace.h"
#include "tessel/clock.h"
#include "win/error.h"

using tessel::platform::VirtualClock;
using tessel::platform::usb::SetupPacket;
using tessel::platform::usb::Transfer;
using namespace tessel::sim;

namespace {

// The upgrade command sent ahead of an image. It is 45 bytes: two 9-byte escape sequences around a
// 27-byte PJL line, which is why ReceivedCount below expects the image size plus 45.
const char kCommand[] = "\x1B%-12345X@PJL DEFAULT SWUPGRADE=ON\r\n\x1B%-12345X";
// A 16-byte AES-128 key. It is given to the update, and the recovery frame is encrypted under it.
const std::string kKey = "0123456789abcdef";

// A repeatable image whose bytes change with position: i*7, plus one more for every 251 bytes, low
// 8 bits. For example byte 1 is 7, and byte 251 is (1757+1)&0xFF = 0xDE.
std::string Image(size_t size)
{
    std::string image(size, '\0');
    for (size_t i = 0; i < size; ++i)
        image[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return image;
}

// The digest that the update checks a received image against. EVP_Digest writes the length, which
// is 32 for SHA-256.
std::string Sha256(const std::string& data)
{
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(digest), length);
}

// AES-128-CBC with a zero IV and padding turned off, so the input must be a multiple of 16 bytes.
// The output has 16 bytes of room and is then cut to what was written, so 32 bytes in give 32
// bytes out.
std::vector<BYTE> Cbc(const std::string& key, const std::vector<BYTE>& plain)
{
    std::vector<BYTE> out(plain.size() + 16);
    const unsigned char iv[16] = {};
    int n = 0, last = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), iv);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n + last));
    return out;
}

class PrinterUpdateTest : public ::testing::Test {
protected:
    // With the virtual clock installed, time moves only through Pass.
    void SetUp() override { clock.Install(); }
    void TearDown() override { clock.Uninstall(); }

    std::shared_ptr<PrinterUpdate> Enable(UpdateSettings settings = {})
    {
        if (settings.imageSize == 0) {
            settings.imageSize = image.size();
            settings.imageSha256 = Sha256(image);
        }
        if (settings.newVersion.empty())
            settings.newVersion = "LX4200_V1.00.02.00";
        settings.authKey = kKey;
        update = model->EnableUpdates(settings);
        update->OnPresence([this](bool present) { presence.push_back(present); });
        update->OnEvent([this](const std::string& event) { events.push_back(event); });
        return update;
    }

    // Bulk OUT in pieces of `piece` bytes.
    void Send(const std::string& bytes, size_t piece = 1000)
    {
        // The last piece may be shorter than the others. Every piece must complete at once and
        // without error.
        for (size_t at = 0; at < bytes.size(); at += piece) {
            const std::string part = bytes.substr(at, piece);
            auto t = Transfer::BulkOut(0x01, std::vector<BYTE>(part.begin(), part.end()));
            face.Submit(t);
            ASSERT_TRUE(t->IsCompleted());
            ASSERT_EQ(t->Error(), 0u);
        }
    }

    std::shared_ptr<Transfer> Vendor(BYTE request, WORD value = 0x1234)
    {
        // 0xC1 is a device-to-host vendor request to an interface, asking for up to 256 bytes.
        auto t = Transfer::Control(SetupPacket{0xC1, request, value, 0, 256});
        face.Submit(t);
        return t;
    }

    std::vector<BYTE> Status()
    {
        // Vendor request 0x33 returns the 8-byte update status. Byte 3 is the state the tests
        // check (0 idle, 1 installing, 2 refused, 3 back after a restart), byte 5 is the device
        // timeout, and byte 7 is the announced seconds.
        auto t = Vendor(0x33);
        EXPECT_TRUE(t->IsCompleted());
        return t->InData();
    }

    void Pass(unsigned seconds)
    {
        // Moves the clock in milliseconds and calls Tick once, so a 10-second step is a single
        // Tick.
        clock.Advance(seconds * 1000ull);
        update->Tick();
    }

    VirtualClock clock;
    // The starting identity has the old firmware version and a PIC marker, which then shows in the
    // device ID.
    std::shared_ptr<PrinterModel> model = std::make_shared<PrinterModel>([] {
        PrinterModel::Identity id;
        id.firmwareVersion = "LX4200_V1.00.01.05";
        id.deviceIdMarkers = "PIC;";
        return id;
    }());
    PrinterUsbFace face{model};
    std::string image = Image(10000);
    std::shared_ptr<PrinterUpdate> update;
    std::vector<bool> presence;
    std::vector<std::string> events;
};

TEST_F(PrinterUpdateTest, UsbImageIsCheckedThenInstalledAndThePrinterRestartsWithTheNewVersion)
{
    UpdateSettings settings;
    settings.deviceTimeout = 45;
    settings.announcedSeconds = 60;
    Enable(settings);
    // The face keeps at most 100 received bytes, but ReceivedCount still counts every byte.
    face.SetReceiveLimit(100);
    EXPECT_NE(model->DeviceId().find("PIC;"), std::string::npos);
    // Before any command the printer is idle, and byte 5 shows the device timeout of 45.
    EXPECT_EQ(Status(), (std::vector<BYTE>{0, 0, 0, 0, 0, 45, 0, 0}));
    const auto version = Vendor(0x56);
    EXPECT_EQ(std::string(version->InData().begin(), version->InData().end()),
              "Main Firmware Version@LX4200_V1.00.01.05;");

    // The command and the image in pieces that cut through both.
    Send(kCommand + image, 777);
    EXPECT_EQ(face.Received().size(), 100u) << "the face keeps what the test asked for";
    EXPECT_EQ(face.ReceivedCount(), image.size() + 45);
    EXPECT_EQ(update->Phase(), UpdatePhase::Installing);
    EXPECT_EQ(update->Records().upgradeCommands, 1);
    EXPECT_EQ(update->Records().imagesVerified, 1);
    EXPECT_EQ(update->Records().imageBytes, image.size());
    // While installing, byte 3 reads 1 and byte 7 reads the 60 announced seconds, and the timeout
    // byte is cleared.
    EXPECT_EQ(Status(), (std::vector<BYTE>{0, 0, 0, 1, 0, 0, 0, 60}));

    // The install takes 10 virtual seconds. After 9 nothing has changed, and the next second
    // restarts the printer.
    Pass(9);
    EXPECT_TRUE(presence.empty());
    Pass(1);  // installed: the printer restarts, silent and off its port
    EXPECT_EQ(presence, std::vector<bool>{false});
    EXPECT_TRUE(update->Silent());
    EXPECT_FALSE(Vendor(0x33)->IsCompleted()) << "a silent printer answers nothing";
    const unsigned long long upBefore = model->UpTimeMs();
    // Five seconds later the printer is back on its port. Its up time starts again, so it reads
    // lower than before.
    Pass(5);
    EXPECT_EQ(presence, (std::vector<bool>{false, true}));
    EXPECT_LT(model->UpTimeMs(), upBefore);
    EXPECT_EQ(Status(), (std::vector<BYTE>{0, 0, 0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(model->GetIdentity().firmwareVersion, "LX4200_V1.00.02.00");
    EXPECT_EQ(events.back(), "back LX4200_V1.00.02.00");
}

TEST_F(PrinterUpdateTest, ImagesThatDifferOrComeWithoutTheCommandAreNotInstalled)
{
    Enable();
    // Without the command the bytes are print data.
    Send(image);
    EXPECT_EQ(update->Phase(), UpdatePhase::Idle);
    std::string other = image;
    // One flipped bit changes the SHA-256, so the image is refused and byte 3 reads 2.
    other[5000] ^= 1;
    Send(kCommand + other);
    EXPECT_EQ(update->Phase(), UpdatePhase::Refused);
    EXPECT_EQ(Status(), (std::vector<BYTE>{0, 0, 0, 2, 0, 0, 0, 0}));
    EXPECT_EQ(update->Records().imagesRefused, 1);
}

TEST_F(PrinterUpdateTest, RecoveryModeWantsTheChallengeBackUnderTheKey)
{
    UpdateSettings settings;
    settings.recoveryMode = true;
    Enable(settings);
    EXPECT_NE(model->DeviceId().find("STATUS:RECOVERY;"), std::string::npos);

    // Builds a frame from a status answer, which holds 8 header bytes and a 32-byte challenge,
    // with state 6 in byte 3 and 256 big-endian in bytes 6-7. The challenge is encrypted under the
    // key and placed after 11 fixed bytes and a one-byte length of 32.
    auto frameFor = [](const std::vector<BYTE>& answer, const std::string& key) {
        EXPECT_EQ(answer.size(), 8u + 32u);
        EXPECT_EQ(answer[3], 6);
        EXPECT_EQ((answer[6] << 8) | answer[7], 256);
        std::vector<BYTE> cipher = Cbc(key, std::vector<BYTE>(answer.begin() + 8, answer.end()));
        std::string frame = std::string("$PIC\0\0\0\x01\0\0\0", 11) + static_cast<char>(cipher.size());
        return frame + std::string(cipher.begin(), cipher.end());
    };
    // A wrong key: the frame and the command are refused.
    Send(frameFor(Status(), "fedcba9876543210") + kCommand + image);
    EXPECT_EQ(update->Records().framesRefused, 1);
    EXPECT_EQ(update->Records().upgradeCommands, 0);
    EXPECT_EQ(update->Phase(), UpdatePhase::Idle);

    // A new status read gives the challenge to answer under the right key, sent this time in
    // 4096-byte pieces.
    Send(frameFor(Status(), kKey) + kCommand + image, 4096);
    EXPECT_EQ(update->Records().framesAccepted, 1);
    EXPECT_EQ(update->Phase(), UpdatePhase::Installing);
    // After 10 seconds of install and 5 of restart, recovery mode is over.
    Pass(10);
    Pass(5);
    EXPECT_EQ(model->DeviceId().find("STATUS:RECOVERY"), std::string::npos) << "a good update ends recovery mode";
}

TEST_F(PrinterUpdateTest, FaultsShowAsThePrinterReportsThem)
{
    using Fault = UpdateSettings::Fault;
    // For each fault: byte 3 after install and restart, presence at the end, the version left
    // behind and the recovery flag.
    const struct {
        Fault fault;
        BYTE state;    // after install and restart
        bool present;  // on its port at the end
        const char* version;
        bool recovery;
    } cases[] = {
        {Fault::FlashError, 4, true, "LX4200_V1.00.01.05", false},
        {Fault::Recovery, 5, true, "LX4200_V1.00.01.05", true},
        {Fault::WrongVersion, 3, true, "UNKNOWN_V0.00.00.00", false},
        {Fault::EndlessRestart, 0, false, "LX4200_V1.00.01.05", false},
    };
    const PrinterModel::Identity before = model->GetIdentity();
    for (const auto& c : cases) {
        // Each case gets a new model with the original identity and its own USB face, so no
        // version or recovery state carries over between cases. The fixture's face stays on the
        // old model.
        model = std::make_shared<PrinterModel>(before);
        PrinterUsbFace own(model);
        UpdateSettings settings;
        settings.fault = c.fault;
        Enable(settings);
        // The command and the whole image go in one bulk transfer.
        auto t = Transfer::BulkOut(0x01, [&] {
            std::string all = kCommand + image;
            return std::vector<BYTE>(all.begin(), all.end());
        }());
        own.Submit(t);
        // 10 seconds of install, then 100 more, well past the 5-second restart of a good update.
        Pass(10);
        Pass(100);
        EXPECT_EQ(update->Present(), c.present) << static_cast<int>(c.fault);
        EXPECT_EQ(model->GetIdentity().firmwareVersion, c.version);
        EXPECT_EQ(model->InRecovery(), c.recovery);
        // Only a printer on its port can be asked; with EndlessRestart it never comes back.
        if (c.present) {
            auto status = Transfer::Control(SetupPacket{0xC1, 0x33, 1, 0, 256});
            own.Submit(status);
            ASSERT_TRUE(status->IsCompleted());
            EXPECT_EQ(status->InData()[3], c.state) << static_cast<int>(c.fault);
        }
    }
}

TEST_F(PrinterUpdateTest, NetworkUploadFollowsTheCommandOnTheRawPort)
{
    UpdateSettings settings;
    settings.deviceTimeout = 30;
    Enable(settings);
    // An SNMP face over the same model, with a default network identity.
    PrinterSnmpFace snmp(model, PrinterNetIdentity{});
    auto value = [&](const char* oid) {
        SnmpOid key;
        PrinterSnmpFace::ParseOid(oid, key);
        // at throws for a missing object instead of inserting an empty value. ParseOid's result is
        // not checked here.
        return snmp.Objects().at(key).bytes;
    };
    // The host reads "0000" + the third byte's hex text: time-out digits low nibble first.
    EXPECT_EQ(value(SnmpOids::UpdateStatus), std::string("\0\0\x03\0\0\0\0\0", 8));
    EXPECT_EQ(value(SnmpOids::MainFirmwareVersion), "LX4200_V1.00.01.05");

    EXPECT_FALSE(update->BeginUpload()) << "no upgrade mode without the command";
    // The stream takes raw-port bytes and finds the command inside a job, with the print data
    // following it.
    UpdateStream raw(update, false);
    const std::string job = std::string(kCommand) + "print data that follows";
    raw.Feed(reinterpret_cast<const BYTE*>(job.data()), job.size());
    EXPECT_EQ(update->Records().upgradeCommands, 1);

    // A dropped upload ends upgrade mode.
    ASSERT_TRUE(update->BeginUpload());
    update->UploadData(image.data(), 4000);
    update->EndUpload(false);
    EXPECT_EQ(update->Records().imagesBroken, 1);
    EXPECT_EQ(update->Phase(), UpdatePhase::Idle);

    raw.Feed(reinterpret_cast<const BYTE*>(job.data()), job.size());
    ASSERT_TRUE(update->BeginUpload());
    update->UploadData(image.data(), 4000);
    // The image arrives in two parts. EndUpload(true) starts the install, and the status then
    // shows 1 and 0x3C (60) in the last byte even though announcedSeconds was not set.
    update->UploadData(image.data() + 4000, image.size() - 4000);
    update->EndUpload(true);
    EXPECT_EQ(update->Phase(), UpdatePhase::Installing);
    EXPECT_EQ(value(SnmpOids::UpdateStatus), std::string("\0\0\0\x01\0\0\0\x3C", 8));
    Pass(10);
    // During the restart the SNMP face is silent, and it answers again 5 seconds later with the
    // new version.
    EXPECT_TRUE(snmp.Silent());
    Pass(5);
    EXPECT_FALSE(snmp.Silent());
    EXPECT_EQ(value(SnmpOids::FirmwareVersion), "LX4200_V1.00.02.00");
}

TEST_F(PrinterUpdateTest, SilentPrinterStallsEveryRequest)
{
    UpdateSettings settings;
    settings.fault = UpdateSettings::Fault::Silence;
    Enable(settings);
    // Under the Silence fault the request never completes until it is cancelled. A new SNMP face
    // over the same model is silent as well.
    auto version = Vendor(0x56);
    EXPECT_FALSE(version->IsCompleted());
    face.Cancel(version);
    EXPECT_EQ(version->Error(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_TRUE(PrinterSnmpFace(model, PrinterNetIdentity{}).Silent());
}

}  // namespace
