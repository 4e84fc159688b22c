// The HTTP client against the printer's web server (and openssl s_server) on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/http/HttpClient.h"
#include "sim/web/WebServer.h"
#include "tessel/clock.h"
#include "tessel/handle.h"
#include "tessel/internet.h"
#include "win/clock.h"
#include "win/event.h"
#include "win/handle.h"
#include "win/wtext.h"

// Declared so that Child can hand the test process's own environment to every program it spawns.
extern char** environ;

using namespace Tarvo;
using namespace tessel::sim;
using tessel::platform::Utf8ToWide;
using tessel::platform::WideToUtf8;

namespace {

// The server keeps what it received for the test to look at.
WebServerOptions KeptUploads()
{
    // The fixture's server is built from these options, so Uploads() holds each multipart body and
    // its parsed parts after a test.
    WebServerOptions options;
    options.keepUploads = true;
    return options;
}

// This must equal the boundary in the client's upload Content-Type; the expected bodies, the
// Content-Type check and the Python script all use these same characters.
const char kBoundary[] = "7d518515260728";

// Converts UTF-8 test strings for the wide client; Narrow does the reverse, for the narrow client
// and for comparing wide results with std::string.
std::wstring W(const std::string& s)
{
    return Utf8ToWide(s);
}

std::string Narrow(const wchar_t* s)
{
    return WideToUtf8(s);
}

// A unique directory under /tmp made by mkdtemp; the destructor removes it with every file written
// through File, so each test starts without leftovers.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/httpclient-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    // Writes content in binary mode, replacing any file of that name, and returns the full path.
    // The stream is a temporary, so it is flushed and closed before the path is returned and the
    // client reads the whole file.
    std::string File(const std::string& name, const std::string& content) const
    {
        std::string p = path_ + "/" + name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Deterministic bytes from a linear congruential generator with a fixed seed, keeping the top 8
// bits of each state. Equal sizes give equal data, so a later Firmware(70000) can be compared with
// what was uploaded, and the bytes cover the whole 0..255 range, binary data included.
std::string Firmware(size_t size)
{
    std::string data(size, '\0');
    uint32_t x = 12345;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return data;
}

// Header names are matched without regard to case and the first match wins; "<absent>" lets a test
// assert that a header was not sent at all.
std::string HeaderOf(const WebRequestRecord& r, const char* name)
{
    for (const auto& [n, v] : r.headers)
        if (strcasecmp(n.c_str(), name) == 0)
            return v;
    return "<absent>";
}

// Runs Proceed until the response comes; returns it with the number of calls.
template <class Client>
std::unique_ptr<typename Client::CHttpResponse> Drive(Client& client, DWORD nDesired, int* calls = nullptr)
{
    // Exceptions thrown by Proceed are not caught here; they reach the calling test, which may
    // expect them.
    int n = 0;
    for (;;) {
        ++n;
        typename Client::CHttpResponse* response = client.Proceed(nDesired);
        if (response) {
            if (calls)
                *calls = n;
            // Proceed hands over the response it returns, so the caller owns it through this
            // unique_ptr.
            return std::unique_ptr<typename Client::CHttpResponse>(response);
        }
        // A client that never yields a response ends the loop after 100000 calls with nullptr, so
        // the test fails its ASSERT rather than hanging.
        if (n > 100000)
            return nullptr;
    }
}

// The multipart body the engine's upload must produce.
std::string ExpectedBody(const std::string& path, const std::string& mime, const std::string& content)
{
    // The file part (head with filename and Content-Type, content, CR LF) is followed by a fixed
    // "name" part whose value is "file_download", then the closing delimiter. It therefore fits
    // only uploads that add exactly these two parameters, in this order.
    std::string b = kBoundary;
    return "--" + b + "\r\nContent-Disposition: form-data; name=\"file_download\"; filename=\"" + path +
           "\"\r\nContent-Type: " + mime + "\r\n\r\n" + content + "\r\n--" + b +
           "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nfile_download\r\n--" + b + "--\r\n";
}

// Binding port 0 on loopback lets the kernel choose an unused port; the socket is closed so that
// the spawned server can bind that number.
int FreePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// Polls by connecting, up to 100 times at 50 ms intervals (about 5 s), until the spawned server
// accepts; false means it never listened.
bool WaitForPort(int port)
{
    for (int i = 0; i < 100; ++i) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A child process that this test started and ends by its id.
class Child {
public:
    // argv points into the args vector's own buffers, which live until the constructor returns,
    // after the spawn. The child's stdout and stderr go to /dev/null. posix_spawnp searches PATH,
    // and on failure pid_ is -1, so Started reports false.
    explicit Child(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // SIGTERM followed by waitpid reaps the child, so a server from one block is gone before the
    // next block starts its own.
    ~Child()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Each test gets a virtual clock, a WebServer that keeps uploads, that server's base URL in wide
// form, and a temporary directory.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock_.Install();  // the end-of-request retries sleep on the virtual clock
        ASSERT_TRUE(server_.Start());
        // Url appends its path straight onto this base, so a path starts with '/' or '?', and ""
        // gives the bare base URL.
        base_ = W(server_.BaseUrl());
    }
    // The clock is uninstalled here, while the server and the directory still exist; they are
    // destroyed afterwards, in reverse order of declaration.
    void TearDown() override { clock_.Uninstall(); }

    std::wstring Url(const char* path) const { return base_ + W(path); }

    tessel::platform::VirtualClock clock_;
    WebServer server_{KeptUploads()};
    std::wstring base_;
    TempDir dir_;
};

}  // namespace

TEST_F(HttpClientTest, EngineUploadArrivesByteForByte)
{
    std::string content = Firmware(200000);
    // The file name contains a non-ASCII letter, and UTF-8 encoding is turned on, so the filename
    // the server records can be compared byte for byte with the UTF-8 path.
    std::string path = dir_.File("fw \u00e9.bin", content);
    CHttpClientW client;
    client.SetUtf8Encoding(TRUE);
    client.SetInternetAccessType(INTERNET_OPEN_TYPE_DIRECT);
    client.AddParam(L"file_download", W(path).c_str(), CHttpClientW::PARAM_ATTR_FILE);
    client.AddParam(L"name", L"file_download");
    client.BeginUpload(Url("/FileDownload.cgi").c_str(), FALSE);

    CHttpClientW::CHttpPostStat stat;
    client.QueryPostStat(stat);
    // Before any Proceed the first parameter is current and nothing has been posted.
    EXPECT_EQ(stat.PostedCount(), 1u);
    EXPECT_EQ(stat.ActualPostedByte(), 0u);
    EXPECT_STREQ(stat.CurrParam(), L"file_download");
    // TotalByte counts only the parameters' data: 200000 file bytes plus the 13 bytes of
    // "file_download". ActualTotalByte counts the whole multipart body, heads and boundaries
    // included.
    EXPECT_EQ(stat.TotalByte(), 200000u + 13u);
    std::string expected = ExpectedBody(path, "application/octet-stream", content);
    EXPECT_EQ(stat.ActualTotalByte(), expected.size());

    // The first step writes the file part's head, then 65000 content bytes a step.
    ASSERT_EQ(client.Proceed(65000), nullptr);
    client.QueryPostStat(stat);
    EXPECT_EQ(stat.PostedCount(), 1u);
    EXPECT_GT(stat.ActualPostedByte(), 0u);
    EXPECT_EQ(stat.PostedByte(), 0u);
    // After the head step and one content step, 65000 of the 200000 bytes are posted; 135000
    // remain, sent as 65000, 65000 and 5000.
    ASSERT_EQ(client.Proceed(65000), nullptr);
    client.QueryPostStat(stat);
    EXPECT_EQ(stat.PostedByte(), 65000u);

    int calls = 0;
    auto response = Drive(client, 65000, &calls);
    ASSERT_TRUE(response);
    // 3 more content steps, the name part's head, its value, the closing line, the end.
    EXPECT_EQ(calls, 7);
    EXPECT_EQ(response->GetStatus(), 200u);
    client.QueryPostStat(stat);
    EXPECT_FALSE(stat.IsActive());

    auto uploads = server_.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].complete);
    EXPECT_EQ(uploads[0].contentType, "multipart/form-data; boundary=7d518515260728");
    EXPECT_TRUE(uploads[0].body == expected) << "body differs";
    ASSERT_EQ(uploads[0].parts.size(), 2u);
    EXPECT_EQ(uploads[0].parts[0].name, "file_download");
    EXPECT_EQ(uploads[0].parts[0].fileName, path);
    EXPECT_TRUE(uploads[0].parts[0].data == content);
    EXPECT_EQ(uploads[0].parts[1].name, "name");
    EXPECT_EQ(uploads[0].parts[1].data, "file_download");

