// The STM32 record exchange as the simulator speaks it, checked with hand-built records from a plain socket
// on the PC side; zlib's crc32 is the independent CRC reference. The record is 328 bytes, little-endian:
//   0 key "ZEVPC2UN" (PC) / "ZEVUN2PC" (unit) in 10 bytes, 10 version 0.0, 12 size 328 (48 01),
//   14 action 'R' 'W' / 'A' 'C' 'E' 'P', 15 transaction id, 17 answer attempts, 18 action code,
//   19 target IPv4, 23 target MAC, 29.. unit information, 80.. login, 121.. items each followed by a flag
//   byte, 324 CRC-32 of bytes 0..323.
#include "support/SanitizerBuild.h"
#include "tools/PcSocket.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/SimLog.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace zf::test;

namespace {

// Wildcard target address and MAC. A read carrying these in bytes 19..28 is a search, and the
// tests expect every unit to answer it.
const Bytes kAnyIp = {0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kAnyMac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kMac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

// Computes zlib's CRC-32 over bytes 0..323 and stores it little-endian in 324..327, so 0x11223344
// becomes 44 33 22 11. It needs r.size() >= 328, and it must run again after any later byte edit,
// or the simulator rejects the record with reason "crc".
void Seal(Bytes& r) {
    const std::uint32_t crc = ZlibCrc(r.data(), 324);
    for (int i = 0; i < 4; ++i) r[std::size_t(324 + i)] = std::uint8_t(crc >> (8 * i));
}

// Builds a zero-filled 328-byte PC record. Version 0.0, attempts and action code stay 0. Bytes
// 12..13 are 0x0148 = 328 little-endian. The transaction id is stored low byte first, so 0x1234
// becomes 34 12, which the answer echoes back.
Bytes Request(char action, std::uint16_t transaction, const Bytes& targetIp, const Bytes& targetMac) {
    Bytes r(328, 0);
    PutText(r, 0, "ZEVPC2UN");
    r[12] = 0x48;
    r[13] = 0x01;
    r[14] = std::uint8_t(action);
    r[15] = std::uint8_t(transaction);
    r[16] = std::uint8_t(transaction >> 8);
    Put(r, 19, targetIp);
    Put(r, 23, targetMac);
    Seal(r);
    return r;
}

// A write that gives the unit a new static address and leaves every other item alone.
Bytes NewIpWrite(std::uint16_t transaction, const Bytes& targetIp, const Bytes& targetMac, const Bytes& newIp) {
    // The request is already sealed, so the edits below need a new seal. Only flag byte 146 is
    // set, so no other item is marked as written and the unit keeps those values.
    Bytes r = Request('W', transaction, targetIp, targetMac);
    Put(r, 142, newIp);
    r[146] = 1;
    Seal(r);
    return r;
}

// The size check comes first so that Le32 never reads past a short answer such as the 200-byte
// one. Bytes beyond 328 are ignored, so the 400-byte answer passes when its first 328 bytes are
// good.
bool CrcOk(const Bytes& r) { return r.size() >= 328 && Le32(r, 324) == ZlibCrc(r.data(), 324); }

class Stm32Sim : public ::testing::Test {
protected:
    void SetUp() override {
        ZF_NETNS_ENTER_OR_SKIP(net);
        host = net.AddHost(1, {"10.77.1.10"});
        ASSERT_FALSE(host.empty()) << net.Error();
    }
    // Datagrams from the PC's own address on network 1 are filtered out, so the PC's own broadcast
    // heard back is not counted as an answer. quietMs is how long to keep listening; the
    // damaged-request cases pass 150 to run faster.
    std::vector<Datagram> Ask(PcSocket& pc, const std::string& to, const Bytes& request, int quietMs = 300) {
        EXPECT_TRUE(pc.Send(to, request));
        return pc.AnswersOnly(pc.ReceiveAll(quietMs), net.PcAddress(1));
    }
    NetNsFixture net;
    std::string host;
};

}  // namespace

TEST_F(Stm32Sim, AnswersDiscoveryWithAValidRecord) {
    // fw=2.15 shows up as the bytes 2, 15 at 52. invalid=port1 clears only listenPort1's flag
    // byte, which is checked at 206..208.
    const int sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E,name=Kitchen,unitname=DaliGw,"
                                                   "fw=2.15,serial=4242,uptime=777,port0=10001,invalid=port1"});
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());
    const auto answers = Ask(pc, "255.255.255.255", Request('R', 0x1234, kAnyIp, kAnyMac));
    ASSERT_EQ(answers.size(), 1u);
    const Bytes& a = answers[0].data;
    EXPECT_EQ(answers[0].from, "10.77.1.10");
    EXPECT_EQ(answers[0].to, "10.77.1.1");
    ASSERT_EQ(a.size(), 328u);

    // In the answer the target fields name the unit itself, its own address and MAC, rather than
    // the wildcards of the request.
    const Bytes header = {'Z', 'E', 'V', 'U', 'N', '2', 'P', 'C', 0, 0,  // key
                          0, 0,                                          // version 0.0
                          0x48, 0x01,                                    // 328
                          'A', 0x34, 0x12,                               // answer, transaction echoed
                          0, 0,                                          // attempts, action code
                          10, 77, 1, 10,                                 // target: the unit itself
                          0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    EXPECT_EQ(Slice(a, 0, 29), header);
    // No option sets the text at 29; "Zevlin" is the simulator's own value there.
    EXPECT_EQ(TextAt(a, 29, 12), "Zevlin");
    EXPECT_EQ(TextAt(a, 41, 10), "DaliGw");
    EXPECT_EQ(a[51], 1) << "heads";
    EXPECT_EQ(Slice(a, 52, 2), (Bytes{2, 15})) << "firmware 2.15";
    EXPECT_EQ(Le32(a, 56), 4242u);
    EXPECT_EQ(Le32(a, 76), 777u);
    EXPECT_EQ(Slice(a, 80, 41), Bytes(41, 0)) << "no password; login texts empty";

    // deviceName is 20 text bytes and then its flag byte. The items after it follow the same
    // value-then-flag pattern.
    EXPECT_EQ(Slice(a, 121, 21), (Bytes{'K', 'i', 't', 'c', 'h', 'e', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Slice(a, 142, 5), (Bytes{10, 77, 1, 10, 1})) << "ipDeviceAddress, valid";
    EXPECT_EQ(Slice(a, 147, 2), (Bytes{0, 1})) << "ipMode static, valid";
    EXPECT_EQ(Slice(a, 149, 5), (Bytes{255, 255, 255, 0, 1}));
    EXPECT_EQ(Slice(a, 164, 7), (Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 1})) << "macAddress, valid";
    // 10001 = 0x2711, stored as 11 27. listenPort1 still holds 0x2712 = 10002 even though its flag
    // is 0.
    EXPECT_EQ(Slice(a, 203, 3), (Bytes{0x11, 0x27, 1})) << "listenPort0 10001, valid";
    EXPECT_EQ(Slice(a, 206, 3), (Bytes{0x12, 0x27, 0})) << "listenPort1 marked not valid";
    // 115200 = 0x0001C200, stored as the little-endian bytes 00 C2 01 00.
    EXPECT_EQ(Slice(a, 293, 5), (Bytes{0x00, 0xC2, 0x01, 0x00, 1})) << "dataBaudRate0 115200";
    EXPECT_EQ(Slice(a, 319, 5), (Bytes{0, 0, 0, 0, 1})) << "reserved2, the last item";
    EXPECT_TRUE(CrcOk(a));

    // The simulator logs each request exactly as received under "RX", so the logged bytes equal
    // the sent request.
    const auto rx = SimLogEntries(net.SimLogPath(sim), "RX");
    ASSERT_EQ(rx.size(), 1u);
    EXPECT_EQ(rx[0].data, Request('R', 0x1234, kAnyIp, kAnyMac));
}

TEST_F(Stm32Sim, ReadsAreAnsweredOnlyByTheUnitTheyName) {
    const int sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E",
                                        "--stm32", "ip=10.77.1.11,mac=00-1A-2B-3C-4D-5F"});
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());
    const Bytes mac11 = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F};

    // A unicast read naming the unit at .11 by its own address and MAC. The answer's target bytes
    // 19..28 repeat them.
    auto answers = Ask(pc, "10.77.1.11", Request('R', 1, Ip(10, 77, 1, 11), mac11));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].from, "10.77.1.11");
    EXPECT_EQ(Slice(answers[0].data, 19, 10), (Bytes{10, 77, 1, 11, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F}));

    // A read that names one unit but goes out as a broadcast is answered by that unit only.
    answers = Ask(pc, "255.255.255.255", Request('R', 2, Ip(10, 77, 1, 10), kMac));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].from, "10.77.1.10");

    // The address belongs to .10 but the MAC belongs to .11, so neither unit answers.
    EXPECT_TRUE(Ask(pc, "10.77.1.10", Request('R', 3, Ip(10, 77, 1, 10), mac11)).empty()) << "address and MAC disagree";
}

