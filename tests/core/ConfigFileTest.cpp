/*
 * Tests the key = value configuration reader in two forms. The per-key functions open the file on
 * every call, while CConfigFile reads a file once and answers from that copy. Lookups match keys
 * without regard to letter case, skip comment lines starting with ; or #, take the first line
 * whose value parses, and write type-specific defaults on a miss. Only regular files of at most
 * 1048576 bytes are read, and CanReadConfigFile reports a reason for any other. The largest test
 * generates many files and requires the copy to answer every key of every type exactly as the
 * per-key getter does.
 */
#include "core/ConfigFile.h"

#include "discovery/PrintCString.h"

#include "core/Paths.h"
#include "support/CommaDecimalLocale.h"
#include "support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

using zf::test::TempDir;

// Paths are built as UTF-8 and turned into wide text for the reader.
CString W(const std::string& path) { return CString(zf::cp::DecodeUtf8(path)); }

class ConfigFile : public ::testing::Test {
protected:
    // Writes the content into the temporary directory and returns its path in wide form.
    CString Write(const std::string& content, const std::string& name = "test.ini") { return W(m_dir.Write(name, content)); }
    TempDir m_dir;
};

// A key matches regardless of letter case and with blanks around the key and "=". An unparsable
// value passes on to the next line, and a value followed by " ; old" still parses. When no line
// gives a number, the output is -1.
TEST_F(ConfigFile, IntegerKeysTakeTheFirstValidLine) {
    struct Case { std::string content; int result; int value; };
    const Case cases[] = {
        {"Port = 10001\nPORT=20000\n", 1, 10001},
        {"port = abc\nport = 7\n", 1, 7},
        {"port = -\n", 0, -1},
        {"other = 1\nname = x\n", 0, -1},
        {" ; port = 5\nport = 5 ; old\n", 1, 5},
        {"# port = 9\n\t port\t=\t12 \t\n", 1, 12},
        {"[port]\nport = 3\n", 1, 3},
        {"a = 1\r\nport = 4\r\nb = 2\r\n", 1, 4},
        {"a = 1\nport = 8", 1, 8},        // the last line needs no line feed
        {"port = 6", 1, 6},
        {std::string("x = 2\0port = 3\n", 15), 0, -1},   // a NUL ends the text
    };
    for (const Case& c : cases) {
        int value = 12345;
        EXPECT_EQ(ReadConfigInt(Write(c.content), L"port", &value), c.result) << c.content;
        EXPECT_EQ(value, c.value) << c.content;
    }
}

TEST_F(ConfigFile, WhatAMissOrAnUnreadableFileLeavesInTheOutput) {
    const CString other = Write("other = 1\nname2 = x\n");
    int b = 77;
    // On a miss, the bool, byte, short and long outputs become 0 and the float output becomes -1,
    // while a string output is left unchanged.
    EXPECT_EQ(ReadConfigBool(other, L"flag", &b), 0);
    EXPECT_EQ(b, 0);
    CString s = L"untouched";
    EXPECT_EQ(ReadConfigString(other, L"name", &s), 0);
    EXPECT_EQ(s, L"untouched");
    char by = 9;
    short sh = 9;
    int lo = 9;
    float f = 9.0f;
    EXPECT_EQ(ReadConfigByte(other, L"x", &by), 0);
    EXPECT_EQ(ReadConfigShort(other, L"x", &sh), 0);
    EXPECT_EQ(ReadConfigLong(other, L"x", &lo), 0);
    EXPECT_EQ(ReadConfigFloat(other, L"x", &f), 0);
    EXPECT_EQ(by, 0);
    EXPECT_EQ(sh, 0);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(f, -1.0f);

    // No file, a directory, a file of comments only: nothing is written.
    for (const CString& path : {W(m_dir.File("missing.ini")), W(m_dir.Path()), Write("; only\n\n# comments\n")}) {
        int v = 55;
        EXPECT_EQ(ReadConfigInt(path, L"port", &v), 0);
        EXPECT_EQ(v, 55);
    }
    // A null output is allowed, and the result still reports the match.
    EXPECT_EQ(ReadConfigInt(Write("port = 1\n"), L"port", nullptr), 1);
}

