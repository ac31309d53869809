// The discovery workers when memory runs out inside one of their handlers.
//
// Each operation (a search of either protocol, an STM32 read and write, a NetBurner default configuration)
// is played over fake ports on the test thread, which plays the worker's loop, with one allocation of that
// thread made to fail: the first, then the second, and so on until the operation makes no more. Whatever
// failed, the operation ends (the manager's wait is released), a failure is never reported as success,
// the failure is one error line in the log, and the same worker's next operation works. Last, the same
// through the finder manager with its real worker threads and simulated units in private namespaces: a
// search that fails ends at once, and the next one lists every unit.
#include "discovery/netburner/NBurnCodec.h"
#include "discovery/netburner/NBurnDefaultConfig.h"
#include "discovery/netburner/ZevlinNBurnFinder.h"
#include "discovery/netburner/ZevlinNBurnFinderThread.h"
#include "discovery/stm32/Stm32Record.h"
#include "discovery/stm32/Stm32Requests.h"
#include "discovery/stm32/ZevlinStm32Finder.h"
#include "discovery/stm32/ZevlinStm32FinderThread.h"
#include "discovery/ZevlinFinderManager.h"
#include "discovery/ZevlinThreadMessages.h"
#include "platform/posix/WallClock.h"
#include "tools/testsupport/FailingAllocation.h"
#include "tools/testsupport/NetNsFixture.h"

#include "discovery/DeviceListFakes.h"
#include "discovery/DrivenWorker.h"
#include "discovery/FakeNetwork.h"
#include "discovery/FakeUnit.h"
#include "support/ExpectSameZevlinInfo.h"
#include "support/StderrCapture.h"
#include "support/TextCount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using zf::test::CountOf;
using zf::test::FakeNetwork;
using Bytes = FakeNetwork::Bytes;

using zf::test::Driven;
using zf::test::kManager;
constexpr char kUnitA[] = "10.0.0.9";
constexpr wchar_t kUnitAW[] = L"10.0.0.9";
constexpr wchar_t kUnitAMacW[] = L"00-1A-2B-3C-4D-5E";
constexpr char kUnitB[] = "10.0.0.8";

Bytes Of(const sZevSet& rec) { return Bytes(ZevBytes(rec), ZevBytes(rec) + kZevSetSize); }

// One run of an operation with the nth allocation of the test thread failing.
struct Outcome {
    bool injected = false;  // the failure happened (else the operation made fewer than n allocations)
    bool failed = false;    // the worker says the operation failed
    std::string log;
};

template <class Worker>
class WorkerUnderFailures : public testing::Test {
protected:
    WorkerUnderFailures() {
        net.AddInterface("eth0", "10.0.0.1");
        net.AddInterface("lo", "127.0.0.1");
    }

    // play() runs while the nth allocation of this thread fails (n = 0: none does).
    Outcome Run(long n, const std::function<void()>& play) {
        zf::test::StderrCapture capture;
        Outcome o;
        {
            zf::test::ScopedAllocationFailure failure(zf::test::CurrentThreadId(), n);
            play();
            o.injected = failure.Disarm();
        }
        o.failed = worker->m_bOperationFailed != 0;
        o.log = capture.Finish();
        return o;
    }

    // Runs the operation with every allocation failing in turn, each followed by a run without a failure;
    // check(outcome) judges each run. The number of allocations the operation made.
    long Sweep(const std::function<void()>& prepare, const std::function<void()>& play,
               const std::function<void(const Outcome&)>& check) {
        for (long n = 1; n < 100000; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            prepare();
            const Outcome o = Run(n, play);
            check(o);
            if (o.failed) {
                // The failure is one error line.
                EXPECT_EQ(CountOf(o.log, "[Error]"), 1u) << o.log;
                EXPECT_EQ(CountOf(o.log, "vyjimka (std::bad_alloc)"), 1u) << o.log;
            }
            // The worker's next operation works.
            prepare();
            const Outcome clean = Run(0, play);
            EXPECT_FALSE(clean.failed) << clean.log;
            check(clean);
            if (HasFailure()) return n;
            if (!o.injected) return n - 1;
        }
        return -1;
    }