TEST_F(Stm32Sim, DamagedRequestsAreNotAnswered) {
    const int sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E"});
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());
    struct Case {
        const char* reason;
        Bytes request;
    };
    std::vector<Case> cases;
    Bytes r = Request('R', 1, kAnyIp, kAnyMac);
    // Flips one CRC bit without resealing. Every other case below reseals, so that its one
    // intended fault is the only thing the simulator sees.
    r[324] ^= 0x80;
    cases.push_back({"crc", r});
    r = Request('R', 1, kAnyIp, kAnyMac);
    r.resize(327);
    cases.push_back({"length", r});
    r = Request('R', 1, kAnyIp, kAnyMac);
    r.push_back(0);
    cases.push_back({"length", r});
    r = Request('R', 1, kAnyIp, kAnyMac);
    // 0x0147 = 327 in the size field, while the datagram itself still has 328 bytes.
    r[12] = 0x47;
    Seal(r);
    cases.push_back({"size", r});
    r = Request('R', 1, kAnyIp, kAnyMac);
    r[11] = 1;
    Seal(r);
    cases.push_back({"version", r});
    r = Request('R', 1, kAnyIp, kAnyMac);
    // Byte 9 lies in the zero padding of the 10-byte key field, so the padding takes part in the
    // key comparison too.
    r[9] = 'X';
    Seal(r);
    cases.push_back({"key", r});
    cases.push_back({"action", Request('X', 1, kAnyIp, kAnyMac)});

    // Each case is expected to produce no answer at all within 150 ms.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_TRUE(Ask(pc, "10.77.1.10", c.request, 150).empty());
    }
    // A unit's answer heard back is neither answered nor reported.
    r = Request('R', 1, kAnyIp, kAnyMac);
    PutText(r, 0, "ZEVUN2PC");
    Seal(r);
    EXPECT_TRUE(Ask(pc, "10.77.1.10", r, 150).empty());

    std::vector<std::string> reasons;
    for (const auto& e : SimLogEntries(net.SimLogPath(sim), "EV", "stm32-reject")) reasons.push_back(e.Field("reason"));
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.reason);
    EXPECT_EQ(reasons, expected);
    EXPECT_EQ(SimLogEntries(net.SimLogPath(sim), "RX").size(), cases.size() + 1);
}

