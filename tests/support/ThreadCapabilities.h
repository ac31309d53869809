// Takes a capability from the calling thread alone. Linux checks a thread's own credentials, and the raw
// capset call (unlike the C library's set*id calls) changes only the calling thread's, so a test can run
// code without a privilege on a thread of its own while the rest of the process keeps it.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zf::test {

// Removes cap from the calling thread's effective, permitted and inheritable sets; whether it worked.
inline bool DropThreadCapability(int cap) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned word = static_cast<unsigned>(cap) / 32;
    const unsigned bit = 1u << (static_cast<unsigned>(cap) % 32);
    data[word].effective &= ~bit;
    data[word].permitted &= ~bit;
    data[word].inheritable &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace zf::test
