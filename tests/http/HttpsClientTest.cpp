// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpClient.h"
#include "http/HttpError.h"
#include "http/ProxySettings.h"
#include "http/TcpConnection.h"
#include "http/TlsConnection.h"
#include "tests/support/LoopbackConnectProxy.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDirectory.h"
#include "tests/support/TestCertificates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace nimbrell {
namespace {

using test::CertificateRequest;
using test::LoopbackHttpServer;
using test::Reply;
using test::TestCertificateAuthority;
using ::testing::HasSubstr;

class HttpsClientTest : public ::testing::Test {
protected:
    HttpsClientTest()
    {
        // Only the test authority is trusted, whatever the system store holds.
        environment.Set("SSL_CERT_FILE", authority.CertificateFile());
        environment.Set("SSL_CERT_DIR", directory.Path().string());
        client.SetReadTimeout(5000);
    }

    test::TlsIdentity Identity(const test::ServerCertificate& certificate) const
    {
        return { certificate.certificateFile, certificate.keyFile, {} };
    }

    // Fetches into `body`; returns the error text, or "" on success.
    std::string Fetch(const std::string& url)
    {
        try {
            client.Get(url, body);
        } catch (const std::exception& error) {
            client.Disconnect();
            return error.what();
        }
        client.Disconnect();
        return {};
    }

