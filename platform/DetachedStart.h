// Starting a program without waiting for it: the desktop way of opening a page in the browser.
//
// The child runs in a session of its own with stdin on /dev/null and inherits stdout/stderr; a small
// background thread reaps it when it ends, so no zombie is left and the caller never waits.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace zf::spawn {

// program: a path, or a bare name looked up on PATH. args are the arguments after the program name.
// Returns the child's pid, -1 when it could not be started.
pid_t StartDetached(const std::string& program, const std::vector<std::string>& args);

// The full path of an executable regular file `name` on PATH; "" when there is none.
std::string FindOnPath(const std::string& name);

} // namespace zf::spawn
