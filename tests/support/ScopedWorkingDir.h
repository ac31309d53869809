// Makes a directory the process's working directory for the life of the object, and puts the one before
// back afterwards, also when a failed assertion leaves the test early.
#pragma once

#include <filesystem>
#include <string>

namespace zf::test {

class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::string& dir) : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;
    ~ScopedWorkingDir() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

} // namespace zf::test
