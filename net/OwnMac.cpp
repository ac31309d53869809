#include "net/OwnMac.h"

#include "core/TextConversion.h"
#include "net/AddressText.h"
#include "platform/posix/FileSystem.h"
#include "platform/posix/Process.h"
#include "platform/winapi/SystemError.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kScriptFile[] = "ipconf.bat";
constexpr char kReportFile[] = "ipconf.txt";
constexpr wchar_t kReportProgram[] = L"zf-ipconfig";
constexpr DWORD kFirstMacWaitMs = 2500;
constexpr DWORD kMacForIpWaitMs = 3500;
constexpr int kLineBytes = 2048;  // a longer line is read in pieces, each taken as a line

// One call at a time: the files have fixed names.
std::mutex s_runLock;

std::mutex s_commandLock;
CString s_program;
CString s_parameters;

CString DefaultProgram() {
    std::string path = zf::fs::RunningProgramFile();
    if (!path.empty()) {
        path.resize(path.rfind('/') + 1);
        path += "zf-ipconfig";
        if (::access(path.c_str(), X_OK) == 0) return Utf8ToCString(CStringA(path.c_str()));
    }
    return kReportProgram;
}

// The report command's program file. Only a program is run: a bare name is looked up along PATH and not
// first in the working directory (only where PATH names it), where the report files go and where anybody
// may have left a file of that name; a file that is no program is not handed to the desktop to open.
std::string ReportProgramFile(const CString& program) {
    const CStringA utf8 = CStringToUtf8Ex(program);
    return zf::proc::FindProgram(std::string(utf8.GetString(), static_cast<size_t>(utf8.GetLength())));
}

// The script as the platform would run it; here it documents what the report is.
void WriteScript() {
    std::FILE* f = std::fopen(kScriptFile, "wb");
    if (!f) return;
    std::fputs("@echo off\r\nipconfig /all > ipconf.txt\r\n", f);
    std::fclose(f);
}

// Writes the script, removes the old report and starts the report command; its process handle or null.
HANDLE StartReport() {
    WriteScript();
    std::remove(kReportFile);
    zf::proc::LaunchRequest request;
    CString program;
    {
        std::lock_guard<std::mutex> g(s_commandLock);
        program = s_program.IsEmpty() ? DefaultProgram() : s_program;
        request.parameters = s_program.IsEmpty() ? CString(L"/all") : s_parameters;
    }
    const std::string file = ReportProgramFile(program);
    if (file.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    request.file = Utf8ToCString(CStringA(file.c_str()));
    request.hidden = true;
    request.outputFile = L"ipconf.txt";
    return zf::proc::Launch(request);
}

// Waits for the report command; a command still running then is ended with its process group and
// reaped. true when it ended by itself within the wait.
bool FinishReport(HANDLE process, DWORD waitMs) {
    const bool ended = WaitForSingleObject(process, waitMs) == WAIT_OBJECT_0;
    if (!ended) {
        zf::proc::KillProcessGroup(process);
        WaitForSingleObject(process, INFINITE);
    }
    CloseHandle(process);
    return ended;
}

// The report's lines as 8-bit texts without their line ends; none when there is no report.
std::vector<CStringA> ReadReportLines() {
    std::vector<CStringA> lines;
    std::FILE* f = std::fopen(kReportFile, "r");
    if (!f) return lines;
    char buffer[kLineBytes];
    while (std::fgets(buffer, sizeof buffer, f)) {
        // Only a line end is cut: a last piece without one keeps all its characters.
        size_t n = std::strlen(buffer);
        while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) --n;
        lines.emplace_back(buffer, static_cast<int>(n));
    }
    std::fclose(f);
    return lines;
}

// The text after the first ":", upper-cased and trimmed; false for a line without ":".
bool ValueOf(const CString& line, CString* value) {
    const int colon = line.Find(L':');
    if (colon < 0) return false;
    *value = line.Mid(colon + 1);
    value->MakeUpper();
    value->Trim();
    return true;
}

// The adapter name of a header line ("Ethernet adapter eth0:", "Wireless LAN adapter Wi-Fi:", a
// localised header with "Ethernet " before the name); false when it names none.
bool AdapterNameOf(const CString& line, CString* name) {
    int e = line.Find(L"Ethernet ");
    if (e > 0) e += 9;
    int a = line.Find(L"adapter ");
    if (e >= 0) a = a > 0 && a == e + 9 ? a + 8 : -1;
    else if (a >= 0) a += 8;
    if (a < 0 && e < 0) return false;
    *name = line.Mid(a >= 0 ? a : e);
    name->Trim();
    if (name->Right(1) == L":") name->Truncate(name->GetLength() - 1);
    return true;
}

struct Mac {
    int values[6] = {};
    CString text;
};

