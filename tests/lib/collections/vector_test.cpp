/*
 * Checks Vector's growth, element access, insertion, removal, copying and iterators. The
 * makeVector helper builds a vector by repeated add calls and contents turns one back into text,
 * so most tests change a vector and compare one string. Capacity is tested as part of the
 * contract: it starts at 0, goes to 1 and then doubles, and several tests depend on knowing
 * exactly when a vector is full.
 */
#include "lib/collections/vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "lib/error.h"
#include "tests/support/test_helpers.h"

namespace {

// Elements go in one by one, so the capacity follows the doubling rule and not the length of the
// list: two values give a capacity of 2, but three give 4.
Vector<int> makeVector(std::initializer_list<int> values) {
    Vector<int> v;
    for (int x : values)
        v.add(x);
    return v;
}

std::string contents(const Vector<int>& v) {
    std::string s;
    for (int x : v)
        s += std::to_string(x) + " ";
    return s;
}

using test_helpers::failureOf;

TEST(VectorTest, CapacityDoublesFromOneAsElementsAreAdded) {
    Vector<int> v;
    EXPECT_EQ(v.capacity(), 0);
    // Entry i is the capacity after i + 1 adds. The fifth add finds four elements in four slots
    // and doubles to 8; the ninth doubles to 16.
    const int expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; i++) {
        v.add(i);
        EXPECT_EQ(v.capacity(), expected[i]) << "after " << i + 1 << " adds";
    }
    EXPECT_EQ(v.size(), 9);
    EXPECT_EQ(contents(v), "0 1 2 3 4 5 6 7 8 ");
}

TEST(VectorTest, FilledConstructorHasExactCapacity) {
    Vector<std::string> v(3, "x");
    EXPECT_EQ(v.size(), 3);
    EXPECT_EQ(v.capacity(), 3);
    EXPECT_EQ(v[2], "x");
    // The constructor allocated exactly three slots, so this add doubles 3 to 6; capacities are
    // not rounded to powers of two.
    v.add("y");
    EXPECT_EQ(v.capacity(), 6);
}

TEST(VectorTest, InsertShiftsLaterElementsUp) {
    Vector<int> v = makeVector({1, 2, 3});
    v.insert(0, 10);
    // The index counts in the vector as it now stands, 10 1 2 3, so 20 lands between 1 and 2.
    v.insert(2, 20);
    v.insert(v.size(), 30);  // at count appends
    EXPECT_EQ(contents(v), "10 1 20 2 3 30 ");
}

TEST(VectorTest, RemoveShiftsLaterElementsDown) {
    Vector<int> v = makeVector({1, 2, 3, 4});
    v.remove(1);
    EXPECT_EQ(contents(v), "1 3 4 ");
    // Index 2 is now the last element, 4, since the earlier removal moved it down from index 3.
    // Removing index 0 next takes the 1 and leaves 3 alone.
    v.remove(2);
    v.remove(0);
    EXPECT_EQ(contents(v), "3 ");
    v.remove(0);
    EXPECT_TRUE(v.isEmpty());
}

TEST(VectorTest, IndexFailuresNameTheOperation) {
    Vector<int> v = makeVector({1, 2, 3});
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* message;
    };
    const Case cases[] = {
        {"get -1", [&] { v.get(-1); }, "get: index out of range"},
        {"get count", [&] { v.get(3); }, "get: index out of range"},
        {"[] count", [&] { v[3]; }, "Selection index out of range"},
        {"[] -1", [&] { v[-1]; }, "Selection index out of range"},
        {"const [] count", [&] { static_cast<const Vector<int>&>(v)[3]; },
         "Selection index out of range"},
        {"insert count+1", [&] { v.insert(4, 9); }, "insert: index out of range"},
        {"insert -1", [&] { v.insert(-1, 9); }, "insert: index out of range"},
        {"remove count", [&] { v.remove(3); }, "remove: index out of range"},
        {"remove -1", [&] { v.remove(-1); }, "remove: index out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failureOf(c.action), c.message);
        // The same vector serves all the cases, so a refused call that changed it would also upset
        // the cases that follow.
        EXPECT_EQ(contents(v), "1 2 3 ");
    }
    EXPECT_EQ(makeVector({}).size(), 0);
    EXPECT_EQ(failureOf([] { makeVector({}).get(0); }), "get: index out of range");
}

