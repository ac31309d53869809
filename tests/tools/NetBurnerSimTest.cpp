// The NetBurner exchange as the simulator speaks it, checked with hand-built datagrams from a plain socket on
// the PC side. Besides checking the simulator, these tests show the wire format:
//   request   "BURN" 'R' and 148 zero bytes (153 in all), broadcast to port 20034
//   answer    "NETB", configured IPv4 address at 9, MAC at 112, module name from 153 with its NUL, then the
//             application text with its NUL; bytes 4 to 8 and 13 to 20 are not read by the finder, the
//             simulator puts 0, the record length 00 00 00 94, the mask and the gateway there
//   config    "BURN" 'W' and a 148-byte record (length 00 00 00 94 first) naming the unit by its MAC at 112
#include "tools/PcSocket.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/SimLog.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace zf::test;

namespace {

Bytes DiscoveryRequest() {
    Bytes r(153, 0);
    PutText(r, 0, "BURN");
    r[4] = 'R';
    return r;
}

Bytes ExpectedAnswer(const Bytes& configuredIp, const Bytes& mac, const std::string& module, const char* app) {
    Bytes r(153, 0);
    PutText(r, 0, "NETB");
    Put(r, 5, {0x00, 0x00, 0x00, 0x94});
    Put(r, 9, configuredIp);
    Put(r, 13, {0xFF, 0xFF, 0xFF, 0x00});
    Put(r, 112, mac);
    r.insert(r.end(), module.begin(), module.end());
    r.push_back(0);
    if (app) {
        r.insert(r.end(), app, app + std::strlen(app));
        r.push_back(0);
    }
    return r;
}

// The default configuration with a new IP as the finder sends it.
Bytes ConfigDatagram(const Bytes& newIp, const Bytes& mac) {
    Bytes r(153, 0);
    PutText(r, 0, "BURN");
    r[4] = 'W';
    Put(r, 5, {0x00, 0x00, 0x00, 0x94});
    Put(r, 9, newIp);
    Put(r, 13, {0xFF, 0xFF, 0xFF, 0x00});
    Put(r, 25, {0x00, 0x00, 0x4B, 0x00});
    r[29] = 3;
    r[30] = 1;
    Put(r, 112, mac);
    Put(r, 123, mac);
    r[130] = 0xAA;
    Put(r, 131, newIp);
    Put(r, 135, {0xFF, 0xFF, 0xFF, 0x00});
    Put(r, 147, {0x10, 0x61, 0x00, 0x01, 0x05, 0xA7});
    return r;
}

std::string Hex(const Bytes& b) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t x : b) {
        s.push_back(digits[x >> 4]);
        s.push_back(digits[x & 15]);
    }
    return s;
}

class NetBurnerSim : public ::testing::Test {
protected:
    void SetUp() override {
        ZF_NETNS_ENTER_OR_SKIP(net);
        host = net.AddHost(1, {"10.77.1.20"});
        ASSERT_FALSE(host.empty()) << net.Error();
    }
    NetNsFixture net;
    std::string host;
};

}  // namespace

TEST_F(NetBurnerSim, AnswersDiscoveryByteForByte) {
    const int sim = net.StartSim(host, {"--nb", "ip=10.77.1.20,mac=AB-0C-0D-0E-0F-10,module=SB70LC,app=Serial gateway 1.2"});
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());
    ASSERT_TRUE(pc.Send("255.255.255.255", DiscoveryRequest()));

    const auto answers = pc.AnswersOnly(pc.ReceiveAll(300), "10.77.1.1");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].from, "10.77.1.20");
    EXPECT_EQ(answers[0].fromPort, 20034);
    EXPECT_EQ(answers[0].to, "10.77.1.1") << "answered by unicast to the sender";
    EXPECT_EQ(answers[0].data, ExpectedAnswer(Ip(10, 77, 1, 20), {0xAB, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}, "SB70LC",
                                              "Serial gateway 1.2"));

    // The log shows exactly what reached the unit.
    const auto rx = SimLogEntries(net.SimLogPath(sim), "RX");
    ASSERT_EQ(rx.size(), 1u);
    EXPECT_EQ(rx[0].data, DiscoveryRequest());
    EXPECT_EQ(rx[0].Field("from"), "10.77.1.1:20034");
    EXPECT_EQ(rx[0].Field("to"), "255.255.255.255");
    EXPECT_EQ(rx[0].Field("if"), "eth0");
    const auto tx = SimLogEntries(net.SimLogPath(sim), "TX");
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_EQ(tx[0].data, answers[0].data);
}

