/*
 * Simulates the printer's firmware update. UpdateStream watches the bytes sent to the printer: a
 * PJL upgrade line calls UpgradeCommand, a "$PIC" frame goes to Frame to authenticate against the
 * last challenge, and image bytes go to ImageData. Uploads take the other route, through
 * BeginUpload, UploadData and EndUpload. PrinterUpdate moves from Idle to Receiving on the
 * command, then to Installing, Refused or back to Idle when the image ends. Tick then moves it to
 * Restarting and on to Updated or Recovery as the configured seconds pass, with faults changing
 * that path. Events and presence changes are queued under m_lock and delivered by Flush after the
 * lock is released, so listeners may call back into the object without deadlocking. The current
 * phase is reported as USB status answers and as an SNMP value.
 */
#include "sim/model/PrinterUpdate.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>

#include "sim/model/PrinterModel.h"
#include "win/clock.h"

namespace tessel::sim {

namespace {

// The upgrade command the printer takes (one PJL line inside a job).
const char kUpgradeLine[] = "@PJL DEFAULT SWUPGRADE=ON";
const char kUel[] = "\x1B%-12345X";
// The length without the terminating NUL; Feed matches the sequence byte by byte.
constexpr size_t kUelLength = sizeof kUel - 1;
const char kFrameTag[] = "$PIC";
// A frame head is the four tag bytes, three unread bytes, a byte that must be 1 and a big-endian
// 32-bit data length.
constexpr size_t kFrameHead = 12;
// A frame whose declared data length is larger is refused without reading its data.
constexpr uint32_t kMaxFrameData = 4096;
// A challenge is 32 bytes, announced as 256 bits in the USB answer.
constexpr size_t kChallengeBytes = 32;

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// AES-128-CBC with a zero IV and no padding.
bool Encipher(const std::string& key, const std::vector<BYTE>& plain, std::vector<BYTE>& out)
{
    // With padding off, the input must already be whole 16-byte blocks; the 32-byte challenge
    // gives exactly 32 bytes out.
    if (key.size() != 16 || plain.size() % 16 != 0)
        return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    const unsigned char iv[16] = {};
    // EVP may write up to one block more than its input, hence the spare 16 bytes; the resize
    // below trims to what was written.
    out.assign(plain.size() + 16, 0);
    int written = 0, last = 0;
    bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                 iv) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
              EVP_EncryptUpdate(ctx, out.data(), &written, plain.data(), static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx, out.data() + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(written + last));
    return ok;
}

}  // namespace

// Holds one SHA-256 context over the image being received. It cannot be copied, so the context is
// freed exactly once; Digest finishes the context and is called once per image.
struct PrinterUpdate::Hasher {
    Hasher() : ctx(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr); }
    ~Hasher() { EVP_MD_CTX_free(ctx); }
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;
    void Add(const void* data, size_t size) { EVP_DigestUpdate(ctx, data, size); }
    std::string Digest()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx, digest, &length);
        return std::string(reinterpret_cast<char*>(digest), length);
    }
    EVP_MD_CTX* ctx;
};

// Reads the file in 1 MiB blocks to record the expected image size and SHA-256 digest. Reaching
// end of file sets only failbit, so a normal read passes the bad() check; on failure both fields
// keep their old values.
bool UpdateSettings::DescribeImage(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    std::vector<char> block(1 << 20);
    uint64_t size = 0;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        EVP_DigestUpdate(ctx, block.data(), static_cast<size_t>(got));
        size += static_cast<uint64_t>(got);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    if (in.bad())
        return false;
    imageSize = size;
    imageSha256.assign(reinterpret_cast<char*>(digest), length);
    return true;
}

// ---------------------------------------------------------------------------

UpdateStream::UpdateStream(std::shared_ptr<PrinterUpdate> update, bool imageFollows)
    : m_update(std::move(update)), m_imageFollows(imageFollows)
{
}

