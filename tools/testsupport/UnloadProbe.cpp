// A library that holds an allocation in a global of its own, as a graphics driver does: the leak check's
// test loads it, lets it allocate and unloads it again.
#include <cstdlib>

extern "C" {

void* g_zfUnloadProbeHeld = nullptr;

void ZfUnloadProbeHold() { g_zfUnloadProbeHeld = std::malloc(128); }

}
