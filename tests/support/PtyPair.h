// A pseudo-terminal pair standing in for a serial port: the code under test opens the slave by its path,
// the test keeps the master and its own descriptor of the slave (opened first, so a later exclusive open
// does not lock the test out) to read the terminal's settings.
#pragma once

#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace zf::test {

class PtyPair {
public:
    PtyPair() {
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) m_path = name;
    }
    ~PtyPair() {
        if (m_slave >= 0) ::close(m_slave);
        if (m_master >= 0) ::close(m_master);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return !m_path.empty(); }
    const std::string& SlavePath() const { return m_path; }
    int Master() const { return m_master; }
    // The terminal's settings as the kernel keeps them.
    termios Settings() const {
        termios t{};
        ::tcgetattr(m_slave, &t);
        return t;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

} // namespace zf::test
