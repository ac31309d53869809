// A network without sockets for the workers' tests: the interfaces the test lists, ports that note every
// request sent through them, and datagrams the test hands in as if a unit had answered. Nothing leaves
// the process and everything runs on the test's thread, which plays the worker's loop.
//
// The network outlives the worker: declare it first. Its transport, given to the worker, only refers to it.
#pragma once

#include "discovery/DiscoveryPort.h"
#include "platform/winapi/WinSock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <net/if.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zf::test {

class FakeNetwork {
public:
    using Bytes = std::vector<uint8_t>;

    struct Request {
        std::string iface;  // the interface's device name
        std::string to;     // the port's target, dotted
        Bytes bytes;
    };

    // An interface named name with the address ip; "lo" is the loopback.
    void AddInterface(const char* name, const char* ip) {
        INTERFACE_INFO info;
        info.iiFlags = IFF_UP | (std::strcmp(name, "lo") == 0 ? IFF_LOOPBACK : IFF_BROADCAST);
        info.iiAddress.sin_family = AF_INET;
        inet_pton(AF_INET, ip, &info.iiAddress.sin_addr);
        std::strncpy(info.szName, name, sizeof(info.szName) - 1);
        info.nIndex = static_cast<unsigned>(interfaces.size() + 1);
        interfaces.push_back(info);
    }

    // Hands a datagram from the sender ip to the open port of the interface iface; false when none is open.
    bool Deliver(const std::string& iface, const Bytes& datagram, const char* from) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(20034);
        inet_pton(AF_INET, from, &sa.sin_addr);
        for (Port* p : m_open) {
            if (p->iface != iface || !p->ready) continue;
            p->onReceive(datagram.data(), static_cast<int>(datagram.size()), sa);
            return true;
        }
        return false;
    }

    // The interfaces whose ports are open now, in the order they were opened.
    std::vector<std::string> OpenPorts() const {
        std::vector<std::string> names;
        for (const Port* p : m_open) names.push_back(p->iface);
        return names;
    }

    std::unique_ptr<IDiscoveryTransport> MakeTransport() { return std::make_unique<Transport>(*this); }

    std::vector<INTERFACE_INFO> interfaces;
    std::vector<std::string> failingSetUp;  // interfaces whose ports cannot be set up
    std::vector<Request> sent;              // every request that went out, in order
    int nOpened = 0;                        // ports opened in all

private:
    struct Port : IDiscoveryPort {
        Port(FakeNetwork& net, const DiscoveryPortSetup& setup) : net(net), onReceive(setup.onReceive) {
            iface = setup.pIface ? setup.pIface->szName : "";
            loopback = setup.pIface && setup.pIface->IsLoopback();
            char text[INET_ADDRSTRLEN] = "255.255.255.255";
            if (setup.pbyTarget) inet_ntop(AF_INET, setup.pbyTarget, text, sizeof(text));
            to = text;
            net.m_open.push_back(this);
        }
        ~Port() override { std::erase(net.m_open, this); }
        // As the real ports: nothing goes out over the loopback.
        int SendRequest(const void* pData, int nLen) override {
            if (loopback) return SOCKET_ERROR;
            const auto* p = static_cast<const uint8_t*>(pData);
            net.sent.push_back({iface, to, Bytes(p, p + nLen)});
            return nLen;
        }
        FakeNetwork& net;
        DiscoveryReceiveFn onReceive;
        std::string iface;
        std::string to;
        bool loopback = false;
        bool ready = false;  // set up; a port that failed hears nothing
    };

    struct Transport : IDiscoveryTransport {
        explicit Transport(FakeNetwork& net) : net(net) {}
        int ListInterfaces(INTERFACE_INFO* pOut, int nMax) override {
            const int n = std::min(nMax, static_cast<int>(net.interfaces.size()));
            std::copy_n(net.interfaces.begin(), n, pOut);
            return n;
        }
        std::unique_ptr<IDiscoveryPort> OpenPort(const DiscoveryPortSetup& setup, int* pbInitSucc) override {
            ++net.nOpened;
            auto port = std::make_unique<Port>(net, setup);
            const auto& failing = net.failingSetUp;
            port->ready = std::find(failing.begin(), failing.end(), port->iface) == failing.end();
            *pbInitSucc = port->ready ? 1 : 0;
            return port;
        }
        FakeNetwork& net;
    };

    std::vector<Port*> m_open;
};

} // namespace zf::test