TEST_F(Stm32Sim, WriteIsConfirmedFromTheOldAddressThenTheUnitMoves) {
    const int sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E,name=Hall"});
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());

    // A write naming another MAC changes nothing.
    EXPECT_TRUE(Ask(pc, "255.255.255.255", NewIpWrite(6, Ip(10, 77, 1, 10), {0, 1, 2, 3, 4, 5}, Ip(10, 77, 1, 66))).empty());

    const auto answers = Ask(pc, "255.255.255.255", NewIpWrite(7, Ip(10, 77, 1, 10), kMac, Ip(10, 77, 1, 77)));
    ASSERT_EQ(answers.size(), 1u);
    const Bytes& c = answers[0].data;
    EXPECT_EQ(answers[0].from, "10.77.1.10") << "confirmed from the old address";
    EXPECT_EQ(answers[0].to, "10.77.1.1");
    ASSERT_EQ(c.size(), 328u);
    // A write is answered with 'C', and transaction 7 is echoed as 07 00.
    EXPECT_EQ(c[14], 'C');
    EXPECT_EQ(Slice(c, 15, 2), (Bytes{7, 0}));
    EXPECT_EQ(Slice(c, 19, 4), Ip(10, 77, 1, 10)) << "target = the address it confirms from";
    EXPECT_EQ(Slice(c, 164, 7), (Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 1})) << "its MAC, valid";
    EXPECT_EQ(Slice(c, 142, 5), (Bytes{10, 77, 1, 77, 1})) << "the new address it is about to take";
    EXPECT_EQ(TextAt(c, 121, 20), "Hall") << "items not written keep their values";
    EXPECT_TRUE(CrcOk(c));

    // The unit moves after it has sent its confirm. Waiting up to 2000 ms for the "move" event
    // keeps the read at .77 from racing the move.
    ASSERT_TRUE(WaitForSimLog(net.SimLogPath(sim), [](const SimLogEntry& e) { return e.event == "move"; }, 2000));
    const auto writes = SimLogEntries(net.SimLogPath(sim), "EV", "stm32-write");
    ASSERT_EQ(writes.size(), 1u);
    // Only the flagged item is reported, by its name.
    EXPECT_EQ(writes[0].Field("items"), "ipDeviceAddress");

    auto read = Ask(pc, "10.77.1.77", Request('R', 8, Ip(10, 77, 1, 77), kMac));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].from, "10.77.1.77");
    EXPECT_EQ(read[0].data[14], 'A');
    EXPECT_EQ(Slice(read[0].data, 19, 4), Ip(10, 77, 1, 77));
    EXPECT_TRUE(Ask(pc, "10.77.1.10", Request('R', 9, Ip(10, 77, 1, 10), kMac)).empty()) << "the old address is gone";
}

