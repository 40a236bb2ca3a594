/*
 * Exercises Stack and Queue through their public calls and compares failures by message, using the
 * text failureOf returns for a lambda that raises an error. The queue tests move the head forward
 * and then add past the current capacity, so a value lost or reordered while the ring is copied to
 * a larger one shows up as a wrong string. The drain helper builds that string and empties the
 * queue as it does so.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/collections/queue.h"
#include "lib/collections/stack.h"
#include "lib/error.h"
#include "tests/support/test_helpers.h"

namespace {

using test_helpers::failureOf;

TEST(StackTest, LastInFirstOut) {
    Stack<std::string> s;
    s.push("a");
    s.push("b");
    s.push("c");
    EXPECT_EQ(s.size(), 3);
    EXPECT_EQ(s.peek(), "c");
    EXPECT_EQ(s.pop(), "c");
    EXPECT_EQ(s.pop(), "b");
    s.push("d");
    EXPECT_EQ(s.pop(), "d");
    EXPECT_EQ(s.pop(), "a");
    EXPECT_TRUE(s.isEmpty());
}

TEST(StackTest, EmptyStackFailures) {
    Stack<int> s;
    s.push(1);
    // Emptied by a pop rather than left fresh; the refused calls below must leave the size at 0,
    // not -1.
    s.pop();
    EXPECT_EQ(failureOf([&] { s.pop(); }), "pop: Attempting to pop an empty stack");
    EXPECT_EQ(failureOf([&] { s.peek(); }), "peek: Attempting to peek at an empty stack");
    EXPECT_EQ(s.size(), 0);
}

TEST(StackTest, CopiesAreIndependentAndIterateBottomToTop) {
    Stack<int> a;
    a.push(1);
    a.push(2);
    Stack<int> b = a;
    b.push(3);
    a.pop();
    std::string seen;
    for (int x : b)
        seen += std::to_string(x);
    EXPECT_EQ(seen, "123");
    EXPECT_EQ(a.size(), 1);
    EXPECT_EQ(a.peek(), 1);
}

// Takes the queue by reference and leaves it empty. Every value is followed by a space, the last
// one included, so expected strings end in a space too.
std::string drain(Queue<int>& q) {
    std::string s;
    while (!q.isEmpty())
        s += std::to_string(q.dequeue()) + " ";
    return s;
}

TEST(QueueTest, KeepsOrderAcrossWrapAroundAndGrowth) {
    Queue<int> q;
    for (int i = 1; i <= 9; i++)
        q.enqueue(i);
    std::string first;
    for (int i = 1; i <= 5; i++)
        first += std::to_string(q.dequeue()) + " ";
    EXPECT_EQ(first, "1 2 3 4 5 ");
    // The ring now wraps (head is 5) and must grow twice, from 10 to 20 to 40, while wrapped.
    for (int i = 10; i <= 30; i++)
        q.enqueue(i);
    // 6 to 9 are left from the first nine, and 10 to 30 add 21 more, which makes 25.
    EXPECT_EQ(q.size(), 25);
    std::string expected;
    for (int i = 6; i <= 30; i++)
        expected += std::to_string(i) + " ";
    EXPECT_EQ(drain(q), expected);
}

TEST(QueueTest, TenthEnqueueIntoFreshQueueKeepsAllTen) {
    Queue<int> q;
    for (int i = 0; i < 10; i++)
        q.enqueue(i);
    EXPECT_EQ(q.size(), 10);
    EXPECT_EQ(drain(q), "0 1 2 3 4 5 6 7 8 9 ");
}

TEST(QueueTest, LongRunOfMixedOperationsStaysFirstInFirstOut) {
    Queue<int> q;
    int next = 0;
    int expected = 0;
    // A round adds 0 to 6 values and takes at most 4, so the fill level keeps changing while the
    // head moves on. The values are consecutive, so next - expected is the exact size at each
    // check.
    for (int round = 0; round < 200; round++) {
        for (int i = 0; i < round % 7; i++)
            q.enqueue(next++);
        for (int i = 0; i < round % 5 && !q.isEmpty(); i++)
            ASSERT_EQ(q.dequeue(), expected++);
        ASSERT_EQ(q.size(), next - expected);
    }
    while (!q.isEmpty())
        ASSERT_EQ(q.dequeue(), expected++);
    EXPECT_EQ(expected, next);
}

TEST(QueueTest, EmptyQueueFailures) {
    Queue<std::string> q;
    EXPECT_EQ(failureOf([&] { q.dequeue(); }), "dequeue: Attempting to dequeue an empty queue");
    q.enqueue("x");
    EXPECT_EQ(q.peek(), "x");
    EXPECT_EQ(q.dequeue(), "x");
    EXPECT_EQ(failureOf([&] { q.dequeue(); }), "dequeue: Attempting to dequeue an empty queue");
    EXPECT_EQ(failureOf([&] { q.peek(); }), "peek: Attempting to peek at an empty queue");
    EXPECT_TRUE(q.isEmpty());
}

TEST(QueueTest, CopiesAreIndependentAndIterateFrontToBack) {
    Queue<int> a;
    for (int i = 0; i < 12; i++)
        a.enqueue(i);
    for (int i = 0; i < 8; i++)
        a.dequeue();
    Queue<int> b(a);
    b.enqueue(99);
    a.dequeue();
    std::string seen;
    for (int x : b)
        seen += std::to_string(x) + " ";
    EXPECT_EQ(seen, "8 9 10 11 99 ");
    EXPECT_EQ(drain(a), "9 10 11 ");
    // The drain left a empty, so this assignment has to fill it anew. The self-assignment after it
    // must not release the elements it is about to copy.
    a = b;
    a = a;
    EXPECT_EQ(drain(a), "8 9 10 11 99 ");
    EXPECT_EQ(b.size(), 5);
    b.clear();
    EXPECT_TRUE(b.isEmpty());
    b.enqueue(7);
    EXPECT_EQ(drain(b), "7 ");
}

}  // namespace
