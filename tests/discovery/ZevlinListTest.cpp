/*
 * Tests how discovered devices are formatted, sorted, marked as duplicates and kept in lists. Free
 * functions turn one ZevlinInfo record into the IP-and-port key, the name column and the
 * column-aligned list line. Other free functions work on a whole ZevlinList under an optional
 * ZevlinListLock. CZevlinDeviceLists keeps list 1, filled by AddToList during a search, and builds
 * list 2 from it through BuildListsAfterSearch or CreateZNList2; in list 2 a two-head unit becomes
 * one entry per head. The last tests drive the lists from two threads, checking the lock order and
 * concurrent adds against reads.
 */
#include "discovery/ZevlinDeviceLists.h"

#include "DeviceListFakes.h"
#include "core/TextConversion.h"
#include "discovery/FinderSearch.h"
#include "support/ExpectSameZevlinInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// Starts from the cleared record, so every field not given here keeps its reset value, for example
// nUnitType -1 and both ports -1.
ZevlinInfo Record(const wchar_t* ip, const wchar_t* mac = L"00-1A-2B-3C-4D-5E", const wchar_t* name = L"-") {
    ZevlinInfo r;
    ClearZevlinInfo(&r);
    r.szIP = ip;
    r.szMAC = mac;
    r.szDeviceName = name;
    return r;
}

// Sets only the fields the IP-and-port text depends on. The IP is the literal "IP", so the
// expected texts show just what follows it.
ZevlinInfo Typed(int type, int halvoria, int check0, int port0, int check1, int port1) {
    ZevlinInfo r = Record(L"IP");
    r.nUnitType = type;
    r.bnIsHalvoria = halvoria;
    r.bListenCheck0 = check0;
    r.nListenPort0 = port0;
    r.bListenCheck1 = check1;
    r.nListenPort1 = port1;
    return r;
}

// The converter of the list-line examples.
ZevlinInfo Converter(const wchar_t* ip = L"10.0.0.9") {
    ZevlinInfo r = Record(ip, L"00-1A-2B-3C-4D-5E", L"Hall");
    r.szPlatformName = L"Stm32";
    r.szAdditInfo = L"FW v.2.15";
    r.nUnitType = 2;
    r.bListenCheck0 = 1;
    r.nListenPort0 = 10001;
    return r;
}

// Returns the device names in list order, for checking the order a sort leaves.
std::vector<std::wstring> Names(const ZevlinList& list) {
    std::vector<std::wstring> v;
    for (const ZevlinInfo& r : list) v.push_back(r.szDeviceName.str());
    return v;
}

} // namespace

TEST(ZevlinList, IPAndPortTexts) {
    // Flags (0, 0) give the key the sort compares, and flags (1, 1) give the text of the list
    // line's column. For type 1 with bnIsHalvoria, ports 23 and 24 become DALI1 and DALI2 in the
    // key and any other port shows by number. For type 1 without it, port 10001 shows even when
    // unchecked, while port 23 never shows.
    struct Case {
        ZevlinInfo rec;
        const wchar_t* key;    // (0, 0)
        const wchar_t* line;   // (1, 1)
    } cases[] = {
        {Typed(2, 0, 1, 502, 0, -1), L"IP", L"IP :502"},
        {Typed(2, 0, 1, -1, 0, -1), L"IP:?", L"IP :?"},
        {Typed(2, 0, 0, 502, 0, -1), L"IP", L"IP"},
        {Typed(2, 0, 1, 502, 1, 503), L"IP", L"IP :502"},   // only head 1 counts for these types
        {Typed(1, 1, 1, 23, 1, 24), L"IP:DALI1:DALI2", L"IP :23 :24"},
        {Typed(1, 1, 1, 23, 0, -1), L"IP:DALI1", L"IP :23"},
        {Typed(1, 1, 0, -1, 1, 24), L"IP:DALI2", L"IP :24"},
        {Typed(1, 1, 1, 24, 1, 23), L"IP:24:23", L"IP :24 :23"},
        {Typed(1, 1, 1, -1, 1, 1000), L"IP:?:1000", L"IP :? :1000"},
        {Typed(1, 0, 1, 10001, 0, -1), L"IP:10001", L"IP:10001"},
        {Typed(1, 0, 0, 10001, 0, -1), L"IP:10001", L"IP:10001"},
        {Typed(1, 0, 1, 23, 0, -1), L"IP", L"IP"},
        {Typed(1, 0, 1, -1, 0, -1), L"IP", L"IP"},
        {Typed(-1, 0, 0, -1, 0, -1), L"IP", L"IP"},
    };
    // Each case is checked under both flag pairs, and each failure message names the other
    // expected text, which tells the cases apart.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatIPAndPort(&c.rec, 0, 0), CString(c.key)) << c.line;
        EXPECT_EQ(FormatIPAndPort(&c.rec, 1, 1), CString(c.line)) << c.key;
    }
    // A null record gives "?" rather than an empty text.
    EXPECT_EQ(FormatIPAndPort(nullptr, 1, 1), CString(L"?"));
    const ZevlinInfo r = Typed(2, 0, 1, 502, 0, -1);
    // The flags act separately: (0, 1) gives the port without the space before it, and (1, 0)
    // drops the port altogether.
    EXPECT_EQ(FormatIPAndPort(&r, 0, 1), CString(L"IP:502"));
    EXPECT_EQ(FormatIPAndPort(&r, 1, 0), CString(L"IP"));
}

