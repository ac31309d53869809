// Starting tools/httpsim (a small HTTP server for tests) inside a namespace of NetNsFixture and reading the
// requests it logged, one line each:
//   GET /aindex.html agent=ZevlinFinder len=0 body=
//   POST /connect.php?cmd=login&maxhandle=0&session=S agent=ZevlinFinder len=56 body=login=U\npassword=...\n
#pragma once

#include "tools/testsupport/NetNsFixture.h"

#include <string>
#include <vector>

namespace zf::test {

struct HttpSimRequest {
    std::string method;
    std::string target;   // as on the request line: "/index.html", "/connect.php?cmd=..."
    std::string agent;    // the User-Agent text
    std::string body;     // with the log's escapes resolved
};

class HttpSim {
public:
    // Starts httpsim inside host (empty: the fixture's PC namespace) with args, logging to a file of the
    // fixture's temporary folder, and waits (up to 5 s) until it listens. Ok() tells whether it did.
    HttpSim(NetNsFixture& net, const std::string& host, const std::vector<std::string>& args);
    bool Ok() const { return m_ok; }
    const std::string& Error() const { return m_error; }
    // Every request logged so far.
    std::vector<HttpSimRequest> Requests() const;
    // The targets of those requests, in order.
    std::vector<std::string> Targets() const;
    // Stops the server (also done by the fixture at its end).
    void Stop();

private:
    NetNsFixture& m_net;
    int m_handle = -1;
    std::string m_logPath;
    bool m_ok = false;
    std::string m_error;
};

// Writes content to the file name in the fixture's temporary folder; returns its path.
std::string WriteTestFile(const NetNsFixture& net, const std::string& name, const std::string& content);

}  // namespace zf::test
