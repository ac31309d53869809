/*
 * Tests the serial-port helpers against pseudo-terminals instead of real devices. MappedPorts
 * installs a table from COM port numbers to pty slave paths for the life of one test, so
 * OpenSerialPort and ScanSerialPorts reach those ptys. The open test reads the baud rate and stop
 * bits from the pty and reads parity and data bits back through GetCommTermiosRequest. The
 * remaining tests are table-driven checks of the port-name and line-settings functions, which need
 * no devices.
 */
#include "net/SerialPorts.h"

#include "platform/posix/SerialComm.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using zf::test::PtyPair;

// Maps COM port numbers to fresh pseudo-terminals for one test.
class MappedPorts {
public:
    // Each number gets its own pty, and the whole table is installed in one call; a repeated
    // number keeps only its last pty in the table.
    explicit MappedPorts(std::initializer_list<int> numbers) {
        std::map<int, std::string> table;
        for (const int n : numbers) {
            m_ptys.push_back(std::make_unique<PtyPair>());
            table[n] = m_ptys.back()->SlavePath();
        }
        zf::serial::SetComPortDevices(table);
    }
    // Installing an empty table means no mapping outlives the test that made it.
    ~MappedPorts() { zf::serial::SetComPortDevices({}); }
    // The index follows the order of the constructor's list, not the port number: for ports {1,
    // 12}, Pty(1) is COM12.
    const PtyPair& Pty(size_t i) const { return *m_ptys[i]; }

private:
    // Owning the ptys keeps their slave paths valid while the table points at them.
    std::vector<std::unique_ptr<PtyPair>> m_ptys;
};

// With no settings given, the expected defaults are 19200 baud, 8 data bits, even parity, one stop
// bit, CLOCAL set and no hardware or software flow control.
TEST(SerialPorts, OpenSetsTheFamilysLineSettingsAndLocksThePort) {
    MappedPorts ports{1, 12};
    HANDLE h = nullptr;
    ASSERT_EQ(OpenSerialPort(L"COM1", &h), 1);
    const termios kept = ports.Pty(0).Settings();
    EXPECT_EQ(cfgetospeed(&kept), static_cast<speed_t>(B19200));
    EXPECT_EQ(kept.c_cflag & CSTOPB, 0u);  // one stop bit
    EXPECT_NE(kept.c_cflag & CLOCAL, 0u);
    termios asked{};
    ASSERT_TRUE(GetCommTermiosRequest(h, &asked));  // parity and data bits as asked (a pty keeps neither)
    EXPECT_EQ(asked.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR), static_cast<tcflag_t>(CS8 | PARENB));
    EXPECT_NE(asked.c_iflag & INPCK, 0u);
    EXPECT_EQ(asked.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(asked.c_iflag & (IXON | IXOFF), 0u);

    HANDLE second = nullptr;
    // The lowercase name reaches the same port, and a second open of a port that is already open
    // fails and writes INVALID_HANDLE_VALUE.
    EXPECT_EQ(OpenSerialPort(L"com1", &second), 0);
    EXPECT_EQ(second, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CloseSerialPort(&h), 1);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    // Closing an already-closed handle, or passing a null pointer, still returns 1.
    EXPECT_EQ(CloseSerialPort(&h), 1);
    EXPECT_EQ(CloseSerialPort(nullptr), 1);

    // Ports above 9 go through their device-path name; settings other than the defaults are taken.
    ASSERT_EQ(OpenSerialPort(L"COM12", &h, 9600, 7, 0, 2), 1);
    // Parity 0 leaves PARENB and INPCK clear, and stop-bits value 2 sets CSTOPB.
    ASSERT_TRUE(GetCommTermiosRequest(h, &asked));
    EXPECT_EQ(asked.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS7 | CSTOPB));
    EXPECT_EQ(asked.c_iflag & INPCK, 0u);
    EXPECT_EQ(CloseSerialPort(&h), 1);

    // A port that opens but cannot take the settings is closed again: it opens at once afterwards.
    EXPECT_EQ(OpenSerialPort(L"COM1", &h, 9600, 4, 0, 0), 0);
    // Four data bits are refused, so the handle comes back invalid; the reopen below succeeds only
    // if the port's lock was released.
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    ASSERT_EQ(OpenSerialPort(L"COM1", &h), 1);
    EXPECT_EQ(CloseSerialPort(&h), 1);

    // An empty name, an unmapped port and a null handle pointer each return 0.
    EXPECT_EQ(OpenSerialPort(L"", &h), 0);
    EXPECT_EQ(OpenSerialPort(L"COM2", &h), 0);
    EXPECT_EQ(OpenSerialPort(L"COM1", nullptr), 0);
}