TEST(ZevlinList, NameColumn) {
    ZevlinInfo cleared;
    ClearZevlinInfo(&cleared);
    // Flag 1 gives the unit-type name followed by the bracketed name, and flag 0 gives the
    // brackets only. In a cleared record, unit type -1 shows as Unknown and the name "-" shows as
    // [-].
    EXPECT_EQ(FormatRecordName(&cleared, 1), CString(L"Unknown   [-]"));
    EXPECT_EQ(FormatRecordName(&cleared, 0), CString(L"[-]"));
    EXPECT_EQ(FormatRecordName(nullptr, 1), CString(L""));

    ZevlinInfo r = Converter();
    // Type 2 shows as Quorvel. The additional info gets its own brackets, and only with flag 1.
    EXPECT_EQ(FormatRecordName(&r, 1), CString(L"Quorvel   [Hall] [FW v.2.15]"));
    EXPECT_EQ(FormatRecordName(&r, 0), CString(L"[Hall]"));
    r.bDuplicitIP = 1;
    // With flag 1 the duplicate note is plain text at the end, while with flag 0 it is bracketed.
    EXPECT_EQ(FormatRecordName(&r, 1), CString(L"Quorvel   [Hall] [FW v.2.15] duplicit IP!"));
    EXPECT_EQ(FormatRecordName(&r, 0), CString(L"[Hall] [duplicit IP!]"));
    r.szAdditInfo = L" duplicit IP!\t";   // shown once, as the note
    EXPECT_EQ(FormatRecordName(&r, 1), CString(L"Quorvel   [Hall] [duplicit IP!]"));
    r.szDeviceName = L"\r\n\v\f Hall\t";   // every kind of white space goes at both ends
    EXPECT_EQ(FormatRecordName(&r, 0), CString(L"[Hall] [duplicit IP!]"));
    // A name of white space only gives no brackets. With flag 1 only the padded type name is left,
    // and with flag 0 that padded type name is bracketed in the name's place.
    r.szDeviceName = L"  ";
    r.szAdditInfo.Empty();
    r.bDuplicitIP = 0;
    EXPECT_EQ(FormatRecordName(&r, 1), CString(L"Quorvel  "));
    EXPECT_EQ(FormatRecordName(&r, 0), CString(L"[Quorvel  ]"));
    // Type names are padded to nine characters: "Quorvel  " is 7 + 2 and "AnyZevlin" fills the
    // width exactly. The bracketed name follows after one more space.
    r.nUnitType = 4;
    EXPECT_EQ(FormatRecordName(&r, 1), CString(L"AnyZevlin"));
    r.nUnitType = 1;
    // bnIsHalvoria turns type 1's name into Halvoria, padded like the others.
    r.bnIsHalvoria = 1;
    EXPECT_EQ(FormatRecordName(&r, 0), CString(L"[Halvoria ]"));
}

