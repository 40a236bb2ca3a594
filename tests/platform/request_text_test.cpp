/*
 * Holds the request writers to the standard library's own output: reals and pointers must match a
 * default stream, integers std::to_string. The expected text is computed at run time, so the tests
 * follow the library they are built with. Fixed edge cases come first, and for reals many
 * generated values follow.
 */
#include "platform/request_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string streamed(double x) {
    std::ostringstream out;
    out << x;
    return out.str();
}

// The leading "(" shows that appendReal adds to the text: if it replaced the content, substr(1)
// would cut off the first character of the number.
std::string appended(double x) {
    std::string text = "(";
    appendReal(text, x);
    return text.substr(1);
}

TEST(RequestText, RealIsWrittenAsTheDefaultStreamWritesIt) {
    // Many values sit where the stream's six significant digits change the form: 999999.4 gives
    // 999999, but 999999.5 rounds up to 1e+06; 1e-4 gives 0.0001, but 1e-5 gives 1e-05.
    std::vector<double> values = {
        0, -0.0, 1, -1, 0.5, 1.0 / 3, -2.0 / 3, 100, 540.5, 999999, -999999, 999999.4,
        999999.5, 1e6, -1e6, 1e6 + 1, 123456.5, 1234567, 1e-4, 1e-5, 0.00012345, 1e15, 1e16,
        1e21, 1e300, 5e-324, 2.2250738585072014e-308, 9007199254740993.0,
        -9223372036854775808.0, 9.2233720368547758e18, 1.8446744073709552e19,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
    };
    // The fixed seed repeats the same values on each run of a build, so a failure can be
    // reproduced.
    std::mt19937_64 random(20261221);
    std::uniform_real_distribution<double> coordinates(-2000, 2000);
    std::uniform_int_distribution<int> whole(-2000000, 2000000);
    for (int i = 0; i < 3000; i++) {
        values.push_back(coordinates(random));
        values.push_back(whole(random));
        // Halves hit rounding ties: 246913 / 2.0 is 123456.5, exactly between two six-digit
        // results.
        values.push_back(whole(random) / 2.0);
        values.push_back(std::round(coordinates(random) * 100) / 100);
        // Any bit pattern: every exponent, subnormals, NaNs.
        std::uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    // Comparing text also covers NaN, which as a number is unequal even to itself.
    for (double x : values) {
        std::string expected = streamed(x);
        ASSERT_EQ(appended(x), expected) << "bits of the value: " << std::hexfloat << x;
    }
}

TEST(RequestText, IdIsWrittenAsTheDefaultStreamWritesAPointer) {
    std::vector<const void*> pointers = {nullptr, reinterpret_cast<const void*>(1),
                                         reinterpret_cast<const void*>(0xabcdef),
                                         reinterpret_cast<const void*>(UINTPTR_MAX)};
    int local = 0;
    std::string heap;
    pointers.push_back(&local);
    pointers.push_back(heap.data());
    pointers.push_back(&pointers);
    for (const void* p : pointers) {
        std::ostringstream out;
        out << p;
        std::string text;
        appendId(text, p);
        EXPECT_EQ(text, out.str());
    }
}

TEST(RequestText, IntegerIsDecimal) {
    // The smallest long long has no positive counterpart, so a writer that simply negated it
    // before taking digits would overflow.
    const long long values[] = {0, 7, -7, 10, -10, 2147483647, -2147483647 - 1,
                                std::numeric_limits<long long>::min(),
                                std::numeric_limits<long long>::max()};
    for (long long n : values) {
        std::string text;
        appendInteger(text, n);
        EXPECT_EQ(text, std::to_string(n));
    }
}

}  // namespace
