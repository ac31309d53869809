// A window closed while the program waits (a search, a send, a settings read or write) closes once the
// handler that waited is done: the box that handler shows comes first and is answered, then the window
// goes, and the program lives on; closing the main window then ends it with status 0. The real program on
// a private X server with a window manager (which makes the window that showed last the active one, and so
// the parent of the next box), with simulated units in private networks.
#include "ChildProcess.h"
#include "XvfbServer.h"

#include "support/TempDir.h"
#include "support/TextCount.h"
#include "support/WaitUntil.h"
#include "tools/testsupport/HttpSim.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/SimLog.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zf::test;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kMainTitle = "ZevlinFinder v.3.0.0.19";
constexpr const char* kSettingsTitle = "Zevlin Stm32 Settings";
constexpr const char* kBoxTitle = "ZevlinFinder";

// A place in a window as fractions of its width and height, from the template's dialog units (the main
// dialog is 434 x 202 of them, the settings window 405 x 440).
struct Spot {
    double x, y;
};
constexpr Spot InMain(double x, double y) { return {x / 434, y / 202}; }
constexpr Spot InSettings(double x, double y) { return {x / 405, y / 440}; }
constexpr Spot kFind = InMain(29, 142);
constexpr Spot kShowPorts = InMain(145, 142.5);
constexpr Spot kSendNewIP = InMain(48, 190);
constexpr Spot kSendIni = InMain(386, 144.5);
constexpr Spot kFirstLine = InMain(100, 21);  // inside the list's first line, whatever the font
constexpr double kListBottom = 131.0 / 202;
constexpr Spot kRead = InSettings(30, 429);
constexpr Spot kWrite = InSettings(84, 429);
constexpr Spot kQuorvelPreset = InSettings(246, 425);

// A count that is to grow: true once it is above what it was when made.
std::function<bool()> Grows(const std::function<size_t()>& count) {
    return [count, start = count()] { return count() > start; };
}

// Units on network 1, in the list's order: A (line 0) answers everything 2 s late, B (line 1) never
// confirms a write, C (line 2) goes when the test stops its simulator, D (line 3) is a NetBurner unit
// whose web server never answers. None moves to an address it is sent.
class WindowClosedDuringAWait : public ::testing::Test {
protected:
    void SetUp() override {
        ZF_NETNS_ENTER_OR_SKIP(net);
        if (!XvfbServer::IsInstalled() || !XvfbServer::IsWindowManagerInstalled()) {
            if (NetNsRequired()) FAIL() << "Xvfb or openbox is not installed";
            GTEST_SKIP() << "Xvfb or openbox is not installed";
        }
        const std::string host = net.AddHost(1, {"10.77.1.10", "10.77.1.11", "10.77.1.20"});
        const std::string hostC = net.AddHost(1, {"10.77.1.12"});
        ASSERT_FALSE(host.empty() || hostC.empty()) << net.Error();
        sim = net.StartSim(host, {"--lifetime", "900", "--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5A,name=Slow,delay=2000,takeip=0",
                                  "--stm32", "ip=10.77.1.11,mac=00-1A-2B-3C-4D-5B,name=Deaf,noconfirm,takeip=0", "--nb",
                                  "ip=10.77.1.20,mac=00-03-F4-01-02-03,takeip=0"});
        ASSERT_GE(sim, 0) << net.Error();
        simC = net.StartSim(hostC, {"--lifetime", "900", "--stm32", "ip=10.77.1.12,mac=00-1A-2B-3C-4D-5C,name=Gone"});
        ASSERT_GE(simC, 0) << net.Error();
        web = std::make_unique<HttpSim>(net, host, std::vector<std::string>{"--bind", "10.77.1.20", "--silent", "--lifetime", "900"});
        ASSERT_TRUE(web->Ok()) << web->Error();

        // Room for the whole settings window: the clicks go to places in it at its template's size.
        ASSERT_TRUE(x.Start(1280, 1024)) << x.Error();
        ASSERT_TRUE(x.StartWindowManager()) << x.Error();
        // The ini send reads the default file name, from the program's working folder.
        dir.Write("Data_forWrite.ini", "deviceName = Kitchen\n");
        program = StartChild({ZF_PROGRAM_PATH},
                             {{"DISPLAY", x.Name().c_str()},
                              {"QT_QPA_PLATFORM", nullptr},
                              {"WAYLAND_DISPLAY", nullptr}},
                             -1, false, dir.Path());
        ASSERT_GT(program.pid, 0);
        main = x.WaitForWindow(kMainTitle, seconds(30));
        ASSERT_NE(main, 0u) << Log();
    }
    void TearDown() override {
        StopChild(program.pid);
        if (!program.errFile.empty()) std::remove(program.errFile.c_str());
    }

