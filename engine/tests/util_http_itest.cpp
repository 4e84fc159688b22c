// The device HTTP client against the printer's web server and a scripted
// server, both on 127.0.0.1:80 in a network namespace of the test's own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/util/DeviceHTTPClient.h"
#include "sim/harness/TestNetwork.h"
#include "sim/web/WebServer.h"

using tessel::sim::WebAnswer;
using tessel::sim::WebServer;
using tessel::sim::WebServerOptions;
using ZIZ::DeviceIO::HTTPClient;

namespace {

// Its byte count, sizeof kUtf8Page - 1, is what GetResponseText and Read return for this page.
const char kUtf8Page[] = "Gr\xC3\xBC\xC3\x9F"
                         "e \xE2\x82\xAC 1";

// Answers each connection with the next scripted reply (the last one
// repeats) and closes it; an empty reply means: read, then never answer.
class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<std::string> replies) : m_replies(std::move(replies)) {}
    // Order matters: m_stop first, then shutdown wakes the accept blocked in Serve so that it
    // returns, then join, and only then close the descriptors the thread was using, including the
    // connections held open unanswered.
    ~ScriptedServer()
    {
        m_stop = true;
        if (m_listener >= 0)
            shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            close(m_listener);
        for (int held : m_held)
            close(held);
    }

    // SO_REUSEADDR lets port 80 be bound again right after an earlier server in the same namespace
    // closed; on a failed bind or listen, the socket stays in m_listener for the destructor to
    // close.
    bool Start()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(80);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 8) != 0)
            return false;
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    // Counts accepted connections, one reply each.
    int Requests() const { return m_requests; }
    // After its reply the server sends one more byte every period until the
    // client goes.
    void TrickleAfterReply(std::chrono::milliseconds period) { m_trickle = period; }

    // A complete response with Content-Length and Connection: close, so the client knows where the
    // body ends.
    static std::string Reply(int status, const std::string& body)
    {
        return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void Serve()
    {
        // Handles one connection at a time: only the head up to the blank line is read, and any
        // body is ignored.
        while (!m_stop) {
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::string head;
            char buffer[1024];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                head.append(buffer, static_cast<size_t>(n));
            }
            // Replies are taken in order and the last one repeats: with three replies, the fifth
            // connection (index 4) gets index 2. m_replies must not be empty.
            const size_t index = static_cast<size_t>(m_requests++);
            const std::string& reply = m_replies[index < m_replies.size() ? index : m_replies.size() - 1];
            if (reply.empty()) {
                m_held.push_back(client);  // silent: the connection stays open, unanswered
                continue;
            }
            send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            // Stops when the client has gone and send fails, or on shutdown; m_trickle is set
            // before Start, so this thread sees it from the first connection.
            while (m_trickle.count() > 0 && !m_stop) {
                std::this_thread::sleep_for(m_trickle);
                if (send(client, "x", 1, MSG_NOSIGNAL) != 1)
                    break;
            }
            close(client);
        }
    }

    std::vector<std::string> m_replies;
    int m_listener = -1;
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_stop{false};
    std::chrono::milliseconds m_trickle{0};
    std::vector<int> m_held;
    std::thread m_thread;
};

class DeviceHttp : public ::testing::Test {
protected:
    // Without a namespace of its own the test is skipped, since it binds port 80 on 127.0.0.1.
    void SetUp() override
    {
        std::string why;
        if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
            GTEST_SKIP() << why;
        char pattern[] = "/tmp/device-http-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }

    std::unique_ptr<WebServer> StartWeb(WebServerOptions options = {})
    {
        // Port 80 is forced whatever the options say; EXPECT is used instead of ASSERT because
        // gtest's fatal assertions only work in functions returning void.
        options.port = 80;
        auto server = std::make_unique<WebServer>(options);
        std::string error;
        EXPECT_TRUE(server->Start(&error)) << error;
        return server;
    }

    // Widens byte by byte, which suits the ASCII paths that mkdtemp gives.
    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    // Files left in a folder (the temporary files must be gone).
    static size_t FilesIn(const std::string& folder)
    {
        size_t count = 0;
        // A missing folder counts as empty.
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    std::string m_folder;
};

}  // namespace

TEST_F(DeviceHttp, TextFileAndMemoryForms)
{
    auto web = StartWeb();
    web->SetAnswer("/status.xml", {200, {{"Content-Type", "text/xml"}}, kUtf8Page});
    web->SetAnswer("/empty", {200, {}, ""});

    HTTPClient client;
    EXPECT_EQ(client.SetServer(L"127.0.0.1"), 1);
    ASSERT_TRUE(client.Open());
    wchar_t* text = nullptr;
    // The count is in bytes of the page, not in wide characters.
    EXPECT_EQ(client.GetResponseText(L"/status.xml", &text, 0), static_cast<int>(sizeof kUtf8Page - 1));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, L"Gr\u00fc\u00dfe \u20ac 1");
    delete[] text;

