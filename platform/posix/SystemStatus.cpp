/*
 * Builds the memory status from the text of /proc files and the volume space from statvfs.
 * ParseMemoryStatus works on plain strings, and ReadMemoryStatus feeds it the live files.
 */
#include "platform/posix/SystemStatus.h"

#include "platform/posix/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/statvfs.h>

namespace zf::sys {

namespace {

// The user address space of a process on this architecture.
#if defined(__x86_64__) || defined(__aarch64__)
constexpr uint64_t kUserAddressSpace = (1ULL << 47) - 4096;
#else
// Other 64-bit targets get the same 47-bit figure minus one 4096-byte page; 32-bit targets get 3
// GiB.
constexpr uint64_t kUserAddressSpace = sizeof(void*) >= 8 ? (1ULL << 47) - 4096 : 3ULL << 30;
#endif

// The value of "Key:   1234 kB" in bytes; false when the key is missing.
bool ReadKilobytes(std::string_view text, std::string_view key, uint64_t* bytes) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        // When no newline is left, end is text.size(), so pos passes the end and the loop stops.
        pos = end + 1;
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':') continue;
        uint64_t value = 0;
        bool digits = false;
        for (size_t i = key.size() + 1; i < line.size(); ++i) {
            const char c = line[i];
            if (c >= '0' && c <= '9') {
                // Rejects any value that could overflow on the next digit, a little before
                // UINT64_MAX itself.
                if (value > (UINT64_MAX - 9) / 10) return false;
                value = value * 10 + static_cast<uint64_t>(c - '0');
                digits = true;
            } else if (digits) {
                break;
            }
        }
        if (!digits || value > UINT64_MAX / 1024) return false;
        *bytes = value * 1024;
        return true;
    }
    return false;
}

// Reads to the end of the stream rather than by file size, since /proc files report size 0; a file
// that cannot be opened yields an empty text, which then lacks MemTotal.
std::string ReadWholeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

bool ParseMemoryStatus(std::string_view meminfo, std::string_view processStatus, MemoryStatus* status) {
    MemoryStatus s;
    if (!ReadKilobytes(meminfo, "MemTotal", &s.totalPhys)) {
        *status = MemoryStatus();
        return false;
    }
    // Kernels without MemAvailable fall back to MemFree. The clamp below keeps totalPhys -
    // availPhys from wrapping around in unsigned arithmetic.
    if (!ReadKilobytes(meminfo, "MemAvailable", &s.availPhys)) ReadKilobytes(meminfo, "MemFree", &s.availPhys);
    if (s.availPhys > s.totalPhys) s.availPhys = s.totalPhys;
    uint64_t swapTotal = 0, swapFree = 0, mapped = 0;
    ReadKilobytes(meminfo, "SwapTotal", &swapTotal);
    ReadKilobytes(meminfo, "SwapFree", &swapFree);
    s.totalPageFile = s.totalPhys + swapTotal;
    // Free swap is capped at total swap, so availPageFile never exceeds totalPageFile.
    s.availPageFile = s.availPhys + std::min(swapFree, swapTotal);
    s.totalVirtual = kUserAddressSpace;
    ReadKilobytes(processStatus, "VmSize", &mapped);
    // A missing VmSize leaves mapped at 0, so the whole address space counts as available.
    s.availVirtual = mapped < s.totalVirtual ? s.totalVirtual - mapped : 0;
    // Example: 8 GiB total and 2 GiB available give (6 * 100) / 8 = 75 percent, rounded down; a
    // total of 0 gives 0.
    s.load = s.totalPhys ? static_cast<uint32_t>((s.totalPhys - s.availPhys) * 100 / s.totalPhys) : 0;
    *status = s;
    return true;
}

bool ReadMemoryStatus(MemoryStatus* status) {
    return ParseMemoryStatus(ReadWholeFile("/proc/meminfo"), ReadWholeFile("/proc/self/status"), status);
}

bool ReadVolumeSpace(std::wstring_view path, uint64_t* totalBytes, uint64_t* freeBytes) {
    struct statvfs vfs {};
    // f_frsize is the unit in which statvfs counts f_blocks and f_bfree.
    if (::statvfs(zf::fs::ToNative(path).c_str(), &vfs) != 0) return false;
    *totalBytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    *freeBytes = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    return true;
}

} // namespace zf::sys