TEST(ZevlinList, ListLines) {
    ZevlinInfo r = Converter();
    // With flag 0 the IP is padded to 16 characters (8 + 8 spaces here). With flag 1 IP-and-port
    // is padded to 20 (15 + 5). The MAC is padded to 19 (17 + 2), and the bracketed platform and
    // the name column follow.
    EXPECT_EQ(FormatDeviceListLine(r, 0), CString(L"10.0.0.9        00-1A-2B-3C-4D-5E  [Stm32] Quorvel   [Hall] [FW v.2.15]"));
    EXPECT_EQ(FormatDeviceListLine(r, 1), CString(L"10.0.0.9 :10001     00-1A-2B-3C-4D-5E  [Stm32] Quorvel   [Hall] [FW v.2.15]"));
    ZevlinInfo nb = Record(L"192.168.100.200", L"00-03-F4-01-02-03", L"");
    nb.szPlatformName = L"MOD5270";
    nb.nUnitType = 1;
    nb.bnIsHalvoria = 1;
    nb.bListenCheck0 = 1;
    nb.nListenPort0 = 23;
    nb.bListenCheck1 = 1;
    nb.nListenPort1 = 24;
    // Columns are minimum widths: a longer text pushes the rest on, nothing is cut.
    EXPECT_EQ(FormatDeviceListLine(nb, 1), CString(L"192.168.100.200 :23 :24 00-03-F4-01-02-03  [MOD5270] Halvoria "));
    // The 15-character IP still gets one space before the MAC, so the MAC starts right at column
    // 16.
    EXPECT_EQ(FormatDeviceListLine(nb, 0), CString(L"192.168.100.200 00-03-F4-01-02-03  [MOD5270] Halvoria "));
    // A text shows up to its first NUL, as a "%s" column does.
    nb.szMAC = CString(L"00-03\0-F4", 9);
    nb.szPlatformName = CString(L"MOD\0X", 5);
    // The MAC is cut at its NUL to "00-03" and padded as usual: 5 characters plus 14 spaces make
    // its 19.
    EXPECT_EQ(FormatDeviceListLine(nb, 0), CString(L"192.168.100.200 00-03" + CString(L' ', 12 + 2) + L"[MOD] Halvoria "));
}

// A unit's name and its module's name show their control characters as the log does ("\xNN"), so that one
// unit is always one line of the list and no text can draw in it; an ordinary text keeps its column.
TEST(ZevlinList, ListLinesShowControlCharactersAsTheLogDoes) {
    const struct {
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {L"Hall", L"Hall"},                          // ordinary text: unchanged
        {L"Sal \u017d-2", L"Sal \u017d-2"},          // printable beyond ASCII: unchanged
        {L"Hall\x1B[2J", L"Hall\\x1B[2J"},           // ESC
        {L"Hall\nB", L"Hall\\x0AB"},                 // LF
        {L"Hall\rB", L"Hall\\x0DB"},                 // CR
        {L"Hall\x7F", L"Hall\\x7F"},                 // DEL
        {L"Hall\x85\x9B", L"Hall\\x85\\x9B"},        // C1: NEL, CSI
        {L"Hall\u2028B\u2029", L"Hall\\u2028B\\u2029"},  // line and paragraph separators
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shown);
        ZevlinInfo stm = Converter();
        stm.szDeviceName = c.text;
        // The escaped name leaves every column before it in place; only the text inside the
        // brackets differs from a plain line.
        EXPECT_EQ(FormatDeviceListLine(stm, 0),
                  CString(L"10.0.0.9        00-1A-2B-3C-4D-5E  [Stm32] Quorvel   [") + c.shown + L"] [FW v.2.15]");
        EXPECT_EQ(FormatDeviceListLine(stm, 1),
                  CString(L"10.0.0.9 :10001     00-1A-2B-3C-4D-5E  [Stm32] Quorvel   [") + c.shown + L"] [FW v.2.15]");

        ZevlinInfo nb = Record(L"192.168.1.20", L"00-03-F4-01-02-03", L"");
        nb.szPlatformName = c.text;
        nb.nUnitType = 2;
        // The platform column escapes the same way. Type 2 with an empty name ends in the padded
        // "Quorvel  ".
        EXPECT_EQ(FormatDeviceListLine(nb, 0), CString(L"192.168.1.20    00-03-F4-01-02-03  [") + c.shown + L"] Quorvel  ");
    }
    // Up to a NUL, as before; what follows it is not shown.
    ZevlinInfo stm = Converter();
    // The LF before the NUL is escaped. Everything from the NUL on is gone, including the closing
    // bracket and the additional info, so the whole line ends there.
    stm.szDeviceName = CString(L"Ha\nll\0\x1B", 7);
    EXPECT_EQ(FormatDeviceListLine(stm, 0), CString(L"10.0.0.9        00-1A-2B-3C-4D-5E  [Stm32] Quorvel   [Ha\\x0All"));
}

