// Reading the log that tools/zevsim writes (--log): one line per datagram received (RX), sent (TX) and per
// event (EV), e.g.
//   0.120318 RX if=eth0 from=10.77.1.1:20034 to=255.255.255.255 len=153 data=4255524E52...
//   0.120402 TX unit=10.77.1.20 from=10.77.1.20:20034 to=10.77.1.1:20034 len=190 data=4E455442...
//   0.121000 EV stm32-write unit=10.77.1.10 mac=00-1A-2B-3C-4D-5E result=taken items=ipDeviceAddress
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zf::test {

struct SimLogEntry {
    double time = 0;                            // seconds since the simulator started
    std::string kind;                           // "RX", "TX" or "EV"
    std::string event;                          // EV: the event's name
    std::map<std::string, std::string> fields;  // key=value pairs except data
    std::vector<std::uint8_t> data;             // RX / TX: the datagram
    std::string line;                           // the line as written

    std::string Field(const std::string& key) const {
        const auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
};

// Every complete line of the log (an unfinished last line is left for the next read).
std::vector<SimLogEntry> ReadSimLog(const std::string& path);

// Entries of one kind ("RX", "TX", "EV") and, for events, of one name (empty: any).
std::vector<SimLogEntry> SimLogEntries(const std::string& path, const std::string& kind,
                                       const std::string& event = {});

// Re-reads the log until some entry satisfies pred or timeoutMs passes; true when one did. entries (when
// given) receives the log as last read.
bool WaitForSimLog(const std::string& path, const std::function<bool(const SimLogEntry&)>& pred, int timeoutMs,
                   std::vector<SimLogEntry>* entries = nullptr);

}  // namespace zf::test
