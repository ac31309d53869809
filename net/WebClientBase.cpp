/*
 * Implements the static HTTP exchange in stages. InetOpenHttp makes the session and connection.
 * SendAndCheck, reached through InetSendHttpRequest or InetSendHttpRequestWrite, opens and sends
 * the request and requires status 200, and InetReadHtmlFile gathers the body.
 * InetSendRequestAndReadData and InetSendRequestAndWriteData chain these steps: InetExchange owns
 * the three handles and HeapBlock owns the malloc'd buffers, so every early return releases what
 * is open. HttpDruvoLogin builds its digest with HashPasswordSHA1 and posts it through the write
 * path, while ParseHtmlHeader and ParseAnyNumber cut answer lines with LineAt. The only
 * per-instance effect is the socket library start-up paired with its clean-up.
 */
#include "net/WebClientBase.h"

#include "core/SysOut.h"
#include "core/TextHelpers.h"
#include "net/NetBase.h"
#include "net/Sha1.h"
#include "platform/winapi/CodePage.h"
#include "platform/winapi/Crt.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Used only to build log text; the port itself is chosen in InetOpenHttp.
const wchar_t* Scheme(int bSecure) { return bSecure ? L"https://" : L"http://"; }

DWORD RequestFlags(int bSecure) {
    // Neither form lets an answer be written to the cache.
    return bSecure ? INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_CN_INVALID
                   : INTERNET_FLAG_NO_CACHE_WRITE;
}

// The three handles of one exchange. The owner closes them in order (request, connection, session) and may
// log the closes that fail; whatever is still open when it goes is closed without a word.
struct InetExchange {
    // A null handle means not open. Close resets each handle to null, so calling CloseAll again,
    // or the destructor after it, does nothing more.
    HINTERNET hInetSession = nullptr;
    HINTERNET hHttpSession = nullptr;
    HINTERNET hOpenRequest = nullptr;

    InetExchange() = default;
    InetExchange(const InetExchange&) = delete;
    InetExchange& operator=(const InetExchange&) = delete;
    // A null prefix keeps closes at scope exit silent; only an explicit CloseAll with a prefix
    // logs failures.
    ~InetExchange() { CloseAll(nullptr); }

    // pszPrefix: log a failed close as "<prefix>nepodarilo se uzavrit Internetove spojeni fci
    // InternetCloseHandle(<handle>)"; null: quietly.
    void CloseAll(const wchar_t* pszPrefix) {
        // Handles close child first: the request, then the connection, then the session it was
        // opened on.
        Close(&hOpenRequest, pszPrefix, L"hOpenRequest");
        Close(&hHttpSession, pszPrefix, L"hHttpSession");
        Close(&hInetSession, pszPrefix, L"hInetSession");
    }

private:
    static void Close(HINTERNET* pHandle, const wchar_t* pszPrefix, const wchar_t* pszName) {
        if (!*pHandle) return;
        const BOOL ok = InternetCloseHandle(*pHandle);
        *pHandle = nullptr;
        if (!ok && pszPrefix)
            WriteErrToLog(L"%snepodarilo se uzavrit Internetove spojeni fci InternetCloseHandle(%s)\n", pszPrefix, pszName);
    }
};

// A C heap block released when it goes out of scope, unless handed on.
template <class T>
struct HeapBlock {
    T* p = nullptr;
    HeapBlock() = default;
    explicit HeapBlock(T* q) : p(q) {}
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    // std::free of a null pointer does nothing, so an empty or released block is harmless.
    ~HeapBlock() { std::free(p); }
    T* Release() {
        T* q = p;
        p = nullptr;
        return q;
    }
};