    std::string Log() const { return ReadWholeFile(program.errFile); }
    // The program's exit status once it has ended, -1 while it runs.
    int Status() {
        if (program.pid > 0 && (status = WaitForChild(program.pid, milliseconds(0))) >= 0) program.pid = -1;
        return status;
    }
    bool Click(unsigned long window, Spot at) { return x.SendClick(window, at.x, at.y); }
    Spot Line(int n) const { return {kFirstLine.x, (lineTop + lineHeight * (n + 0.5)) / mainHeight}; }
    int Writes(const char* unit) const { return Events("stm32-write", unit); }
    int Events(const char* event, const char* unit = nullptr) const {
        const auto events = SimLogEntries(net.SimLogPath(sim), "EV", event);
        return static_cast<int>(std::count_if(events.begin(), events.end(), [unit](const SimLogEntry& e) { return !unit || e.Field("unit") == unit; }));
    }
    // Datagrams that the simulator of A, B and D took (kind "RX", field "to") or sent ("TX", "unit").
    int Datagrams(const char* kind, const char* field, const char* address) const {
        const auto all = SimLogEntries(net.SimLogPath(sim), kind);
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const SimLogEntry& e) { return e.Field(field) == address; }));
    }

    // "Find", until the search has ended.
    void FindAndWait() {
        const size_t searches = CountOf(Log(), "konec hledani");
        ASSERT_TRUE(Click(main, kFind));
        ASSERT_TRUE(WaitUntil([&] { return CountOf(Log(), "konec hledani") > searches; }, seconds(60), kCostlyLookPause)) << Log();
    }
    // Where the list's lines lie: the band that line 0 paints when it gets selected. (The click is made
    // again while it does nothing: the last moments of the search may still drop it.)
    void MeasureLines() {
        int width = 0, height = 0;
        ASSERT_TRUE(x.GetSize(main, width, height));
        mainHeight = height;
        const size_t column = static_cast<size_t>(kFirstLine.x * width / 2);
        const auto band = [&](const std::vector<unsigned long>& before, const std::vector<unsigned long>& after) {
            int top = -1, bottom = -1;
            for (int row = 0; row < static_cast<int>(kListBottom * height) && after.size() == before.size(); ++row) {  // the buttons below change as well
                const size_t at = static_cast<size_t>(row) * static_cast<size_t>(width) + column;
                if (before[at] == after[at]) continue;
                if (top < 0) top = row;
                bottom = row;
            }
            return std::make_pair(top, bottom);
        };
        std::pair<int, int> found(-1, -1);
        for (int attempt = 0; attempt < 20 && found.first < 0; ++attempt) {
            const std::vector<unsigned long> before = x.Capture(main);
            ASSERT_TRUE(Click(main, kFirstLine));
            WaitUntil([&] { return (found = band(before, x.Capture(main))).first >= 0; }, seconds(1), kCostlyLookPause);
        }
        lineTop = found.first;
        lineHeight = found.second - found.first + 1;
        ASSERT_GT(lineTop, 0);
        ASSERT_GE(lineHeight, 8);
        ASSERT_LE(lineHeight, 40);
    }

    NetNsFixture net;
    int sim = -1;
    int simC = -1;
    std::unique_ptr<HttpSim> web;
    XvfbServer x;
    TempDir dir;
    Child program;
    int status = -1;
    unsigned long main = 0;
    double lineTop = 0, lineHeight = 0, mainHeight = 0;
};

