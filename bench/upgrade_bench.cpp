// A firmware image through the engine's exports against printer-sim, timed:
//  - network (printer-sim in a test host of a network namespace of its own):
//    the upload's time above the pauses the upload loop makes after each
//    65,000-byte step (30 ms progress and 10 ms step pause), which are its floor;
//  - USB (printer-sim over TESSEL_USB_SIM): the transfer's throughput beside
//    a plain sender on the same Unix socket that sends the same bytes in
//    4096-byte pieces and waits for each piece's answer;
//  - printer-sim's peak memory before and after a 1 GB image over the
//    network and over USB.
// Built, not run by ctest. Usage: engine_upgrade_bench [image MB, default 32]
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/TesselDLL.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TestNetwork.h"
#include "tessel/registry.h"
#include "usb/wire.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tessel::harness::ChildProcess;
namespace wire = tessel::platform::usb::wire;

namespace {

// printer-sim is started with kOld as its current firmware and kNew as the new one, and
// TimeTransfer writes kNew into the engine's configuration as NewFWVersion.
const char kOld[] = "LX4200_V1.00.01.05";
const char kNew[] = "LX4200_V1.00.02.00";
// The plain sender's USB bytes begin with this string and then the image; sizeof kPjl - 1 leaves
// out the terminating NUL.
const char kPjl[] = "\x1B%-12345X@PJL DEFAULT SWUPGRADE=ON\r\n\x1B%-12345X";

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Writes `bytes` pseudo-random bytes in 1 MiB blocks from a fixed seed, so every run gets the same
// image; the last block is cut short, e.g. 1.5 MiB is one full block and then 512 KiB of the next.
void WriteImage(const std::string& path, size_t bytes)
{
    std::mt19937 random(1);
    std::vector<char> block(1 << 20);
    std::ofstream out(path, std::ios::binary);
    for (size_t done = 0; done < bytes; done += block.size()) {
        for (char& c : block)
            c = static_cast<char>(random());
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - done)));
    }
}

// Reads VmHWM, the peak resident set size in kB, from the process's /proc status file; atol skips
// the spaces after the six-character label, and -1 comes back when the file or the line is absent.
long PeakKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return atol(line.c_str() + 6);
    return -1;
}

// Loading and symbol lookup happen as the members are initialised, in declaration order; main
// checks only module before use and closes it with dlclose at the end.
struct Engine {
    void* module = dlopen(TESSELDLL_PATH, RTLD_NOW | RTLD_LOCAL);
    INITFWUPGRADE_FN init = reinterpret_cast<INITFWUPGRADE_FN>(dlsym(module, "INITFWUPGRADE"));
    STARTFWUPGRADE_FN start = reinterpret_cast<STARTFWUPGRADE_FN>(dlsym(module, "STARTFWUPGRADE"));
    GETFWPROGRESS_FN progress = reinterpret_cast<GETFWPROGRESS_FN>(dlsym(module, "GETFWPROGRESS"));
};