    // A second, independent multipart parser reads the same.
    std::string bodyFile = dir_.File("body.bin", uploads[0].body);
    std::string script = dir_.File(
        "check.py",
        "import sys, email.parser, email.policy\n"
        "body = open(sys.argv[1], 'rb').read()\n"
        "msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(\n"
        "    b'Content-Type: multipart/form-data; boundary=7d518515260728\\r\\n\\r\\n' + body)\n"
        "parts = list(msg.iter_parts())\n"
        "assert [p.get_param('name', header='content-disposition') for p in parts] == ['file_download', 'name']\n"
        "assert parts[0].get_filename() == sys.argv[3]\n"
        "assert parts[0].get_payload(decode=True) == open(sys.argv[2], 'rb').read()\n"
        "assert parts[1].get_payload(decode=True) == b'file_download'\n");
    // The path is passed twice: once as the file whose bytes the part must equal, and once as the
    // expected filename. Single quotes keep the space in the name intact. system returns 0 only
    // when every assert in the script passes.
    std::string command = "python3 '" + script + "' '" + bodyFile + "' '" + path + "' '" + path + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

// A content step is one read and one write of the whole step, from a buffer
// that stays within 1 MB however large the step is: the engine's 65000-byte
// steps, and RequestUpload's single step for the whole file.
TEST_F(HttpClientTest, AContentStepIsOneWriteFromABoundedBuffer)
{
    // 2 MiB plus 500001 bytes, i.e. 2597153 bytes. At 65000 a step that makes 39 full steps and a
    // last one of 62153 bytes, whose CR LF is a second write. In one unbounded step it is written
    // as 1048576, 1048576 and 500001 bytes, then CR LF.
    const std::string content = Firmware(2 * 1048576 + 500001);
    const std::string path = dir_.File("fw.bin", content);
    const struct {
        DWORD nDesired;
        DWORD steps;       // content steps
        DWORD writes;      // writes of each of them but the last
        DWORD lastWrites;  // the last one's, the part's closing CR LF included
        DWORD largest;     // bytes of the largest write
    } cases[] = {
        {65000, 40, 1, 2, 65000},
        // 1 MB, 1 MB, the rest, CR LF
        {0xFFFFFFFFu, 1, 0, 4, 1048576},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nDesired);
        CHttpClientW client;
        client.AddParam(L"file_download", W(path).c_str(), CHttpClientW::PARAM_ATTR_FILE);
        client.BeginUpload(Url("/FileDownload.cgi").c_str());
        // The unbounded case passes 0xFFFFFFFF, so a single Proceed writes the whole file.
        ASSERT_EQ(client.Proceed(c.nDesired), nullptr);  // the part's head
        DWORD largest = 0;
        for (DWORD step = 1; step <= c.steps; ++step) {
            // Created anew for each step, so Calls and Largest describe only the writes of that
            // one Proceed.
            tessel::platform::InternetWriteCounter writes;
            ASSERT_EQ(client.Proceed(c.nDesired), nullptr);
            EXPECT_EQ(writes.Calls(), step < c.steps ? c.writes : c.lastWrites) << "step " << step;
            largest = std::max(largest, writes.Largest());
        }
        EXPECT_EQ(largest, c.largest);
        CHttpClientW::CHttpPostStat stat;
        client.QueryPostStat(stat);
        EXPECT_EQ(stat.PostedByte(), content.size());
        auto response = Drive(client, c.nDesired);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->GetStatus(), 200u);
        auto uploads = server_.Uploads();
        ASSERT_FALSE(uploads.empty());
        // back() is used because both cases upload to the same fixture server, which keeps every
        // upload.
        ASSERT_EQ(uploads.back().parts.size(), 1u);
        EXPECT_TRUE(uploads.back().parts[0].data == content) << "content differs";
    }
}

