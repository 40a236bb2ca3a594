#pragma once

#include <string>

#include "lib/collections/vector.h"
#include "lib/geometry.h"

class GCompound;

// The font of every new label.
extern const std::string DEFAULT_FONT;  // "Dialog-13"

// A shape or text shown by the back end. Every object has a twin there: the constructor creates
// it, each setter that changes what is shown sends a request, and the destructor sends
// "GObject.delete(". The program keeps a copy of every property, so getters, bounds and
// containment never ask the back end (label metrics aside, see GLabel). Objects are not copyable.
// Colour texts are parsed as parseColor does (graphics/colors.h) and fail with its messages.
class GObject {
  public:
    // Sends "GObject.delete(". The object is not taken out of a compound that holds it.
    virtual ~GObject();

    GObject(const GObject&) = delete;
    GObject& operator=(const GObject&) = delete;

    // The smallest rectangle the class's own rule assigns to the object.
    virtual GRectangle getBounds() const = 0;
    // Whether the point lies on the object. By default: inside getBounds(), the left and top
    // edges included, the right and bottom edges excluded.
    virtual bool contains(double x, double y) const;
    // The class name, such as "GRect".
    virtual std::string getType() const = 0;
    // The text form, such as "GRect(22, 15, 96, 15)".
    virtual std::string toString() const = 0;

    bool contains(const GPoint& pt) const { return contains(pt.getX(), pt.getY()); }

    double getX() const { return x; }
    double getY() const { return y; }
    GPoint getLocation() const { return GPoint(x, y); }
    // Stores the location; "GObject.setLocation(".
    void setLocation(double x, double y);
    void setLocation(const GPoint& pt) { setLocation(pt.getX(), pt.getY()); }
    // setLocation(x + dx, y + dy).
    void move(double dx, double dy);

    // Width and height of getBounds().
    double getWidth() const;
    double getHeight() const;
    GDimension getSize() const;

    // setColor(parseColor(color)); a refused text fails before anything changes or is sent.
    void setColor(const std::string& color);
    // Stores formatColor(rgb); "GObject.setColor(".
    void setColor(int rgb);
    // "#RRGGBB", or empty while no colour was set.
    std::string getColor() const { return color; }

    // Stores the flag; "GObject.setVisible(".
    void setVisible(bool flag);
    bool isVisible() const { return visible; }

    // The compound that holds the object, or null.
    GCompound* getParent() const { return parent; }

    // Ask the holding compound to restack the object (see GCompound); nothing without a parent.
    void sendForward();
    void sendToFront();
    void sendBackward();
    void sendToBack();

  protected:
    // Location (0, 0), no colour, visible, no parent. Sends nothing.
    GObject();

    double x;
    double y;
    std::string color;
    bool visible;
    GCompound* parent;

  private:
    friend class GCompound;
};

// What the closed shapes (GRect, GOval, GArc, GPolygon) share: an interior, optionally filled
// and with its own colour, kept by the program like every other property.
class GFillable : public GObject {
  public:
    // Stores the flag; "GObject.setFilled(".
    void setFilled(bool flag);
    bool isFilled() const { return filled; }
    // Stores formatColor(parseColor(color)) (the empty text unchanged); "GObject.setFillColor(".
    // A refused text fails before anything changes or is sent.
    void setFillColor(const std::string& color);
    void setFillColor(int rgb);
    std::string getFillColor() const { return fillColor; }

  protected:
    // Unfilled, no fill colour. Sends nothing.
    GFillable();

    bool filled;
    std::string fillColor;
};

// A rectangle, optionally filled.
class GRect : public GFillable {
  public:
    // "GRect.create(" with the size.
    GRect(double width, double height);
    // As above, then setLocation(x, y).
    GRect(double x, double y, double width, double height);
    ~GRect() override;

    GRectangle getBounds() const override;
    std::string getType() const override;
    std::string toString() const override;

    // Stores the size; "GObject.setSize(".
    void setSize(double width, double height);
    void setSize(const GDimension& size) { setSize(size.getWidth(), size.getHeight()); }
    // setLocation, then setSize.
    void setBounds(double x, double y, double width, double height);
    void setBounds(const GRectangle& bounds);

  protected:
    // For subclasses that send their own creation request: sets nothing but the defaults.
    struct NoCreate {};
    explicit GRect(NoCreate);

    // The creation step: location (0, 0), the size, unfilled, no fill colour, "GRect.create(".
    virtual void createGRect(double width, double height);

    // What every rectangle's creation step sets before its request: location (0, 0), the
    // size, unfilled, no fill colour.
    void resetRect(double width, double height);

