// The HTTP client against a real server (tools/httpsim) on 127.0.0.1:80 of a private network namespace.
#include "net/WebClientBase.h"

#include "support/SanitizerBuild.h"
#include "support/ScopedEnv.h"
#include "support/Sha1sum.h"
#include "support/StderrCapture.h"
#include "tools/testsupport/FailingAllocation.h"
#include "tools/testsupport/HttpSim.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using zf::test::HttpSim;
using zf::test::StderrCapture;
using zf::test::WriteTestFile;

// The address HttpSim binds in SetUp; Read sends there unless a test names another host.
constexpr const wchar_t* kServer = L"127.0.0.1";

// What one InetSendRequestAndReadData call gave.
struct ReadResult {
    // 0 on success, otherwise a negated code such as -404 or -ERROR_INTERNET_TIMEOUT.
    int result = 0;
    // Body as wide text; stays empty when the call gave none.
    std::wstring text;
    // Body bytes, exactly length of them copied from the byte buffer.
    std::string bytes;
    int length = -1;
    // Tells an empty body (pointer set, text "") from no body at all (pointer cleared).
    bool textGiven = false;
    // Everything written to stderr during the call, where the client's log lines go.
    std::string log;
};

// Makes one GET through InetSendRequestAndReadData, copies what it handed back into a ReadResult
// and frees both buffers, so tests compare plain strings and never hold the client's memory.
ReadResult Read(const CString& szUrl, const CString& szServer = kServer) {
    ReadResult r;
    // Both out-pointers start non-null, so a pointer that is null afterwards shows the call wrote
    // nullptr into it.
    wchar_t* pszW = reinterpret_cast<wchar_t*>(1);   // cleared by the call
    char* pszA = reinterpret_cast<char*>(1);
    // Opened before the call so every log line of the exchange ends up in r.log.
    StderrCapture err;
    // A pass count of 0 still reads: one pass is made whatever the count.
    r.result = CWebClientBase::InetSendRequestAndReadData(szServer, 0, szUrl, &pszW, &pszA, &r.length, 0);
    r.log = err.Finish();
    r.textGiven = pszW != nullptr;
    if (pszW) r.text = pszW;
    // A negative length is clamped to 0, so then no bytes are copied.
    if (pszA) r.bytes.assign(pszA, static_cast<size_t>(std::max(r.length, 0)));
    std::free(pszW);
    std::free(pszA);
    return r;
}