TEST_F(HttpClientTest, NarrowClientUploadAndEmptyBody)
{
    CHttpClientA client;
    client.BeginUpload(Narrow(Url("/FileDownload.cgi").c_str()).c_str());
    int calls = 0;
    // With no parameters only the closing line is sent, so two calls: that line, then the end that
    // returns the response.
    auto response = Drive(client, 65000, &calls);
    ASSERT_TRUE(response);
    EXPECT_EQ(calls, 2);
    auto uploads = server_.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].body, "\r\n--7d518515260728--\r\n");

    // A field value of 13 bytes goes out one byte a step with Proceed(1).
    client.SetUtf8Encoding(TRUE);
    // The same client is used again after its first upload has finished; this is its only
    // parameter, so the body has a single part.
    client.AddParam("name", "file_d\xC3\xA9wnload");
    client.BeginUpload(Narrow(Url("/FileDownload.cgi").c_str()).c_str());
    response = Drive(client, 1, &calls);
    ASSERT_TRUE(response);
    EXPECT_EQ(calls, 1 + 14 + 1 + 1);  // head, 14 value bytes (the last with CR LF), closing line, end
    uploads = server_.Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    ASSERT_EQ(uploads[1].parts.size(), 1u);
    EXPECT_EQ(uploads[1].parts[0].data, "file_d\xC3\xA9wnload");
}

TEST_F(HttpClientTest, MissingFileWithAndWithoutStrictCheck)
{
    std::string missing = dir_.Path() + "/missing.bin";
    CHttpClientW client;
    client.AddParam(L"file_download", W(missing).c_str(), CHttpClientW::PARAM_ATTR_FILE);
    // With the strict check BeginUpload opens the file at once and throws before any request is
    // made, which the empty request list confirms.
    client.SetStrictFileCheck(TRUE);
    try {
        client.BeginUpload(Url("/FileDownload.cgi").c_str());
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_EQ(e.ErrorCode(), 603u);
        EXPECT_EQ(Narrow(e.ErrorMessage()), "OpenFile (::CreateFile) failed (\"" + missing + "\").");
        EXPECT_EQ(e.LastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    }
    EXPECT_TRUE(server_.Requests().empty());

    client.SetStrictFileCheck(FALSE);
    // Without the strict check the missing file is sent as an empty part: its head is followed
    // directly by the part's closing CR LF.
    client.BeginUpload(Url("/FileDownload.cgi").c_str());
    auto response = Drive(client, 65000);
    ASSERT_TRUE(response);
    auto uploads = server_.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    std::string b = kBoundary;
    EXPECT_EQ(uploads[0].body, "--" + b + "\r\nContent-Disposition: form-data; name=\"file_download\"; filename=\"" +
                                   missing + "\"\r\nContent-Type: application/octet-stream\r\n\r\n\r\n--" + b +
                                   "--\r\n");
}

TEST_F(HttpClientTest, ProceedZeroCancelAndProceedAfterCancel)
{
    std::string content = Firmware(100000);
    std::string path = dir_.File("fw.bin", content);
    CHttpClientW client;
    // Cancel returns false when no upload is in progress.
    EXPECT_FALSE(client.Cancel());
    client.AddParam(L"file_download", W(path).c_str(), CHttpClientW::PARAM_ATTR_FILE);
    client.AddParam(L"name", L"file_download");
    client.BeginUpload(Url("/FileDownload.cgi").c_str());
    ASSERT_EQ(client.Proceed(65000), nullptr);
    try {
        // Proceed(0) throws, but the context survives, so the same upload can still be driven to
        // its end.
        client.Proceed(0);
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_STREQ(e.ErrorMessage(), L"CHttpClientT::_ProceedUploadContext: nDesired can not be zero.");
    }
    // The context is untouched: the parameter map is still frozen, and the body goes on.
    EXPECT_THROW(client.AddParam(L"x", L"y"), httpclientexceptionW);
    auto response = Drive(client, 65000);
    ASSERT_TRUE(response);
    ASSERT_EQ(server_.Uploads().size(), 1u);
    EXPECT_TRUE(server_.Uploads()[0].body == ExpectedBody(path, "application/octet-stream", content));

    // The parameters were not cleared, so this second upload carries the same two parts.
    client.BeginUpload(Url("/FileDownload.cgi").c_str());
    ASSERT_EQ(client.Proceed(65000), nullptr);
    EXPECT_TRUE(client.Cancel());
    try {
        client.Proceed(65000);
        FAIL();
    } catch (const httpclientexceptionW& e) {
        // Once an upload is cancelled, Proceed throws this code; the clearing calls below must
        // still work without throwing.
        EXPECT_EQ(e.ErrorCode(), 104u);
    }
    client.ClearParams();
    client.ClearHeaders();
}

TEST_F(HttpClientTest, AFileThatGrowsDuringTheUploadKeepsItsAnnouncedSize)
{
    std::string content = Firmware(150000);
    std::string path = dir_.File("fw.bin", content);
    CHttpClientW client;
    client.AddParam(L"file_download", W(path).c_str(), CHttpClientW::PARAM_ATTR_FILE);
    client.BeginUpload(Url("/FileDownload.cgi").c_str());
    ASSERT_EQ(client.Proceed(65000), nullptr);
    // 70000 bytes are appended after the first step. The size was fixed at BeginUpload, so only
    // the original 150000 bytes reach the server.
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(70000, 'G');
    auto response = Drive(client, 65000);
    ASSERT_TRUE(response);
    auto uploads = server_.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0].parts.size(), 1u);
    EXPECT_TRUE(uploads[0].parts[0].data == content);
}