TEST(SerialPorts, ScanFindsTheMappedPorts) {
    MappedPorts ports{1, 3};
    wchar_t present[2048];
    // Filling with '#' shows how far the scan writes: the comparison stops at the terminator it
    // leaves after twenty entries.
    std::fill(std::begin(present), std::end(present), L'#');
    CString first;
    CString last;
    ScanSerialPorts(present, &first, &last);
    // One character per port from COM1 to COM20: 'a' marks a port that opens, 'n' one that does
    // not, so COM1 and COM3 give "ana" followed by seventeen 'n'.
    EXPECT_EQ(CString(present), CString(L"ana") + CString(L'n', 17));
    EXPECT_EQ(first, L"COM1");
    EXPECT_EQ(last, L"COM3");
    HANDLE h = nullptr;
    EXPECT_EQ(OpenSerialPort(L"COM3", &h), 1);  // the scan closed what it opened
    CloseSerialPort(&h);

    // A mapped path that is no terminal counts as absent; a null presence buffer is accepted and
    // both names are cleared.
    zf::serial::SetComPortDevices({{7, "/dev/null"}});  // not a terminal: no port
    ScanSerialPorts(nullptr, &first, &last);
    EXPECT_EQ(first, L"");
    EXPECT_EQ(last, L"");
}

TEST(SerialPorts, PortNames) {
    const struct {
        const wchar_t* text;
        int number;
    } numbers[] = {{L"com7", 7},  {L"COM7", 7},   {L"COM20", 20}, {L"COM07", -1}, {L"COM 7", -1},
                   {L"COM7x", -1}, {L"COM0", -1}, {L"COM-1", -1}, {L"LPT1", -1}, {L"", -1}, {L"COM", -1}};
    for (const auto& c : numbers) {
        EXPECT_EQ(GetComPortNumber(c.text), c.number) << c.text;
        int n = 99;
        // ParseComPortName writes the number even on failure, so n goes from 99 to -1, and it
        // returns 1 only for a positive number.
        EXPECT_EQ(ParseComPortName(c.text, &n), c.number > 0 ? 1 : 0) << c.text;
        EXPECT_EQ(n, c.number) << c.text;
    }

    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } fileNames[] = {{L"COM12", L"\\\\.\\COM12"}, {L"com12", L"\\\\.\\COM12"}, {L"COM9", L"COM9"}, {L"ttyS3", L"ttyS3"}};
    for (const auto& c : fileNames) {
        EXPECT_EQ(GetComPortFileName(c.in), c.out) << c.in;
        EXPECT_EQ(GetComPortFileNameFromText(c.in), c.out) << c.in;
    }
    EXPECT_EQ(GetComPortFileNameFromText(nullptr), L"");

    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } ttys[] = {{L"/dev/ttyS0", L"COM1"},     {L" /DEV/TTYS19 ", L"COM20"}, {L"/dev/ttyS20", L"/dev/ttys20"},
                {L"/dev/ttyS", L"/dev/ttys"}, {L"/dev/ttyUSB0", L"/dev/ttyUSB0"}, {L"COM3", L"COM3"}};
    for (const auto& c : ttys) EXPECT_EQ(TtyNameToComName(c.in), c.out) << c.in;

    const struct {
        int type, port;
        const wchar_t* out;
    } names[] = {{1, 0, L"COM1"},      {1, 9, L"COM9"},          {1, 10, L"\\\\.\\COM10"}, {1, 20, L"\\\\.\\COM20"},
                 {2, -3, L"COM1:"},    {2, 12, L"COM12:"},
                 {3, 0, L"ttyS0"},     {4, 5, L"ttyS5"},         {5, 2, L"/dev/ttys2"},  {6, 0, L"/dev/ttys0"},
                 {9, 5, L"default"},   {0, 1, L"default"},       {-1, 1, L"default"},    {7, 1, L"default"}};
    for (const auto& c : names) EXPECT_EQ(GetSerialPortName(c.type, c.port, L"default"), c.out) << c.type << " " << c.port;
}

