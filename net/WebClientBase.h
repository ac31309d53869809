// The HTTP client for the product family's devices: one GET or POST to a device by its address (plain
// HTTP on port 80, or HTTPS on 443), the answer's status and raw header checked, the whole body read and
// handed back as raw bytes and as wide text; the login to the devices' web service and two parsers of what
// that service answers; and the readers of the units' web pages "index.html" and "aindex.html".
//
// Every operation is static and keeps nothing between calls: each request opens its session, connection
// and request handles (platform/winapi/WinInet.h) and closes all three before it returns, on every path.
// Results: 0 for success, otherwise negative:
//   minus the system error of a failed Internet call (-12029: no connection could be made, -12002: the
//   device stopped answering, -12007: unknown name; see WinInet.h for the time limits),
//   minus the HTTP status when it is not 200 (-1 for status 0),
//   -1 when memory cannot be had or sending was interrupted by an exception,
//   -13 when the raw header does not hold "200 OK" or the body cannot be read.
// Every failure is logged as an error line. Nothing is thrown. Buffers handed to the caller are C heap
// blocks that the caller releases with free().
#pragma once

#include "platform/winapi/CString.h"
#include "platform/winapi/WinInet.h"

class CWebClientBase {
public:
    // The raw header buffer: 8,192 bytes on the platform, that is 4,096 UTF-16 units; a header that does
    // not fit is a failure of the query (error 122), never cut.
    static constexpr int kHeaderBufferBytes = 8192;
    static constexpr int kHeaderBufferChars = kHeaderBufferBytes / 2;
    // Texts of the login and the header parsers: lines of this many characters or more are refused.
    static constexpr int kLineBufferChars = 2048;
    // The User-Agent text.
    static constexpr const wchar_t* kAppName = L"ZevlinFinder";
    // The maximum-handle value of the login request (nothing changes it).
    static constexpr unsigned long kMaxHandle = 0;

    // Starts the socket library (the result is not looked at); the destructor ends that start-up.
    CWebClientBase();
    virtual ~CWebClientBase();
    CWebClientBase(const CWebClientBase&) = delete;
    CWebClientBase& operator=(const CWebClientBase&) = delete;

    // A session and a connection to szServer (port 443 when bSecure, else 80). Both outputs are required
    // and written only on success (0).
    static int InetOpenHttp(const CString& szServer, int bSecure, HINTERNET* phInetSession, HINTERNET* phHttpSession);
    // Sends a GET (or a POST without body when bPost) of szUrl and checks the answer: status 200 gives 0 with
    // the raw header (malloc'd, kHeaderBufferChars wide characters) and the open request handed out; both
    // outputs are required and written only on success. On failure the request is closed again.
    static int InetSendHttpRequest(HINTERNET hHttpSession, const CString& szServer, int bSecure, const CString& szUrl,
                                   int bPost, wchar_t** ppszHeader, HINTERNET* phOpenRequest);
    // The same as a POST of nDataLen bytes of pData.
    static int InetSendHttpRequestWrite(HINTERNET hHttpSession, const CString& szServer, int bSecure,
                                        const CString& szUrl, const void* pData, int nDataLen, wchar_t** ppszHeader,
                                        HINTERNET* phOpenRequest);
    // Reads the whole body of a sent request: its bytes with a terminating zero (*ppszDataA), its wide form
    // as UTF-8 (*ppszDataW), its byte count (*pnDataLen); each output may be null. 1 success, 0 failure
    // (nothing handed out then).
    static int InetReadHtmlFile(HINTERNET hOpenRequest, wchar_t** ppszDataW, char** ppszDataA, int* pnDataLen);
    // GET szUrl from szServer and read its body into the outputs (cleared first: null, null, 0). nTries: the
    // passes allowed for a login retry; the devices' answers never ask for a login, so exactly one pass is
    // made whatever the count (0 and below included), and the result is always that pass's.
    static int InetSendRequestAndReadData(const CString& szServer, int bSecure, const CString& szUrl,
                                          wchar_t** ppszDataW, char** ppszDataA, int* pnDataLen, int nTries);
    // POST nDataLen bytes of pData to szUrl; *pnWritten (set to 0 first) receives the number the device
    // reports on the first line of its answer.
    static int InetSendRequestAndWriteData(const CString& szServer, int bSecure, const CString& szUrl,
                                           const void* pData, int nDataLen, int* pnWritten);
    // Logs szUser in to the devices' web service (up to 3 attempts): posts
    // "connect.php?cmd=login&maxhandle=0&session=<session>" with "login=<user>\npassword=<digest>\n", the
    // digest being HashPasswordSHA1 of the password's digest followed by the session text (a password of 40
    // characters is taken as its own digest). 1 when logged in, else 0.
    static int HttpDruvoLogin(const CString& szServer, int bSecure, const CString& szUser, const CString& szPasswd,
                              const wchar_t* pszSession);
    // The devices' web-service fields of a raw header: "X-Druvo-Response:" holding "OK" gives 0, holding
    // "ERROR <n> ..." gives n (n > 0 and not 200); "X-Druvo-Session:" must be there too, and its value goes
    // to pszSession (kLineBufferChars + 1 wide characters, may be null). -1 for anything else, a line of
    // kLineBufferChars characters or more included.
    static int ParseHtmlHeader(const wchar_t* pszHeader, wchar_t* pszSession);
    // The decimal number (blanks, sign, digits; 0 when there are none) at the start of the text's first
    // line into *pnNumber (may be null); always 0. A missing text reads as 0; so does a first line of
    // kLineBufferChars characters or more, which is logged as an error.
    static int ParseAnyNumber(const wchar_t* pszText, int* pnNumber);

    // ---- The units' web pages (plain HTTP, port 80, the server being szIp). Every given output is written
    // on every call; outputs may be null. ----

    // "index.html": type from the page title (-1 when it names none), device name from the input
    // "v01DeviceName" ("?" when the page could not be read, "??" when it lacks title or name),
    // *pbIsHalvoria 1 for a second-generation gateway, the page text ("" on failure), *pbCantConnect 1 when
    // no connection could be made. 1 when the device name was read.
    static int GetIndexHtmlFromZevlinConvAndParse(const CString& szIp, int* pnType, CString* pszDeviceName,
                                                  int* pbIsHalvoria, CString* pszPageText, int* pbCantConnect);
    // "aindex.html": type (from the title, else from the device name), device name ("???" unread, "??"
    // without title or name), the two listen check boxes ("checked" or not), the two listen ports (-1 unread),
    // *pbBothListening (type above 0 and both checks on), *pbCantConnect. Reading stops at the first item
    // missing and keeps what came before it. 1 when everything down to listen port 1 was read.
    static int GetAIndexHtmlFromZevlinConvAndParseExt(const CString& szIp, int* pnType, CString* pszDeviceName,
                                                      int* pbListenCheck0, int* pbListenCheck1, int* pnListenPort0,
                                                      int* pnListenPort1, int* pbBothListening, int* pbCantConnect);
};

// The digest of the login: SHA-1 of the text's UTF-8 bytes as 40 lower-case hexadecimal digits, written
// with its terminator into pszDigest (room for kLineBufferChars + 1 wide characters). 1, or 0 for a null
// buffer.
int HashPasswordSHA1(const CString& szText, wchar_t* pszDigest);

// 0 when the raw header holds "200 OK", else -1.
int HeaderHasStatusOk(const CString& szHeader);
