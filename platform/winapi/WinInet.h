// A small stand-in for the platform's Internet client API (session, connection and request handles, one
// HTTP request per request handle), built on libcurl.
//
// Opening a session, a connection or a request only allocates; HttpSendRequestW performs the whole
// exchange and keeps the final answer in memory: its status, its raw header (status line and header lines,
// each ended by CR LF, of the last answer when redirects were followed) and its body, which
// InternetQueryDataAvailable and InternetReadFile then hand out. Every failure returns null or FALSE and
// sets the thread's last system error (platform/winapi/SystemError.h) to the platform's code:
//   ERROR_INTERNET_CANNOT_CONNECT (12029)  the connection was refused, the host unreachable, or the connect
//                                          did not complete within kInetConnectTimeoutMs
//   ERROR_INTERNET_TIMEOUT (12002)         connected, but the answer stalled for kInetReceiveTimeoutMs or
//                                          took longer than kInetRequestTimeoutMs in all
//   ERROR_INTERNET_NAME_NOT_RESOLVED (12007)  the server name is unknown (or not a host name at all)
//   ERROR_INSUFFICIENT_BUFFER (122)        a query's buffer is too small; the needed size is reported and
//                                          nothing is cut
//   ERROR_HTTP_INVALID_SERVER_RESPONSE (12152)  the answer is not HTTP: no status line, or a status below 100
//                                          ("HTTP/1.1 000 ...")
//   ERROR_HTTP_REDIRECT_FAILED (12156)     more than 10 redirects, or one to a scheme other than http and https
// and a few more below for connections cut short and TLS.
//
// Where the platform's client and libcurl differ, this layer gives the platform's behaviour: no proxy is
// taken from the environment (http_proxy and the like are ignored), requests are HTTP/1.1 (an answer's
// status line keeps its reason phrase, "200 OK"), redirects are followed (at most 10, to http and https
// only), a POST sends neither "Expect: 100-continue" nor a content type unless asked to, names resolve to
// IPv4 addresses only, and INTERNET_FLAG_IGNORE_CERT_CN_INVALID checks the certificate chain but not the
// host name. A body larger than kInetMaxBodyBytes fails the request with ERROR_NOT_ENOUGH_MEMORY rather
// than exhausting memory.
//
// Handles are numbers in a process-wide table: a closed or made-up handle is never dereferenced (calls on
// it fail with ERROR_INVALID_HANDLE), and closing a handle closes the handles opened from it. The calls
// may be made from any thread; one request handle is used by one thread at a time.
#pragma once

#include "platform/winapi/CString.h"
#include "platform/winapi/SystemError.h"

#include <cstdint>

using HINTERNET = void*;
using INTERNET_PORT = unsigned short;
using DWORD_PTR = std::uintptr_t;

inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

// InternetOpenW access types (a proxy is never used, whichever is given).
inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
// InternetConnectW service.
inline constexpr DWORD INTERNET_SERVICE_HTTP = 3;
// HttpOpenRequestW flags that the layer acts on (others are accepted and ignored).
inline constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
inline constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
inline constexpr DWORD INTERNET_FLAG_IGNORE_CERT_CN_INVALID = 0x00001000;
// HttpQueryInfoW levels and modifier.
inline constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
inline constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
inline constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// Error codes of the Internet client.
inline constexpr int ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr int ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr int ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr int ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
inline constexpr int ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr int ERROR_INTERNET_INVALID_OPTION = 12009;
inline constexpr int ERROR_INTERNET_LOGIN_FAILURE = 12015;
inline constexpr int ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
inline constexpr int ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
inline constexpr int ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr int ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr int ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr int ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr int ERROR_HTTP_HEADER_NOT_FOUND = 12150;
inline constexpr int ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr int ERROR_HTTP_REDIRECT_FAILED = 12156;
inline constexpr int ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

// Time limits of every request. The callers block their thread for a request (the device-page reader
// blocks the user-interface thread with the device lists locked), so none of them may be long; they suit
// units on a local network.
inline constexpr int kInetConnectTimeoutMs = 3000;   // TCP (and TLS) connect
inline constexpr int kInetReceiveTimeoutMs = 5000;   // no byte of the answer for this long
inline constexpr int kInetRequestTimeoutMs = 20000;  // the whole exchange, redirects included
inline constexpr std::size_t kInetMaxBodyBytes = 16u * 1024 * 1024;

// A session; lpszAgent is the User-Agent text. The proxy arguments and flags are ignored.
HINTERNET InternetOpenW(LPCWSTR lpszAgent, DWORD dwAccessType, LPCWSTR lpszProxy, LPCWSTR lpszProxyBypass,
                        DWORD dwFlags);
// A connection to lpszServerName (host name or IPv4 address) on nServerPort (0: 80). Nothing is sent yet;
// user name and password are not supported (must be null or empty).
HINTERNET InternetConnectW(HINTERNET hInternet, LPCWSTR lpszServerName, INTERNET_PORT nServerPort,
                           LPCWSTR lpszUserName, LPCWSTR lpszPassword, DWORD dwService, DWORD dwFlags,
                           DWORD_PTR dwContext);
// A request: verb (null: "GET"), object (the path and query, with or without the leading '/'; characters
// that an address cannot hold are percent-encoded as UTF-8), flags as above. Version, referrer and accepted
// types are ignored.
HINTERNET HttpOpenRequestW(HINTERNET hConnect, LPCWSTR lpszVerb, LPCWSTR lpszObjectName, LPCWSTR lpszVersion,
                           LPCWSTR lpszReferrer, LPCWSTR* lplpszAcceptTypes, DWORD dwFlags, DWORD_PTR dwContext);
// Performs the request with extra header lines (CR LF separated; dwHeadersLength in characters, or
// 0xFFFFFFFF for a terminated text) and an optional body, and keeps the answer.
BOOL HttpSendRequestW(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, const void* lpOptional,
                      DWORD dwOptionalLength);
// After a send: HTTP_QUERY_RAW_HEADERS_CRLF gives the raw header as wide text with its terminator
// (*lpdwBufferLength in bytes of the caller's buffer, sizeof(wchar_t) per character; on success it becomes
// the text's byte count without the terminator, on ERROR_INSUFFICIENT_BUFFER the bytes needed with it).
// HTTP_QUERY_STATUS_CODE gives the status as decimal text, or with HTTP_QUERY_FLAG_NUMBER as a DWORD.
BOOL HttpQueryInfoW(HINTERNET hRequest, DWORD dwInfoLevel, void* lpBuffer, DWORD* lpdwBufferLength,
                    DWORD* lpdwIndex);
// Bytes of the body not read yet, at most 8,192 at a time (0 at the end of the body).
BOOL InternetQueryDataAvailable(HINTERNET hFile, DWORD* lpdwNumberOfBytesAvailable, DWORD dwFlags,
                                DWORD_PTR dwContext);
// Copies up to dwNumberOfBytesToRead bytes of the body; *lpdwNumberOfBytesRead 0 at its end.
BOOL InternetReadFile(HINTERNET hFile, void* lpBuffer, DWORD dwNumberOfBytesToRead, DWORD* lpdwNumberOfBytesRead);
// Closes the handle and every handle opened from it.
BOOL InternetCloseHandle(HINTERNET hInternet);

namespace zf::inet {
// Handles open in the process now, for tests that check that every path closes what it opened.
std::size_t OpenHandleCount();
} // namespace zf::inet
