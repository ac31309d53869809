/*
 * Exercises the file helpers against real files in a fresh temporary directory: opening and
 * closing handles, text and binary reads and writes, whole-file reads and writes, a free-memory
 * record reader and a log-to-CSV converter. The fixture gives each test its own TempDir and
 * RecordingUiHooks, and Take() returns the message boxes shown since the last call. Stderr traces
 * are caught by a StderrCapture, and Finish() must be called before the text is checked.
 * Descriptor leaks are found by counting /proc/self/fd entries before and after the calls, so the
 * tests need Linux procfs.
 */
#include "core/FileHelpers.h"

#include "discovery/PrintCString.h"
#include "support/RecordingUiHooks.h"
#include "support/StderrCapture.h"
#include "support/TempDir.h"
#include "platform/winapi/SystemError.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zf::test::RecordingUiHooks;
using zf::test::StderrCapture;
using zf::test::TempDir;

// Turns a UTF-8 path from TempDir into the wide CString that every helper takes.
CString W(const std::string& path) { return CString(zf::cp::DecodeUtf8(path)); }

// The count includes the directory stream's own descriptor and the "." and ".." entries, so only
// the difference between two counts means anything. It is 0 if the directory cannot be opened.
int OpenDescriptorCount() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test gets a fresh directory and hook recorder, so boxes and files never carry over between
// tests.
class FileHelpers : public ::testing::Test {
protected:
    TempDir m_dir;
    RecordingUiHooks m_hooks;
};

