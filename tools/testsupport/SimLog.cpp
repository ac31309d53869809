/*
 * Turns the simulator's log file into parsed entries. ReadSimLog reads the whole file and splits
 * it at newlines, and ParseLine takes each line's time and kind and sorts the remaining tokens
 * into the event name, key=value fields or the data bytes. SimLogEntries filters that result, and
 * WaitForSimLog polls it every 10 ms until a predicate matches or the deadline passes. Every call
 * rereads the file from its start, so no state is kept between calls.
 */
#include "tools/testsupport/SimLog.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace zf::test {

namespace {

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

SimLogEntry ParseLine(const std::string& line) {
    SimLogEntry e;
    e.line = line;
    std::istringstream in(line);
    std::string time;
    in >> time >> e.kind;
    // When the first token is not a number, time keeps its default of 0.
    std::from_chars(time.data(), time.data() + time.size(), e.time);
    bool first = true;
    for (std::string token; in >> token; first = false) {
        const std::size_t eq = token.find('=');
        if (eq == std::string::npos) {
            // Only a bare token right after the kind of an EV line names the event: "EV
            // stm32-write unit=..." gives "stm32-write". Bare tokens anywhere else are dropped.
            if (first && e.kind == "EV") e.event = token;
            continue;
        }
        const std::string key = token.substr(0, eq);
        const std::string value = token.substr(eq + 1);
        if (key == "data") {
            // Hex digits are taken in pairs, so "4E45" gives 0x4E, 0x45, and an odd trailing digit
            // is ignored.
            for (std::size_t i = 0; i + 1 < value.size(); i += 2)
                e.data.push_back(std::uint8_t(Nibble(value[i]) * 16 + Nibble(value[i + 1])));
        } else {
            // A key that appears twice keeps its last value.
            e.fields[key] = value;
        }
    }
    return e;
}

}  // namespace

std::vector<SimLogEntry> ReadSimLog(const std::string& path) {
    // A file that cannot be opened leaves the text empty, so it yields no entries.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<SimLogEntry> entries;
    std::size_t start = 0;
    // Text after the last newline is not parsed, so a line the simulator is still writing is never
    // read half-written. Empty lines are skipped.
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        if (nl > start) entries.push_back(ParseLine(text.substr(start, nl - start)));
    return entries;
}

std::vector<SimLogEntry> SimLogEntries(const std::string& path, const std::string& kind, const std::string& event) {
    std::vector<SimLogEntry> out;
    for (SimLogEntry& e : ReadSimLog(path))
        if (e.kind == kind && (event.empty() || e.event == event)) out.push_back(std::move(e));
    return out;
}

bool WaitForSimLog(const std::string& path, const std::function<bool(const SimLogEntry&)>& pred, int timeoutMs,
                   std::vector<SimLogEntry>* entries) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::vector<SimLogEntry> all = ReadSimLog(path);
        bool found = false;
        for (const SimLogEntry& e : all)
            if (pred(e)) {
                found = true;
                break;
            }
        // The deadline is checked only after a read, so even a zero or negative timeout reads the
        // log once.
        if (found || std::chrono::steady_clock::now() >= deadline) {
            if (entries) *entries = std::move(all);
            return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace zf::test