    testing::TempDirectory directory;
    testing::ScopedEnvironment environment;
    TestCertificateAuthority authority { directory.Path().string() };
    HttpClient client;
    MemoryStream body;
};

TEST_F(HttpsClientTest, FetchesOverVerifiedTls)
{
    LoopbackHttpServer server(Identity(authority.Issue("good", { { "localhost" } })));
    server.Route("/v1/forecast?latitude=1", Reply::Ok("sealed").KeepAlive());
    server.Route("/again", Reply::Ok(" twice"));
    std::string url = server.Url("/v1/forecast?latitude=1");
    ASSERT_THAT(url, ::testing::StartsWith("https://127.0.0.1:"));

    client.Get(url, body);
    client.Get(server.Url("/again"), body);
    client.Disconnect();
    EXPECT_EQ(body.ToString(), "sealed twice");
    // The request itself is the plain one, inside the tunnel; the kept
    // connection carried both.
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_THAT(requests[0].raw, ::testing::StartsWith("GET /v1/forecast?latitude=1 HTTP/1.1\r\nHost: " + server.HostPort() + "\r\n"));
    EXPECT_EQ(requests[1].connection, 1);
}

TEST_F(HttpsClientTest, RefusedCertificatesFailWithTheReasonAndSendNothing)
{
    testing::TempDirectory strangerDirectory;
    TestCertificateAuthority stranger(strangerDirectory.Path().string());
    struct Row {
        const char* what;
        test::ServerCertificate certificate;
        const char* reason;
    } rows[] = {
        { "another host name", authority.Issue("other", { { "other.example" }, {} }), "IP address mismatch" },
        { "expired", authority.Issue("expired", { {}, { "127.0.0.1" }, true }), "certificate has expired" },
        { "unknown authority", stranger.Issue("stranger"), "unable to get local issuer certificate" },
    };
    for (const auto& row : rows) {
        LoopbackHttpServer server(Identity(row.certificate));
        server.Route("/x", Reply::Ok("must not be read"));
        std::string error = Fetch(server.Url("/x"));
        EXPECT_THAT(error, HasSubstr("The certificate of 127.0.0.1 was refused")) << row.what;
        EXPECT_THAT(error, HasSubstr(row.reason)) << row.what;
        EXPECT_TRUE(server.Requests().empty()) << row.what;
        EXPECT_EQ(body.Size(), 0) << row.what;
    }
}

TEST_F(HttpsClientTest, HostNamesAreCheckedAgainstTheCertificate)
{
    // The name asked for is what must match: "localhost" is in the
    // certificate, the address it resolves to is not.
    LoopbackHttpServer server(Identity(authority.Issue("named", { { "localhost" }, {} })));
    server.Route("/x", Reply::Ok("named"));
    EXPECT_EQ(Fetch("https://localhost:" + std::to_string(server.Port()) + "/x"), "");
    EXPECT_EQ(body.ToString(), "named");
    EXPECT_THAT(Fetch(server.Url("/x")), HasSubstr("IP address mismatch"));
}

TEST_F(HttpsClientTest, OnlyAlternativeNamesAndWholeLabelWildcardsNameAHost)
{
    // The loopback server stands for www.example.com: the name the handshake asks for.
    auto handshake = [&](const CertificateRequest& request) -> std::string {
        static int issued = 0;
        LoopbackHttpServer server(Identity(authority.Issue("names" + std::to_string(++issued), request)));
        auto tcp = std::make_unique<TcpConnection>();
        tcp->Connect("127.0.0.1", server.Port(), 5000);
        try {
            TlsConnection tls(std::move(tcp), "www.example.com", 5000);
        } catch (const TlsError& error) {
            return error.what();
        }
        return {};
    };
    EXPECT_EQ(handshake({ { "www.example.com" }, {} }), "");
    EXPECT_EQ(handshake({ { "*.example.com" }, {} }), "");
    EXPECT_THAT(handshake({ { "w*.example.com" }, {} }), HasSubstr("hostname mismatch")) << "a partial wildcard";
    CertificateRequest commonNameOnly { { "www.example.com" }, {} };
    commonNameOnly.commonNameOnly = true;
    EXPECT_THAT(handshake(commonNameOnly), HasSubstr("hostname mismatch")) << "a common name without alternative names";
}

TEST_F(HttpsClientTest, PeersThatDoNotSpeakTlsFailClearlyAndInTime)
{
    client.SetReadTimeout(300);
    struct Row {
        const char* what;
        std::optional<Reply> greeting;
        const char* error;
    } rows[] = {
        { "plain HTTP answering at once",
            Reply::Raw("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"), "does not speak TLS" },
        { "garbage", Reply::Raw(std::string(2000, '\x7f')), "does not speak TLS" },
        { "a handshake record that never ends", Reply::Raw(std::string("\x16\x03\x03\x40\x00", 5)).Stall(), "timed out" },
        // A plain server waits for a request line that never comes.
        { "silence", std::nullopt, "The TLS handshake with 127.0.0.1 timed out." },
    };
    for (auto& row : rows) {
        LoopbackHttpServer plain;
        if (row.greeting)
            plain.SetGreeting(*row.greeting);
        std::string error = Fetch("https://" + plain.HostPort() + "/");
        EXPECT_THAT(error, HasSubstr(row.error)) << row.what;
    }
}

TEST_F(HttpsClientTest, RedirectsCrossBetweenHttpAndHttps)
{
    LoopbackHttpServer secure(Identity(authority.Issue("good")));
    LoopbackHttpServer plain;
    plain.Route("/start", Reply::Redirect(302, secure.Url("/middle")));
    secure.Route("/middle", Reply::Redirect(301, plain.Url("/end")));
    plain.Route("/end", Reply::Ok("arrived"));
    client.SetFollowRedirects(true);
    EXPECT_EQ(Fetch(plain.Url("/start")), "");
    EXPECT_EQ(body.ToString(), "arrived");
    EXPECT_EQ(client.RedirectCount(), 2);
    EXPECT_EQ(secure.Requests().size(), 1u);
}

TEST_F(HttpsClientTest, HttpsGoesThroughTheConnectProxyUnlessBypassed)
{
    LoopbackHttpServer server(Identity(authority.Issue("good")));
    server.Route("/tunnelled", Reply::Ok("through"));
    test::LoopbackConnectProxy proxy;
    environment.Set("https_proxy", "http://" + proxy.HostPort());
    environment.Set("HTTPS_PROXY", std::nullopt);
    environment.Set("no_proxy", std::nullopt);
    environment.Set("NO_PROXY", std::nullopt);

    client.SetProxy(ProxySettings::FromEnvironment());
    EXPECT_EQ(Fetch(server.Url("/tunnelled")), "");
    EXPECT_EQ(body.ToString(), "through");
    EXPECT_THAT(proxy.RequestLines(), ::testing::ElementsAre("CONNECT " + server.HostPort() + " HTTP/1.1"));

    environment.Set("no_proxy", "example.org, 127.0.0.1");
    client.SetProxy(ProxySettings::FromEnvironment());
    EXPECT_EQ(Fetch(server.Url("/tunnelled")), "");
    EXPECT_EQ(proxy.RequestLines().size(), 1u);
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(HttpsClientTest, TheProxyLoginGoesToTheProxyOnly)
{
    LoopbackHttpServer server(Identity(authority.Issue("good")));
    server.Route("/tunnelled", Reply::Ok("through"));
    test::LoopbackConnectProxy proxy;
    proxy.RequireLogin("Basic YWxpY2U6czNjckB0"); // alice:s3cr@t
    ProxySettings settings;
    settings.https = "http://alice:s3cr%40t@" + proxy.HostPort();
    client.SetProxy(settings);
    EXPECT_EQ(Fetch(server.Url("/tunnelled")), "");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_THAT(proxy.Requests()[0], HasSubstr("\r\nProxy-Authorization: Basic YWxpY2U6czNjckB0\r\n")) << "alice:s3cr@t";
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_THAT(server.Requests()[0].raw, ::testing::Not(HasSubstr("Proxy-Authorization")));

    settings.https = "http://alice:wrong@" + proxy.HostPort();
    client.SetProxy(settings);
    EXPECT_THAT(Fetch(server.Url("/tunnelled")), HasSubstr("407"));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpsClientTest, ARefusedTunnelIsAFailure)
{
    test::LoopbackConnectProxy proxy;
    ProxySettings settings;
    settings.https = proxy.HostPort();
    client.SetProxy(settings);
    EXPECT_THAT(Fetch("https://example.invalid/"), HasSubstr("The proxy refused the tunnel to example.invalid:443"));
}

TEST(HttpProxyTest, TheLoginIsSentInBase64WithItsPadding)
{
    const struct {
        const char* userInfo;
        const char* expected;
    } cases[] = {
        { "a:b", "Basic YTpi" },
        { "ab:c", "Basic YWI6Yw==" },
        { "abc:d", "Basic YWJjOmQ=" },
        { "Aladdin:open%20sesame", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==" },
        { "%C3%BC:%C3%BF%FF", "Basic w7w6w7//" },
    };
    for (const auto& c : cases) {
        ProxySettings settings;
        settings.http = std::string("http://") + c.userInfo + "@proxy.example:3128";
        EXPECT_EQ(settings.AuthorizationFor(ResolveTarget({}, "http://weather.example/")), c.expected) << c.userInfo;
    }
}

TEST(HttpProxyTest, PlainHttpGoesToTheProxyWithTheWholeAddress)
{
    LoopbackHttpServer proxy;
    proxy.Enqueue(Reply::Ok("from the proxy"));
    HttpClient client;
    ProxySettings settings;
    settings.http = proxy.HostPort();
    client.SetProxy(settings);
    MemoryStream body;
    client.Get("http://weather.example:8080/data/101010100.html", body);
    client.Disconnect();
    EXPECT_EQ(body.ToString(), "from the proxy");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_THAT(proxy.Requests()[0].raw,
        ::testing::StartsWith("GET http://weather.example:8080/data/101010100.html HTTP/1.1\r\nHost: weather.example:8080\r\n"));
}

TEST(HttpProxyTest, PlainHttpCarriesTheProxyLogin)
{
    // A proxy that wants alice's login, as a real one answers without it.
    LoopbackHttpServer proxy;
    proxy.SetHandler([](const test::ReceivedRequest& request) {
        bool loggedIn = request.raw.find("\r\nProxy-Authorization: Basic YWxpY2U6czNjcmV0\r\n") != std::string::npos;
        return loggedIn ? Reply::Ok("from the proxy") : Reply::Status(407, "Proxy Authentication Required");
    });
    for (const auto& [address, expected] : std::vector<std::pair<std::string, std::string>> {
             { "http://alice:s3cret@" + proxy.HostPort(), "from the proxy" },
             { "alice:s3cr%65t@" + proxy.HostPort(), "from the proxy" },
             { proxy.HostPort(), "HTTP/1.1 407 Proxy Authentication Required" } }) {
        HttpClient client;
        ProxySettings settings;
        settings.http = address;
        client.SetProxy(settings);
        MemoryStream body;
        try {
            client.Get("http://weather.example/data/101010100.html", body);
            EXPECT_EQ(body.ToString(), expected) << address;
        } catch (const HttpStatusError& error) {
            EXPECT_EQ(error.StatusLine(), expected) << address;
            EXPECT_THAT(FetchFailureLine(address, error), ::testing::Not(HasSubstr("s3cret")));
        }
        client.Disconnect();
    }
}

TEST(HttpProxyTest, FailureLinesNameTheAddressWithoutItsLogin)
{
    EXPECT_EQ(FetchFailureLine("http://alice:s3cret@proxy.example:3128/x", HttpStatusError(503, "HTTP/1.1 503 Busy", "")),
        "nimbrell: fetching http://proxy.example:3128/x failed: status 503 (HTTP/1.1 503 Busy)\n");
    EXPECT_EQ(FetchFailureLine("https://example.org/a@b", SocketError(111, "Connection refused")),
        "nimbrell: fetching https://example.org/a@b failed: Socket Error # 111: Connection refused\n");
    EXPECT_EQ(FetchFailureLine("http://h/", ReadTimeoutError()), "nimbrell: fetching http://h/ failed: Read timed out.\n");
}

TEST(HttpProxyTest, NoProxyNamesHostsAndDomains)
{
    struct Row {
        const char* host;
        const char* noProxy;
        bool bypassed;
    } rows[] = {
        { "127.0.0.1", "127.0.0.1", true },
        { "api.example.org", "example.org", true },
        { "api.example.org", ".example.org", true },
        { "API.Example.org", "*.example.org", true },
        { "example.org", "example.org:443", true },
        { "badexample.org", "example.org", false },
        { "anything", "*", true },
        { "anything", "", false },
        { "b.test", "a.test , b.test", true },
        { "b.test", "a.test b.test", true },
        // Addresses match whole, ranges by their prefix; a trailing dot is ignored.
        { "127.0.0.1", "0.0.1", false },
        { "127.0.0.1", ".0.0.1", false },
        { "127.0.0.1", "127.0.0.1:8080", true },
        { "10.20.30.40", "10.0.0.0/8", true },
        { "11.20.30.40", "10.0.0.0/8", false },
        { "192.168.1.77", "192.168.1.64/26", true },
        { "192.168.1.200", "192.168.1.64/26", false },
        { "::1", "::1/128", true },
        { "::1", "[::1]", true },
        { "::2", "::1/128", false },
        { "10.0.0.1", "::/0", false },
        { "anything.example", "10.0.0.0/8", false },
        { "api.example.org", "example.org.", true },
        { "api.example.org.", "example.org", true },
    };
    for (const auto& row : rows)
        EXPECT_EQ(BypassesProxy(row.host, row.noProxy), row.bypassed) << row.host << " / " << row.noProxy;
}

TEST(HttpProxyTest, EnvironmentLowerCaseFirst)
{
    testing::ScopedEnvironment environment;
    environment.Set("http_proxy", "lower:1");
    environment.Set("HTTP_PROXY", "upper:2");
    environment.Set("https_proxy", std::nullopt);
    environment.Set("HTTPS_PROXY", "secure:3");
    environment.Set("no_proxy", std::nullopt);
    environment.Set("NO_PROXY", "skip.example");
    auto settings = ProxySettings::FromEnvironment();
    EXPECT_EQ(settings.http, "lower:1");
    EXPECT_EQ(settings.https, "secure:3");
    EXPECT_EQ(settings.noProxy, "skip.example");
    auto proxy = settings.ProxyFor(ResolveTarget({}, "https://forecast.example/"));
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->host, "secure");
    EXPECT_EQ(proxy->port, 3);
    EXPECT_FALSE(settings.ProxyFor(ResolveTarget({}, "http://skip.example/")));
}

}
}
