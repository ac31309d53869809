#include "platform/winapi/WinInet.h"

#include "platform/winapi/CodePage.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr DWORD kAvailableChunk = 8192;
constexpr long kMaxRedirects = 10;

enum class Kind { Session, Connection, Request };

struct InetObject {
    Kind kind;
    std::uintptr_t parent = 0;
    std::string agent;       // session
    std::string server;      // connection
    INTERNET_PORT port = 0;  // connection
    // Request: what to send and, after a send, the kept answer.
    std::string verb;
    std::string target;      // "/path?query", percent-encoded
    DWORD flags = 0;
    bool sent = false;
    long status = 0;
    std::string rawHeader;   // of the last answer, each line ended by CR LF
    std::string body;
    std::size_t readPos = 0;
};

// The table of open handles. Handle numbers are never reused, so a stale handle finds nothing.
class HandleTable {
public:
    HINTERNET Add(std::shared_ptr<InetObject> obj) {
        std::lock_guard<std::mutex> g(m_lock);
        const std::uintptr_t id = ++m_lastId;
        m_objects[id] = std::move(obj);
        return reinterpret_cast<HINTERNET>(id);
    }
    // The object of a handle of the given kind; sets the error and gives null otherwise.
    std::shared_ptr<InetObject> Find(HINTERNET h, Kind kind) {
        std::lock_guard<std::mutex> g(m_lock);
        const auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(h));
        if (it == m_objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (it->second->kind != kind) {
            SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
            return nullptr;
        }
        return it->second;
    }
    // Removes the handle and, with it, every handle opened from it.
    bool Close(HINTERNET h) {
        std::lock_guard<std::mutex> g(m_lock);
        const std::uintptr_t id = reinterpret_cast<std::uintptr_t>(h);
        if (!m_objects.count(id)) return false;
        std::vector<std::uintptr_t> doomed{id};
        for (std::size_t i = 0; i < doomed.size(); ++i)
            for (const auto& [childId, obj] : m_objects)
                if (obj->parent == doomed[i]) doomed.push_back(childId);
        for (std::uintptr_t d : doomed) m_objects.erase(d);
        return true;
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_objects.size();
    }

private:
    std::mutex m_lock;
    std::uintptr_t m_lastId = 0x1000;
    std::map<std::uintptr_t, std::shared_ptr<InetObject>> m_objects;
};

HandleTable& Handles() {
    static HandleTable* table = new HandleTable;  // never destroyed: usable by late static destructors
    return *table;
}

bool InitCurl() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

std::string Narrow(LPCWSTR text) { return text ? zf::cp::EncodeUtf8(text) : std::string(); }

// A host name or an IPv4 address: letters, digits, '-', '.' and '_' only, so the name cannot change the
// meaning of the address built from it.
bool IsHostName(const std::string& name) {
    if (name.empty() || name.size() > 253) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_';
    });
}

// The object part as it goes on the request line: a leading '/', and every byte that an address cannot
// hold (controls, blanks, non-ASCII, quotes, angle brackets, ...) percent-encoded. Reserved characters
// ("/?&=%#..." ) stay, so a ready query keeps its meaning.
std::string RequestTarget(const std::string& object) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = object.empty() || object[0] != '/' ? "/" : "";
    for (unsigned char c : object) {
        const bool plain = c > 0x20 && c < 0x7F && !std::strchr("\"<>\\^`{|}", c);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

struct Exchange {
    InetObject* request;
    bool overLimit = false;
    bool noMemory = false;  // a callback could not take what came
};

// libcurl calls the two functions below from its own C code, through which no exception may pass: one
// that cannot take what came (memory ran out) ends the transfer as a failure instead.
template <class Take>
size_t TakeOrAbort(Exchange* ex, size_t n, Take take) noexcept {
    try {
        return take();
    } catch (...) {
        ex->noMemory = true;
        return n == 0 ? 1 : 0;  // anything but n aborts the transfer
    }
}

// Header lines of every answer arrive here; a status line starts the header of a new answer, so what stays
// is the last one (after redirects and interim 1xx answers).
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    return TakeOrAbort(ex, size * count, [&] {
        std::string line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) ex->request->rawHeader.clear();
        if (!line.empty()) ex->request->rawHeader += line + "\r\n";
        return size * count;
    });
}

