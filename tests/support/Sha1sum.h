// The SHA-1 of bytes as the system's sha1sum computes it (40 lower-case hexadecimal digits): an
// independent reference for the digests of the login.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace zf::test {

inline std::string Sha1sum(const std::string& bytes) {
    std::string path = ::testing::TempDir() + "zf-sha1-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return "mkstemp failed";
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    char out[64] = {};
    if (std::FILE* p = written ? ::popen(("sha1sum " + path).c_str(), "r") : nullptr) {
        if (!std::fgets(out, sizeof out, p)) out[0] = 0;
        ::pclose(p);
    }
    ::unlink(path.c_str());
    return std::string(out).substr(0, 40);
}

}  // namespace zf::test