TEST(ZevlinList, SortIsTextualAndStable) {
    ZevlinList list = {Record(L"10.0.0.9", L"A", L"nine"), Record(L"10.0.0.10", L"B", L"ten-1"),
                       Record(L"10.0.0.100", L"C", L"hundred"), Record(L"10.0.0.10", L"D", L"ten-2"),
                       Record(L"10.0.0.1", L"E", L"one"), Record(L"10.0.0.10", L"F", L"ten-3")};
    ZevlinListLock lock;
    SortZevlinList(&list, &lock);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"one", L"ten-1", L"ten-2", L"ten-3", L"hundred", L"nine"}));
    SortZevlinList(&list, nullptr);   // sorting a sorted list changes nothing
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"one", L"ten-1", L"ten-2", L"ten-3", L"hundred", L"nine"}));
    // A null list is ignored.
    SortZevlinList(nullptr, &lock);
    ZevlinList empty;
    SortZevlinList(&empty, &lock);
    EXPECT_TRUE(empty.empty());
}

// The sort gives exactly the order of the exchange sort that swaps neighbours whose keys are out of order,
// on a long list with many equal keys and two-head entries, and leaves every record whole.
TEST(ZevlinList, SortMatchesTheNeighbourExchangeOnALongList) {
    ZevlinList list;
    unsigned seed = 12345;
    // A fixed linear congruential generator, so every run builds the same 600 records. The comma
    // expression stores the new seed and returns 15 bits of it.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < 600; ++i) {
        CString ip, mac;
        ip.Format(L"10.0.%u.%u", next() % 3, next() % 40);
        mac.Format(L"00-00-00-00-%02X-%02X", i / 256, i % 256);   // says where the record came from
        // About a quarter become two-head units whose keys include a port part, so records sharing
        // an IP can still differ in key.
        ZevlinInfo r = next() % 4 == 0 ? Typed(1, 1, 1, next() % 2 ? 23 : 4001, 1, 24) : Converter();
        r.szIP = ip;
        r.szMAC = mac;
        // The first raw byte is i modulo 256, a second check that each sorted record is whole and
        // is the expected input record.
        r.byaRawData[0] = static_cast<uint8_t>(i);
        list.push_back(r);
    }
    // The records with their keys, exchanged pairwise until no neighbours are out of order.
    std::vector<std::pair<CString, ZevlinInfo>> exchanged;
    for (const ZevlinInfo& r : list) exchanged.emplace_back(FormatIPAndPort(&r, 0, 0), r);
    // The exchange swaps only on a strictly greater key, so records with equal keys keep their
    // input order. This is the stable reference the sort must reproduce.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 1; i < exchanged.size(); ++i) {
            if (exchanged[i - 1].first.Compare(exchanged[i].first) > 0) {
                std::swap(exchanged[i - 1], exchanged[i]);
                swapped = true;
            }
        }
    }
    ZevlinList expected;
    for (const auto& e : exchanged) expected.push_back(e.second);
    SortZevlinList(&list, nullptr);
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // Each input record has its own MAC, so the MAC identifies which record landed at each
        // position. ASSERT stops at the first misplaced one.
        ASSERT_EQ(list[i].szMAC, expected[i].szMAC) << i;
        EXPECT_EQ(list[i].byaRawData[0], expected[i].byaRawData[0]) << i;
        EXPECT_EQ(list[i].szIP, expected[i].szIP) << i;
    }
}

TEST(ZevlinList, DuplicateIPs) {
    struct Case {
        const char* name;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> records;   // IP, MAC
        std::vector<int> marked;
    } cases[] = {
        {"same IP, different MACs", {{L"10.0.0.9", L"M1"}, {L"10.0.0.9", L"M2"}}, {1, 1}},
        {"a third with the first MAC", {{L"10.0.0.9", L"M1"}, {L"10.0.0.9", L"M2"}, {L"10.0.0.9", L"M1"}}, {1, 1, 1}},
        {"same IP, same MAC", {{L"10.0.0.9", L"M1"}, {L"10.0.0.9", L"M1"}}, {0, 0}},
        {"MACs differing in case only", {{L"10.0.0.9", L"aa-bb"}, {L"10.0.0.9", L"AA-BB"}}, {1, 1}},
        {"different IPs, same MAC", {{L"10.0.0.9", L"M1"}, {L"10.0.0.90", L"M1"}}, {0, 0}},
        {"mixed", {{L"1.1.1.1", L"M1"}, {L"2.2.2.2", L"M2"}, {L"1.1.1.1", L"M3"}, {L"3.3.3.3", L"M4"}, {L"3.3.3.3", L"M4"}}, {1, 0, 1, 0, 0}},
        {"one record", {{L"10.0.0.9", L"M1"}}, {0}},
    };
    // Records sharing an IP are marked only when that IP has more than one MAC, and MACs compare
    // case-sensitively. Identical MACs under one IP are not marked. In "a third with the first
    // MAC" all three are marked, because that IP has two distinct MACs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZevlinList list;
        for (auto [ip, mac] : c.records) {
            list.push_back(Record(ip, mac));
            list.back().bDuplicitIP = 1;   // stale marks are cleared
        }
        ZevlinListLock lock;
        MarkDuplicateIPs(&list, &lock);
        for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].bDuplicitIP, c.marked[i]) << i;
    }
    // A null list and a null lock are accepted.
    MarkDuplicateIPs(nullptr, nullptr);
}

