// Lets test failures show CString values as text.
#pragma once

#include "platform/winapi/CString.h"

#include <ostream>

inline void PrintTo(const CString& s, std::ostream* os) { *os << '"' << zf::cp::EncodeUtf8(s.view()) << '"'; }
