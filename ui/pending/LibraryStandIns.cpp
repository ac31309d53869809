#include "ui/pending/LibraryStandIns.h"

#include <arpa/inet.h>
#include <climits>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/stat.h>

extern char** environ;

int WToI(const wchar_t* text) {
    if (!text) return 0;
    while (*text == L' ' || (*text >= L'\t' && *text <= L'\r')) ++text;
    bool negative = false;
    if (*text == L'+' || *text == L'-') negative = *text++ == L'-';
    long long v = 0;
    while (*text >= L'0' && *text <= L'9') {
        v = v * 10 + (*text++ - L'0');
        if (v > 1LL + INT_MAX) v = 1LL + INT_MAX;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int ParseIntListIntoRange(CString text, int* values, int count, int nDefault, int start, int end, BOOL fillRest, wchar_t separator) {
    if (!values) return -1;
    const int s = start < 0 ? 0 : start;
    const int e = end < 0 ? s + count : end;
    const int stop = std::min(s + count, e);
    int p = 0;
    for (int i = s; i < stop; ++i) {
        int f = text.Find(separator, p);
        if (f < 0) f = text.GetLength();
        const CString token = text.Mid(p, f - p);
        values[i] = token.IsEmpty() || token == L"-" || token == L"?" ? nDefault : WToI(token);
        p = f + 1;
    }
    if (fillRest) for (int i = stop; i < e; ++i) values[i] = nDefault;
    return stop > s ? stop - s : 0;
}

void FormatIntList(const int* values, int count, CString* out, int start, int end, wchar_t separator) {
    if (!values || !out) return;
    out->Empty();
    const int s = std::max(start, 0);
    const int e = end < 0 ? s + count : end;
    const int last = std::min(s + count, e) - 1;
    for (int i = s; i < s + count && i < e; ++i) {
        out->AppendFormat(L"%i", values[i]);
        if (i < last) out->AppendChar(separator);
    }
}

int UnsignedToSigned8(BYTE value) { return value >= 128 ? value - 256 : value; }

int IsExistingFile(CString path) {
    struct stat st{};
    return ::stat(zf::cp::EncodeUtf8(path.view()).c_str(), &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 0;
}

int GetDefaultBrowserPath(CString*) { return 0; }

int RunProgram(const wchar_t* pszFile, const wchar_t* pszParameters, int) {
    if (!pszFile) return 0;
    const std::string file = zf::cp::EncodeUtf8(pszFile);
    const std::string params = pszParameters ? zf::cp::EncodeUtf8(pszParameters) : std::string();
    char* argv[] = {const_cast<char*>(file.c_str()), params.empty() ? nullptr : const_cast<char*>(params.c_str()), nullptr};
    pid_t pid = 0;
    return posix_spawnp(&pid, file.c_str(), nullptr, nullptr, argv, environ) == 0 ? 1 : 0;
}

int GetMyIPAddressAndLinkState(CString* pszIP, int* pbnIsDHCP, int* pbOnEthernet, CString* pszHostName, CString* pszExtra) {
    CString ip = L"localhost";
    int link = 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK)) continue;
            char buf[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, buf, sizeof buf);
            ip = CString(zf::cp::DecodeUtf8(buf));
            link = (a->ifa_flags & IFF_RUNNING) ? 1 : 0;
            break;
        }
        freeifaddrs(list);
    }
    if (pszIP) *pszIP = ip;
    if (pbnIsDHCP) *pbnIsDHCP = -1;
    if (pbOnEthernet) *pbOnEthernet = link;
    if (pszHostName) pszHostName->Empty();
    if (pszExtra) pszExtra->Empty();
    return link;
}