TEST_F(Stm32Sim, DhcpWriteKeepsTheAddressAndNoConfirmTakesSilently) {
    const int sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E",
                                        "--stm32", "ip=10.77.1.11,mac=00-1A-2B-3C-4D-5F,noconfirm"});
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());
    // DHCP on, with a new static address stored for later: the unit stays where it is.
    Bytes w = NewIpWrite(1, Ip(10, 77, 1, 10), kMac, Ip(10, 77, 1, 88));
    // ipMode 1 with its flag set. The discovery answer showed 0 for static, so this selects DHCP
    // mode.
    w[147] = 1;
    w[148] = 1;
    Seal(w);
    auto answers = Ask(pc, "255.255.255.255", w);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].from, "10.77.1.10");
    auto read = Ask(pc, "10.77.1.10", Request('R', 2, Ip(10, 77, 1, 10), kMac));
    ASSERT_EQ(read.size(), 1u);
    // Bytes 142..148 are the stored address, its flag, mode 1 and its flag: the address is kept
    // for later while the unit still answers at .10.
    EXPECT_EQ(Slice(read[0].data, 142, 7), (Bytes{10, 77, 1, 88, 1, 1, 1})) << "stored static address and DHCP mode";

    const Bytes mac11 = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F};
    // A noconfirm unit sends nothing back, yet it still takes the new address, as the move event
    // and the read at .99 show.
    EXPECT_TRUE(Ask(pc, "255.255.255.255", NewIpWrite(3, Ip(10, 77, 1, 11), mac11, Ip(10, 77, 1, 99))).empty());
    ASSERT_TRUE(WaitForSimLog(net.SimLogPath(sim), [](const SimLogEntry& e) { return e.event == "move"; }, 2000));
    EXPECT_EQ(Ask(pc, "10.77.1.99", Request('R', 4, Ip(10, 77, 1, 99), mac11)).size(), 1u);
}

TEST_F(Stm32Sim, PasswordProtectedUnitRefusesAWrongLogin) {
    const int sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E,password=admin:secret"});
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());
    auto a = Ask(pc, "10.77.1.10", Request('R', 1, Ip(10, 77, 1, 10), kMac));
    ASSERT_EQ(a.size(), 1u);
    // Byte 80 was 0 for the unit without a password.
    EXPECT_EQ(a[0].data[80], 1) << "passwdNeeded";

    Bytes w = Request('W', 2, Ip(10, 77, 1, 10), kMac);
    // The login is the user text at 81 and the password text at 91. The request is resealed after
    // each change.
    PutText(w, 81, "admin");
    PutText(w, 91, "wrong");
    Seal(w);
    a = Ask(pc, "255.255.255.255", w);
    ASSERT_EQ(a.size(), 1u);
    // A wrong login gets an 'E' answer, and that answer is still correctly sealed.
    EXPECT_EQ(a[0].data[14], 'E');
    EXPECT_TRUE(CrcOk(a[0].data));
    PutText(w, 91, "secret");
    Seal(w);
    a = Ask(pc, "255.255.255.255", w);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].data[14], 'C');
}

