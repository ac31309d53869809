// Runs the calling process on a share of one processor core, as a slower machine would: a control group
// of its own with a CPU quota (cgroup v2's cpu.max, or the v1 cpu controller's CFS quota where the machine
// mounts that one), which the whole process (every thread) joins. Needs root and a cpu controller that
// the process may use; elsewhere Apply says why not and changes nothing.
//
// Processes started before Apply (simulators, senders) stay outside the limit; those started while it
// holds are limited with the test.
#pragma once

#include <string>

namespace zf::test {

class CpuLimit {
public:
    CpuLimit() = default;
    ~CpuLimit() { Release(); }
    CpuLimit(const CpuLimit&) = delete;
    CpuLimit& operator=(const CpuLimit&) = delete;

    // Limits the process to percent of one core (1 to 100) per 100 ms period. Empty when it holds;
    // otherwise why it could not be set (nothing is changed then).
    std::string Apply(int percent);
    // Takes the process back to the group it came from and removes the limit's group; harmless when no
    // limit holds.
    void Release();

private:
    std::string m_group;      // the limit's group directory
    std::string m_origProcs;  // cgroup.procs of the group the process came from
};

}  // namespace zf::test
