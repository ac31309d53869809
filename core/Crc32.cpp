#include "core/Crc32.h"

uint32_t CalcCrc32(const void* data, int nLen) {
    if (!data || nLen <= 0) return 0;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t c = 0xFFFFFFFFu;
    for (int i = 0; i < nLen; ++i) {
        c ^= p[i];
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}
