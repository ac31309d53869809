// libFuzzer target for the conversion of a log's lighting-bus lines into CSV: the input is the log. The
// conversion must succeed and every line it writes must end in a line feed.
#include "core/FileHelpers.h"

#include "ScratchFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const zf::fuzz::ScratchFile log("dali-log"), csv("dali-csv");
    log.Write(data, size);
    const CString logPath(zf::cp::DecodeUtf8(log.Path())), csvPath(zf::cp::DecodeUtf8(csv.Path()));
    for (const int onlyInfo : {0, 1}) {
        if (ConvertDaliLogToCsv(logPath, csvPath, onlyInfo) != 1) __builtin_trap();
        std::ifstream in(csv.Path(), std::ios::binary);
        const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Every line written ends in the line feed it was cut at (or the one a chunk without any got).
        if (!out.empty() && out.back() != '\n') __builtin_trap();
    }
    return 0;
}