TEST_F(FileHelpers, OpenWriteReadAndClose) {
    const CString path = W(m_dir.File("a.txt"));
    // The handle starts at a junk value so that the assertion shows the open really stores a
    // handle.
    int h = 12345;
    ASSERT_EQ(OpenFileForWrite(path, &h), 1);
    // The text ends in CR LF, and the read below returns only part of that line end.
    EXPECT_EQ(WriteToTextFile(h, L"P\u0159\u00edli\u0161\r\n", TRUE, TRUE, path), 1);
    CloseFileHandle(&h);
    // Closing resets the caller's variable to kInvalidFileHandle, which makes a repeated close
    // harmless.
    EXPECT_EQ(h, kInvalidFileHandle);
    CloseFileHandle(&h);        // an invalid handle stays invalid
    CloseFileHandle(nullptr);   // reported to the debug trace only
    EXPECT_EQ(m_dir.Read("a.txt"), "P\xC5\x99\xC3\xADli\xC5\xA1\r\n");

    ASSERT_EQ(OpenFileForRead(path, &h), 1);
    CString text;
    int bytes = 0;
    EXPECT_EQ(ReadFromTextFile(h, &text, &bytes, TRUE, TRUE, path), 1);
    EXPECT_EQ(text, L"P\u0159\u00edli\u0161\r");   // the CR of CR LF stays
    EXPECT_EQ(bytes, 11);                            // the full count, line feed included
    // A read at end of file still returns 1, with empty text and a byte count of 0, so callers
    // must detect the end by the count and not by the result.
    EXPECT_EQ(ReadFromTextFile(h, &text, &bytes, TRUE, TRUE, path), 1);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(bytes, 0);
    CloseFileHandle(&h);
    // The success path shows no boxes at all.
    EXPECT_TRUE(m_hooks.Take().empty());

    // The caller who wants no handle gets none left open.
    const int before = OpenDescriptorCount();
    // With a null handle pointer the open still reports success and closes the descriptor itself,
    // which the equal counts prove.
    EXPECT_EQ(OpenFileForRead(path, nullptr), 1);
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(FileHelpers, ReadsInChunksOf2047Bytes) {
    // 2047 'a's fill the first chunk exactly, so the line feed at offset 2047 starts the second
    // chunk. Only a trailing line feed is stripped, so this leading one survives.
    m_dir.Write("big.txt", std::string(2047, 'a') + "\nrest");
    int h = -1;
    ASSERT_EQ(OpenFileForRead(W(m_dir.File("big.txt")), &h), 1);
    CString text;
    int bytes = 0;
    EXPECT_EQ(ReadFromTextFile(h, &text, &bytes, TRUE, FALSE, L""), 1);
    EXPECT_EQ(bytes, 2047);
    EXPECT_EQ(text.GetLength(), 2047);
    EXPECT_EQ(ReadFromTextFile(h, &text, &bytes, TRUE, FALSE, L""), 1);   // only a line feed at the end goes
    EXPECT_EQ(text, L"\nrest");
    EXPECT_EQ(bytes, 5);
    CloseFileHandle(&h);
}

// On failure both opens clear the handle to kInvalidFileHandle and write a stderr trace that
// quotes the path.
TEST_F(FileHelpers, OpenFailuresAreLogged) {
    const CString missing = W(m_dir.File("no/such.txt"));
    StderrCapture capture;
    int h = 7;
    EXPECT_EQ(OpenFileForRead(missing, &h), 0);
    EXPECT_EQ(h, kInvalidFileHandle);
    h = 7;
    EXPECT_EQ(OpenFileForWrite(missing, &h), 0);
    EXPECT_EQ(h, kInvalidFileHandle);
    const std::string log = capture.Finish();
    EXPECT_TRUE(Contains(log, "OpenFileForRead() - chyba pri otevirani souboru \"" + m_dir.File("no/such.txt") + "\" pro cteni!\n")) << log;
    EXPECT_TRUE(Contains(log, "OpenFileForWrite() - chyba pri otevirani souboru \"" + m_dir.File("no/such.txt") + "\" pro zapis!\n")) << log;
    // After both failures the platform's last error reads file-not-found, even though the missing
    // part is a directory.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileHelpers, ReadAndWriteFailuresAreReportedAsAsked) {
    // A descriptor open for reading cannot be written and one open for writing cannot be read: the
    // platform's "invalid handle", error number 6.
    m_dir.Write("r.txt", "x");
    const int readOnly = ::open(m_dir.File("r.txt").c_str(), O_RDONLY | O_CLOEXEC);
    const int writeOnly = ::open(m_dir.File("w.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(readOnly, 0);
    ASSERT_GE(writeOnly, 0);
    char buffer[8];
    // The outputs start at 99 so the checks below show that failed binary calls reset them to 0.
    DWORD read = 99;
    int eof = 99, written = 99;
    CString text = L"keep";

    StderrCapture capture;
    EXPECT_EQ(WriteToTextFile(readOnly, L"x", FALSE, TRUE, L"f.txt"), 0);
    EXPECT_EQ(WriteToTextFile(readOnly, L"x", FALSE, TRUE, L""), 0);
    EXPECT_EQ(WriteToTextFile(readOnly, L"x", FALSE, FALSE, L"f.txt"), 0);
    EXPECT_EQ(ReadFromTextFile(writeOnly, &text, nullptr, FALSE, TRUE, L"f.txt"), 0);
    EXPECT_EQ(ReadFromTextFile(writeOnly, &text, nullptr, FALSE, TRUE, L""), 0);
    EXPECT_EQ(ReadFromTextFile(writeOnly, &text, nullptr, FALSE, FALSE, L"f.txt"), 0);
    EXPECT_EQ(text, L"keep");
    EXPECT_EQ(WriteToBinFile(readOnly, "ab", 2, &written, FALSE, TRUE, L"f.bin"), 0);
    EXPECT_EQ(WriteToBinFile(readOnly, "ab", 2, &written, FALSE, FALSE, L"f.bin"), 0);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(WriteToBinFile(readOnly, nullptr, 2, &written, FALSE, TRUE, L"f.bin"), 0);   // no report
    EXPECT_EQ(ReadFromBinFile(writeOnly, buffer, 8, &read, &eof, TRUE, L""), 0);
    EXPECT_EQ(ReadFromBinFile(writeOnly, buffer, 8, &read, &eof, FALSE, L"f.bin"), 0);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(eof, 0);
    const std::string log = capture.Finish();

    // The six boxes come in call order from the calls whose box flag is TRUE. Text-write boxes
    // carry no error code, while read boxes do, and a name is quoted only when one is given. Calls
    // with the flag FALSE trace to stderr instead, except WriteToTextFile, which reports nothing.
    const std::vector<std::string> boxes = {
        "box 16 Error writting to file \"f.txt\"!",
        "box 16 Error writting to file!",
        "box 16 Error reading from file \"f.txt\" (error code: 6)!",
        "box 16 Error reading from file (error code: 6)!",
        "box 16 Error writting bin.data to file \"f.bin\"!",
        "box 16 Error reading from file (error code: 6)!",
    };
    EXPECT_EQ(m_hooks.Take(), boxes);
    EXPECT_TRUE(Contains(log, "ReadFromTextFile() - Error reading from file (error code: 6)!\n")) << log;
    EXPECT_TRUE(Contains(log, "WriteToBinFile() - Error writting to file \"f.bin\" (error code: 6)!\n")) << log;
    EXPECT_TRUE(Contains(log, "ReadFromBinFile() - Error reading from file \"f.bin\" (error code: 6)!\n")) << log;
    EXPECT_FALSE(Contains(log, "WriteToTextFile")) << log;   // without a box it stays silent
    ::close(readOnly);
    ::close(writeOnly);
}

// The end is reported one call late. The first read takes all 3 bytes and still gives eof 0, and
// only the next read, which returns 0 bytes, sets eof to 1.
TEST_F(FileHelpers, BinaryReadsReportTheEnd) {
    m_dir.Write("b.bin", std::string("\0\1\2", 3));
    int h = -1;
    ASSERT_EQ(OpenFileForRead(W(m_dir.File("b.bin")), &h), 1);
    char buffer[8];
    DWORD read = 0;
    int eof = 1;
    EXPECT_EQ(ReadFromBinFile(h, buffer, 8, &read, &eof, FALSE, L""), 1);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(eof, 0);
    EXPECT_EQ(ReadFromBinFile(h, buffer, 8, &read, &eof, FALSE, L""), 1);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(eof, 1);
    CloseFileHandle(&h);
}

TEST_F(FileHelpers, WholeFiles) {
    // The sizes run from empty and tiny up to either side of 1048576 bytes and well beyond.
    for (const size_t size : {size_t{0}, size_t{5}, size_t{1048576}, size_t{1048577}, size_t{2500000}}) {
        std::string content(size, '\0');
        // The byte values vary and include zero. For example, i = 73 gives 73*7+1 = 512, which
        // truncates to 0, so the reader must not stop at a zero byte.
        for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + 1);
        m_dir.Write("whole.bin", content);
        BYTE* data = nullptr;
        int length = -1;
        CString error;
        ASSERT_EQ(ReadWholeFile(W(m_dir.File("whole.bin")), &data, &length, &error), 1) << size;
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(length, static_cast<int>(size));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), content);
        // The buffer holds one extra terminating zero byte after the data. It is released with
        // std::free, so it comes from the C allocator.
        EXPECT_EQ(data[size], 0);
        EXPECT_EQ(error, L"");
        std::free(data);

        // A length of 0 is skipped because WriteWholeFile rejects it, as WholeFileFailures shows.
        if (size == 0) continue;
        int written = 0;
        ASSERT_EQ(WriteWholeFile(W(m_dir.File("copy.bin")), content.data(), static_cast<int>(size), &written, &error), 1);
        EXPECT_EQ(written, static_cast<int>(size));
        EXPECT_EQ(m_dir.Read("copy.bin"), content);
    }
}

