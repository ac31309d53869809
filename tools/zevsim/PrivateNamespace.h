// The test tools that send or serve (the unit simulator, the flood sender, the HTTP server) would disturb
// real units and people on the machine's own network. They therefore run only in a private network
// namespace: not the one of process 1 (when that can be seen), not the initial one (whose inode number is
// fixed, below every dynamically numbered namespace), and not one with a default route (test networks
// never have one).
#pragma once

#include <string>

namespace zf::sim {

// Empty when the calling thread's network namespace is a private one; otherwise why it is not.
std::string CheckPrivateNamespace();

}  // namespace zf::sim