    void Post(UINT message, CThreadParam& param) { worker->DispatchThreadMessage(message, kManager, param); }
    // Lets the tick clock run, giving the worker its ticks, until the operation's timer has ended.
    void ElapseUntilTheEnd() {
        for (int ms = 0; ms < 5000 && worker->m_nTimerId != 0; ++ms) {
            clock.Advance(1);
            worker->FireDueTimers();
        }
    }

    zf::clock::ScopedFixedClock clock{0, true};
    FakeNetwork net;
    std::unique_ptr<Driven<Worker>> worker;  // after the network, which it uses
    const std::string eth0 = "eth0";
    CThreadParam param;  // the message's parameter, made before each run
};

class Stm32WorkerUnderFailures : public WorkerUnderFailures<CZevlinStm32FinderThread> {
protected:
    Stm32WorkerUnderFailures() { worker = std::make_unique<Driven<CZevlinStm32FinderThread>>(0, net.MakeTransport()); }

    void PrepareRequest(UINT message, std::unique_ptr<Stm32ThreadParams> block) {
        worker->m_evWriteConfirmed.ResetEvent();
        worker->m_evReadAnswered.ResetEvent();
        worker->m_bSendResult = 0;
        {
            // A slot built anew, whose texts have no room yet for an answer's: taking one allocates for each.
            std::lock_guard<CCriticalSection> g(worker->m_csReadSlot);
            std::destroy_at(&worker->m_sReadResult);
            std::construct_at(&worker->m_sReadResult);
        }
        net.sent.clear();
        net.sent.reserve(4);
        requestMessage = message;
        param = CThreadParam(std::move(block));
    }
    static std::unique_ptr<Stm32ThreadParams> Block() {
        auto block = std::make_unique<Stm32ThreadParams>();
        ClearStm32ThreadParams(block.get());
        block->szTargetIP = kUnitAW;
        block->szTargetMAC = kUnitAMacW;
        return block;
    }
    // A search, so that the worker knows its interfaces.
    void SearchOnce() {
        zf::test::StderrCapture quiet;
        param = CThreadParam(LPARAM{0});
        Post(WM_ZEVLIN_START_SEARCHING, param);
        ElapseUntilTheEnd();
    }

    UINT requestMessage = 0;
    const Bytes answerA = Of(zf::test::Stm32Answer(kUnitA, 0x5E));
    const Bytes answerB = Of(zf::test::Stm32Answer(kUnitB, 0x5F));
    const Bytes confirmA = Of(zf::test::Stm32Answer(kUnitA, 0x5E, 'C'));
};

TEST_F(Stm32WorkerUnderFailures, ASearchEndsAndNeverLosesAUnitUnsaid) {
    const long allocations = Sweep([&] { param = CThreadParam(LPARAM{0}); },
                                   [&] {
                                       Post(WM_ZEVLIN_START_SEARCHING, param);
                                       net.Deliver(eth0, answerA, kUnitA);
                                       net.Deliver(eth0, answerB, kUnitB);
                                       ElapseUntilTheEnd();
                                   },
                                   [&](const Outcome& o) {
                                       // Ended: the finder's wait is released, with a failure or with both units.
                                       EXPECT_TRUE(worker->m_evSearchFinished.Lock(0)) << o.log;
                                       EXPECT_EQ(worker->m_nTimerId, 0u);
                                       EXPECT_TRUE(net.OpenPorts().empty());
                                       if (!o.failed) {
                                           EXPECT_EQ(worker->GetList1Count(), 2) << o.log;
                                       }
                                   });
    EXPECT_GT(allocations, 10);
}