size_t OnBodyBytes(char* data, size_t size, size_t count, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    const size_t n = size * count;
    return TakeOrAbort(ex, n, [&]() -> size_t {
        if (ex->request->body.size() + n > kInetMaxBodyBytes) {
            ex->overLimit = true;
            return 0;  // aborts the transfer
        }
        ex->request->body.append(data, n);
        return n;
    });
}

// The platform's error code for a failed transfer.
int ErrorOfTransfer(CURLcode rc, CURL* curl, const Exchange& ex) {
    switch (rc) {
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: {
        // A connect that never completed is a failed connect; a stalled answer is a time-out.
        curl_off_t connected = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
        return connected == 0 ? ERROR_INTERNET_CANNOT_CONNECT : ERROR_INTERNET_TIMEOUT;
    }
    case CURLE_COULDNT_RESOLVE_HOST:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL: {
        // Our own addresses are always http or https: this is a redirect to another scheme, or an answer
        // that is no HTTP (no status line, or a status below 100).
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return status >= 300 && status < 400 ? ERROR_HTTP_REDIRECT_FAILED : ERROR_HTTP_INVALID_SERVER_RESPONSE;
    }
    case CURLE_TOO_MANY_REDIRECTS:
        return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_BAD_CONTENT_ENCODING:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_RECV_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_PEER_FAILED_VERIFICATION:
        return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_USE_SSL_FAILED:
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_WRITE_ERROR:
        return ex.overLimit || ex.noMemory ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INTERNET_INTERNAL_ERROR;
    case CURLE_OUT_OF_MEMORY:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// One more header line; std::bad_alloc when libcurl has no memory for it (the list stays as it was).
void AppendHeaderLine(HeaderList& list, const char* line) {
    curl_slist* grown = curl_slist_append(list.get(), line);
    if (!grown) throw std::bad_alloc();
    (void)list.release();
    list.reset(grown);
}

// Extra header lines of the caller, one per CR LF (or LF) separated line.
void AddHeaderLines(HeaderList& list, const std::string& headers) {
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find('\n', start);
        if (end == std::string::npos) end = headers.size();
        std::string line = headers.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) AppendHeaderLine(list, line.c_str());
        start = end + 1;
    }
}

bool HasHeader(const std::string& headers, const char* name) {
    std::string lower = headers;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.rfind(name, 0) == 0 || lower.find(std::string("\n") + name) != std::string::npos;
}

// One exchange with libcurl; 0 or the platform's error code. The answer goes into the request.
int Perform(const InetObject& session, const InetObject& connection, InetObject& request, const std::string& headers,
            const void* body, DWORD bodyLength) {
    // Both go on every way out, an exception's too.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    HeaderList headerList(nullptr, &curl_slist_free_all);
    CURL* curl = handle.get();
    if (!curl) return ERROR_NOT_ENOUGH_MEMORY;
    const bool secure = (request.flags & INTERNET_FLAG_SECURE) != 0;
    const std::string url = std::string(secure ? "https://" : "http://") + connection.server + ":" +
                            std::to_string(connection.port) + request.target;
    Exchange ex{&request};
    request.rawHeader.clear();
    request.body.clear();
    request.readPos = 0;
    request.status = 0;
    request.sent = false;

    // A POST goes out at once (no waiting for "100 Continue") and with no content type of libcurl's choice.
    AppendHeaderLine(headerList, "Expect:");
    if (!HasHeader(headers, "content-type:")) AppendHeaderLine(headerList, "Content-Type:");
    AddHeaderLines(headerList, headers);

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");   // never a proxy from the environment
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kInetConnectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kInetReceiveTimeoutMs / 1000));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(kInetRequestTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, session.agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &ex);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBodyBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ex);
    if (secure) {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, (request.flags & INTERNET_FLAG_IGNORE_CERT_CN_INVALID) ? 0L : 2L);
    }
    if (request.verb == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? bodyLength : 0));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body ? static_cast<const char*>(body) : "");
    } else if (request.verb != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
        if (body && bodyLength > 0) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body);
        }
    }

    const CURLcode rc = curl_easy_perform(curl);
    int error = 0;
    if (rc != CURLE_OK) {
        error = ErrorOfTransfer(rc, curl, ex);
        request.rawHeader.clear();
        request.body.clear();
    } else {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &request.status);
        request.sent = true;
    }
    return error;
}

