#include "platform/posix/SerialComm.h"

#include "platform/winapi/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

// An open serial port: the descriptor and what the platform's calls set on it.
class CSerialPortObject : public CKernelObject {
public:
    explicit CSerialPortObject(int fd) : m_fd(fd) {}
    ~CSerialPortObject() override {
        // Discard what is still queued so that close() does not wait for the line to drain it, and give
        // the terminal back in its normal (shared) mode.
        ::tcflush(m_fd, TCIOFLUSH);
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
    }
    // A port is always signalled: no call here leaves I/O pending on it.
    DWORD Wait(DWORD) override { return WAIT_OBJECT_0; }

    int Fd() const { return m_fd; }

    std::mutex m_lock;
    bool m_bHaveDcb = false;
    DCB m_dcb;
    bool m_bHaveRequest = false;
    termios m_request{};
    COMMTIMEOUTS m_timeouts;
    DWORD m_eventMask = 0;

private:
    const int m_fd;
};

std::shared_ptr<CSerialPortObject> FindPort(HANDLE h) {
    auto port = zf::handles::LookupAs<CSerialPortObject>(h);
    if (!port) SetLastError(ERROR_INVALID_HANDLE);
    return port;
}

// The port of h for a call that needs the argument pArg; null (with the last error set) when the handle
// is no port or the argument is missing.
std::shared_ptr<CSerialPortObject> FindPort(HANDLE h, const void* pArg) {
    auto port = FindPort(h);
    if (port && !pArg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return port;
}

BOOL FailWithErrno() {
    SetLastError(zf::sys::ErrorFromErrno(errno));
    return FALSE;
}

std::mutex s_mapLock;
bool s_bHaveTable = false;
std::map<int, std::string> s_table;

// The port number of "COMn" or "\\.\COMn" (any case, n from 1, no leading zero), else 0.
int PortNumberOf(std::wstring_view name) {
    if (name.starts_with(L"\\\\.\\")) name.remove_prefix(4);
    if (name.size() < 4) return 0;
    for (size_t i = 0; i < 3; ++i) {
        if ((name[i] | 0x20) != L"com"[i]) return 0;
    }
    name.remove_prefix(3);
    if (name.front() == L'0' || name.size() > 6) return 0;
    int n = 0;
    for (const wchar_t c : name) {
        if (c < L'0' || c > L'9') return 0;
        n = n * 10 + (c - L'0');
    }
    return n;
}

struct BaudSpeed {
    DWORD baud;
    speed_t speed;
};
constexpr BaudSpeed kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool SpeedOf(DWORD baud, speed_t* pSpeed) {
    for (const BaudSpeed& s : kSpeeds) {
        if (s.baud == baud) {
            *pSpeed = s.speed;
            return true;
        }
    }
    return false;
}

DWORD BaudOf(speed_t speed) {
    for (const BaudSpeed& s : kSpeeds) {
        if (s.speed == speed) return s.baud;
    }
    return 0;
}

// The termios request for a control block; false for values the device cannot take.
bool TermiosFor(const DCB& dcb, termios* t) {
    speed_t speed = B0;
    if (!SpeedOf(dcb.BaudRate, &speed)) return false;
    tcflag_t size = 0;
    switch (dcb.ByteSize) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;  // 4 data bits: no Linux UART driver offers them
    }
    ::cfmakeraw(t);
    t->c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t->c_cflag |= size | CLOCAL | CREAD;
    switch (dcb.Parity) {
    case NOPARITY: break;
    case ODDPARITY: t->c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: t->c_cflag |= PARENB; break;
    case MARKPARITY: t->c_cflag |= PARENB | PARODD | CMSPAR; break;
    case SPACEPARITY: t->c_cflag |= PARENB | CMSPAR; break;
    default: return false;
    }
    // One and a half stop bits exist only with 5 data bits, two only with more (the UART's own rule).
    switch (dcb.StopBits) {
    case ONESTOPBIT: break;
    case ONE5STOPBITS:
        if (dcb.ByteSize != 5) return false;
        t->c_cflag |= CSTOPB;
        break;
    case TWOSTOPBITS:
        if (dcb.ByteSize == 5) return false;
        t->c_cflag |= CSTOPB;
        break;
    default: return false;
    }
    t->c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    if (dcb.fParity && dcb.Parity != NOPARITY) t->c_iflag |= INPCK;
    if (dcb.fOutX) t->c_iflag |= IXON;
    if (dcb.fInX) t->c_iflag |= IXOFF;
    if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) t->c_cflag |= CRTSCTS;
    if (dcb.fOutX || dcb.fInX) {
        t->c_cc[VSTART] = dcb.XonChar ? dcb.XonChar : 0x11;
        t->c_cc[VSTOP] = dcb.XoffChar ? dcb.XoffChar : 0x13;
    }
    // Reads return what has arrived at once; the platform's time-outs are kept with the port.
    t->c_cc[VMIN] = 0;
    t->c_cc[VTIME] = 0;
    ::cfsetispeed(t, speed);
    ::cfsetospeed(t, speed);
    return true;
}

