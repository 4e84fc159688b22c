// The HTTP client's multipart upload beside `curl -F`, on loopback:
//  - to printer-sim's upload page, and
//  - to a minimal sink in this program (reads and discards the body, answers
//    200), which is the client's own ceiling.
// The client runs as the engine drives it (BeginUpload, then QueryPostStat
// and Proceed(65000) until the answer), without the engine's pauses between
// steps; curl sends the same file and field. Runs are paired and alternate
// which of the two goes first. The ratio is the client's throughput ÷ curl's
// (curl's time ÷ the client's), against curl's own transfer time
// (-w %{time_total}, without its start-up) and against its wall time.
// Built, not run by ctest.
// Usage: engine_upload_bench [runs, default 5] [payload MB ..., default 32 128]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/http/HttpClient.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "win/wtext.h"

// Passed to posix_spawnp so curl inherits this program's environment.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Tarvo::CHttpClientW;

namespace {

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Same generator and seed as for every size, so a payload's bytes are the same from run to run.
void WritePayLoad(const std::string& path, size_t bytes)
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

// Measures this process, which holds both the HTTP client and the Sink's thread.
long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return atol(line.c_str() + 6);
    return -1;
}

// One connection at a time: the head, "100 Continue" when asked for, the body
// of Content-Length bytes read and dropped, "200 OK", close. Every read ends
// within 30 s.
class Sink {
public:
    // Binds a loopback port of number 0 so the kernel picks a free one, read back with
    // getsockname; on any failure m_port stays 0 and no thread starts, which main treats as no
    // sink.
    Sink()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // m_stop is seen within the 100 ms poll timeout, but an Answer in progress can hold the join
    // for up to its 30 s socket limits.
    ~Sink()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    int Port() const { return m_port; }

private:
    void Serve()
    {
        std::vector<char> buffer(1 << 20);
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            timeval limit{30, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            Answer(fd, buffer);
            ::close(fd);
        }
    }

