// libFuzzer target for the readers of command texts: the split of a parameter text into a program's
// arguments, and the browser's program taken from the registered open command. The input, read as UTF-8, is
// the text. Arguments written back by the same rules split into the same arguments; a browser path is the
// command's text up to its ".exe" without quotes or outer blanks.
#include "core/Registry.h"
#include "platform/posix/Process.h"

#include "FuzzText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using zf::fuzz::Check;

namespace {

// One argument as the rules read it back: in quotes, a quote escaped with a backslash, and backslashes
// before a quote (or before the closing one) doubled.
std::wstring Quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        out.push_back(c);
    }
    out.append(2 * slashes, L'\\');
    out.push_back(L'"');
    return out;
}

void CheckSplit(const CString& text) {
    const std::vector<std::wstring> args = zf::proc::SplitCommandLine(text.view());
    std::wstring joined;
    for (const std::wstring& arg : args) {
        if (!joined.empty()) joined.push_back(L' ');
        joined += Quoted(arg);
    }
    Check(zf::proc::SplitCommandLine(joined) == args);
}

void CheckBrowserPath(const CString& command) {
    CString path = L"untouched";
    const int ok = ExtractBrowserPathFromCommand(command, &path);
    Check(ok == (command.Find(L".exe\"") >= 0 ? 1 : 0));
    if (!ok) {
        Check(path == L"untouched");
        return;
    }
    CString trimmed = path;
    trimmed.Trim();
    Check(path.Find(L'"') < 0 && trimmed == path && path.GetLength() >= 4 && path.Right(4) == L".exe");
    Check(ExtractBrowserPathFromCommand(command, nullptr) == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString text = zf::fuzz::Utf8Text(data, size);
    CheckSplit(text);
    CheckBrowserPath(text);
    return 0;
}
