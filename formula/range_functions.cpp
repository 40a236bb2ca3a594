#include "formula/range_functions.h"

#include <algorithm>
#include <cmath>

#include "lib/collections/map.h"
#include "lib/error.h"
#include "lib/string_utils.h"

namespace {

// The process-wide table, reached through a function so that it exists before any use, also
// from static initialisers elsewhere. It starts empty and is filled by the first lookup.
Map<std::string, RangeFunction>& functionTable() {
    static Map<std::string, RangeFunction> table;
    return table;
}

void fillFunctionTable(Map<std::string, RangeFunction>& table) {
    table.put("max", rangeMax);
    table.put("min", rangeMin);
    table.put("mean", rangeMean);
    table.put("average", rangeMean);
    table.put("stdev", rangeStdev);
    table.put("median", rangeMedian);
    table.put("sum", rangeSum);
    table.put("product", rangeProduct);
}

}  // namespace

bool isFunctionName(const std::string& name) {
    Map<std::string, RangeFunction>& table = functionTable();
    if (table.size() == 0) {
        fillFunctionTable(table);
    }
    return table.containsKey(toLowerCase(name));
}

RangeFunction lookupFunction(const std::string& name) {
    if (!isFunctionName(name)) {
        error("Function named \"" + name + "\" is not defined.");
    }
    return functionTable().get(toLowerCase(name));
}

double rangeSum(const Vector<double>& values) {
    double result = 0;
    for (int i = 0; i < values.size(); i++) {
        result += values[i];
    }
    return result;
}

double rangeProduct(const Vector<double>& values) {
    double result = 1;
    for (int i = 0; i < values.size(); i++) {
        result *= values[i];
    }
    return result;
}

double rangeMean(const Vector<double>& values) {
    // No values give 0 / 0, not-a-number, rather than a failure.
    return rangeSum(values) / values.size();
}

double rangeMedian(const Vector<double>& values) {
    Vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    int n = sorted.size();
    // For no values the index below is 0, and the vector refuses it.
    if (n % 2 == 1) {
        return sorted[n / 2];
    }
    return (sorted[n / 2] + sorted[n / 2 - 1]) / 2;
}

double rangeStdev(const Vector<double>& values) {
    // The values are first scaled by the power of two nearest above the largest magnitude, so
    // that no square overflows or underflows (1e200 and 3e200 have squares beyond the doubles),
    // and the result is scaled back; a power of two scales without rounding. Infinite and
    // not-a-number values are taken as they are.
    int n = values.size();
    double largest = 0;
    for (int i = 0; i < n; i++)
        largest = std::max(largest, std::fabs(values[i]));
    int exponent = 0;
    if (largest > 0 && std::isfinite(largest))
        std::frexp(largest, &exponent);
    // Two passes: the mean first, then the squared deviations from it, less the correction
    // term (the squared sum of the deviations over n), which takes away what the rounding of
    // the mean left in them: three cells of 0.1 give 0, not 1.4E-17. The one-pass form, with
    // its difference of two large sums, loses every digit for values far from 0. No values give
    // 0 / 0, not-a-number.
    double sum = 0;
    for (int i = 0; i < n; i++)
        sum += std::ldexp(values[i], -exponent);
    double mean = sum / n;
    double deviations = 0;
    double squares = 0;
    for (int i = 0; i < n; i++) {
        double deviation = std::ldexp(values[i], -exponent) - mean;
        deviations += deviation;
        squares += deviation * deviation;
    }
    double variance = (squares - deviations * deviations / n) / n;
    // The exact variance is never below 0; rounding may leave it a hair below.
    if (variance < 0)
        variance = 0;
    return std::ldexp(std::sqrt(variance), exponent);
}

double rangeMin(const Vector<double>& values) {
    // The first value is the start, so an empty vector fails here.
    double result = values[0];
    for (int i = 1; i < values.size(); i++) {
        if (result > values[i]) {
            result = values[i];
        }
    }
    return result;
}

double rangeMax(const Vector<double>& values) {
    double result = values[0];
    for (int i = 1; i < values.size(); i++) {
        if (result < values[i]) {
            result = values[i];
        }
    }
    return result;
}