bool ReadMac(const CString& value, Mac* mac) {
    int values[6];
    if (!ParseMacTextToInts(value, values)) return false;
    // The text reader takes any hexadecimal fields ("88.8848..8:88.8.8" gives 0x8848); a MAC has six bytes.
    if (!std::all_of(values, values + 6, [](int v) { return v >= 0 && v <= 255; })) return false;
    std::copy(values, values + 6, mac->values);
    mac->text.Format(L"%02X-%02X-%02X-%02X-%02X-%02X", values[0], values[1], values[2], values[3], values[4], values[5]);
    return true;
}

void Hand(const Mac& mac, int* pnValues, CString* pszMac) {
    if (pnValues) std::copy(mac.values, mac.values + 6, pnValues);
    if (pszMac) *pszMac = mac.text;
}

// The state of reading a report for the adapter that carries an address.
class CMacForIpReader {
public:
    explicit CMacForIpReader(const CString& szIP) : m_ip(szIP) {}

    // Takes one trimmed line; false once reading can stop.
    bool Take(const CString& line) {
        if (line.IsEmpty() || line.Find(L':') < 0) return true;
        const int colon = line.Find(L':');
        CString name;
        // Only a header that names an adapter starts a new section: an empty field ("DNS Suffix . :")
        // also ends with its colon but belongs to the section it is in.
        if (colon > 0 && colon == line.GetLength() - 1 && AdapterNameOf(line, &name)) {
            m_bNamedSection = true;
            m_bAddressMatched = false;
            m_bMacInNamedSection = false;
            m_adapter = name;
            return true;
        }
        CString value;
        ValueOf(line, &value);
        int ip[4];
        if (!m_ip.IsEmpty() && ScanIPv4Text(value, ip)) {
            IntsToIPv4Text(ip, &value);
            if (value == m_ip || (IsLocalhost(value) && IsLocalhost(m_ip))) {
                m_bAddressMatched = true;
                m_matchedAdapter = m_adapter;
                return !m_bMacInNamedSection;
            }
            return true;
        }
        Mac mac;
        if (ReadMac(value, &mac)) {
            m_bFound = true;
            m_last = mac;
            if (!m_bHaveFirst) {
                m_first = mac;
                m_bHaveFirst = true;
            }
            if (m_bNamedSection) m_bMacInNamedSection = true;
            return !(m_bAddressMatched || m_ip.IsEmpty());
        }
        return true;
    }

    int Result(int* pnValues, CString* pszMac, CString* pszAdapterName) const {
        if (pszAdapterName) *pszAdapterName = m_matchedAdapter;
        if (!m_bFound) {
            Hand(Mac(), pnValues, pszMac);
            return 0;
        }
        Hand(m_bAddressMatched && m_bMacInNamedSection ? m_last : m_first, pnValues, pszMac);
        return 1;
    }

private:
    CString m_ip;
    CString m_adapter;
    CString m_matchedAdapter;
    bool m_bNamedSection = false;
    bool m_bAddressMatched = false;
    bool m_bMacInNamedSection = false;
    bool m_bFound = false;
    bool m_bHaveFirst = false;
    Mac m_first;
    Mac m_last;
};

} // namespace

int GetOwnMacFromIpconfig(int* pnValues, CString* pszMac) {
    std::lock_guard<std::mutex> run(s_runLock);
    const HANDLE process = StartReport();
    if (!process) {
        if (pszMac) pszMac->Empty();
        return 0;
    }
    FinishReport(process, kFirstMacWaitMs);  // the report is read whether the command ended or not
    return zf::net::ReadFirstMacFromReport(ReadReportLines(), pnValues, pszMac);
}

int GetOwnMacForIpFromIpconfig(int* pnValues, CString* pszMac, const CString& szIP, CString* pszAdapterName) {
    std::lock_guard<std::mutex> run(s_runLock);
    const HANDLE process = StartReport();
    if (!process || !FinishReport(process, kMacForIpWaitMs)) {
        if (pszMac) pszMac->Empty();
        return 0;
    }
    return zf::net::ReadMacForIpFromReport(ReadReportLines(), szIP, pnValues, pszMac, pszAdapterName);
}

namespace zf::net {

int ReadFirstMacFromReport(const std::vector<CStringA>& lines, int* pnValues, CString* pszMac) {
    for (const CStringA& raw : lines) {
        const CString line = AnsiToCString(raw);
        CString value;
        Mac mac;
        if (line.IsEmpty() || !ValueOf(line, &value)) continue;
        if (ReadMac(value, &mac)) {
            Hand(mac, pnValues, pszMac);
            return 1;
        }
    }
    if (pszMac) pszMac->Empty();
    return 0;
}

int ReadMacForIpFromReport(const std::vector<CStringA>& lines, const CString& szIP, int* pnValues, CString* pszMac,
                           CString* pszAdapterName) {
    CMacForIpReader reader(szIP);
    for (const CStringA& raw : lines) {
        CString line = Oem852ToCString(raw);
        line.Trim();
        if (!reader.Take(line)) break;
    }
    return reader.Result(pnValues, pszMac, pszAdapterName);
}

void SetNetworkReportCommand(const CString& program, const CString& parameters) {
    std::lock_guard<std::mutex> g(s_commandLock);
    s_program = program;
    s_parameters = parameters;
}

} // namespace zf::net
