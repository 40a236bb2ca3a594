#pragma once

#include <string>
#include <vector>

// The program's table of requests: every request the program can send, in catalogue order, each
// once, as (row, name, reply). The reply says what the program does once the line is written:
// SENDS, it goes on at once; WAITS, it reads exactly one result line (converted as platform.h
// says). Every request line is begun from its row (platform.cpp), never from a text of its own;
// the check against the back end's catalogue and the tests' scripted back end read the same
// table, so a request added here is known to them all.
#define CELLVANE_REQUESTS(ROW)                                                 \
    ROW(GWINDOW_CREATE, "GWindow.create", SENDS)                               \
    ROW(GWINDOW_DELETE, "GWindow.delete", SENDS)                               \
    ROW(GWINDOW_CLOSE, "GWindow.close", SENDS)                                 \
    ROW(GWINDOW_REQUEST_FOCUS, "GWindow.requestFocus", SENDS)                  \
    ROW(GWINDOW_CLEAR, "GWindow.clear", SENDS)                                 \
    ROW(GWINDOW_REPAINT, "GWindow.repaint", SENDS)                             \
    ROW(GWINDOW_SET_TITLE, "GWindow.setTitle", SENDS)                          \
    ROW(GWINDOW_GET_SCREEN_WIDTH, "GWindow.getScreenWidth", WAITS)             \
    ROW(GWINDOW_GET_SCREEN_HEIGHT, "GWindow.getScreenHeight", WAITS)           \
    ROW(GWINDOW_SET_REGION_ALIGNMENT, "GWindow.setRegionAlignment", SENDS)     \
    ROW(GWINDOW_ADD_TO_REGION, "GWindow.addToRegion", SENDS)                   \
    ROW(GWINDOW_DRAW, "GWindow.draw", SENDS)                                   \
    ROW(GWINDOW_EXIT_GRAPHICS, "GWindow.exitGraphics", SENDS)                  \
    ROW(GTIMER_PAUSE, "GTimer.pause", WAITS)                                   \
    ROW(GTIMER_CREATE, "GTimer.create", SENDS)                                 \
    ROW(GTIMER_DELETE_TIMER, "GTimer.deleteTimer", SENDS)                      \
    ROW(GTIMER_START_TIMER, "GTimer.startTimer", SENDS)                        \
    ROW(GTIMER_STOP_TIMER, "GTimer.stopTimer", SENDS)                          \
    ROW(SOUND_CREATE, "Sound.create", WAITS)                                   \
    ROW(SOUND_DELETE, "Sound.delete", SENDS)                                   \
    ROW(SOUND_PLAY, "Sound.play", SENDS)                                       \
    ROW(START_SOUND, "startSound", SENDS)                                      \
    ROW(STOP_SOUND, "stopSound", SENDS)                                        \
    ROW(GOBJECT_DELETE, "GObject.delete", SENDS)                               \
    ROW(GCOMPOUND_ADD, "GCompound.add", SENDS)                                 \
    ROW(GCOMPOUND_REMOVE, "GCompound.remove", SENDS)                           \
    ROW(GOBJECT_SEND_FORWARD, "GObject.sendForward", SENDS)                    \
    ROW(GOBJECT_SEND_TO_FRONT, "GObject.sendToFront", SENDS)                   \
    ROW(GOBJECT_SEND_BACKWARD, "GObject.sendBackward", SENDS)                  \
    ROW(GOBJECT_SEND_TO_BACK, "GObject.sendToBack", SENDS)                     \
    ROW(GOBJECT_SET_VISIBLE, "GObject.setVisible", SENDS)                      \
    ROW(GOBJECT_SET_COLOR, "GObject.setColor", SENDS)                          \
    ROW(GOBJECT_SET_LOCATION, "GObject.setLocation", SENDS)                    \
    ROW(GOBJECT_SET_SIZE, "GObject.setSize", SENDS)                            \
    ROW(GOBJECT_SET_FILLED, "GObject.setFilled", SENDS)                        \
    ROW(GOBJECT_SET_FILL_COLOR, "GObject.setFillColor", SENDS)                 \
    ROW(GRECT_CREATE, "GRect.create", SENDS)                                   \
    ROW(GROUNDRECT_CREATE, "GRoundRect.create", SENDS)                         \
    ROW(G3DRECT_CREATE, "G3DRect.create", SENDS)                               \
    ROW(G3DRECT_SET_RAISED, "G3DRect.setRaised", SENDS)                        \
    ROW(GOVAL_CREATE, "GOval.create", SENDS)                                   \
    ROW(GLINE_CREATE, "GLine.create", SENDS)                                   \
    ROW(GLINE_SET_START_POINT, "GLine.setStartPoint", SENDS)                   \
    ROW(GLINE_SET_END_POINT, "GLine.setEndPoint", SENDS)                       \
    ROW(GARC_CREATE, "GArc.create", SENDS)                                     \
    ROW(GARC_SET_START_ANGLE, "GArc.setStartAngle", SENDS)                     \
    ROW(GARC_SET_SWEEP_ANGLE, "GArc.setSweepAngle", SENDS)                     \
    ROW(GARC_SET_FRAME_RECTANGLE, "GArc.setFrameRectangle", SENDS)             \
    ROW(GPOLYGON_CREATE, "GPolygon.create", SENDS)                             \
    ROW(GPOLYGON_ADD_VERTEX, "GPolygon.addVertex", SENDS)                      \
    ROW(GCOMPOUND_CREATE, "GCompound.create", SENDS)                           \
    ROW(GIMAGE_CREATE, "GImage.create", WAITS)                                 \
    ROW(GLABEL_CREATE, "GLabel.create", SENDS)                                 \
    ROW(GLABEL_SET_FONT, "GLabel.setFont", SENDS)                              \
    ROW(GLABEL_SET_LABEL, "GLabel.setLabel", SENDS)                            \
    ROW(GLABEL_GET_FONT_ASCENT, "GLabel.getFontAscent", WAITS)                 \
    ROW(GLABEL_GET_FONT_DESCENT, "GLabel.getFontDescent", WAITS)               \
    ROW(GLABEL_GET_GLABEL_SIZE, "GLabel.getGLabelSize", WAITS)                 \
    ROW(GBUTTON_CREATE, "GButton.create", SENDS)                               \
    ROW(GCHECKBOX_CREATE, "GCheckBox.create", SENDS)                           \
    ROW(GCHECKBOX_IS_SELECTED, "GCheckBox.isSelected", WAITS)                  \
    ROW(GCHECKBOX_SET_SELECTED, "GCheckBox.setSelected", SENDS)                \
    ROW(GSLIDER_CREATE, "GSlider.create", SENDS)                               \
    ROW(GSLIDER_GET_VALUE, "GSlider.getValue", WAITS)                          \
    ROW(GSLIDER_SET_VALUE, "GSlider.setValue", SENDS)                          \
    ROW(GTEXTFIELD_CREATE, "GTextField.create", SENDS)                         \
    ROW(GTEXTFIELD_GET_TEXT, "GTextField.getText", WAITS)                      \
    ROW(GTEXTFIELD_SET_TEXT, "GTextField.setText", SENDS)                      \
    ROW(GCHOOSER_CREATE, "GChooser.create", SENDS)                             \
    ROW(GCHOOSER_ADD_ITEM, "GChooser.addItem", SENDS)                          \
    ROW(GCHOOSER_GET_SELECTED_ITEM, "GChooser.getSelectedItem", WAITS)         \
    ROW(GCHOOSER_SET_SELECTED_ITEM, "GChooser.setSelectedItem", SENDS)         \
    ROW(GINTERACTOR_SET_ACTION_COMMAND, "GInteractor.setActionCommand", SENDS) \
    ROW(GINTERACTOR_GET_SIZE, "GInteractor.getSize", WAITS)                    \
    ROW(FILE_OPEN_FILE_DIALOG, "File.openFileDialog", WAITS)                   \
    ROW(PYMCONSOLE_CLEAR, "PYMConsole.clear", SENDS)                           \
    ROW(PYMCONSOLE_SET_FONT, "PYMConsole.setFont", SENDS)                      \
    ROW(PYMCONSOLE_SET_SIZE, "PYMConsole.setSize", SENDS)                      \
    ROW(GEVENT_GET_NEXT_EVENT, "GEvent.getNextEvent", WAITS)                   \
    ROW(GEVENT_WAIT_FOR_EVENT, "GEvent.waitForEvent", WAITS)                   \
    ROW(GEVENT_WAIT_FOR_CLICK, "GEvent.waitForClick", WAITS)                   \
    ROW(PYMCONSOLE_GET_LINE, "PYMConsole.getLine", WAITS)                      \
    ROW(PYMCONSOLE_PRINT, "PYMConsole.print", SENDS)                           \
    ROW(PYMCONSOLE_PRINTLN, "PYMConsole.println", SENDS)

// The name of every request, in catalogue order, each once.
std::vector<std::string> programRequestNames();

// The names of the requests marked WAITS, in catalogue order.
std::vector<std::string> programWaitingRequestNames();