BOOL Fail(int error) {
    SetLastError(static_cast<DWORD>(error));
    return FALSE;
}

// What the functions of this API give back when memory ran out: its failure result, with the platform's
// ERROR_NOT_ENOUGH_MEMORY, and nothing half made (no handle stays open for it).
template <class Result, class Fn>
Result OrNoMemory(Result failed, Fn fn) {
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return failed;
    }
}

// Copies a wide text with its terminator into a query buffer, or reports the size needed.
BOOL CopyQueryText(const std::wstring& text, void* buffer, DWORD* pLength) {
    const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    if (!buffer || *pLength < needed) {
        *pLength = needed;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), needed);
    *pLength = needed - static_cast<DWORD>(sizeof(wchar_t));
    return TRUE;
}

} // namespace

HINTERNET InternetOpenW(LPCWSTR lpszAgent, DWORD, LPCWSTR, LPCWSTR, DWORD) {
    if (!InitCurl()) return SetLastError(ERROR_INTERNET_INTERNAL_ERROR), nullptr;
    return OrNoMemory<HINTERNET>(nullptr, [&] {
        auto obj = std::make_shared<InetObject>();
        obj->kind = Kind::Session;
        obj->agent = Narrow(lpszAgent);
        return Handles().Add(std::move(obj));
    });
}

HINTERNET InternetConnectW(HINTERNET hInternet, LPCWSTR lpszServerName, INTERNET_PORT nServerPort,
                           LPCWSTR lpszUserName, LPCWSTR lpszPassword, DWORD dwService, DWORD, DWORD_PTR) {
    if (!Handles().Find(hInternet, Kind::Session)) return nullptr;
    if (dwService != INTERNET_SERVICE_HTTP || (lpszUserName && *lpszUserName) || (lpszPassword && *lpszPassword))
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    return OrNoMemory<HINTERNET>(nullptr, [&] {
        auto obj = std::make_shared<InetObject>();
        obj->kind = Kind::Connection;
        obj->parent = reinterpret_cast<std::uintptr_t>(hInternet);
        obj->server = Narrow(lpszServerName);
        obj->port = nServerPort ? nServerPort : INTERNET_DEFAULT_HTTP_PORT;
        return Handles().Add(std::move(obj));
    });
}

HINTERNET HttpOpenRequestW(HINTERNET hConnect, LPCWSTR lpszVerb, LPCWSTR lpszObjectName, LPCWSTR, LPCWSTR,
                           LPCWSTR*, DWORD dwFlags, DWORD_PTR) {
    if (!Handles().Find(hConnect, Kind::Connection)) return nullptr;
    return OrNoMemory<HINTERNET>(nullptr, [&] {
        auto obj = std::make_shared<InetObject>();
        obj->kind = Kind::Request;
        obj->parent = reinterpret_cast<std::uintptr_t>(hConnect);
        obj->verb = lpszVerb && *lpszVerb ? Narrow(lpszVerb) : "GET";
        obj->target = RequestTarget(Narrow(lpszObjectName));
        obj->flags = dwFlags;
        return Handles().Add(std::move(obj));
    });
}

BOOL HttpSendRequestW(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, const void* lpOptional,
                      DWORD dwOptionalLength) {
    const std::shared_ptr<InetObject> request = Handles().Find(hRequest, Kind::Request);
    if (!request) return FALSE;
    const std::shared_ptr<InetObject> connection = Handles().Find(reinterpret_cast<HINTERNET>(request->parent), Kind::Connection);
    const std::shared_ptr<InetObject> session =
        connection ? Handles().Find(reinterpret_cast<HINTERNET>(connection->parent), Kind::Session) : nullptr;
    if (!session) return FALSE;
    if (!IsHostName(connection->server)) return Fail(ERROR_INTERNET_NAME_NOT_RESOLVED);
    const int error = OrNoMemory<int>(ERROR_NOT_ENOUGH_MEMORY, [&] {
        std::string headers;
        if (lpszHeaders) {
            const std::wstring_view w = dwHeadersLength == 0xFFFFFFFFu ? std::wstring_view(lpszHeaders)
                                                                      : std::wstring_view(lpszHeaders, dwHeadersLength);
            headers = zf::cp::EncodeUtf8(w);
        }
        if (headers.find('\0') != std::string::npos) return static_cast<int>(ERROR_INVALID_PARAMETER);
        return Perform(*session, *connection, *request, headers, lpOptional, dwOptionalLength);
    });
    if (error == ERROR_NOT_ENOUGH_MEMORY) {
        // No answer was taken whole (clearing frees, it does not allocate).
        request->rawHeader.clear();
        request->body.clear();
        request->sent = false;
    }
    return error ? Fail(error) : TRUE;
}

