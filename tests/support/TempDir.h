// A fresh directory under /tmp for one test, removed with everything in it afterwards, with helpers to
// write files and scripts into it and read them back.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace zf::test {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/zf-test-XXXXXX";
        if (::mkdtemp(pattern)) m_path = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    std::string Write(const std::string& name, const std::string& content, bool executable = false) const {
        const std::string path = File(name);
        std::ofstream(path, std::ios::binary) << content;
        ::chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }
    // A shell script (the test's own tool; the code under test never runs a shell string).
    std::string Script(const std::string& name, const std::string& body) const {
        return Write(name, "#!/bin/sh\n" + body + "\n", true);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

private:
    std::string m_path;
};

} // namespace zf::test
