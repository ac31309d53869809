/*
 * Speaks just enough of the X protocol over an abstract Unix socket for a client to connect, find
 * the DPMS extension, read and set the power level and synchronise. Start binds the socket, makes
 * the stop pipe and launches a thread running Serve, which accepts one client at a time and hands
 * it to ServeClient. The destructor writes to the stop pipe so that Serve's poll returns, then
 * joins the thread and closes the descriptors. ServeClient answers the setup handshake, then reads
 * requests and replies by opcode while holding m_lock, the same lock that Get and Set take from
 * the test's thread.
 */
#include "FakeDpmsDisplay.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace zf::test {

namespace {

// This is the major opcode that QueryExtension reports for DPMS; requests carrying it are then
// dispatched by their minor opcode.
constexpr uint8_t kDpmsOpcode = 200;
// kRoot is the root window of the only screen; kVisual is both the root visual and the single
// visual listed under depth 24.
constexpr uint32_t kRoot = 0x100, kVisual = 0x21;

// Loops because read may return fewer bytes than asked for; end of stream or an error gives false
// and leaves the buffer partly filled.
bool ReadAll(int fd, void* buffer, size_t n) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (n > 0) {
        const ssize_t r = read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Gives up silently at the first failed or zero write, so the caller cannot tell a short send.
void WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0) return;
        done += static_cast<size_t>(w);
    }
}

// Little-endian building of protocol messages.
struct Out {
    std::vector<uint8_t> b;
    void U8(unsigned v) { b.push_back(static_cast<uint8_t>(v)); }
    // Writes the low byte first: 0x1234 becomes 34 12.
    void U16(unsigned v) { U8(v & 0xFF), U8(v >> 8); }
    void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    // Appends zero bytes until the size is a multiple of `to`: a size of 27 with Pad(4) becomes
    // 28, and a size of 28 stays.
    void Pad(size_t to) {
        while (b.size() % to) U8(0);
    }
};

// Builds the data first so that its length, in 4-byte words, can go into the header ahead of it.
// Every block after the padded vendor string is a multiple of 4 bytes, so the division at the end
// is exact.
std::vector<uint8_t> SetupReply() {
    const std::string_view vendor = "ZevlinFinder test display";
    Out d;  // the data after the 8-byte header
    d.U32(1), d.U32(0x200000), d.U32(0x1FFFFF), d.U32(0);
    d.U16(static_cast<unsigned>(vendor.size())), d.U16(0xFFFF);
    d.U8(1), d.U8(2);                      // one screen, two pixmap formats
    d.U8(0), d.U8(0), d.U8(32), d.U8(32);  // LSB first, scanline unit and pad
    d.U8(8), d.U8(255), d.U32(0);          // keycodes
    for (char c : vendor) d.U8(static_cast<uint8_t>(c));
    d.Pad(4);
    for (unsigned depth : {1u, 24u}) d.U8(depth), d.U8(depth == 1 ? 1 : 32), d.U8(32), d.U8(0), d.U32(0);
    d.U32(kRoot), d.U32(0x22), d.U32(0xFFFFFF), d.U32(0), d.U32(0);  // root, colormap, white, black, masks
    d.U16(1024), d.U16(768), d.U16(270), d.U16(203), d.U16(1), d.U16(1);
    d.U32(kVisual), d.U8(0), d.U8(0), d.U8(24), d.U8(1);  // one depth
    d.U8(24), d.U8(0), d.U16(1), d.U32(0);                 // depth 24 with one visual
    d.U32(kVisual), d.U8(4), d.U8(8), d.U16(256), d.U32(0xFF0000), d.U32(0xFF00), d.U32(0xFF), d.U32(0);
    Out r;
    r.U8(1), r.U8(0), r.U16(11), r.U16(0), r.U16(static_cast<unsigned>(d.b.size() / 4));
    r.b.insert(r.b.end(), d.b.begin(), d.b.end());
    return r.b;
}

// A 32-byte reply with the given first data byte and body (the bytes from offset 8).
std::vector<uint8_t> Reply(uint16_t sequence, uint8_t data, std::vector<uint8_t> body = {}) {
    // The reply length field is 0, so the result is always exactly 32 bytes; resize cuts any body
    // longer than 24 bytes.
    Out r;
    r.U8(1), r.U8(data), r.U16(sequence), r.U32(0);
    r.b.insert(r.b.end(), body.begin(), body.end());
    r.Pad(32);
    r.b.resize(32);
    return r.b;
}

std::vector<uint8_t> Error(uint16_t sequence, uint8_t code, uint8_t major, uint8_t minor) {
    Out r;
    // Error layout: type 0, error code, sequence number, a bad value of 0, the minor opcode, then
    // the major opcode.
    r.U8(0), r.U8(code), r.U16(sequence), r.U32(0), r.U16(minor), r.U8(major);
    r.Pad(32);
    return r.b;
}

} // namespace

// The byte on the stop pipe wakes Serve's poll, so the join can finish.
FakeDpmsDisplay::~FakeDpmsDisplay() {
    if (m_stop[1] >= 0) {
        const char c = 0;
        (void)!write(m_stop[1], &c, 1);
    }
    if (m_thread.joinable()) m_thread.join();
    for (int fd : {m_listen, m_stop[0], m_stop[1]}) {
        if (fd >= 0) close(fd);
    }
}

