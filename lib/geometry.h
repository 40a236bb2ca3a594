#pragma once

#include <iosfwd>
#include <string>

constexpr double PI = 3.141592653589793;

// A position in pixels; the origin is the top left and y grows downwards.
class GPoint {
  public:
    GPoint();
    GPoint(double x, double y);

    double getX() const;
    double getY() const;

    // "(" + x + ", " + y + ")", numbers written by realToString.
    std::string toString() const;

  private:
    double x;
    double y;
};

// A size in pixels.
class GDimension {
  public:
    GDimension();
    GDimension(double width, double height);

    double getWidth() const;
    double getHeight() const;

    // "(" + width + ", " + height + ")", numbers written by realToString.
    std::string toString() const;

  private:
    double width;
    double height;
};

// An axis-aligned rectangle: its top-left corner and its size.
class GRectangle {
  public:
    GRectangle();
    GRectangle(double x, double y, double width, double height);

    double getX() const;
    double getY() const;
    double getWidth() const;
    double getHeight() const;

    // True when width <= 0 or height <= 0.
    bool isEmpty() const;

    // True when x <= px < x + width and y <= py < y + height: the left and top edges belong
    // to the rectangle, the right and bottom edges do not. An empty rectangle contains nothing.
    bool contains(double px, double py) const;
    bool contains(const GPoint& pt) const;

    // "(" + x + ", " + y + ", " + width + ", " + height + ")", numbers by realToString.
    std::string toString() const;

  private:
    double x;
    double y;
    double width;
    double height;
};

// Equality compares every field exactly.
bool operator==(const GPoint& p1, const GPoint& p2);
bool operator!=(const GPoint& p1, const GPoint& p2);
bool operator==(const GDimension& d1, const GDimension& d2);
bool operator!=(const GDimension& d1, const GDimension& d2);
bool operator==(const GRectangle& r1, const GRectangle& r2);
bool operator!=(const GRectangle& r1, const GRectangle& r2);

// Write the text form.
std::ostream& operator<<(std::ostream& os, const GPoint& pt);
std::ostream& operator<<(std::ostream& os, const GDimension& dim);
std::ostream& operator<<(std::ostream& os, const GRectangle& rect);

// Angles in degrees, counter-clockwise.
double degreesToRadians(double degrees);  // degrees * PI / 180
double radiansToDegrees(double radians);  // radians * 180 / PI
double sineOfDegrees(double angle);
double cosineOfDegrees(double angle);
double tangentOfDegrees(double angle);

// Square root of x*x + y*y.
double vectorLength(double x, double y);
double vectorLength(const GPoint& pt);

// Direction of the vector in counter-clockwise degrees with y growing downwards
// (radiansToDegrees(atan2(-y, x))); 0 for the zero vector.
double vectorDirection(double x, double y);
double vectorDirection(const GPoint& pt);
