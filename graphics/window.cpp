/*
 * Implements windows as thin wrappers over the platform bridge: requests are forwarded to the back
 * end, while size, title, colour and visibility are kept in the window for its getters. Content
 * takes one of two paths. Added objects go into the top compound, which hit testing and clearing
 * work on; drawn objects are passed straight to the back end and not kept. The line, rectangle and
 * oval helpers use the second path with short-lived shapes on the stack.
 */
#include "graphics/window.h"

#include <iostream>

#include "graphics/colors.h"
#include "graphics/events.h"
#include "graphics/objects.h"
#include "platform/platform.h"

namespace {

// The bridge to the back end, fetched once during static initialisation.
Platform* platform = getPlatform();

const double DEFAULT_WIDTH = 500;
const double DEFAULT_HEIGHT = 300;

// Draws a shape made for the purpose in the window's colour, filled or not; the shape is deleted
// again on return.
template <typename Shape>
void drawTemporary(GWindow& window, bool filled, double x, double y, double width, double height) {
    // The shape's lifetime spans the whole sequence: it is created, coloured, optionally filled
    // and drawn, and its destructor sends the delete request only after the draw. No fill colour
    // is set, only the shape's own colour.
    Shape shape(x, y, width, height);
    shape.setColor(window.getColor());
    if (filled)
        shape.setFilled(true);
    window.draw(&shape);
}

}  // namespace

GWindow::GWindow() {
    createWindow(DEFAULT_WIDTH, DEFAULT_HEIGHT, true);
}

GWindow::GWindow(bool visible) {
    createWindow(DEFAULT_WIDTH, DEFAULT_HEIGHT, visible);
}

GWindow::GWindow(double width, double height) {
    createWindow(width, height, true);
}

GWindow::GWindow(double width, double height, bool visible) {
    createWindow(width, height, visible);
}

// Shared by the constructors. The compound must exist before the platform call, because the
// window's creation request names it.
void GWindow::createWindow(double newWidth, double newHeight, bool newVisible) {
    width = newWidth;
    height = newHeight;
    visible = newVisible;
    top = std::make_unique<GCompound>();
    platform->createWindow(this, width, height, top.get());
    setColor("BLACK");
    setVisible(newVisible);
}

// The top compound goes after the window: its own delete request follows the window's.
GWindow::~GWindow() {
    platform->deleteWindow(this);
}

void GWindow::close() {
    platform->closeWindow(this);
}

void GWindow::requestFocus() {
    platform->requestFocus(this);
}

// Emptying the compound clears each object's parent but deletes none, so the caller still owns
// them and may add them again.
void GWindow::clear() {
    top->removeAll();
    platform->clearWindow(this);
}

void GWindow::repaint() {
    platform->repaintWindow(this);
}

void GWindow::setVisible(bool flag) {
    visible = flag;
    platform->setWindowVisible(this, flag);
}

void GWindow::setTitle(const std::string& newTitle) {
    title = newTitle;
    platform->setWindowTitle(this, title);
}

// Parsing runs before the assignment, so a refused text leaves the old colour in place. Shapes
// already drawn or added keep their own colour.
void GWindow::setColor(const std::string& newColor) {
    color = formatColor(parseColor(newColor));
}

void GWindow::setColor(int rgb) {
    color = formatColor(rgb);
}

void GWindow::draw(GObject* gobj) {
    platform->draw(this, gobj);
}

void GWindow::draw(GObject* gobj, double x, double y) {
    gobj->setLocation(x, y);
    draw(gobj);
}

// The compound keeps the bare pointer, so the object must stay alive until it is removed; objectAt
// would otherwise call into a deleted object.
void GWindow::add(GObject* gobj) {
    top->add(gobj);
}

void GWindow::add(GObject* gobj, double x, double y) {
    gobj->setLocation(x, y);
    add(gobj);
}

void GWindow::remove(GObject* gobj) {
    top->remove(gobj);
}

// Searches from the end of the list, which is the front of the stack. With three objects the
// indexes tried are 2, 1, 0, and the first hit wins. Restacking an object therefore changes the
// answer; an empty window gives null.
GObject* GWindow::objectAt(double x, double y) const {
    for (int i = top->elementCount() - 1; i >= 0; i--) {
        GObject* gobj = top->elementAt(i);
        if (gobj->contains(x, y))
            return gobj;
    }
    return nullptr;
}

// Does not put the object in the top compound itself, the list that objectAt searches.
void GWindow::addToRegion(GObject* gobj, const std::string& region) {
    platform->addToRegion(this, gobj, region);
}

void GWindow::setRegionAlignment(const std::string& region, const std::string& align) {
    platform->setRegionAlignment(this, region, align);
}

// Written out rather than using drawTemporary, because GLine takes end points instead of a size
// and has no setFilled.
void GWindow::drawLine(double x0, double y0, double x1, double y1) {
    GLine line(x0, y0, x1, y1);
    line.setColor(color);
    draw(&line);
}

void GWindow::drawLine(const GPoint& p0, const GPoint& p1) {
    drawLine(p0.getX(), p0.getY(), p1.getX(), p1.getY());
}

GPoint GWindow::drawLineAtAngle(double x0, double y0, double r, double theta) {
    double x1 = x0 + r * cosineOfDegrees(theta);
    // Subtracts because y grows downwards while angles run counter-clockwise: from (100, 100) with
    // r 50 and theta 90 the line ends at about (100, 50), above its start.
    double y1 = y0 - r * sineOfDegrees(theta);
    drawLine(x0, y0, x1, y1);
    return GPoint(x1, y1);
}

GPoint GWindow::drawLineAtAngle(const GPoint& p0, double r, double theta) {
    return drawLineAtAngle(p0.getX(), p0.getY(), r, theta);
}

void GWindow::drawRect(double x, double y, double rectWidth, double rectHeight) {
    drawTemporary<GRect>(*this, false, x, y, rectWidth, rectHeight);
}

void GWindow::drawRect(const GRectangle& bounds) {
    drawRect(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
}

void GWindow::fillRect(double x, double y, double rectWidth, double rectHeight) {
    drawTemporary<GRect>(*this, true, x, y, rectWidth, rectHeight);
}

void GWindow::fillRect(const GRectangle& bounds) {
    fillRect(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
}

void GWindow::drawOval(double x, double y, double ovalWidth, double ovalHeight) {
    drawTemporary<GOval>(*this, false, x, y, ovalWidth, ovalHeight);
}

void GWindow::drawOval(const GRectangle& bounds) {
    drawOval(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
}

void GWindow::fillOval(double x, double y, double ovalWidth, double ovalHeight) {
    drawTemporary<GOval>(*this, true, x, y, ovalWidth, ovalHeight);
}

void GWindow::fillOval(const GRectangle& bounds) {
    fillOval(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
}

void pause(double milliseconds) {
    platform->pause(milliseconds);
}

double getScreenWidth() {
    return platform->getScreenWidth();
}

double getScreenHeight() {
    return platform->getScreenHeight();
}

void exitGraphics() {
    // Console text still buffered would otherwise be lost: nothing is sent after the exit
    // request.
    std::cout.flush();
    platform->exitGraphics();
    // Has to come last and must not return, since exitGraphics is declared noreturn.
    endGraphicsProgram(0);
}