// Log text is matched by fragments, not whole lines.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test runs in its own network namespace with a fresh HttpSim serving canned answers,
// redirects and echo paths, and ends by checking that the client left no handle open.
class WebClientNetns : public ::testing::Test {
protected:
    void SetUp() override {
        // Enters a private network namespace, or skips the test where one cannot be had.
        ZF_NETNS_ENTER_OR_SKIP(m_net, 0);
        // Taken before any request so TearDown can compare the count afterwards.
        m_handlesBefore = zf::inet::OpenHandleCount();
        const std::string root = m_net.TempDir() + "/www";
        std::filesystem::create_directories(root);
        // The two bytes after the title form one UTF-8 character, so bytes and wide text differ
        // and both results get checked.
        WriteTestFile(m_net, "www/page.html", "<html><title>T</title>\xC5\xBDluva</html>\n");
        // A 200 answer with headers but no body: the client must hand back an empty body, not a
        // failure.
        const std::string empty = WriteTestFile(m_net, "empty.http", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
        // Status 200 with a reason other than "OK", which the client refuses.
        const std::string fine = WriteTestFile(m_net, "fine.http", "HTTP/1.1 200 Fine\r\n\r\nbody");
        const std::string teapot = WriteTestFile(m_net, "teapot.http", "HTTP/1.1 418 I'm a teapot\r\n\r\nno");
        // One header line of over 5,000 bytes, too long for the client, which fails with
        // -ERROR_INSUFFICIENT_BUFFER.
        const std::string big = WriteTestFile(m_net, "big.http", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(5000, 'b') + "\r\n\r\nbody");
        // Lines end in bare line feeds and carry the device headers; its first body line "7" is
        // the number PostWritesAndReadsTheNumberWritten expects.
        const std::string extra = WriteTestFile(m_net, "extra.http",
                                                "HTTP/1.1 200 OK\nX-Druvo-Response: OK\nX-Druvo-Session: abc\n\n7\nwritten\n");
        // A first line that is no HTTP status line, refused as an invalid server response.
        const std::string notHttp = WriteTestFile(m_net, "nothttp.http", "SSH-2.0-OpenSSH_9.2\r\n\r\n");
        const std::string zero = WriteTestFile(m_net, "zero.http", "HTTP/1.1 000 Zero\r\n\r\nbody");
        // Each --answer sends a file's raw bytes for a path and each --redirect points a path
        // elsewhere; /loop points to itself and /ftp to another scheme, so following either fails.
        m_server = std::make_unique<HttpSim>(
            m_net, "",
            std::vector<std::string>{"--bind", "127.0.0.1", "--root", root, "--answer", "/empty=" + empty, "--answer",
                                     "/fine=" + fine, "--answer", "/teapot=" + teapot, "--answer", "/big=" + big,
                                     "--answer", "/extra=" + extra, "--answer", "/nothttp=" + notHttp, "--answer",
                                     "/zero=" + zero, "--redirect", "/old=/page.html", "--redirect", "/loop=/loop",
                                     "--redirect", "/ftp=ftp://127.0.0.1/page.html", "--echo", "/connect.php", "--echo",
                                     "/echo"});
        // Error() tells why the server did not start, instead of every test failing for an unclear
        // reason.
        ASSERT_TRUE(m_server->Ok()) << m_server->Error();
    }
    // Handles are compared only when SetUp got as far as starting the server; a skipped or failed
    // SetUp leaves m_server null.
    void TearDown() override {
        // Every path closes the handles it opened.
        if (m_server) {
            EXPECT_EQ(zf::inet::OpenHandleCount(), m_handlesBefore);
        }
    }

    // Owns the namespace and its temporary directory, where WriteTestFile puts the answer files.
    zf::test::NetNsFixture m_net;
    std::unique_ptr<HttpSim> m_server;
    std::size_t m_handlesBefore = 0;
};

TEST_F(WebClientNetns, PageBodyAsBytesAndText) {
    // A page of 100 KB takes many reads of at most 8,192 bytes, which cut its two-byte characters apart.
    std::string bigBytes = "<html>";
    std::wstring bigText = L"<html>";
    // Each round adds text with three two-byte characters until past 100 KB; bigText grows by the
    // same text in wide form.
    while (bigBytes.size() < 100 * 1024) {
        bigBytes += "\xC5\xBDluva k\xC5\xAF\xC5\x88 ";
        bigText += L"\u017Dluva k\u016F\u0148 ";
    }
    WriteTestFile(m_net, "www/big.html", bigBytes);
    const struct {
        const wchar_t* url;
        std::string bytes;
        std::wstring text;
    } pages[] = {
        {L"page.html", "<html><title>T</title>\xC5\xBDluva</html>\n", L"<html><title>T</title>\u017Dluva</html>\n"},
        {L"big.html", bigBytes, bigText},
    };
    for (const auto& page : pages) {
        const ReadResult r = Read(page.url);
        EXPECT_EQ(r.result, 0) << r.log.substr(0, 2000);
        EXPECT_EQ(r.length, static_cast<int>(page.bytes.size()));
        EXPECT_TRUE(r.bytes == page.bytes) << CStringA(page.url).GetString() << ": " << r.bytes.size() << " bytes";
        EXPECT_TRUE(r.text == page.text) << CStringA(page.url).GetString() << ": " << r.text.size() << " characters";
        const std::string url = CStringA(page.url).GetString();
        // The log shows the header returned for each URL, headed by the request.
        EXPECT_TRUE(Contains(r.log, "CWebClientBase::InetSendHttpRequest() - vracena hlavicka od serveru http://127.0.0.1 na pozadavek:\n" +
                                        url + "\n(delka hlavicky: "))
            << r.log.substr(0, 2000);
        // CR and LF of the logged header appear as \x0D\x0A escapes.
        EXPECT_TRUE(Contains(r.log, "status kod: 200):\nHTTP/1.1 200 OK\\x0D\\x0A")) << r.log.substr(0, 2000);
    }
    // Two pages, two requests: no request was repeated.
    ASSERT_EQ(m_server->Requests().size(), 2u);
    EXPECT_EQ(m_server->Requests()[0].method, "GET");
    EXPECT_EQ(m_server->Requests()[0].target, "/page.html");
    // Checks the User-Agent value the client sends.
    EXPECT_EQ(m_server->Requests()[0].agent, "ZevlinFinder");
}

TEST_F(WebClientNetns, AnswersThatAreNotAPage) {
    struct Case {
        const wchar_t* url;
        int result;
        const char* logged;
    };
    // Statuses 404 and 418 come back negated; transport failures come back as the negated named
    // code, whose positive number the log line carries.
    const Case cases[] = {
        {L"empty", 0, nullptr},
        {L"missing.html", -404, "CWebClientBase::InetSendHttpRequest() - ve vracene hlavicce neni navratovy kod \"200 OK\", ale kod 404!"},
        {L"teapot", -418, "kod chyby: -418!"},
        {L"fine", -13, "CWebClientBase::InetSendRequestAndReadData() - nepodarilo se rozlustit hlavicku vracenou na URL pozadavek \"fine\" poslany na server http://127.0.0.1, kod chyby: -1!"},
        {L"big", -ERROR_INSUFFICIENT_BUFFER, "CWebClientBase::InetSendHttpRequest() - fce HttpQueryInfo() vratila: 122"},
        {L"loop", -ERROR_HTTP_REDIRECT_FAILED, "fce HttpSendRequest() vratila: 12156"},
        {L"ftp", -ERROR_HTTP_REDIRECT_FAILED, "fce HttpSendRequest() vratila: 12156"},   // to another scheme
        {L"nothttp", -ERROR_HTTP_INVALID_SERVER_RESPONSE, "fce HttpSendRequest() vratila: 12152"},
        {L"zero", -ERROR_HTTP_INVALID_SERVER_RESPONSE, "fce HttpSendRequest() vratila: 12152"},
    };
    for (const Case& c : cases) {
        const ReadResult r = Read(c.url);
        EXPECT_EQ(r.result, c.result) << CStringA(c.url).GetString() << "\n" << r.log;
        // Only the empty 200 answer succeeds here: a body is handed over, but empty, and no error
        // line is logged.
        if (c.result == 0) {
            EXPECT_TRUE(r.textGiven);
            EXPECT_EQ(r.text, L"");
            EXPECT_EQ(r.bytes, "");
            EXPECT_EQ(r.length, 0);
            EXPECT_FALSE(Contains(r.log, "[Error]")) << r.log;
        } else {
            EXPECT_FALSE(r.textGiven);   // no body
            // The length is written on failure too, as 0.
            EXPECT_EQ(r.length, 0);
            EXPECT_TRUE(Contains(r.log, c.logged)) << CStringA(c.url).GetString() << "\n" << r.log;
            EXPECT_TRUE(Contains(r.log, "[Error]")) << r.log;
        }
    }
}

TEST_F(WebClientNetns, ConnectFailuresAndUnknownNames) {
    // 127.0.0.2 is on lo too, with nothing listening: refused.
    ReadResult r = Read(L"page.html", L"127.0.0.2");
    // The result is the negation of the code 12029 shown in the log.
    EXPECT_EQ(r.result, -ERROR_INTERNET_CANNOT_CONNECT) << r.log;
    EXPECT_TRUE(Contains(r.log, "fce HttpSendRequest() vratila: 12029")) << r.log;
    EXPECT_TRUE(Contains(r.log, "nepodarilo se odeslat URL pozadavek \"page.html\" na server http://127.0.0.2 nebo prijata data obsahuji chybovy status, kod chyby: -12029!"))
        << r.log;
    // The namespace has no name server to ask: an unknown name fails there, quickly and locally.
    r = Read(L"page.html", L"nosuch.invalid");
    EXPECT_EQ(r.result, -ERROR_INTERNET_NAME_NOT_RESOLVED) << r.log;
    // A name with characters no host name has is reported as unresolved, like an unknown one.
    r = Read(L"page.html", L"bad/host@name");
    EXPECT_EQ(r.result, -ERROR_INTERNET_NAME_NOT_RESOLVED) << r.log;
    // None of the three attempts reached the test server.
    EXPECT_TRUE(m_server->Requests().empty());
}

TEST_F(WebClientNetns, ProxyFromTheEnvironmentIsIgnored) {
    // A proxy that does not exist: any use of it would fail the request.
    zf::test::ScopedEnv a("http_proxy", "http://127.0.0.3:3128/");
    zf::test::ScopedEnv b("HTTP_PROXY", "http://127.0.0.3:3128/");
    zf::test::ScopedEnv c("ALL_PROXY", "http://127.0.0.3:3128/");
    zf::test::ScopedEnv d("all_proxy", "http://127.0.0.3:3128/");
    const ReadResult r = Read(L"page.html");
    EXPECT_EQ(r.result, 0) << r.log;
    // A request sent through a proxy would carry the full URL as its target.
    ASSERT_EQ(m_server->Targets(), std::vector<std::string>{"/page.html"});   // origin form: not a proxy request
}

TEST_F(WebClientNetns, RedirectIsFollowedAndTheLastHeaderKept) {
    const ReadResult r = Read(L"old");
    EXPECT_EQ(r.result, 0) << r.log;
    EXPECT_EQ(r.bytes, "<html><title>T</title>\xC5\xBDluva</html>\n");
    // The server saw the redirect and then the page, so the client followed it itself.
    EXPECT_EQ(m_server->Targets(), (std::vector<std::string>{"/old", "/page.html"}));
    EXPECT_TRUE(Contains(r.log, "status kod: 200):\nHTTP/1.1 200 OK\\x0D\\x0A")) << r.log;
    // Only the final header is logged; nothing of the redirect answer shows.
    EXPECT_FALSE(Contains(r.log, "302")) << r.log;
}

TEST_F(WebClientNetns, SilentServerTimesOutWithinTheBound) {
    // Stopped so the silent server can bind the same address.
    m_server->Stop();
    // Takes the request but never answers, as its Targets list shows.
    HttpSim silent(m_net, "", {"--bind", "127.0.0.1", "--silent"});
    ASSERT_TRUE(silent.Ok()) << silent.Error();
    const auto start = std::chrono::steady_clock::now();
    const ReadResult r = Read(L"page.html");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.result, -ERROR_INTERNET_TIMEOUT) << r.log;
    // Bounds lie a second under and five seconds over kInetReceiveTimeoutMs, to allow for timer
    // slack and slow builds.
    EXPECT_GE(ms, kInetReceiveTimeoutMs - 1000);
    EXPECT_LT(ms, kInetReceiveTimeoutMs + 5000);
    EXPECT_EQ(silent.Targets(), std::vector<std::string>{"/page.html"});
}