TEST_F(NetBurnerSim, MisbehavingUnits) {
    // One simulator, one unit per deviation; each is told apart by its MAC's last byte.
    const int sim = net.StartSim(host, {
        "--nb", "ip=10.77.1.21,mac=00-03-F4-00-00-01,cfgip=10.0.0.7",      // looks like a DHCP unit
        "--nb", "ip=10.77.1.22,mac=00-03-F4-00-00-02,noapp",               // module name only
        "--nb", "ip=10.77.1.23,mac=00-03-F4-00-00-03,bcast",               // answers by broadcast
        "--nb", "ip=10.77.1.24,mac=00-03-F4-00-00-04,from=10.77.1.44",     // answers from another address
        "--nb", "ip=10.77.1.25,mac=00-03-F4-00-00-05,len=120",             // cut short
        "--nb", "ip=10.77.1.26,mac=00-03-F4-00-00-06,app=Unknown",
        "--nb", "ip=10.77.1.27,mac=00-03-F4-00-00-07,mute",
    });
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());
    ASSERT_TRUE(pc.Send("255.255.255.255", DiscoveryRequest()));
    std::map<int, Datagram> byUnit;
    for (auto& d : pc.AnswersOnly(pc.ReceiveAll(300), "10.77.1.1")) {
        ASSERT_GE(d.data.size(), 118u);
        EXPECT_TRUE(byUnit.emplace(d.data[117], d).second) << "one answer per unit";
    }
    ASSERT_EQ(byUnit.size(), 6u) << "the mute unit says nothing";

    const auto mac = [](std::uint8_t last) { return Bytes{0x00, 0x03, 0xF4, 0x00, 0x00, last}; };
    EXPECT_EQ(byUnit[1].from, "10.77.1.21");
    EXPECT_EQ(byUnit[1].data, ExpectedAnswer(Ip(10, 0, 0, 7), mac(1), "SIMMOD70", "Zevlin unit simulator"));
    EXPECT_EQ(byUnit[2].data, ExpectedAnswer(Ip(10, 77, 1, 22), mac(2), "SIMMOD70", nullptr));
    EXPECT_EQ(byUnit[2].data.size(), 153u + 9u);
    EXPECT_EQ(byUnit[3].to, "255.255.255.255");
    EXPECT_EQ(byUnit[3].from, "10.77.1.23");
    EXPECT_EQ(byUnit[4].from, "10.77.1.44");
    EXPECT_EQ(Slice(byUnit[4].data, 9, 4), Ip(10, 77, 1, 24)) << "still reports its own configured address";
    EXPECT_EQ(byUnit[5].data.size(), 120u);
    EXPECT_EQ(byUnit[6].data, ExpectedAnswer(Ip(10, 77, 1, 26), mac(6), "SIMMOD70", "Unknown"));
}

TEST_F(NetBurnerSim, TakesTheConfigurationAddressedToItsMac) {
    const std::string dump = net.TempDir() + "/config.hex";
    const int sim = net.StartSim(host, {"--nb-dump", dump, "--nb", "ip=10.77.1.20,mac=00-03-F4-01-02-03",
                                        "--nb", "ip=10.77.1.21,mac=00-03-F4-09-09-09"});
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());

    const Bytes config = ConfigDatagram(Ip(10, 77, 1, 241), {0x00, 0x03, 0xF4, 0x01, 0x02, 0x03});
    ASSERT_EQ(config.size(), 153u);
    ASSERT_TRUE(pc.Send("255.255.255.255", config));
    std::vector<SimLogEntry> log;
    ASSERT_TRUE(WaitForSimLog(net.SimLogPath(sim), [](const SimLogEntry& e) { return e.event == "move"; }, 3000, &log));
    EXPECT_TRUE(pc.AnswersOnly(pc.ReceiveAll(100), "10.77.1.1").empty()) << "no answer to a configuration";

    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), Hex(config) + "\n") << "the dump holds the datagram byte for byte";
    const auto events = SimLogEntries(net.SimLogPath(sim), "EV", "nb-config");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Field("mac"), "00-03-F4-01-02-03");
    EXPECT_EQ(events[0].Field("newip"), "10.77.1.241");
    EXPECT_EQ(events[0].Field("matched"), "1");

    // The configured unit now answers from its new address; the other one is unchanged.
    ASSERT_TRUE(pc.Send("255.255.255.255", DiscoveryRequest()));
    std::map<std::string, Bytes> answers;
    for (auto& d : pc.AnswersOnly(pc.ReceiveAll(300), "10.77.1.1")) answers[d.from] = d.data;
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers.count("10.77.1.241"));
    EXPECT_EQ(Slice(answers["10.77.1.241"], 9, 4), Ip(10, 77, 1, 241));
    ASSERT_TRUE(answers.count("10.77.1.21"));
    EXPECT_EQ(Slice(answers["10.77.1.21"], 9, 4), Ip(10, 77, 1, 21));
}

TEST_F(NetBurnerSim, IgnoresMalformedRequests) {
    const int sim = net.StartSim(host, {"--nb", "ip=10.77.1.20"});
    ASSERT_GE(sim, 0) << net.Error();
    PcSocket pc(net.PcDevice(1));
    ASSERT_TRUE(pc.Ok());
    Bytes shortRequest = DiscoveryRequest();
    shortRequest.resize(100);
    Bytes padded = DiscoveryRequest();
    padded[152] = 1;
    Bytes shortConfig = ConfigDatagram(Ip(10, 77, 1, 50), {0x02, 0x5A, 10, 77, 1, 20});
    shortConfig.resize(140);
    for (const Bytes& bad : {shortRequest, padded, shortConfig}) ASSERT_TRUE(pc.Send("10.77.1.20", bad));
    EXPECT_TRUE(pc.AnswersOnly(pc.ReceiveAll(300), "10.77.1.1").empty());
    ASSERT_TRUE(WaitForSimLog(net.SimLogPath(sim), [](const SimLogEntry& e) { return e.event == "nb-reject" && e.Field("record") == "148"; }, 2000));
    std::vector<std::string> reasons;
    for (const auto& e : SimLogEntries(net.SimLogPath(sim), "EV", "nb-reject")) reasons.push_back(e.Field("reason"));
    EXPECT_EQ(reasons, (std::vector<std::string>{"length", "padding", "length"}));
}