// A state machine over the incoming bytes. Each pass either consumes bytes or changes state, so
// the loop always ends, and partial frames and UEL matches survive across Feed calls.
void UpdateStream::Feed(const BYTE* data, size_t size)
{
    size_t at = 0;
    while (at < size) {
        switch (m_state) {
        case State::Image: {
            bool complete = false;
            // With no imageSize set, ImageData takes everything and never reports completion, so
            // every byte left in this stream counts as image data.
            at += m_update->ImageData(data + at, size - at, true, &complete);
            if (complete)
                m_state = State::Scan;
            break;
        }
        // Right after the upgrade line, the next bytes are matched against the universal exit
        // sequence. On the first mismatch, the bytes matched so far go to the image and the
        // current byte is read again in Image state. For example, ESC and "%" followed by "Z"
        // gives two image bytes, then "Z".
        case State::Command:
            // The command's job ends with the universal exit; the image follows it.
            if (data[at] == static_cast<BYTE>(kUel[m_matched])) {
                ++at;
                if (++m_matched == kUelLength)
                    m_state = State::Image;
            } else {
                const size_t matched = m_matched;
                m_state = State::Image;
                bool complete = false;
                m_update->ImageData(reinterpret_cast<const BYTE*>(kUel), matched, true, &complete);
                if (complete)
                    m_state = State::Scan;
            }
            break;
        case State::FrameHeader:
            m_frame.push_back(data[at++]);
            if (m_frame.size() == kFrameHead) {
                // Bytes 8–11 give the data length: 00 00 00 20 means 32 bytes of data.
                m_frameLength = (uint32_t(m_frame[8]) << 24) | (uint32_t(m_frame[9]) << 16) |
                                (uint32_t(m_frame[10]) << 8) | m_frame[11];
                if (m_frameLength > kMaxFrameData || m_frame[7] != 1) {
                    // An empty frame still reaches Frame, which counts it as refused and withdraws
                    // any earlier authentication.
                    m_update->Frame({});  // not a frame the printer reads
                    m_state = State::Scan;
                } else if (m_frameLength == 0) {
                    // A frame with no data is passed on; Frame refuses it, since its size never
                    // equals the head plus a non-empty challenge.
                    m_update->Frame(m_frame);
                    m_state = State::Scan;
                } else {
                    m_state = State::FrameData;
                }
            }
            break;
        case State::FrameData:
            m_frame.push_back(data[at++]);
            if (m_frame.size() == kFrameHead + m_frameLength) {
                m_update->Frame(m_frame);
                m_state = State::Scan;
            }
            break;
        case State::Scan:
            at += Scan(data + at, size - at);
            break;
        }
    }
}

// m_window keeps up to the last 64 bytes of earlier input, enough to hold the 25-byte upgrade line
// with its line ending. That way a tag or line split across Feed calls is still found. The return
// value counts only new bytes consumed.
size_t UpdateStream::Scan(const BYTE* data, size_t size)
{
    // The tail of what came before and a stretch of the new bytes, searched
    // for the frame's tag and the upgrade line; the bytes up to the first
    // match are taken.
    constexpr size_t kStretch = 65536;
    const size_t stretch = std::min(size, kStretch);
    const size_t kept = m_window.size();
    m_window.append(reinterpret_cast<const char*>(data), stretch);
    const std::string line = kUpgradeLine;
    size_t end = std::string::npos;
    bool frame = false;
    const size_t tag = m_window.find(kFrameTag);
    if (tag != std::string::npos)
        end = tag + 4, frame = true;
    for (const char* ending : {"\r\n", "\n"}) {
        const size_t found = m_window.find(line + ending);
        // The earliest-ending match wins; the upgrade line replaces a found tag only when it ends
        // strictly before it.
        if (found != std::string::npos && found + line.size() + strlen(ending) < end)
            end = found + line.size() + strlen(ending), frame = false;
    }
    if (end == std::string::npos) {
        // Only a 64-byte tail is kept; the other bytes of this stretch are consumed as plain data.
        if (m_window.size() > 64)
            m_window.erase(0, m_window.size() - 64);
        return stretch;
    }
    m_window.clear();
    if (frame) {
        m_frame.assign(kFrameTag, kFrameTag + 4);
        m_state = State::FrameHeader;
    } else if (m_update->UpgradeCommand() && m_imageFollows) {
        m_matched = 0;
        m_state = State::Command;
    }
    // For example, with 10 bytes kept and a match ending at window offset 30, 20 new bytes are
    // consumed and the rest are fed again in the new state.
    return end - kept;
}

