// The readers of the units' pages against a real server (tools/httpsim) on 127.0.0.1:80 of a private
// network namespace; the pages are rewritten between the cases (the server reads them per request).
#include "net/WebClientBase.h"

#include "support/StderrCapture.h"
#include "support/UnitPages.h"
#include "tools/testsupport/HttpSim.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using zf::test::AIndexPage;
using zf::test::HttpSim;
using zf::test::WriteTestFile;

// Every output of the aindex.html reader, preset to values the reader never writes.
struct AIndexOutputs {
    int result = 99;
    int nType = 99;
    CString szName = L"unset";
    int bCheck0 = 99, bCheck1 = 99, nPort0 = 99, nPort1 = 99, bBoth = 99, bCantConnect = 99;

    // Read is the one-call form for the table tests: stderr is muted for this call only, and every
    // output pointer goes to this struct's own field, so a field the reader skips still shows its
    // preset afterwards.
    void Read(const CString& szIp) {
        zf::test::StderrCapture quiet;
        result = CWebClientBase::GetAIndexHtmlFromZevlinConvAndParseExt(szIp, &nType, &szName, &bCheck0, &bCheck1, &nPort0,
                                                                         &nPort1, &bBoth, &bCantConnect);
    }
};

class DevicePagesNetns : public ::testing::Test {
protected:
    void SetUp() override {
        ZF_NETNS_ENTER_OR_SKIP(m_net, 0);
        m_root = m_net.TempDir() + "/www";
        std::filesystem::create_directories(m_root);
        m_server = std::make_unique<HttpSim>(m_net, "", std::vector<std::string>{"--bind", "127.0.0.1", "--root", m_root});
        // A server that failed to start stops the test here with its own error text, instead of
        // showing up later as every read failing to connect.
        ASSERT_TRUE(m_server->Ok()) << m_server->Error();
    }
    // Both act on the file the next request reads; after Remove there is no such page and the
    // server answers 404, which the index cases use for their no-page rows.
    void Serve(const std::string& name, const std::string& html) { WriteTestFile(m_net, "www/" + name, html); }
    void Remove(const std::string& name) { std::filesystem::remove(m_root + "/" + name); }

    // It is declared before m_server, so by C++ member order the server is destroyed first, while
    // the namespace it runs in still exists.
    zf::test::NetNsFixture m_net;
    std::unique_ptr<HttpSim> m_server;
    std::string m_root;
};

TEST_F(DevicePagesNetns, AIndexPageReadToTheEnd) {
    Serve("aindex.html", AIndexPage{}.Html());
    AIndexOutputs o;
    // The capture is made here rather than through AIndexOutputs::Read because the trace is
    // checked: Finish hands back what the reader wrote to stderr, including the line naming the
    // page and the IP.
    zf::test::StderrCapture err;
    o.result = CWebClientBase::GetAIndexHtmlFromZevlinConvAndParseExt(L"127.0.0.1", &o.nType, &o.szName, &o.bCheck0, &o.bCheck1,
                                                                       &o.nPort0, &o.nPort1, &o.bBoth, &o.bCantConnect);
    const std::string log = err.Finish();
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.nType, 1);
    EXPECT_EQ(o.szName, L"Hall North");
    EXPECT_EQ(o.bCheck0, 1);
    EXPECT_EQ(o.bCheck1, 1);
    EXPECT_EQ(o.nPort0, 23);
    EXPECT_EQ(o.nPort1, 24);
    EXPECT_EQ(o.bBoth, 1);
    EXPECT_EQ(o.bCantConnect, 0);
    EXPECT_NE(log.find("CWebClientBase::GetAIndexHtmlFromZevlinConvAndParseExt() - ctu web.stranku aindex.html pro IP=127.0.0.1\n"),
              std::string::npos) << log;
    EXPECT_EQ(m_server->Targets(), std::vector<std::string>{"/aindex.html"});
}

