// httpsim - a small HTTP/1.1 server for tests: fixture pages from a folder and scripted answers, one log
// line per request. Written for the tests alone; it knows nothing of the program it serves.
//
// It refuses to run in the machine's own network namespace: tests start it inside a private one (a host of
// tools/testsupport/NetNsFixture, or the test's own namespace through NetNsFixture::Spawn with no host).
//
// Usage: httpsim [options]
//   --port N              TCP port (default 80)
//   --bind ADDR           local IPv4 address (default 0.0.0.0)
//   --root DIR            GET/POST of /NAME answers the file DIR/NAME with "HTTP/1.1 200 OK", or
//                         "HTTP/1.1 404 Not Found" when there is no such file (names with ".." or a second
//                         '/' are not served)
//   --answer PATH=FILE    the answer for PATH (the part before '?') is FILE as written: status line, header
//                         lines, an empty line, the body. Lines may end in LF or CR LF and are sent as they
//                         are; "Content-Length" and "Connection: close" are added when the head lacks them.
//                         A file without an empty line is all head, with an empty body
//   --redirect PATH=URL   "HTTP/1.1 302 Found" with "Location: URL"
//   --echo PATH           "HTTP/1.1 200 OK" with the received body sent back
//   --header LINE         a header line added to every answer httpsim builds itself (files, echo,
//                         redirect, 404); repeatable
//   --silent              accept connections and read them, never answer and never close them
//   --log FILE            append one line per request, written at once:
//                           <METHOD> <TARGET> agent=<User-Agent> len=<body bytes> body=<body, escaped>
//                         (bytes outside printable ASCII and '\' as \xNN, LF as \n)
//   --lifetime SEC        exit after SEC seconds (default 120); SIGTERM ends it earlier
// It prints "LISTENING <port>" to standard output once it accepts connections.
#include "../zevsim/PrivateNamespace.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Settings {
    int port = 80;
    std::string bind = "0.0.0.0";
    std::string root;
    std::map<std::string, std::string> answers;    // path -> file
    std::map<std::string, std::string> redirects;  // path -> location
    std::vector<std::string> echoes;
    std::vector<std::string> extraHeaders;
    bool silent = false;
    std::string logPath;
    double lifetime = 120;
};

struct Request {
    std::string method, target, agent, body;
};

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

std::string Escape(const std::string& bytes) {
    std::string out;
    char hex[8];
    for (unsigned char c : bytes) {
        if (c == '\n') out += "\\n";
        else if (c >= 0x20 && c < 0x7F && c != '\\') out += static_cast<char>(c);
        else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Waits up to ms for the descriptor to become readable; false on time-out or error.
bool WaitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

// Reads one request: the head up to the empty line, then Content-Length bytes of body (5 s per read).
std::optional<Request> ReadRequest(int fd) {
    std::string data;
    char buf[4096];
    std::size_t headEnd = std::string::npos;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > (1u << 20) || !WaitReadable(fd, 5000)) return std::nullopt;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return std::nullopt;
        data.append(buf, static_cast<std::size_t>(n));
    }
    Request r;
    std::istringstream head(data.substr(0, headEnd));
    std::string line;
    std::getline(head, line);
    std::istringstream requestLine(line);
    requestLine >> r.method >> r.target;
    std::size_t length = 0;
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = Lower(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (name == "content-length") length = std::strtoul(value.c_str(), nullptr, 10);
        else if (name == "user-agent") r.agent = value;
    }
    r.body = data.substr(headEnd + 4);
    while (r.body.size() < length) {
        if (!WaitReadable(fd, 5000)) return std::nullopt;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return std::nullopt;
        r.body.append(buf, static_cast<std::size_t>(n));
    }
    r.body.resize(length);
    return r;
}

std::string Built(const Settings& s, const std::string& statusLine, const std::vector<std::string>& headers,
                  const std::string& body) {
    std::string out = statusLine + "\r\n";
    for (const std::string& h : headers) out += h + "\r\n";
    for (const std::string& h : s.extraHeaders) out += h + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return out;
}

// A scripted answer: the head as written plus what a client needs to find the end of the body.
std::string Scripted(const std::string& file) {
    std::size_t split = file.find("\r\n\r\n");
    std::size_t bodyStart = split == std::string::npos ? std::string::npos : split + 4;
    if (const std::size_t lf = file.find("\n\n"); lf != std::string::npos && lf < split) {
        split = lf;
        bodyStart = lf + 2;
    }
    std::string head = file.substr(0, split);
    const std::string body = bodyStart == std::string::npos ? std::string() : file.substr(bodyStart);
    const std::string eol = head.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::string lowerHead = Lower(head);
    if (lowerHead.find("\ncontent-length:") == std::string::npos)
        head += eol + "Content-Length: " + std::to_string(body.size());
    if (lowerHead.find("\nconnection:") == std::string::npos) head += eol + "Connection: close";
    return head + eol + eol + body;
}

