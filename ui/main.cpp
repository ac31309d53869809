/*
 * Writes one start line, name and version, to standard error in UTF-8.
 */
#include "platform/CString.h"

#include <cstdio>

int main() {
    CString line;
    line.Format(L"%s v.%s - start\n", L"ZevlinFinder", L"3.0.0.19");
    std::fputs(zf::cp::EncodeUtf8(line.view()).c_str(), stderr);
    return 0;
}
