/*
 * Checks the small geometry types and the angle helpers. The points, dimensions and rectangles are
 * compared field by field without tolerance and print through the same six-digit number format.
 * The angle functions work in degrees, and directions follow screen coordinates, where y grows
 * downwards. Results of trigonometry are mostly compared with a tolerance of a few units in the
 * last place.
 */
#include "lib/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

TEST(GeometryTest, TextFormsUseRealToString) {
    EXPECT_EQ(GPoint(1.5, 2).toString(), "(1.5, 2)");
    EXPECT_EQ(GDimension(96, 15).toString(), "(96, 15)");
    EXPECT_EQ(GRectangle(22, 15, 96, 15).toString(), "(22, 15, 96, 15)");
    EXPECT_EQ(GPoint().toString(), "(0, 0)");
    EXPECT_EQ(GRectangle().toString(), "(0, 0, 0, 0)");
    // Six significant digits are kept, so 1234567 is rounded and switches to exponent form.
    EXPECT_EQ(GPoint(1234567, -0.5).toString(), "(1.23457E+06, -0.5)");

    std::ostringstream out;
    out << GPoint(1, 2) << GDimension(3, 4) << GRectangle(5, 6, 7, 8);
    EXPECT_EQ(out.str(), "(1, 2)(3, 4)(5, 6, 7, 8)");
}

TEST(GeometryTest, GettersAndExactEquality) {
    GRectangle r(1, 2, 3, 4);
    EXPECT_EQ(r.getX(), 1);
    EXPECT_EQ(r.getY(), 2);
    EXPECT_EQ(r.getWidth(), 3);
    EXPECT_EQ(r.getHeight(), 4);
    EXPECT_EQ(GDimension(3, 4).getWidth(), 3);
    EXPECT_EQ(GDimension(3, 4).getHeight(), 4);

    EXPECT_TRUE(GPoint(1, 2) == GPoint(1, 2));
    EXPECT_TRUE(GPoint(1, 2) != GPoint(1, 2.0000001));
    EXPECT_TRUE(GPoint(1, 2) != GPoint(2, 1));
    EXPECT_TRUE(GDimension(3, 4) == GDimension(3, 4));
    EXPECT_TRUE(GDimension(3, 4) != GDimension(4, 3));
    EXPECT_TRUE(r == GRectangle(1, 2, 3, 4));
    // Each rectangle differs from r in exactly one field, so a comparison that skipped that field
    // would be caught.
    for (const GRectangle& other : {GRectangle(0, 2, 3, 4), GRectangle(1, 0, 3, 4),
                                    GRectangle(1, 2, 0, 4), GRectangle(1, 2, 3, 0)}) {
        SCOPED_TRACE(other.toString());
        EXPECT_TRUE(r != other);
        EXPECT_FALSE(r == other);
    }
}

TEST(GeometryTest, ContainsIncludesLeftTopEdgesOnly) {
    // The point counts as inside when 0 <= x < 10 and 0 <= y < 10. Two rectangles that share an
    // edge therefore never both contain a point on it.
    GRectangle r(0, 0, 10, 10);
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {
        {0, 0, true},   {9.99, 9.99, true}, {5, 5, true},      {10, 5, false},
        {5, 10, false}, {-0.01, 5, false},  {5, -0.01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GPoint(c.x, c.y).toString());
        EXPECT_EQ(r.contains(c.x, c.y), c.inside);
        EXPECT_EQ(r.contains(GPoint(c.x, c.y)), c.inside);
    }
    EXPECT_FALSE(r.isEmpty());
}

TEST(GeometryTest, EmptyRectanglesContainNothing) {
    // A zero or negative width or height makes a rectangle empty. The corner (0, 0) is the point
    // to try, because it would be inside if the size were positive.
    for (const GRectangle& r :
         {GRectangle(0, 0, 0, 10), GRectangle(0, 0, 10, 0), GRectangle(0, 0, -5, 10)}) {
        SCOPED_TRACE(r.toString());
        EXPECT_TRUE(r.isEmpty());
        EXPECT_FALSE(r.contains(0, 0));
    }
}

TEST(GeometryTest, DegreeMath) {
    EXPECT_EQ(PI, 3.141592653589793);
    EXPECT_DOUBLE_EQ(degreesToRadians(180), PI);
    EXPECT_DOUBLE_EQ(radiansToDegrees(PI / 2), 90);
    EXPECT_DOUBLE_EQ(sineOfDegrees(30), 0.5);
    EXPECT_DOUBLE_EQ(tangentOfDegrees(45), 1);
    // The cosine of the computed radian value, not a rounded special case. Computed at run
    // time, as the library does: a constant the compiler folds may differ in the last digits
    // from the system's cosine.
    volatile double rightAngle = 90 * PI / 180;
    EXPECT_EQ(cosineOfDegrees(90), std::cos(rightAngle));
    EXPECT_NE(cosineOfDegrees(90), 0.0);
    // The result is tiny but not zero, because PI / 2 cannot be held exactly in a double. Callers
    // should not compare it with 0.
    EXPECT_NEAR(cosineOfDegrees(90), 0.0, 1e-15);
}

TEST(GeometryTest, VectorLengthAndScreenDirection) {
    EXPECT_EQ(vectorLength(3, 4), 5);
    EXPECT_EQ(vectorLength(GPoint(-3, -4)), 5);
    // The y value is negated before the angle is taken, so up on the screen is positive: (1, -1)
    // becomes atan2(1, 1), which is 45 degrees, and (-1, 1) becomes atan2(-1, -1), which is -135.
    // The zero vector has no direction and yields 0.
    struct Case {
        double x, y, degrees;
    } cases[] = {
        // (-1, 0) gives -180: the negated zero y makes atan2 take the lower branch.
        {1, 0, 0}, {0, -1, 90}, {-1, 0, -180}, {0, 1, -90}, {1, -1, 45}, {0, 0, 0}, {-1, 1, -135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GPoint(c.x, c.y).toString());
        EXPECT_DOUBLE_EQ(vectorDirection(c.x, c.y), c.degrees);
        EXPECT_DOUBLE_EQ(vectorDirection(GPoint(c.x, c.y)), c.degrees);
    }
}