// One program start: each flow opens the settings window on a unit, starts a wait in one of the two
// windows and closes a window during it.
TEST_F(WindowClosedDuringAWait, TheWindowClosesOnceTheWaitingHandlerIsDoneAndTheProgramLives) {
    struct Flow {
        const char* what;
        std::function<void()> before;
        int settingsLine;  // the STM32 unit whose line's double click opens the settings window
        int selectLine;    // a line clicked then (-1: none)
        bool inSettings;   // the clicks are the settings window's (else the main window's)
        std::vector<Spot> clicks;
        bool question;     // a question comes first, answered OK
        std::function<std::function<bool()>()> waiting;  // made before the clicks: true once the program waits
        bool closeMain;    // the main window is closed in the wait (else the settings window)
        // Made with `waiting`: null when a box reports the result; else true once the wait has ended (a
        // search or an answered read, which show no box).
        std::function<std::function<bool()>()> ended;
    };
    const auto writesTo = [this](const char* unit) { return [this, unit] { return Grows([this, unit] { return Writes(unit); }); }; };
    const auto logged = [this](const char* part) { return [this, part] { return Grows([this, part] { return CountOf(Log(), part); }); }; };
    const auto searched = logged("konec hledani");
    const Flow flows[] = {
        {"Write after a preset, confirmed", nullptr, 0, -1, true, {kQuorvelPreset, kWrite}, true, writesTo("10.77.1.10"), false, nullptr},
        {"Write, never confirmed", nullptr, 1, -1, true, {kWrite}, true, writesTo("10.77.1.11"), false, nullptr},
        {"Read, answered", nullptr, 0, -1, true, {kRead}, false, [this] { return Grows([this] { return Datagrams("RX", "to", "10.77.1.10"); }); },
         false, [this] { return Grows([this] { return Datagrams("TX", "unit", "10.77.1.10"); }); }},
        {"Find", nullptr, 0, -1, false, {kFind}, false, logged("start met. NBurn"), false, searched},
        {"New IP", nullptr, 1, -1, false, {kSendNewIP}, true, writesTo("10.77.1.11"), false, nullptr},
        {"Default configuration", nullptr, 0, 3, false, {kSendNewIP}, true, [this] { return Grows([this] { return Events("nb-config"); }); }, false,
         nullptr},
        {"Ini send", nullptr, 0, -1, false, {kSendIni}, true, writesTo("10.77.1.10"), false, nullptr},
        {"Read, not answered", [this] { ASSERT_GE(net.Stop(simC), 0); }, 2, -1, true, {kRead}, false, logged("Send to IP: 10.77.1.12"), false,
         nullptr},
        {"Port list", [this] { ASSERT_TRUE(Click(main, kShowPorts)); }, 0, -1, false, {kFind}, false,
         [this] { return Grows([this] { return static_cast<int>(web->Targets().size()); }); }, false, searched},
        {"Main window closed in a Write of the settings window", nullptr, 0, -1, true, {kWrite}, true, writesTo("10.77.1.10"), true, nullptr},
    };

    FindAndWait();
    MeasureLines();
    for (const Flow& f : flows) {
        SCOPED_TRACE(f.what);
        if (f.before) {
            ASSERT_NO_FATAL_FAILURE(f.before());
        }
        ASSERT_TRUE(x.SendDoubleClick(main, Line(f.settingsLine).x, Line(f.settingsLine).y));
        const unsigned long settings = x.WaitForWindow(kSettingsTitle, seconds(10));
        ASSERT_NE(settings, 0u);
        if (f.selectLine >= 0) {
            ASSERT_TRUE(Click(main, Line(f.selectLine)));
        }
        const std::function<bool()> waiting = f.waiting();
        const std::function<bool()> ended = f.ended ? f.ended() : nullptr;
        for (const Spot& at : f.clicks) ASSERT_TRUE(Click(f.inSettings ? settings : main, at));
        if (f.question) {
            const unsigned long question = x.WaitForWindow(kBoxTitle, seconds(10));
            ASSERT_NE(question, 0u);
            ASSERT_TRUE(x.SendKey(question, XK_Return));
            ASSERT_TRUE(WaitUntil([&] { return !x.HasWindow(kBoxTitle); }, seconds(10), kCostlyLookPause));
        }
        ASSERT_TRUE(WaitUntil(waiting, seconds(60), kCostlyLookPause)) << Log();

        const char* closedTitle = f.closeMain ? kMainTitle : kSettingsTitle;
        ASSERT_TRUE(x.CloseWindow(f.closeMain ? main : settings));
        if (!ended) {
            unsigned long box = 0;
            WaitUntil([&] { return (box = x.WaitForWindow(kBoxTitle, milliseconds(0))) != 0 || Status() >= 0; }, seconds(30), kCostlyLookPause);
            ASSERT_EQ(Status(), -1) << "the program ended\n" << Log();
            ASSERT_NE(box, 0u) << Log();
            // Until the box is answered, the window stays and so does the program.
            std::this_thread::sleep_for(milliseconds(300));
            EXPECT_TRUE(x.HasWindow(closedTitle));
            ASSERT_EQ(Status(), -1) << "the program ended\n" << Log();
            ASSERT_TRUE(x.SendKey(box, XK_Return));
        } else {
            // No box: the window stays until the wait has ended.
            ASSERT_TRUE(WaitUntil([&] { return !x.HasWindow(closedTitle) || Status() >= 0; }, seconds(60), kCostlyLookPause));
            ASSERT_EQ(Status(), -1) << "the program ended\n" << Log();
            EXPECT_TRUE(ended()) << "the window went before the wait had ended";
        }
        if (f.closeMain) {
            EXPECT_TRUE(WaitUntil([&] { return Status() >= 0; }, seconds(30), kCostlyLookPause));
            EXPECT_EQ(Status(), 0) << Log();
            EXPECT_EQ(&f, &flows[std::size(flows) - 1]) << "the program ended before its last flow";
            break;
        }
        EXPECT_TRUE(WaitUntil([&] { return !x.HasWindow(closedTitle); }, seconds(10), kCostlyLookPause));
        EXPECT_FALSE(x.HasWindow(kBoxTitle));
        EXPECT_TRUE(x.HasWindow(kMainTitle));
        ASSERT_EQ(Status(), -1) << "the program ended\n" << Log();
    }
}

}  // namespace