bool FakeDpmsDisplay::Start(int number, bool capable) {
    m_number = number;
    m_capable = capable;
    m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // sun_path[0] stays zero from the value-initialisation, which makes the name abstract in the
    // calling thread's network namespace. The length counts that byte plus the path, with no
    // terminating NUL.
    std::memcpy(address.sun_path + 1, path.data(), path.size());  // abstract: nothing on disk
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listen, 4) != 0 ||
        pipe2(m_stop, O_CLOEXEC) != 0) {
        return false;
    }
    // The thread starts only after the socket, the bind, the listen and the pipe have all
    // succeeded.
    m_thread = std::thread([this] { Serve(); });
    return true;
}

FakeDpmsDisplay::State FakeDpmsDisplay::Get() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_state;
}

void FakeDpmsDisplay::Set(const State& state) {
    std::lock_guard<std::mutex> g(m_lock);
    m_state = state;
}

void FakeDpmsDisplay::Serve() {
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        // Any event on the stop pipe ends the loop, even while a connection is waiting.
        if (poll(fds, 2, -1) < 0 || fds[1].revents) return;
        const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ServeClient(client);
        close(client);
    }
}

void FakeDpmsDisplay::ServeClient(int fd) {
    uint8_t setup[12];
    // Only the little-endian byte-order marker is accepted. The name length and the data length
    // sit at offsets 6 and 8 of the 12-byte prefix.
    if (!ReadAll(fd, setup, sizeof setup) || setup[0] != 'l') return;
    const size_t nameLength = setup[6] | (setup[7] << 8), dataLength = setup[8] | (setup[9] << 8);
    // Each part is rounded up to 4 bytes: a name of 18 bytes takes 20.
    std::vector<uint8_t> auth(((nameLength + 3) & ~3u) + ((dataLength + 3) & ~3u));
    if (!auth.empty() && !ReadAll(fd, auth.data(), auth.size())) return;
    WriteAll(fd, SetupReply());

    uint16_t sequence = 0;
    for (;;) {
        uint8_t head[4];
        if (!ReadAll(fd, head, sizeof head)) return;
        // Every request advances the sequence number, including those that get no answer, so each
        // reply carries the number the client expects.
        ++sequence;
        const size_t units = head[2] | (head[3] << 8);
        // The length counts 4-byte units including the header: a length of 2 means a 4-byte body.
        std::vector<uint8_t> body(units > 0 ? units * 4 - 4 : 0);
        if (!body.empty() && !ReadAll(fd, body.data(), body.size())) return;
        const uint8_t opcode = head[0], minor = head[1];
        // The lock is held through each reply, so Get and Set wait until a request is fully
        // handled.
        std::lock_guard<std::mutex> g(m_lock);
        if (opcode == 98) {  // QueryExtension: only DPMS is there
            // The name length is in bytes 0 and 1 of the body, and the name itself starts at byte
            // 4.
            const size_t n = body.size() >= 2 ? static_cast<size_t>(body[0] | (body[1] << 8)) : 0;
            const std::string name(body.begin() + 4, body.begin() + 4 + static_cast<std::ptrdiff_t>(std::min(n, body.size() - 4)));
            const bool dpms = name == "DPMS";
            // The reply holds the present flag and the major opcode; the first event and the first
            // error stay 0.
            WriteAll(fd, Reply(sequence, 0, {static_cast<uint8_t>(dpms), dpms ? kDpmsOpcode : uint8_t{0}, 0, 0}));
        } else if (opcode == 20) {  // GetProperty: none
            WriteAll(fd, Reply(sequence, 0));
        } else if (opcode == 43) {  // GetInputFocus, the synchronising round trip
            WriteAll(fd, Reply(sequence, 0, {1, 0, 0, 0}));
        } else if (opcode == kDpmsOpcode) {
            switch (minor) {
            case 0: WriteAll(fd, Reply(sequence, 0, {1, 0, 1, 0})); break;  // version 1.1
            case 1: WriteAll(fd, Reply(sequence, 0, {static_cast<uint8_t>(m_capable)})); break;
            // Enable and Disable send no reply.
            case 4: m_state.enabled = true; break;
            case 5: m_state.enabled = false; break;
            case 6: {
                // A body of fewer than 2 bytes gives -1, which is refused below.
                const int level = body.size() >= 2 ? body[0] | (body[1] << 8) : -1;
                if (!m_state.enabled || level < 0 || level > 3) {  // a real server refuses these too
                    ++m_state.refused;
                    // Error code 2 (BadValue) is for a level out of range while power management
                    // is enabled; code 8 (BadMatch) is for any level while it is disabled.
                    WriteAll(fd, Error(sequence, m_state.enabled ? 2 : 8, opcode, minor));
                } else {
                    m_state.level = level;
                    ++m_state.forced;
                }
                break;
            }
            case 7:
                // The level goes in bytes 8 and 9, and the enabled flag in byte 10.
                WriteAll(fd, Reply(sequence, 0, {static_cast<uint8_t>(m_state.level), 0, static_cast<uint8_t>(m_state.enabled)}));
                break;
            // An unknown minor opcode counts as refused and gets error code 1 (BadRequest).
            default: ++m_state.refused, WriteAll(fd, Error(sequence, 1, opcode, minor)); break;
            }
        }  // other requests (the client's default graphics context, ...) need no answer
    }
}

} // namespace zf::test
