// "Find All" while another host floods the PC's discovery port with 100,000 junk datagrams a second
// (random bytes, settings records with a wrong length or check sum, discovery replies of every length up
// to 1000 bytes with control characters in their texts): the search still ends on time, both real units
// (an STM32 and a NetBurner one, simulated) are listed, the process's memory stays bounded, and every log
// line is one of the logger's own (no received text starts a line). Once at full speed and once with the
// process limited to 40 % of one core, where the machine lets a test limit itself (root and a cgroup cpu
// controller; skipped otherwise).
#include "discovery/ZevlinDeviceLists.h"
#include "discovery/ZevlinFinderManager.h"

#include "DeviceListFakes.h"
#include "support/SanitizerBuild.h"
#include "tools/testsupport/CpuLimit.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/StderrLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using zf::test::kSanitized;

// The least a "Find All" takes: per protocol the third tick 4.5 s after the request.
constexpr double kFloorSeconds = 9.0;
constexpr long kPeakLimitKb = 150 * 1024;

// The search may end this much later on a shared, loaded test machine (measured alone: 0.1 to 0.4 s over
// the floor, about 1 s in a sanitized build on 40 % of a core).
constexpr double kSlackSeconds = zf::test::BoundForThisBuild(2.5);

long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return 0;
}

// What the log showed during the search.
struct LogSeen {
    std::mutex lock;
    long lines = 0;
    long foreign = 0;                  // lines that do not start with a logger prefix
    std::vector<std::string> samples;  // the first few of them
    long boundWarnings = 0;
};

struct Outcome {
    int ok = 0;
    double seconds = 0;
    long peakKb = 0;
    std::vector<CString> lines;
};

// The units of the test: an STM32 unit and a NetBurner unit on one simulated host, the flood from another.
// Call in a test body after entering the fixture.
std::string StartUnitsAndFlood(zf::test::NetNsFixture& net, int* pFlood) {
    const std::string units = net.AddHost(1, {"10.77.1.10", "10.77.1.20"});
    const std::string flooder = net.AddHost(1, {"10.77.1.30"});
    if (units.empty() || flooder.empty()) return net.Error();
    if (net.StartSim(units, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-01,name=Hall", "--nb",
                             "ip=10.77.1.20,mac=00-03-F4-00-00-07,module=SB70LC,app=ZevGate", "--lifetime", "60"}) < 0)
        return net.Error();
    *pFlood = net.Spawn(flooder, {ZF_FLOODSEND_PATH, "--to", net.PcAddress(1), "--rate", "100000", "--seconds", "40"});
    if (*pFlood < 0) return net.Error();
    return std::string();
}

Outcome SearchUnderFlood(LogSeen* seen) {
    Outcome out;
    zf::test::StderrLines log([seen](std::string_view line) {
        std::lock_guard<std::mutex> g(seen->lock);
        ++seen->lines;
        if (!zf::test::StartsWithLogPrefix(line)) {
            if (++seen->foreign <= 5) seen->samples.emplace_back(line.substr(0, 200));
        } else if (line.find("CZevlinDeviceLists::AddToList() - list 1 holds") != std::string_view::npos) {
            ++seen->boundWarnings;
        }
    });
    CZevlinFinderManager manager(CZevlinFinderManager::kMethodAll, 0);
    FakeListBox listBox;
    FakeCountWnd count;
    // The flood has filled the queues of the network by now; the peak counts from here.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    if (!log.Start()) return out;
    const auto start = std::chrono::steady_clock::now();
    out.ok = manager.FindAndFillList(CZevlinFinderManager::kMethodAll, 0, 0, &listBox, &count);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.peakKb = StatusKb("VmHWM");
    log.Stop();
    out.lines = listBox.lines;
    return out;
}

// Whether a list line begins with begin and holds part.
bool Listed(const Outcome& o, const wchar_t* begin, const wchar_t* part) {
    for (const CString& l : o.lines)
        if (l.Find(begin) == 0 && l.Find(part) >= 0) return true;
    return false;
}

void ExpectHeldUnderFlood(const Outcome& o, LogSeen& seen, const char* how) {
    SCOPED_TRACE(how);
    std::printf("[ flood    ] %s: search %.2f s (floor %.1f s), %zu lines listed, peak %ld MB%s, %ld log lines\n", how,
                o.seconds, kFloorSeconds, o.lines.size(), o.peakKb / 1024, kSanitized ? " (sanitized build)" : "",
                seen.lines);
    EXPECT_EQ(o.ok, 1) << "a finder's wait ran out";
    EXPECT_LE(o.seconds, kFloorSeconds + kSlackSeconds);
    EXPECT_TRUE(Listed(o, L"10.77.1.10 ", L"[Stm32]")) << "the STM32 unit is missing";
    EXPECT_TRUE(Listed(o, L"10.77.1.20 ", L"[SB70LC]")) << "the NetBurner unit is missing";
    // The junk that passed for NetBurner replies is listed too, but never more than one search keeps.
    EXPECT_LE(o.lines.size(), 2u * CZevlinDeviceLists::kMaxList1Records);
    EXPECT_LE(seen.boundWarnings, 2);
    if (!kSanitized) {
        EXPECT_LT(o.peakKb, kPeakLimitKb);
    }
    EXPECT_GT(seen.lines, 1000) << "the flood did not reach the search";
    EXPECT_EQ(seen.foreign, 0) << (seen.samples.empty() ? std::string() : seen.samples.front());
}

}  // namespace

// The namespaces with both units and the flood, running.
class DiscoveryFlood : public testing::Test {
protected:
    void SetUp() override {
        ZF_NETNS_ENTER_OR_SKIP(m_net);
        const std::string why = StartUnitsAndFlood(m_net, &m_flood);
        ASSERT_TRUE(why.empty()) << why;
    }
    // The search under the flood, then the flood stopped and the outcome checked.
    void SearchAndCheck(const char* how, zf::test::CpuLimit* pLimit) {
        LogSeen seen;
        const Outcome o = SearchUnderFlood(&seen);
        if (pLimit) pLimit->Release();
        m_net.Stop(m_flood);
        std::printf("[ flood    ] sender: %s", m_net.Output(m_flood).c_str());
        ExpectHeldUnderFlood(o, seen, how);
    }

    zf::test::NetNsFixture m_net;
    int m_flood = -1;
};

TEST_F(DiscoveryFlood, FindAllEndsOnTimeListsBothUnitsAndKeepsItsLogLines) { SearchAndCheck("full speed", nullptr); }

TEST_F(DiscoveryFlood, TheSameOnFortyPercentOfOneCore) {
    zf::test::CpuLimit limit;
    const std::string notLimited = limit.Apply(40);
    if (!notLimited.empty()) GTEST_SKIP() << "the process cannot be limited to a share of one core here: " << notLimited;
    SearchAndCheck("40 % of one core", &limit);
}
