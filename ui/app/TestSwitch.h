// The developers' test switch, one for the whole program: on, the main dialog searches STM32 units only
// with the workers in test mode, its title says "(debug)", and the "Helper1" and "Experim. values" buttons
// show. Off in every build that leaves the house.
#pragma once

inline constexpr bool kTestSwitch = false;