// Unix98 pseudo-terminal slaves (majors 136 to 143).
bool IsPseudoTerminal(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

// tcsetattr, which fails with EINVAL when the device dropped the parity or data size asked for. A
// pseudo-terminal always drops them (it has no line to frame bytes on) and is still set as far as it
// goes; a real port that drops them cannot frame bytes as asked, which is a failure.
bool ApplyTermios(int fd, const termios& t) {
    if (::tcsetattr(fd, TCSANOW, &t) == 0) return true;
    return errno == EINVAL && IsPseudoTerminal(fd);
}

// Raises or drops a modem line; devices without modem lines (pseudo-terminals) refuse, which is harmless.
void SetModemLine(int fd, int line, bool bUp) { ::ioctl(fd, bUp ? TIOCMBIS : TIOCMBIC, &line); }

} // namespace

HANDLE CreateFileW(const wchar_t* lpFileName, DWORD dwDesiredAccess, DWORD, void*, DWORD dwCreationDisposition, DWORD,
                   HANDLE) {
    if (!lpFileName || dwCreationDisposition != OPEN_EXISTING || (dwDesiredAccess & (GENERIC_READ | GENERIC_WRITE)) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string device = zf::serial::DeviceForPortName(lpFileName);
    if (device.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Opened without waiting for a carrier; CLOCAL below makes later calls independent of it too.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        SetLastError(err == EBUSY || err == EACCES || err == EPERM ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {  // no terminal (or a serial device without hardware)
        ::close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    ::ioctl(fd, TIOCEXCL);
    t.c_cflag |= CLOCAL;
    ::tcsetattr(fd, TCSANOW, &t);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    HANDLE h = nullptr;
    try {
        h = zf::handles::Open(std::make_shared<CSerialPortObject>(fd));
    } catch (const std::bad_alloc&) {
        ::close(fd);
    }
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

BOOL SetupComm(HANDLE hFile, DWORD, DWORD) { return FindPort(hFile) ? TRUE : FALSE; }

BOOL GetCommState(HANDLE hFile, DCB* lpDCB) {
    const auto port = FindPort(hFile, lpDCB);
    if (!port) return FALSE;
    termios t{};
    if (::tcgetattr(port->Fd(), &t) != 0) return FailWithErrno();
    std::lock_guard<std::mutex> g(port->m_lock);
    DCB dcb;
    if (port->m_bHaveDcb) {
        dcb = port->m_dcb;
    } else {
        dcb.XonChar = 0x11;
        dcb.XoffChar = 0x13;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
    }
    dcb.DCBlength = sizeof(DCB);
    dcb.fBinary = 1;
    dcb.BaudRate = BaudOf(::cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
    }
    if (!(t.c_cflag & PARENB)) dcb.Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR) dcb.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else dcb.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    dcb.StopBits = !(t.c_cflag & CSTOPB) ? ONESTOPBIT : (dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS);
    dcb.fParity = (t.c_iflag & INPCK) ? 1 : 0;
    dcb.fOutX = (t.c_iflag & IXON) ? 1 : 0;
    dcb.fInX = (t.c_iflag & IXOFF) ? 1 : 0;
    dcb.fOutxCtsFlow = (t.c_cflag & CRTSCTS) ? 1 : 0;
    *lpDCB = dcb;
    return TRUE;
}

BOOL SetCommState(HANDLE hFile, DCB* lpDCB) {
    const auto port = FindPort(hFile, lpDCB);
    if (!port) return FALSE;
    std::lock_guard<std::mutex> g(port->m_lock);
    termios t{};
    if (::tcgetattr(port->Fd(), &t) != 0) return FailWithErrno();
    if (!TermiosFor(*lpDCB, &t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ApplyTermios(port->Fd(), t)) return FailWithErrno();
    if (lpDCB->fDtrControl != DTR_CONTROL_HANDSHAKE) SetModemLine(port->Fd(), TIOCM_DTR, lpDCB->fDtrControl == DTR_CONTROL_ENABLE);
    if (lpDCB->fRtsControl == RTS_CONTROL_DISABLE || lpDCB->fRtsControl == RTS_CONTROL_ENABLE) {
        SetModemLine(port->Fd(), TIOCM_RTS, lpDCB->fRtsControl == RTS_CONTROL_ENABLE);
    }
    port->m_request = t;
    port->m_bHaveRequest = true;
    port->m_dcb = *lpDCB;
    port->m_bHaveDcb = true;
    return TRUE;
}

BOOL PurgeComm(HANDLE hFile, DWORD dwFlags) {
    const auto port = FindPort(hFile);
    if (!port) return FALSE;
    const bool out = (dwFlags & (PURGE_TXABORT | PURGE_TXCLEAR)) != 0;
    const bool in = (dwFlags & (PURGE_RXABORT | PURGE_RXCLEAR)) != 0;
    if (!out && !in) return TRUE;
    if (::tcflush(port->Fd(), out && in ? TCIOFLUSH : (out ? TCOFLUSH : TCIFLUSH)) != 0) return FailWithErrno();
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE hFile, COMMTIMEOUTS* lpCommTimeouts) {
    const auto port = FindPort(hFile, lpCommTimeouts);
    if (!port) return FALSE;
    termios t{};
    if (::tcgetattr(port->Fd(), &t) != 0) return FailWithErrno();
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (!ApplyTermios(port->Fd(), t)) return FailWithErrno();
    std::lock_guard<std::mutex> g(port->m_lock);
    port->m_timeouts = *lpCommTimeouts;
    return TRUE;
}

BOOL GetCommTimeouts(HANDLE hFile, COMMTIMEOUTS* lpCommTimeouts) {
    const auto port = FindPort(hFile, lpCommTimeouts);
    if (!port) return FALSE;
    std::lock_guard<std::mutex> g(port->m_lock);
    *lpCommTimeouts = port->m_timeouts;
    return TRUE;
}

BOOL SetCommMask(HANDLE hFile, DWORD dwEvtMask) {
    const auto port = FindPort(hFile);
    if (!port) return FALSE;
    std::lock_guard<std::mutex> g(port->m_lock);
    port->m_eventMask = dwEvtMask;
    return TRUE;
}

BOOL GetCommTermiosRequest(HANDLE hFile, termios* pRequest) {
    const auto port = FindPort(hFile, pRequest);
    if (!port) return FALSE;
    std::lock_guard<std::mutex> g(port->m_lock);
    if (!port->m_bHaveRequest) return FALSE;
    *pRequest = port->m_request;
    return TRUE;
}

namespace zf::serial {

std::string DeviceForPortName(const wchar_t* pszName) {
    if (!pszName) return {};
    const int n = PortNumberOf(pszName);
    if (n <= 0) return {};
    std::lock_guard<std::mutex> g(s_mapLock);
    if (s_bHaveTable) {
        const auto it = s_table.find(n);
        return it == s_table.end() ? std::string() : it->second;
    }
    return "/dev/ttyS" + std::to_string(n - 1);
}

void SetComPortDevices(std::map<int, std::string> table) {
    std::lock_guard<std::mutex> g(s_mapLock);
    s_bHaveTable = !table.empty();
    s_table = std::move(table);
}

} // namespace zf::serial