// The rows show the reader's order: title and type, device name, the two check boxes, then the two
// ports. When a field is missing, or a port value is empty, the result is 0; outputs read before
// it keep their values and later ones stay at -1 or 0. For example, an empty port 1 still gives
// port 0 as 23, but port 1 as -1.
TEST_F(DevicePagesNetns, AIndexPageCases) {
    struct Case {
        const char* what;
        AIndexPage page;
        int result, nType;
        const wchar_t* name;
        int bCheck0, bCheck1, nPort0, nPort1, bBoth;
    };
    auto page = [](auto change) {
        AIndexPage p;
        change(p);
        return p;
    };
    // Port values are read number-first: "12ab" gives 12, " -7x" gives -7 and "ab" gives 0, all
    // with result 1. When the title names no type, the type comes from the device name. In these
    // rows bBoth is 1 only with both boxes on and a known type, so "no type anywhere" gives 0.
    // "CHECKED" still reads as on, while "on" reads as off.
    const Case cases[] = {
        {"no port 0 input", page([](AIndexPage& p) { p.port0.reset(); }), 0, 1, L"Hall North", 1, 1, -1, -1, 1},
        {"empty port 0", page([](AIndexPage& p) { p.port0 = ""; }), 0, 1, L"Hall North", 1, 1, -1, -1, 1},
        {"empty port 1", page([](AIndexPage& p) { p.port1 = ""; }), 0, 1, L"Hall North", 1, 1, 23, -1, 1},
        {"digits then letters", page([](AIndexPage& p) { p.port0 = "12ab"; p.port1 = " -7x"; }), 1, 1, L"Hall North", 1, 1, 12, -7, 1},
        {"letters only", page([](AIndexPage& p) { p.port0 = "ab"; }), 1, 1, L"Hall North", 1, 1, 0, 24, 1},
        {"title naming no type, dal", page([](AIndexPage& p) { p.title = "Zevlin unit"; p.deviceName = "Hall DALI 1"; }), 1, 1, L"Hall DALI 1", 1, 1, 23, 24, 1},
        {"title naming no type, ser", page([](AIndexPage& p) { p.title = "Unit"; p.deviceName = "SERIAL 2"; }), 1, 2, L"SERIAL 2", 1, 1, 23, 24, 1},
        {"title naming no type, knx", page([](AIndexPage& p) { p.title = "Unit"; p.deviceName = "Knx roof"; }), 1, 3, L"Knx roof", 1, 1, 23, 24, 1},
        {"no type anywhere", page([](AIndexPage& p) { p.title = "Unit"; p.deviceName = "Roof"; }), 1, -1, L"Roof", 1, 1, 23, 24, 0},
        {"serial converter, both on", page([](AIndexPage& p) { p.title = "Quorvel serial converter"; p.deviceName = "Q"; }), 1, 2, L"Q", 1, 1, 23, 24, 1},
        {"second check off", page([](AIndexPage& p) { p.check1 = ""; }), 1, 1, L"Hall North", 1, 0, 23, 24, 0},
        {"CHECKED in capitals", page([](AIndexPage& p) { p.check0 = "CHECKED"; p.check1 = "on"; }), 1, 1, L"Hall North", 1, 0, 23, 24, 0},
        // A check box without value takes the next value attribute further down: here the second box's.
        {"check box without value, next one off", page([](AIndexPage& p) { p.check0HasValue = false; p.check1 = ""; }), 1, 1, L"Hall North", 0, 0, 23, 24, 0},
        {"check box without value, next one on", page([](AIndexPage& p) { p.check0HasValue = false; }), 1, 1, L"Hall North", 1, 1, 23, 24, 1},
        {"last check box without value", page([](AIndexPage& p) { p.check1HasValue = false; }), 1, 1, L"Hall North", 1, 0, 23, 24, 0},
        {"no second check box", page([](AIndexPage& p) { p.check1.reset(); }), 0, 1, L"Hall North", 1, 0, -1, -1, 0},
        {"no device name", page([](AIndexPage& p) { p.deviceName.reset(); }), 0, 1, L"??", 0, 0, -1, -1, 0},
        {"no title", page([](AIndexPage& p) { p.title.reset(); }), 0, -1, L"??", 0, 0, -1, -1, 0},
    };
    // bCantConnect is expected to be 0 in every row because the server answers each request; only
    // a failed connection sets it, as the next test shows.
    for (const Case& c : cases) {
        Serve("aindex.html", c.page.Html());
        AIndexOutputs o;
        o.Read(L"127.0.0.1");
        EXPECT_EQ(o.result, c.result) << c.what;
        EXPECT_EQ(o.nType, c.nType) << c.what;
        EXPECT_EQ(o.szName, c.name) << c.what;
        EXPECT_EQ(o.bCheck0, c.bCheck0) << c.what;
        EXPECT_EQ(o.bCheck1, c.bCheck1) << c.what;
        EXPECT_EQ(o.nPort0, c.nPort0) << c.what;
        EXPECT_EQ(o.nPort1, c.nPort1) << c.what;
        EXPECT_EQ(o.bBoth, c.bBoth) << c.what;
        EXPECT_EQ(o.bCantConnect, 0) << c.what;
    }
}