// A server whose queue of connections is full drops further connection requests unanswered: the connect
// gives up after its own time-out and counts as a connect that failed.
TEST_F(WebClientNetns, ConnectThatIsNeverAnsweredFailsAfterItsTimeOut) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    ASSERT_GE(filler, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(80);
    // A loopback address of its own, so no other listener on port 80 interferes.
    at.sin_addr.s_addr = htonl(0x7F000004);   // 127.0.0.4
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 0), 0);       // never accepted: one connection fills the queue
    // The filler's connect completes in the kernel and takes the one queue slot, so the client's
    // own connection request goes unanswered.
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    const auto start = std::chrono::steady_clock::now();
    const ReadResult r = Read(L"page.html", L"127.0.0.4");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ::close(filler);
    ::close(listener);
    EXPECT_EQ(r.result, -ERROR_INTERNET_CANNOT_CONNECT) << r.log;
    // Timed like the silent-server test, but against kInetConnectTimeoutMs with half a second's
    // slack below.
    EXPECT_GE(ms, kInetConnectTimeoutMs - 500);
    EXPECT_LT(ms, kInetConnectTimeoutMs + 5000);
}

// A body beyond the client's bound fails the request instead of taking memory without end.
TEST_F(WebClientNetns, ABodyBeyondTheBoundFailsTheRequest) {
    // One byte more than kInetMaxBodyBytes: the smallest body the client must refuse.
    WriteTestFile(m_net, "www/huge.bin", std::string(kInetMaxBodyBytes + 1, 'h'));
    const ReadResult r = Read(L"huge.bin");
    EXPECT_EQ(r.result, -ERROR_NOT_ENOUGH_MEMORY) << r.log.substr(0, 2000);
    EXPECT_FALSE(r.textGiven);
    // The log line carries the same code in positive form.
    EXPECT_TRUE(Contains(r.log, "vratila: 8")) << r.log.substr(0, 2000);
}

