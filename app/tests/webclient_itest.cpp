// TesselApp's printer web client against the printer's web server on port 80
// of a network namespace of the test's own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/discovery/DeviceHTTPClient.h"
#include "sim/harness/TestNetwork.h"
#include "sim/web/WebServer.h"
#include "testing/temp_folder.h"

using tessel::sim::WebServer;
using tessel::sim::WebServerOptions;
using ZIZ::DeviceIO::HTTPClient;

namespace {

// Each test runs in a network namespace of its own, so loopback port 80 belongs to it alone. A
// test is skipped when the namespace cannot be entered.
class WebClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
            GTEST_SKIP() << why;
    }

    // Port 80 overrides whatever the options say. A failed start is reported, but the server is
    // still returned.
    std::unique_ptr<WebServer> StartWeb(WebServerOptions options = {})
    {
        options.port = 80;
        auto server = std::make_unique<WebServer>(options);
        std::string error;
        EXPECT_TRUE(server->Start(&error)) << error;
        return server;
    }

    static bool OpenClient(HTTPClient& client)
    {
        client.SetServer(L"127.0.0.1");
        return client.Open();
    }

    // Counts regular files at any depth and gives 0 for a missing folder, so tests can check that
    // no temporary file is left.
    static size_t FilesIn(const std::filesystem::path& folder)
    {
        size_t count = 0;
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    TempFolder folder;
};

}  // namespace

TEST_F(WebClient, PrinterThatKeepsRefusingGivesNoFile)
{
    WebServerOptions options;
    options.userName = "admin";
    options.password = "secret";
    auto web = StartWeb(options);
    web->SetAnswer("/GlanceBoard/GB.xml", {200, {}, "<StatusMonitorInfo/>"});
    HTTPClient client;
    ASSERT_TRUE(OpenClient(client));
    const std::wstring kept = folder.Path(L"GB.xml");
    BYTE* buffer = nullptr;
    int received = -1;
    // The server asks for credentials that the client never gives.
    EXPECT_FALSE(client.DownloadToTempFile(L"/GlanceBoard/GB.xml", &buffer, &received, true, kept.c_str(), 0));
    ASSERT_EQ(web->Requests().size(), 3u) << "the first request and two after a new connection each";
    for (const auto& request : web->Requests())
        EXPECT_EQ(request.method, "GET");
    // On failure every output stays as it was: buffer null, received -1, no kept file.
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(received, -1);
    EXPECT_FALSE(std::filesystem::exists(folder.Native() + "/GB.xml"));
}

TEST_F(WebClient, BodyIntoTheKeptFileAndMemory)
{
    auto web = StartWeb();
    const std::string document = "<ZEL><Printer>LX-4200</Printer></ZEL>";
    web->SetAnswer("/ZEL/ZEL.xml", {200, {{"Content-Type", "text/xml"}}, document});
    HTTPClient client;
    ASSERT_TRUE(OpenClient(client));
    const std::wstring kept = folder.Path(L"ZEL.xml");
    // The buffer starts as a 3-byte malloc block, smaller than the body. Afterwards it holds the
    // whole body and is released with free.
    BYTE* buffer = static_cast<BYTE*>(malloc(3));
    int received = 0;
    ASSERT_TRUE(client.DownloadToTempFile(L"/ZEL/ZEL.xml", &buffer, &received, true, kept.c_str(), 0));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(received)), document);
    EXPECT_EQ(folder.Read("ZEL.xml"), document);
    free(buffer);

    // Read: through a temporary file below the current folder, with a zero byte after the body.
    const auto previous = std::filesystem::current_path();
    // Read puts its temporary file under the current folder, so the current folder is moved into
    // the test folder and moved back afterwards.
    std::filesystem::current_path(folder.Native());
    std::vector<BYTE> data;
    ASSERT_TRUE(client.Open());
    // The count excludes the zero byte that Read appends after the body.
    EXPECT_EQ(client.Read(L"/ZEL/ZEL.xml", &data), static_cast<int>(document.size()));
    std::filesystem::current_path(previous);
    EXPECT_EQ(std::string(data.begin(), data.end()), document + std::string(1, '\0'));
    EXPECT_EQ(FilesIn(folder.Native() + "/temp"), 0u) << "the temporary file is gone";
}