TEST(ZevlinList, DuplicatesShowInTheLines) {
    CZevlinDeviceLists lists;
    lists.AddToList(Converter());
    ZevlinInfo other = Converter();
    other.szMAC = L"00-1A-2B-3C-4D-5F";
    lists.AddToList(other);
    lists.BuildListsAfterSearch();
    FakeListBox box;
    lists.FillListBox(&box, 0);
    ASSERT_EQ(box.lines.size(), 2u);
    EXPECT_EQ(box.lines[0], CString(L"10.0.0.9        00-1A-2B-3C-4D-5E  [Stm32] Quorvel   [Hall] [FW v.2.15] duplicit IP!"));
    EXPECT_EQ(box.lines[1], CString(L"10.0.0.9        00-1A-2B-3C-4D-5F  [Stm32] Quorvel   [Hall] [FW v.2.15] duplicit IP!"));
}

TEST(ZevlinList, PortListSplitsTwoHeadUnits) {
    CZevlinDeviceLists lists;
    ZevlinInfo gw = Record(L"10.0.0.20", L"00-03-F4-00-00-01", L"gw");
    gw.nUnitType = 1;
    gw.bnIsHalvoria = 1;
    gw.bListenCheck0 = gw.bListenCheck1 = 1;
    gw.nListenPort0 = 23;
    gw.nListenPort1 = 24;
    lists.AddToList(gw);
    lists.AddToList(Converter(L"10.0.0.3"));
    lists.BuildListsAfterSearch();
    // List 1 holds the two units. List 2 holds one entry per head of the gateway plus the
    // converter, three in all.
    ASSERT_EQ(lists.GetList1Count(), 2);
    ASSERT_EQ(lists.GetList2Count(), 3);
    ZevlinInfo rec;
    // Each split entry keeps one head: the other head's check is 0 and its port -1, so the key
    // names only the head that stays. The entry stays a Halvoria unit.
    EXPECT_EQ(lists.GetRecordAtList2(0, nullptr, nullptr, &rec), CString(L"10.0.0.20"));
    EXPECT_EQ(FormatIPAndPort(&rec, 0, 0), CString(L"10.0.0.20:DALI1"));
    EXPECT_EQ(rec.bListenCheck1, 0);
    EXPECT_EQ(rec.nListenPort1, -1);
    EXPECT_EQ(rec.bnIsHalvoria, 1);
    lists.GetRecordAtList2(1, nullptr, nullptr, &rec);
    EXPECT_EQ(FormatIPAndPort(&rec, 0, 0), CString(L"10.0.0.20:DALI2"));
    EXPECT_EQ(rec.bListenCheck0, 0);
    EXPECT_EQ(rec.nListenPort0, -1);
    EXPECT_EQ(lists.GetRecordAtList2(2, nullptr, nullptr, nullptr), CString(L"10.0.0.3"));
    FakeListBox box;
    lists.FillListBox(&box, 1);
    ASSERT_EQ(box.lines.size(), 3u);
    // In the list box each split entry shows only its own port. The platform brackets are empty
    // because the gateway's platform was never set.
    EXPECT_EQ(box.lines[0], CString(L"10.0.0.20 :23       00-03-F4-00-00-01  [] Halvoria  [gw]"));
    EXPECT_EQ(box.lines[1], CString(L"10.0.0.20 :24       00-03-F4-00-00-01  [] Halvoria  [gw]"));
    // The IP texts follow list order joined by ", ", so the split gateway's IP appears twice in
    // list 2.
    EXPECT_EQ(lists.GetList1IPAddrs(), CString(L"10.0.0.20, 10.0.0.3"));
    EXPECT_EQ(lists.GetList2IPAddrs(), CString(L"10.0.0.20, 10.0.0.20, 10.0.0.3"));
}

