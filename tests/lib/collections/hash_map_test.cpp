/*
 * Tests the hash functions and the chained hash map built on them. Fixed hash values and bucket
 * counts are pinned because together they decide which bucket a key lands in. The map starts with
 * 101 buckets and grows as keys are added, and the tests look at both sides of each growth step.
 * The rest covers reads of absent keys, removal from a chain, iteration and copying.
 */
#include "lib/collections/hash_map.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

namespace {

TEST(HashCodeTest, StringHashTable) {
    // Expected values computed separately with the multiplier 0x9CCF9319 in 32-bit arithmetic.
    struct Case {
        std::string key;
        int hash;
    };
    // Each step multiplies the hash so far by the multiplier and adds the next byte. For "ab" that
    // is 97 times the multiplier plus 98, which modulo 2^32 gives 1789312219.
    const Case cases[] = {
        {"", 0},
        {"a", 97},
        {"\xff", 2147483647},  // a signed byte of -1, then the sign bit cleared
        {"ab", 1789312219},
        {"A1", 1353996682},
        {"hello world", 283099708},
        {"\x80z", 406221818},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(hashCode(c.key), c.hash);
    }
}

TEST(HashCodeTest, IntegerAndCharHashesAreNonNegative) {
    EXPECT_EQ(hashCode(42), 42);
    EXPECT_EQ(hashCode(-1), INT_MAX);
    // Clearing the sign bit turns INT_MIN into 0 and -1 into INT_MAX; negating instead would
    // overflow for INT_MIN.
    EXPECT_EQ(hashCode(INT_MIN), 0);
    EXPECT_EQ(hashCode(42L), 42);
    EXPECT_EQ(hashCode(-1L), INT_MAX);
    EXPECT_EQ(hashCode('A'), 65);
    // A single char is hashed as unsigned, 255, whereas the same byte inside a string counts as
    // -1.
    EXPECT_EQ(hashCode('\xff'), 255);
}

std::string keyOf(int i) {
    return "K" + std::to_string(i);
}

TEST(HashMapTest, RehashesOnTheSeventySecondKey) {
    HashMap<std::string, int> m;
    // The limit is 101 * 0.7 = 70.7 and is tested before a new key goes in. The 71st key finds 70
    // present and fits; the 72nd finds 71 and grows the table to 2 * 101 + 1 = 203.
    for (int i = 0; i < 71; i++)
        m.put(keyOf(i), i);
    EXPECT_EQ(m.bucketCount(), 101);
    m.put(keyOf(0), -1);  // an existing key never rehashes
    EXPECT_EQ(m.bucketCount(), 101);
    m.put(keyOf(71), 71);
    EXPECT_EQ(m.bucketCount(), 203);
    EXPECT_EQ(m.size(), 72);
    // Starts at 1 because key 0 was overwritten with -1 and is checked separately.
    for (int i = 1; i < 72; i++)
        EXPECT_EQ(m.get(keyOf(i)), i) << keyOf(i);
    EXPECT_EQ(m.get(keyOf(0)), -1);

    // 203 * 0.7 = 142.1: the 144th key is the next to rehash.
    for (int i = 72; i < 143; i++)
        m.put(keyOf(i), i);
    EXPECT_EQ(m.bucketCount(), 203);
    m.put(keyOf(143), 143);
    EXPECT_EQ(m.bucketCount(), 407);
    for (int i = 1; i < 144; i++)
        ASSERT_EQ(m.get(keyOf(i)), i) << keyOf(i);
}

TEST(HashMapTest, AbsentKeysReadAsDefaultWithoutInserting) {
    HashMap<std::string, int*> windows;
    int w = 0;
    EXPECT_EQ(windows.get("0x1"), nullptr);
    EXPECT_FALSE(windows.containsKey("0x1"));
    EXPECT_EQ(windows.size(), 0);
    windows.put("0x1", &w);
    EXPECT_EQ(windows.get("0x1"), &w);
    windows.remove("0x2");
    EXPECT_EQ(windows.size(), 1);
    // Unlike get, the index operator inserts the missing key, here with a null pointer.
    windows["0x3"];
    EXPECT_TRUE(windows.containsKey("0x3"));
    EXPECT_EQ(windows.get("0x3"), nullptr);
    EXPECT_EQ(windows.size(), 2);
}

TEST(HashMapTest, RemoveUnlinksFromAnyPlaceInAChain) {
    // With int keys, k and k + 101 share a bucket: build one chain of four.
    HashMap<int, int> m;
    // All four leave remainder 5 when divided by 101, and a new cell goes to the front, so the
    // chain runs 308, 207, 106, 5.
    for (int k : {5, 106, 207, 308})
        m.put(k, k);
    m.remove(207);  // middle of the chain
    m.remove(308);  // head (the newest cell)
    m.remove(5);    // tail
    EXPECT_EQ(m.size(), 1);
    EXPECT_FALSE(m.containsKey(207));
    EXPECT_FALSE(m.containsKey(5));
    EXPECT_EQ(m.get(106), 106);
    m.remove(106);
    EXPECT_TRUE(m.isEmpty());
    m.put(207, 1);
    EXPECT_EQ(m.get(207), 1);
}

TEST(HashMapTest, IterationVisitsEveryKeyOnce) {
    HashMap<std::string, int> m;
    // A multiset, so that a key visited twice makes the comparison fail. The 150 keys also take
    // the table through two growth steps.
    std::multiset<std::string> expected;
    for (int i = 0; i < 150; i++) {
        m.put(keyOf(i), i);
        expected.insert(keyOf(i));
    }
    std::multiset<std::string> seen;
    for (const std::string& k : m)
        seen.insert(k);
    EXPECT_EQ(seen, expected);
    HashMap<std::string, int> empty;
    EXPECT_EQ(empty.begin(), empty.end());
}

TEST(HashMapTest, CopiesAreIndependent) {
    HashMap<std::string, int> a;
    for (int i = 0; i < 80; i++)
        a.put(keyOf(i), i);
    HashMap<std::string, int> b(a);
    EXPECT_EQ(b.bucketCount(), a.bucketCount());
    b.put(keyOf(0), 100);
    b.remove(keyOf(1));
    a.put("new", 1);
    EXPECT_EQ(a.get(keyOf(0)), 0);
    EXPECT_TRUE(a.containsKey(keyOf(1)));
    EXPECT_FALSE(b.containsKey("new"));
    EXPECT_EQ(b.size(), 79);

    HashMap<std::string, int> c;
    c.put("x", 1);
    c = a;
    // Self-assignment must keep the contents; clearing the target before copying would lose them.
    c = c;
    EXPECT_EQ(c.size(), 81);
    EXPECT_FALSE(c.containsKey("x"));
    EXPECT_EQ(c.get(keyOf(79)), 79);
    c.clear();
    EXPECT_TRUE(c.isEmpty());
    EXPECT_EQ(a.size(), 81);
}

}  // namespace
