/*
 * Tests two stacks: one holds records of eight ints and a float, the other holds three texts. The
 * tests cover capacity limits, newest-first popping, optional output pointers, clearing, text
 * dumps and concurrent use. The static_asserts check at compile time that neither stack can be
 * copied. Each test builds its own stacks. The concurrency test shares one stack of each kind
 * across four threads and drains whatever is left once they join.
 */
#include "calc/CommonMsgStack.h"
#include "calc/CommonStack.h"

#include "discovery/PrintCString.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

static_assert(!std::is_copy_constructible_v<CCommonStack> && !std::is_copy_assignable_v<CCommonStack>,
              "a stack owns its items");
// The text stack is checked for a stronger rule than the number stack: it must not be
// move-constructible either.
static_assert(!std::is_copy_constructible_v<CCommonMsgStack> && !std::is_move_constructible_v<CCommonMsgStack>,
              "a stack owns its items");

TEST(CommonStack, AFullStackDropsNewItemsAndPopsNewestFirst) {
    // Capacity 2: the third push is dropped rather than the oldest item, so the pops give item 2
    // and then item 1.
    CCommonStack stack(2);
    // Item i holds i through i + 7 and i * 0.5f, so item 2 is {2..9} with the float 1.0.
    for (int i = 1; i <= 3; ++i) stack.Push(i, i + 1, i + 2, i + 3, i + 4, i + 5, i + 6, i + 7, i * 0.5f);
    EXPECT_EQ(stack.GetCount(), 2);
    int v[8] = {};
    float f = 0;
    // Pop returns 1 when it took an item and 0 when the stack was empty.
    ASSERT_EQ(stack.Pop(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &f), 1);
    const int second[8] = {2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], second[i]);
    EXPECT_EQ(f, 1.0f);
    // Only the first output pointer is given; the rest of the item is discarded, yet the whole
    // item leaves the stack.
    ASSERT_EQ(stack.Pop(&v[0]), 1);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(stack.Pop(), 0);
    EXPECT_EQ(stack.GetCount(), 0);
}

TEST(CommonStack, UnlimitedPopWithoutOutputsClearAndDump) {
    // Capacity 0 means no limit, so all 1000 pushes stay.
    CCommonStack stack(0);
    for (int i = 0; i < 1000; ++i) stack.Push(i, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(stack.GetCount(), 1000);
    EXPECT_EQ(stack.Pop(), 1);  // no outputs: the item still goes
    EXPECT_EQ(stack.GetCount(), 999);
    stack.Clear();
    EXPECT_EQ(stack.GetCount(), 0);
    EXPECT_EQ(stack.Pop(), 0);

    // The dump starts with the count and the limit, then lists each item in braces, newest first,
    // with the float at three decimals and " \n" after each.
    EXPECT_EQ(CCommonStack(5).DumpToText(), L"0 items (max: 5): ");
    CCommonStack two(0);
    two.Push(1, 2, 3, 4, 5, 6, 7, 8, 1.5f);
    two.Push(-1, 0, 0, 0, 0, 0, 0, 9, -0.25f);
    // The item pushed second comes first in the dump because the dump runs from newest to oldest.
    EXPECT_EQ(two.DumpToText(), L"2 items (max: 0): {-1,0,0,0,0,0,0,9,-0.250} \n{1,2,3,4,5,6,7,8,1.500} \n");
}

TEST(CommonMsgStack, TextsInOrderAndTheirDump) {
    CCommonMsgStack stack(0);
    stack.Push(L"a", L"b", L"c");
    EXPECT_EQ(stack.DumpToText(), L"1 items (max: 0): {a,b,c} \n");
    // An empty text is stored as an empty text, not skipped.
    stack.Push(L"d", L"", L"f");
    // t2 starts as "x" to show that Pop overwrites it with the stored empty text.
    CString t1, t2 = L"x", t3;
    ASSERT_EQ(stack.Pop(&t1, &t2, &t3), 1);
    EXPECT_EQ(t1, L"d");
    EXPECT_EQ(t2, L"");
    EXPECT_EQ(t3, L"f");
    // A null output skips its text; the second text of the older item is "b".
    ASSERT_EQ(stack.Pop(nullptr, &t2), 1);
    EXPECT_EQ(t2, L"b");
    EXPECT_EQ(stack.Pop(&t1), 0);
    EXPECT_EQ(t1, L"d");  // untouched when empty

    // Capacity 1 keeps the first text and drops the second, so "1" comes out.
    CCommonMsgStack bounded(1);
    bounded.Push(L"1", L"", L"");
    bounded.Push(L"2", L"", L"");
    ASSERT_EQ(bounded.Pop(&t1), 1);
    EXPECT_EQ(t1, L"1");
}

// Several threads push, pop and dump at once: every item pushed is popped exactly once.
TEST(CommonStack, ConcurrentPushesAndPops) {
    CCommonStack stack(0);
    CCommonMsgStack texts(0);
    constexpr int kThreads = 4, kPerThread = 2000;
    std::atomic<long long> popped{0};
    std::atomic<int> poppedCount{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // The values run from 1 to n with none repeated across threads, so their sum
                // proves each item was popped exactly once.
                const int value = t * kPerThread + i + 1;
                stack.Push(value, 0, 0, 0, 0, 0, 0, 0, 0);
                texts.Push(L"x", L"y", L"z");
                int v = 0;
                // A pop may take another thread's item, so only the totals are checked. Each
                // thread pushes before it pops, so this pop always finds something.
                if (stack.Pop(&v)) {
                    popped += v;
                    ++poppedCount;
                }
                // A dump every 500 iterations runs DumpToText while other threads change the
                // stack; its text is thrown away.
                if (i % 500 == 0) (void)stack.DumpToText();
                CString s;
                // Each thread pops one text after pushing one, so a text is always there to take
                // and the text stack ends empty.
                texts.Pop(&s);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    int v = 0;
    // Any items still on the stack after the threads finish are drained here and added to the
    // totals.
    while (stack.Pop(&v)) {
        popped += v;
        ++poppedCount;
    }
    // n = 4 * 2000 = 8000, so the expected sum is 8000 * 8001 / 2 = 32004000.
    const long long n = static_cast<long long>(kThreads) * kPerThread;
    EXPECT_EQ(poppedCount.load(), n);
    EXPECT_EQ(popped.load(), n * (n + 1) / 2);
    EXPECT_EQ(texts.GetCount(), 0);
}

} // namespace