TEST_F(WebClient, ErrorAnswerGivesNoFile)
{
    auto web = StartWeb();
    web->SetAnswer("/broken", {500, {}, "internal error page"});
    // /missing has no answer set, while /broken answers 500. Both must leave every output
    // untouched.
    for (const wchar_t* path : {L"/missing", L"/broken"}) {
        HTTPClient client;
        ASSERT_TRUE(OpenClient(client));
        const std::wstring kept = folder.Path(L"page.xml");
        BYTE* buffer = nullptr;
        int received = -1;
        EXPECT_FALSE(client.DownloadToTempFile(path, &buffer, &received, true, kept.c_str(), 0));
        EXPECT_FALSE(std::filesystem::exists(folder.Native() + "/page.xml"));
        EXPECT_EQ(buffer, nullptr);
        // Each call below is preceded by Open, since a fetch closes the client's handles.
        ASSERT_TRUE(client.Open());
        std::vector<BYTE> data{7};
        EXPECT_EQ(client.FetchToTempFile(path, &data, 0), 0);
        // A failed fetch returns 0 and leaves the vector's old contents in place.
        EXPECT_EQ(data, std::vector<BYTE>{7});
        ASSERT_TRUE(client.Open());
        wchar_t* text = nullptr;
        EXPECT_EQ(client.GetResponseText(path, &text, 0), 0);
        EXPECT_EQ(text, nullptr);
    }
}

TEST_F(WebClient, EmptyBodyIsOneZeroByte)
{
    auto web = StartWeb();
    web->SetAnswer("/empty", {200, {}, ""});
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Native());
    HTTPClient client;
    ASSERT_TRUE(OpenClient(client));
    std::vector<BYTE> data{1, 2, 3};
    // The return is 0 here as well, as for an error; only the data, now a single zero byte, tells
    // the two apart.
    EXPECT_EQ(client.FetchToTempFile(L"/empty", &data, 0), 0);
    std::filesystem::current_path(previous);
    EXPECT_EQ(data, std::vector<BYTE>{0});
}

TEST_F(WebClient, TimeOutsOfEveryRequest)
{
    struct Case {
        DWORD asked;
        DWORD set;
    } cases[] = {{0, 5000}, {500, 5000}, {1000, 5000}, {1001, 1001}, {60000, 60000}};
    for (const Case& c : cases)
        EXPECT_EQ(HTTPClient::TimeoutFor(c.asked), c.set) << c.asked;

    // A printer that takes the request and never answers: every request
    // waits 5000 ms, whatever was set while no request was open.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    HTTPClient client;
    client.SetTimeouts(60000);
    ASSERT_TRUE(OpenClient(client));
    const auto start = std::chrono::steady_clock::now();
    std::vector<BYTE> data;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Native());
    EXPECT_EQ(client.FetchToTempFile(L"/never", &data, 0), 0);
    std::filesystem::current_path(previous);
    const auto took = std::chrono::steady_clock::now() - start;
    // The 60000 set before Open does not apply. The bounds allow for scheduling around the 5000 ms
    // wait.
    EXPECT_GE(took, std::chrono::milliseconds(4500));
    EXPECT_LT(took, std::chrono::milliseconds(15000));
    close(listener);
}

TEST_F(WebClient, NoHandleAfterAFetch)
{
    auto web = StartWeb();
    web->SetAnswer("/a", {200, {}, "body"});
    HTTPClient client;
    ASSERT_TRUE(OpenClient(client));
    wchar_t* text = nullptr;
    // The count is in characters, and the text is allocated with new[], so the caller deletes it
    // with delete[].
    EXPECT_EQ(client.GetResponseText(L"/a", &text, 0), 4);
    delete[] text;
    text = nullptr;
    // The fetch closed the request, the connection and the session.
    EXPECT_EQ(client.GetResponseText(L"/a", &text, 0), 0);
    EXPECT_EQ(text, nullptr);
    // The second call never reached the server: it saw a single request.
    EXPECT_EQ(web->Requests().size(), 1u);
    // With no handles left, Close and Write both return 1.
    EXPECT_EQ(client.Close(), 1);
    EXPECT_EQ(client.Write(L"/a", nullptr), 1);
}

TEST_F(WebClient, ReadFromTwoThreads)
{
    auto web = StartWeb();
    const std::string big(200000, 'g');
    web->SetAnswer("/big", {200, {}, big});
    web->SetAnswer("/small", {200, {}, "small"});
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Native());
    std::atomic<int> good{0};
    // Each thread makes five fetches, each with a new client. A good fetch returns the body's
    // length, and its data, without the trailing zero byte, equals the body.
    auto reader = [&](const wchar_t* path, const std::string& expected) {
        for (int i = 0; i < 5; ++i) {
            HTTPClient client;
            std::vector<BYTE> data;
            if (OpenClient(client) && client.Read(path, &data) == static_cast<int>(expected.size()) &&
                std::string(data.begin(), data.end() - 1) == expected)
                ++good;
        }
    };
    std::thread first(reader, L"/big", big);
    std::thread second(reader, L"/small", std::string("small"));
    first.join();
    second.join();
    std::filesystem::current_path(previous);
    // Two threads times five fetches: every fetch must succeed. Afterwards the shared temp folder
    // must hold no file.
    EXPECT_EQ(good, 10);
    EXPECT_EQ(FilesIn(folder.Native() + "/temp"), 0u);
}
