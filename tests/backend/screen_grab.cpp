#include "tests/backend/screen_grab.h"

#ifdef CELLVANE_HAVE_XLIB
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <cstdint>

#ifdef CELLVANE_HAVE_XLIB

namespace {

// The 8-bit value of the channel a mask selects in a pixel.
uint8_t channel(unsigned long pixel, unsigned long mask) {
    // An empty mask has no set bit, so the search for the lowest one below would never stop.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        shift++;
    }
    // The field's largest value, which maps to 255. With mask 0xF800 the shift is 11 and the
    // largest value 31, so a field of 16 becomes 16 * 255 / 31 = 131.
    unsigned long most = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / most);
}

}  // namespace

bool canGrabScreens() {
    return true;
}

bool grabScreen(const std::string& display, PngPicture& picture) {
    picture = PngPicture();
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) {
        return false;
    }
    Window root = DefaultRootWindow(d);
    XWindowAttributes attributes;
    XImage* image = nullptr;
    if (XGetWindowAttributes(d, root, &attributes) != 0) {
        image = XGetImage(d, root, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    }
    if (image != nullptr) {
        picture.width = attributes.width;
        picture.height = attributes.height;
        picture.rgb.reserve(static_cast<size_t>(picture.width) * picture.height * 3);
        for (int y = 0; y < picture.height; y++) {
            for (int x = 0; x < picture.width; x++) {
                unsigned long p = XGetPixel(image, x, y);
                picture.rgb.push_back(channel(p, image->red_mask));
                picture.rgb.push_back(channel(p, image->green_mask));
                picture.rgb.push_back(channel(p, image->blue_mask));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    // The image is already freed here; only its pointer is compared, to tell whether the grab
    // succeeded.
    return image != nullptr;
}

#else

bool canGrabScreens() {
    return false;
}

bool grabScreen(const std::string&, PngPicture& picture) {
    picture = PngPicture();
    return false;
}

#endif