TEST(ZevlinList, PortListWithDuplicateCheckNotesAndDoesNotSplit) {
    CZevlinDeviceLists lists;
    ZevlinInfo gw = Record(L"10.0.0.20", L"M1", L"gw");
    gw.nUnitType = 1;
    gw.bnIsHalvoria = 1;
    lists.AddToList(gw);
    lists.AddToList(Record(L"10.0.0.20", L"M1", L"again"));
    lists.AddToList(Record(L"10.0.0.21", L"M2", L"alone"));
    lists.CreateZNList2(1);
    ASSERT_EQ(lists.GetList2Count(), 3);
    ZevlinInfo r;
    for (int i = 0; i < 2; ++i) {
        lists.GetRecordAtList1(i, nullptr, nullptr, &r);
        EXPECT_EQ(r.szAdditInfo, CString(L"duplicit IP!")) << i;
        lists.GetRecordAtList2(i, nullptr, nullptr, &r);
        EXPECT_EQ(r.szAdditInfo, CString(L"duplicit IP!")) << i;
    }
    lists.GetRecordAtList2(2, nullptr, nullptr, &r);
    EXPECT_EQ(r.szAdditInfo, CString(L""));
}

TEST(ZevlinList, RecordAccessByIndex) {
    CZevlinDeviceLists lists;
    ZevlinInfo a = Converter();
    a.nListenPort0 = 0;
    a.nListenPort1 = 24;
    lists.AddToList(a);
    CString mac = L"x";
    int port = 5;
    ZevlinInfo copy = Converter();
    // The outputs overwrite what copy already held, and the returned text is the IP.
    EXPECT_EQ(lists.GetRecordAtList1(0, &mac, &port, &copy), CString(L"10.0.0.9"));
    EXPECT_EQ(mac, CString(L"00-1A-2B-3C-4D-5E"));
    EXPECT_EQ(port, 24);   // port 0 is not a port: the second head's is reported
    EXPECT_EQ(copy.szDeviceName, CString(L"Hall"));
    for (int index : {-1, 1, 1000}) {
        EXPECT_EQ(lists.GetRecordAtList1(index, &mac, &port, &copy), CString(L"")) << index;
        EXPECT_EQ(mac, CString(L""));
        EXPECT_EQ(port, -1);
        EXPECT_EQ(copy.szIP, CString(L""));
        EXPECT_EQ(copy.szDeviceName, CString(L""));
        EXPECT_EQ(copy.nUnitType, -1);
        EXPECT_EQ(copy.nRawDataLen, -1);
        EXPECT_EQ(copy.nListenPort0, -1);
    }
    // With no list at all the result is the same empty one.
    EXPECT_EQ(GetRecordAt(nullptr, nullptr, 0, &mac, &port, nullptr), CString(L""));
    CString ip = L"x";
    // GetFirstRecordIP returns 1 and reports port 0 as it is, unlike GetRecordAtList1, which
    // passed over it to the second head's port.
    EXPECT_EQ(lists.GetFirstRecordIP(&ip, &port), 1);
    EXPECT_EQ(ip, CString(L"10.0.0.9"));
    EXPECT_EQ(port, 0);
    lists.ClearList1();
    // On an empty list it returns 0 and resets the IP and port, and null outputs are accepted.
    EXPECT_EQ(lists.GetFirstRecordIP(&ip, &port), 0);
    EXPECT_EQ(ip, CString(L""));
    EXPECT_EQ(port, -1);
    EXPECT_EQ(lists.GetFirstRecordIP(nullptr, nullptr), 0);
}

TEST(ZevlinList, CopyAndAppend) {
    CZevlinDeviceLists lists;
    lists.AddToList(Record(L"1.1.1.1"));
    lists.AddToList(Record(L"2.2.2.2"));
    ZevlinList dest = {Record(L"9.9.9.9")};
    // Copying replaces the destination's contents. List 2 was never built, so copying it leaves
    // dest empty.
    lists.CopyListTo(0, &dest);
    ASSERT_EQ(dest.size(), 2u);
    lists.CopyListTo(1, &dest);
    EXPECT_TRUE(dest.empty());
    lists.CopyListTo(0, nullptr);
    // Copying a list onto itself leaves it unchanged.
    lists.CopyListTo(0, lists.GetListByFlag(0));
    EXPECT_EQ(lists.GetList1Count(), 2);

    ZevlinList all = {Record(L"9.9.9.9")};
    AppendList(&all, lists.GetListByFlag(0), lists.GetListLockByFlag(0));
    ASSERT_EQ(all.size(), 3u);
    AppendList(&all, &all, nullptr);   // onto itself: doubled, nothing walked twice
    EXPECT_EQ(all.size(), 6u);
    AppendList(nullptr, &all, nullptr);
    AppendList(&all, nullptr, nullptr);
    EXPECT_EQ(CountRecordsWithIP(&all, L"9.9.9.9"), 2);
    EXPECT_EQ(CountRecordsWithIP(&all, L""), 0);
    ZevlinList spare = {Record(L"7.7.7.7"), Record(L"8.8.8.8")};
    AppendList(&all, std::move(spare), nullptr);   // a list no longer needed gives its records away
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[7].szIP, CString(L"8.8.8.8"));
    EXPECT_TRUE(spare.empty());
    // ConcatStrings takes either two or three texts.
    EXPECT_EQ(ConcatStrings(L"a", L"b", L"c"), CString(L"abc"));
    EXPECT_EQ(ConcatStrings(L"a", L"b"), CString(L"ab"));
}