TEST_F(ConfigFile, OnlyRegularFilesOfAtMostAMegabyteAreRead) {
    // Before, a FIFO without a writer blocked the reader for good and /dev/zero took all memory.
    ASSERT_EQ(::mkfifo(m_dir.File("fifo.ini").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", m_dir.File("zero.ini"));
    const std::string head = "port = 7\n";
    const std::string bound(1 << 20, '#');
    struct Case {
        CString path;
        int readable;
        const wchar_t* reason;
    };
    // over.ini is the 9-byte head plus 1048576 - 8 fill bytes, 1048577 in all, one byte over the
    // limit. edge.ini drops one more fill byte to land on exactly 1048576 and is read. The fill
    // forms a single # comment line.
    const Case cases[] = {
        {W(m_dir.File("fifo.ini")), 0, L"neni to obycejny soubor"},
        {W(m_dir.File("zero.ini")), 0, L"neni to obycejny soubor"},
        {W(m_dir.Path()), 0, L"neni to obycejny soubor"},
        {Write(head + bound.substr(head.size() - 1), "over.ini"), 0, L"je vetsi nez 1048576 B"},
        {W(m_dir.File("missing.ini")), 0, L"nelze ho otevrit (Err.kod: 2)"},
        {Write(head + bound.substr(head.size()), "edge.ini"), 1, L""},
    };
    // Each path is read for the key and also asked for its reason, which is empty only for the
    // readable file.
    for (const Case& c : cases) {
        int v = 55;
        EXPECT_EQ(ReadConfigInt(c.path, L"port", &v), c.readable) << zf::cp::EncodeUtf8(c.path.view());
        EXPECT_EQ(v, c.readable ? 7 : 55) << zf::cp::EncodeUtf8(c.path.view());
        CString reason;
        EXPECT_EQ(CanReadConfigFile(c.path, &reason), c.readable) << zf::cp::EncodeUtf8(c.path.view());
        EXPECT_EQ(reason, c.reason);
    }
}

TEST_F(ConfigFile, TextValues) {
    struct Case { const char* content; int result; const wchar_t* value; };
    const Case cases[] = {
        {"name =\n", 1, L""},
        {"name = a = b\n", 1, L"a = b"},
        {"NAME=  Jan Nov\xC3\xA1k  \r\n", 1, L"Jan Nov\u00e1k"},
        {"name = ; not a comment\n", 1, L"; not a comment"},
        {"x = 1\nname = last", 1, L"last"},
    };
    // Values are trimmed on both sides but keep any "=" or ";" inside them, and UTF-8 bytes decode
    // to wide letters.
    for (const Case& c : cases) {
        CString value = L"before";
        EXPECT_EQ(ReadConfigString(Write(c.content), L"name", &value), c.result) << c.content;
        EXPECT_EQ(value, c.value) << c.content;
    }
}

TEST_F(ConfigFile, BooleanValues) {
    struct Case { const char* value; int result; int out; };
    // Only these exact lower-case words and digits are accepted. Anything else, including Yes,
    // answers 0 with the output set to 0.
    const Case cases[] = {
        {"yes", 1, 1}, {"ano", 1, 1}, {"true", 1, 1}, {"1", 1, 1},
        {"no", 1, 0}, {"ne", 1, 0}, {"false", 1, 0}, {"0", 1, 0},
        {"Yes", 0, 0}, {"x", 0, 0}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        int out = 7;
        EXPECT_EQ(ReadConfigBool(Write(std::string("flag = ") + c.value + "\n"), L"flag", &out), c.result) << c.value;
        EXPECT_EQ(out, c.out) << c.value;
    }
}

TEST_F(ConfigFile, NarrowAndWideNumbersKeepTheirLowBits) {
    // The body runs inside InBothLocales, so 2.5 must parse the same under each locale it applies.
    InBothLocales([this] {
        const CString file = Write("b = 300\ns = 70000\nl = 4294967297\nf = 2.5\nfx = -\n", "numbers.ini");
        char b = 0;
        short s = 0;
        int l = 0;
        float f = 0;
        EXPECT_EQ(ReadConfigByte(file, L"b", &b), 1);
        // 300 - 256 = 44, 70000 - 65536 = 4464, and 4294967297 = 2^32 + 1 keeps only 1 in 32 bits.
        // The 64-bit reader keeps that value whole.
        EXPECT_EQ(static_cast<unsigned char>(b), 44);
        EXPECT_EQ(ReadConfigByte(Write("bad = q\n"), L"bad", &b), 0);
        EXPECT_EQ(static_cast<unsigned char>(b), 0xFF);   // the invalid value's -1, from the last line
        EXPECT_EQ(ReadConfigByte(Write("bad = q\nz = 1\n"), L"bad", &b), 0);
        EXPECT_EQ(static_cast<unsigned char>(b), 0);      // the default, written by a later line
        EXPECT_EQ(ReadConfigShort(file, L"s", &s), 1);
        EXPECT_EQ(static_cast<unsigned short>(s), 4464);
        EXPECT_EQ(ReadConfigLong(file, L"l", &l), 1);
        EXPECT_EQ(l, 1);
        int64_t whole = 0;
        EXPECT_EQ(ReadConfigInt64(file, L"l", &whole), 1);
        EXPECT_EQ(whole, 4294967297LL);
        // An invalid value leaves -1 in the 64-bit and float outputs.
        EXPECT_EQ(ReadConfigInt64(file, L"fx", &whole), 0);
        EXPECT_EQ(whole, -1);
        EXPECT_EQ(ReadConfigFloat(file, L"f", &f), 1);
        EXPECT_EQ(f, 2.5f);
        EXPECT_EQ(ReadConfigFloat(file, L"fx", &f), 0);
        EXPECT_EQ(f, -1.0f);
    });
}

// One typed getter twice: reading the file for its key, and asking the copy read once.
template <class T>
struct Getter {
    const char* name;
    // The per-key reader, which takes the file and key by value.
    int (*perKey)(CString, CString, T*);
    // The matching CConfigFile member, asked of a copy that was read once.
    int (CConfigFile::*once)(const CString&, T*) const;
    T untouched;  // what the output holds before: a value the getters do not write here
};

std::string Shown(const CString& v) { return "\"" + zf::cp::EncodeUtf8(v.view()) + "\""; }
std::string Shown(float v) {  // the bits as well: a NaN equals itself
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return std::to_string(v) + " (" + std::to_string(bits) + ")";
}
// Integer types print through long long, so char and short show as numbers.
template <class T>
std::string Shown(T v) { return std::to_string(static_cast<long long>(v)); }

// Result and output of the copy's answer are those of the getter.
template <class T>
void ExpectSameAnswer(const Getter<T>& g, const CString& file, const CConfigFile& copy, const CString& key, const std::string& what) {
    // Both outputs start from the same untouched value, so a getter that writes where the other
    // does not is caught.
    T perKey = g.untouched, once = g.untouched;
    const int perKeyResult = g.perKey(file, key, &perKey);
    const int onceResult = (copy.*g.once)(key, &once);
    EXPECT_EQ(onceResult, perKeyResult) << what << ", " << g.name << " of \"" << zf::cp::EncodeUtf8(key.view()) << "\"";
    EXPECT_EQ(Shown(once), Shown(perKey)) << what << ", " << g.name << " of \"" << zf::cp::EncodeUtf8(key.view()) << "\"";
}

// Every key of every type, asked of the file both ways.
void ExpectSameAnswers(const CString& file, const std::string& what) {
    // The getter tables are static, so they are built once for every file checked.
    static const Getter<CString> text{"String", ReadConfigString, &CConfigFile::GetString, CString(L"untouched")};
    static const Getter<int> ints[] = {{"Bool", ReadConfigBool, &CConfigFile::GetBool, 77},
                                       {"Int", ReadConfigInt, &CConfigFile::GetInt, 77},
                                       {"Long", ReadConfigLong, &CConfigFile::GetLong, 77}};
    static const Getter<char> byte{"Byte", ReadConfigByte, &CConfigFile::GetByte, 'u'};
    static const Getter<short> word{"Short", ReadConfigShort, &CConfigFile::GetShort, 777};
    static const Getter<float> real{"Float", ReadConfigFloat, &CConfigFile::GetFloat, 7.25f};
    static const Getter<int64_t> wide{"Int64", ReadConfigInt64, &CConfigFile::GetInt64, 777};
    // Letter case, blanks around and inside, the empty key of lines without "=", a section's name, letters
    // beyond A-Z (compared as they are), a key cut by a NUL, and a key no file has.
    const CString keys[] = {L"port",  L"PORT",  L" port", L"name", L"flag", L"x y", L"",        L"[port]",
                            L"\u017elu\u0165", L"\u017dlu\u0165", CString(std::wstring(L"port\0x", 6)), L"f", L"missing"};
    // The copy reads the file once here, and its readability and reason must match those of
    // CanReadConfigFile.
    const CConfigFile copy(file);
    CString perKeyReason = L"none", onceReason = L"none";
    EXPECT_EQ(copy.IsRead(&onceReason), CanReadConfigFile(file, &perKeyReason)) << what;
    EXPECT_EQ(onceReason, perKeyReason) << what;
    for (const CString& key : keys) {
        ExpectSameAnswer(text, file, copy, key, what);
        for (const auto& g : ints) ExpectSameAnswer(g, file, copy, key, what);
        ExpectSameAnswer(byte, file, copy, key, what);
        ExpectSameAnswer(word, file, copy, key, what);
        ExpectSameAnswer(real, file, copy, key, what);
        ExpectSameAnswer(wide, file, copy, key, what);
    }
}

TEST_F(ConfigFile, AFileReadOnceAnswersEveryKeyAsItsGetter) {
    const std::string tricky[] = {
        "",
        "; only\n\n# comments\n",
        "Port = 10001\nPORT=20000\n",                        // duplicates: the first valid wins
        "port = abc\nport = 7\nport = 8\n",                  // an invalid one passed over
        "port = -\n",                                        // invalid, the last line: its value written
        "port = q\nz = 1\n",                                 // invalid, then another key's default
        "z = 1\nport = q\n",
        "port = 300\nport = 70000\nport = 4294967297\nport = -5\nport = 0x10\nport = 12abc\n",
        " ; port = 5\nport = 5 ; old\n# port = 9\n",
        "[port]\nport = 3\n[Other]\nport = 4\n",            // no sections: [x] is a line of the empty key
        "no equals sign\n = empty key\n=\n",
        "a = 1\r\nport = 4\r\n\r\nname = x y \r\n",
        "a = 1\nport = 8",                                   // the last line needs no line feed
        std::string("x = 2\0port = 3\n", 15),                 // a NUL ends the text
        "NAME=  Jan Nov\xC3\xA1k  \r\nname = second\n",
        "name = a = b\nname =\n",
        "\xFF\xFEport = 1\nport = \xC3\n\xC5\xBElu\xC5\xA5 = 6\n\xC5\xBDLU\xC5\xA4 = 7\n",  // broken UTF-8, letters beyond A-Z
        "flag = Yes\nflag = t\nFLAG = 0\n",
        "flag =\nflag = x\n",
        "f = 2.5\nf = 2,5\nf = nan\nf = -\n",
        "f = -\n",
        " x y = 1\nx  y = 2\n\tport\t=\t12 \t\n",
        "port\n",
        "\n\n\n   \t\n",
    };
    // Each tricky file is compared key by key across every type.
    for (const std::string& content : tricky) ExpectSameAnswers(Write(content), "\"" + content + "\"");

    // Files of lines from pieces of all those kinds, in many orders.
    const char* starts[] = {"", " ", "\t", ";", "#", "[", "\xC5\xBD"};
    const char* keys[] = {"port", "PORT", "name", "flag", "x y", "", "f", "\xC5\xBElu\xC5\xA5", "other"};
    const char* equals[] = {" = ", "=", "\t=\t", "==", "", " =\t"};
    const char* values[] = {"7", "abc", "-", "300", "70000", "4294967297", "yes", "Yes", "0x10", "2.5", "",
                            "; c", "a = b", "nan", "-1", "\xC3"};
    const char* ends[] = {"\n", "\r\n", " \n", "\n\n"};
    uint32_t seed = 12345;
    // A fixed-seed linear congruential generator makes the random files the same on every run. It
    // uses bits from the ninth up, because the low bits of such a generator repeat quickly.
    const auto next = [&seed](size_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<size_t>((seed >> 8) % n);
    };
    for (int file = 0; file < 150; ++file) {
        std::string content;
        // Each file has 1 to 8 lines, each built from a start, a key, a separator and a value.
        const size_t lines = 1 + next(8);
        for (size_t i = 0; i < lines; ++i) {
            content += std::string(starts[next(std::size(starts))]) + keys[next(std::size(keys))] + equals[next(std::size(equals))] +
                       values[next(std::size(values))];
            // Every line but the last gets an ending, and the last gets one half the time.
            if (i + 1 < lines || next(2)) content += ends[next(std::size(ends))];
        }
        ExpectSameAnswers(Write(content), "\"" + content + "\"");
    }

    // Files that are not read: no line for any key, and the same reason.
    ASSERT_EQ(::mkfifo(m_dir.File("fifo.ini").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", m_dir.File("zero.ini"));
    // Unreadable paths must give the copy no lines at all, so every key answers as a miss with the
    // same reason.
    for (const std::string& path : {m_dir.File("missing.ini"), m_dir.Path(), m_dir.File("fifo.ini"), m_dir.File("zero.ini"),
                                    m_dir.Write("over.ini", "port = 7\n" + std::string(1 << 20, '#'))}) {
        ExpectSameAnswers(W(path), path);
    }
}

TEST(ConfigLine, ParsersOfOneLine) {
    CString v = L"keep";
    // ParseConfigLine returns 1 and writes the value only when the line's key matches. Empty and
    // comment lines never match.
    EXPECT_EQ(ParseConfigLine(L"", L"a", &v), 0);
    EXPECT_EQ(ParseConfigLine(L"#a = 1", L"a", &v), 0);
    EXPECT_EQ(ParseConfigLine(L"b = 1", L"a", &v), 0);
    EXPECT_EQ(v, L"keep");
    EXPECT_EQ(ParseConfigLine(L"no equals sign", L"", &v), 1);   // keyless line: the whole line is the value
    EXPECT_EQ(v, L"no equals sign");
    EXPECT_EQ(ParseConfigLine(L"A = 1", L" a", &v), 0);          // the asked key is not trimmed
    int n = 0;
    // A mismatch writes -1, and "0x10" is accepted with the value 0.
    EXPECT_EQ(ParseConfigInt(L"b = 1", L"a", &n), 0);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(ParseConfigInt(L"a = 0x10", L"a", &n), 1);
    EXPECT_EQ(n, 0);
    // A null output still reports a match.
    EXPECT_EQ(ParseConfigBool(L"a = t", L"a", nullptr), 1);
}

TEST(ConfigLine, DefaultPathBesideTheProgram) {
    wchar_t dir[kPathBufferChars];
    ASSERT_EQ(GetProgramDirectory(dir, nullptr, nullptr), 1);
    // An empty name gives test_core.ini in the program directory, and a given name is joined to
    // that directory with a slash.
    EXPECT_EQ(GetIniFilePath(L""), CString(dir) + L"/test_core.ini");
    EXPECT_EQ(GetIniFilePath(L"a.ini"), CString(dir) + L"/a.ini");
}

} // namespace