// ---------------------------------------------------------------------------

PrinterUpdate::PrinterUpdate(PrinterModel& model, UpdateSettings settings)
    : m_model(model), m_settings(std::move(settings)), m_since(GetTickCount64())
{
}

UpdatePhase PrinterUpdate::Phase() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_phase;
}

PrinterUpdate::Record PrinterUpdate::Records() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_record;
}

bool PrinterUpdate::Silent() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_settings.fault == UpdateSettings::Fault::Silence || m_phase == UpdatePhase::Restarting;
}

// False only while restarting, when the printer is off the bus.
bool PrinterUpdate::Present() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_phase != UpdatePhase::Restarting;
}

void PrinterUpdate::OnPresence(std::function<void(bool)> listener)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_presence.push_back(std::move(listener));
}

void PrinterUpdate::OnEvent(std::function<void(const std::string&)> listener)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back(std::move(listener));
}

// It takes no lock: each caller already holds m_lock, and Flush delivers the queued text later.
void PrinterUpdate::Event(const std::string& text)
{
    m_pendingEvents.push_back(text);
}

// m_pendingPresence is −1 for no change, 0 for gone and 1 for back. Listener lists are copied, so
// a listener added during delivery is first called on the next Flush. Events are delivered before
// presence.
void PrinterUpdate::Flush()
{
    std::vector<std::string> events;
    int presence;
    std::vector<std::function<void(bool)>> presenceListeners;
    std::vector<std::function<void(const std::string&)>> eventListeners;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        events.swap(m_pendingEvents);
        presence = m_pendingPresence;
        m_pendingPresence = -1;
        presenceListeners = m_presence;
        eventListeners = m_events;
    }
    for (const std::string& event : events)
        for (const auto& listener : eventListeners)
            listener(event);
    if (presence >= 0)
        for (const auto& listener : presenceListeners)
            listener(presence != 0);
}

// Phases advance only here, so the caller must tick periodically. Both steps can run in one call:
// with restartSeconds 0, Restarting ends at once and presence 0 is overwritten by 1, so listeners
// see only "back".
void PrinterUpdate::Tick()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const unsigned long long now = GetTickCount64();
        if (m_phase == UpdatePhase::Installing && now - m_since >= m_settings.installSeconds * 1000ull) {
            m_since = now;
            if (m_settings.fault == UpdateSettings::Fault::FlashError) {
                m_phase = UpdatePhase::FlashError;
                Event("flash error");
            } else {
                m_phase = UpdatePhase::Restarting;
                ++m_record.restarts;
                m_pendingPresence = 0;
                Event("restarting");
            }
        }
        // With the EndlessRestart fault, the printer stays in Restarting and so stays silent and
        // absent.
        if (m_phase == UpdatePhase::Restarting && m_settings.fault != UpdateSettings::Fault::EndlessRestart &&
            now - m_since >= m_settings.restartSeconds * 1000ull) {
            m_since = now;
            m_model.Restarted();
            if (m_settings.fault == UpdateSettings::Fault::Recovery) {
                m_model.SetRecovery(true);
                m_phase = UpdatePhase::Recovery;
            } else {
                const std::string version = m_settings.fault == UpdateSettings::Fault::WrongVersion
                                                ? m_settings.wrongVersion
                                                : m_settings.newVersion;
                // An empty version keeps the firmware version the printer had before.
                if (!version.empty())
                    m_model.SetFirmwareVersion(version);
                m_model.SetRecovery(false);
                m_phase = UpdatePhase::Updated;
            }
            m_pendingPresence = 1;
            // For example "back 1.01", or "back 1.00 recovery" after the Recovery fault.
            Event("back " + m_model.GetIdentity().firmwareVersion + (m_model.InRecovery() ? " recovery" : ""));
        }
    }
    Flush();
}

