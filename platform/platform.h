#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "lib/collections/vector.h"
#include "lib/geometry.h"

class GWindow;
class GObject;
class GTimer;

// The id of a program-side object towards the back end: its address written to a text
// stream as an untyped pointer. Stable for the object's life, unique among live objects.
// These are exactly the keys of windowTable, timerTable and sourceTable (object_tables.h).
std::string idText(const void* object);

// The one object through which graphics and the file operations reach the back end and the
// file system. Every request member builds one line
//     Name(arg, arg, ...)
// whose name comes from the program's table of requests (request_table.h), and sends it with
// sendRequestLine (transport.h). Argument forms:
//   id     "0x..." (idText in double quotes)
//   raw    the text in double quotes, nothing escaped (colours, fonts, regions, file names)
//   quoted the text written by writeEscapedQuoted (titles, labels, console text, interactors)
//   real   as a default std::ostream writes a double (100, 0.5, 0.333333, 1e+06)
//   int    decimal
//   bool   true / false
// Members marked "waits" read the reply with awaitResult before returning and fail with the
// conversion's message when it does not parse; the others return once the line is written.
// Table work (windowTable, timerTable, sourceTable) happens before the line is sent.
class Platform {
  public:
    virtual ~Platform();

    // Windows.
    // GWindow.create(id, real w, real h, id top); puts the window into windowTable.
    void createWindow(GWindow* gw, double width, double height, GObject* topCompound);
    // GWindow.delete(id); removes the window from windowTable.
    void deleteWindow(GWindow* gw);
    void closeWindow(GWindow* gw);                               // GWindow.close(id)
    void requestFocus(GWindow* gw);                              // GWindow.requestFocus(id)
    void clearWindow(GWindow* gw);                               // GWindow.clear(id)
    void repaintWindow(GWindow* gw);                             // GWindow.repaint(id)
    void setWindowVisible(GWindow* gw, bool flag);               // sends nothing
    void setWindowTitle(GWindow* gw, const std::string& title);  // GWindow.setTitle(id, quoted)
    double getScreenWidth();   // GWindow.getScreenWidth(); waits, real
    double getScreenHeight();  // GWindow.getScreenHeight(); waits, real
    // GWindow.setRegionAlignment(id, raw region, raw alignment)
    void setRegionAlignment(GWindow* gw, const std::string& region, const std::string& align);
    // GWindow.addToRegion(id window, id object, raw region)
    void addToRegion(GWindow* gw, GObject* gobj, const std::string& region);
    void draw(GWindow* gw, GObject* gobj);  // GWindow.draw(id window, id object)
    void exitGraphics();                    // GWindow.exitGraphics(); does not wait

    // Timers and sounds.
    void pause(double milliseconds);  // GTimer.pause(real); waits for "ok"
    // GTimer.create(id, real delay); puts the timer into timerTable.
    void createTimer(GTimer* timer, double delay);
    // GTimer.deleteTimer(id); removes the timer from timerTable.
    void deleteTimer(GTimer* timer);
    void startTimer(GTimer* timer);  // GTimer.startTimer(id)
    void stopTimer(GTimer* timer);   // GTimer.stopTimer(id)
    // Sound.create(id, raw file); waits for "ok".
    void createSound(const void* sound, const std::string& filename);
    void deleteSound(const void* sound);  // Sound.delete(id)
    void playSound(const void* sound);    // Sound.play(id)
    void startSound(const void* sound);   // startSound(id)
    void stopSound(const void* sound);    // stopSound(id)

    // Any graphical object.
    void deleteObject(GObject* gobj);                        // GObject.delete(id)
    void addToCompound(GObject* compound, GObject* gobj);    // GCompound.add(id, id)
    void removeFromCompound(GObject* gobj);                  // GCompound.remove(id)
    void sendForward(GObject* gobj);                         // GObject.sendForward(id)
    void sendToFront(GObject* gobj);                         // GObject.sendToFront(id)
    void sendBackward(GObject* gobj);                        // GObject.sendBackward(id)
    void sendToBack(GObject* gobj);                          // GObject.sendToBack(id)
    void setVisible(GObject* gobj, bool flag);               // GObject.setVisible(id, bool)
    void setColor(GObject* gobj, const std::string& color);  // GObject.setColor(id, raw)
    void setLocation(GObject* gobj, double x, double y);     // GObject.setLocation(id, real, real)
    void setSize(GObject* gobj, double width, double height);    // GObject.setSize(id, real, real)
    void setFilled(GObject* gobj, bool flag);                    // GObject.setFilled(id, bool)
    void setFillColor(GObject* gobj, const std::string& color);  // GObject.setFillColor(id, raw)