// The request part that InetSendHttpRequest and InetSendHttpRequestWrite share: open, send (with the body
// when pData is given), query header and status, check the status. pszFunc names the caller in its log
// lines; bLogHeader adds the log of the header received.
int SendAndCheck(const wchar_t* pszFunc, HINTERNET hHttpSession, const CString& szServer, int bSecure,
                 const CString& szUrl, const wchar_t* pszVerb, const void* pData, int nDataLen, bool bLogHeader,
                 wchar_t** ppszHeader, HINTERNET* phOpenRequest) {
    HINTERNET hRequest = HttpOpenRequestW(hHttpSession, pszVerb, szUrl, nullptr, nullptr, nullptr, RequestFlags(bSecure), 0);
    if (!hRequest) {
        const int err = static_cast<int>(GetLastError());
        WriteErrToLog(L"%s - fce HttpOpenRequest() vratila: %i\n", pszFunc, err);
        // The platform's error is returned negated; for example, a last error of 12029 gives
        // -12029.
        return -err;
    }
    // From here on the request is closed again on every failure.
    struct RequestGuard {
        HINTERNET h;
        ~RequestGuard() {
            if (h) InternetCloseHandle(h);
        }
    } guard{hRequest};

    try {
        // The length is passed only with a body. InetSendHttpRequestWrite turns a null body into
        // "" so that a POST's length still goes through.
        if (!HttpSendRequestW(hRequest, nullptr, 0, pData, pData ? static_cast<DWORD>(nDataLen) : 0)) {
            const int err = static_cast<int>(GetLastError());
            WriteErrToLog(L"%s - fce HttpSendRequest() vratila: %i\n", pszFunc, err);
            return -err;
        }
    } catch (...) {
        WriteErrToLog(L"%s - vyjimka pri volani fce HttpSendRequest()!\n", pszFunc);
        return -1;
    }

    // The header buffer is taken only after a successful send. HeapBlock frees it on every later
    // failure.
    HeapBlock<wchar_t> header(static_cast<wchar_t*>(std::malloc(CWebClientBase::kHeaderBufferChars * sizeof(wchar_t))));
    if (!header.p) {
        WriteErrToLog(L"%s - fci malloc() se nepodarilo alokovat pamet velikosti %lu B pro szData!\n", pszFunc,
                      static_cast<unsigned long>(CWebClientBase::kHeaderBufferBytes));
        return -1;
    }
    // The query takes the size in bytes: 4,096 wide characters × 2 = 8,192.
    DWORD dwHeaderLen = CWebClientBase::kHeaderBufferChars * sizeof(wchar_t);
    if (!HttpQueryInfoW(hRequest, HTTP_QUERY_RAW_HEADERS_CRLF, header.p, &dwHeaderLen, nullptr)) {
        const int err = static_cast<int>(GetLastError());
        WriteErrToLog(L"%s - fce HttpQueryInfo() vratila: %i\n", pszFunc, err);
        return -err;
    }
    DWORD dwStatus = 0;
    DWORD dwStatusLen = sizeof dwStatus;
    // HTTP_QUERY_FLAG_NUMBER makes the query write the status as a DWORD instead of text.
    if (!HttpQueryInfoW(hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatus, &dwStatusLen, nullptr)) {
        const int err = static_cast<int>(GetLastError());
        WriteErrToLog(L"%s - druhe volani fce HttpQueryInfo() vratilo: %i\n", pszFunc, err);
        return -err;
    }
    if (bLogHeader) {
        // The length as the platform counts it: bytes of UTF-16. The header is the server's text: its line
        // ends, like any control character, are shown, so that it can't begin log lines of its own.
        const unsigned long ulHeaderBytes = static_cast<unsigned long>(zf::cp::Utf16Length(header.p) * 2);
        WriteToLog(L"%s - vracena hlavicka od serveru %s%s na pozadavek:\n%s\n(delka hlavicky: %lu B, status kod: %lu):\n%s\n",
                   pszFunc, Scheme(bSecure), szServer, szUrl, ulHeaderBytes, static_cast<unsigned long>(dwStatus),
                   ShowControlChars(CString(header.p)));
    }
    if (dwStatus != 200) {
        WriteErrToLog(L"%s - ve vracene hlavicce neni navratovy kod \"200 OK\", ale kod %i!\n", pszFunc, static_cast<int>(dwStatus));
        // A status of 404 gives -404. Status 0 maps to -1, so a failure can never look like the 0
        // of success.
        return dwStatus == 0 ? -1 : -static_cast<int>(dwStatus);
    }
    *ppszHeader = header.Release();
    *phOpenRequest = hRequest;
    // Ownership of the header and the open request now passes to the caller; clearing the guard
    // keeps the request open.
    guard.h = nullptr;
    return 0;
}