    double width;
    double height;
};

// A rectangle with rounded corners (corner size 10 unless given).
class GRoundRect : public GRect {
  public:
    // "GRoundRect.create(" with the size and corner (no "GRect.create(").
    GRoundRect(double width, double height, double corner = 10);
    // As above, then setLocation(x, y).
    GRoundRect(double x, double y, double width, double height, double corner = 10);
    ~GRoundRect() override;

    std::string getType() const override;
    std::string toString() const override;

  private:
    void createRoundRect(double width, double height, double corner);

    double corner;
};

// A rectangle drawn raised or lowered (lowered unless given).
class G3DRect : public GRect {
  public:
    // "G3DRect.create(" with the size and the raised flag.
    G3DRect(double width, double height, bool raised = false);
    // As above, then setLocation(x, y).
    G3DRect(double x, double y, double width, double height, bool raised = false);
    ~G3DRect() override;

    std::string getType() const override;
    std::string toString() const override;

    // Stores the flag; "G3DRect.setRaised(".
    void setRaised(bool raised);
    bool isRaised() const { return raised; }

  private:
    void create3DRect(double width, double height, bool raised);

    bool raised;
};

// An oval inscribed in its bounds.
class GOval : public GFillable {
  public:
    // "GOval.create(" with the size.
    GOval(double width, double height);
    GOval(double x, double y, double width, double height);
    ~GOval() override;

    GRectangle getBounds() const override;
    // Inside or on the ellipse; an oval of zero width or height contains nothing.
    bool contains(double x, double y) const override;
    using GObject::contains;
    std::string getType() const override;
    std::string toString() const override;

    void setSize(double width, double height);
    void setSize(const GDimension& size) { setSize(size.getWidth(), size.getHeight()); }
    void setBounds(double x, double y, double width, double height);
    void setBounds(const GRectangle& bounds);

  private:
    void createGOval(double width, double height);

    double width;
    double height;
};

// An arc of the ellipse inscribed in its frame, whose top-left corner is the arc's location.
// Angles are degrees counter-clockwise from the positive x axis. An unfilled arc is a curve,
// a filled one a wedge that includes the centre.
class GArc : public GFillable {
  public:
    // "GArc.create(" with the frame size, start and sweep.
    GArc(double width, double height, double start, double sweep);
    GArc(double x, double y, double width, double height, double start, double sweep);
    ~GArc() override;

    GRectangle getBounds() const override;
    // A curve: within 2.5 pixels (relative to the mean radius) of the ellipse; a wedge: inside
    // the ellipse. Either way only within the swept angles.
    bool contains(double x, double y) const override;
    using GObject::contains;
    std::string getType() const override;
    std::string toString() const override;

    // Store the angle; "GArc.setStartAngle(" / "GArc.setSweepAngle(".
    void setStartAngle(double start);
    double getStartAngle() const { return start; }
    void setSweepAngle(double sweep);
    double getSweepAngle() const { return sweep; }
    // The points of the ellipse at the start and at start + sweep.
    GPoint getStartPoint() const;
    GPoint getEndPoint() const;
    // Stores the location (without "GObject.setLocation(") and the frame size;
    // "GArc.setFrameRectangle(".
    void setFrameRectangle(double x, double y, double width, double height);
    void setFrameRectangle(const GRectangle& bounds);
    // The frame at the arc's current location.
    GRectangle getFrameRectangle() const;

  private:
    void createGArc(double width, double height, double start, double sweep);
    GPoint pointOnArc(double theta) const;
    bool sweepsAngle(double theta) const;

    double start;
    double sweep;
    double frameWidth;
    double frameHeight;
};

// An ordered group of objects, the first at the back. It does not own what it holds: deleting a
// compound deletes none of its objects, so a holder removes an object before deleting it.
class GCompound : public GObject {
  public:
    // "GCompound.create(".
    GCompound();
    // Deletes none of the held objects (their parent field still names this compound).
    ~GCompound() override;

    // Spans the top-left corners of the held objects only (their sizes take no part); an empty
    // compound gives (1e20, 1e20, -2e20, -2e20).
    GRectangle getBounds() const override;
    // True when any held object contains the point.
    bool contains(double x, double y) const override;
    using GObject::contains;
    std::string getType() const override;
    std::string toString() const override;

    // "GCompound.add(", then appends the object and becomes its parent. Does not test whether
    // the object is held elsewhere.
    void add(GObject* gobj);
    // setLocation(x, y) on the object first.
    void add(GObject* gobj, double x, double y);
    // Takes the object out ("GCompound.remove(", parent cleared) if held; otherwise nothing.
    void remove(GObject* gobj);
    // Removes every object, front of the list first.
    void removeAll();

