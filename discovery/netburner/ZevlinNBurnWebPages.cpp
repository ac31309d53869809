// The port list of a NetBurner search: every unit found is pinged and its web pages are read, so list 2
// shows each unit with its type, name and listening ports (a unit listening on both ports twice), or with a
// note that says why it could not be read.
#include "discovery/ZevlinBaseFinderThread.h"

#include "core/SysOut.h"
#include "core/Ticks.h"
#include "net/LocalNetwork.h"
#include "net/WebClientBase.h"
#include "platform/winapi/SystemError.h"

namespace {

constexpr int kPingTimeoutMs = 500;
constexpr int kIndexRetryPauseMs = 500;
constexpr wchar_t kPingFailedNote[] = L"ping failed!";
constexpr wchar_t kConnectFailedNote[] = L"connect to web failed!";
constexpr wchar_t kWebPageFailedNote[] = L"webpage read failed!";
constexpr wchar_t kDetectionFailedNote[] = L"detection failed!";

// "index.html" read into the list-1 copy: its type, the device name as its note, the two-head flag.
int ReadIndexPage(ZevlinInfo& a) {
    return CWebClientBase::GetIndexHtmlFromZevlinConvAndParse(a.szIP, &a.nUnitType, &a.szAdditInfo, &a.bnIsHalvoria, nullptr,
                                                              nullptr);
}

} // namespace

void CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages(int* pbStop) {
    if (!m_bCreateList2FromWebPages) return;
    // Both locks for the whole pass, list 1's first. The search has ended, so nobody else waits for them;
    // the user-interface thread that runs the pass is blocked for its length (ping and page time-outs).
    ZevlinListGuard guard1(m_pLockList.get());
    ZevlinListGuard guard2(m_pLockList2.get());
    m_lstZevlinList2.clear();
    // A ping that cannot be sent fails for every unit alike: the reason goes into the log once per pass.
    bool bPingRefusalLogged = false;
    auto pingAnswers = [&](const CString& szIP) {
        PingRefusal refusal;
        if (PingHost(szIP, kPingTimeoutMs, nullptr, &refusal)) return true;
        if (refusal.nError == 0 || bPingRefusalLogged) return false;
        bPingRefusalLogged = true;
        if (refusal.nError == ERROR_ACCESS_DENIED) {
            WriteLnErrToLog(L"CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages() - ping nelze poslat, system nedovolil otevrit ICMP socket (%s, Err.kod: %i), jednotky proto maji \"ping failed!\"; ping povoli prava roota, CAP_NET_RAW nebo skupina procesu v rozsahu net.ipv4.ping_group_range!",
                            refusal.szSystemError, refusal.nError);
        } else {
            WriteLnErrToLog(L"CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages() - ping nelze poslat, nepodarilo se otevrit ICMP socket (%s, Err.kod: %i), jednotky proto maji \"ping failed!\"",
                            refusal.szSystemError, refusal.nError);
        }
        return false;
    };
    for (ZevlinInfo& record : m_lstZevlinList) {
        if (ReadStopFlag(pbStop)) break;
        ZevlinInfo a = record;   // receives what the pages say; written back into list 1
        ZevlinInfo b = record;   // what list 2 gets unless "aindex.html" was read completely
        auto noteBoth = [&](const wchar_t* pszNote) {
            a.szAdditInfo = pszNote;
            b.szAdditInfo = pszNote;
        };

        if (CountRecordsWithIP(a.szIP) >= 2) {
            noteBoth(kDuplicitIPNote);
        } else if (m_bPingFirst && !pingAnswers(a.szIP)) {
            noteBoth(kPingFailedNote);
        } else if (m_bReadAIndexFirst) {
            int bCantConnect = 0;
            if (CWebClientBase::GetAIndexHtmlFromZevlinConvAndParseExt(a.szIP, &a.nUnitType, &a.szDeviceName, &a.bListenCheck0,
                                                                      &a.bListenCheck1, &a.nListenPort0, &a.nListenPort1,
                                                                      &a.bnIsHalvoria, &bCantConnect)) {
                record = a;
                AppendPortEntries(a);   // both heads apart when it listens on both ports
                continue;
            }
            WriteLnErrToLog(L"CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages() - nepodarila se nacist web. stranka aindex.html z Zevlin jednotky IP: %s!",
                            a.szIP);
            if (bCantConnect) {
                noteBoth(kConnectFailedNote);   // no web server to ask for "index.html" either
            } else if (!ReadIndexPage(a)) {
                WriteLnErrToLog(L"CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages() - nepodarila se nacist ani web. stranka index.html z Zevlin jednotky z IP adresy %s!",
                                a.szIP);
                noteBoth(kWebPageFailedNote);
            }
        } else {
            if (!ReadIndexPage(a)) {
                SleepInterruptible(kIndexRetryPauseMs, pbStop);
                if (!ReadIndexPage(a)) {
                    WriteLnErrToLog(L"CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages() - nepodarila se nacist web. stranka index.html z Zevlin jednotky z IP adresy %s!",
                                    a.szIP);
                    a.szAdditInfo = kDetectionFailedNote;
                }
            }
            b = a;   // without "aindex.html", list 2 takes what "index.html" gave
        }
        record = a;
        m_lstZevlinList2.push_back(b);
    }
}   // list 2's lock is released before list 1's
