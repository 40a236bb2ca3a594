#pragma once

#include <string>

#include "tests/backend/png_picture.h"

// Whether this build can read a display's screen itself (it needs the X client library).
bool canGrabScreens();

// Reads the whole screen of the X display into the picture, through the X client library:
// quick enough to be taken again and again while a test waits for something to show. False
// (with the picture left empty) when the display cannot be read or this build cannot.
bool grabScreen(const std::string& display, PngPicture& picture);