BOOL HttpQueryInfoW(HINTERNET hRequest, DWORD dwInfoLevel, void* lpBuffer, DWORD* lpdwBufferLength, DWORD* lpdwIndex) {
    const std::shared_ptr<InetObject> request = Handles().Find(hRequest, Kind::Request);
    if (!request) return FALSE;
    if (!lpdwBufferLength) return Fail(ERROR_INVALID_PARAMETER);
    if (!request->sent) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (lpdwIndex && *lpdwIndex != 0) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    const DWORD level = dwInfoLevel & ~HTTP_QUERY_FLAG_NUMBER;
    if (level == HTTP_QUERY_RAW_HEADERS_CRLF) {
        if (dwInfoLevel & HTTP_QUERY_FLAG_NUMBER) return Fail(ERROR_INVALID_PARAMETER);
        return OrNoMemory<BOOL>(FALSE, [&] { return CopyQueryText(zf::cp::DecodeAnsi(request->rawHeader), lpBuffer, lpdwBufferLength); });
    }
    if (level == HTTP_QUERY_STATUS_CODE) {
        if (!(dwInfoLevel & HTTP_QUERY_FLAG_NUMBER))
            return OrNoMemory<BOOL>(FALSE, [&] { return CopyQueryText(std::to_wstring(request->status), lpBuffer, lpdwBufferLength); });
        if (!lpBuffer || *lpdwBufferLength < sizeof(DWORD)) {
            *lpdwBufferLength = sizeof(DWORD);
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        const DWORD status = static_cast<DWORD>(request->status);
        std::memcpy(lpBuffer, &status, sizeof status);
        *lpdwBufferLength = sizeof(DWORD);
        return TRUE;
    }
    return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
}

BOOL InternetQueryDataAvailable(HINTERNET hFile, DWORD* lpdwNumberOfBytesAvailable, DWORD, DWORD_PTR) {
    const std::shared_ptr<InetObject> request = Handles().Find(hFile, Kind::Request);
    if (!request) return FALSE;
    if (!lpdwNumberOfBytesAvailable) return Fail(ERROR_INVALID_PARAMETER);
    if (!request->sent) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    *lpdwNumberOfBytesAvailable = static_cast<DWORD>(std::min<std::size_t>(request->body.size() - request->readPos, kAvailableChunk));
    return TRUE;
}

BOOL InternetReadFile(HINTERNET hFile, void* lpBuffer, DWORD dwNumberOfBytesToRead, DWORD* lpdwNumberOfBytesRead) {
    const std::shared_ptr<InetObject> request = Handles().Find(hFile, Kind::Request);
    if (!request) return FALSE;
    if (!lpdwNumberOfBytesRead || (!lpBuffer && dwNumberOfBytesToRead > 0)) return Fail(ERROR_INVALID_PARAMETER);
    if (!request->sent) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    const std::size_t n = std::min<std::size_t>(request->body.size() - request->readPos, dwNumberOfBytesToRead);
    if (n > 0) std::memcpy(lpBuffer, request->body.data() + request->readPos, n);
    request->readPos += n;
    *lpdwNumberOfBytesRead = static_cast<DWORD>(n);
    return TRUE;
}

BOOL InternetCloseHandle(HINTERNET hInternet) {
    if (!Handles().Close(hInternet)) return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

namespace zf::inet {
std::size_t OpenHandleCount() { return Handles().Count(); }
} // namespace zf::inet
