// What every seed generator (zf_fuzz_seeds in tests/fuzz/CMakeLists.txt) does besides making its inputs:
// take the folder from its only argument and write each input into it as a file of its own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace zf::fuzz {

// One input as the file dir/name; false when it could not be written whole.
inline bool WriteSeedFile(const std::string& dir, const char* name, const void* data, size_t size) {
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// A generator's main: writeAll(folder) writes the inputs; 0 when it did, 1 (with the reason) when not, 2
// for a wrong call.
template <class WriteAll>
int RunSeedGenerator(int argc, char** argv, WriteAll writeAll) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = writeAll(dir);
    if (!ok) std::perror(dir.c_str());
    return ok ? 0 : 1;
}

} // namespace zf::fuzz
