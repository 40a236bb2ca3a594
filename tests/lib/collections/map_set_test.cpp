/*
 * Tests the ordered map and the set, which both keep their keys sorted by a comparison object.
 * MapInspector reads the map's private tree, so the tests can check heights and balances as well
 * as visible results. Long random runs are compared with a std::set that receives the same
 * operations, while small fixed cases pin the exact tree after a rotation or a removal. The
 * remaining tests cover copying, custom orderings, iterators and the search for a lower bound.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "lib/collections/map.h"
#include "lib/collections/set.h"

// Walks a map's tree to check the search order, the heights and the stored balances.
template <typename K, typename V>
struct MapInspector<Map<K, V>> {
    using Node = typename Map<K, V>::Node;

    // Height of the subtree at t, or -1 when some invariant fails below it.
    static int checkedHeight(const Map<K, V>& m, const Node* t, int& nodes) {
        // An empty subtree has height 0, so a leaf has height 1 and -1 stays free to signal a
        // failure.
        if (!t)
            return 0;
        nodes++;
        // Uses the map's own comparison, so the check also fits maps with a reversed order. Equal
        // keys fail it, because neither is less than the other.
        if (t->left && !m.less(t->left->key, t->key))
            return -1;
        if (t->right && !m.less(t->key, t->right->key))
            return -1;
        int hl = checkedHeight(m, t->left, nodes);
        int hr = checkedHeight(m, t->right, nodes);
        if (hl < 0 || hr < 0)
            return -1;
        // The balance is the right height minus the left: a node with just a right leaf must store
        // 1. The stored value is compared with heights measured afresh, so a rotation that forgot
        // to update it is caught.
        if (hr - hl != t->balance || t->balance < -1 || t->balance > 1)
            return -1;
        return 1 + std::max(hl, hr);
    }

    // Whether the tree is a search tree whose node balances are right and in -1..1, and whose
    // node count equals size().
    static bool isBalanced(const Map<K, V>& m) {
        int nodes = 0;
        // The count is compared as well, because a tree that lost a subtree could still be in
        // order and balanced.
        return checkedHeight(m, m.root, nodes) >= 0 && nodes == m.size();
    }

    // Writes a subtree as (left key:balance right) with a dot for an empty one, so a leaf holding
    // 1 reads "(. 1:0 .)". Comparing such strings checks structure and balances at once.
    static std::string shape(const Node* t) {
        if (!t)
            return ".";
        return "(" + shape(t->left) + " " + std::to_string(t->key) + ":" +
               std::to_string(t->balance) + " " + shape(t->right) + ")";
    }
    static std::string shape(const Map<K, V>& m) { return shape(m.root); }
};

namespace {

template <typename C>
std::string keys(const C& c) {
    std::string s;
    for (const auto& k : c)
        s += k + " ";
    return s;
}

template <typename C>
std::vector<int> intKeys(const C& c) {
    std::vector<int> v;
    for (int k : c)
        v.push_back(k);
    return v;
}

using Inspect = MapInspector<Map<int, int>>;

TEST(MapTest, StringKeysIterateInByteOrder) {
    Map<std::string, int> m;
    // Upper-case letters come before lower-case ones in byte order, and a prefix comes before its
    // extensions, as A does before A10.
    for (const char* k : {"b", "A", "a", "B", "A2", "A10", "a1"})
        m.put(k, 1);
    EXPECT_EQ(keys(m), "A A10 A2 B a a1 b ");
    EXPECT_EQ(m.size(), 7);
}

TEST(MapTest, GetOfAbsentKeyGivesDefaultWithoutInserting) {
    Map<std::string, double> values;
    Map<std::string, int*> pointers;
    EXPECT_EQ(values.get("A1"), 0.0);
    EXPECT_EQ(pointers.get("w"), nullptr);
    EXPECT_FALSE(values.containsKey("A1"));
    EXPECT_TRUE(values.isEmpty());
    values["A1"];  // [] inserts the default
    EXPECT_TRUE(values.containsKey("A1"));
    EXPECT_EQ(values.size(), 1);
    values["A1"] += 2.5;
    values.put("B1", 1.0);
    // A second put on the same key replaces the value, so the size stays at 2.
    values.put("B1", 3.0);
    EXPECT_EQ(values.get("A1"), 2.5);
    EXPECT_EQ(values.get("B1"), 3.0);
    EXPECT_EQ(values.size(), 2);
}

TEST(MapTest, RemoveKeepsOrderOfTheRest) {
    Map<int, int> m;
    for (int k : {50, 30, 70, 20, 40, 60, 80, 35, 45})
        m.put(k, k * 10);
    m.remove(30);  // two children: replaced by its predecessor 20
    m.remove(50);  // the root
    m.remove(99);  // absent: nothing
    EXPECT_EQ(intKeys(m), (std::vector<int>{20, 35, 40, 45, 60, 70, 80}));
    EXPECT_EQ(m.size(), 7);
    EXPECT_TRUE(Inspect::isBalanced(m));
    // The values are checked too, since replacing a removed node by its predecessor has to move
    // the value along with the key.
    for (int k : intKeys(m))
        EXPECT_EQ(m.get(k), k * 10) << k;
    EXPECT_FALSE(m.containsKey(30));
}

TEST(MapTest, StaysBalancedThroughInsertionsAndRemovals) {
    Map<int, int> m;
    std::set<int> model;
    // The fixed seed makes every run repeat the same operations, so a reported step number can be
    // reproduced.
    std::mt19937 rng(12345);
    // Ascending runs force single rotations; random keys force double ones.
    for (int i = 0; i < 300; i++) {
        m.put(i, i);
        model.insert(i);
    }
    ASSERT_TRUE(Inspect::isBalanced(m));
    for (int step = 0; step < 4000; step++) {
        int key = static_cast<int>(rng() % 600);
        // About one step in three inserts and the others remove, so the tree shrinks over time and
        // many removals meet an absent key. Keys reach 599, twice the range filled at the start.
        if (rng() % 3 == 0) {
            m.put(key, -key);
            model.insert(key);
        } else {
            m.remove(key);
            model.erase(key);
        }
        // Checked after every step, so a failure names the operation that broke the tree and not a
        // later one.
        ASSERT_TRUE(Inspect::isBalanced(m)) << "after step " << step;
    }
    EXPECT_EQ(intKeys(m), std::vector<int>(model.begin(), model.end()));
    while (!model.empty()) {
        // Removing the middle key instead of an end one tends to hit inner nodes with two children
        // while the tree is emptied.
        int key = *std::next(model.begin(), static_cast<long>(model.size() / 2));
        m.remove(key);
        model.erase(key);
        ASSERT_TRUE(Inspect::isBalanced(m));
    }
    EXPECT_TRUE(m.isEmpty());
    EXPECT_EQ(m.begin(), m.end());
}

TEST(MapTest, KnownRotationsGiveTheExpectedShapes) {
    struct Case {
        std::vector<int> inserts;
        std::vector<int> removals;
        const char* shape;
    };
    // In the first removal case, taking 1 away leaves 2 with an empty left side and a right side
    // of height 2. One left rotation puts 4 on top with left height 2 and right height 1, balance
    // -1, so the tree keeps its height of 3.
    const Case cases[] = {
        {{1, 2, 3}, {}, "((. 1:0 .) 2:0 (. 3:0 .))"},  // single left rotation
        {{3, 2, 1}, {}, "((. 1:0 .) 2:0 (. 3:0 .))"},  // single right rotation
        {{1, 3, 2}, {}, "((. 1:0 .) 2:0 (. 3:0 .))"},  // right-left double rotation
        {{3, 1, 2}, {}, "((. 1:0 .) 2:0 (. 3:0 .))"},  // left-right double rotation
        // Removal leaves a right child of balance 0: the height does not shrink.
        {{2, 1, 4, 3, 5}, {1}, "((. 2:1 (. 3:0 .)) 4:-1 (. 5:0 .))"},
        // Removing the root with two children takes its predecessor.
        {{2, 1, 3}, {2}, "(. 1:1 (. 3:0 .))"},
    };
    for (const Case& c : cases) {
        Map<int, int> m;
        for (int k : c.inserts)
            m.put(k, 0);
        for (int k : c.removals)
            m.remove(k);
        SCOPED_TRACE(Inspect::shape(m));
        EXPECT_EQ(Inspect::shape(m), c.shape);
    }
}

TEST(MapTest, CopiesAreIndependentAndKeepShape) {
    Map<int, int> a;
    for (int k = 0; k < 20; k++)
        a.put(k, k);
    Map<int, int> b(a);
    // The copy must reproduce the same tree, not merely the same keys.
    EXPECT_EQ(Inspect::shape(b), Inspect::shape(a));
    b.put(100, 1);
    b.remove(3);
    // Overwrites a key the two maps share, so a value held in common would show up in b. The size
    // of a stays 20.
    a.put(5, -5);
    EXPECT_EQ(a.size(), 20);
    EXPECT_TRUE(a.containsKey(3));
    EXPECT_FALSE(a.containsKey(100));
    EXPECT_EQ(b.get(5), 5);

    Map<int, int> c;
    c.put(7, 7);
    // The old key 7 has to disappear: assignment replaces the contents and does not merge them.
    c = a;
    EXPECT_EQ(intKeys(c), intKeys(a));
    c = c;
    EXPECT_EQ(c.size(), 20);
    c.clear();
    EXPECT_TRUE(c.isEmpty());
    EXPECT_EQ(a.size(), 20);
    c.put(1, 1);
    EXPECT_EQ(intKeys(c), std::vector<int>{1});
}

TEST(MapTest, ComparisonObjectOrdersKeysAndSurvivesCopying) {
    Map<int, std::string> m{std::greater<int>()};
    for (int k : {3, 1, 4, 5, 9, 2, 6})
        m.put(k, std::to_string(k));
    // Starts with the default ascending order, so the assignment must bring over the comparison
    // object as well as the keys. Adding 7 afterwards proves it: the key has to land between 9 and
    // 6.
    Map<int, std::string> copy;
    copy = m;
    copy.put(7, "7");
    EXPECT_EQ(intKeys(m), (std::vector<int>{9, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(intKeys(copy), (std::vector<int>{9, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(copy.get(4), "4");
}

TEST(MapTest, IteratorEqualityAndAdvance) {
    Map<std::string, int> m;
    m.put("x", 1);
    m.put("y", 2);
    auto it = m.begin();
    EXPECT_EQ(*it, "x");
    EXPECT_EQ(it->size(), 1u);
    // The postfix form returns the position before the step, so old stays on x while it moves to
    // y.
    auto old = it++;
    EXPECT_EQ(*old, "x");
    EXPECT_EQ(*it, "y");
    EXPECT_NE(it, m.end());
    ++it;
    EXPECT_EQ(it, m.end());
    Map<std::string, int> other(m);
    // Equal contents do not make iterators of two maps equal.
    EXPECT_NE(other.begin(), m.begin());
}

// The search for the first key past a leading run, against the standard lower bound, for every
// bound from below the smallest key to past the largest.
TEST(MapTest, FirstNotBeforeFindsTheLowerBound) {
    Map<int, int> m;
    std::vector<int> sorted;
    std::mt19937 rng(7);
    for (int i = 0; i < 200; i++) {
        int key = static_cast<int>(rng() % 1000) * 2;  // even keys: odd bounds fall between them
        m.put(key, key);
    }
    // Taken from the map because random keys may repeat and the map holds each one once.
    sorted = intKeys(m);
    // The predicate must hold for a leading run of keys and fail from there on. If it holds for
    // all of them, no key is left to return and the result is null.
    EXPECT_EQ(m.firstNotBefore([](int) { return true; }), nullptr);
    for (int bound = -1; bound <= 2001; bound++) {
        SCOPED_TRACE(bound);
        auto expected = std::lower_bound(sorted.begin(), sorted.end(), bound);
        // For bound 5 the search passes the keys below 5 and returns a pointer to the first one
        // that is at least 5.
        const int* found = m.firstNotBefore([bound](int key) { return key < bound; });
        if (expected == sorted.end()) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, *expected);
        }
    }
    Set<int> empty;
    // The predicate rejects nothing here, so the null comes from the set being empty.
    EXPECT_EQ(empty.firstNotBefore([](int) { return false; }), nullptr);
}

TEST(SetTest, MembershipAndOrder) {
    Set<std::string> s;
    // A2 is listed twice, so five additions give four members.
    for (const char* v : {"B1", "A2", "A10", "A2", "b"})
        s.add(v);
    EXPECT_EQ(s.size(), 4);
    EXPECT_EQ(keys(s), "A10 A2 B1 b ");
    EXPECT_TRUE(s.contains("A2"));
    EXPECT_FALSE(s.contains("a2"));
    s.remove("A2");
    s.remove("Z9");
    EXPECT_EQ(keys(s), "A10 B1 b ");
    s.clear();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(keys(s), "");
}

TEST(SetTest, CopiesAreIndependentAndKeepTheirOrdering) {
    Set<int> a{std::greater<int>()};
    for (int v : {1, 3, 2})
        a.add(v);
    Set<int> b = a;
    b.add(0);
    a.remove(3);
    EXPECT_EQ(intKeys(a), (std::vector<int>{2, 1}));
    EXPECT_EQ(intKeys(b), (std::vector<int>{3, 2, 1, 0}));
    Set<int> c;
    c.add(5);
    // The set c was created with ascending order and must take over the descending order of b
    // along with its elements, dropping its own 5.
    c = b;
    c = c;
    EXPECT_EQ(intKeys(c), (std::vector<int>{3, 2, 1, 0}));
}

}  // namespace