    // Shapes, labels and images.
    void createGRect(GObject* gobj, double width, double height);  // GRect.create(id, real, real)
    // GRoundRect.create(id, real, real, real)
    void createGRoundRect(GObject* gobj, double width, double height, double corner);
    // G3DRect.create(id, real, real, bool)
    void createG3DRect(GObject* gobj, double width, double height, bool raised);
    void setRaised(GObject* gobj, bool raised);                    // G3DRect.setRaised(id, bool)
    void createGOval(GObject* gobj, double width, double height);  // GOval.create(id, real, real)
    // GLine.create(id, real x0, real y0, real x1, real y1)
    void createGLine(GObject* gobj, double x0, double y0, double x1, double y1);
    void setStartPoint(GObject* gobj, double x, double y);  // GLine.setStartPoint(id, real, real)
    void setEndPoint(GObject* gobj, double x, double y);    // GLine.setEndPoint(id, real, real)
    // GArc.create(id, real w, real h, real start, real sweep)
    void createGArc(GObject* gobj, double width, double height, double start, double sweep);
    void setStartAngle(GObject* gobj, double angle);  // GArc.setStartAngle(id, real)
    void setSweepAngle(GObject* gobj, double angle);  // GArc.setSweepAngle(id, real)
    // GArc.setFrameRectangle(id, real x, real y, real w, real h)
    void setFrameRectangle(GObject* gobj, double x, double y, double width, double height);
    void createGPolygon(GObject* gobj);                 // GPolygon.create(id)
    void addVertex(GObject* gobj, double x, double y);  // GPolygon.addVertex(id, real, real)
    void createGCompound(GObject* gobj);                // GCompound.create(id)
    // GImage.create(id, raw file); waits. A reply not starting with "GDimension(" is raised
    // as the error message; otherwise it is decoded with parseDimension.
    GDimension createGImage(GObject* gobj, const std::string& filename);
    void createGLabel(GObject* gobj, const std::string& label);  // GLabel.create(id, quoted)
    void setFont(GObject* gobj, const std::string& font);        // GLabel.setFont(id, raw)
    void setLabel(GObject* gobj, const std::string& label);      // GLabel.setLabel(id, quoted)
    double getFontAscent(GObject* gobj);      // GLabel.getFontAscent(id); waits, real
    double getFontDescent(GObject* gobj);     // GLabel.getFontDescent(id); waits, real
    GDimension getGLabelSize(GObject* gobj);  // GLabel.getGLabelSize(id); waits, size

    // Interactors. Every create member first puts the object into sourceTable (never removed).
    void createGButton(GObject* gobj, const std::string& label);    // GButton.create(id, quoted)
    void createGCheckBox(GObject* gobj, const std::string& label);  // GCheckBox.create(id, quoted)
    bool isSelected(GObject* gobj);              // GCheckBox.isSelected(id); waits, true iff "true"
    void setSelected(GObject* gobj, bool flag);  // GCheckBox.setSelected(id, bool)
    // GSlider.create(id, int min, int max, int value)
    void createGSlider(GObject* gobj, int min, int max, int value);
    int getValue(GObject* gobj);                       // GSlider.getValue(id); waits, integer
    void setValue(GObject* gobj, int value);           // GSlider.setValue(id, int); does not wait
    void createGTextField(GObject* gobj, int nChars);  // GTextField.create(id, int)
    std::string getText(GObject* gobj);                // GTextField.getText(id); waits, text
    void setText(GObject* gobj, const std::string& str);   // GTextField.setText(id, quoted)
    void createGChooser(GObject* gobj);                    // GChooser.create(id)
    void addItem(GObject* gobj, const std::string& item);  // GChooser.addItem(id, quoted)
    std::string getSelectedItem(GObject* gobj);  // GChooser.getSelectedItem(id); waits, text
    // GChooser.setSelectedItem(id, quoted)
    void setSelectedItem(GObject* gobj, const std::string& item);
    // GInteractor.setActionCommand(id, quoted)
    void setActionCommand(GObject* gobj, const std::string& cmd);
    GDimension getSize(GObject* gobj);  // GInteractor.getSize(id); waits, size