TEST_F(Stm32Sim, MisbehavingUnits) {
    // One simulator, one unit per deviation, told apart by their addresses.
    const int sim = net.StartSim(host, {
        "--stm32", "ip=10.77.1.20,crc=bad",
        "--stm32", "ip=10.77.1.21,len=200",
        "--stm32", "ip=10.77.1.22,len=400",
        "--stm32", "ip=10.77.1.23,reply=E",
        "--stm32", "ip=10.77.1.24,bcast",
        "--stm32", "ip=10.77.1.25,from=10.77.1.45",
        "--stm32", "ip=10.77.1.26,key=ZEVPC2UN",
        "--stm32", "ip=10.77.1.27,size=327",
        "--stm32", "ip=10.77.1.28,proto=0.1",
        "--stm32", "ip=10.77.1.29,repeat=2",
        "--stm32", "ip=10.77.1.30,mute",
        "--stm32", "ip=10.77.1.31,invalid=macAddress/deviceName",
        "--stm32", "ip=10.77.1.32,delay=400",
        "--stm32", "ip=10.77.1.33,poke=41:4B4E5800",
    });
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());
    // Taken just before the send, so the delayed unit's answer time can be measured from it.
    const auto sent = std::chrono::steady_clock::now();
    std::map<std::string, std::vector<Datagram>> by;
    // Answers are grouped by sender. 700 ms of quiet covers the 400 ms delay.
    for (auto& d : Ask(pc, "255.255.255.255", Request('R', 5, kAnyIp, kAnyMac), 700)) by[d.from].push_back(d);

    // Fourteen units with .30 mute. The .25 unit answers from .45, so it is keyed there, and .29's
    // two answers fall under one key; that leaves 13 senders.
    EXPECT_EQ(by.size(), 13u);
    EXPECT_FALSE(by.count("10.77.1.30")) << "mute";
    // Checks that exactly one datagram came from ip. When none came it returns a zero-filled
    // 400-byte datagram, so the indexing below stays in range while the count check has already
    // failed.
    auto one = [&](const std::string& ip) -> const Datagram& {
        EXPECT_EQ(by[ip].size(), 1u) << ip;
        static const Datagram none{Bytes(400, 0), "", 0, "", {}};
        return by[ip].empty() ? none : by[ip][0];
    };
    EXPECT_FALSE(CrcOk(one("10.77.1.20").data));
    // crc=bad stores the true CRC with its lowest bit inverted.
    EXPECT_EQ(Le32(one("10.77.1.20").data, 324) ^ 1u, ZlibCrc(one("10.77.1.20").data.data(), 324));
    EXPECT_EQ(one("10.77.1.21").data.size(), 200u);
    const Bytes& long400 = one("10.77.1.22").data;
    ASSERT_EQ(long400.size(), 400u);
    EXPECT_TRUE(CrcOk(long400)) << "the first 328 bytes are a good record";
    // The 72 bytes past the record are all 0x5A.
    EXPECT_EQ(Slice(long400, 328, 72), Bytes(72, 0x5A));
    EXPECT_EQ(one("10.77.1.23").data[14], 'E');
    EXPECT_TRUE(CrcOk(one("10.77.1.23").data));
    // The bcast unit sends its answer to the broadcast address instead of the PC.
    EXPECT_EQ(one("10.77.1.24").to, "255.255.255.255");
    // Only the source address changes; the target field still holds 10.77.1.25.
    EXPECT_EQ(Slice(one("10.77.1.45").data, 19, 4), Ip(10, 77, 1, 25)) << "target still names the unit";
    EXPECT_EQ(TextAt(one("10.77.1.26").data, 0, 10), "ZEVPC2UN");
    EXPECT_TRUE(CrcOk(one("10.77.1.26").data)) << "only the identity is wrong";
    // size=327 puts 0x0147 into the size field.
    EXPECT_EQ(Slice(one("10.77.1.27").data, 12, 2), (Bytes{0x47, 0x01}));
    // proto=0.1 puts 0, 1 into the version bytes.
    EXPECT_EQ(Slice(one("10.77.1.28").data, 10, 2), (Bytes{0, 1}));
    EXPECT_EQ(by["10.77.1.29"].size(), 2u);
    // Bytes 170 and 141 are the flag bytes of macAddress and deviceName, and both are cleared. The
    // ipDeviceAddress flag at 146 is untouched.
    EXPECT_EQ(one("10.77.1.31").data[170], 0);
    EXPECT_EQ(one("10.77.1.31").data[141], 0);
    EXPECT_EQ(one("10.77.1.31").data[146], 1);
    // 380 rather than 400 leaves room for timer slack.
    EXPECT_GE(one("10.77.1.32").at - sent, std::chrono::milliseconds(380));
    EXPECT_EQ(TextAt(one("10.77.1.33").data, 41, 10), "KNX") << "poke over unitName";
    // The poke is applied before the CRC is computed, so the changed record still passes CrcOk.
    EXPECT_TRUE(CrcOk(one("10.77.1.33").data)) << "pokes come before the CRC";
}