TEST_F(Stm32WorkerUnderFailures, AReadNeverHandsOverAPartOfAnAnswer) {
    SearchOnce();
    // What a read without failures takes into the slot.
    zf::test::StderrCapture quiet;
    PrepareRequest(WM_ZEVLIN_READ_SETTINGS, Block());
    Post(requestMessage, param);
    net.Deliver(eth0, answerA, kUnitA);
    const ZevlinInfo whole = worker->GetReadSlot();
    ASSERT_EQ(whole.szIP, kUnitAW);
    ElapseUntilTheEnd();
    quiet.Finish();

    const long allocations = Sweep([&] { PrepareRequest(WM_ZEVLIN_READ_SETTINGS, Block()); },
                                   [&] {
                                       Post(requestMessage, param);
                                       net.Deliver(eth0, answerA, kUnitA);
                                       ElapseUntilTheEnd();
                                   },
                                   [&](const Outcome& o) {
                                       EXPECT_TRUE(worker->m_evReadAnswered.Lock(0)) << o.log;
                                       // The manager takes the slot when it holds the asked unit: then all of it.
                                       const ZevlinInfo slot = worker->GetReadSlot();
                                       if (slot.szIP == kUnitAW) ExpectSameZevlinInfo(slot, whole);
                                       else EXPECT_EQ(slot.szIP, L"0.0.0.0");
                                       if (!o.failed) {
                                           EXPECT_EQ(slot.szIP, kUnitAW) << o.log;
                                       }
                                   });
    EXPECT_GT(allocations, 5);
}

TEST_F(Stm32WorkerUnderFailures, AWriteReportedSentWentOutWhole) {
    SearchOnce();
    const sZevSet settings = zf::test::Stm32Answer("10.0.0.60", 0x5E);
    const auto block = [&] {
        auto b = Block();
        std::memcpy(b->byaData, &settings, kZevSetSize);
        b->nDataLen = kZevSetSize;
        return b;
    };
    const long allocations = Sweep([&] { PrepareRequest(WM_ZEVLIN_WRITE_SETTINGS, block()); },
                                   [&] {
                                       Post(requestMessage, param);
                                       net.Deliver(eth0, confirmA, kUnitA);
                                       ElapseUntilTheEnd();
                                   },
                                   [&](const Outcome& o) {
                                       EXPECT_TRUE(worker->m_evWriteConfirmed.Lock(0)) << o.log;
                                       if (!worker->m_bSendResult) {
                                           EXPECT_TRUE(o.failed) << o.log;
                                           return;
                                       }
                                       sZevSet expected = settings;
                                       ASSERT_EQ(StampStm32WriteRequest(&expected, kUnitAW, kUnitAMacW, worker->m_wTransactionId), 1);
                                       ASSERT_FALSE(net.sent.empty());
                                       EXPECT_EQ(net.sent.back().bytes, Of(expected));
                                   });
    EXPECT_GT(allocations, 5);
}

class NBurnWorkerUnderFailures : public WorkerUnderFailures<CZevlinNBurnFinderThread> {
protected:
    NBurnWorkerUnderFailures() { worker = std::make_unique<Driven<CZevlinNBurnFinderThread>>(net.MakeTransport()); }

    const Bytes replyA = zf::test::NetbReply("10.0.0.20", 1, "SB70", "Gate");
    const Bytes replyB = zf::test::NetbReply("10.0.0.21", 2, "SB70", "Door");
};

TEST_F(NBurnWorkerUnderFailures, ASearchEndsAndNeverLosesAUnitUnsaid) {
    const long allocations = Sweep([&] { param = CThreadParam(LPARAM{0}); },
                                   [&] {
                                       Post(WM_ZEVLIN_START_SEARCHING, param);
                                       net.Deliver(eth0, replyA, "10.0.0.20");
                                       net.Deliver(eth0, replyB, "10.0.0.21");
                                       ElapseUntilTheEnd();
                                   },
                                   [&](const Outcome& o) {
                                       EXPECT_TRUE(worker->m_evSearchFinished.Lock(0)) << o.log;
                                       EXPECT_TRUE(net.OpenPorts().empty());
                                       if (!o.failed) {
                                           EXPECT_EQ(worker->GetList1Count(), 2) << o.log;
                                       }
                                   });
    EXPECT_GT(allocations, 10);
}