    int elementCount() const { return contents.size(); }
    // Fails with "get: index out of range" for an index outside the contents.
    GObject* elementAt(int index) const;

    // Restack a held object (nothing for an object not held):
    // sendForward / sendBackward swap it one place towards the front / back, sendToFront /
    // sendToBack move it to the end / start. Each sends its request, naming only the object,
    // unless the object already stands at that end.
    void sendForward(GObject* gobj);
    void sendToFront(GObject* gobj);
    void sendBackward(GObject* gobj);
    void sendToBack(GObject* gobj);
    // The compound's own place in its parent.
    using GObject::sendBackward;
    using GObject::sendForward;
    using GObject::sendToBack;
    using GObject::sendToFront;

  private:
    int findObject(GObject* gobj) const;
    void removeAt(int index);

    Vector<GObject*> contents;
};

// An image read by the back end from a file; its size is what the back end reports.
class GImage : public GObject {
  public:
    // "GImage.create(" with the file name; fails with the reply text when the back end does not
    // answer with a size.
    explicit GImage(const std::string& filename);
    GImage(const std::string& filename, double x, double y);
    ~GImage() override;

    GRectangle getBounds() const override;
    std::string getType() const override;
    std::string toString() const override;

  private:
    void createGImage(const std::string& filename);

    std::string filename;
    double width;
    double height;
};

// A line of text. Its location is the left end of the baseline; its size and font metrics are
// those the back end last reported, asked again whenever the text or the font changes.
class GLabel : public GObject {
  public:
    // "GLabel.create(", then setFont(DEFAULT_FONT), then one more measurement of size, ascent and
    // descent: eight requests.
    explicit GLabel(const std::string& str);
    // As above, then setLocation(x, y).
    GLabel(const std::string& str, double x, double y);
    ~GLabel() override;

    // (x, y - ascent, width, height).
    GRectangle getBounds() const override;
    std::string getType() const override;
    std::string toString() const override;

    // Stores the font; "GLabel.setFont(", then asks for the size, ascent and descent.
    void setFont(const std::string& font);
    std::string getFont() const { return font; }
    // Stores the text; "GLabel.setLabel(", then asks for the size only.
    void setLabel(const std::string& str);
    std::string getLabel() const { return label; }
    double getFontAscent() const { return ascent; }
    double getFontDescent() const { return descent; }

  private:
    void createGLabel(const std::string& str);
    void measureSize();
    void measureFont();

    std::string label;
    std::string font;
    double width;
    double height;
    double ascent;
    double descent;
};

// A line segment from its location (the start) to the end point.
class GLine : public GObject {
  public:
    // "GLine.create(" with the four coordinates.
    GLine(double x0, double y0, double x1, double y1);
    ~GLine() override;

    GRectangle getBounds() const override;
    // Within 1.5 pixels of the segment.
    bool contains(double x, double y) const override;
    using GObject::contains;
    std::string getType() const override;
    std::string toString() const override;

    // Moves the start only, the end stays; "GLine.setStartPoint(".
    void setStartPoint(double x, double y);
    GPoint getStartPoint() const { return GPoint(x, y); }
    // Moves the end only; "GLine.setEndPoint(".
    void setEndPoint(double x, double y);
    GPoint getEndPoint() const { return GPoint(x + dx, y + dy); }

  private:
    double dx;
    double dy;
};

// A polygon given by its vertices, which setLocation does not move.
class GPolygon : public GFillable {
  public:
    // "GPolygon.create(" with no vertices.
    GPolygon();
    ~GPolygon() override;

    // The span of the vertices; (0, 0, 0, 0) without vertices.
    GRectangle getBounds() const override;
    // Even-odd rule; fewer than two vertices contain nothing. A last vertex equal to the first
    // closes the outline and is not counted twice.
    bool contains(double x, double y) const override;
    using GObject::contains;
    std::string getType() const override;
    std::string toString() const override;

    // Appends (x, y), which becomes the current point; "GPolygon.addVertex(".
    void addVertex(double x, double y);
    // addVertex at the current point plus (dx, dy).
    void addEdge(double dx, double dy);
    // addEdge(r cos theta, -r sin theta), theta in degrees.
    void addEdgeAtAngle(double r, double theta);
    Vector<GPoint> getVertices() const { return vertices; }

  private:
    Vector<GPoint> vertices;
    double cx;
    double cy;
};
