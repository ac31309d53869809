// libFuzzer target for the logger's settings file: any bytes as "log.ini", read alone and by a logger
// whose program lies in a folder of its own, which then keeps its old logs as the settings ask.
#include "core/SysOut.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool IsFlag(int value) { return value == 0 || value == 1; }

// Never destroyed: the exit handler that removes the folder runs after the destructors of statics made
// after it was registered, as this one would be.
const std::string& Folder() {
    static const std::string* const folder = new std::string([] {
        char pattern[] = "/tmp/zf-fuzz-logini-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) std::abort();
        std::atexit([] {
            std::remove((Folder() + "/log.ini").c_str());
            ::rmdir(Folder().c_str());
        });
        return std::string(made);
    }());
    return *folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string ini = Folder() + "/log.ini";
    if (FILE* f = std::fopen(ini.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    LogIniSettings s;
    CSysOut::ReadLogIni(CString(zf::cp::DecodeUtf8(ini)), &s);
    Check(s.bLogToFile == 0 && IsFlag(s.bDeleteOldLogFiles) && IsFlag(s.bEveryDayCreateNewLog) &&
          IsFlag(s.bAddDateToLogFileName) && IsFlag(s.bMoveOldLogFilesToExtDisk) && IsFlag(s.bFlushAfterEveryWrite) &&
          IsFlag(s.bAddMemInfoToLog));
    Check(s.szMoveStatus == L"dosud neprovedeno");

    CSysOut logger(CString(zf::cp::DecodeUtf8(Folder() + "/fz")));
    Check(logger.m_bLogEnabled == 0 && !logger.IsLogFileOpen());
    return 0;
}
