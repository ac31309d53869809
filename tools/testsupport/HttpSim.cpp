/*
 * Starts the httpsim server through a NetNsFixture, waits until its output says it listens, and
 * reads back what it logged. The constructor hands the server a new log file in the fixture's
 * temporary folder. Requests rereads that whole file on each call and parses every line, so its
 * results grow as the server logs more, and lines that do not parse are dropped.
 */
#include "tools/testsupport/HttpSim.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace zf::test {

namespace {

// Resolves the log's two escapes: "\n" becomes a newline and "\xHH" the byte with hex value HH,
// e.g. "a\x41b" becomes "aAb"; any other backslash stays as it is.
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "<METHOD> <TARGET> agent=<A> len=<N> body=<B>"; the agent may hold blanks, the body is last.
bool ParseLine(const std::string& line, HttpSimRequest& r) {
    // Method and target are the first two blank-separated words. " len=" is searched only after "
    // agent=" and " body=" only after " len=", so blanks inside the agent do not split it. E.g.
    // "GET /a agent=X Y len=0 body=" gives GET, "/a", "X Y" and an empty body; the len value is
    // not kept.
    const std::size_t s1 = line.find(' ');
    const std::size_t s2 = s1 == std::string::npos ? s1 : line.find(' ', s1 + 1);
    const std::size_t agent = line.find(" agent=");
    const std::size_t len = line.find(" len=", agent == std::string::npos ? 0 : agent);
    const std::size_t body = line.find(" body=", len == std::string::npos ? 0 : len);
    if (s2 == std::string::npos || agent == std::string::npos || len == std::string::npos || body == std::string::npos)
        return false;
    r.method = line.substr(0, s1);
    r.target = line.substr(s1 + 1, s2 - s1 - 1);
    r.agent = line.substr(agent + 7, len - agent - 7);
    r.body = Unescape(line.substr(body + 6));
    return true;
}

}  // namespace

HttpSim::HttpSim(NetNsFixture& net, const std::string& host, const std::vector<std::string>& args) : m_net(net) {
    // Counts across all instances in the process, so each server gets its own log: http1.log,
    // http2.log, and so on.
    static int serial = 0;
    m_logPath = net.TempDir() + "/http" + std::to_string(++serial) + ".log";
    std::vector<std::string> argv{ZF_HTTPSIM_PATH, "--log", m_logPath};
    argv.insert(argv.end(), args.begin(), args.end());
    m_handle = net.Spawn(host, argv);
    if (m_handle < 0) {
        m_error = net.Error();
        return;
    }
    // Polls the output every 10 ms for up to 500 rounds, about 5 s. "LISTENING" means ready, while
    // text containing "httpsim:" is taken as its error message.
    for (int i = 0; i < 500; ++i) {
        const std::string out = net.Output(m_handle);
        if (out.find("LISTENING") != std::string::npos) {
            m_ok = true;
            return;
        }
        if (out.find("httpsim:") != std::string::npos) {
            m_error = out;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_error = "httpsim did not start listening: " + net.Output(m_handle);
}

std::vector<HttpSimRequest> HttpSim::Requests() const {
    std::vector<HttpSimRequest> out;
    std::ifstream in(m_logPath);
    std::string line;
    while (std::getline(in, line)) {
        HttpSimRequest r;
        if (ParseLine(line, r)) out.push_back(r);
    }
    return out;
}

std::vector<std::string> HttpSim::Targets() const {
    std::vector<std::string> out;
    for (const HttpSimRequest& r : Requests()) out.push_back(r.target);
    return out;
}

void HttpSim::Stop() {
    // Does nothing when the spawn failed and no handle exists.
    if (m_handle >= 0) m_net.Stop(m_handle);
}

std::string WriteTestFile(const NetNsFixture& net, const std::string& name, const std::string& content) {
    const std::string path = net.TempDir() + "/" + name;
    // Binary mode writes content byte for byte; an existing file of that name is replaced.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

}  // namespace zf::test