// The parts of InetSendRequestAndReadData and InetSendRequestAndWriteData up to a checked header: opens,
// sends (GET, or POST of pData when bWrite) and checks "200 OK". 0 with the handles in ex and the header in
// *ppszHeader, else the result to return (ex then holds nothing).
int OpenSendAndCheckHeader(const wchar_t* pszFunc, const CString& szServer, int bSecure, const CString& szUrl,
                           bool bWrite, const void* pData, int nDataLen, InetExchange& ex, HeapBlock<wchar_t>& header) {
    // InetOpenHttp writes the two handles only on success, so ex holds nothing when this returns
    // early.
    const int nOpen = CWebClientBase::InetOpenHttp(szServer, bSecure, &ex.hInetSession, &ex.hHttpSession);
    if (nOpen != 0) {
        WriteErrToLog(L"%s - nepodarilo se otevrit Internetove spojeni se serverem %s%s, kod chyby: %i !\n", pszFunc,
                      Scheme(bSecure), szServer, nOpen);
        return nOpen;
    }
    int nResult = -1;
    try {
        nResult = bWrite ? CWebClientBase::InetSendHttpRequestWrite(ex.hHttpSession, szServer, bSecure, szUrl, pData, nDataLen,
                                                                    &header.p, &ex.hOpenRequest)
                         : CWebClientBase::InetSendHttpRequest(ex.hHttpSession, szServer, bSecure, szUrl, 0, &header.p,
                                                               &ex.hOpenRequest);
    } catch (...) {
        WriteErrToLog(L"%s - vyjimka pri volani fce!\n", pszFunc);
        nResult = -1;
    }
    if (nResult != 0) {
        WriteErrToLog(L"%s - nepodarilo se odeslat URL pozadavek \"%s\" na server %s%s nebo prijata data obsahuji chybovy status, kod chyby: %i!\n",
                      pszFunc, szUrl, Scheme(bSecure), szServer, nResult);
        // SendAndCheck has already closed its request and handed out no header; only the
        // connection and session remain, and they close quietly.
        ex.CloseAll(nullptr);
        return nResult;
    }
    // The numeric status was 200, but the raw text must also contain "200 OK". A status line
    // without that reason text gives -13. Freeing header is left to the caller's HeapBlock.
    if (HeaderHasStatusOk(header.p) != 0) {
        WriteErrToLog(L"%s - nepodarilo se rozlustit hlavicku vracenou na URL pozadavek \"%s\" poslany na server %s%s, kod chyby: %i!\n",
                      pszFunc, szUrl, Scheme(bSecure), szServer, -1);
        ex.CloseAll(nullptr);
        return -13;
    }
    return 0;
}

// The bounded line of pszText that starts at nStart and ends before the next line feed (or at the end of
// the text): a carriage return right before the line feed is dropped. False for a line of
// CWebClientBase::kLineBufferChars characters or more.
bool LineAt(const std::wstring_view text, std::size_t nStart, bool bNeedLineFeed, std::wstring* pLine) {
    std::size_t nEnd = text.find(L'\n', nStart);
    if (nEnd == std::wstring_view::npos) {
        if (bNeedLineFeed) return false;
        nEnd = text.size();
    }
    std::size_t nLen = nEnd - nStart;
    // A carriage return is dropped only when a line feed ended the line; a trailing carriage
    // return at the very end of the text is kept.
    if (nLen > 0 && nEnd < text.size() && text[nEnd - 1] == L'\r') --nLen;
    // Lengths up to 2,047 characters are accepted; 2,048 or more are refused.
    if (nLen >= static_cast<std::size_t>(CWebClientBase::kLineBufferChars)) return false;
    pLine->assign(text.substr(nStart, nLen));
    return true;
}

} // namespace

