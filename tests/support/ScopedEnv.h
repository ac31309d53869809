// Changes an environment variable for one test and puts back what was there before (including its
// absence) when the test ends.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace zf::test {

class ScopedEnv {
public:
    // Only remembers the variable: the test may change it freely.
    explicit ScopedEnv(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name)) m_old = v;
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name) { ::setenv(name, value.c_str(), 1); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { Restore(); }

    // The value before this guard was made; nothing when the variable was not set.
    const std::optional<std::string>& Old() const { return m_old; }

    // Puts the old state back now (for holders that must act after the restore).
    void Restore() {
        if (m_old) ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace zf::test
