/*
 * Implements value types for positions, sizes and rectangles, plus trigonometry in degrees. The
 * constructors set the fields and the methods only read them, so a changed value means a new
 * object. Comparison and stream output are free functions that go through the getters and
 * toString. The overloads taking a point unpack it and call the two-number form, which keeps each
 * rule in one place.
 */
#include "lib/geometry.h"

#include <cmath>
#include <ostream>

#include "lib/string_utils.h"

GPoint::GPoint() : x(0), y(0) {}

GPoint::GPoint(double x, double y) : x(x), y(y) {}

double GPoint::getX() const {
    return x;
}

double GPoint::getY() const {
    return y;
}

std::string GPoint::toString() const {
    // Six significant digits remain, so unequal points can print alike: x values 1234567 and
    // 1234568 both come out as 1.23457E+06.
    return "(" + realToString(x) + ", " + realToString(y) + ")";
}

GDimension::GDimension() : width(0), height(0) {}

GDimension::GDimension(double width, double height) : width(width), height(height) {}

double GDimension::getWidth() const {
    return width;
}

double GDimension::getHeight() const {
    return height;
}

std::string GDimension::toString() const {
    return "(" + realToString(width) + ", " + realToString(height) + ")";
}

GRectangle::GRectangle() : x(0), y(0), width(0), height(0) {}

GRectangle::GRectangle(double x, double y, double width, double height)
    : x(x), y(y), width(width), height(height) {}

double GRectangle::getX() const {
    return x;
}

double GRectangle::getY() const {
    return y;
}

double GRectangle::getWidth() const {
    return width;
}

double GRectangle::getHeight() const {
    return height;
}

bool GRectangle::isEmpty() const {
    return width <= 0 || height <= 0;
}

bool GRectangle::contains(double px, double py) const {
    // Neighbours never share an edge point: with x 0 and width 10, px 10 fails here but passes in
    // a rectangle starting at 10. A zero or negative size lets no point through, so isEmpty need
    // not be asked.
    return x <= px && px < x + width && y <= py && py < y + height;
}

bool GRectangle::contains(const GPoint& pt) const {
    return contains(pt.getX(), pt.getY());
}

std::string GRectangle::toString() const {
    return "(" + realToString(x) + ", " + realToString(y) + ", " + realToString(width) + ", " +
           realToString(height) + ")";
}

bool operator==(const GPoint& p1, const GPoint& p2) {
    return p1.getX() == p2.getX() && p1.getY() == p2.getY();
}

bool operator!=(const GPoint& p1, const GPoint& p2) {
    return !(p1 == p2);
}

bool operator==(const GDimension& d1, const GDimension& d2) {
    return d1.getWidth() == d2.getWidth() && d1.getHeight() == d2.getHeight();
}

bool operator!=(const GDimension& d1, const GDimension& d2) {
    return !(d1 == d2);
}

bool operator==(const GRectangle& r1, const GRectangle& r2) {
    return r1.getX() == r2.getX() && r1.getY() == r2.getY() && r1.getWidth() == r2.getWidth() &&
           r1.getHeight() == r2.getHeight();
}

bool operator!=(const GRectangle& r1, const GRectangle& r2) {
    return !(r1 == r2);
}

std::ostream& operator<<(std::ostream& os, const GPoint& pt) {
    return os << pt.toString();
}

std::ostream& operator<<(std::ostream& os, const GDimension& dim) {
    return os << dim.toString();
}

std::ostream& operator<<(std::ostream& os, const GRectangle& rect) {
    return os << rect.toString();
}

double degreesToRadians(double degrees) {
    return degrees * PI / 180;
}

double radiansToDegrees(double radians) {
    return radians * 180 / PI;
}

double sineOfDegrees(double angle) {
    // PI is a rounded value, so 180 degrees gives a tiny number rather than exactly 0.
    return std::sin(degreesToRadians(angle));
}

double cosineOfDegrees(double angle) {
    return std::cos(degreesToRadians(angle));
}

double tangentOfDegrees(double angle) {
    return std::tan(degreesToRadians(angle));
}

double vectorLength(double x, double y) {
    return std::sqrt(x * x + y * y);
}

double vectorLength(const GPoint& pt) {
    return vectorLength(pt.getX(), pt.getY());
}

double vectorDirection(double x, double y) {
    // Without this test the signs of the zeros would decide: atan2 gives -180 degrees for a
    // negative zero in both arguments.
    if (x == 0 && y == 0) {
        return 0;
    }
    // Negating y turns screen coordinates into the usual upward axis: (0, -1) points up and gives
    // 90, (0, 1) gives -90.
    return radiansToDegrees(std::atan2(-y, x));
}

double vectorDirection(const GPoint& pt) {
    return vectorDirection(pt.getX(), pt.getY());
}