// Two big-endian 32-bit words: state 1 with value 90 gives 00 00 00 01 00 00 00 5A.
std::string PrinterUpdate::StatusBytes(uint32_t state, uint32_t value) const
{
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<char>(state >> (24 - 8 * i));
        bytes[static_cast<size_t>(4 + i)] = static_cast<char>(value >> (24 - 8 * i));
    }
    return bytes;
}

std::vector<BYTE> PrinterUpdate::UsbStatusAnswer(WORD challenge)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string bytes;
    switch (m_phase) {
    case UpdatePhase::Idle:
    case UpdatePhase::Receiving:
        // Each request in recovery replaces the challenge, so a frame must answer the latest one.
        // The answer is 40 bytes: status 6, 256 (01 00) bits, then the challenge.
        if (m_model.InRecovery()) {
            // A fresh challenge: status 6, its length in bits, its bytes.
            std::mt19937 random(static_cast<unsigned>(challenge) ^ static_cast<unsigned>(GetTickCount64()) ^
                                std::random_device{}());
            m_challenge.resize(kChallengeBytes);
            for (BYTE& b : m_challenge)
                b = static_cast<BYTE>(random());
            std::vector<BYTE> answer = {0,
                                        0,
                                        0,
                                        6,
                                        0,
                                        0,
                                        static_cast<BYTE>((kChallengeBytes * 8) >> 8),
                                        static_cast<BYTE>((kChallengeBytes * 8) & 0xFF)};
            answer.insert(answer.end(), m_challenge.begin(), m_challenge.end());
            return answer;
        }
        // The device time-out sits in the upper half of the value word: 30 gives 00 1E 00 00.
        bytes = StatusBytes(0, static_cast<uint32_t>(m_settings.deviceTimeout) << 16);
        break;
    case UpdatePhase::Refused:
        bytes = StatusBytes(2, 0);
        break;
    case UpdatePhase::Installing:
        bytes = StatusBytes(1, m_settings.announcedSeconds);
        break;
    case UpdatePhase::Restarting:
    case UpdatePhase::Updated:
        bytes = StatusBytes(3, 0);
        break;
    case UpdatePhase::FlashError:
        bytes = StatusBytes(4, 0);
        break;
    case UpdatePhase::Recovery:
        bytes = StatusBytes(5, 0);
        break;
    }
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

std::string PrinterUpdate::SnmpStatusValue() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    switch (m_phase) {
    case UpdatePhase::Idle:
    case UpdatePhase::Receiving: {
        // The host reads the time-out's digits from the third byte's hex
        // text, low nibble first.
        const unsigned timeout = std::min(m_settings.deviceTimeout, 99u);
        std::string bytes(8, '\0');
        // Ones in the high nibble, tens in the low: 35 gives 0x53, whose hex text "53" read low
        // nibble first is 3 then 5.
        bytes[2] = static_cast<char>(((timeout % 10) << 4) | (timeout / 10));
        return bytes;
    }
    case UpdatePhase::Refused:
        return StatusBytes(2, 0);
    case UpdatePhase::Installing:
        return StatusBytes(1, m_settings.announcedSeconds);
    case UpdatePhase::Restarting:
    case UpdatePhase::Updated:
        return StatusBytes(3, 0);
    case UpdatePhase::FlashError:
        return StatusBytes(4, 0);
    case UpdatePhase::Recovery:
        return StatusBytes(5, 0);
    }
    return std::string(8, '\0');
}

std::string PrinterUpdate::VersionReply() const
{
    return "Main Firmware Version@" + m_model.GetIdentity().firmwareVersion + ";";
}

// Refused while installing or restarting, and in recovery until a frame is accepted. Otherwise any
// partial image is discarded and receiving starts over with a fresh hasher.
bool PrinterUpdate::UpgradeCommand()
{
    bool taken = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_phase == UpdatePhase::Installing || m_phase == UpdatePhase::Restarting) {
            Event("upgrade command ignored: busy");
        } else if (m_model.InRecovery() && !m_authenticated) {
            Event("upgrade command refused: not authenticated");
        } else {
            ++m_record.upgradeCommands;
            m_phase = UpdatePhase::Receiving;
            m_since = GetTickCount64();
            m_received = 0;
            m_overlong = false;
            m_hasher = std::make_shared<Hasher>();
            Event("upgrade command");
            taken = true;
        }
    }
    Flush();
    return taken;
}

