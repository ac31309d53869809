// bench_discovery_burst [stm32-units [spread-ms [netburner-units [relay-listener [rounds]]]]]: "Find All" searches
// answered by a burst of simulated units, measured from end to end and printed beside their goals.
//
// Without arguments two scenarios run one after the other: 10,000 STM32 units answering as fast as the
// simulators can send, and 20,000 STM32 units spread over 100 ms, five searches each. A scenario runs its
// search that many rounds against the same units (five unless told): each round's times are printed, the
// table gives their median. With arguments, one scenario of that many units (the NetBurner units, when asked
// for, answer the NetBurner request of the same search); with a relay-listener of 1, a socket of this program
// listens on 127.0.0.1:20035 during the searches, so that the workers relay every datagram, and counts what
// reaches it.
//
// The units live in simulators (tools/zevsim) on hosts of one /16 network, at most 5000 units each, so that
// several senders can reach the asked spread together. The search is the program's own: its main dialog,
// shown on Qt's offscreen platform, presses "Find" with "Find All" checked, and the finder manager fills the
// dialog's list box and unit count, with the wait cursor meanwhile, as for the user. Figures:
//   answers sent      the spread that really happened: first to last answer sent, by the simulators' own
//                     account (their "burst" lines on the system's monotonic clock), not the one asked for;
//   units listed      lines in the dialog's list box against units that answered (each round also checks the
//                     unit count shown and the arrow cursor back);
//   receiving         CPU time of both discovery workers over the whole search, per datagram received,
//                     and what relaying a datagram to 127.0.0.1:20035 would cost by itself on this machine
//                     (the workers send those copies only while somebody listens there or captures the
//                     loopback; nobody does in this benchmark). A burst figure: the workers read many
//                     datagrams per wake-up;
//   post-search       from the STM32 worker's third tick (the end of its search) to the end of the list
//                     box's first paint after it was filled: the finder's firmware notes, duplicate marking,
//                     port list and sorts, the manager's merge, duplicate marking and sort, the list-box fill,
//                     the unit count, the arrow cursor and the paint, all that the user waits for;
//   memory            heap in use and resident size after the first search against before it, and the
//                     resident peak during it against the resident size before it, per unit (the list
//                     box's lines included);
//   log lines         every line the search wrote (the log goes to a reader in this program and is counted);
//   relayed           with the listener: the datagrams it got from the relay (not counted as received).
// Exit code 0 when every unit was listed, counted and painted with the arrow cursor back in every round.
// Runs only inside network namespaces of its own (root needed).
#include "core/TextConversion.h"
#include "discovery/ZevlinFinderManager.h"
#include "discovery/netburner/ZevlinNBurnFinder.h"
#include "discovery/stm32/ZevlinStm32Finder.h"
#include "platform/posix/UdpSocket.h"
#include "platform/posix/WallClock.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/PaintCounter.h"
#include "tools/testsupport/SimLog.h"
#include "tools/testsupport/StderrLines.h"
#include "ui/dialogs/Resource.h"
#include "ui/dialogs/ZevlinFinderDlg.h"
#include "ui/services/QtUiHooks.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCursor>
#include <QListWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kUnitsPerSimulator = 5000;

// The goals, each for the amount of work it names.
// The receive goal is a burst figure: it holds when the answers come many to a wake-up of the worker (here
// from 100 answers per ms, or all at once); answers that trickle in pay the wake-up each, some 15 us.
constexpr double kGoalUsPerDatagram = 8.0;
constexpr double kBurstAnswersPerMs = 100.0;
// The post-search goal: 50 ms up to 10,000 units, in proportion beyond (100 ms for 20,000). A small search
// has the same fixed costs (the paint, the wake-up of the waiting dialog) and the same goal.
constexpr double kGoalPostSearchMsPer10000 = 50.0;
constexpr double kGoalBytesPerUnit = 8.0 * 1024;

