// One process that answers like a set of units on UDP port 20034: a single wildcard socket receives every
// datagram (unicast and broadcast) and learns from IP_PKTINFO which address and interface it reached; each
// answer leaves from the answering unit's own address (IP_PKTINFO on the send), so one simulator can hold
// a thousand units on one interface.
#pragma once

#include "InterfaceAddresses.h"
#include "UnitConfig.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <queue>
#include <string>
#include <vector>

namespace zf::sim {

struct SimSettings {
    std::vector<UnitConfig> units;
    std::string logPath;            // every datagram received (RX), sent (TX) and events (EV); "-" stdout
    bool logTx = true;
    std::string nbDumpPath;         // each received NetBurner configuration datagram as one hex line
    double lifetimeSec = 60;
    int port = 20034;
    std::string iface;              // interface that receives missing unit addresses (default: the only one)
    int prefix = -1;                // their prefix length (default: that of the interface's first address, else 24)
    bool addAddresses = true;
    bool keepOldAddress = false;
    int paceUs = 0;                 // spacing of the answers of several units to one datagram
    int readyFd = -1;               // receives "READY\n" once the socket listens
};

class Simulator {
public:
    explicit Simulator(SimSettings settings);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Prepares addresses and the socket, then serves until the lifetime ends or a stop signal arrives.
    // Returns the process exit code.
    int Run();

    // Async-signal-safe: makes Run return.
    static void RequestStop();

private:
    using Clock = std::chrono::steady_clock;

    struct Unit {
        UnitConfig cfg;
        int ifindex = 0;
    };
    struct Action {
        Clock::time_point due;
        std::uint64_t seq = 0;
        bool move = false;          // false: send data; true: the unit moves to newIp
        std::size_t unit = 0;
        std::uint32_t src = 0;
        int ifindex = 0;
        std::uint32_t dstIp = 0;
        std::uint16_t dstPort = 0;
        Bytes data;
        std::uint32_t newIp = 0;
        int newPrefix = 24;
    };
    struct Later {
        bool operator()(const Action& a, const Action& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    struct Datagram {
        const std::uint8_t* data;
        std::size_t len;
        std::uint32_t fromIp;
        std::uint16_t fromPort;
        std::uint32_t toIp;
        int ifindex;
    };

    std::string Prepare();
    std::string PrepareAddresses();
    std::string OpenSocket();
    void Serve();
    void ReceiveAll();
    void RunDueActions();
    void OnDatagram(const Datagram& d);
    bool Hears(const Unit& u, const Datagram& d) const;

    void OnNetBurner(const Datagram& d);
    Bytes NetBurnerAnswer(const Unit& u) const;
    void OnStm32(const Datagram& d);
    Bytes Stm32Answer(const Unit& u, char action, std::uint16_t transaction) const;
    void ApplyStm32Write(std::size_t index, const std::uint8_t* req, const Datagram& d, Clock::time_point after);

    // Queues an answer of unit index (repeat, delay, pacing, broadcast and from-address applied); returns
    // the time of its last copy.
    Clock::time_point Answer(std::size_t index, Bytes data, const Datagram& d);
    void ScheduleMove(std::size_t index, std::uint32_t newIp, int prefix, Clock::time_point after);
    void Move(const Action& a);
    // Sends the answers of a batch in order; false when the socket was full (the rest is queued again).
    bool SendBatch(std::vector<Action>& batch);
    // Sends up to kSendBatch answers in one call: how many went out; *pErr why the next did not (0: all did).
    std::size_t SendFrom(const Action* actions, std::size_t count, int* pErr);
    // An answer went out: the TX line, and the burst's first and last sending times.
    void LogSent(const Action& a);
    // The queue is empty after answers went out: one "burst" line with their number and the times of the
    // first and the last (seconds of the system's monotonic clock, which other processes can compare).
    void NoteBurstEnd();
    static double MonotonicSeconds();

    void Log(const char* kind, const std::string& text);
    void Flush();
    std::string IfName(int ifindex) const;

    SimSettings m_s;
    std::vector<Unit> m_units;
    InterfaceAddresses m_addrs;
    int m_addIfindex = 0;
    int m_fd = -1;
    std::FILE* m_log = nullptr;
    std::FILE* m_nbDump = nullptr;
    Clock::time_point m_start;
    std::priority_queue<Action, std::vector<Action>, Later> m_queue;
    std::uint64_t m_seq = 0;
    int m_burst = 0;  // answers queued for the datagram being handled
    static constexpr std::size_t kSendBatch = 64;
    std::uint64_t m_burstAnswers = 0;  // answers sent since the queue was last empty
    double m_burstFirst = 0, m_burstLast = 0;
};

}  // namespace zf::sim