// Memory that runs out anywhere in an exchange, libcurl's callbacks included, fails that request at once
// with an error line, or costs nothing but a log line; the page is never handed over cut, and nothing stays
// open. Every allocation of the calling thread fails in turn.
TEST_F(WebClientNetns, MemoryRunningOutAnywhereFailsTheRequestCleanly) {
    // A clean read first gives the bytes and text that any later run must match whenever it
    // succeeds.
    const ReadResult whole = Read(L"page.html");
    ASSERT_EQ(whole.result, 0) << whole.log;
    const CString server(kServer);
    const CString page(L"page.html");
    const auto start = std::chrono::steady_clock::now();
    // n picks which allocation fails; 100000 is only a ceiling, as the loop ends once n passes the
    // allocations one exchange makes.
    for (long n = 1; n < 100000; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        wchar_t* pszW = nullptr;
        char* pszA = nullptr;
        int length = -1;
        StderrCapture err;
        // Armed just before the call and disarmed just after, so the test's own allocations are
        // not hit; the disarm reports whether a failure was injected.
        zf::test::FailNthAllocationHere(n);
        const int result = CWebClientBase::InetSendRequestAndReadData(server, 0, page, &pszW, &pszA, &length, 0);
        const bool injected = zf::test::DisarmAllocationFailure();
        const std::string log = err.Finish();
        // A failure that cost only a log line must still give the whole page, byte for byte.
        if (result == 0) {
            ASSERT_TRUE(pszW && pszA);
            EXPECT_EQ(std::string(pszA, static_cast<size_t>(length)), whole.bytes);
            EXPECT_EQ(std::wstring(pszW), whole.text);
        } else {
            EXPECT_LT(result, 0);
            EXPECT_EQ(pszW, nullptr);
            EXPECT_TRUE(Contains(log, "[Error]")) << log;
        }
        std::free(pszW);
        std::free(pszA);
        // Checked after every attempt, so a handle leaked on any failure path shows at its own n.
        EXPECT_EQ(zf::inet::OpenHandleCount(), m_handlesBefore);
        // Stops once no failure was injected, meaning every allocation has been tried, or at the
        // first failed check to keep the output short.
        if (!injected || HasFailure()) break;
    }
    // Each of some forty exchanges takes a few milliseconds; one that has to wait for the server to give
    // up on a connection left behind takes a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, zf::test::BoundForThisBuild(std::chrono::seconds(5)));
}

