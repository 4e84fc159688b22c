// The web-login exports against the printer simulator's web face on ports 80
// and 443 of the test's own network.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/TesselDLL.h"
#include "engine/core/WebLoginProbe.h"
#include "sim/harness/NetnsTest.h"
#include "sim/web/WebServer.h"

using tessel::sim::MakeSelfSignedCertificate;
using tessel::sim::WebAnswer;
using tessel::sim::WebServer;
using tessel::sim::WebServerOptions;

namespace {

// Protected passes its address and Accepted passes it by value, as the two exports take it.
const CString kHost = L"127.0.0.1";
// Every probe POSTs to this page.
const char kUploadPage[] = "/FileDownload.cgi";

class WebLogin : public tessel::harness::NetnsTest {
protected:
    // The printer's web server on 80 (or 443 over TLS), asking for a login when a user is given.
    WebServer* Serve(bool tls, const std::string& user = "", const std::string& password = "")
    {
        WebServerOptions options;
        // The probes use 80 for http and 443 for https, so each server takes that standard port.
        options.port = tls ? 443 : 80;
        options.userName = user;
        options.password = password;
        if (tls) {
            std::string why;
            EXPECT_TRUE(
                MakeSelfSignedCertificate("127.0.0.1", &options.certificatePem, &options.privateKeyPem, 1, &why))
                << why;
        }
        // A second Serve of the same kind replaces, and destroys, the earlier server of that kind.
        auto& server = tls ? https : http;
        server = std::make_unique<WebServer>(options);
        std::string why;
        EXPECT_TRUE(server->Start(&why)) << why;
        return server.get();
    }

    // 1 when the printer's web server asks for a login.
    static int Protected() { return IsEnableEWSPassword(&kHost, nullptr, 0, 0); }
    // 1 when the given login is taken.
    static int Accepted(const wchar_t* user, const wchar_t* password)
    {
        return CheckNWTWSlogin(kHost, user, password, 0, 0);
    }

    // Matches header names regardless of case; "<repeated>" for a header sent twice makes any
    // equality check fail, and "" stands for a header not sent.
    static std::string Header(const tessel::sim::WebRequestRecord& request, const std::string& name)
    {
        std::string found;
        int count = 0;
        for (const auto& [key, value] : request.headers)
            if (strcasecmp(key.c_str(), name.c_str()) == 0) {
                found = value;
                ++count;
            }
        return count > 1 ? "<repeated>" : found;
    }

    std::unique_ptr<WebServer> http;
    std::unique_ptr<WebServer> https;
};

}  // namespace

TEST_F(WebLogin, PrinterWithALogin)
{
    WebServer* server = Serve(false, "admin", "s3cret");
    EXPECT_EQ(Protected(), 1) << "401 without credentials";
    EXPECT_EQ(Accepted(L"admin", L"s3cret"), 1) << "200 with them";
    EXPECT_EQ(Accepted(L"admin", L"wrong"), 0);
    const auto requests = server->Requests();
    // One request per call: the login check, then the two logins.
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, kUploadPage);
        EXPECT_EQ(request.bodyBytes, 0u);
    }
    // The first probe sends no credentials.
    EXPECT_EQ(Header(requests[0], "Authorization"), "");
    EXPECT_EQ(Header(requests[1], "Authorization"), "Basic YWRtaW46czNjcmV0");
}

TEST_F(WebLogin, CredentialsAreTheUtf8BytesOfUserColonPassword)
{
    // The server holds the UTF-8 bytes; the wide strings below carry the same letters.
    WebServer* server = Serve(false, "j\xc3\xbcrgen", "p\xc3\xa4ss");
    EXPECT_EQ(Accepted(L"j\u00fcrgen", L"p\u00e4ss"), 1);
    EXPECT_EQ(Accepted(L"", L""), 0);
    const auto requests = server->Requests();
    // The empty login is the second request.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Header(requests[1], "Authorization"), "Basic Og==") << "the Base64 of \":\"";
}

TEST_F(WebLogin, AnswersOtherThanARefusal)
{
    WebServer* server = Serve(false);
    // Every status other than a refusal counts as no login needed and as a login taken.
    for (int status : {200, 404, 500, 301}) {
        server->SetAnswer(kUploadPage, WebAnswer{status, {}, "page"});
        EXPECT_EQ(Protected(), 0) << status;
        EXPECT_EQ(Accepted(L"any", L"thing"), 1) << status;
    }
}

TEST_F(WebLogin, RedirectToHttpsIsProbedOverTlsOnTheSameHost)
{
    // The location names another host: the probe keeps its own.
    Serve(false)->SetAnswer(kUploadPage, WebAnswer::Redirect(302, "https://printer.invalid/FileDownload.cgi"));
    // The redirect on port 80 above sends each probe to this server over TLS.
    WebServer* secure = Serve(true, "admin", "s3cret");
    EXPECT_EQ(Protected(), 1);
    EXPECT_EQ(Accepted(L"admin", L"s3cret"), 1);
    EXPECT_EQ(Accepted(L"admin", L"nope"), 0);
    const auto requests = secure->Requests();
    ASSERT_EQ(requests.size(), 3u) << "each probe reached port 443 over TLS, past the self-made certificate";
    EXPECT_EQ(Header(requests[1], "Authorization"), "Basic YWRtaW46czNjcmV0");
    // Each of the three probes went through port 80 first.
    EXPECT_EQ(http->Requests().size(), 3u);
}

TEST_F(WebLogin, RedirectsThatLeadNowhereGiveNoAnswer)
{
    WebServer* server = Serve(false);
    // Back to itself without end: the probe stops after its redirects.
    server->SetAnswer(kUploadPage, WebAnswer::Redirect(302, "http://127.0.0.1/FileDownload.cgi"));
    EXPECT_EQ(Protected(), 0);
    EXPECT_EQ(Accepted(L"a", L"b"), 0);
    // Each of the two calls makes one request plus one per redirect it follows; with a limit of 5
    // the server would see 12.
    EXPECT_EQ(server->Requests().size(), 2u * (1 + kMaxWebLoginRedirects));
    // A 302 without a Location is no acceptance.
    server->SetAnswer(kUploadPage, WebAnswer{302, {}, ""});
    EXPECT_EQ(Accepted(L"a", L"b"), 0);
    // An https location whose server is not there.
    server->SetAnswer(kUploadPage, WebAnswer::Redirect(302, "https://127.0.0.1/FileDownload.cgi"));
    // No server listens on 443 in this test.
    EXPECT_EQ(Accepted(L"a", L"b"), 0);
}

TEST_F(WebLogin, NoServer)
{
    // Nothing listens, and both probes give 0.
    EXPECT_EQ(Protected(), 0);
    EXPECT_EQ(Accepted(L"a", L"b"), 0);
    // A null host also gives 0.
    EXPECT_EQ(IsEnableEWSPassword(nullptr, nullptr, 0, 0), 0);
}