TEST(HttpClientFaults, ServerDropsTheConnectionMidBody)
{
    tessel::platform::VirtualClock clock;
    clock.Install();
    // Handles open before the test, compared at the end to show that the failed upload closed
    // everything it opened.
    size_t handlesBefore = tessel::platform::OpenHandleCount();
    WebServerOptions options;
    options.keepUploads = true;
    // The server cuts the connection after 5000 body bytes, far short of the 3000000-byte file, so
    // some Proceed call fails.
    options.dropUploadAfter = 5000;
    WebServer server(options);
    ASSERT_TRUE(server.Start());
    TempDir dir;
    std::string path = dir.File("fw.bin", Firmware(3000000));
    CHttpClientW client;
    client.AddParam(L"file_download", W(path).c_str(), CHttpClientW::PARAM_ATTR_FILE);
    client.BeginUpload(W(server.BaseUrl() + "/FileDownload.cgi").c_str());
    DWORD code = 0;
    // Drive's result is ignored: the test needs only the code of the exception it throws.
    try {
        Drive(client, 65000);
    } catch (const httpclientexceptionW& e) {
        code = e.ErrorCode();
    }
    EXPECT_EQ(code, 408u);
    // The failed step ended the context.
    try {
        client.Proceed(65000);
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_EQ(e.ErrorCode(), 104u);
    }
    // The context's file and internet handles are all closed.
    EXPECT_EQ(tessel::platform::OpenHandleCount(), handlesBefore);
    clock.Uninstall();
}

TEST_F(HttpClientTest, GetWithHeadersParametersAndRepeatedAnswerHeaders)
{
    // The same header is sent twice in different case, to check that response lookups ignore case
    // and keep both values in order.
    server_.SetAnswer("/status.html", WebAnswer{200, {{"X-Twice", "one"}, {"x-twice", "two"}}, "page body"});
    CHttpClientW client;
    client.AddHeader(L"Authorization", L"Basic YWRtaW46YWRtaW4=");
    client.AddParam(L"a b", L"c/d");
    std::unique_ptr<CHttpClientW::CHttpResponse> response(client.RequestGet(Url("/status.html").c_str()));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->GetStatus(), 200u);
    EXPECT_STREQ(response->GetStatusText(), L"OK");
    EXPECT_EQ(response->GetHeaderCount(L"X-TWICE"), 2u);
    EXPECT_STREQ(response->GetHeader(L"x-twice", 1), L"two");
    // Index 2 is past the two stored values, so the result is nullptr, as for an absent header.
    EXPECT_EQ(response->GetHeader(L"X-Twice", 2), nullptr);
    EXPECT_EQ(response->GetHeader(L"X-None"), nullptr);
    // Set to a value other than the answer's, so the check shows that GetContentLength wrote 9,
    // the length of "page body".
    DWORD length = 77;
    EXPECT_TRUE(response->GetContentLength(length));
    EXPECT_EQ(length, 9u);
    BYTE buffer[64];
    DWORD read = response->ReadContent(buffer, sizeof buffer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "page body");
    // A zero-sized read is refused with an exception, not answered with 0.
    EXPECT_THROW(response->ReadContent(buffer, 0), httpclientexceptionW);

    auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "a b=c/d");  // as the server decodes it
    EXPECT_EQ(HeaderOf(requests[0], "Cache-Control"), "no-cache");
    EXPECT_EQ(HeaderOf(requests[0], "Authorization"), "Basic YWRtaW46YWRtaW4=");
    // Cache-Control and this user agent are what the wide client sends on a GET; the narrow
    // client's requests in UrlEncodedPost differ.
    EXPECT_EQ(HeaderOf(requests[0], "User-Agent"), "Client Class");
}

