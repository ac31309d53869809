// zevsim - answers like the Zevlin family's Ethernet units on UDP port 20034, for tests.
//
// It refuses to run in the machine's own network namespace: start it in a private one, e.g.
//     ip netns exec zft-demo zevsim --stm32 ip=10.77.1.10 --log /tmp/sim.log
// (the test fixture tools/testsupport/NetNsFixture does this for tests).
//
// Usage: zevsim [options] (--stm32 UNIT | --netburner UNIT)...
//
//   --stm32 UNIT        add STM32 unit(s)                       (repeatable)
//   --netburner UNIT    add NetBurner unit(s); also --nb         (repeatable)
//   --config FILE       read options from FILE: one option per line without the leading "--", its value
//                       after the first blank ("stm32 ip=10.77.1.10,name=Hall"); '#' starts a comment line
//   --log FILE          append one line per datagram received, datagram sent and event ("-": stdout):
//                         <seconds> RX if=eth0 from=10.77.1.1:20034 to=255.255.255.255 len=328 data=<HEX>
//                         <seconds> TX unit=10.77.1.10 from=10.77.1.10:20034 to=10.77.1.1:20034 len=328 data=<HEX>
//                         <seconds> EV <event> key=value ...
//                       events: ready, addresses-added, nb-config, nb-reject, stm32-reject, stm32-write,
//                       stm32-command, move, move-failed, send-error, truncated, error, stop, and
//                       "burst answers=N first=T last=T" whenever the answers queued so far have all gone
//                       out (T: seconds of the system's monotonic clock at the first and the last send)
//   --no-tx-log         leave out the TX lines (large simulations)
//   --nb-dump FILE      append every received NetBurner configuration datagram ("BURN" 'W') as one line of
//                       hex ("-": stdout)
//   --lifetime SEC      exit after SEC seconds (default 60, fractions allowed); SIGTERM/SIGINT end it earlier
//   --port N            UDP port (default 20034); answers go to the sender's port
//   --iface NAME        interface that receives unit addresses that are not yet local (default: the only
//                       interface besides lo)
//   --prefix N          prefix length of the addresses added (default: that of the interface's first
//                       address, else 24)
//   --no-add-addresses  fail instead of adding missing unit addresses
//   --keep-old-address  a unit that takes a new IP keeps its old address on the interface
//   --pace-us N         when several units answer one datagram, the k-th answer waits k*N microseconds
//                       (N = 26 spaces 328-byte answers like a 100 Mbit/s link)
//   --ready-fd N        write "READY\n" to descriptor N once the socket listens, then close it
//
// A UNIT is a comma-separated list of key=value (a key alone means key=1); "\," "\\" and "\xNN" escape
// bytes in values, "{n}" in a value becomes the unit's number (1..count).
//   Both kinds:
//     ip=A.B.C.D     the unit's address (required); added to the interface when missing
//     mac=MAC        its MAC address (default 02-5A-<four address bytes>)
//     count=N        N units with consecutive addresses and MACs
//     mute           hears nothing                     bcast       answers to 255.255.255.255
//     from=IP        answers from IP instead           delay=MS    answer delay
//     repeat=N       sends every answer N times (0: never answers)
//     len=N          answer cut to N bytes or padded with 0x5A bytes to N
//     poke=OFF:HEX   bytes written over every answer at offset OFF (before the STM32 CRC)
//     takeip=0       stays at its address after a configuration that gives it a new one
//   NetBurner ("BURN" 'R' is answered by "NETB": 4 magic bytes, a 0 byte, 00 00 00 94, the configured
//   address at 9, mask at 13, gateway at 17, MAC at 112, zeros up to 153, module name NUL, application
//   text NUL; "BURN" 'W' naming the unit's MAC at 112 gives it the address at 9 and the mask at 13):
//     cfgip=IP       configured address reported at 9 (default: ip; another value looks like DHCP)
//     mask=IP gw=IP  reported mask (255.255.255.0) and gateway (0.0.0.0)
//     module=TEXT    module name (default SIMMOD70)
//     app=TEXT       application text (default "Zevlin unit simulator"); noapp: none, 153 + name + NUL
//   STM32 (a request must be a 328-byte "ZEVPC2UN" record with version 0.0, size 328 and a correct CRC,
//   otherwise it is logged as "stm32-reject" and ignored. 'R' is answered with 'A' when its target
//   address is 255.255.255.255 or the unit's and its target MAC is FF-FF-FF-FF-FF-FF or the unit's.
//   'W' naming the unit's MAC (its target address is not checked) is taken item by item where the flag
//   byte is set and confirmed with 'C' from the old address (answerAttempts copies, at least one); then
//   the unit moves to its ipDeviceAddress unless ipMode is 1 (DHCP). Answers carry the unit's own
//   address and MAC in the target fields, echo the transaction id and hold no login texts):
//     any record field or item by its name: manufacturer unitName headsNum versionFW (a.b) versionHW
//       serialNum reserved0 stm32CpuUid (hex) uptime passwdNeeded deviceName ipDeviceAddress ipMode
//       ipDeviceMask ... flowControl1 reserved2 (IPv4/MAC texts, numbers, raw hex for reserved1)
//     aliases: name unitname fw hw serial heads port0 port1 listen0 listen1 dhcp devip mask gw dns uid
//     invalid=K/K/..  clear the valid flags of these items ("all" for every item); valid=K/.. sets them
//     password=USER:PASS  writes must carry these login texts, else 'E' (passwdNeeded 1 in answers)
//     crc=bad        stored CRC off by one bit           reply=E     every request answered with 'E' ('P'),
//                                                                    and writes are not taken
//     key=TEXT       keyValue of the answers             size=N      sizeOfStruct of the answers
//     proto=A.B      versionProtocol of the answers      noconfirm   takes writes without 'C'
//   A written macAddress becomes the unit's MAC; a written systemCommand is logged ("stm32-command") and
//   not kept.
//   Defaults: manufacturer Zevlin, unitName SeriConv, 1 head, firmware 2.15, hardware 1.0, uptime 3600,
//   deviceName SimUnit, static address = ip, mask 255.255.255.0, ports 10001 and 10002 (head 1
//   listening), 115200 8N1, every item valid.
//
// Examples:
//   zevsim --stm32 ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E,name=Kitchen --log sim.log
//   zevsim --stm32 ip=10.78.1.1,count=1000,name=Unit{n} --pace-us 26 --no-tx-log
//   zevsim --nb ip=10.77.1.20,mac=00-03-F4-01-02-03,cfgip=10.77.1.99 --nb-dump config.hex
#include "Simulator.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace zf::sim;

