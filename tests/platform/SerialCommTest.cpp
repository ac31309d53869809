/*
 * Checks the serial-port layer: COM port names are mapped to device paths through a replaceable
 * table, and opened ports answer the Win32 comm calls. The fixture maps two names to one
 * pseudo-terminal and one name to a non-terminal. The tests cover name matching, open errors,
 * exclusive use, the translation of DCB settings into a raw termios request, the rejection of
 * invalid settings, and the timeout, purge and mask calls.
 */
#include "platform/posix/SerialComm.h"

#include "platform/winapi/SystemError.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

namespace {

using zf::test::PtyPair;

class SerialComm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        // COM1 and COM12 share the slave so that exclusive use can be tested across two names.
        // COM5 points at a device that is not a terminal.
        zf::serial::SetComPortDevices({{1, pty.SlavePath()}, {12, pty.SlavePath()}, {5, "/dev/null"}});
    }
    // An empty table brings back the default COMn mapping, so later tests never reach this pty.
    void TearDown() override { zf::serial::SetComPortDevices({}); }

    HANDLE Open(const wchar_t* name) {
        // Share mode 0 and OPEN_EXISTING are the only combination the tests expect to succeed.
        return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    PtyPair pty;
};

TEST_F(SerialComm, PortNamesMapToDevices) {
    const struct {
        const wchar_t* name;
        bool mapped;
    } cases[] = {{L"COM1", true},  {L"com1", true},     {L"\\\\.\\COM12", true}, {L"\\\\.\\com12", true},
                 {L"COM2", false}, {L"COM01", false},   {L"COM", false},         {L"LPT1", false},
                 {L"COM1 ", false}, {L"/dev/ttyS0", false}};
    for (const auto& c : cases) EXPECT_EQ(!zf::serial::DeviceForPortName(c.name).empty(), c.mapped) << c.name;

    zf::serial::SetComPortDevices({});
    // By default COMn maps to /dev/ttyS with n minus one: COM20 gives ttyS19. COM0 has no device.
    EXPECT_EQ(zf::serial::DeviceForPortName(L"COM1"), "/dev/ttyS0");
    EXPECT_EQ(zf::serial::DeviceForPortName(L"\\\\.\\COM20"), "/dev/ttyS19");
    EXPECT_EQ(zf::serial::DeviceForPortName(L"COM0"), "");
}

TEST_F(SerialComm, OpenFailuresTellWhy) {
    const struct {
        const wchar_t* name;
        DWORD error;
    } cases[] = {{L"COM2", ERROR_FILE_NOT_FOUND}, {L"LPT1", ERROR_FILE_NOT_FOUND}, {L"COM5", ERROR_FILE_NOT_FOUND}};
    for (const auto& c : cases) {
        EXPECT_EQ(Open(c.name), INVALID_HANDLE_VALUE) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // Any creation disposition other than OPEN_EXISTING is rejected as an invalid parameter.
    EXPECT_EQ(CreateFileW(L"COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, 2 /* create always */, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SerialComm, AnOpenPortIsExclusiveUntilClosed) {
    const HANDLE h = Open(L"COM1");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Exclusive use follows the device, not the port name.
    EXPECT_EQ(Open(L"\\\\.\\COM12"), INVALID_HANDLE_VALUE);  // the same device under another name
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(h));
    const HANDLE again = Open(L"COM1");
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(again));
    // Once closed, the handle is rejected by the comm calls with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(SetupComm(again, 2048, 2048));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SerialComm, StateBecomesARawTermiosRequest) {
    const HANDLE h = Open(L"COM1");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    termios request{};
    // There is no termios request until a SetCommState has succeeded.
    EXPECT_FALSE(GetCommTermiosRequest(h, &request));
    DCB dcb;
    ASSERT_TRUE(GetCommState(h, &dcb));
    EXPECT_EQ(dcb.DCBlength, 28u);

    const struct {
        DWORD baud;
        BYTE size, parity, stop;
        tcflag_t cflags;  // CSIZE, parity and stop bits asked for
        speed_t speed;
    } cases[] = {
        {19200, 8, EVENPARITY, ONESTOPBIT, CS8 | PARENB, B19200},
        {9600, 7, ODDPARITY, TWOSTOPBITS, CS7 | PARENB | PARODD | CSTOPB, B9600},
        {115200, 8, NOPARITY, ONESTOPBIT, CS8, B115200},
        {2400, 5, MARKPARITY, ONE5STOPBITS, CS5 | PARENB | PARODD | CMSPAR | CSTOPB, B2400},
        {4800, 6, SPACEPARITY, ONESTOPBIT, CS6 | PARENB | CMSPAR, B4800},
    };
    for (const auto& c : cases) {
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.size;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stop;
        dcb.fParity = c.parity != NOPARITY;
        ASSERT_TRUE(SetCommState(h, &dcb)) << c.baud;
        ASSERT_TRUE(GetCommTermiosRequest(h, &request));
        EXPECT_EQ(request.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), c.cflags) << c.baud;
        // Local mode and the receiver are turned on for every setting.
        EXPECT_EQ(request.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD)) << c.baud;
        EXPECT_EQ((request.c_iflag & INPCK) != 0, c.parity != NOPARITY) << c.baud;
        // The request is raw: no line editing, echo or signal characters.
        EXPECT_EQ(request.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.baud;
        // A pseudo-terminal keeps the speed and the stop bits of what was asked.
        const termios kept = pty.Settings();
        EXPECT_EQ(cfgetospeed(&kept), c.speed) << c.baud;
        EXPECT_EQ((kept.c_cflag & CSTOPB) != 0, (c.cflags & CSTOPB) != 0) << c.baud;
        DCB read;
        ASSERT_TRUE(GetCommState(h, &read));
        // The baud rate read back is the one asked for.
        EXPECT_EQ(read.BaudRate, c.baud);
    }

    const struct {
        DWORD baud;
        BYTE size, parity, stop;
    } invalid[] = {{12345, 8, NOPARITY, ONESTOPBIT}, {9600, 4, NOPARITY, ONESTOPBIT}, {9600, 9, NOPARITY, ONESTOPBIT},
                   {9600, 8, 5, ONESTOPBIT},        {9600, 8, NOPARITY, ONE5STOPBITS}, {9600, 5, NOPARITY, TWOSTOPBITS},
                   {9600, 8, NOPARITY, 3}};
    for (const auto& c : invalid) {
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.size;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stop;
        EXPECT_FALSE(SetCommState(h, &dcb)) << c.baud << " " << int(c.size) << " " << int(c.parity) << " " << int(c.stop);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }

    COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = 1;
    timeouts.WriteTotalTimeoutMultiplier = 10;
    EXPECT_TRUE(SetCommTimeouts(h, &timeouts));
    COMMTIMEOUTS back;
    EXPECT_TRUE(GetCommTimeouts(h, &back));
    // The stored timeouts are returned unchanged.
    EXPECT_EQ(back.WriteTotalTimeoutMultiplier, 10u);
    // On the pty, purging and clearing the event mask both report success.
    EXPECT_TRUE(PurgeComm(h, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR));
    EXPECT_TRUE(SetCommMask(h, 0));
    EXPECT_TRUE(CloseHandle(h));
}

} // namespace