TEST_F(Stm32Sim, UnitsOnTwoNetworksAndBothKindsInOneSimulator) {
    ASSERT_GT(net.AddNetwork(), 0) << net.Error();
    const std::string other = net.AddHost(2, {"10.77.2.10"});
    ASSERT_FALSE(other.empty()) << net.Error();
    // One simulator runs both an stm32 unit and an --nb unit at .20.
    ASSERT_GE(net.StartSim(host, {"--stm32", "ip=10.77.1.10", "--nb", "ip=10.77.1.20"}), 0) << net.Error();
    ASSERT_GE(net.StartSim(other, {"--stm32", "ip=10.77.2.10"}), 0) << net.Error();
    PcSocket pc1(net.PcDevice(1));
    PcSocket pc2(net.PcDevice(2));
    ASSERT_TRUE(pc1.Ok());
    ASSERT_TRUE(pc2.Ok());

    ASSERT_TRUE(pc1.Send("255.255.255.255", Request('R', 1, kAnyIp, kAnyMac)));
    auto one = pc1.AnswersOnly(pc1.ReceiveAll(300), "10.77.1.1");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].from, "10.77.1.10");
    // Within 50 ms nothing reaches the PC socket on network 2.
    EXPECT_TRUE(pc2.ReceiveAll(50).empty()) << "nothing crosses to the other network";

    // A directed broadcast reaches the units of its network as well.
    ASSERT_TRUE(pc2.Send("10.77.2.255", Request('R', 2, kAnyIp, kAnyMac)));
    auto two = pc2.AnswersOnly(pc2.ReceiveAll(300), "10.77.2.1");
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].from, "10.77.2.10");

    // A 153-byte "BURN" request with 'R' at byte 4. Only the --nb unit answers it, with "NETB";
    // the stm32 unit stays silent.
    Bytes burn(153, 0);
    PutText(burn, 0, "BURN");
    burn[4] = 'R';
    ASSERT_TRUE(pc1.Send("255.255.255.255", burn));
    auto nb = pc1.AnswersOnly(pc1.ReceiveAll(300), "10.77.1.1");
    ASSERT_EQ(nb.size(), 1u);
    EXPECT_EQ(nb[0].from, "10.77.1.20");
    EXPECT_EQ(TextAt(nb[0].data, 0, 4), "NETB");
}

