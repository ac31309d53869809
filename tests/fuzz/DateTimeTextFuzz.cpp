// libFuzzer target for the readers of date and time texts. The input, read as UTF-8, is split at "|" into
// up to three texts, which every reader and the functions built on them take in turn; the checks below
// hold for any input.
#include "core/DateTime.h"
#include "core/DateTimeText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString all(zf::cp::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size)));
    int position = 0;
    CString parts[3];
    for (CString& part : parts) part = all.Tokenize(L"|", position);
    const CString& a = parts[0];

    int h = -1, m = -1, s = -1, total = -1, d = -1, mo = -1, y = -1;
    if (ParseTimeHHMM(a, &h, &m)) Check(h >= 0 && h <= 23 && m >= 0 && m <= 59);
    if (ParseTimeHHMMSS(a, &h, &m, &s, &total)) Check(total >= 0 && total < 86400);
    if (ParseDateDMY(a, &d, &mo, &y)) Check(d >= 0 && d <= 31 && mo >= 0 && mo <= 12);
    if (ParseIsoDate(a, &d, &mo, &y)) Check(zf::time::IsCalendarDate(y, mo, d));
    const int inWindow = IsTimeInWindow(a, parts[1], parts[2]);
    Check(inWindow >= -1 && inWindow <= 1);

    CString out;
    if (TimeToIsoDateTime(a, &out)) Check(out.GetLength() == 19);
    else Check(out.IsEmpty());
    GetHHMMFromIsoDateTime(&out, a, 1);
    out.Empty();
    if (RoundTimeToMinutes(a, 0, &out)) Check(out.GetLength() == 5);
    RoundTimeToMinutes(a, 1, &out);
    CString date, time, dmy, rounded;
    SplitIsoDateTime(a, &date, &time, &dmy, &rounded);
    MakeIsoDateTime(a, parts[1], &out);
    if (ApplyTimeOffset(a, parts[1], &out)) Check(out.GetLength() == 5);
    CTimeSpan span;
    GetDaysSinceIsoDateTime(a, &span);
    int inPast = 0, success = 0;
    const CString moved = AddDaysToIsoDateTime(static_cast<int>(size) - 100000, a, &inPast, &dmy, &success);
    Check(success ? moved.GetLength() == 19 : moved.IsEmpty());
    ParseDayOfWeekName(a);
    return 0;
}
