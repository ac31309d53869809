// libFuzzer target for the reader of a memory log's "<FailSave ... />" record: the input is the log file. A
// record that was read gives trimmed values, the free memory with its unit; one that was not leaves the
// outputs as they were.
#include "core/FileHelpers.h"

#include "FuzzText.h"
#include "ScratchFile.h"

#include <cstddef>
#include <cstdint>

using zf::fuzz::Check;

namespace {

bool Trimmed(const CString& s) {
    CString t = s;
    t.Trim();
    return t == s;
}

bool EndsWith(const CString& s, const wchar_t* tail) {
    const CString t(tail);
    return s.GetLength() >= t.GetLength() && s.Right(t.GetLength()) == t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const zf::fuzz::ScratchFile file("free-mem");
    file.Write(data, size);
    const CString path(zf::cp::DecodeUtf8(file.Path()));
    const CString untouched = L"untouched";
    CString dateTime = untouched, freeMem = untouched, availPgFile = untouched, changeFreeMem = untouched;
    const int ok = ReadFreeMemRecord(path, &dateTime, &freeMem, &availPgFile, &changeFreeMem);
    Check(ok == 0 || ok == 1);
    if (!ok) {
        Check(dateTime == untouched && freeMem == untouched && availPgFile == untouched && changeFreeMem == untouched);
        return 0;
    }
    Check(Trimmed(dateTime) && Trimmed(availPgFile) && Trimmed(changeFreeMem));
    if (EndsWith(freeMem, L" KB")) {
        // The newer form: its values lose their quotes.
        for (const CString* s : {&dateTime, &freeMem, &availPgFile, &changeFreeMem}) Check(s->Find(L'"') < 0);
    } else {
        Check(EndsWith(freeMem, L" B") && availPgFile == L"n/a" && changeFreeMem == L"n/a");
    }
    Check(ReadFreeMemRecord(path, nullptr, nullptr, nullptr, nullptr) == 1);
    return 0;
}