TEST(VectorTest, RefusedInsertStillGrowsAFullVector) {
    Vector<int> v = makeVector({1, 2});
    // The test needs a full vector. Room is made before the index is checked, so even the refused
    // insert below doubles the capacity from 2 to 4 while the elements stay as they were.
    ASSERT_EQ(v.capacity(), 2);
    EXPECT_EQ(failureOf([&] { v.insert(5, 0); }), "insert: index out of range");
    EXPECT_EQ(v.capacity(), 4);
    EXPECT_EQ(contents(v), "1 2 ");
    // Not full any more: a second refusal does not grow it again.
    EXPECT_EQ(failureOf([&] { v.insert(5, 0); }), "insert: index out of range");
    EXPECT_EQ(v.capacity(), 4);
}

TEST(VectorTest, AddingOwnElementWhileGrowingKeepsItsValue) {
    Vector<std::string> v;
    v.add("first");
    v.add("second");
    ASSERT_EQ(v.size(), v.capacity());
    v.add(v[0]);  // the reference points into the array that growing releases
    EXPECT_EQ(v[2], "first");
    // There is a free slot this time, so nothing is reallocated, but the argument still refers to
    // slot 2. Shifting first, second, first up by one puts "second" into that slot, so the value
    // has to be saved before the shift.
    v.insert(0, v[2]);
    EXPECT_EQ(v[0], "first");
}

TEST(VectorTest, CopiesAreIndependent) {
    Vector<std::string> a;
    a.add("x");
    a.add("y");
    Vector<std::string> b(a);
    Vector<std::string> c;
    // Gives c an element of its own, so that the assignment has to replace contents and not just
    // fill an empty vector.
    c.add("old");
    c = a;
    b[0] = "changed";
    c.remove(1);
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(a[0], "x");
    EXPECT_EQ(a[1], "y");
    EXPECT_EQ(b[0], "changed");
    EXPECT_EQ(c.size(), 1);

    Vector<std::string>& same = a;
    a = same;
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(a[1], "y");

    Vector<int> empty;
    Vector<int> emptyCopy(empty);
    emptyCopy.add(1);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(VectorTest, IteratorsWorkWithStandardSort) {
    Vector<double> v;
    for (double d : {3.5, -1.0, 2.0, 10.0, 0.0, 2.0})
        v.add(d);
    std::sort(v.begin(), v.end());
    std::string s;
    // Doubling before the cast keeps halves visible as whole numbers: 3.5 is written as 7 and -1.0
    // as -2.
    for (double d : v)
        s += std::to_string(static_cast<int>(d * 2)) + " ";
    EXPECT_EQ(s, "-2 0 4 4 7 20 ");
    std::sort(v.begin(), v.end(), std::greater<double>());
    EXPECT_EQ(v[0], 10.0);
    EXPECT_EQ(v[5], -1.0);
}

TEST(VectorTest, IteratorArithmetic) {
    Vector<int> v = makeVector({10, 20, 30, 40});
    Vector<int>::iterator it = v.begin();
    EXPECT_EQ(*(it + 2), 30);
    EXPECT_EQ(*(2 + it), 30);
    EXPECT_EQ(it[3], 40);
    EXPECT_EQ(v.end() - v.begin(), 4);
    EXPECT_EQ(*(v.end() - 1), 40);
    ++it;
    it++;
    EXPECT_EQ(*it, 30);
    --it;
    EXPECT_EQ(*it, 20);
    EXPECT_TRUE(v.begin() < it);
    EXPECT_TRUE(it <= it);
    EXPECT_TRUE(v.end() > it);
    EXPECT_FALSE(it >= v.end());
    *it = 25;
    EXPECT_EQ(v[1], 25);
    // A mutable iterator converts to a constant one and keeps its position, here index 1, where 25
    // was just written.
    Vector<int>::const_iterator cit = it;
    EXPECT_EQ(*cit, 25);
}

TEST(VectorTest, IteratorsOfDifferentVectorsCannotBeCompared) {
    Vector<int> a = makeVector({1});
    Vector<int> b = makeVector({1});
    EXPECT_EQ(failureOf([&] { (void)(a.end() - b.begin()); }),
              "Iterators are in different vectors");
    EXPECT_EQ(failureOf([&] { (void)(a.begin() < b.end()); }),
              "Iterators are in different vectors");
    // Subtraction and ordering across two vectors raise an error, but equality simply answers
    // false. Both vectors hold the same single value, so the answer comes from position and not
    // from content.
    EXPECT_FALSE(a.begin() == b.begin());
    EXPECT_TRUE(a.begin() != b.begin());
}

}  // namespace