    static void Answer(int fd, std::vector<char>& buffer)
    {
        std::string head;
        size_t end = std::string::npos;
        // Reads in 4096-byte pieces until the blank line ending the head, giving up after 64 KiB
        // of head or on a closed or timed-out socket.
        while (end == std::string::npos && head.size() < 65536) {
            const ssize_t got = ::recv(fd, buffer.data(), 4096, 0);
            if (got <= 0)
                return;
            head.append(buffer.data(), static_cast<size_t>(got));
            end = head.find("\r\n\r\n");
        }
        if (end == std::string::npos)
            return;
        unsigned long long length = 0;
        bool expect = false;
        // Skips the request line and scans header lines case-insensitively; any Expect header gets
        // 100 Continue whatever its value, and without Content-Length the length stays 0 and the
        // answer goes at once.
        for (size_t at = head.find("\r\n") + 2; at < end;) {
            const size_t next = head.find("\r\n", at);
            const std::string line = head.substr(at, next - at);
            if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0)
                length = strtoull(line.c_str() + 15, nullptr, 10);
            if (strncasecmp(line.c_str(), "Expect:", 7) == 0)
                expect = true;
            at = next + 2;
        }
        if (expect) {
            const char go[] = "HTTP/1.1 100 Continue\r\n\r\n";
            ::send(fd, go, sizeof go - 1, MSG_NOSIGNAL);
        }
        // Bytes read past the head already belong to the body: a 300-byte read whose blank line
        // starts at 200 leaves 300 - 200 - 4 = 96 body bytes counted.
        unsigned long long received = head.size() - end - 4;
        while (received < length) {
            const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                return;
            received += static_cast<unsigned long long>(got);
        }
        // A fixed 200 answer, then a write shutdown so the client sees the end; Serve closes the
        // socket afterwards.
        const char ok[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
        ::send(fd, ok, sizeof ok - 1, MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The upload as the engine drives it; seconds, negative on failure.
double ClientUpload(const std::string& url, const std::string& path)
{
    // The time includes constructing the client and adding its parameters.
    const auto started = Clock::now();
    try {
        CHttpClientW client;
        client.SetUtf8Encoding(TRUE);
        client.SetInternetAccessType(INTERNET_OPEN_TYPE_DIRECT);
        client.m_dwTimeout = 60000;
        client.AddParam(L"name", L"file_download");
        client.AddParam(L"file_download", tessel::platform::Utf8ToWide(path).c_str(), CHttpClientW::PARAM_ATTR_FILE);
        client.BeginUpload(tessel::platform::Utf8ToWide(url).c_str(), FALSE);
        CHttpClientW::CHttpPostStat stat;
        // QueryPostStat then Proceed(65000), as the engine alternates them, until Proceed returns
        // a response; a status other than 200 or any exception gives -1.
        for (;;) {
            client.QueryPostStat(stat);
            if (std::unique_ptr<CHttpClientW::CHttpResponse> response{client.Proceed(65000)}) {
                if (response->GetStatus() != 200)
                    return -1;
                break;
            }
        }
    } catch (...) {
        return -1;
    }
    return Seconds(Clock::now() - started);
}

struct CurlTimes {
    // Both stay -1 on any failure; main checks transfer.
    double wall = -1;      // the program's run, start-up included
    double transfer = -1;  // its own time_total
};

// `curl -F` with the same field and file.
CurlTimes CurlUpload(const std::string& url, const std::string& path)
{
    CurlTimes times;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return times;
    // -w prints "<code> <time_total>", which is parsed after curl exits.
    std::vector<std::string> args = {"curl", "-s", "-S", "-o", "/dev/null", "-w", "%{http_code} %{time_total}"};
    args.insert(args.end(), {"--max-time", "120", "-F", "name=file_download", "-F", "file_download=@" + path, url});
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // curl's stdout goes to the pipe; the parent closes its write end so the read loop sees end of
    // file when curl exits.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const auto started = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; spawned == 0 && (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    ::close(out[0]);
    int status = -1;
    // Failure when the spawn fails, curl is not reaped, ends by a signal or exits nonzero.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return times;
    const double wall = Seconds(Clock::now() - started);
    if (text.rfind("200 ", 0) != 0)
        return times;
    times.wall = wall;
    // time_total starts right after the four characters "200 ".
    times.transfer = strtod(text.c_str() + 4, nullptr);
    return times;
}

struct Summary {
    double median, low, high;
};

// Takes a copy and sorts it; the median is the middle value or the mean of the two middle ones:
// {3, 1, 2, 4} gives 2.5, low 1, high 4. main calls it only with values present.
Summary Summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// printer-sim on a loopback port of its own; its base URL, or "" when it did not start.
std::string StartSim(tessel::harness::ChildProcess& sim)
{
    // Port 0 lets printer-sim choose; it announces "http <port>" and then "ready", each line
    // waited for up to 20 s.
    if (!sim.Start({tessel::harness::PrinterSimPath(), "--model", "LX-4200", "--http-port", "0"}))
        return "";
    std::string line, port;
    while (sim.ReadLine(line, 20000)) {
        if (line.rfind("http ", 0) == 0)
            port = line.substr(5);
        if (line == "ready")
            return port.empty() ? "" : "http://127.0.0.1:" + port;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    // Ignored so a write to a closed socket or pipe returns an error instead of ending the
    // program.
    signal(SIGPIPE, SIG_IGN);
    // At least one run; a non-numeric argument gives atoi 0 and so one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::vector<size_t> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(strtoul(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = {32, 128};

    const fs::path dir = fs::temp_directory_path() / ("tessel-upload-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    tessel::harness::ChildProcess sim;
    const std::string simBase = StartSim(sim);
    Sink sink;
    if (simBase.empty() || sink.Port() == 0) {
        fprintf(stderr, "no printer-sim or no sink\n");
        fs::remove_all(dir);
        return 1;
    }
    const struct {
        const char* name;
        std::string url;
    } targets[] = {{"printer-sim", simBase + "/FileDownload.cgi"},
                   {"sink", "http://127.0.0.1:" + std::to_string(sink.Port()) + "/FileDownload.cgi"}};

    printf("ratio = the client's throughput / curl -F's (curl's time / the client's); %d paired runs, "
           "alternating which goes first\n",
           runs);
    bool failed = false;
    for (const size_t& megabytes : sizes) {
        const std::string path = (dir / ("payload-" + std::to_string(megabytes) + ".bin")).string();
        WritePayLoad(path, megabytes << 20);
        // Comparing addresses finds the first size, so the baseline memory is printed once, after
        // its payload is written.
        if (&megabytes == &sizes.front())
            printf("peak memory of this program (client and sink) before the uploads: %ld kB\n", PeakKilobytes());
        for (const auto& target : targets) {
            // One unmeasured pair: the file in the page cache, the programs loaded.
            ClientUpload(target.url, path);
            CurlUpload(target.url, path);
            std::vector<double> client, curlWall, curlTransfer, ratio, ratioWall;
            for (int run = 0; run < runs; ++run) {
                double ours = -1;
                CurlTimes theirs;
                // Even runs start with the client, odd runs with curl, so neither always gets a
                // warmer start.
                if (run % 2 == 0) {
                    ours = ClientUpload(target.url, path);
                    theirs = CurlUpload(target.url, path);
                } else {
                    theirs = CurlUpload(target.url, path);
                    ours = ClientUpload(target.url, path);
                }
                // A failed pair is dropped from all five lists, keeping them the same length and
                // paired.
                if (ours <= 0 || theirs.transfer <= 0) {
                    fprintf(stderr, "%s, %zu MB, run %d: an upload failed (client %.3f, curl %.3f)\n", target.name,
                            megabytes, run, ours, theirs.transfer);
                    failed = true;
                    continue;
                }
                client.push_back(ours);
                curlWall.push_back(theirs.wall);
                curlTransfer.push_back(theirs.transfer);
                // Above 1 means the client was faster: curl 0.5 s against the client's 0.4 s gives
                // 1.25.
                ratio.push_back(theirs.transfer / ours);
                ratioWall.push_back(theirs.wall / ours);
            }
            if (client.empty())
                continue;
            const double mb = static_cast<double>(megabytes);
            const Summary c = Summarise(client), t = Summarise(curlTransfer), w = Summarise(curlWall),
                          r = Summarise(ratio), rw = Summarise(ratioWall);
            printf("%-11s %4zu MB: client %.3f s (%.3f-%.3f, %.0f MB/s), curl %.3f s (%.3f-%.3f, %.0f MB/s; "
                   "wall %.3f s); ratio %.2f (%.2f-%.2f), against curl's wall time %.2f (%.2f-%.2f)\n",
                   target.name, megabytes, c.median, c.low, c.high, mb / c.median, t.median, t.low, t.high,
                   mb / t.median, w.median, r.median, r.low, r.high, rw.median, rw.low, rw.high);
            fflush(stdout);
        }
        printf("peak memory of this program (client and sink) after the %zu MB uploads: %ld kB\n", megabytes,
               PeakKilobytes());
        // Each payload is deleted once its size is done, so only one is on disk at a time.
        fs::remove(path);
    }
    sim.Stop();
    fs::remove_all(dir);
    return failed ? 1 : 0;
}
