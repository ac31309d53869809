// A file under /tmp that a fuzz target rewrites with each input, for code that reads files by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace zf::fuzz {

class ScratchFile {
public:
    explicit ScratchFile(const char* tag) {
        std::string pattern = std::string("/tmp/zf-fuzz-") + tag + "-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) ::close(fd);
        m_path = pattern;
    }
    ~ScratchFile() { ::unlink(m_path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return m_path; }
    void Write(const uint8_t* data, size_t size) const {
        if (FILE* f = std::fopen(m_path.c_str(), "wb")) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    }

private:
    std::string m_path;
};

} // namespace zf::fuzz