// Each instance starts the socket library once and its destructor ends it once; the start-up's
// result is ignored.
CWebClientBase::CWebClientBase() { CNetBase::InitWinSock(); }

CWebClientBase::~CWebClientBase() { WSACleanup(); }

int CWebClientBase::InetOpenHttp(const CString& szServer, int bSecure, HINTERNET* phInetSession, HINTERNET* phHttpSession) {
    // Both outputs are checked before anything is opened.
    if (!phInetSession || !phHttpSession) return -ERROR_INVALID_PARAMETER;
    HINTERNET hSession = InternetOpenW(kAppName, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!hSession) {
        const int err = static_cast<int>(GetLastError());
        WriteErrToLog(L"CWebClientBase::InetOpenHttp() - fce InternetOpen() vratila: %i\n", err);
        return -err;
    }
    HINTERNET hConnect = InternetConnectW(hSession, szServer, bSecure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT,
                                          nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!hConnect) {
        const int err = static_cast<int>(GetLastError());
        WriteErrToLog(L"CWebClientBase::InetOpenHttp() - fce InternetConnect() vratila: %i\n", err);
        // If the connection fails, the session is closed here, so nothing stays open and the
        // outputs stay untouched.
        InternetCloseHandle(hSession);
        return -err;
    }
    *phInetSession = hSession;
    *phHttpSession = hConnect;
    return 0;
}

int CWebClientBase::InetSendHttpRequest(HINTERNET hHttpSession, const CString& szServer, int bSecure, const CString& szUrl,
                                        int bPost, wchar_t** ppszHeader, HINTERNET* phOpenRequest) {
    if (!ppszHeader || !phOpenRequest) return -ERROR_INVALID_PARAMETER;
    try {
        return SendAndCheck(L"CWebClientBase::InetSendHttpRequest()", hHttpSession, szServer, bSecure, szUrl,
                            bPost ? L"POST" : L"GET", nullptr, 0, true, ppszHeader, phOpenRequest);
    } catch (...) {
        return -1;
    }
}

int CWebClientBase::InetSendHttpRequestWrite(HINTERNET hHttpSession, const CString& szServer, int bSecure,
                                             const CString& szUrl, const void* pData, int nDataLen, wchar_t** ppszHeader,
                                             HINTERNET* phOpenRequest) {
    // A negative length, or a positive length with no data, is refused before any request is
    // opened.
    if (!ppszHeader || !phOpenRequest || nDataLen < 0 || (!pData && nDataLen > 0)) return -ERROR_INVALID_PARAMETER;
    try {
        return SendAndCheck(L"CWebClientBase::InetSendHttpRequestWrite()", hHttpSession, szServer, bSecure, szUrl, L"POST",
                            pData ? pData : "", nDataLen, false, ppszHeader, phOpenRequest);
    } catch (...) {
        return -1;
    }
}