// INITFWUPGRADE and STARTFWUPGRADE for the file, then the time from the first
// status 14 (sending) to the first status past it; negative on failure.
double TimeTransfer(Engine& engine, const fs::path& dir, const std::string& type, const std::string& port,
                    const std::string& rom)
{
    // One configuration file per connection type (input-NW.xml, input-USB.xml), so each USB run
    // rewrites the same file with its own port.
    const std::string config = (dir / ("input-" + type + ".xml")).string();
    std::ofstream(config) << "<Tessel><VendorID/><ConnectionType>" << type << "</ConnectionType><ConnectionPort>"
                          << port << "</ConnectionPort><Username/><Password/><ModelID>Halvern LX-4200</ModelID>"
                          << "<ModelName/><ModelCode>LX4200</ModelCode><NewFWVersion>" << kNew
                          << "</NewFWVersion><FWFilePath>" << rom
                          << "</FWFilePath><FWUpdateTime>1</FWUpdateTime><Timeout>20</Timeout></Tessel>";
    int status = 0;
    engine.init(CString(config.c_str()), CString(), CString(), 0, &status);
    // Status 7 is the only INITFWUPGRADE result under which the transfer is started.
    if (status != 7) {
        fprintf(stderr, "INITFWUPGRADE of %s: status %d\n", port.c_str(), status);
        return -1;
    }
    engine.start(CString(), CString(port.c_str()), CString(), 0, &status);
    // A default time_point marks that status 14 has not been seen yet; the first 14 sets it, and
    // later 14s leave it alone.
    Clock::time_point sending{};
    // Polls every 2 ms for up to 30 minutes; the first status other than 14 after sending began
    // ends the timing, counted only for 15 to 18. A run that never reaches 14, or stays in it,
    // ends at the deadline with -1.
    for (const auto deadline = Clock::now() + std::chrono::minutes(30); Clock::now() < deadline;) {
        int main = 0, sub = 0;
        engine.progress(&status, CString(port.c_str()), &main, &sub);
        if (status == 14 && sending == Clock::time_point{})
            sending = Clock::now();
        else if (sending != Clock::time_point{} && status != 14)
            return status == 15 || status == 16 || status == 17 || status == 18 ? Seconds(Clock::now() - sending) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// The simulator's USB side spoken directly: one thread sends each piece and
// reads its completion.
class PlainSender {
public:
    // Reads frames until kReady and records the node of each kPlug in arrival order, so Send's
    // port n addresses the n-th printer announced; if connect fails there are no printers and
    // every Send returns false.
    explicit PlainSender(const std::string& socketPath)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // address was zeroed and at most size - 1 bytes are copied, so sun_path stays
        // NUL-terminated.
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        std::vector<BYTE> body;
        while (wire::ReceiveFrame(m_fd, body)) {
            wire::Reader in(body);
            const BYTE type = in.U8();
            const DWORD node = in.U32();
            if (type == wire::kPlug)
                m_printers.push_back(node);
            if (type == wire::kReady)
                break;
        }
    }
    ~PlainSender() { ::close(m_fd); }

    // The bytes to the printer on the port, in pieces; false on an error.
    bool Send(size_t port, const std::vector<BYTE>& bytes, size_t piece)
    {
        // Ports are 1-based indexes into m_printers.
        if (port == 0 || port > m_printers.size())
            return false;
        std::vector<BYTE> body;
        // Each piece is one submit frame with a fresh id, and its completion is read before the
        // next goes, so only one piece is in flight; 10,000 bytes in 4096-byte pieces go as 4096,
        // 4096 and 1808.
        for (size_t at = 0; at < bytes.size(); at += piece) {
            const std::vector<BYTE> data(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                         bytes.begin() +
                                             static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + piece)));
            if (!wire::SendFrame(m_fd, wire::Writer(wire::kSubmit)
                                           .U64(++m_id)
                                           .U32(m_printers[port - 1])
                                           .U8(1)  // bulk OUT
                                           .U8(0x01)
                                           .U8(0)
                                           .U8(0)
                                           .U16(0)
                                           .U16(0)
                                           .U16(0)
                                           .U32(0)
                                           .Bytes(data)
                                           .Frame()))
                return false;
            if (!wire::ReceiveFrame(m_fd, body))
                return false;
            wire::Reader in(body);
            // The answer must be kComplete, carry the same id and a zero 32-bit field after it;
            // the reads follow the frame's field order, and && stops at the first mismatch.
            if (in.U8() != wire::kComplete || in.U64() != m_id || in.U32() != 0)
                return false;
        }
        return true;
    }

private:
    int m_fd = -1;
    // Pre-incremented before each submit, so the first id sent is 1.
    uint64_t m_id = 0;
    std::vector<DWORD> m_printers;
};

