// The machine's memory figures and the space of a mounted volume, as the kernel reports them.
#pragma once

#include <cstdint>
#include <string_view>

namespace zf::sys {

// The figures the desktop platform's memory status query reports, all in bytes except the load:
//  - physical: MemTotal and MemAvailable of /proc/meminfo;
//  - page file (the platform's commit limit, physical memory plus paging space): MemTotal + SwapTotal
//    and MemAvailable + SwapFree;
//  - virtual: the process's user address space and what of it is not mapped (minus VmSize of
//    /proc/self/status); extended virtual memory does not exist here and is 0;
//  - load: the share of physical memory in use, in percent.
struct MemoryStatus {
    uint32_t load = 0;
    uint64_t totalPhys = 0;
    uint64_t availPhys = 0;
    uint64_t totalPageFile = 0;
    uint64_t availPageFile = 0;
    uint64_t totalVirtual = 0;
    uint64_t availVirtual = 0;
    uint64_t availExtendedVirtual = 0;
};

// Fills the status from the texts of /proc/meminfo and /proc/self/status; false when MemTotal is
// missing.
bool ParseMemoryStatus(std::string_view meminfo, std::string_view processStatus, MemoryStatus* status);
// The same from the running system; false (status all 0) when /proc cannot be read.
bool ReadMemoryStatus(MemoryStatus* status);

// Total and free bytes of the volume that holds path (a file or directory); the free figure is all free
// space, also the part kept for the superuser. False when the path cannot be reached.
bool ReadVolumeSpace(std::wstring_view path, uint64_t* totalBytes, uint64_t* freeBytes);

} // namespace zf::sys
