#pragma once

#include <string>

#include "lib/collections/vector.h"

// A range function reduces the values of a block of cells, in ascending order of cell name, to
// one number. The vector is only read.
typedef double (*RangeFunction)(const Vector<double>& values);

// True if the name, lower-cased, is one of the range functions "max", "min", "mean", "average",
// "stdev", "median", "sum", "product". The function table is filled on the first call. Never
// fails.
bool isFunctionName(const std::string& name);

// The range function for the name, lower-cased. Fails with
// "Function named \"" + name + "\" is not defined." (the name as given) if isFunctionName rejects
// it.
RangeFunction lookupFunction(const std::string& name);

// The functions behind the table. All arithmetic is in doubles, values taken in vector order.

// Sum of the values, starting from 0; 0 for no values.
double rangeSum(const Vector<double>& values);

// Product of the values, starting from 1; 1 for no values.
double rangeProduct(const Vector<double>& values);

// Sum divided by the count; not-a-number for no values. Serves "mean" and "average".
double rangeMean(const Vector<double>& values);

// Median of a sorted copy (the caller's vector keeps its order): the middle element for an odd
// count, the mean of the two middle elements for an even count. Fails with the vector's index
// failure, "Selection index out of range", for no values.
double rangeMedian(const Vector<double>& values);

// Population standard deviation: the square root of the mean of the squared deviations from the
// mean, less the correction term that takes away the rounding of the mean, all summed in order
// over the values scaled by a power of two near the largest magnitude (so that squares neither
// overflow nor underflow), the result scaled back. Equal values give exactly 0. Not-a-number
// for no values.
double rangeStdev(const Vector<double>& values);

// Smallest value, starting from the first. Fails with "Selection index out of range" for no
// values.
double rangeMin(const Vector<double>& values);

// Largest value, starting from the first. Fails with "Selection index out of range" for no
// values.
double rangeMax(const Vector<double>& values);