    // Each request closes its handles: the next one needs Open again.
    EXPECT_EQ(client.GetResponseText(L"/status.xml", &text, 0), 0);
    // The call without Open sent nothing, so there is still one request.
    ASSERT_EQ(web->Requests().size(), 1u);
    EXPECT_EQ(web->Requests()[0].method, "GET");
    EXPECT_EQ(web->Requests()[0].path, "/status.xml");

    ASSERT_TRUE(client.Open());
    // An empty body gives 0 and still an allocated empty text to delete.
    EXPECT_EQ(client.GetResponseText(L"/empty", &text, 0), 0);
    EXPECT_STREQ(text, L"");
    delete[] text;

    // Into a given file, kept; and through a temporary file, removed.
    ASSERT_TRUE(client.Open());
    // It is released with free after the downloads, so it starts as a malloc block.
    BYTE* buffer = static_cast<BYTE*>(malloc(4));
    int received = -1;
    const std::string given = m_folder + "/given.bin";
    ASSERT_TRUE(client.DownloadToTempFile(L"/status.xml", &buffer, &received, true, Wide(given).c_str(), 0));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(received)), kUtf8Page);
    std::ifstream kept(given, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), kUtf8Page);

    // TMPDIR points the temporary file into m_folder, whose temp subfolder FilesIn checks is left
    // without files.
    setenv("TMPDIR", m_folder.c_str(), 1);
    ASSERT_TRUE(client.Open());
    ASSERT_TRUE(client.DownloadToTempFile(L"/empty", &buffer, &received, false, L"", 0));
    EXPECT_EQ(received, 0);
    EXPECT_EQ(FilesIn(m_folder + "/temp"), 0u);
    unsetenv("TMPDIR");
    free(buffer);

    // Read goes through a temporary file below the current folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    std::vector<BYTE> data;
    EXPECT_EQ(client.Read(L"/status.xml", &data), 0) << "not open";
    ASSERT_TRUE(client.Open());
    EXPECT_EQ(client.Read(L"/status.xml", &data), static_cast<int>(sizeof kUtf8Page - 1));
    // data holds a trailing zero byte past the count, so it matches all of kUtf8Page including its
    // terminator.
    EXPECT_EQ(std::string(data.begin(), data.end()), std::string(kUtf8Page, sizeof kUtf8Page));
    ASSERT_TRUE(client.Open());
    EXPECT_EQ(client.FetchToTempFile(L"/empty", &data, 0), 0);
    // An empty body leaves just that one zero byte.
    EXPECT_EQ(data, std::vector<BYTE>{0});
    EXPECT_EQ(FilesIn(m_folder + "/temp"), 0u);
    std::filesystem::current_path(previous);
    EXPECT_EQ(client.Write(L"/x", &data), 1);
    EXPECT_EQ(client.Close(), 1);
}

// A printer that still refuses after the third request has given no file.
TEST_F(DeviceHttp, AlwaysUnauthorisedFailsAfterThreeRequests)
{
    WebServerOptions options;
    options.userName = "admin";
    options.password = "secret";
    auto web = StartWeb(options);
    web->SetAnswer("/page", {200, {}, "hidden"});

    HTTPClient client;
    client.SetServer(L"127.0.0.1");
    ASSERT_TRUE(client.Open());
    wchar_t* text = nullptr;
    EXPECT_EQ(client.GetResponseText(L"/page", &text, 0), 0);
    EXPECT_EQ(web->Requests().size(), 3u);
    EXPECT_EQ(text, nullptr);
}

// An error page or a body that broke off is no file of the printer's: the
// fetch fails and the caller's file is not left behind.
TEST_F(DeviceHttp, ErrorAnswersAndBrokenBodiesFail)
{
    const std::string broken = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789";
    // Three connections: the two downloads get the 500 page and a body cut off at 10 of 100 bytes,
    // and GetResponseText gets the last broken reply.
    ScriptedServer server({ScriptedServer::Reply(500, "server error page"), broken, broken});
    ASSERT_TRUE(server.Start());
    const std::string given = m_folder + "/given.bin";
    for (int i = 0; i < 2; ++i) {
        HTTPClient client;
        client.SetServer(L"127.0.0.1");
        ASSERT_TRUE(client.Open());
        BYTE* buffer = nullptr;
        int received = -1;
        EXPECT_FALSE(client.DownloadToTempFile(L"/x", &buffer, &received, true, Wide(given).c_str(), 0)) << i;
        // A failed download leaves both outputs as they were.
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(received, -1);
        EXPECT_FALSE(std::filesystem::exists(given)) << i;
    }
    HTTPClient client;
    client.SetServer(L"127.0.0.1");
    ASSERT_TRUE(client.Open());
    wchar_t* text = nullptr;
    EXPECT_EQ(client.GetResponseText(L"/x", &text, 0), 0);
    EXPECT_EQ(text, nullptr);
}