TEST(SerialPorts, LineSettingsTexts) {
    const struct {
        const wchar_t* text;
        int result, baud, dataBits, parity, stopBits;
    } cases[] = {
        {L"19200,8-e-1", 1, 19200, 8, 2, 0},
        {L"9600,7-N-1.5", 1, 9600, 7, 0, 1},
        {L"9600,x-N-1", 1, 9600, 8, 0, 0},
        {L"9600,8-?-?", 1, 9600, 8, 0, 0},
        {L"115200,5-M-2", 1, 115200, 5, 3, 2},
        {L"9600,9-N-1", 0, 9600, -1, -1, -1},
        {L"9600,8-N-3", 0, 9600, 8, 0, -1},
        {L"9600,8-X-1", 0, 9600, 8, -1, -1},
        {L"9600", 0, -1, -1, -1, -1},
        {L"-5,8-N-1", 0, -1, -1, -1, -1},
        // Texts that end early: the missing value fails, those before it stay.
        {L"9600,", 0, 9600, -1, -1, -1},
        {L"9600,8", 0, 9600, 8, -1, -1},
        {L"9600,8-", 0, 9600, 8, -1, -1},
        {L"9600,8-E", 0, 9600, 8, 2, -1},
        {L"9600,8-E-", 0, 9600, 8, 2, -1},
    };
    // Setting every field to -1 first shows which fields the parser wrote before it stopped.
    for (const auto& c : cases) {
        SerialPortSettings s;
        s.nBaud = s.nDataBits = s.nParity = s.nStopBits = -1;
        EXPECT_EQ(ParseLineSettings(c.text, &s), c.result) << c.text;
        EXPECT_EQ(s.nBaud, c.baud) << c.text;
        EXPECT_EQ(s.nDataBits, c.dataBits) << c.text;
        EXPECT_EQ(s.nParity, c.parity) << c.text;
        EXPECT_EQ(s.nStopBits, c.stopBits) << c.text;
    }
    EXPECT_EQ(ParseLineSettings(L"9600,8-N-1", nullptr), 0);

    SerialPortSettings s;
    s.nBaud = 19200;
    s.nDataBits = 8;
    s.nParity = 2;
    s.nStopBits = 0;
    // The mapping is the reverse of parsing: parity 2 gives 'E', parity 4 gives 'S', and stop-bits
    // value 1 gives "1.5"; unknown codes give '?'.
    EXPECT_EQ(FormatLineSettings(&s), L"19200,8-E-1");
    s.nParity = 4;
    s.nStopBits = 1;
    EXPECT_EQ(FormatLineSettings(&s), L"19200,8-S-1.5");
    s.nParity = 7;
    s.nStopBits = -1;
    EXPECT_EQ(FormatLineSettings(&s), L"19200,8-?-?");
    EXPECT_EQ(FormatLineSettings(nullptr), L"");

    s.szPort = L"COM1";
    s.szReserved1 = L"x";
    s.nReservedFlag = 0;
    // A reset empties the strings, zeroes the four numbers and sets nReservedFlag to 1.
    ResetSerialPortSettings(s);
    EXPECT_EQ(s.szPort, L"");
    EXPECT_EQ(s.szReserved1, L"");
    EXPECT_EQ(s.nBaud + s.nDataBits + s.nParity + s.nStopBits, 0);
    EXPECT_EQ(s.nReservedFlag, 1);
}

} // namespace
