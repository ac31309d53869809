// How often a part occurs in a text (a log, a program's output), overlapping occurrences counted.
#pragma once

#include <cstddef>
#include <string>

namespace zf::test {

inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

} // namespace zf::test