struct Scenario {
    int stm32Units = 0;
    int spreadMs = 0;
    int nbUnits = 0;
    bool bRelayListener = false;
    int rounds = 5;
};

// Listens on 127.0.0.1:20035 on a thread of its own and counts the datagrams the relay brings.
class RelayListener {
public:
    ~RelayListener() { Stop(); }
    bool Start() {
        if (!m_socket.Create(20035, "127.0.0.1", FALSE)) return false;
        m_socket.SetReceiveBufferSize(64 * 1024 * 1024);  // best effort: a burst comes at once
        m_thread = std::thread([this] {
            std::vector<unsigned char> buf(4096);
            while (!m_bStop) {
                pollfd p{m_socket.m_hSocket, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                sockaddr_in from{};
                while (m_socket.ReceiveFrom(buf.data(), static_cast<int>(buf.size()), &from) >= 0) ++m_nReceived;
            }
        });
        return true;
    }
    // Stops after what waits has been read.
    void Stop() {
        if (!m_thread.joinable()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_bStop = true;
        m_thread.join();
    }
    long Received() const { return m_nReceived; }

private:
    CUdpSocket m_socket;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<long> m_nReceived{0};
};

// The dialog's finder manager: the benchmark's own, so that it can read the workers' threads and ends. A search
// is all the benchmark asks of the dialog.
class BenchFinderManager : public IZevlinFinderManager {
public:
    explicit BenchFinderManager(CZevlinFinderManager& manager) : m_manager(manager) {}
    int GetFindMethod() override { return m_manager.GetFindMethod(); }
    int FindAndFillList(int nMethod, int bPorts, int nFlag, IDeviceListBox* pList, IDeviceCountWnd* pCountWnd) override {
        return m_manager.FindAndFillList(nMethod, bPorts, nFlag, pList, pCountWnd);
    }
    CString GetRecord(int, int, CString*, int*, ZevlinInfo*) override { return {}; }
    int SendNewIPOrDefaults(int, CString, CString, CString) override { return 0; }
    int SendConfigFromIniFile(CString, CString, CString) override { return 0; }
    int WriteSettings(CString, CString, const sZevSet*) override { return 0; }
    int ReadSettings(CString, CString, ZevlinInfo*) override { return 0; }
    int LastWriteConfirmed() override { return 0; }

private:
    CZevlinFinderManager& m_manager;
};

// A counter of the UDP table of the calling thread's namespace.
long UdpCounter(const std::string& name) {
    std::ifstream in("/proc/thread-self/net/snmp");
    std::string names, values, line;
    while (std::getline(in, line)) {
        if (line.rfind("Udp: ", 0) != 0) continue;
        if (names.empty()) names = line;
        else values = line;
    }
    std::istringstream n(names), v(values);
    std::string a, b;
    while (n >> a && v >> b)
        if (a == name) return std::atol(b.c_str());
    return 0;
}

// CPU time a thread of this process has run, in nanoseconds.
long long ThreadCpuNs(DWORD tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    long long ns = 0;
    in >> ns;
    return ns;
}

long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return 0;
}

// What relaying one datagram costs by itself here: CPU time of this thread per 332-byte datagram sent to
// 127.0.0.1:20035 in batches of 32, as the discovery sockets relay (nobody listens there, so the system
// also answers each with an ICMP message, on the sender's time).
double RelayCostUs() {
    CUdpSocket s;
    if (!s.Socket(FALSE)) return 0;
    const sockaddr_in to = zf::net::MakeSockAddr(INADDR_LOOPBACK, 20035);
    std::vector<unsigned char> datagram(332, 0x5A);
    const void* bufs[32];
    int lens[32];
    for (int i = 0; i < 32; ++i) {
        bufs[i] = datagram.data();
        lens[i] = static_cast<int>(datagram.size());
    }
    constexpr int kRounds = 200;
    timespec a{}, b{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    for (int r = 0; r < kRounds; ++r) s.SendManyTo(bufs, lens, 32, to);
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    const double ns = (b.tv_sec - a.tv_sec) * 1e9 + (b.tv_nsec - a.tv_nsec);
    return ns / 1000.0 / (kRounds * 32);
}

size_t HeapInUse() {
    const struct mallinfo2 mi = ::mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

struct Burst {
    long answers = 0;
    double first = 0, last = 0;
};

// The last burst line of one simulator's log.
Burst LastBurst(const std::string& logPath) {
    Burst b;
    for (const auto& e : zf::test::SimLogEntries(logPath, "EV", "burst")) {
        auto field = [&](const char* key) {
            const auto it = e.fields.find(key);
            return it == e.fields.end() ? 0.0 : std::atof(it->second.c_str());
        };
        b.answers = static_cast<long>(field("answers"));
        b.first = field("first");
        b.last = field("last");
    }
    return b;
}

struct SimGroup {
    std::vector<int> handles;
    long answers = 0;
    double first = 0, last = 0;
};

void Collect(zf::test::NetNsFixture& net, SimGroup& g) {
    g.answers = 0;
    g.first = g.last = 0;
    for (int h : g.handles) {
        const Burst b = LastBurst(net.SimLogPath(h));
        if (b.answers == 0) continue;
        if (g.answers == 0 || b.first < g.first) g.first = b.first;
        g.last = std::max(g.last, b.last);
        g.answers += b.answers;
    }
}

void PrintRow(const char* what, const std::string& figure, const std::string& goal, double ratio) {
    if (ratio >= 0) std::printf("  %-22s %-44s goal %-12s ratio %.2f\n", what, figure.c_str(), goal.c_str(), ratio);
    else std::printf("  %-22s %-44s goal %s\n", what, figure.c_str(), goal.c_str());
}

std::string Fmt(const char* format, double a, double b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Starts simulators of one protocol for count units from base (10.78.<base>.1 on), at most
// kUnitsPerSimulator each, every one on a host of its own; their answers spread over spreadMs together. The
// units get the simulator's keys `unitKeys` besides their addresses and count.
bool StartSims(zf::test::NetNsFixture& net, int network, const char* option, const std::string& unitKeys, int count,
               int base, int spreadMs, int* nextHost, SimGroup* out) {
    for (int done = 0, k = 0; done < count; ++k) {
        const int n = std::min(kUnitsPerSimulator, count - done);
        const std::string host = net.AddHost(network, {"10.78.0." + std::to_string(2 + (*nextHost)++) + "/16"});
        if (host.empty()) return false;
        const int paceUs = n > 1 ? static_cast<int>(static_cast<long long>(spreadMs) * 1000 / n) : 0;
        const std::string unit = "ip=10.78." + std::to_string(base + 25 * k) + ".1,count=" + std::to_string(n) + unitKeys;
        const int h = net.StartSim(host, {option, unit, "--pace-us", std::to_string(paceUs), "--no-tx-log", "--lifetime", "120"});
        if (h < 0) return false;
        out->handles.push_back(h);
        done += n;
    }
    return true;
}

bool RunScenario(const Scenario& sc) {
    const int units = sc.stm32Units + sc.nbUnits;
    ::malloc_trim(0);
    zf::test::NetNsFixture net;
    if (net.Enter(0) != zf::test::NetNsStatus::Ready) {
        std::fprintf(stderr, "no private network namespace: %s\n", net.Error().c_str());
        std::exit(77);
    }
    const int network = net.AddNetwork("10.78.0.1/16");
    SimGroup stm, nb;
    int nextHost = 0;
    // STM32 units carry a device name in their answer; NetBurner answers have none (their module name and
    // application text stay the simulator's).
    if (!network || !StartSims(net, network, "--stm32", ",name=Unit{n}", sc.stm32Units, 1, sc.spreadMs, &nextHost, &stm) ||
        !StartSims(net, network, "--nb", "", sc.nbUnits, 201, sc.spreadMs, &nextHost, &nb)) {
        std::fprintf(stderr, "set-up failed: %s\n", net.Error().c_str());
        return false;
    }

    std::printf("Scenario: %d STM32 units (%zu simulators), %d NetBurner units, asked spread %d ms, \"Find All\"; "
                "%u cores, load %s\n",
                sc.stm32Units, stm.handles.size(), sc.nbUnits, sc.spreadMs, std::thread::hardware_concurrency(),
                LoadAverage().c_str());
    std::fflush(stdout);

    const double relayUs = RelayCostUs();
    auto manager = std::make_unique<CZevlinFinderManager>(CZevlinFinderManager::kMethodAll, 0);
    const DWORD tidNb = manager->m_pNBurnFinder->m_pNBThrd->m_nThreadID;
    const DWORD tidStm = manager->m_pStm32Finder->m_pStm32Thrd->m_nThreadID;

    // The program's main dialog on the screen (offscreen), its empty list painted, as before the user's first
    // "Find".
    auto dlg = std::make_unique<CZevlinFinderDlg>(std::make_unique<BenchFinderManager>(*manager),
                                                  ZevlinFinderDlgServices::System());
    dlg->Create();
    auto* list = qobject_cast<QListWidget*>(dlg->GetDlgItem(IDC_LIST_DEVICES).GetWidget());
    if (!list) {
        std::fprintf(stderr, "the dialog has no list box\n");
        return false;
    }
    zf::test::PaintCounter listPaints(list->viewport());
    // When the list box last took lines: line by line that is its last line, in one batch the whole fill.
    std::int64_t linesInUs = 0;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, [&linesInUs] { linesInUs = zf::clock::TickNowUs(); });
    dlg->GetDialog()->show();
    if (!zf::test::RunUntilPainted(listPaints, 0, 5000)) {
        std::fprintf(stderr, "the dialog's list box was never painted\n");
        return false;
    }
    const CString unitsText = IntToCStr(units);

    // The log goes to standard error: read by a thread of this program and counted by kind.
    std::atomic<long> logLines{0}, receiveLines{0}, packetLines{0};
    zf::test::StderrLines log([&](std::string_view line) {
        ++logLines;
        if (line.find("::OnReceive() - ") != std::string_view::npos) ++receiveLines;
        else if (line.find("::ProcessPacket() - ") != std::string_view::npos) ++packetLines;
    });
    if (!log.Start()) return false;
    ::malloc_trim(0);
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";  // the resident peak starts again from here
    }
    const long rssBeforeKb = StatusKb("VmRSS");
    const size_t heapBefore = HeapInUse();
    RelayListener relay;
    if (sc.bRelayListener && !relay.Start()) {
        std::fprintf(stderr, "no listener on 127.0.0.1:20035\n");
        return false;
    }

    // The same search again and again against the same units: a shared machine makes single runs vary, so
    // the times are the median of the rounds, each round's beside it. Memory is what the first search left
    // and peaked at: later searches replace the lists they made.
    std::vector<double> usPerDatagram, postMs;
    long listedMin = units, drops = 0;
    size_t heapAfter = 0;
    long peakKb = 0, rssAfterKb = 0;
    const long logLinesBefore = logLines;
    bool allShown = true;
    for (int round = 0; round < sc.rounds; ++round) {
        const long long cpuBefore = ThreadCpuNs(tidNb) + ThreadCpuNs(tidStm);
        const long inBefore = UdpCounter("InDatagrams");
        const long dropsBefore = UdpCounter("RcvbufErrors");
        const long relayedBefore = relay.Received();

        dlg->OnButtonFind();  // as a click on "Find": the search, the list box, the count and the cursor
        const std::int64_t returnedUs = zf::clock::TickNowUs();
        const bool painted = zf::test::RunUntilPainted(listPaints, listPaints.paints, 5000);
        const std::int64_t paintedUs = zf::clock::TickNowUs();

        const long long cpuNs = ThreadCpuNs(tidNb) + ThreadCpuNs(tidStm) - cpuBefore;
        if (sc.bRelayListener) std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the relay's last copies
        // What the listener got arrived in this namespace too: it is no datagram the workers received.
        const long datagrams = UdpCounter("InDatagrams") - inBefore - (relay.Received() - relayedBefore);
        drops += UdpCounter("RcvbufErrors") - dropsBefore;
        if (round == 0) {
            heapAfter = HeapInUse();
            peakKb = StatusKb("VmHWM");
            rssAfterKb = StatusKb("VmRSS");
        }
        const std::int64_t tickUs = manager->m_pStm32Finder->m_pStm32Thrd->m_nOperationEndUs;
        Collect(net, stm);
        Collect(net, nb);
        const long listed = list->count();
        listedMin = std::min(listedMin, listed);
        const CString countShown = dlg->GetDlgItem(IDC_STATIC_FOUND_COUNT).GetWindowText();
        const bool arrow = QApplication::overrideCursor() == nullptr;
        if (!painted || countShown != unitsText || !arrow) {
            allShown = false;
            std::printf("  round %d: %s; count shown \"%ls\"; %s\n", round + 1,
                        painted ? "painted" : "LIST BOX NOT PAINTED", countShown.GetString(),
                        arrow ? "arrow cursor" : "CURSOR NOT RESTORED");
        }
        usPerDatagram.push_back(datagrams > 0 ? cpuNs / 1000.0 / datagrams : 0);
        postMs.push_back((paintedUs - tickUs) / 1000.0);
        std::printf("  round %d: %ld of %d listed; STM32 answers sent in %.1f ms; receiving %.2f us per datagram; "
                    "post-search %.1f ms (lines in the list box after %.1f ms, painted %.1f ms after \"Find\" returned)\n",
                    round + 1, listed, units, (stm.last - stm.first) * 1000, usPerDatagram.back(), postMs.back(),
                    (linesInUs - tickUs) / 1000.0, (paintedUs - returnedUs) / 1000.0);
        std::fflush(stdout);
    }
    relay.Stop();
    log.Stop();

    const double postGoalMs = kGoalPostSearchMsPer10000 * std::max(units, 10000) / 10000.0;
    const bool burst = sc.spreadMs == 0 || units >= kBurstAnswersPerMs * sc.spreadMs;
    const double bytesAfter = (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) / units;
    const double bytesPeak = (peakKb - rssBeforeKb) * 1024.0 / units;
    const double bytesResident = (rssAfterKb - rssBeforeKb) * 1024.0 / units;
    const double receiving = Median(usPerDatagram);
    const double post = Median(postMs);
    const std::string rounds = Fmt("median of %.0f", sc.rounds);

    if (stm.answers)
        PrintRow("answers sent", Fmt("STM32 %.0f in %.1f ms (first to last sent)", static_cast<double>(stm.answers), (stm.last - stm.first) * 1000),
                 Fmt("%.0f ms asked", sc.spreadMs), -1);
    if (nb.answers)
        PrintRow("", Fmt("NetBurner %.0f in %.1f ms (first to last sent)", static_cast<double>(nb.answers), (nb.last - nb.first) * 1000),
                 Fmt("%.0f ms asked", sc.spreadMs), -1);
    PrintRow("units listed", Fmt("%.0f of %.0f (the fewest of a round)", static_cast<double>(listedMin), static_cast<double>(units)), "all",
             units ? static_cast<double>(listedMin) / units : 0);
    if (burst)
        PrintRow("receiving", Fmt("%.2f us per datagram (", receiving) + rounds + ")", Fmt("<= %.0f us", kGoalUsPerDatagram),
                 receiving / kGoalUsPerDatagram);
    else
        PrintRow("receiving", Fmt("%.2f us per datagram (", receiving) + rounds + ")",
                 Fmt("<= %.0f us for a burst; answers this spread out pay a wake-up each (about 15 us)", kGoalUsPerDatagram), -1);
    PrintRow("", Fmt("a relayed copy, were one sent (measured apart): %.2f us", relayUs), "", -1);
    PrintRow("post-search", Fmt("%.1f ms (", post) + rounds + ")", Fmt("<= %.0f ms", postGoalMs),
             post / postGoalMs);
    PrintRow("memory after search", Fmt("%.2f kB per unit (heap in use)", bytesAfter / 1024), Fmt("<= %.0f kB", kGoalBytesPerUnit / 1024),
             bytesAfter / kGoalBytesPerUnit);
    PrintRow("", Fmt("%.2f kB per unit (resident)", bytesResident / 1024), Fmt("<= %.0f kB", kGoalBytesPerUnit / 1024),
             bytesResident / kGoalBytesPerUnit);
    PrintRow("peak during search", Fmt("%.2f kB per unit (resident)", bytesPeak / 1024), Fmt("<= %.0f kB", kGoalBytesPerUnit / 1024),
             bytesPeak / kGoalBytesPerUnit);
    std::printf("  %-22s %ld in %d rounds (receive lines %ld, packet lines %ld); kernel receive-queue drops %ld; load now %s\n",
                "log lines", logLines - logLinesBefore, sc.rounds, receiveLines.load(), packetLines.load(), drops,
                LoadAverage().c_str());
    if (sc.bRelayListener)
        std::printf("  %-22s %ld datagrams reached the listener on 127.0.0.1:20035\n", "relayed", relay.Received());
    const bool all = listedMin == units;
    std::printf("  %s\n", !all ? "UNITS MISSING"
                           : allShown ? "every unit listed, counted and painted with the arrow cursor back in every round"
                                      : "EVERY UNIT LISTED, BUT NOT SHOWN AS ABOVE");
    std::fflush(stdout);
    dlg.reset();  // the dialog refers to the manager
    manager.reset();
    return all && allShown;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<Scenario> scenarios;
    if (argc > 1) {
        Scenario sc;
        sc.stm32Units = std::atoi(argv[1]);
        sc.spreadMs = argc > 2 ? std::atoi(argv[2]) : 0;
        sc.nbUnits = argc > 3 ? std::atoi(argv[3]) : 0;
        sc.bRelayListener = argc > 4 && std::atoi(argv[4]) != 0;
        sc.rounds = argc > 5 ? std::atoi(argv[5]) : 5;
        if (sc.stm32Units < 0 || sc.nbUnits < 0 || sc.stm32Units + sc.nbUnits < 1 || sc.stm32Units > 40000 ||
            sc.nbUnits > 10000 || sc.spreadMs < 0 || sc.rounds < 1 || sc.rounds > 9) {
            std::fprintf(stderr, "usage: bench_discovery_burst [stm32-units 0..40000 [spread-ms [netburner-units 0..10000 "
                                 "[relay-listener 0|1 [rounds 1..9]]]]]\n");
            return 2;
        }
        scenarios.push_back(sc);
    } else {
        scenarios = {{10000, 0, 0, false, 5}, {20000, 100, 0, false, 5}};
    }
    // The dialog on Qt's offscreen platform, with the program's cursor and wait hooks; the windowing system
    // gets no options of ours.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    char programName[] = "bench_discovery_burst";
    char* qtArgv[] = {programName, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    std::setlocale(LC_NUMERIC, "C");  // as the program: its conversions keep the "C" locale
    std::setlocale(LC_CTYPE, "C");
    QtUiHooksRegistration hooks;

    bool all = true;
    for (const Scenario& sc : scenarios) all = RunScenario(sc) && all;
    return all ? 0 : 1;
}
