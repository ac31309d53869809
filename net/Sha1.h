// SHA-1 (FIPS 180-4) of a byte sequence, as 20 bytes or as 40 lower-case hexadecimal digits. The devices'
// web service takes password digests in this form.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

std::array<std::uint8_t, 20> Sha1Digest(std::string_view bytes);
std::string Sha1Hex(std::string_view bytes);
