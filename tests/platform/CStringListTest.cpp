/*
 * Walks a CStringList while removing from it, then checks insertion at either end and around a
 * position, lookup by index and by value, head and tail removal, copying and moving.
 */
#include "platform/winapi/CStringList.h"
#include "support/CStringListItems.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using zf::test::Items;

TEST(CStringList, PositionsSurviveRemovalWhileWalking) {
    CStringList list;
    for (const wchar_t* s : {L"a", L"drop", L"b", L"drop", L"drop"}) list.AddTail(s);
    POSITION pos = list.GetHeadPosition();
    while (pos) {
        // The position is saved before GetNext moves pos on, so RemoveAt drops the node just read
        // while pos already points past it.
        POSITION here = pos;
        if (list.GetNext(pos) == L"drop") list.RemoveAt(here);
    }
    EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(list.GetCount(), 2);
    list.InsertAfter(list.GetHeadPosition(), L"m");
    list.AddHead(L"h");
    // InsertBefore with a null position appends at the tail.
    list.InsertBefore(nullptr, L"t");
    EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"h", L"a", L"m", L"b", L"t"}));
    EXPECT_EQ(list.GetAt(list.FindIndex(2)), L"m");
    // An index past the end gives a null position.
    EXPECT_EQ(list.FindIndex(5), nullptr);
    EXPECT_EQ(list.Find(L"b"), list.FindIndex(3));
    EXPECT_EQ(list.RemoveHead(), L"h");
    EXPECT_EQ(list.RemoveTail(), L"t");
    CStringList copy = list;
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    // The copy keeps its items after the original is emptied.
    EXPECT_EQ(Items(copy), (std::vector<std::wstring>{L"a", L"m", L"b"}));
    CStringList moved = std::move(copy);
    EXPECT_EQ(moved.GetCount(), 3);
    EXPECT_EQ(moved.GetTail(), L"b");
}

} // namespace