TEST_F(WebClientNetns, PostWritesAndReadsTheNumberWritten) {
    // The echo answer carries this body, so its first line "42" is read as the number written.
    const std::string data = "42\r\nthe rest\n";
    int nWritten = -1;
    StderrCapture err;
    EXPECT_EQ(CWebClientBase::InetSendRequestAndWriteData(kServer, 0, L"echo?x=1", data.data(), static_cast<int>(data.size()), &nWritten), 0);
    const std::string log = err.Finish();
    EXPECT_EQ(nWritten, 42) << log;
    ASSERT_EQ(m_server->Requests().size(), 1u);
    EXPECT_EQ(m_server->Requests()[0].method, "POST");
    EXPECT_EQ(m_server->Requests()[0].target, "/echo?x=1");
    EXPECT_EQ(m_server->Requests()[0].body, data);

    // The extra header lines and bare line feeds of a device's answer do not disturb it.
    nWritten = -1;
    // The canned answer ends its lines with bare line feeds, and "7" is read from its first body
    // line.
    EXPECT_EQ(CWebClientBase::InetSendRequestAndWriteData(kServer, 0, L"extra", "", 0, &nWritten), 0);
    EXPECT_EQ(nWritten, 7);
    nWritten = -1;
    StderrCapture err2;
    // No answer is set up for "nothing", so the server returns 404, and nWritten must be reset to
    // 0.
    EXPECT_EQ(CWebClientBase::InetSendRequestAndWriteData(kServer, 0, L"nothing", "x", 1, &nWritten), -404);
    EXPECT_TRUE(Contains(err2.Finish(), "CWebClientBase::InetSendHttpRequestWrite() - ve vracene hlavicce neni navratovy kod \"200 OK\", ale kod 404!"));
    EXPECT_EQ(nWritten, 0);
}

