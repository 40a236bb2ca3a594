#pragma once

#include <memory>
#include <string>

#include "lib/geometry.h"

class GCompound;
class GObject;

// A graphics window shown by the back end. The program keeps its size, title, drawing colour and
// visibility, and a top compound that holds the objects added to it. A window is drawn either by
// adding objects (they stay) or by drawing an object once onto it with draw (not remembered).
// Colour texts are parsed as parseColor does (graphics/colors.h) and fail with its messages
// before anything changes. Not copyable.
class GWindow {
  public:
    // 500 by 300, visible.
    GWindow();
    // 500 by 300 with the given visibility.
    explicit GWindow(bool visible);
    // The given size, visible.
    GWindow(double width, double height);
    // Each constructor creates the top compound ("GCompound.create("), then sends
    // "GWindow.create(" with the window, its size and the compound; the colour starts black.
    GWindow(double width, double height, bool visible);
    // Sends "GWindow.delete(", then deletes the top compound (not the objects it holds).
    virtual ~GWindow();

    GWindow(const GWindow&) = delete;
    GWindow& operator=(const GWindow&) = delete;

    // "GWindow.close(". The event decoder sends the same request when the back end reports
    // the window closed.
    void close();
    // "GWindow.requestFocus(".
    void requestFocus();
    // Removes every added object (each a "GCompound.remove("), then "GWindow.clear(".
    void clear();
    // "GWindow.repaint(".
    void repaint();

    // Stores the flag; nothing is sent.
    void setVisible(bool flag);
    bool isVisible() const { return visible; }

    // Stores the title; "GWindow.setTitle(".
    void setTitle(const std::string& title);
    std::string getTitle() const { return title; }

    // The size given at construction (never asked of the back end).
    double getWidth() const { return width; }
    double getHeight() const { return height; }

    // Stores the colour as "#RRGGBB" text (the empty text unchanged); nothing is sent. It is
    // the colour of the shapes that drawLine, drawRect and the like draw.
    void setColor(const std::string& color);
    void setColor(int rgb);
    std::string getColor() const { return color; }

    // "GWindow.draw(": the back end draws the object onto the window. The object is not added;
    // the caller keeps and deletes it.
    void draw(GObject* gobj);
    // The object's setLocation(x, y), then draw.
    void draw(GObject* gobj, double x, double y);

    // Adds the object to the top compound ("GCompound.add(").
    void add(GObject* gobj);
    // The object's setLocation(x, y), then add.
    void add(GObject* gobj, double x, double y);
    // Takes the object out of the top compound if it is there.
    void remove(GObject* gobj);
    // The topmost added object (the last added first) that contains the point, or null.
    GObject* objectAt(double x, double y) const;

    // "GWindow.addToRegion(" with the object and the region name.
    void addToRegion(GObject* gobj, const std::string& region);
    // "GWindow.setRegionAlignment(" with both texts.
    void setRegionAlignment(const std::string& region, const std::string& align);

    // Each draws a temporary shape in the window's colour and deletes it again.
    void drawLine(double x0, double y0, double x1, double y1);
    void drawLine(const GPoint& p0, const GPoint& p1);
    // Draws from (x0, y0) a line of length r at theta degrees counter-clockwise; returns its end
    // (x0 + r cos theta, y0 - r sin theta).
    GPoint drawLineAtAngle(double x0, double y0, double r, double theta);
    GPoint drawLineAtAngle(const GPoint& p0, double r, double theta);
    void drawRect(double x, double y, double width, double height);
    void drawRect(const GRectangle& bounds);
    void fillRect(double x, double y, double width, double height);
    void fillRect(const GRectangle& bounds);
    void drawOval(double x, double y, double width, double height);
    void drawOval(const GRectangle& bounds);
    void fillOval(double x, double y, double width, double height);
    void fillOval(const GRectangle& bounds);

  private:
    void createWindow(double width, double height, bool visible);

    double width;
    double height;
    std::string title;
    std::string color;
    bool visible;
    std::unique_ptr<GCompound> top;
};

// "GTimer.pause(" with the duration in milliseconds; returns once the back end replied "ok",
// otherwise fails with the reply text.
void pause(double milliseconds);

// The screen size in pixels as the back end reports it.
double getScreenWidth();
double getScreenHeight();

// Flushes the console output, sends "GWindow.exitGraphics()" and ends the process with status 0.
[[noreturn]] void exitGraphics();