// List 1 takes a bounded number of records per search; the first one refused says so once, and emptying
// the list (the next search) opens it again.
TEST(ZevlinList, List1KeepsABoundedNumberOfRecords) {
    CZevlinDeviceLists lists;
    const ZevlinInfo unit = Converter();
    // While there is room, AddToList returns the new record's index.
    for (int i = 0; i < CZevlinDeviceLists::kMaxList1Records; ++i) ASSERT_EQ(lists.AddToList(unit), i);
    testing::internal::CaptureStderr();
    EXPECT_EQ(lists.AddToList(unit), -1);
    EXPECT_EQ(lists.AddToList(unit), -1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lists.GetList1Count(), CZevlinDeviceLists::kMaxList1Records);
    const std::string warning = "[Warning]";
    // The log must end in exactly this text, and its 20000 matches the count checked above.
    const std::string text = "CZevlinDeviceLists::AddToList() - seznam 1 ma 20000 zaznamu, vic jedno hledani neuklada: "
                             "dalsi odpovedi tohoto hledani se do seznamu nedostanou\n";
    // The log starts with the level tag and ends in the text. A single newline in all shows that
    // the second refusal logged nothing.
    EXPECT_EQ(log.rfind(warning, 0), 0u) << log;
    EXPECT_TRUE(log.ends_with(text)) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

    // ClearList1 opens the list again and re-arms the warning, so the next overflow logs it once
    // more.
    lists.ClearList1();
    EXPECT_EQ(lists.AddToList(unit), 0);
    for (int i = 1; i < CZevlinDeviceLists::kMaxList1Records; ++i) lists.AddToList(unit);
    testing::internal::CaptureStderr();
    EXPECT_EQ(lists.AddToList(unit), -1);
    log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.ends_with(text)) << log;
}