    // Dialog and console.
    // File.openFileDialog(quoted title, raw mode, raw path); waits. The chosen path, or ""
    // when no file was chosen. Modes are "load" and "save".
    std::string openFileDialog(const std::string& title, const std::string& mode,
                               const std::string& path);
    // Asks with mode "load" / "save"; an empty reply returns "". Otherwise opens the stream
    // on the reply unchanged and returns it, or "" when the stream failed to open.
    std::string openFileDialog(std::ifstream& stream, const std::string& title = "Open File",
                               const std::string& path = "");
    std::string openFileDialog(std::ofstream& stream, const std::string& title = "Open File",
                               const std::string& path = "");
    void clearConsole();                               // PYMConsole.clear()
    void setConsoleFont(const std::string& font);      // PYMConsole.setFont(raw)
    void setConsoleSize(double width, double height);  // PYMConsole.setSize(real, real)

    // Event requests without the queue (event decoding and eventQueue are in
    // event_decoding.h): each sends its request, then waits for the result and drops its
    // text; event lines arriving before it go to the installed event-line handler.
    void requestNextEvent();     // GEvent.getNextEvent()
    void requestWaitForEvent();  // GEvent.waitForEvent()
    void requestWaitForClick();  // GEvent.waitForClick()

    // File system. Paths are UTF-8 text. On POSIX they are used as given. On Windows they reach
    // the system through its wide-character calls, both "/" and "\\" separate folders, and a
    // name that Windows would take for another one (windowsAltersName, os_files.h) counts as
    // one that does not exist and cannot be made, changed to or listed.
    bool fileExists(const std::string& path);      // anything exists under that name
    bool isFile(const std::string& path);          // a regular file (symbolic links followed)
    bool isDirectory(const std::string& path);     // a directory (symbolic links followed)
    bool isSymbolicLink(const std::string& path);  // the name itself is a symbolic link
    // Fails with "setCurrentDirectory: Can't change to " + path when the path is not a
    // directory or the change fails.
    void setCurrentDirectory(const std::string& path);
    std::string getCurrentDirectory();  // the working directory, absolute
    // Fails with "createDirectory: Can't create " + path (an existing name fails too).
    void createDirectory(const std::string& path);
    // Creates the directory and every missing directory above it, skipping those that exist.
    // Fails with the message of createDirectory for the first one that cannot be made.
    void createDirectoryPath(const std::string& path);
    // Empties the list and fills it with the names in the directory ("" means "."), without
    // "." and "..", sorted in ascending byte order. Fails with
    // "listDirectory: Can't list directory" (the list left as it was) when it cannot be read.
    void listDirectory(const std::string& path, std::vector<std::string>& list);
    void listDirectory(const std::string& path, Vector<std::string>& list);
    void deleteFile(const std::string& path);  // removes the file; the outcome is not reported
    // Renames; the outcome is not reported.
    void renameFile(const std::string& oldName, const std::string& newName);
    // The path with every "/" rewritten to the system's separator: unchanged on POSIX, "\\" in
    // place of each "/" on Windows. deleteFile and renameFile pass their names through it.
    std::string toNativePath(const std::string& path);
    std::string directorySeparator();   // "/" on POSIX, "\\" on Windows
    std::string searchPathSeparator();  // ":" on POSIX, ";" on Windows
};

// The one Platform, created on first call (function-local static); the same pointer ever after.
Platform* getPlatform();

// The three console requests used by the console stream buffer.
std::string getConsoleLine();                 // PYMConsole.getLine(); waits, the typed line
void printToConsole(const std::string& str);  // PYMConsole.print(quoted)
void endConsoleLine();                        // PYMConsole.println()