// A body trickled a byte at a time keeps every read of it short, but the
// whole body gets ten receive time-outs (40 s), not as long as the printer likes.
TEST_F(DeviceHttp, TrickledBodyEndsWithinItsBound)
{
    ScriptedServer server({"HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\nConnection: close\r\n\r\n"});
    server.TrickleAfterReply(std::chrono::milliseconds(500));
    ASSERT_TRUE(server.Start());
    HTTPClient client;
    client.SetServer(L"127.0.0.1");
    ASSERT_TRUE(client.Open());
    const auto start = std::chrono::steady_clock::now();
    std::vector<BYTE> data;
    EXPECT_EQ(client.FetchToTempFile(L"/slow", &data, 0), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    // At 500 ms a byte, the full body would take 500000 s, so the upper bound shows that the
    // client gave up, and the lower bound shows that it did not stop before its time-outs ran.
    EXPECT_GE(took, std::chrono::seconds(39));
    EXPECT_LT(took, std::chrono::seconds(50));
}

TEST_F(DeviceHttp, RepeatedRunGivesItsOwnAnswer)
{
    // Read repeats after the 401 and returns 8, the length of "granted!"; data again has a
    // trailing zero byte, hence end() - 1.
    ScriptedServer server({ScriptedServer::Reply(401, "denied"), ScriptedServer::Reply(200, "granted!")});
    ASSERT_TRUE(server.Start());
    HTTPClient client;
    client.SetServer(L"127.0.0.1");
    ASSERT_TRUE(client.Open());
    std::vector<BYTE> data;
    char pattern[] = "/tmp/device-http-cwd-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const auto previous = std::filesystem::current_path();
    // A fresh current folder for this run, removed afterwards.
    std::filesystem::current_path(pattern);
    EXPECT_EQ(client.Read(L"/file", &data), 8);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(pattern);
    EXPECT_EQ(std::string(data.begin(), data.end() - 1), "granted!");
    EXPECT_EQ(server.Requests(), 2);
}

TEST_F(DeviceHttp, SilentServerTimesOut)
{
    // An empty reply keeps the connection open and unanswered, so only the client's time-out ends
    // the call.
    ScriptedServer server({""});
    ASSERT_TRUE(server.Start());
    HTTPClient client;
    client.SetServer(L"127.0.0.1");
    ASSERT_TRUE(client.Open());
    const auto start = std::chrono::steady_clock::now();
    wchar_t* text = nullptr;
    EXPECT_EQ(client.GetResponseText(L"/never", &text, 0), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(DeviceHttp, NobodyListening)
{
    HTTPClient client;
    client.SetServer(L"127.0.0.1");
    ASSERT_TRUE(client.Open());
    // Nothing listens on port 80 in the namespace; the failed fetch leaves data at {7}.
    std::vector<BYTE> data{7};
    EXPECT_EQ(client.FetchToTempFile(L"/x", &data, 0), 0);
    EXPECT_EQ(data, std::vector<BYTE>{7});
}

TEST_F(DeviceHttp, ReadsFromSeveralThreads)
{
    auto web = StartWeb();
    std::string big(300000, 'q');
    web->SetAnswer("/a", {200, {}, big});
    web->SetAnswer("/b", {200, {}, "small"});
    // The current folder is process-wide, so it is set once before the threads start and restored
    // after they join.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3; ++i) {
                HTTPClient client;
                client.SetServer(L"127.0.0.1");
                std::vector<BYTE> data;
                if (!client.Open())
                    continue;
                // Threads alternate: thread 0 reads /a, /b, /a and thread 1 reads /b, /a, /b, so
                // both sizes run at once.
                const bool isBig = (t + i) % 2 == 0;
                const int n = client.Read(isBig ? L"/a" : L"/b", &data);
                const std::string expected = isBig ? big : "small";
                if (n == static_cast<int>(expected.size()) && std::string(data.begin(), data.end() - 1) == expected)
                    ++good;
            }
        });
    for (auto& t : threads)
        t.join();
    std::filesystem::current_path(previous);
    // 4 threads × 3 reads, every one whole, and no temporary file left behind.
    EXPECT_EQ(good, 12);
    EXPECT_EQ(FilesIn(m_folder + "/temp"), 0u);
}