TEST_F(DevicePagesNetns, AIndexPageUnreadable) {
    AIndexOutputs missing;   // 404
    missing.Read(L"127.0.0.1");
    AIndexOutputs refused;   // nothing listens there
    refused.Read(L"127.0.0.2");
    for (const AIndexOutputs* o : {&missing, &refused}) {
        EXPECT_EQ(o->result, 0);
        EXPECT_EQ(o->nType, -1);
        EXPECT_EQ(o->szName, L"???");
        EXPECT_EQ(o->bCheck0, 0);
        EXPECT_EQ(o->bCheck1, 0);
        EXPECT_EQ(o->nPort0, -1);
        EXPECT_EQ(o->nPort1, -1);
        EXPECT_EQ(o->bBoth, 0);
    }
    EXPECT_EQ(missing.bCantConnect, 0);
    EXPECT_EQ(refused.bCantConnect, 1);
    // Null outputs are skipped.
    zf::test::StderrCapture quiet;
    // Still no page is served, so the call fails with 0; what this checks is that it runs with no
    // output pointer at all.
    EXPECT_EQ(CWebClientBase::GetAIndexHtmlFromZevlinConvAndParseExt(L"127.0.0.1", nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                     nullptr, nullptr, nullptr), 0);
}

TEST_F(DevicePagesNetns, IndexPageCases) {
    struct Case {
        const char* what;
        std::string html;   // empty: no page (404)
        const char* server;
        int result, nType;
        const wchar_t* name;
        int bHalvoria;
        bool pageText;
        int bCantConnect;
    };
    const Case cases[] = {
        {"second-generation gateway", zf::test::IndexPageHtml("DALI Halvoria", "Stage"), "127.0.0.1", 1, 1, L"Stage", 1, true, 0},
        {"first generation", zf::test::IndexPageHtml("DALI Halvina", "Hall"), "127.0.0.1", 1, 1, L"Hall", 0, true, 0},
        {"serial converter", zf::test::IndexPageHtml("Quorvel serial", "Q1"), "127.0.0.1", 1, 2, L"Q1", 0, true, 0},
        {"no type in the title: no fallback", zf::test::IndexPageHtml("Unit", "dali"), "127.0.0.1", 1, -1, L"dali", 0, true, 0},
        {"no device name", "<html><title>KNX</title><input name=\"x\" value=\"1\"></html>", "127.0.0.1", 0, 3, L"??", 0, true, 0},
        {"no title", "<html><input name=\"v01DeviceName\" value=\"N\"></html>", "127.0.0.1", 0, -1, L"??", 0, true, 0},
        {"no page", "", "127.0.0.1", 0, -1, L"?", 0, false, 0},
        {"nothing listening", "", "127.0.0.2", 0, -1, L"?", 0, false, 1},
    };
    for (const Case& c : cases) {
        // An empty html stands for no page, so the previous row's file is removed and the request
        // gets 404.
        if (c.html.empty()) Remove("index.html");
        else Serve("index.html", c.html);
        int nType = 99, bHalvoria = 99, bCantConnect = 99;
        CString szName = L"unset", szPage = L"unset";
        zf::test::StderrCapture quiet;
        EXPECT_EQ(CWebClientBase::GetIndexHtmlFromZevlinConvAndParse(CString(c.server), &nType, &szName, &bHalvoria, &szPage, &bCantConnect),
                  c.result) << c.what;
        quiet.Finish();
        EXPECT_EQ(nType, c.nType) << c.what;
        EXPECT_EQ(szName, c.name) << c.what;
        EXPECT_EQ(bHalvoria, c.bHalvoria) << c.what;
        EXPECT_EQ(szPage, c.pageText ? CString(c.html.c_str()) : CString(L"")) << c.what;
        EXPECT_EQ(bCantConnect, c.bCantConnect) << c.what;
    }
}

} // namespace
