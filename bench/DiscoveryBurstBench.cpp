// bench_discovery_burst [units] [spread-ms]: one STM32 search answered by a burst of simulated units.
//
// One simulator on a /16 network holds every unit's address and answers the search's broadcast from all
// of them, spread evenly over spread-ms (default 1000 units, 0 ms: every answer at once, as fast as the
// link takes them, which is the hardest case for the receive queue). The program checks that every unit is listed
// (no datagram lost on the way in) and prints how long the finishing steps take, from the worker's third
// timer tick to the sorted lists. Exit code 0 when every unit was listed. Runs only inside its own
// network namespaces (root needed); the log goes to standard error.
#include "discovery/stm32/ZevlinStm32Finder.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/SimLog.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

namespace {

// The UDP counters of the calling thread's namespace (receive-buffer overflows show as RcvbufErrors).
std::string UdpCounters() {
    std::ifstream in("/proc/thread-self/net/snmp");
    std::string names, values, line;
    while (std::getline(in, line)) {
        if (line.rfind("Udp: ", 0) != 0) continue;
        if (names.empty()) names = line;
        else values = line;
    }
    std::istringstream n(names), v(values);
    std::string a, b, out;
    while (n >> a && v >> b)
        if (a == "InDatagrams" || a == "RcvbufErrors" || a == "InErrors") out += a + "=" + b + " ";
    return out;
}

} // namespace

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const int units = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int spreadMs = argc > 2 ? std::atoi(argv[2]) : 0;
    if (units < 1 || units > 60000 || spreadMs < 0) {
        std::fprintf(stderr, "usage: bench_discovery_burst [units 1..60000] [spread-ms]\n");
        return 2;
    }

    zf::test::NetNsFixture net;
    if (net.Enter(0) != zf::test::NetNsStatus::Ready) {
        std::fprintf(stderr, "no private network namespace: %s\n", net.Error().c_str());
        return 77;
    }
    const int n = net.AddNetwork("10.78.0.1/16");
    const std::string host = n ? net.AddHost(n, {"10.78.0.2/16"}) : std::string();
    const int paceUs = units > 1 ? spreadMs * 1000 / units : 0;
    const int sim = host.empty() ? -1
                                 : net.StartSim(host, {"--stm32", "ip=10.78.1.1,count=" + std::to_string(units) + ",name=Unit{n}",
                                                       "--pace-us", std::to_string(paceUs), "--no-tx-log", "--lifetime", "60"});
    if (sim < 0) {
        std::fprintf(stderr, "set-up failed: %s\n", net.Error().c_str());
        return 1;
    }

    CZevlinStm32Finder finder(0);
    CZevlinStm32FinderThread* worker = finder.m_pStm32Thrd;
    const auto start = Clock::now();
    if (!finder.StartZevlinSearching()) return 1;
    // The finder's own finish, taken apart only to time its steps from the tick on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (!worker->m_evSearchFinished.Lock(10000)) {
        std::fprintf(stderr, "the search did not end\n");
        return 1;
    }
    const auto tick = Clock::now();
    CZevlinStm32FinderThread::AddFirmwareVersionNote(worker->GetListByFlag(0), worker->GetListLockByFlag(0));
    worker->MarkDuplicateIPs();
    worker->BuildListsAfterSearch();
    worker->SortBothLists();
    const auto sorted = Clock::now();

    std::set<std::string> ips;
    for (int i = 0; i < finder.GetList1Count(); ++i)
        ips.insert(CStringA(finder.GetRecordAtList(0, i, nullptr, nullptr, nullptr)).GetString());
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("units answering: %d, spread over %d ms\n", units, spreadMs);
    std::printf("records in list 1: %d, distinct addresses: %zu, list 2: %d\n", finder.GetList1Count(), ips.size(),
                finder.GetList2Count());
    std::printf("third tick after the start: %.1f ms\n", ms(tick - start));
    std::printf("third tick to sorted lists: %.1f ms\n", ms(sorted - tick));
    const bool all = static_cast<int>(ips.size()) == units && finder.GetList1Count() == units;
    // What the simulator could not send shows in its log; what was sent but not listed was lost on the way.
    const auto sendErrors = zf::test::SimLogEntries(net.SimLogPath(sim), "EV", "send-error").size();
    std::printf("simulator send errors: %zu\n", sendErrors);
    std::printf("PC UDP counters: %s\n", UdpCounters().c_str());
    for (const auto& e : zf::test::SimLogEntries(net.SimLogPath(sim), "EV", "error")) std::printf("simulator: %s\n", e.line.c_str());
    std::printf("%s\n", all ? "every unit listed" : "UNITS MISSING");
    return all ? 0 : 1;
}