TEST_F(HttpClientTest, SaveContentRefusesAnExistingFile)
{
    server_.SetAnswer("/f", WebAnswer{200, {}, "file content"});
    std::string target = dir_.File("out.bin", "old");
    CHttpClientW client;
    std::unique_ptr<CHttpClientW::CHttpResponse> response(client.RequestGet(Url("/f").c_str()));
    ASSERT_TRUE(response);
    try {
        // With FALSE an existing file is not overwritten, and the call throws 114; with TRUE the
        // old content is replaced by the response body.
        response->SaveContent(W(target).c_str(), FALSE);
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_EQ(e.ErrorCode(), 114u);
    }
    EXPECT_TRUE(response->SaveContent(W(target).c_str(), TRUE));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "file content");
}

TEST_F(HttpClientTest, RedirectsOtherThan302ComeBackAsAnswers)
{
    server_.SetAnswer("/moved", WebAnswer::Redirect(301, "/elsewhere"));
    CHttpClientW client;
    std::unique_ptr<CHttpClientW::CHttpResponse> response(client.RequestGet(Url("/moved").c_str()));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->GetStatus(), 301u);
    // A 301 is returned as the answer, and no redirect URL is recorded.
    EXPECT_TRUE(client.m_strRedirectUrl.empty());
}

TEST_F(HttpClientTest, RedirectLoopEndsWithTheLastAnswer)
{
    std::string self = server_.BaseUrl() + "/loop";
    server_.SetAnswer("/loop", WebAnswer::Redirect(302, self));
    CHttpClientW client;
    std::unique_ptr<CHttpClientW::CHttpResponse> response(client.RequestGet(Url("/loop").c_str()));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->GetStatus(), 302u);
    // The redirect to itself is followed ten times, and then the last 302 is returned rather than
    // an error.
    EXPECT_EQ(server_.Requests().size(), 11u);  // the first request and ten redirects

    // A Location far longer than a fixed buffer is followed too.
    std::string longPath = "/" + std::string(3000, 'x');
    // The redirect target has a 3000-character path; it must be requested and recorded in full.
    server_.SetAnswer("/long", WebAnswer::Redirect(302, server_.BaseUrl() + longPath));
    server_.SetAnswer(longPath, WebAnswer{200, {}, "arrived"});
    response.reset(client.RequestGet(Url("/long").c_str()));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->GetStatus(), 200u);
    EXPECT_EQ(Narrow(client.m_strRedirectUrl.c_str()), server_.BaseUrl() + longPath);
}

TEST_F(HttpClientTest, RedirectToHttpsMakesThisClientsUploadsSecure)
{
    WebServerOptions tls;
    tls.keepUploads = true;
    ASSERT_TRUE(MakeSelfSignedCertificate("127.0.0.1", &tls.certificatePem, &tls.privateKeyPem, 30));
    WebServer secure(tls);
    ASSERT_TRUE(secure.Start());
    // The secure server answers the redirected GET with 401, so the response shows the redirect
    // was followed over TLS even though the request was refused.
    secure.SetAnswer("/FileDownload.cgi", WebAnswer{401, {{"WWW-Authenticate", "Basic realm=\"Printer\""}}, ""});
    std::string target = secure.BaseUrl() + "/FileDownload.cgi";
    server_.SetAnswer("/upload.html", WebAnswer::Redirect(302, target));

    CHttpClientW client;
    std::unique_ptr<CHttpClientW::CHttpResponse> response(client.RequestGet(Url("/upload.html").c_str()));
    ASSERT_TRUE(response);  // the self-signed certificate passed on the one retry
    EXPECT_EQ(response->GetStatus(), 401u);
    EXPECT_EQ(Narrow(client.m_strRedirectUrl.c_str()), target);
    EXPECT_TRUE(client.GetSecureRedirect());

    // The secure state belongs to this client only.
    CHttpClientW other;
    EXPECT_FALSE(other.GetSecureRedirect());

    std::string path = dir_.File("fw.bin", Firmware(70000));
    client.AddHeader(L"Authorization", L"Basic YWRtaW46YWRtaW4=");
    client.AddParam(L"file_download", W(path).c_str(), CHttpClientW::PARAM_ATTR_FILE);
    client.AddParam(L"name", L"file_download");
    secure.SetAnswer("/FileDownload.cgi", WebAnswer{200, {}, "ok"});
    // The upload goes to the HTTPS URL recorded by the redirect, with the Authorization header,
    // after the secure server has been switched to answering 200.
    client.BeginUpload(client.m_strRedirectUrl.c_str());
    response = Drive(client, 65000);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->GetStatus(), 200u);
    ASSERT_EQ(secure.Uploads().size(), 1u);
    EXPECT_TRUE(secure.Uploads()[0].parts[0].data == Firmware(70000));
}

TEST_F(HttpClientTest, UrlEncodedPost)
{
    server_.SetAnswer("/form", WebAnswer{200, {}, "posted"});
    CHttpClientW client;
    client.AddParam(L"a", L"x y");
    client.AddParam(L"b");
    client.AddParam(L"c", L"%20", CHttpClientW::PARAM_ATTR_ENCODED_VALUE);
    client.BeginPost(Url("/form").c_str(), FALSE);
    CHttpClientW::CHttpPostStat stat;
    client.QueryPostStat(stat);
    // Only the values count: "x+y" is 3 bytes, the empty value 0, and the already encoded "%20" 3.
    EXPECT_EQ(stat.TotalByte(), 6u);  // x+y, nothing, %20
    // A desired size of 2 makes the body go out in several small steps.
    auto response = Drive(client, 2);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->GetStatus(), 200u);
    auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The space becomes '+', the missing value an empty one, and the encoded value is passed
    // unchanged.
    EXPECT_EQ(requests[0].body, "a=x+y&b=&c=%20");
    EXPECT_EQ(HeaderOf(requests[0], "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(HeaderOf(requests[0], "Cache-Control"), "no-cache");

    CHttpClientA narrow;
    std::unique_ptr<CHttpClientA::CHttpResponse> empty(narrow.RequestPost(Narrow(Url("/form").c_str()).c_str(), TRUE));
    ASSERT_TRUE(empty);
    requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body, "");
    // The narrow client's request has no Cache-Control and uses the narrow default user agent.
    EXPECT_EQ(HeaderOf(requests[1], "Cache-Control"), "<absent>");
    EXPECT_EQ(HeaderOf(requests[1], "User-Agent"), "Tarvo HTTP Client Class");
}

