// Reads what the process writes to standard error (the log goes there) line by line while a test or a
// benchmark runs, without keeping it: a thread of this process hands each line to a function of the
// caller. Meant for runs that log far more than a test should hold in memory or in a file.
#pragma once

#include <functional>
#include <string_view>
#include <thread>

namespace zf::test {

class StderrLines {
public:
    // onLine runs on the reading thread, once per line (without its line feed), in order.
    explicit StderrLines(std::function<void(std::string_view)> onLine) : m_onLine(std::move(onLine)) {}
    ~StderrLines() { Stop(); }
    StderrLines(const StderrLines&) = delete;
    StderrLines& operator=(const StderrLines&) = delete;

    // Standard error goes to this reader from now on; false when that could not be arranged.
    bool Start();
    // Standard error goes back where it went before; returns once every line written until now was handed
    // over (a last line without a line feed too).
    void Stop();

private:
    void Read();

    std::function<void(std::string_view)> m_onLine;
    int m_savedStderr = -1;
    int m_readFd = -1;
    std::thread m_thread;
};

// Whether a line begins as the logger begins its lines: "[dd.mm.yy h:mm:ss] ", optionally after a kind
// ("[Warning]", "[Important]", "[Error]", "[DALI]", "[Force]", "[Unknown]").
bool StartsWithLogPrefix(std::string_view line);

}  // namespace zf::test
