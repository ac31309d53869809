// CRC-32 of IEEE 802.3 (the one zlib and Ethernet use), as the STM32 record protocol protects its records.
#pragma once

#include <cstdint>

// Reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF, result complemented. A null pointer or a length
// of 0 or less gives 0. Table-driven: a worker checks every record it receives.
uint32_t CalcCrc32(const void* data, int nLen);
