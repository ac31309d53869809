// In the sanitizer builds of the programs that open a window system, a library loaded at run time stays
// loaded until the program ends.
//
// The leak checker runs when a program ends, and what the globals of the libraries still loaded then point
// to counts as reachable. A window system's client library loads the machine's graphics drivers (Mesa's EGL
// and DRI drivers, which ones depends on the machine) and unloads them again when it disconnects, while
// allocations of theirs are still held in their globals. Once such a library is gone, that memory counts as
// leaked, and the frame that allocated it can no longer be named, so no suppression can match it. Left
// loaded, the driver's memory stays reachable as it was while the driver ran, and the check keeps its
// meaning for everything else: an allocation of our own that nothing points to is still a leak.
//
// The program exports this definition (tools/CMakeLists.txt), so it takes the place of the C library's for
// every library that the program loads.
#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept { return 0; }
