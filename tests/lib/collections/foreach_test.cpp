/*
 * Exercises the FOR_EACH loop over the project's collections and a standard vector. The loop walks
 * its own copy of the collection, so the body may add or remove elements without changing what is
 * visited. The tests cover that rule, the visiting order, break, continue and nesting, and the
 * release of the copy on each way out of the loop. Shared pointer counts make the copy's lifetime
 * visible.
 */
#include "lib/collections/foreach.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/collections/hash_map.h"
#include "lib/collections/map.h"
#include "lib/collections/queue.h"
#include "lib/collections/set.h"
#include "lib/collections/stack.h"
#include "lib/collections/vector.h"

namespace {

TEST(ForEachTest, MapLoopRemovingEachKeyVisitsAllInOrder) {
    Map<std::string, double> m;
    for (const char* k : {"b", "A", "a", "B"})
        m.put(k, 1.0);
    std::string seen;
    // The reference names a key in the loop's copy, so it stays valid after the map's own node is
    // removed.
    FOR_EACH(const std::string& key, m) {
        seen += key + " ";
        m.remove(key);
    }
    EXPECT_EQ(seen, "A B a b ");
    EXPECT_TRUE(m.isEmpty());
}

TEST(ForEachTest, BodyChangesDoNotChangeWhatIsVisited) {
    Vector<int> v;
    v.add(1);
    v.add(2);
    int sum = 0;
    // The vector goes from 1 2 to 2 10 after the first pass and to 10 20 after the second, while
    // the loop still sees 1 and then 2.
    FOR_EACH(int x, v) {
        sum += x;
        v.add(x * 10);
        v.remove(0);
    }
    EXPECT_EQ(sum, 3);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 20);

    Set<std::string> s;
    s.add("A1");
    std::string seen;
    FOR_EACH(std::string name, s) {
        seen += name;
        s.add("A0");  // sorts before A1, but the loop walks its copy
        s.add("Z9");
    }
    EXPECT_EQ(seen, "A1");
    EXPECT_EQ(s.size(), 3);
}

TEST(ForEachTest, VisitsEveryKindOfCollectionInItsOrder) {
    std::vector<std::string> sv{"x", "y", "z"};
    Stack<int> st;
    Queue<int> q;
    HashMap<std::string, int> h;
    for (int i = 1; i <= 3; i++) {
        st.push(i);
        q.enqueue(i * 2);
    }
    h.put("only", 1);
    std::string seen;
    FOR_EACH(const std::string& x, sv) seen += x;
    // A stack is walked from the bottom up, giving 123 in the order of the pushes.
    FOR_EACH(int x, st) seen += std::to_string(x);
    FOR_EACH(int x, q) seen += std::to_string(x);
    // One key is enough here, because the order of several would depend on their hashes.
    FOR_EACH(const std::string& k, h) seen += k;
    EXPECT_EQ(seen, "xyz123246only");

    Vector<int> empty;
    int passes = 0;
    FOR_EACH(int x, empty) passes += x + 1;
    EXPECT_EQ(passes, 0);
}

TEST(ForEachTest, BreakContinueAndNesting) {
    Vector<int> v;
    for (int i = 0; i < 6; i++)
        v.add(i);
    std::string seen;
    FOR_EACH(int x, v) {
        if (x == 1)
            continue;
        if (x == 4)
            break;
        seen += std::to_string(x);
    }
    EXPECT_EQ(seen, "023");

    std::string pairs;
    FOR_EACH(int a, v) {
        if (a > 1)
            break;
        // The inner break must end just the inner loop; if it also ended the outer one, the pairs
        // starting with 1 would be missing.
        FOR_EACH(int b, v) {
            if (b > 2)
                break;
            pairs += std::to_string(a) + std::to_string(b) + " ";
        }
    }
    EXPECT_EQ(pairs, "00 01 02 10 11 12 ");
}

// The loop's copy holds one extra reference to every element while it lives.
TEST(ForEachTest, LeavingEarlyReleasesTheCopy) {
    auto item = std::make_shared<int>(7);
    Vector<std::shared_ptr<int>> v;
    v.add(item);
    v.add(item);
    // One reference is item itself and two are the vector's elements.
    ASSERT_EQ(item.use_count(), 3);

    FOR_EACH(const std::shared_ptr<int>& p, v) {
        EXPECT_EQ(item.use_count(), 5);  // the copy holds two more
        if (*p == 7)
            break;
    }
    EXPECT_EQ(item.use_count(), 3);

    // Returns from inside the loop, so the copy has to be destroyed as the function is left; -1
    // would mean that the body never ran.
    auto firstOf = [&]() -> int {
        FOR_EACH(const std::shared_ptr<int>& p, v) return *p;
        return -1;
    };
    EXPECT_EQ(firstOf(), 7);
    EXPECT_EQ(item.use_count(), 3);

    EXPECT_THROW(
        {
            FOR_EACH(const std::shared_ptr<int>& p, v) {
                if (p) throw std::runtime_error("stop");
}
}  // namespace
,
        std::runtime_error);
// Unwinding from the exception must also destroy the copy, bringing the count back from 5 to 3.
EXPECT_EQ(item.use_count(), 3);
}

}  // namespace
