#include "core/SysOut.h"

#include <ctime>
#include <mutex>
#include <unistd.h>

// Provisional logger: prefix with kind and local time, one write to standard error per line.
int WriteSysOutText(const CString& text, int kind) {
    static std::recursive_mutex lock;
    std::lock_guard<std::recursive_mutex> g(lock);
    static const wchar_t* const kinds[] = {L"", L"[Warning]", L"[Important]", L"[Error]", L"[DALI]", L"[Force]"};
    const wchar_t* k = kind >= 0 && kind <= 5 ? kinds[kind] : L"[Unknown]";
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    CString line;
    line.Format(L"%s[%02i.%02i.%02i %i:%02i:%02i] %s", k, tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100, tm.tm_hour,
                tm.tm_min, tm.tm_sec, text);
    const std::string utf8 = zf::cp::EncodeUtf8(line.view());
    return ::write(2, utf8.data(), utf8.size()) >= 0 ? 1 : 1;
}