TEST_F(NBurnWorkerUnderFailures, ADefaultConfigurationReportedSentWentOutWhole) {
    zf::test::StderrCapture quiet;
    param = CThreadParam(LPARAM{0});
    Post(WM_ZEVLIN_START_SEARCHING, param);
    ElapseUntilTheEnd();
    quiet.Finish();
    uint8_t record[kNBurnConfigRecordSize];
    ASSERT_EQ(BuildNBurnDefaultConfigRecord(L"00-03-F4-01-02-03", L"10.0.0.77", record), 1);
    const Bytes expected = MakeNBurnConfigDatagram(record);
    const long allocations = Sweep(
        [&] {
            worker->m_evConfigSent.ResetEvent();
            worker->m_bConfigSentOk = 0;
            worker->TakeUserMessage();
            net.sent.clear();
            net.sent.reserve(4);
            auto block = std::make_unique<NBurnThreadParams>();
            block->szTargetIP = L"10.0.0.20";
            block->szTargetMAC = L"00-03-F4-01-02-03";
            block->szNewIP = L"10.0.0.77";
            param = CThreadParam(std::move(block));
        },
        [&] { Post(WM_ZEVLIN_SEND_NEW_IP, param); },
        [&](const Outcome& o) {
            EXPECT_TRUE(worker->m_evConfigSent.Lock(0)) << o.log;
            if (worker->m_bConfigSentOk) {
                ASSERT_EQ(net.sent.size(), 1u);
                EXPECT_EQ(net.sent[0].bytes, expected);
            } else {
                // A send that failed tells the user so.
                EXPECT_TRUE(o.failed) << o.log;
                EXPECT_FALSE(worker->TakeUserMessage().IsEmpty());
            }
        });
    EXPECT_GT(allocations, 3);
}

// The finder manager with its worker threads, over real sockets in namespaces: memory that runs out in the
// STM32 worker's search ends that search at once as a failure (the NetBurner unit is still listed), and
// the next search lists every unit again.
TEST(HandlerFailureNet, ASearchThatRunsOutOfMemoryFailsAtOnceAndTheNextListsEveryUnit) {
    using Clock = std::chrono::steady_clock;
    zf::test::NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net);
    const std::string host = net.AddHost(1, {"10.77.1.10"});
    ASSERT_FALSE(host.empty()) << net.Error();
    ASSERT_GE(net.StartSim(host, {"--nb", "ip=10.77.1.10,mac=00-03-F4-0A-0B-0C", "--stm32",
                                  "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E,name=Hall", "--stm32",
                                  "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5F,name=Kitchen"}),
              0)
        << net.Error();
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodAll, 0);
    const pid_t stm32Worker = static_cast<pid_t>(mgr.m_pStm32Finder->m_pStm32Thrd->m_nThreadID);
    // The first search also lets the workers' loops make what they keep (an idle loop allocates nothing).
    for (const long n : {0L, 1L, 0L}) {
        SCOPED_TRACE(n ? "the first allocation of the STM32 worker fails" : "nothing fails");
        FakeListBox list;
        FakeCountWnd count;
        zf::test::StderrCapture capture;
        zf::test::ScopedAllocationFailure failure(stm32Worker, n);
        const auto t0 = Clock::now();
        const int ok = mgr.FindAndFillList(CZevlinFinderManager::kMethodAll, 0, 0, &list, &count);
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        EXPECT_EQ(failure.Disarm(), n != 0);
        const std::string log = capture.Finish();
        if (n) {
            // The NetBurner search as always (4.5 s), then the STM32 finder's pause and no wait.
            EXPECT_EQ(ok, 0);
            EXPECT_LT(took, 7.5);
            EXPECT_EQ(CountOf(log, "CZevlinStm32FinderThread::OnThreadMessage(WM_USER+1) - vyjimka (std::bad_alloc)"), 1u) << log;
            EXPECT_EQ(CountOf(log, "CZevlinStm32Finder::FinishZevlinSearching() - hledani skoncilo neuspechem"), 1u) << log;
            EXPECT_EQ(list.lines.size(), 1u);
        } else {
            EXPECT_EQ(ok, 1) << log;
            EXPECT_EQ(count.text, L"3");
            EXPECT_EQ(list.lines.size(), 3u);
            EXPECT_EQ(CountOf(log, "vyjimka"), 0u) << log;
        }
    }
}

} // namespace
