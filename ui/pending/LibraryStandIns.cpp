#include "ui/pending/LibraryStandIns.h"

#include <arpa/inet.h>
#include <climits>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>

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