std::string Answer(const Settings& s, const Request& r) {
    const std::string path = r.target.substr(0, r.target.find('?'));
    if (const auto a = s.answers.find(path); a != s.answers.end()) {
        std::string file;
        if (ReadFile(a->second, file)) return Scripted(file);
        return Built(s, "HTTP/1.1 500 Internal Server Error", {}, "answer file missing\n");
    }
    if (const auto d = s.redirects.find(path); d != s.redirects.end())
        return Built(s, "HTTP/1.1 302 Found", {"Location: " + d->second}, "");
    for (const std::string& e : s.echoes)
        if (e == path) return Built(s, "HTTP/1.1 200 OK", {"Content-Type: text/plain"}, r.body);
    std::string page;
    const std::string name = path.empty() ? std::string() : path.substr(1);
    if (!s.root.empty() && !name.empty() && name.find("..") == std::string::npos &&
        name.find('/') == std::string::npos && ReadFile(s.root + "/" + name, page))
        return Built(s, "HTTP/1.1 200 OK", {"Content-Type: text/html"}, page);
    return Built(s, "HTTP/1.1 404 Not Found", {"Content-Type: text/html"}, "<html><body>Not Found</body></html>");
}

void WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void Log(const Settings& s, const Request& r) {
    if (s.logPath.empty()) return;
    std::FILE* f = std::fopen(s.logPath.c_str(), "a");
    if (!f) return;
    std::fprintf(f, "%s %s agent=%s len=%zu body=%s\n", r.method.c_str(), r.target.c_str(), r.agent.c_str(),
                 r.body.size(), Escape(r.body).c_str());
    std::fclose(f);
}

bool ParseArgs(int argc, char** argv, Settings& s, std::string& error) {
    auto keyValue = [](const std::string& v, std::map<std::string, std::string>& into) {
        const std::size_t eq = v.find('=');
        if (eq == std::string::npos || eq == 0) return false;
        into[v.substr(0, eq)] = v.substr(eq + 1);
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--silent") {
            s.silent = true;
            continue;
        }
        if (i + 1 >= argc) return error = a + " needs a value", false;
        const std::string v = argv[++i];
        if (a == "--port") s.port = std::atoi(v.c_str());
        else if (a == "--bind") s.bind = v;
        else if (a == "--root") s.root = v;
        else if (a == "--answer") {
            if (!keyValue(v, s.answers)) return error = "--answer PATH=FILE", false;
        } else if (a == "--redirect") {
            if (!keyValue(v, s.redirects)) return error = "--redirect PATH=URL", false;
        } else if (a == "--echo") s.echoes.push_back(v);
        else if (a == "--header") s.extraHeaders.push_back(v);
        else if (a == "--log") s.logPath = v;
        else if (a == "--lifetime") s.lifetime = std::atof(v.c_str());
        else return error = "unknown option " + a, false;
    }
    if (s.port <= 0 || s.port > 65535) return error = "--port: 1 to 65535", false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    std::string error;
    if (!ParseArgs(argc, argv, s, error)) {
        std::fprintf(stderr, "httpsim: %s\n", error.c_str());
        return 2;
    }
    if (const std::string why = zf::sim::CheckPrivateNamespace(); !why.empty()) {
        std::fprintf(stderr, "httpsim: %s\n", why.c_str());
        return 3;
    }
    std::signal(SIGPIPE, SIG_IGN);

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(s.port));
    if (inet_pton(AF_INET, s.bind.c_str(), &addr.sin_addr) != 1 ||
        bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 16) != 0) {
        std::fprintf(stderr, "httpsim: cannot listen on %s:%d: %s\n", s.bind.c_str(), s.port, std::strerror(errno));
        return 1;
    }
    std::printf("LISTENING %d\n", s.port);
    std::fflush(stdout);

    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(s.lifetime * 1000));
    std::vector<int> held;  // connections of --silent, kept open until the end
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (!WaitReadable(listener, static_cast<int>(std::min<long long>(left.count(), 1000)))) continue;
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const std::optional<Request> r = ReadRequest(fd);
        if (r) Log(s, *r);
        if (s.silent) {
            held.push_back(fd);
            continue;
        }
        if (r) WriteAll(fd, Answer(s, *r));
        shutdown(fd, SHUT_WR);
        // Let the client read everything before the close, so no reset can overtake the answer.
        char drain[512];
        while (WaitReadable(fd, 1000) && read(fd, drain, sizeof drain) > 0) {
        }
        close(fd);
    }
    for (int fd : held) close(fd);
    close(listener);
    return 0;
}