namespace {

void OnSignal(int) { Simulator::RequestStop(); }

bool TakesValue(const std::string& name) {
    return name != "no-tx-log" && name != "no-add-addresses" && name != "keep-old-address" && name != "help";
}

// Applies one option; empty text on success.
std::string Apply(SimSettings& s, const std::string& name, const std::string& value, int depth);

std::string ReadConfig(SimSettings& s, const std::string& path, int depth) {
    if (depth > 4) return "config files nested too deeply";
    std::ifstream in(path);
    if (!in) return "cannot read config " + path;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line.erase(0, start);
        const std::size_t blank = line.find_first_of(" \t");
        const std::string name = line.substr(0, blank);
        std::string value;
        if (blank != std::string::npos) value = line.substr(line.find_first_not_of(" \t", blank));
        if (TakesValue(name) && value.empty()) return path + ":" + std::to_string(number) + ": " + name + " needs a value";
        if (std::string e = Apply(s, name, value, depth + 1); !e.empty())
            return path + ":" + std::to_string(number) + ": " + e;
    }
    return {};
}

std::string Apply(SimSettings& s, const std::string& name, const std::string& value, int depth) {
    long long n = 0;
    if (name == "stm32") return ParseUnitText(UnitKind::Stm32, value, s.units);
    if (name == "netburner" || name == "nb") return ParseUnitText(UnitKind::NetBurner, value, s.units);
    if (name == "config") return ReadConfig(s, value, depth);
    if (name == "log") s.logPath = value;
    else if (name == "no-tx-log") s.logTx = false;
    else if (name == "nb-dump") s.nbDumpPath = value;
    else if (name == "lifetime") {
        char* end = nullptr;
        s.lifetimeSec = std::strtod(value.c_str(), &end);
        if (end == value.c_str() || *end || !(s.lifetimeSec > 0) || s.lifetimeSec > 86400)
            return "lifetime: seconds above 0 expected";
    } else if (name == "port") {
        if (!ParseNumber(value, 1, 65535, n)) return "port: 1 to 65535";
        s.port = int(n);
    } else if (name == "iface") s.iface = value;
    else if (name == "prefix") {
        if (!ParseNumber(value, 1, 32, n)) return "prefix: 1 to 32";
        s.prefix = int(n);
    }
    else if (name == "no-add-addresses") s.addAddresses = false;
    else if (name == "keep-old-address") s.keepOldAddress = true;
    else if (name == "pace-us") {
        if (!ParseNumber(value, 0, 1000000, n)) return "pace-us: 0 to 1000000";
        s.paceUs = int(n);
    } else if (name == "ready-fd") {
        if (!ParseNumber(value, 0, 1 << 20, n)) return "ready-fd: a descriptor number";
        s.readyFd = int(n);
    } else return "unknown option --" + name;
    return {};
}

void Usage() {
    std::fputs("usage: zevsim [--log FILE] [--lifetime SEC] [--config FILE] (--stm32 UNIT | --netburner UNIT)...\n"
               "  runs only inside a private network namespace; the full description is at the top of\n"
               "  tools/zevsim/main.cpp\n",
               stderr);
}

}  // namespace

int main(int argc, char** argv) {
    SimSettings s;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        }
        if (arg.rfind("--", 0) != 0) {
            std::fprintf(stderr, "zevsim: unexpected argument %s\n", arg.c_str());
            Usage();
            return 2;
        }
        std::string name = arg.substr(2), value;
        if (const std::size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.erase(eq);
        } else if (TakesValue(name)) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zevsim: --%s needs a value\n", name.c_str());
                return 2;
            }
            value = argv[++i];
        }
        if (std::string e = Apply(s, name, value, 0); !e.empty()) {
            std::fprintf(stderr, "zevsim: %s\n", e.c_str());
            return 2;
        }
    }

    // Stop signals are blocked except while waiting, so a stop is never lost between checks.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGHUP);
    sigprocmask(SIG_BLOCK, &block, nullptr);

    Simulator sim(std::move(s));
    return sim.Run();
}