TEST_F(FileHelpers, WholeFileFailures) {
    const int before = OpenDescriptorCount();
    CString error;
    int length = 5;
    // A null data pointer is rejected before any open, and the error text names the parameter.
    EXPECT_EQ(ReadWholeFile(W(m_dir.File("x")), nullptr, &length, &error), 0);
    EXPECT_EQ(error, L"a_ppData is NULL!");

    // The data pointer starts as junk so the check below shows that a failed read resets it to
    // nullptr.
    BYTE* data = reinterpret_cast<BYTE*>(&length);
    StderrCapture capture;
    EXPECT_EQ(ReadWholeFile(W(m_dir.File("missing.bin")), &data, &length, &error), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(error, W("Error opening file \"" + m_dir.File("missing.bin") + "\"!"));
    // A directory opens but cannot be read.
    EXPECT_EQ(ReadWholeFile(W(m_dir.Path()), &data, &length, &error), 0);
    EXPECT_EQ(error, W("Error reading from file \"" + m_dir.Path() + "\" for read!"));
    // A failed read through the directory leaves the length at 0.
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(Contains(capture.Finish(), "OpenFileForRead() - chyba pri otevirani souboru"));
    // Bytes that differ from the size the file gave at the start (the kernel's files give 0): not whole.
    data = reinterpret_cast<BYTE*>(&length);
    // The procfs file gives size 0 when opened but yields bytes when read. That mismatch fails the
    // read, and the length keeps the number of bytes read so far.
    EXPECT_EQ(ReadWholeFile(L"/proc/self/stat", &data, &length, &error), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_GT(length, 0);   // the bytes read so far

    int written = 9;
    // A zero length is rejected before the file is created, and written is still reset to 0.
    EXPECT_EQ(WriteWholeFile(W(m_dir.File("none.bin")), "abc", 0, &written, &error), 0);
    EXPECT_EQ(error, L"a_pData is NULL or a_dwBytesLen is 0!");
    EXPECT_EQ(written, 0);
    EXPECT_FALSE(m_dir.Exists("none.bin"));
    EXPECT_EQ(WriteWholeFile(W(m_dir.File("none.bin")), nullptr, 3, &written, &error), 0);
    EXPECT_EQ(error, L"a_pData is NULL or a_dwBytesLen is 0!");
    EXPECT_FALSE(m_dir.Exists("none.bin"));
    StderrCapture capture2;
    EXPECT_EQ(WriteWholeFile(W(m_dir.File("no/dir.bin")), "abc", 3, &written, &error), 0);
    EXPECT_EQ(error, W("Error opening file \"" + m_dir.File("no/dir.bin") + "\" for write!"));
    // A full device takes the open but not the bytes; the write's error line names the file.
    EXPECT_EQ(WriteWholeFile(L"/dev/full", "abc", 3, &written, &error), 0);
    EXPECT_EQ(error, L"Error writting from file \"/dev/full\"!");
    EXPECT_EQ(written, 0);
    const std::string log2 = capture2.Finish();
    // The underlying WriteToBinFile trace names the device. The error code is left open because
    // the platform decides it.
    EXPECT_TRUE(Contains(log2, "WriteToBinFile() - Error writting to file \"/dev/full\" (error code: ")) << log2;
    // Every failure path above closes whatever it opened.
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(FileHelpers, SaveTextFile) {
    int written = 0;
    EXPECT_EQ(SaveTextFile(W(m_dir.File("s.txt")), L"\u010cau\n", TRUE, &written), 1);
    // The 5 counts written bytes, not characters: two bytes for the first character plus "au\n".
    EXPECT_EQ(written, 5);
    EXPECT_EQ(m_dir.Read("s.txt"), "\xC4\x8C" "au\n");
    // An empty file name fails without a box, even though the box flag is TRUE.
    EXPECT_EQ(SaveTextFile(L"", L"x", TRUE, &written), 0);
    EXPECT_TRUE(m_hooks.Take().empty());

    const int before = OpenDescriptorCount();
    // With the flag FALSE an open failure is silent. With TRUE it shows one box that quotes the
    // path.
    EXPECT_EQ(SaveTextFile(W(m_dir.File("no/s.txt")), L"x", FALSE, &written), 0);
    EXPECT_TRUE(m_hooks.Take().empty());
    EXPECT_EQ(SaveTextFile(W(m_dir.File("no/s.txt")), L"x", TRUE, &written), 0);
    EXPECT_EQ(m_hooks.Take(), std::vector<std::string>{"box 16 Error opening file \"" + m_dir.File("no/s.txt") + "\" for write!"});
    // A full device takes the open but not the text: the box, and no descriptor left behind.
    EXPECT_EQ(SaveTextFile(L"/dev/full", L"x", TRUE, &written), 0);
    EXPECT_EQ(m_hooks.Take(), std::vector<std::string>{"box 16 Error writting to file \"/dev/full\"!"});
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(FileHelpers, FreeMemoryRecords) {
    // The first case has unquoted values that run to the next key, trimmed of spaces, and missing
    // fields come back as "n/a". The second case has quoted attributes, and FreeMemInKB gains "
    // KB". A FreeMemInKB record without ChangeFreeMem, a FreeMem key, text without a record, and
    // an empty file all return 0.
    struct Case { std::string content; int result; const wchar_t* values[4]; };
    const Case cases[] = {
        {"head\n<FailSave DateTime=  1.2.2024 10:00 FreeMemory= 123456 B/>\n", 1,
         {L"1.2.2024 10:00", L"123456 B", L"n/a", L"n/a"}},
        {"<FailSave DateTime=\"1.2.2024\" FreeMemInKB=\"512\" AvailPgFile=\"77\" ChangeFreeMem=\"-3\" />", 1,
         {L"1.2.2024", L"512 KB", L"77", L"-3"}},
        {"<FailSave DateTime=1 FreeMemInKB=2 AvailPgFile=3 />", 0, {}},
        {"<FailSave DateTime=1 FreeMem=2 B/>", 0, {}},
        {"no record at all\n", 0, {}},
        {"", 0, {}},
    };
    for (const Case& c : cases) {
        m_dir.Write("mem.log", c.content);
        // The outputs start as "x" so the checks show that a result of 0 leaves every output
        // untouched.
        CString v[4] = {L"x", L"x", L"x", L"x"};
        EXPECT_EQ(ReadFreeMemRecord(W(m_dir.File("mem.log")), &v[0], &v[1], &v[2], &v[3]), c.result) << c.content;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.result ? c.values[i] : L"x") << c.content << " value " << i;
    }
    StderrCapture capture;
    // An unopenable file returns 0 before any output is touched, so null outputs are accepted
    // there.
    EXPECT_EQ(ReadFreeMemRecord(W(m_dir.File("none.log")), nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(Contains(capture.Finish(), "OpenFileForRead()"));
}

TEST_F(FileHelpers, DaliLogToCsv) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The semicolons replace the characters at columns 18, 24, 29, 38 and 46 of the text after
    // "[DALI]". For example, index 24 'Y' becomes ';', giving "TUVWX;Z".
    const std::string marked = "ABCDEFGHIJKLMNOPQR;TUVWX;Zabc;efghijkl;nopqrst;vwxyz";
    // The DALI line straddles the first 2047-byte chunk, whose earlier line feed ends the line before it.
    const std::string filler(2030, '.');
    const std::string log = filler + "\n[DALI]" + letters + "\n" +
                            "[Warning] [DALI]not at the start\n" +
                            "[DALI]ABCDEFGHIJKLMNOPQR\n" +        // ends at column 18: the line feed stays
                            "[DALI]ABCDEFGHIJKLMNOPQRSTUVWX\r\n" + // ends at column 24: CR LF stay
                            "[DALI]-i- info line\n" +
                            "[DALI]short -i-";                      // the last line needs no line feed
    m_dir.Write("dali.log", log);
    ASSERT_EQ(ConvertDaliLogToCsv(W(m_dir.File("dali.log")), W(m_dir.File("dali.csv")), FALSE), 1);
    // Only lines that begin with "[DALI]" are kept, with the prefix removed, and a line feed is
    // added to the last line. A line that ends at a semicolon column keeps its own line end in
    // place of the semicolon.
    EXPECT_EQ(m_dir.Read("dali.csv"), marked + "\n" + "ABCDEFGHIJKLMNOPQR\n" + "ABCDEFGHIJKLMNOPQR;TUVWX\r\n" +
                                          "-i- info line\n" + "short -i-\n");
    // With the last flag TRUE only the lines containing "-i-" are written.
    ASSERT_EQ(ConvertDaliLogToCsv(W(m_dir.File("dali.log")), W(m_dir.File("info.csv")), TRUE), 1);
    EXPECT_EQ(m_dir.Read("info.csv"), "-i- info line\nshort -i-\n");

    // A chunk without any line feed counts as ending in one.
    m_dir.Write("long.log", "[DALI]" + std::string(3000, 'x'));
    ASSERT_EQ(ConvertDaliLogToCsv(W(m_dir.File("long.log")), W(m_dir.File("long.csv")), FALSE), 1);
    // The first 2047-byte chunk yields 2041 characters after the 6-byte prefix. The remaining 953
    // 'x's have no prefix and are dropped.
    std::string first(2041, 'x');
    for (const int column : {18, 24, 29, 38, 46}) first[static_cast<size_t>(column)] = ';';
    EXPECT_EQ(m_dir.Read("long.csv"), first + "\n");
}

// The paths are a missing log, an unopenable CSV, a directory as the log, and a full device as the
// CSV. Each returns 0 and leaves the descriptor count unchanged.
TEST_F(FileHelpers, DaliConversionClosesBothFilesOnEveryPath) {
    m_dir.Write("dali.log", "[DALI]x\n");
    const int before = OpenDescriptorCount();
    StderrCapture capture;
    EXPECT_EQ(ConvertDaliLogToCsv(W(m_dir.File("none.log")), W(m_dir.File("a.csv")), FALSE), 0);
    EXPECT_EQ(ConvertDaliLogToCsv(W(m_dir.File("dali.log")), W(m_dir.File("no/a.csv")), FALSE), 0);
    EXPECT_EQ(ConvertDaliLogToCsv(W(m_dir.Path()), W(m_dir.File("b.csv")), FALSE), 0);     // unreadable log
    EXPECT_EQ(ConvertDaliLogToCsv(W(m_dir.File("dali.log")), L"/dev/full", FALSE), 0);   // unwritable CSV
    // Finishing the capture keeps the failure traces out of the test output.
    capture.Finish();
    EXPECT_EQ(OpenDescriptorCount(), before);
}

} // namespace