std::vector<BYTE> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Holds the whole file in memory; main then copies it once more after the PJL prefix.
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// A multipart upload of `bytes` generated bytes to the printer's upload page,
// straight over a socket; true when the printer answered.
bool RawUpload(const std::string& address, uint64_t bytes)
{
    // Content-Length counts the form head, the generated bytes and the tail; the body is sent from
    // one reused 1 MiB block of 'x', so 1 GB is never held in memory.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(80);
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return false;
    }
    const std::string head = "--b0undary\r\nContent-Disposition: form-data; name=\"file_download\"; "
                             "filename=\"big.rom\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    const std::string tail = "\r\n--b0undary--\r\n";
    const std::string request = "POST /FileDownload.cgi HTTP/1.1\r\nHost: " + address +
                                "\r\nContent-Type: multipart/form-data; boundary=b0undary\r\nContent-Length: " +
                                std::to_string(head.size() + bytes + tail.size()) + "\r\n\r\n" + head;
    bool ok = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    std::vector<char> block(1 << 20, 'x');
    // A short send advances `sent` only by what went out, and a send that fails or returns 0 stops
    // the loop.
    for (uint64_t sent = 0; ok && sent < bytes;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), bytes - sent));
        const ssize_t put = ::send(fd, block.data(), n, MSG_NOSIGNAL);
        ok = put > 0;
        sent += put > 0 ? static_cast<uint64_t>(put) : 0;
    }
    ok = ok && ::send(fd, tail.data(), tail.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(tail.size());
    char answer[256] = {};
    // Any reply of at least one byte counts as answered; the status line is not checked, and one
    // byte of the zeroed buffer is kept as terminator.
    ok = ok && ::recv(fd, answer, sizeof answer - 1, 0) > 0;
    ::close(fd);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // Megabytes, shifted left by 20 into bytes where used; 32 when no argument is given.
    const size_t megabytes = argc > 1 ? strtoul(argv[1], nullptr, 10) : 32;
    std::string why;
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why)) {
        fprintf(stderr, "no network namespace: %s\n", why.c_str());
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("tessel-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The registry database lives in the temporary folder, which remove_all deletes at the end.
    tessel::platform::SetRegistryDatabase((dir / "registry.db").string().c_str());
    const std::string rom = (dir / "lx4200.rom").string();
    WriteImage(rom, megabytes << 20);
    // The printers stay installing: no restart interrupts the measurements.
    const std::vector<std::string> common = {"--model", "LX-4200", "--firmware",        kOld,   "--new-firmware", kNew,
                                             "--rom",   rom,       "--install-seconds", "36000"};
    Engine engine;
    if (!engine.module) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    printf("image: %zu MB\n", megabytes);

    // Network.
    tessel::harness::TestNetwork network;
    tessel::harness::TestHost* host = network.AddHost(&why);
    ChildProcess netSim;
    std::vector<std::string> netArgs = common;
    netArgs.insert(netArgs.end(), {"--snmp", "--http-port", "80", "--bind-any", "--raw-port", "9100"});
    if (!host || !tessel::harness::StartPrinterSim(netSim, netArgs, host, {}, 60000)) {
        fprintf(stderr, "no network printer: %s\n", why.c_str());
        return 1;
    }
    const double upload = TimeTransfer(engine, dir, "NW", host->IPv4(), rom);
    // The 400 bytes are the form's estimated share around the file.
    const uint64_t body = (megabytes << 20) + 400;  // the file and the form around it
    // Steps are the body rounded up to 65,000 bytes, each 40 ms of pauses: 32 MB gives 33,554,832
    // bytes, 517 steps and a floor of 20.68 s.
    const double floor = static_cast<double>((body + 64999) / 65000) * 0.040;
    printf("network upload: %.2f s, pauses %.2f s, above the pauses %.2f s (%.1f%%)\n", upload, floor, upload - floor,
           100.0 * (upload - floor) / floor);
    // Read before the 1 GB upload, so the second reading shows what that upload added to the peak.
    const long netPeak = PeakKilobytes(netSim.Pid());
    const bool bigUpload = RawUpload(host->IPv4(), 1ull << 30);
    printf("printer-sim peak memory: %ld kB after the upload, %ld kB after 1 GB more (%s)\n", netPeak,
           PeakKilobytes(netSim.Pid()), bigUpload ? "answered" : "not answered");

    // USB: the engine and the plain sender take turns, each to printers of
    // its own; the best of three runs each (the machine may be busy).
    const std::string socketPath = (dir / "usb.sock").string();
    std::vector<std::string> usbArgs = common;
    // Seven printers: the plain sender uses 2, 4 and 6, the engine USB001, USB003 and USB005, and
    // the 1 GB burst printer 7, so each one takes a single transfer.
    usbArgs.insert(usbArgs.end(), {"--usb-socket", socketPath, "--printers", "7"});
    ChildProcess usbSim;
    if (!tessel::harness::StartPrinterSim(usbSim, usbArgs, nullptr, {}, 60000)) {
        fprintf(stderr, "no USB printer\n");
        return 1;
    }
    // Set before the first USB TimeTransfer, in this process's environment, so the engine loaded
    // here sees it.
    setenv("TESSEL_USB_SIM", socketPath.c_str(), 1);
    std::vector<BYTE> bytes(kPjl, kPjl + sizeof kPjl - 1);
    const std::vector<BYTE> image = ReadAll(rom);
    bytes.insert(bytes.end(), image.begin(), image.end());
    PlainSender plain(socketPath);
    // 1e9 lets the first successful run win std::min; usb stays 1e9 when every engine run fails.
    double usb = 1e9, plainSeconds = 1e9;
    bool sent = true;
    for (int run = 0; run < 3; ++run) {
        const auto started = Clock::now();
        // Send is the left operand, so it still runs after an earlier failure, while `sent`
        // remembers any failure.
        sent = plain.Send(static_cast<size_t>(2 * run + 2), bytes, 4096) && sent;
        plainSeconds = std::min(plainSeconds, Seconds(Clock::now() - started));
        const double seconds = TimeTransfer(engine, dir, "USB", "USB00" + std::to_string(2 * run + 1), rom);
        if (seconds > 0)
            usb = std::min(usb, seconds);
    }
    const double mb = static_cast<double>(megabytes);
    printf("USB transfer: %.2f s, %.1f MB/s; plain sender: %.2f s, %.1f MB/s%s; ratio %.2f\n", usb, mb / usb,
           plainSeconds, mb / plainSeconds, sent ? "" : " (failed)", plainSeconds / usb);
    const long usbPeak = PeakKilobytes(usbSim.Pid());
    // 64 MiB of 0x5A after the PJL prefix, sent sixteen times in 64 KiB pieces to printer 7, about
    // 1 GB in all; the loop stops at the first failure.
    std::vector<BYTE> big(std::vector<BYTE>(kPjl, kPjl + sizeof kPjl - 1));
    big.resize(big.size() + (64u << 20), 0x5A);
    bool bigSent = true;
    for (int i = 0; i < 16 && bigSent; ++i)
        bigSent = plain.Send(7, big, 65536);
    printf("printer-sim peak memory: %ld kB after the transfers, %ld kB after 1 GB more (%s)\n", usbPeak,
           PeakKilobytes(usbSim.Pid()), bigSent ? "sent" : "failed");

    dlclose(engine.module);
    netSim.Stop();
    usbSim.Stop();
    fs::remove_all(dir);
    return 0;
}