TEST_F(HttpClientTest, UrlBuildingAndConnectionChecks)
{
    CHttpClientW client;
    auto make = [&](const wchar_t* url) {
        // MakeGetUrlLen excludes the terminator, hence the extra element.
        std::vector<wchar_t> buffer(client.MakeGetUrlLen(url) + 1);
        client.MakeGetUrl(buffer.data(), url);
        return std::wstring(buffer.data());
    };
    EXPECT_EQ(make(L"http://host/p#top"), L"http://host/p#top");
    client.AddParam(L"a", L"b c");
    // The query goes before the fragment; a bare host gets "/" first, an existing query is
    // extended with '&', and a trailing '?' is kept, giving "?&".
    EXPECT_EQ(make(L"http://host/p#top"), L"http://host/p?a=b+c#top");
    EXPECT_EQ(make(L"http://host"), L"http://host/?a=b+c");
    EXPECT_EQ(make(L"http://host/p?q"), L"http://host/p?q&a=b+c");
    EXPECT_EQ(make(L"http://host/p?"), L"http://host/p?&a=b+c");
    client.ClearParams();
    client.AddParam(L"a", L"1");
    client.AddParam(L"b", L"2");
    client.AddParam(L"%41", nullptr, CHttpClientW::PARAM_ATTR_ENCODED_NAME);
    // With a null URL only the query is built. "%41" was added last but comes first, and its
    // marked name is left as given with an empty value for the null.
    EXPECT_EQ(make(nullptr), L"%41=&a=1&b=2");

    HINTERNET internet = client.OpenInternet();
    struct Case {
        const wchar_t* url;
        DWORD code;  // 0: accepted
    };
    // Ports up to 65535 are accepted; a port that is too large or not numeric gives 107, and an
    // empty host gives 103.
    const Case cases[] = {{L"http://host:65535/x", 0}, {L"https://host:8443/x", 0},   {L"http://host:65536/x", 107},
                          {L"http://host:8a/x", 107},  {L"http://host:123456/", 107}, {L"http:///x", 103}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.url);
        try {
            HINTERNET connection = client.OpenConnection(internet, 80, c.url, nullptr, nullptr);
            EXPECT_EQ(c.code, 0u);
            InternetCloseHandle(connection);
        } catch (const httpclientexceptionW& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
        }
    }
    try {
        client.OpenConnection(nullptr, 80, L"http://h/", nullptr, nullptr);
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_STREQ(e.ErrorMessage(), L"CHttpClientT::OpenConnection: hInternet can not be NULL.");
    }
    InternetCloseHandle(internet);

    // The object names that go on the request line.
    client.ClearParams();
    // The request line carries "/" for an empty path, keeps the query apart from the path, and
    // sends no fragment, so "/a?b#c" arrives as path "/a".
    for (const char* path : {"", "?x=1", "/a?b#c"}) {
        std::unique_ptr<CHttpClientW::CHttpResponse> response(client.RequestGet((base_ + W(path)).c_str()));
        ASSERT_TRUE(response);
    }
    auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/");
    EXPECT_EQ(requests[1].path, "/");
    EXPECT_EQ(requests[1].query, "x=1");
    EXPECT_EQ(requests[2].path, "/a");
}

TEST_F(HttpClientTest, SettingsAndTheirChecks)
{
    CHttpClientW client;
    EXPECT_EQ(client.m_dwTimeout, 5000u);
    EXPECT_STREQ(client.GetUserAgent(), L"Client Class");
    EXPECT_STREQ(CHttpClientA().GetUserAgent(), "Tarvo HTTP Client Class");
    EXPECT_STREQ(client.GetUploadContentType(), L"multipart/form-data; boundary=7d518515260728");
    // Null arguments clear the proxy account to empty strings; an empty user name with a password
    // is refused.
    client.SetProxyAccount(nullptr, nullptr);
    EXPECT_STREQ(client.GetProxyUserName(), L"");
    try {
        client.SetProxyAccount(L"", L"pw");
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_STREQ(e.ErrorMessage(), L"CHttpClientT::SetProxyAccount: szUserName can not be an empty string.");
    }
    try {
        client.SetAnsiCodePage(65001);
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_STREQ(e.ErrorMessage(),
                     L"CHttpClientT::SetAnsiCodePage: CP_UTF8 and CP_UTF7 can not be used for the nAnsiCodePage "
                     L"parameter.");
    }
    // The refused code page leaves the setting at its default of 0.
    EXPECT_EQ(client.GetAnsiCodePage(), 0u);
    EXPECT_THROW(client.AddHeader(L"X", L""), httpclientexceptionW);
    client.AddHeader(L"X-A", L"1");
    client.AddHeader(L"x-a", L"2");
    EXPECT_EQ(client.GetHeaderCount(L"X-A"), 2u);
    client.SetUserAgent(L"agent");
    const wchar_t* stored = client.GetUserAgent();
    client.SetUserAgent(L"agent");
    // Setting the same user agent again keeps the stored string, so the returned pointer does not
    // change.
    EXPECT_EQ(client.GetUserAgent(), stored);

    client.BeginUpload(Url("/FileDownload.cgi").c_str());
    // During an upload the code page can no longer be changed, yet clearing the parameters does
    // not throw.
    EXPECT_THROW(client.SetAnsiCodePage(1252), httpclientexceptionW);
    EXPECT_NO_THROW(client.ClearParams());
}

