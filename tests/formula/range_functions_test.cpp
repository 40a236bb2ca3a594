/*
 * Checks the arithmetic behind block functions such as sum and median, and the lookup that turns a
 * typed name into one of them. Tables of cases feed literal lists through vectorOf into the
 * functions and compare the doubles that come back, while calls expected to fail go through
 * failureOf, which yields the error's message to compare. Separate cases cover empty blocks,
 * extreme magnitudes and the caller's data staying as it was. Each test builds its own values, so
 * the order they run in does not matter.
 */
#include "formula/range_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "lib/error.h"
#include "lib/string_utils.h"
#include "tests/support/test_helpers.h"

namespace {

// Keeps the list's order, which the median test relies on when it checks positions afterwards; an
// empty list gives an empty block.
Vector<double> vectorOf(std::initializer_list<double> list) {
    Vector<double> result;
    for (double value : list) {
        result.add(value);
    }
    return result;
}

using test_helpers::failureOf;

TEST(RangeFunctionsTest, ArithmeticOfEachFunction) {
    struct Case {
        const char* name;
        RangeFunction function;
        // The list only refers to its numbers. They live as long as the array of cases because
        // they are written directly in its initializer; a Case built in a helper and returned
        // would be left pointing at dead storage.
        std::initializer_list<double> values;
        double expected;
    };
    // The deviation divides by the count, not by one less: 2, 4, 4, 4, 5, 5, 7, 9 has mean 5 and
    // squared deviations adding to 32, and 32 / 8 = 4 has root 2. An even median averages the
    // middle pair: (2 + 3) / 2 = 2.5.
    const Case cases[] = {
        {"sum", rangeSum, {1, 2, 3.5}, 6.5},
        {"sum of none", rangeSum, {}, 0},
        {"product", rangeProduct, {2, -3, 4}, -24},
        {"product of none", rangeProduct, {}, 1},
        {"mean", rangeMean, {1, 2, 3, 4}, 2.5},
        {"median odd", rangeMedian, {3, 1, 2}, 2},
        {"median even", rangeMedian, {4, 1, 3, 2}, 2.5},
        {"median single", rangeMedian, {7}, 7},
        {"median with duplicates", rangeMedian, {5, 1, 5, 9}, 5},
        {"stdev", rangeStdev, {2, 4, 4, 4, 5, 5, 7, 9}, 2},
        {"stdev population of two", rangeStdev, {1, 3}, 1},
        {"stdev single", rangeStdev, {3}, 0},
        {"min", rangeMin, {3, -2, 8}, -2},
        {"min single", rangeMin, {4}, 4},
        {"max of negatives", rangeMax, {-1, -5}, -1},
        {"max last", rangeMax, {1, 2, 10}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.expected, c.function(vectorOf(c.values)));
    }
}

// Two outcomes for no values: mean and stdev return NaN, tested with isnan since NaN equals
// nothing, while min, max and median raise an error.
TEST(RangeFunctionsTest, EmptyBlocks) {
    Vector<double> none;
    EXPECT_TRUE(std::isnan(rangeMean(none)));
    EXPECT_TRUE(std::isnan(rangeStdev(none)));
    EXPECT_EQ("Selection index out of range", failureOf([&] { rangeMin(none); }));
    EXPECT_EQ("Selection index out of range", failureOf([&] { rangeMax(none); }));
    EXPECT_EQ("Selection index out of range", failureOf([&] { rangeMedian(none); }));
}

// Values where a sum of squares minus a squared sum loses every digit, or goes below 0.
TEST(RangeFunctionsTest, StdevStaysExactFarFromZeroAndForEqualValues) {
    // In the first case the squares are near 1e18, where neighbouring doubles lie 128 apart, yet
    // the deviations are only -1, 0 and 1, so the variance is 2/3.
    struct Case {
        std::initializer_list<double> values;
        double expected;
    } cases[] = {
        {{1000000001, 1000000002, 1000000003}, std::sqrt(2.0 / 3.0)},
        {{0.7, 0.7, 0.7, 0.7, 0.7}, 0},
        {{2, 2, 2}, 0},
        {{1e15 + 2, 1e15 + 4, 1e15 + 4, 1e15 + 4, 1e15 + 5, 1e15 + 5, 1e15 + 7, 1e15 + 9}, 2},
        {{-3.5, 0, 0, 3.5}, std::sqrt(6.125)},  // empty cells count 0
        // Squares beyond the doubles, at both ends.
        {{1e200, 3e200}, 1e200},
        {{-1e308, 1e308}, 1e308},
        {{1e-310, 3e-310}, 1e-310},
    };
    for (const Case& c : cases) {
        // Labels the case by its first value, so a list here must not be empty.
        SCOPED_TRACE(*c.values.begin());
        EXPECT_DOUBLE_EQ(c.expected, rangeStdev(vectorOf(c.values)));
    }
    EXPECT_EQ(realToString(rangeStdev(vectorOf({1000000001, 1000000002, 1000000003}))), "0.816497");
    // Equal values whose mean is rounded: exactly 0, not a remainder of the rounding.
    for (double value : {0.1, 0.7, 1.1, 123.456, 1e-300, 1e300}) {
        for (int count : {2, 3, 5, 7, 10, 49}) {
            SCOPED_TRACE(std::to_string(count) + " of " + realToString(value));
            Vector<double> equal;
            for (int i = 0; i < count; i++)
                equal.add(value);
            EXPECT_EQ(rangeStdev(equal), 0);
        }
    }
    // The mean is infinite here, and infinity minus infinity is NaN.
    EXPECT_TRUE(std::isnan(rangeStdev(vectorOf({1, INFINITY}))));
}

// The input is unsorted on purpose: sorting it in place would give 1, 2, 3 and change every
// position.
TEST(RangeFunctionsTest, MedianLeavesTheCallersOrder) {
    Vector<double> values = vectorOf({3, 1, 2});
    EXPECT_EQ(2, rangeMedian(values));
    EXPECT_EQ(3, values[0]);
    EXPECT_EQ(1, values[1]);
    EXPECT_EQ(2, values[2]);
}

// The whole name must match: a trailing space, a shortened name or an extra letter is refused.
TEST(RangeFunctionsTest, NamesAreCaseInsensitive) {
    struct Case {
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {"sum", true},   {"SUM", true},     {"Sum", true},    {"product", true},
        {"mean", true},  {"Average", true}, {"median", true}, {"STDEV", true},
        {"min", true},   {"max", true},     {"count", false}, {"", false},
        {"sum ", false}, {"su", false},     {"sums", false},  {"A1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, isFunctionName(c.name));
    }
}

// Compares function pointers, so "AVERAGE" and "mean" must lead to the very same function.
TEST(RangeFunctionsTest, LookupFindsTheFunctionBehindEachName) {
    EXPECT_EQ(rangeMean, lookupFunction("AVERAGE"));
    EXPECT_EQ(rangeMean, lookupFunction("mean"));
    EXPECT_EQ(rangeMedian, lookupFunction("Median"));
    EXPECT_EQ(rangeStdev, lookupFunction("stdev"));
    EXPECT_EQ(rangeSum, lookupFunction("sum"));
    EXPECT_EQ(rangeProduct, lookupFunction("product"));
    EXPECT_EQ(rangeMin, lookupFunction("MIN"));
    EXPECT_EQ(rangeMax, lookupFunction("max"));
    // The message repeats the name with the capitals it was given.
    EXPECT_EQ("Function named \"Count\" is not defined.",
              failureOf([&] { lookupFunction("Count"); }));
}

}  // namespace
