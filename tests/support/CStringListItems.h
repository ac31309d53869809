// A CStringList's texts as a vector, so that a whole list compares (and prints) in one expectation.
#pragma once

#include "platform/winapi/CStringList.h"

#include <string>
#include <vector>

namespace zf::test {

inline std::vector<std::wstring> Items(const CStringList& list) {
    std::vector<std::wstring> v;
    for (const CString& s : list) v.push_back(s.str());
    return v;
}

} // namespace zf::test