TEST(HttpClientTls, OpensslServerCertificateRetryAndHandshakeFailure)
{
    tessel::platform::VirtualClock clock;
    clock.Install();
    TempDir dir;
    std::string cert, key;
    ASSERT_TRUE(MakeSelfSignedCertificate("127.0.0.1", &cert, &key, 30));
    std::string certFile = dir.File("cert.pem", cert), keyFile = dir.File("key.pem", key);
    {
        int port = FreePort();
        Child server({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert", certFile, "-key",
                      keyFile, "-www", "-quiet"});
        ASSERT_TRUE(server.Started());
        ASSERT_TRUE(WaitForPort(port));
        CHttpClientW client;
        std::unique_ptr<CHttpClientW::CHttpResponse> response(
            client.RequestGet(W("https://127.0.0.1:" + std::to_string(port) + "/").c_str()));
        ASSERT_TRUE(response);  // unknown CA, then accepted with the checks relaxed
        EXPECT_EQ(response->GetStatus(), 200u);
    }
    {
        // A server that demands a client certificate ends the handshake: no response.
        int port = FreePort();
        Child server({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert", certFile, "-key",
                      keyFile, "-www", "-quiet", "-Verify", "1", "-verify_return_error"});
        ASSERT_TRUE(server.Started());
        ASSERT_TRUE(WaitForPort(port));
        CHttpClientW client;
        std::unique_ptr<CHttpClientW::CHttpResponse> response(
            client.RequestGet(W("https://127.0.0.1:" + std::to_string(port) + "/").c_str()));
        EXPECT_FALSE(response);
    }
    clock.Uninstall();
}