int CWebClientBase::InetReadHtmlFile(HINTERNET hOpenRequest, wchar_t** ppszDataW, char** ppszDataA, int* pnDataLen) {
    DWORD nSizeData = 0;
    // On this failure and each one below, 0 is returned and the HeapBlocks free whatever was
    // taken.
    if (!InternetQueryDataAvailable(hOpenRequest, &nSizeData, 0, 0)) {
        WriteErrToLog(L"CWebClientBase::InetReadHtmlFile() - fce InternetQueryDataAvailable() vratila: %i\n",
                      static_cast<int>(GetLastError()));
        return 0;
    }
    // The first count is the size of every later read.
    HeapBlock<char> readBuf(static_cast<char*>(std::malloc(std::size_t{nSizeData} + 1)));
    if (!readBuf.p) {
        WriteErrToLog(L"CWebClientBase::InetReadHtmlFile() - fci malloc() se nepodarilo alokovat pamet velikosti %lu B pro pszDataA!\n",
                      static_cast<unsigned long>(nSizeData) + 1);
        return 0;
    }
    // The collecting buffer starts at twice the first chunk size. Every allocation reserves one
    // byte more for the terminator.
    std::size_t nCapacity = 2 * std::size_t{nSizeData};
    HeapBlock<char> collect(static_cast<char*>(std::malloc(nCapacity + 1)));
    if (!collect.p) {
        WriteErrToLog(L"CWebClientBase::InetReadHtmlFile() - fci malloc() se nepodarilo alokovat pamet velikosti %lu B pro pszCollectDataA!\n",
                      static_cast<unsigned long>(nCapacity));
        return 0;
    }
    std::size_t nTotal = 0;
    for (;;) {
        DWORD nReadedLen = 0;
        if (!InternetReadFile(hOpenRequest, readBuf.p, nSizeData, &nReadedLen)) {
            WriteErrToLog(L"CWebClientBase::InetReadHtmlFile() - fce InternetReadFile() vratila: %i\n", static_cast<int>(GetLastError()));
            return 0;
        }
        if (nReadedLen == 0) break;
        if (nTotal + nReadedLen > nCapacity) {
            while (nTotal + nReadedLen > nCapacity) nCapacity = nCapacity ? 2 * nCapacity : nReadedLen;
            // If realloc fails, the old block stays in collect and its HeapBlock frees it.
            char* grown = static_cast<char*>(std::realloc(collect.p, nCapacity + 1));
            if (!grown) {
                WriteErrToLog(L"CWebClientBase::InetReadHtmlFile() - fci realloc() se nepodarilo alokovat pamet velikosti %lu B!\n",
                              static_cast<unsigned long>(nCapacity));
                return 0;
            }
            collect.p = grown;
        }
        std::memcpy(collect.p + nTotal, readBuf.p, nReadedLen);
        nTotal += nReadedLen;
    }
    // There is always room for the terminator because each allocation added one byte.
    collect.p[nTotal] = '\0';
    // The read buffer is freed early because only the collected bytes are used from here on.
    std::free(readBuf.Release());

    HeapBlock<wchar_t> wide;
    if (ppszDataW) {
        const std::wstring text = zf::cp::DecodeUtf8(std::string_view(collect.p, nTotal));
        // The text's length with its terminator, and one spare character.
        wide.p = static_cast<wchar_t*>(std::malloc((text.size() + 2) * sizeof(wchar_t)));
        if (!wide.p) {
            WriteErrToLog(L"CWebClientBase::UTF8toUTF16() se nepodarilo alokovat pamet (velikosti cca %lu B) pro pszCollectData_utf16! Chybovy kod: %i\n",
                          static_cast<unsigned long>(2 * nTotal), static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
            return 0;
        }
        // The copy includes the terminator (size + 1).
        std::wmemcpy(wide.p, text.c_str(), text.size() + 1);
        *ppszDataW = wide.Release();
    }
    if (ppszDataA) *ppszDataA = collect.Release();
    // This is the byte count of the raw body, not the length of the wide text.
    if (pnDataLen) *pnDataLen = static_cast<int>(nTotal);
    return 1;
}

int CWebClientBase::InetSendRequestAndReadData(const CString& szServer, int bSecure, const CString& szUrl,
                                               wchar_t** ppszDataW, char** ppszDataA, int* pnDataLen,
                                               int /*nTries*/) {
    // The passes would serve a login retry, which no device answer asks for (see the class comment): one
    // pass is made whatever the count.
    if (ppszDataW) *ppszDataW = nullptr;
    // Clearing first means every failure leaves null, null and 0 in the outputs.
    if (ppszDataA) *ppszDataA = nullptr;
    if (pnDataLen) *pnDataLen = 0;
    const wchar_t* const pszFunc = L"CWebClientBase::InetSendRequestAndReadData()";
    try {
        InetExchange ex;
        HeapBlock<wchar_t> header;
        const int nResult = OpenSendAndCheckHeader(pszFunc, szServer, bSecure, szUrl, false, nullptr, 0, ex, header);
        if (nResult != 0) return nResult;
        // If reading fails, the destructors of ex and header close the handles quietly and free
        // the header.
        if (!InetReadHtmlFile(ex.hOpenRequest, ppszDataW, ppszDataA, pnDataLen)) {
            WriteErrToLog(L"%s - nepodarilo se precist data vyzadana URL pozadavkem\"%s\" poslanym na server %s%s!\n", pszFunc,
                          szUrl, Scheme(bSecure), szServer);
            return -13;
        }
        // The success path closes with a prefix, so only here are failed closes logged.
        ex.CloseAll(L"CWebClientBase::InetSendRequestAndReadData() - ");
        return 0;
    } catch (...) {
        // Only memory can run out here; what was handed out is taken back.
        WriteErrToLog(L"%s - vyjimka (nedostatek pameti), pozadavek \"%s\" neproveden!\n", pszFunc, szUrl);
        // Each freed output is also reset to null, so the caller cannot free it again.
        if (ppszDataW) std::free(*ppszDataW), *ppszDataW = nullptr;
        if (ppszDataA) std::free(*ppszDataA), *ppszDataA = nullptr;
        if (pnDataLen) *pnDataLen = 0;
        return -1;
    }
}

int CWebClientBase::InetSendRequestAndWriteData(const CString& szServer, int bSecure, const CString& szUrl,
                                                const void* pData, int nDataLen, int* pnWritten) {
    if (pnWritten) *pnWritten = 0;
    const wchar_t* const pszFunc = L"CWebClientBase::InetSendRequestAndWriteData()";
    try {
        InetExchange ex;
        {
            // The scope frees the header right after the check, since the write path does not use
            // it.
            HeapBlock<wchar_t> header;
            const int nResult = OpenSendAndCheckHeader(pszFunc, szServer, bSecure, szUrl, true, pData, nDataLen, ex, header);
            if (nResult != 0) return nResult;
        }
        wchar_t* pszText = nullptr;
        int nTextLen = 0;
        // Only the wide text is asked for; the raw bytes stay with InetReadHtmlFile, which frees
        // them.
        if (!InetReadHtmlFile(ex.hOpenRequest, &pszText, nullptr, &nTextLen)) {
            WriteErrToLog(L"%s - nepodarilo se precist data po zapisu vyvolanym URL pozadavkem \"%s\" poslanym na server %s%s!\n",
                          pszFunc, szUrl, Scheme(bSecure), szServer);
            return -13;
        }
        HeapBlock<wchar_t> text(pszText);
        // ParseAnyNumber always returns 0, so its result is not checked. An answer such as
        // "17\r\n" gives 17.
        ParseAnyNumber(text.p, pnWritten);
        ex.CloseAll(L"CWebClientBase::InetSendRequestAndWriteData() - ");
        return 0;
    } catch (...) {
        WriteErrToLog(L"%s - vyjimka (nedostatek pameti), pozadavek \"%s\" neproveden!\n", pszFunc, szUrl);
        return -1;
    }
}

int CWebClientBase::HttpDruvoLogin(const CString& szServer, int bSecure, const CString& szUser, const CString& szPasswd,
                                   const wchar_t* pszSession) {
    WriteToLog(L"CWebClientBase::\n***** Fce HttpDruvoLogin() - prihlaseni uzivatele:\n");
    // A null session reads as empty, so the second hash covers the password digest alone.
    const CString szSession = pszSession ? pszSession : L"";
    int nResult = -1;
    try {
        // The request is the same for every attempt.
        const std::string szUserA = zf::cp::EncodeUtf8(szUser.view());
        // There is room for the 40 hexadecimal digits and the terminator, well within the buffer.
        wchar_t szDigest[kLineBufferChars + 1];
        CString szPasswdSHA1 = szPasswd;
        if (szPasswd.GetLength() != 40) {
            HashPasswordSHA1(szPasswd, szDigest);
            szPasswdSHA1 = szDigest;
        }
        // With a session "abc", this is the SHA-1 of the 40 digest digits followed by "abc", 43
        // UTF-8 bytes in all.
        HashPasswordSHA1(szPasswdSHA1 + szSession, szDigest);
        const std::string szPasswdSessionSHA1 = zf::cp::EncodeUtf8(szDigest);
        CString szCmd;
        szCmd.Format(L"%s?cmd=login&maxhandle=%lu&session=%s", L"connect.php", kMaxHandle, szSession);
        // The fields are separated by line feeds. The user name goes in as raw UTF-8 without
        // escaping.
        const std::string szData = "login=" + szUserA + "\npassword=" + szPasswdSessionSHA1 + "\n";
        // The loop stops at the first success. A login failure error stops it at once, and any
        // other failure is retried, up to three sends in all.
        for (int nAttempt = 0; nAttempt < 3; ++nAttempt) {
            int nWritten = 0;
            nResult = InetSendRequestAndWriteData(szServer, bSecure, szCmd, szData.data(), static_cast<int>(szData.size()), &nWritten);
            if (nResult == 0) break;
            if (nResult == -ERROR_INTERNET_LOGIN_FAILURE) {
                WriteErrToLog(L"CWebClientBase::HttpDruvoLogin() - po poslani pozadavku na prihlaseni obdrzena chyba ERROR_INTERNET_LOGIN_FAILURE, ktera by se v tento moment nemela vyskytnout!\n");
                break;
            }
            WriteToLog(L"CWebClientBase::Prihlaseni uzivatele \"%s\" se nezdarilo, zkousim znova.\n", szUser);
        }
    } catch (...) {
        WriteErrToLog(L"CWebClientBase::HttpDruvoLogin() - vyjimka (nedostatek pameti)!\n");
        nResult = -1;
    }
    // Only a final 0 counts as logged in. Every other result, the last attempt's included, gives
    // 0.
    if (nResult == 0) {
        WriteToLog(L"CWebClientBase::Uzivatel \"%s\" je prihlasen.\n", szUser);
        return 1;
    }
    WriteToLog(L"CWebClientBase::Prihlaseni uzivatele \"%s\" se nezdarilo.\n", szUser);
    return 0;
}

int CWebClientBase::ParseHtmlHeader(const wchar_t* pszHeader, wchar_t* pszSession) {
    const std::wstring_view header = pszHeader ? std::wstring_view(pszHeader) : std::wstring_view();
    constexpr std::wstring_view kResponse = L"X-Druvo-Response:";
    constexpr std::wstring_view kSession = L"X-Druvo-Session:";

    const std::size_t nResponse = header.find(kResponse);
    std::wstring line;
    // A line feed must follow the field name, so a field on an unterminated last line counts as
    // missing.
    if (nResponse == std::wstring_view::npos || header.find(L'\n', nResponse) == std::wstring_view::npos) {
        WriteErrToLog(L"CWebClientBase::ParseHtmlHeader() nenalezla v html hlavicce radek \"X-Druvo-Response\"!\n");
        return -1;
    }
    // The line taken starts at the field name, so the searches below run over "X-Druvo-Response:"
    // as well as its value.
    if (!LineAt(header, nResponse, true, &line)) {
        WriteErrToLog(L"CWebClientBase::ParseHtmlHeader() - radek \"X-Druvo-Response\" v html hlavicce je delsi nez %i znaku!\n",
                      kLineBufferChars - 1);
        return -1;
    }
    int nResult = 0;
    // "OK" anywhere in the line wins over "ERROR", so a line holding both gives 0.
    if (line.find(L"OK") == std::wstring::npos) {
        const std::size_t nError = line.find(L"ERROR");
        if (nError == std::wstring::npos) {
            WriteErrToLog(L"CWebClientBase::ParseHtmlHeader() nenalezla v html hlavicce v radku \"X-Druvo-Response\" bud \"OK\" nebo \"ERROR\"!\n");
            return -1;
        }
        // The number follows "ERROR" and one separator, and ends before the next blank.
        const std::size_t nNumber = nError + 6;
        const std::size_t nBlank = nNumber <= line.size() ? line.find(L' ', nNumber) : std::wstring::npos;
        if (nBlank == std::wstring::npos) {
            WriteErrToLog(L"CWebClientBase::ParseHtmlHeader() nenalezla v html hlavicce v radku \"X-Druvo-Response\" za textem \"ERROR cislo\" dalsi text!\n");
            return -1;
        }
        const std::wstring szErrCodeW = line.substr(nNumber, nBlank - nNumber);
        nResult = zf::crt::_wtoi(szErrCodeW.c_str());
        // 200 is refused as an error number, as is any value of 0 or less.
        if (nResult <= 0 || nResult == 200) {
            WriteErrToLog(L"CWebClientBase::ParseHtmlHeader() nasla v html hlavicce v radku \"X-Druvo-Response: ERROR\" nepripustny chybovy kod %i, ktery je <=0 nebo =200!\n",
                          nResult);
            return -1;
        }
    }

    // The session field is searched for in the whole header, independently of where the response
    // field was found.
    const std::size_t nSession = header.find(kSession);
    if (nSession == std::wstring_view::npos || header.find(L'\n', nSession) == std::wstring_view::npos) {
        WriteErrToLog(L"CWebClientBase::ParseHtmlHeader() nenalezla v html hlavicce radek \"X-Druvo-Session\"!\n");
        return -1;
    }
    std::size_t nValue = nSession + kSession.size();
    // Only one blank after the colon is skipped; any further blanks stay in the value.
    if (nValue < header.size() && header[nValue] == L' ') ++nValue;
    std::wstring session;
    if (!LineAt(header, nValue, true, &session)) {
        WriteErrToLog(L"CWebClientBase::ParseHtmlHeader() - radek \"X-Druvo-Session\" v html hlavicce je delsi nez %i znaku!\n",
                      kLineBufferChars - 1);
        return -1;
    }
    // LineAt refused 2,048 characters or more, so the value and its terminator fit in the
    // kLineBufferChars + 1 the caller provides.
    if (pszSession) std::wmemcpy(pszSession, session.c_str(), session.size() + 1);
    // The session is written for an OK answer and for an ERROR answer alike.
    return nResult;
}

int CWebClientBase::ParseAnyNumber(const wchar_t* pszText, int* pnNumber) {
    std::wstring szRowW;
    // A null text skips LineAt and leaves the row empty. With no line feed required, a text
    // without one is read as a single line.
    if (pszText && !LineAt(pszText, 0, false, &szRowW)) {
        // No number is read out of a line longer than its buffer: it counts as none.
        WriteErrToLog(L"CWebClientBase::ParseAnyNumber() - prvni radek textu je delsi nez %i znaku!\n", kLineBufferChars - 1);
        szRowW.clear();
    }
    if (pnNumber) *pnNumber = zf::crt::_wtoi(szRowW.c_str());
    return 0;
}

int HashPasswordSHA1(const CString& szText, wchar_t* pszDigest) {
    if (!pszDigest) return 0;
    // The text is hashed as UTF-8 bytes. The 40 hexadecimal digits are ASCII, so each one widens
    // to a single wide character.
    const std::string hex = Sha1Hex(zf::cp::EncodeUtf8(szText.view()));
    for (std::size_t i = 0; i < hex.size(); ++i) pszDigest[i] = static_cast<wchar_t>(hex[i]);
    pszDigest[hex.size()] = L'\0';
    return 1;
}

// "200 OK" may appear anywhere in the header, not only on the status line.
int HeaderHasStatusOk(const CString& szHeader) { return szHeader.Find(L"200 OK") >= 0 ? 0 : -1; }
