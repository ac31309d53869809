/*
 * Puts the calling process into a new control group with a CPU bandwidth quota. Apply first finds
 * a mounted hierarchy that offers the cpu controller, using /proc/self/mountinfo. It then finds
 * the process's current group there from /proc/self/cgroup, creates a group named after the
 * process id under the mount point, writes the quota and finally moves the process in. Release
 * moves the process back through the remembered cgroup.procs of its former group and removes the
 * new one. A non-empty m_group is what marks a limit as held.
 */
#include "tools/testsupport/CpuLimit.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zf::test {

namespace {

// Length of one quota period in microseconds (100 ms); the quota is a fraction of it.
constexpr int kPeriodUs = 100000;

struct Hierarchy {
    // True for the unified cgroup2 hierarchy, which takes cpu.max; false for a v1 hierarchy, which
    // takes cpu.cfs_period_us and cpu.cfs_quota_us.
    bool v2 = false;
    std::string mountPoint;  // where it is mounted
    std::string mountRoot;   // which part of it is mounted there
};

// Keeps the empty pieces between adjacent separators ("a,,b" gives "a", "", "b"), but a trailing
// separator adds no empty piece, as getline stops at the end.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

// The cgroup v2 hierarchy when it offers the cpu controller, else a v1 hierarchy with the cpu controller.
bool FindCpuHierarchy(Hierarchy* out) {
    std::ifstream in("/proc/self/mountinfo");
    Hierarchy v1;
    bool haveV1 = false;
    for (std::string line; std::getline(in, line);) {
        // The optional fields before " - " vary in number, so fixed fields are counted from each
        // side of it. Before it, field 3 is the root within the mounted filesystem and field 4 the
        // mount point. After it, field 0 is the filesystem type and field 2 the super options.
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        const std::vector<std::string> head = Split(line.substr(0, dash), ' ');
        const std::vector<std::string> tail = Split(line.substr(dash + 3), ' ');
        if (head.size() < 5 || tail.size() < 3) continue;
        Hierarchy h;
        h.mountRoot = head[3];
        h.mountPoint = head[4];
        // A cgroup2 mount is taken at once, but only when its root's cgroup.controllers lists cpu;
        // otherwise the search goes on.
        if (tail[0] == "cgroup2") {
            std::ifstream controllers(h.mountPoint + "/cgroup.controllers");
            std::string word;
            while (controllers >> word) {
                if (word == "cpu") {
                    h.v2 = true;
                    *out = h;
                    return true;
                }
            }
        } else if (tail[0] == "cgroup" && !haveV1) {
            // Only the first v1 mount with cpu among its options is kept; options such as
            // "rw,cpu,cpuacct" match through the split.
            for (const std::string& option : Split(tail[2], ',')) {
                if (option == "cpu") {
                    v1 = h;
                    haveV1 = true;
                }
            }
        }
    }
    // A v1 hierarchy is used only when no cgroup2 mount offers cpu.
    if (haveV1) *out = v1;
    return haveV1;
}

// The process's group in that hierarchy, as a directory.
std::string CurrentGroup(const Hierarchy& h) {
    std::ifstream in("/proc/self/cgroup");
    for (std::string line; std::getline(in, line);) {
        // Each line is "id:controllers:path". The v2 line is "0::/path" with an empty controller
        // list, while a v1 line names its controllers, e.g. "4:cpu,cpuacct:/user.slice".
        const size_t first = line.find(':');
        const size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        bool match = h.v2 ? line.compare(0, first, "0") == 0 && controllers.empty() : false;
        if (!h.v2)
            for (const std::string& c : Split(controllers, ','))
                if (c == "cpu") match = true;
        if (!match) continue;
        // The path is relative to the hierarchy's root, but the mount may show only a subtree:
        // with mount root "/a" and path "/a/b" only "/b" is kept.
        if (h.mountRoot != "/" && path.rfind(h.mountRoot, 0) == 0) path = path.substr(h.mountRoot.size());
        // For mount point /sys/fs/cgroup and path /user.slice the result is
        // /sys/fs/cgroup/user.slice; a path of "/" gives the mount point itself.
        return h.mountPoint + (path == "/" ? std::string() : path);
    }
    // Empty when no line matches, which Apply reports as the group not being found.
    return std::string();
}

// A cgroup file that rejects the value makes the stream fail by the flush; why then gets the text,
// the path and errno's message.
bool WriteFile(const std::string& path, const std::string& text, std::string* why) {
    std::ofstream out(path);
    out << text;
    out.flush();
    if (out) return true;
    *why = "cannot write \"" + text + "\" to " + path + ": " + std::strerror(errno);
    return false;
}

}  // namespace

std::string CpuLimit::Apply(int percent) {
    // The checks run before any file is written, each returning its own reason.
    if (!m_group.empty()) return "a limit holds already";
    if (percent < 1 || percent > 100) return "the share must be 1 to 100 percent";
    if (::geteuid() != 0) return "not root";
    Hierarchy h;
    if (!FindCpuHierarchy(&h)) return "no control group hierarchy with the cpu controller is mounted";
    const std::string orig = CurrentGroup(h);
    if (orig.empty()) return "the process's own control group is not found in " + h.mountPoint;
    std::string why;
    // On v2 the cpu controller must be enabled in the root's cgroup.subtree_control before a child
    // group under the mount point offers cpu.max.
    if (h.v2 && !WriteFile(h.mountPoint + "/cgroup.subtree_control", "+cpu", &why)) return why;
    // The process id in the name gives concurrent test processes separate groups; an existing
    // directory of that name is reused.
    const std::string group = h.mountPoint + "/zf-cpulimit-" + std::to_string(::getpid());
    if (::mkdir(group.c_str(), 0755) != 0 && errno != EEXIST) return "cannot create " + group + ": " + std::strerror(errno);
    // E.g. percent 25 gives 100000 * 25 / 100 = 25000 µs of CPU per 100000 µs period. v2 takes
    // both as "25000 100000" in cpu.max, v1 as two files with the period written first.
    const int quota = kPeriodUs * percent / 100;
    const bool set = h.v2 ? WriteFile(group + "/cpu.max", std::to_string(quota) + " " + std::to_string(kPeriodUs), &why)
                          : WriteFile(group + "/cpu.cfs_period_us", std::to_string(kPeriodUs), &why) &&
                                WriteFile(group + "/cpu.cfs_quota_us", std::to_string(quota), &why);
    // Writing the process id to cgroup.procs moves every thread of the process. If any write
    // fails, the new group is removed again and why holds the failing write's message.
    if (!set || !WriteFile(group + "/cgroup.procs", std::to_string(::getpid()), &why)) {
        ::rmdir(group.c_str());
        return why;
    }
    // Set only after the move, so a non-empty m_group means the process sits in the limit's group.
    m_group = group;
    m_origProcs = orig + "/cgroup.procs";
    return std::string();
}

void CpuLimit::Release() {
    if (m_group.empty()) return;
    std::string why;
    WriteFile(m_origProcs, std::to_string(::getpid()), &why);
    // The group can be removed once no task is left in it; moving out takes effect at once.
    ::rmdir(m_group.c_str());
    // Clearing both makes any further Release, the destructor's included, return at once.
    m_group.clear();
    m_origProcs.clear();
}

}  // namespace zf::test