// Compacting list 1 moves its records to fresh memory: the same records in the same order, and the room a
// long list keeps for the rest of its search.
TEST(ZevlinList, CompactingList1KeepsItsRecordsOrderAndRoom) {
    CZevlinDeviceLists lists;
    ZevlinList expected;
    for (int i = 0; i < CZevlinDeviceLists::kList1FullRoomFrom + 100; ++i) {
        // Each record gets its own IP, port and raw byte, so ExpectSameZevlinInfo catches any
        // record that is mixed up or only partly copied.
        ZevlinInfo unit = Converter(CString(L"10.0.") + IntToCStr(i / 250) + L"." + IntToCStr(i % 250));
        unit.nListenPort0 = i;
        unit.byaRawData[i % 328] = static_cast<uint8_t>(i);
        unit.nRawDataLen = 328;
        expected.push_back(unit);
        lists.AddToList(unit);
    }
    // This capacity was reached after more than kList1FullRoomFrom adds. Compacting must keep it,
    // and it must be at least kMaxList1Records.
    const size_t room = lists.GetListByFlag(0)->capacity();
    lists.CompactList1();
    const ZevlinList& compacted = *lists.GetListByFlag(0);
    ASSERT_EQ(compacted.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ExpectSameZevlinInfo(compacted[i], expected[i]);
    EXPECT_EQ(compacted.capacity(), room);
    EXPECT_GE(room, static_cast<size_t>(CZevlinDeviceLists::kMaxList1Records));
}

TEST(ZevlinList, FillListBoxEmptiesFirst) {
    // Each fill is one whole fill of the list box (it may show the lines only at the fill's end), also when
    // there is no list to show.
    FakeListBox box;
    box.lines = {L"old"};
    ZevlinList list = {Converter()};
    // The old line goes, and resets and fills each count one for the call.
    FillListBox(&box, &list, nullptr, 0);
    ASSERT_EQ(box.lines.size(), 1u);
    EXPECT_EQ(box.lines[0], FormatDeviceListLine(list[0], 0));
    EXPECT_EQ(box.resets, 1);
    EXPECT_EQ(box.fills, 1);
    // A null list still runs one whole fill, leaving the box empty and no longer filling.
    FillListBox(&box, nullptr, nullptr, 0);
    EXPECT_TRUE(box.lines.empty());
    EXPECT_EQ(box.fills, 2);
    EXPECT_FALSE(box.filling);
    // A null box is ignored.
    FillListBox(nullptr, &list, nullptr, 0);
}

TEST(ZevlinList, DeviceCombo) {
    ZevlinList list = {Converter(L"10.0.0.9"), Converter(L"10.0.0.3")};
    list[1].szDeviceName.Empty();
    FakeComboBox combo;

    // Each entry is the IP and the name column with flag 0, and an empty name shows the padded
    // type. The preselection gets an entry of its own, added last. The selection still goes to the
    // matching list entry, index 1.
    FillDeviceCombo(&combo, L"10.0.0.3", 10001, &list, nullptr);
    ASSERT_EQ(combo.entries.size(), 3u);
    EXPECT_EQ(combo.entries[0], CString(L"10.0.0.9 [Hall]"));
    EXPECT_EQ(combo.entries[1], CString(L"10.0.0.3 [Quorvel  ]"));
    EXPECT_EQ(combo.entries[2], CString(L"10.0.0.3 :10001"));   // the preselection's own entry ends up last
    EXPECT_EQ(combo.sel, 1);

    FillDeviceCombo(&combo, L"10.0.0.3", -1, &list, nullptr);   // any port matches
    EXPECT_EQ(combo.sel, 1);

    FillDeviceCombo(&combo, L"10.0.0.7", 502, &list, nullptr);   // no match: the edit text shows it
    EXPECT_EQ(combo.sel, -1);
    EXPECT_EQ(combo.text, CString(L"10.0.0.7 :502"));

    // A preselection that already holds a port is added as given, without the port argument.
    FillDeviceCombo(&combo, L"10.0.0.7:80", 502, &list, nullptr);
    EXPECT_EQ(combo.entries.back(), CString(L"10.0.0.7:80"));

    // An empty preselection adds no entry, so only the two list entries remain.
    FillDeviceCombo(&combo, L"", 502, &list, nullptr);   // nothing to preselect: the first entry
    EXPECT_EQ(combo.entries.size(), 2u);
    EXPECT_EQ(combo.sel, 0);

    FillDeviceCombo(nullptr, L"", 0, &list, nullptr);
}

TEST(ZevlinList, BothListLocksAreTakenList1First) {
    CZevlinDeviceLists lists;
    lists.AddToList(Converter());
    ZevlinListLock* lock1 = lists.GetListLockByFlag(0);
    ZevlinListLock* lock2 = lists.GetListLockByFlag(1);
    lock1->lock();
    std::atomic<bool> done{false};
    std::atomic<long> builderTid{0};
    // The builder records its thread id, so the test can see it blocked on list 1's lock.
    std::thread builder([&] {
        builderTid = static_cast<long>(::syscall(SYS_gettid));
        lists.CreateZNList2(0);
        done = true;
    });
    ASSERT_TRUE(zf::test::WaitUntil([&] { return builderTid != 0; }));
    ASSERT_TRUE(zf::test::WaitUntilBlockedOnALock(builderTid));
    // The builder waits for list 1's lock without holding list 2's.
    EXPECT_FALSE(done.load());
    // While the builder waits, list 2's lock must be free. The probe takes it from a thread of its
    // own and releases it right away.
    std::thread probe([&] {
        const bool free2 = lock2->try_lock();
        EXPECT_TRUE(free2);
        if (free2) lock2->unlock();
    });
    probe.join();
    lock1->unlock();
    builder.join();
    // Once list 1 is released the build finishes, and list 2 holds the one record.
    EXPECT_EQ(lists.GetList2Count(), 1);
}

TEST(ZevlinList, WorkerAppendsWhileTheDialogReads) {
    CZevlinDeviceLists lists;
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; i < 2000 && !stop; ++i) {
            ZevlinInfo r = Converter();
            r.szIP.Format(L"10.0.%i.%i", i / 250, i % 250);
            lists.AddToList(r);
        }
    });
    FakeListBox box;
    // The dialog side rebuilds, fills and reads while the worker keeps adding. The loop must
    // finish with every call returning.
    for (int i = 0; i < 50; ++i) {
        lists.BuildListsAfterSearch();
        lists.FillListBox(&box, i % 2);
        (void)lists.GetList1IPAddrs();
    }
    worker.join();
    // A last build after the worker has joined makes list 2 match the complete list 1.
    lists.BuildListsAfterSearch();
    EXPECT_EQ(lists.GetList1Count(), 2000);
    EXPECT_EQ(lists.GetList2Count(), 2000);
}