TEST_F(WebClientNetns, LoginPostsTheSessionDigest) {
    // Forty characters, the length of a SHA-1 hex digest; such a password is taken as a digest
    // already.
    const std::string forty = "0123456789abcdef0123456789abcdef01234567";
    struct Case {
        const wchar_t* password;
        std::string passwordDigest;
    };
    const Case cases[] = {
        {L"tajne heslo", zf::test::Sha1sum("tajne heslo")},
        {L"0123456789abcdef0123456789abcdef01234567", forty},   // already a digest: not digested again
    };
    for (const Case& c : cases) {
        StderrCapture err;
        // Returns 1 on success; the user name starts with a non-ASCII letter so its UTF-8 form in
        // the body is checked.
        EXPECT_EQ(CWebClientBase::HttpDruvoLogin(kServer, 0, L"Ředitel", c.password, L"S9"), 1);
        const std::string log = err.Finish();
        EXPECT_TRUE(Contains(log, "CWebClientBase::Uzivatel \"\xC5\x98" "editel\" je prihlasen.")) << log;
        const auto requests = m_server->Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().method, "POST");
        EXPECT_EQ(requests.back().target, "/connect.php?cmd=login&maxhandle=0&session=S9");
        // Worked case: "tajne heslo" gives d = Sha1sum("tajne heslo"), and the body carries
        // Sha1sum(d + "S9"), the digest joined with the session, not the password.
        EXPECT_EQ(requests.back().body, "login=\xC5\x98" "editel\npassword=" + zf::test::Sha1sum(c.passwordDigest + "S9") + "\n");
    }
    // Requests pile up over both cases, so two in all means each login took a single attempt.
    EXPECT_EQ(m_server->Requests().size(), 2u);   // one attempt each
}

TEST_F(WebClientNetns, LoginGivesUpAfterThreeAttempts) {
    // With no server every attempt fails.
    m_server->Stop();
    StderrCapture err;
    EXPECT_EQ(CWebClientBase::HttpDruvoLogin(kServer, 0, L"U", L"p", L"S"), 0);
    const std::string log = err.Finish();
    size_t attempts = 0;
    // Counts the retry line, which must appear three times before the final failure line.
    for (size_t p = 0; (p = log.find("CWebClientBase::Prihlaseni uzivatele \"U\" se nezdarilo, zkousim znova.", p)) != std::string::npos; ++p) ++attempts;
    EXPECT_EQ(attempts, 3u) << log;
    EXPECT_TRUE(Contains(log, "CWebClientBase::Prihlaseni uzivatele \"U\" se nezdarilo.\n")) << log;
}

// The layer's handle rules, which need no server.
TEST(WinInetHandles, StaleAndWrongHandlesAreRefused) {
    const std::size_t before = zf::inet::OpenHandleCount();
    HINTERNET session = InternetOpenW(L"t", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(session, nullptr);
    HINTERNET connection = InternetConnectW(session, L"127.0.0.1", 0, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(connection, nullptr);
    HINTERNET request = HttpOpenRequestW(connection, L"GET", L"x", nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(request, nullptr);
    // Session, connection and request count as one handle each.
    EXPECT_EQ(zf::inet::OpenHandleCount(), before + 3);

    DWORD n = 0;
    // Asking for data before HttpSendRequest is a state error, not a type error.
    EXPECT_FALSE(InternetQueryDataAvailable(request, &n, 0, 0));   // nothing sent yet
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_STATE));
    // Opening a request needs a connection handle; a session handle is the wrong type.
    EXPECT_FALSE(HttpOpenRequestW(session, L"GET", L"x", nullptr, nullptr, nullptr, 0, 0));   // not a connection
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));

    // Closing the session closes what was opened from it.
    EXPECT_TRUE(InternetCloseHandle(session));
    EXPECT_EQ(zf::inet::OpenHandleCount(), before);
    // The request was closed with its session, so its stale handle fails with ERROR_INVALID_HANDLE
    // whether closed or used.
    EXPECT_FALSE(InternetCloseHandle(request));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(HttpSendRequestW(request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // A value never handed out and nullptr are both refused.
    EXPECT_FALSE(InternetCloseHandle(reinterpret_cast<HINTERNET>(0x12345)));
    EXPECT_FALSE(InternetCloseHandle(nullptr));
}

} // namespace
