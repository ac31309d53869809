// Switching the monitors on or off through the X server's display power management (DPMS).
#pragma once

#include <string>

// Switches the monitors of the X display `displayName` (for example ":0") on or off. 1 when the X
// server did it (also when they were in that state already), 0 when there is no such display, it has
// no power management, or it refused.
int SwitchDisplayPower(const std::string& displayName, bool bOn);

