#include "core/SystemScripts.h"

#include "core/FileHelpers.h"
#include "core/Paths.h"
#include "core/TextConversion.h"

#include <atomic>
#include <string>

namespace {

constexpr int kScriptWaitMs = 5000;
const char kEchoOff[] = "@echo off\r\n";

int RunNothing(const CString&, int, int) { return 0; }

std::atomic<zf::scripts::ScriptRunner> g_runner{nullptr};

// The adapter name goes into the command between double quotes in code page 852; a character that
// would end the quoting, expand a variable, chain or redirect a command, or end the line is refused, and
// so is a character that code page 852 cannot carry (it would name another adapter).
bool IsSafeAdapterName(const CString& name) {
    if (name.IsEmpty()) return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = name[i];
        if (c < 0x20 || c == 0x7F || c == L'"' || c == L'%' || c == L'&' || c == L'|' || c == L'<' || c == L'>' || c == L'^')
            return false;
    }
    return Oem852ToCString(CStringToOem852(name)) == name;
}

std::string Ascii(const CString& text) { return std::string(CStringA(text).c_str()); }

// Writes the script anew; on any failure the file is removed so that nothing stale is run.
bool WriteScript(const wchar_t* name, const std::string& bytes) {
    int written = 0;
    CString error;
    if (WriteWholeFile(name, bytes.data(), static_cast<int>(bytes.size()), &written, &error) &&
        written == static_cast<int>(bytes.size()))
        return true;
    DeleteFileIfExists(name);
    return false;
}

// The runner gets the script by its path in the working directory ("./setip.cmd"): a bare name would be
// looked for along PATH, as program names are.
int WriteAndRun(const wchar_t* name, const std::string& command) {
    if (!WriteScript(name, kEchoOff + command)) return 0;
    const zf::scripts::ScriptRunner runner = g_runner.load();
    return (runner ? runner : &RunNothing)(CString(L"./") + name, kScriptWaitMs, 1);
}

} // namespace

namespace zf::scripts {

ScriptRunner SetScriptRunner(ScriptRunner runner) { return g_runner.exchange(runner); }

bool IsStrictIPv4Text(const CString& text) {
    int parts = 0, digits = 0, value = 0;
    for (int i = 0; i <= text.GetLength(); ++i) {
        const wchar_t c = i < text.GetLength() ? text[i] : L'.';
        if (c >= L'0' && c <= L'9') {
            // A leading zero would read as octal to some parsers ("010" is 8).
            if (++digits > 3 || (digits == 2 && value == 0)) return false;
            value = value * 10 + (c - L'0');
        } else if (c == L'.') {
            if (digits == 0 || value > 255 || ++parts > 4) return false;
            digits = value = 0;
        } else {
            return false;
        }
    }
    return parts == 4;
}

} // namespace zf::scripts

int SetIpScript(CString szAdapter, int bDHCP, CString szIP, CString szMask, CString szGateway, CString szDNS) {
    using zf::scripts::IsStrictIPv4Text;
    if (szAdapter.IsEmpty() || (!bDHCP && szIP.IsEmpty())) return 0;
    if (!IsSafeAdapterName(szAdapter)) return 0;
    const CStringA adapter = CStringToOem852(szAdapter);
    const std::string quoted = std::string("\"") + adapter.c_str() + "\"";
    std::string command;
    if (bDHCP) {
        command = "netsh interface ip set address " + quoted + " dhcp\r\n";
    } else {
        const CString mask = szMask.IsEmpty() ? CString(L"255.255.255.0") : szMask;
        if (!IsStrictIPv4Text(szIP) || !IsStrictIPv4Text(mask)) return 0;
        if (!szGateway.IsEmpty() && !IsStrictIPv4Text(szGateway)) return 0;
        if (!szDNS.IsEmpty() && !IsStrictIPv4Text(szDNS)) return 0;
        command = "netsh interface ip set address " + quoted + " static " + Ascii(szIP) + " " + Ascii(mask);
        command += szGateway.IsEmpty() ? "\r\n" : " " + Ascii(szGateway) + " 1\r\n";
        if (!szDNS.IsEmpty()) command += "netsh interface ipv4 add dnsserver " + quoted + " address=" + Ascii(szDNS) + " index=1\r\n";
    }
    return WriteAndRun(L"setip.cmd", command);
}

int SetDateScript(int nYear, int nMonth, int nDay) {
    if (nYear >= 100) nYear %= 100;
    CString line;
    line.Format(L"date %02i-%02i-%02i\r\n", nDay, nMonth, nYear);
    return WriteAndRun(L"setdate.cmd", Ascii(line));
}

int SetTimeScript(int nHour, int nMinute, int nSecond) {
    if (nSecond < 0) nSecond = 0;
    CString line;
    line.Format(L"time %02i:%02i:%02i\r\n", nHour, nMinute, nSecond);
    return WriteAndRun(L"settime.cmd", Ascii(line));
}
