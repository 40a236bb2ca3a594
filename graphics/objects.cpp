#include "graphics/objects.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "graphics/colors.h"
#include "platform/platform.h"

const std::string DEFAULT_FONT = "Dialog-13";

namespace {

// The bridge to the back end, fetched once during static initialisation.
Platform* platform = getPlatform();

const double ARC_HIT_MARGIN = 2.5;
const double LINE_HIT_MARGIN = 1.5;

// Numbers in the text forms are written as a default text stream writes them.
std::string numberText(double value) {
    // A default stream keeps six significant digits, so 1234567 becomes 1.23457e+06 and 2.0
    // becomes 2.
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string numberList(std::initializer_list<double> values) {
    std::string result;
    for (double value : values) {
        if (!result.empty())
            result += ", ";
        result += numberText(value);
    }
    return result;
}

// The normal form of a fill colour text. The text is parsed before anything is stored, so a
// refused colour leaves the previous fill colour in place and nothing is sent.
std::string normalFillColor(const std::string& color) {
    return color.empty() ? color : formatColor(parseColor(color));
}

double squaredDistance(double x0, double y0, double x1, double y1) {
    return (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
}

}  // namespace

// GObject

GObject::GObject() : x(0), y(0), color(""), visible(true), parent(nullptr) {}

GObject::~GObject() {
    platform->deleteObject(this);
}

bool GObject::contains(double px, double py) const {
    return getBounds().contains(px, py);
}

void GObject::setLocation(double newX, double newY) {
    x = newX;
    y = newY;
    platform->setLocation(this, x, y);
}

void GObject::move(double dx, double dy) {
    setLocation(x + dx, y + dy);
}

double GObject::getWidth() const {
    return getBounds().getWidth();
}

double GObject::getHeight() const {
    return getBounds().getHeight();
}

GDimension GObject::getSize() const {
    GRectangle bounds = getBounds();
    return GDimension(bounds.getWidth(), bounds.getHeight());
}

void GObject::setColor(const std::string& newColor) {
    // parseColor fails before the other overload runs, so a refused text leaves the old colour
    // stored and sends nothing. An empty text becomes -1 and is stored as empty again.
    setColor(parseColor(newColor));
}

void GObject::setColor(int rgb) {
    color = formatColor(rgb);
    platform->setColor(this, color);
}

void GObject::setVisible(bool flag) {
    visible = flag;
    platform->setVisible(this, flag);
}

void GObject::sendForward() {
    // The stacking order belongs to the compound, so an object without a parent has nothing to
    // reorder and the call does nothing.
    if (parent != nullptr)
        parent->sendForward(this);
}

void GObject::sendToFront() {
    if (parent != nullptr)
        parent->sendToFront(this);
}

void GObject::sendBackward() {
    if (parent != nullptr)
        parent->sendBackward(this);
}

void GObject::sendToBack() {
    if (parent != nullptr)
        parent->sendToBack(this);
}

// GFillable

GFillable::GFillable() : filled(false), fillColor("") {}

void GFillable::setFilled(bool flag) {
    filled = flag;
    platform->setFilled(this, flag);
}

void GFillable::setFillColor(const std::string& newColor) {
    fillColor = normalFillColor(newColor);
    platform->setFillColor(this, fillColor);
}

void GFillable::setFillColor(int rgb) {
    fillColor = formatColor(rgb);
    platform->setFillColor(this, fillColor);
}

// GRect

GRect::GRect(double width, double height) : GRect(NoCreate{}) {
    createGRect(width, height);
}

GRect::GRect(double x, double y, double width, double height) : GRect(NoCreate{}) {
    createGRect(width, height);
    // The position must follow the creation: createGRect puts x and y back to 0, and the platform
    // has to know the object before it can be told to move it.
    setLocation(x, y);
}

// Sets the fields without a create call. The subclasses start from this constructor and then send
// their own create call; through the public constructors the same object would first be created as
// a plain GRect.
GRect::GRect(NoCreate) : width(0), height(0) {}

GRect::~GRect() {}

void GRect::createGRect(double newWidth, double newHeight) {
    resetRect(newWidth, newHeight);
    platform->createGRect(this, width, height);
}

// Shared by the create methods of GRect and its subclasses. It changes only the stored fields and
// sends nothing, so it belongs before the create call.
void GRect::resetRect(double newWidth, double newHeight) {
    x = 0;
    y = 0;
    width = newWidth;
    height = newHeight;
    filled = false;
    fillColor = "";
}

GRectangle GRect::getBounds() const {
    return GRectangle(x, y, width, height);
}

std::string GRect::getType() const {
    return "GRect";
}

std::string GRect::toString() const {
    return "GRect(" + numberList({x, y, width, height}) + ")";
}

void GRect::setSize(double newWidth, double newHeight) {
    width = newWidth;
    height = newHeight;
    platform->setSize(this, width, height);
}

void GRect::setBounds(double newX, double newY, double newWidth, double newHeight) {
    setLocation(newX, newY);
    setSize(newWidth, newHeight);
}

void GRect::setBounds(const GRectangle& bounds) {
    setBounds(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
}

// GRoundRect

GRoundRect::GRoundRect(double width, double height, double corner) : GRect(NoCreate{}), corner(0) {
    // Inside the body, corner is the parameter, which hides the member of the same name. The
    // member stays 0 until createRoundRect assigns it.
    createRoundRect(width, height, corner);
}

GRoundRect::GRoundRect(double x, double y, double width, double height, double corner)
    : GRect(NoCreate{}), corner(0) {
    createRoundRect(width, height, corner);
    setLocation(x, y);
}

GRoundRect::~GRoundRect() {}

void GRoundRect::createRoundRect(double newWidth, double newHeight, double newCorner) {
    resetRect(newWidth, newHeight);
    corner = newCorner;
    platform->createGRoundRect(this, width, height, corner);
}

std::string GRoundRect::getType() const {
    return "GRoundRect";
}

std::string GRoundRect::toString() const {
    return "GRoundRect(" + numberList({x, y, width, height, corner}) + ")";
}

// G3DRect

G3DRect::G3DRect(double width, double height, bool raised) : GRect(NoCreate{}), raised(false) {
    // This raised is the argument, not the member that was just initialised to false.
    create3DRect(width, height, raised);
}

G3DRect::G3DRect(double x, double y, double width, double height, bool raised)
    : GRect(NoCreate{}), raised(false) {
    create3DRect(width, height, raised);
    setLocation(x, y);
}

G3DRect::~G3DRect() {}

void G3DRect::create3DRect(double newWidth, double newHeight, bool newRaised) {
    resetRect(newWidth, newHeight);
    raised = newRaised;
    platform->createG3DRect(this, width, height, raised);
}

std::string G3DRect::getType() const {
    return "G3DRect";
}

std::string G3DRect::toString() const {
    return "G3DRect(" + numberList({x, y, width, height}) + ", " + (raised ? "true" : "false") +
           ")";
}

void G3DRect::setRaised(bool flag) {
    raised = flag;
    platform->setRaised(this, flag);
}

// GOval

GOval::GOval(double width, double height) : width(0), height(0) {
    createGOval(width, height);
}

GOval::GOval(double x, double y, double width, double height) : width(0), height(0) {
    createGOval(width, height);
    setLocation(x, y);
}

GOval::~GOval() {}

void GOval::createGOval(double newWidth, double newHeight) {
    x = 0;
    y = 0;
    width = newWidth;
    height = newHeight;
    filled = false;
    fillColor = "";
    platform->createGOval(this, width, height);
}

GRectangle GOval::getBounds() const {
    return GRectangle(x, y, width, height);
}

bool GOval::contains(double px, double py) const {
    double rx = width / 2;
    double ry = height / 2;
    // A flat oval contains no point, and returning here also avoids dividing by zero below.
    if (rx == 0 || ry == 0)
        return false;
    double dx = px - (x + rx);
    double dy = py - (y + ry);
    // The ellipse equation, with the edge counted as inside. For a 20 by 10 oval at (0, 0), the
    // point (16, 5) gives 36 / 100 = 0.36 and is inside, while the corner (0, 0) gives 1 + 1 = 2
    // and is outside.
    return (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1.0;
}

std::string GOval::getType() const {
    return "GOval";
}

std::string GOval::toString() const {
    return "GOval(" + numberList({x, y, width, height}) + ")";
}

void GOval::setSize(double newWidth, double newHeight) {
    width = newWidth;
    height = newHeight;
    platform->setSize(this, width, height);
}

void GOval::setBounds(double newX, double newY, double newWidth, double newHeight) {
    setLocation(newX, newY);
    setSize(newWidth, newHeight);
}

void GOval::setBounds(const GRectangle& bounds) {
    setBounds(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
}

// GArc

GArc::GArc(double width, double height, double start, double sweep)
    : start(0), sweep(0), frameWidth(0), frameHeight(0) {
    createGArc(width, height, start, sweep);
}

GArc::GArc(double x, double y, double width, double height, double start, double sweep)
    : start(0), sweep(0), frameWidth(0), frameHeight(0) {
    createGArc(width, height, start, sweep);
    setLocation(x, y);
}

GArc::~GArc() {}

void GArc::createGArc(double width, double height, double newStart, double newSweep) {
    x = 0;
    y = 0;
    frameWidth = width;
    frameHeight = height;
    start = newStart;
    sweep = newSweep;
    filled = false;
    fillColor = "";
    platform->createGArc(this, frameWidth, frameHeight, start, sweep);
}

GPoint GArc::pointOnArc(double theta) const {
    double rx = frameWidth / 2;
    double ry = frameHeight / 2;
    double cx = x + rx;
    double cy = y + ry;
    // Angles grow counterclockwise from the right-hand side while y grows downward, hence the
    // minus. In a 100 by 50 frame at (0, 0), 90 degrees gives (50, 25 - 25), the middle of the top
    // edge.
    return GPoint(cx + rx * cosineOfDegrees(theta), cy - ry * sineOfDegrees(theta));
}

namespace {

// An angle brought into [0, 360).
double normalAngle(double angle) {
    // fmod keeps the sign of its first argument, so a negative angle is negated first: both -90
    // and -450 give 360 - 90 = 270.
    if (angle < 0)
        return 360 - std::fmod(-angle, 360);
    return std::fmod(angle, 360);
}

}  // namespace

bool GArc::sweepsAngle(double theta) const {
    // A negative sweep runs clockwise, so the lower end becomes the start and the width is made
    // positive. Start 30 with sweep -60 turns into s = -30 and w = 60.
    double s = std::min(start, start + sweep);
    double w = std::fabs(sweep);
    if (w >= 360)
        return true;
    theta = normalAngle(theta);
    s = normalAngle(s);
    // The interval passes through 0 and splits in two. With s = 330 and w = 60 the sum is 390, so
    // an angle counts if it is at least 330 or at most 30.
    if (s + w > 360)
        return theta >= s || theta <= s + w - 360;
    return s <= theta && theta <= s + w;
}

GRectangle GArc::getBounds() const {
    double rx = frameWidth / 2;
    double ry = frameHeight / 2;
    double cx = x + rx;
    double cy = y + ry;
    GPoint p = pointOnArc(start);
    GPoint q = pointOnArc(start + sweep);
    // The box begins with the two end points of the arc. Between them the curve can reach further
    // only where it crosses one of the four axis directions, which the tests below add.
    double left = std::min(p.getX(), q.getX());
    double right = std::max(p.getX(), q.getX());
    double top = std::min(p.getY(), q.getY());
    double bottom = std::max(p.getY(), q.getY());
    // A swept axis direction pushes its side out to the frame. A quarter arc from 0 to 90 degrees
    // in a 100 by 100 frame at (0, 0) has the ends (100, 50) and (50, 0), and its box is x 50 to
    // 100, y 0 to 50.
    if (sweepsAngle(0))
        right = cx + rx;
    if (sweepsAngle(90))
        top = cy - ry;
    if (sweepsAngle(180))
        left = cx - rx;
    if (sweepsAngle(270))
        bottom = cy + ry;
    // A filled arc is a wedge that reaches the centre, so the box has to include that point too.
    if (filled) {
        left = std::min(left, cx);
        top = std::min(top, cy);
        right = std::max(right, cx);
        bottom = std::max(bottom, cy);
    }
    return GRectangle(left, top, right - left, bottom - top);
}

bool GArc::contains(double px, double py) const {
    double rx = frameWidth / 2;
    double ry = frameHeight / 2;
    if (rx == 0 || ry == 0)
        return false;
    double dx = px - (x + rx);
    double dy = py - (y + ry);
    // This is the squared distance from the centre, scaled so that the ellipse itself lies at 1.
    double r = (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry);
    if (filled) {
        if (r > 1.0)
            return false;
    } else {
        // An open arc is hit only near its curve. The margin is divided by the mean radius to
        // match the scale of r: with both radii 50 it is 2.5 / 50 = 0.05, so r may lie between
        // 0.95 and 1.05, roughly 1.25 units to either side.
        if (std::fabs(1.0 - r) > ARC_HIT_MARGIN / ((rx + ry) / 2))
            return false;
    }
    // dy is negated to undo the downward y axis. atan2 yields angles from -180 to 180 degrees, and
    // sweepsAngle normalises them before comparing. For a filled arc this test cuts the wedge out
    // of the full ellipse.
    return sweepsAngle(radiansToDegrees(std::atan2(-dy, dx)));
}

std::string GArc::getType() const {
    return "GArc";
}

std::string GArc::toString() const {
    return "GArc(" + numberList({x, y, frameWidth, frameHeight, start, sweep}) + ")";
}

void GArc::setStartAngle(double angle) {
    start = angle;
    platform->setStartAngle(this, angle);
}

void GArc::setSweepAngle(double angle) {
    sweep = angle;
    platform->setSweepAngle(this, angle);
}

GPoint GArc::getStartPoint() const {
    return pointOnArc(start);
}

GPoint GArc::getEndPoint() const {
    return pointOnArc(start + sweep);
}

void GArc::setFrameRectangle(double newX, double newY, double width, double height) {
    x = newX;
    y = newY;
    frameWidth = width;
    frameHeight = height;
    platform->setFrameRectangle(this, x, y, frameWidth, frameHeight);
}

void GArc::setFrameRectangle(const GRectangle& bounds) {
    setFrameRectangle(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
}

GRectangle GArc::getFrameRectangle() const {
    return GRectangle(x, y, frameWidth, frameHeight);
}

// GCompound

GCompound::GCompound() {
    x = 0;
    y = 0;
    platform->createGCompound(this);
}

GCompound::~GCompound() {}

GRectangle GCompound::getBounds() const {
    double left = 1e20;
    double top = 1e20;
    double right = -1e20;
    double bottom = -1e20;
    for (GObject* gobj : contents) {
        GRectangle bounds = gobj->getBounds();
        left = std::min(left, bounds.getX());
        top = std::min(top, bounds.getY());
        right = std::max(right, bounds.getX());
        bottom = std::max(bottom, bounds.getY());
    }
    return GRectangle(left, top, right - left, bottom - top);
}

bool GCompound::contains(double px, double py) const {
    for (GObject* gobj : contents) {
        if (gobj->contains(px, py))
            return true;
    }
    return false;
}

std::string GCompound::getType() const {
    return "GCompound";
}

std::string GCompound::toString() const {
    return "GCompound(...)";
}

void GCompound::add(GObject* gobj) {
    platform->addToCompound(this, gobj);
    contents.add(gobj);
    gobj->parent = this;
}

void GCompound::add(GObject* gobj, double newX, double newY) {
    gobj->setLocation(newX, newY);
    add(gobj);
}

void GCompound::remove(GObject* gobj) {
    int index = findObject(gobj);
    // An object that is not in the list is ignored. Removal only detaches the object and does not
    // delete it.
    if (index != -1)
        removeAt(index);
}

void GCompound::removeAll() {
    // The list gets shorter with each removal, so index 0 names the next member until none is
    // left.
    while (!contents.isEmpty()) {
        removeAt(0);
    }
}

GObject* GCompound::elementAt(int index) const {
    return contents.get(index);
}

int GCompound::findObject(GObject* gobj) const {
    for (int i = 0; i < contents.size(); i++) {
        if (contents[i] == gobj)
            return i;
    }
    return -1;
}

void GCompound::removeAt(int index) {
    GObject* gobj = contents[index];
    contents.remove(index);
    platform->removeFromCompound(gobj);
    gobj->parent = nullptr;
}

void GCompound::sendForward(GObject* gobj) {
    int index = findObject(gobj);
    if (index == -1 || index == contents.size() - 1)
        return;
    contents.remove(index);
    contents.insert(index + 1, gobj);
    platform->sendForward(gobj);
}

void GCompound::sendToFront(GObject* gobj) {
    int index = findObject(gobj);
    if (index == -1 || index == contents.size() - 1)
        return;
    contents.remove(index);
    contents.add(gobj);
    platform->sendToFront(gobj);
}

void GCompound::sendBackward(GObject* gobj) {
    int index = findObject(gobj);
    if (index <= 0)
        return;
    contents.remove(index);
    contents.insert(index - 1, gobj);
    platform->sendBackward(gobj);
}

void GCompound::sendToBack(GObject* gobj) {
    int index = findObject(gobj);
    if (index <= 0)
        return;
    contents.remove(index);
    contents.insert(0, gobj);
    platform->sendToBack(gobj);
}

// GImage

GImage::GImage(const std::string& filename) : width(0), height(0) {
    createGImage(filename);
}

GImage::GImage(const std::string& filename, double x, double y) : width(0), height(0) {
    createGImage(filename);
    setLocation(x, y);
}

GImage::~GImage() {}

void GImage::createGImage(const std::string& name) {
    x = 0;
    y = 0;
    filename = name;
    GDimension size = platform->createGImage(this, filename);
    width = size.getWidth();
    height = size.getHeight();
}

GRectangle GImage::getBounds() const {
    return GRectangle(x, y, width, height);
}

std::string GImage::getType() const {
    return "GImage";
}

std::string GImage::toString() const {
    return "GImage(\"" + filename + "\")";
}

// GLabel

GLabel::GLabel(const std::string& str) : width(0), height(0), ascent(0), descent(0) {
    createGLabel(str);
}

GLabel::GLabel(const std::string& str, double x, double y)
    : width(0), height(0), ascent(0), descent(0) {
    createGLabel(str);
    setLocation(x, y);
}

GLabel::~GLabel() {}

void GLabel::createGLabel(const std::string& str) {
    x = 0;
    y = 0;
    label = str;
    platform->createGLabel(this, label);
    setFont(DEFAULT_FONT);
    // Measured once more so the metrics are those the back end reported last.
    measureSize();
    measureFont();
}

void GLabel::measureSize() {
    GDimension size = platform->getGLabelSize(this);
    width = size.getWidth();
    height = size.getHeight();
}

void GLabel::measureFont() {
    ascent = platform->getFontAscent(this);
    descent = platform->getFontDescent(this);
}

GRectangle GLabel::getBounds() const {
    // The y of a label is its baseline, not its top. With y = 100, ascent 12 and height 16, the
    // box runs from 88 to 104.
    return GRectangle(x, y - ascent, width, height);
}

std::string GLabel::getType() const {
    return "GLabel";
}

std::string GLabel::toString() const {
    return "GLabel(\"" + label + "\")";
}

void GLabel::setFont(const std::string& newFont) {
    font = newFont;
    platform->setFont(this, font);
    measureSize();
    measureFont();
}

void GLabel::setLabel(const std::string& str) {
    label = str;
    platform->setLabel(this, label);
    measureSize();
}

// GLine

GLine::GLine(double x0, double y0, double x1, double y1) : dx(0), dy(0) {
    platform->createGLine(this, x0, y0, x1, y1);
    x = x0;
    y = y0;
    dx = x1 - x0;
    dy = y1 - y0;
}

GLine::~GLine() {}

GRectangle GLine::getBounds() const {
    // A negative offset means the line runs left, so its end is the left edge: x = 10 with dx = -4
    // gives left 6 and width 4.
    double left = (dx < 0) ? x + dx : x;
    double top = (dy < 0) ? y + dy : y;
    return GRectangle(left, top, std::fabs(dx), std::fabs(dy));
}

bool GLine::contains(double px, double py) const {
    double x0 = x;
    double y0 = y;
    double x1 = x + dx;
    double y1 = y + dy;
    double margin2 = LINE_HIT_MARGIN * LINE_HIT_MARGIN;
    // Distances are compared as squares, against 1.5 * 1.5 = 2.25, which saves the square root.
    if (squaredDistance(px, py, x0, y0) < margin2)
        return true;
    if (squaredDistance(px, py, x1, y1) < margin2)
        return true;
    // These four tests reject points outside the widened box of the segment. They are needed
    // because the projection below works on the endless line and does not limit t to the range 0
    // to 1.
    if (px < std::min(x0, x1) - LINE_HIT_MARGIN)
        return false;
    if (px > std::max(x0, x1) + LINE_HIT_MARGIN)
        return false;
    if (py < std::min(y0, y1) - LINE_HIT_MARGIN)
        return false;
    if (py > std::max(y0, y1) + LINE_HIT_MARGIN)
        return false;
    // A line of zero length would make the divisor below 0, and its end points have already been
    // tested.
    if (x0 == x1 && y0 == y1)
        return false;
    // t is the position of the nearest point as a fraction of the line. For (0, 0) to (10, 0) and
    // the point (4, 1), t = 40 / 100 = 0.4, the nearest point is (4, 0), and the squared distance
    // 1 is below 2.25, so it is a hit.
    double t = ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / squaredDistance(x0, y0, x1, y1);
    double nearX = x0 + t * (x1 - x0);
    double nearY = y0 + t * (y1 - y0);
    return squaredDistance(px, py, nearX, nearY) < margin2;
}

std::string GLine::getType() const {
    return "GLine";
}

std::string GLine::toString() const {
    return "GLine(" + numberList({x, y, x + dx, y + dy}) + ")";
}

void GLine::setStartPoint(double newX, double newY) {
    dx += x - newX;
    dy += y - newY;
    x = newX;
    y = newY;
    platform->setStartPoint(this, x, y);
}

void GLine::setEndPoint(double endX, double endY) {
    dx = endX - x;
    dy = endY - y;
    platform->setEndPoint(this, endX, endY);
}

// GPolygon

GPolygon::GPolygon() : cx(0), cy(0) {
    platform->createGPolygon(this);
}

GPolygon::~GPolygon() {}

GRectangle GPolygon::getBounds() const {
    // Without this return the first-vertex lookups below would have nothing to read.
    if (vertices.isEmpty())
        return GRectangle(0, 0, 0, 0);
    double xMin = vertices[0].getX();
    double xMax = xMin;
    double yMin = vertices[0].getY();
    double yMax = yMin;
    for (const GPoint& pt : vertices) {
        xMin = std::min(xMin, pt.getX());
        xMax = std::max(xMax, pt.getX());
        yMin = std::min(yMin, pt.getY());
        yMax = std::max(yMax, pt.getY());
    }
    return GRectangle(xMin, yMin, xMax - xMin, yMax - yMin);
}

bool GPolygon::contains(double px, double py) const {
    int n = vertices.size();
    if (n < 2)
        return false;
    // A last vertex that repeats the first is left out, since the loop closes the outline itself
    // when i % n wraps to 0.
    if (vertices[0] == vertices[n - 1])
        n--;
    double xa = vertices[0].getX();
    double ya = vertices[0].getY();
    int crossings = 0;
    for (int i = 1; i <= n; i++) {
        double xb = vertices[i % n].getX();
        double yb = vertices[i % n].getY();
        // Counts the edges that cross a horizontal ray running right from the point. The first
        // condition holds only if ya and yb differ, so the division cannot be by zero, and its
        // strict comparison counts a vertex shared by a rising and a further rising edge once. In
        // the square from (0, 0) to (10, 10), the point (5, 5) crosses only the right-hand edge,
        // and an odd count means inside.
        if ((py < ya) != (py < yb) && px - xa < (py - ya) * (xb - xa) / (yb - ya)) {
            crossings++;
        }
        xa = xb;
        ya = yb;
    }
    return crossings % 2 == 1;
}

std::string GPolygon::getType() const {
    return "GPolygon";
}

std::string GPolygon::toString() const {
    return "GPolygon(" + std::to_string(vertices.size()) + " vertices)";
}

void GPolygon::addVertex(double vx, double vy) {
    cx = vx;
    cy = vy;
    vertices.add(GPoint(cx, cy));
    platform->addVertex(this, cx, cy);
}

void GPolygon::addEdge(double dx, double dy) {
    // Before any vertex is added the offset counts from (0, 0), and that starting point is not
    // itself stored as a vertex.
    addVertex(cx + dx, cy + dy);
}

void GPolygon::addEdgeAtAngle(double r, double theta) {
    // The vertical part is negated because y grows downward: r = 10 at 90 degrees adds an edge
    // going 10 units up.
    addEdge(r * cosineOfDegrees(theta), -r * sineOfDegrees(theta));
}