namespace {

// A server on loopback for one connection: `serve` gets the peer once its
// request's head has come, and the server ends (the peer closed) with the
// object. `Stopping()` tells a serve that waits to end.
class OneConnectionServer {
public:
    explicit OneConnectionServer(std::string path) : m_path(std::move(path))
    {
        // A listener on an ephemeral loopback port with a backlog of 1. If bind, listen or
        // getsockname fails, m_port stays 0, Start does nothing, and Url carries port 0.
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(m_listener, 1) == 0 &&
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~OneConnectionServer()
    {
        // m_stop is set first so that a serve loop waiting on Stopping ends, and shutdown wakes an
        // accept that no client reached, so the join below can finish.
        m_stop = true;
        shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        close(m_listener);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + m_path; }

protected:
    // Called from the derived constructors, once this base is fully built. The request head is
    // read one byte at a time up to the blank line, so the body is left unread for serve.
    template <class Serve> void Start(Serve serve)
    {
        if (m_port == 0)
            return;
        m_thread = std::thread([this, serve] {
            const int peer = accept(m_listener, nullptr, nullptr);
            if (peer < 0)
                return;
            std::string head;
            char c;
            while (head.find("\r\n\r\n") == std::string::npos && read(peer, &c, 1) == 1)
                head += c;
            serve(peer, head);
            close(peer);
        });
    }
    bool Stopping() const { return m_stop; }

private:
    std::string m_path;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Answers one request with a body of `length` bytes, sent one byte every
// intervalMs.
class TrickleServer : public OneConnectionServer {
public:
    // 100000 bytes at 50 ms each would take over 80 minutes, so the client's read time-out ends
    // the transfer first.
    TrickleServer(size_t length, int intervalMs) : OneConnectionServer("/slow")
    {
        Start([this, length, intervalMs](int peer, const std::string&) {
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
            bool open = write(peer, head.data(), head.size()) == static_cast<ssize_t>(head.size());
            for (size_t i = 0; open && i < length && !Stopping(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
                // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE in the
                // test process; a failed send ends the loop.
                open = send(peer, "x", 1, MSG_NOSIGNAL) == 1;
            }
        });
    }
};

// Takes one request with its body and never answers it: hangs up at once,
// or holds the connection silent until it goes.
class UnansweringServer : public OneConnectionServer {
public:
    explicit UnansweringServer(bool hangUp) : OneConnectionServer("/FileDownload.cgi")
    {
        // 16 is the length of "Content-Length: ". The body is drained so that the client's writes
        // all complete and its wait for an answer begins. Then the server either returns at once,
        // so Start closes the peer, or stays silent until the destructor sets the stop flag.
        Start([this, hangUp](int peer, const std::string& head) {
            size_t length = 0;
            if (const size_t at = head.find("Content-Length: "); at != std::string::npos)
                length = strtoul(head.c_str() + at + 16, nullptr, 10);
            char body[4096];
            for (ssize_t got; length > 0 && (got = read(peer, body, std::min(length, sizeof body))) > 0;)
                length -= static_cast<size_t>(got);
            while (!hangUp && !Stopping())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
    }
};

}  // namespace

TEST(HttpClientFaults, ATrickledBodyEndsWithinTenTimeOuts)
{
    // No virtual clock is installed here, so the time-outs and the measured duration are real
    // time.
    TrickleServer server(100000, 50);
    CHttpClientA client;
    // Ten 300 ms time-outs make about 3 s, which is where the 2900 ms lower bound comes from.
    client.m_dwTimeout = 300;  // each byte comes well within it; the body reads may take 3 s
    std::unique_ptr<CHttpClientA::CHttpResponse> response(client.RequestGet(server.Url().c_str()));
    ASSERT_TRUE(response);
    const auto started = std::chrono::steady_clock::now();
    size_t received = 0;
    DWORD code = 0, error = 0;
    try {
        BYTE buffer[1024];
        for (DWORD got; (got = response->ReadContent(buffer, sizeof buffer)) != 0;)
            received += got;
    } catch (const httpclientexceptionA& e) {
        code = e.ErrorCode();
        error = e.LastError();
    }
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(code, static_cast<DWORD>(HTTPCLIENT_ERR_INTERNETREADFILE_FAILED));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    // Ten time-outs, with room for a busy machine; the body would take over an hour.
    EXPECT_LT(took, std::chrono::milliseconds(10000));
    // At one byte per 50 ms, about 60 bytes arrive in 3 s, well over 20.
    EXPECT_GT(received, 20u);
    // The handle's own time-out is as the client set it.
    DWORD timeout = 0, size = sizeof timeout;
    ASSERT_TRUE(InternetQueryOptionW(response->GetRequestHandle(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, &size));
    EXPECT_EQ(timeout, 300u);
}

// The end of an upload is tried four times, 10 s apart on the process clock
// (virtual here), and gives no exception when all fail. A request whose
// session was closed meanwhile is not tried again, and a set cancel event of
// the client ends the pause between attempts.
TEST(HttpClientFaults, TheEndOfAnUploadIsNotRetriedOnceCancelled)
{
    enum class How { Retried, CancelEventInThePause, SessionClosedInTheWait };
    for (How how : {How::Retried, How::CancelEventInThePause, How::SessionClosedInTheWait}) {
        SCOPED_TRACE(static_cast<int>(how));
        tessel::platform::VirtualClock clock;
        clock.Install();
        // The server hangs up except in the session case, where it holds the connection silent so
        // that the session is closed while the client is still waiting.
        UnansweringServer server(how != How::SessionClosedInTheWait);
        TempDir dir;
        const std::string path = dir.File("fw.bin", Firmware(1000));
        const HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        {
            CHttpClientW client;
            // A minute-long time-out, so that in the session case only closing the session can end
            // the wait.
            client.m_dwTimeout = 60000;
            if (how != How::Retried)
                client.SetCancelEvent(cancel);
            const HINTERNET session = client.OpenInternet();
            client.AddParam(L"file_download", W(path).c_str(), CHttpClientW::PARAM_ATTR_FILE);
            // This overload uses the caller's session, which the helper can then close.
            client.BeginUpload(session, W(server.Url()).c_str());
            std::thread helper([&] {
                // Waits until the client sleeps on the virtual clock in a pause, then sets the
                // cancel event to cut that pause short.
                if (how == How::CancelEventInThePause && clock.AwaitTimedWaiters(1, 5000))
                    SetEvent(cancel);
                if (how == How::SessionClosedInTheWait) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    InternetCloseHandle(session);
                }
            });
            const ULONGLONG before = clock.Tick();
            const auto started = std::chrono::steady_clock::now();
            auto response = Drive(client, 65000);
            const auto took = std::chrono::steady_clock::now() - started;
            helper.join();
            EXPECT_TRUE(response);
            // Four attempts with three 10 s pauses make 30000 virtual ticks; a cancelled pause or
            // a closed session adds none.
            EXPECT_EQ(clock.Tick() - before, how == How::Retried ? 30000u : 0u) << "the pauses between attempts";
            // The pauses are the virtual clock's; in real time they and the
            // server's minute would take 30 s and more.
            EXPECT_LT(took, std::chrono::seconds(15));
            // In the session case the helper has already closed the session.
            if (how != How::SessionClosedInTheWait)
                InternetCloseHandle(session);
        }
        CloseHandle(cancel);
        clock.Uninstall();
    }
}

TEST_F(HttpClientTest, WritesTakenInPartsOrNotAtAll)
{
    const std::string content = Firmware(5000);
    const std::string path = dir_.File("fw.bin", content);
    {
        // Scoped to this block: each write takes at most 700 bytes, so the client has to send
        // every buffer in several writes, and the content must still arrive whole.
        tessel::platform::InternetWriteLimit parts(700);
        CHttpClientW client;
        client.AddParam(L"file_download", W(path).c_str(), CHttpClientW::PARAM_ATTR_FILE);
        client.BeginUpload(Url("/FileDownload.cgi").c_str());
        auto response = Drive(client, 65000);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->GetStatus(), 200u);
        auto uploads = server_.Uploads();
        ASSERT_EQ(uploads.size(), 1u);
        ASSERT_EQ(uploads[0].parts.size(), 1u);
        EXPECT_TRUE(uploads[0].parts[0].data == content);
    }
    // A write that succeeds but takes nothing would loop for ever: it fails.
    tessel::platform::InternetWriteLimit stalled(0);
    CHttpClientW client;
    client.AddParam(L"file_download", W(path).c_str(), CHttpClientW::PARAM_ATTR_FILE);
    client.BeginUpload(Url("/FileDownload.cgi").c_str());
    DWORD code = 0, error = 0;
    try {
        Drive(client, 65000);
    } catch (const httpclientexceptionW& e) {
        code = e.ErrorCode();
        error = e.LastError();
    }
    EXPECT_EQ(code, static_cast<DWORD>(HTTPCLIENT_ERR_INTERNETWRITEFILE_FAILED));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_CONNECTION_ABORTED));
}