TEST_F(Stm32Sim, ConfigFileDescribesUnits) {
    // One option per line; "\," keeps a comma in a value, "\xNN" gives any byte (here Windows-1250 text),
    // and "count" with a MAC counts on across the byte boundary.
    const std::string config = net.TempDir() + "/units.conf";
    {
        // The comment line, the lifetime option and the indented last line show what the parser
        // accepts.
        std::ofstream out(config);
        out << "# two converters\n"
            << "lifetime 30\n"
            << "stm32 ip=10.77.1.40,count=2,mac=00-1A-2B-3C-4D-FF,name=Hall\\, floor {n}\n"
            << "  stm32 ip=10.77.1.50,name=Sv\\xECtlo,fw=3.1\n";
    }
    const int sim = net.StartSim(host, {"--config", config});
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());
    std::map<std::string, Bytes> by;
    for (auto& d : Ask(pc, "255.255.255.255", Request('R', 1, kAnyIp, kAnyMac))) by[d.from] = d.data;
    ASSERT_EQ(by.size(), 3u);
    // count=2 makes units at .40 and .41, with {n} replaced by 1 and 2. "\," becomes a literal
    // comma.
    EXPECT_EQ(TextAt(by["10.77.1.40"], 121, 20), "Hall, floor 1");
    EXPECT_EQ(Slice(by["10.77.1.40"], 164, 6), (Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFF}));
    EXPECT_EQ(TextAt(by["10.77.1.41"], 121, 20), "Hall, floor 2");
    // Counting on from 4D FF carries into the next byte, giving 4E 00.
    EXPECT_EQ(Slice(by["10.77.1.41"], 164, 6), (Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4E, 0x00}));
    // The byte given as \xEC is stored as it is and ends the 6-letter text, followed by a zero
    // byte.
    EXPECT_EQ(Slice(by["10.77.1.50"], 121, 7), (Bytes{'S', 'v', 0xEC, 't', 'l', 'o', 0}));
    EXPECT_EQ(Slice(by["10.77.1.50"], 52, 2), (Bytes{3, 1}));
    // Without mac=, the MAC is 02 5A followed by the unit's four address bytes.
    EXPECT_EQ(Slice(by["10.77.1.50"], 164, 6), (Bytes{0x02, 0x5A, 10, 77, 1, 50})) << "default MAC from the address";
}

TEST_F(Stm32Sim, AnswersOfManyUnitsCanBePaced) {
    const int sim = net.StartSim(host, {"--pace-us", "10000", "--stm32", "ip=10.77.1.100,count=11"});
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());
    const auto answers = Ask(pc, "255.255.255.255", Request('R', 1, kAnyIp, kAnyMac));
    ASSERT_EQ(answers.size(), 11u);
    // 11 answers leave ten gaps of 10000 µs; 95 ms rather than 100 leaves room for timer slack.
    EXPECT_GE(answers.back().at - answers.front().at, std::chrono::milliseconds(95)) << "ten gaps of 10 ms";
}

TEST(Stm32SimScale, AThousandUnitsAnswerOneSearch) {
    NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net, 0);
    ASSERT_EQ(net.AddNetwork("10.78.0.1/16"), 1) << net.Error();
    const std::string host = net.AddHost(1, {"10.78.0.2"});
    ASSERT_FALSE(host.empty()) << net.Error();
    const int sim = net.StartSim(host, {"--no-tx-log", "--stm32", "ip=10.78.1.1,count=1000,name=Unit {n}"});
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(pc.Send("255.255.255.255", Request('R', 1, kAnyIp, kAnyMac)));
    std::set<std::string> senders;
    std::set<std::string> names;
    auto last = start;
    while (senders.size() < 1000) {
        auto d = pc.Receive(2000);
        if (!d) break;
        if (d->from == "10.78.0.1") continue;
        last = d->at;
        EXPECT_TRUE(CrcOk(d->data)) << d->from;
        senders.insert(d->from);
        // {n} numbers the names, so 1000 distinct names show that every unit answered with its own
        // record.
        names.insert(TextAt(d->data, 121, 20));
    }
    EXPECT_EQ(senders.size(), 1000u);
    EXPECT_EQ(names.size(), 1000u);
    EXPECT_TRUE(senders.count("10.78.1.1") && senders.count("10.78.4.232"));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(last - start).count();
    // Also recorded as a test property, so the timing shows in gtest's report.
    RecordProperty("answers_ms", int(ms));
    std::printf("1000 answers in %lld ms\n", static_cast<long long>(ms));
    // The benchmark needs them within 50 ms; the bound here leaves room for busy machines.
    EXPECT_LT(ms, BoundForThisBuild(1000));
}