// Valid only when a challenge has been issued and the frame's data equals the challenge enciphered
// with authKey. Every frame sets m_authenticated to its own result, so a refused frame cancels an
// earlier acceptance.
void PrinterUpdate::Frame(const std::vector<BYTE>& frame)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<BYTE> expected;
        const bool valid = !m_challenge.empty() && frame.size() == kFrameHead + m_challenge.size() &&
                           Encipher(m_settings.authKey, m_challenge, expected) &&
                           std::equal(expected.begin(), expected.end(), frame.begin() + kFrameHead);
        m_authenticated = valid;
        if (valid) {
            ++m_record.framesAccepted;
            Event("frame accepted");
        } else {
            ++m_record.framesRefused;
            Event("frame refused");
        }
    }
    Flush();
}

// A bounded stream takes at most the bytes still expected and returns the count taken, so Feed
// rescans the rest. For example, expecting 1000 with 900 received, 300 bytes give 100 taken and
// completion. An unbounded upload takes everything and only marks overflow.
size_t PrinterUpdate::ImageData(const BYTE* data, size_t size, bool bounded, bool* complete)
{
    *complete = false;
    bool ended = false;
    size_t taken = size;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_phase != UpdatePhase::Receiving || !m_hasher) {
            *complete = true;  // nothing is expected: back to reading commands
            return 0;
        }
        const uint64_t expected = m_settings.imageSize;
        if (bounded && expected)
            taken = static_cast<size_t>(std::min<uint64_t>(size, expected - m_received));
        if (!bounded && expected && m_received + size > expected)
            m_overlong = true;
        m_hasher->Add(data, taken);
        m_received += taken;
        ended = bounded && expected && m_received == expected;
    }
    // ImageEnd takes m_lock itself, so it is called only after the lock above has been released.
    if (ended) {
        ImageEnd(true);
        *complete = true;
    }
    return taken;
}

// A size of 0 or an empty digest skips that check. Verification moves to Installing and clears
// authentication, so a later update in recovery needs a new frame.
void PrinterUpdate::ImageEnd(bool complete)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_phase != UpdatePhase::Receiving || !m_hasher)
            return;
        const std::string digest = m_hasher->Digest();
        m_hasher.reset();
        m_record.imageBytes = m_received;
        const unsigned long long now = GetTickCount64();
        if (!complete) {
            ++m_record.imagesBroken;
            m_phase = UpdatePhase::Idle;
            Event("image broken " + std::to_string(m_received));
        } else if (m_overlong || (m_settings.imageSize && m_received != m_settings.imageSize) ||
                   (!m_settings.imageSha256.empty() && digest != m_settings.imageSha256)) {
            ++m_record.imagesRefused;
            m_phase = UpdatePhase::Refused;
            m_since = now;
            Event("image refused " + std::to_string(m_received));
        } else {
            ++m_record.imagesVerified;
            m_phase = UpdatePhase::Installing;
            m_since = now;
            m_authenticated = false;
            Event("image verified " + std::to_string(m_received));
        }
    }
    Flush();
}

bool PrinterUpdate::BeginUpload()
{
    bool taken;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // An upload counts as firmware only straight after an accepted upgrade command, before any
        // image bytes have arrived.
        taken = m_phase == UpdatePhase::Receiving && m_hasher && m_received == 0;
        if (!taken)
            Event("upload not taken as firmware");
    }
    Flush();
    return taken;
}

void PrinterUpdate::UploadData(const void* data, size_t size)
{
    bool complete;
    // The completion flag is ignored; an upload ends only through EndUpload.
    ImageData(static_cast<const BYTE*>(data), size, false, &complete);
}

void PrinterUpdate::EndUpload(bool complete)
{
    ImageEnd(complete);
}

}  // namespace tessel::sim
