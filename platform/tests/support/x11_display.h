// A private X server for the tests that show windows on X11, and what they
// do to the X windows there. Include after gtest: Xlib defines None and Bool
// as macros.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <string>

#include "sim/harness/ChildProcess.h"
#include "win/bitmap.h"

// Starts "Xvfb -displayfd" at 1024 × 768 × 24; the display's name (":n"),
// empty when the server gives none.
inline std::string StartXvfb(tessel::harness::ChildProcess& xvfb)
{
    if (!xvfb.Start({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}))
        return std::string();
    std::string number;
    return xvfb.ReadLine(number, 30000) ? ":" + number : std::string();
}

// The top-level X window with the name, or 0.
inline ::Window FindNamedWindow(Display* display, const char* name)
{
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            if (std::strcmp(title, name) == 0)
                found = children[i];
            XFree(title);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// A press (ButtonPress) or release of the left button at a point of the window.
inline void SendButton(Display* display, ::Window window, int type, int x, int y)
{
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    XFlush(display);
}

// How many pixels of the X window differ from the 32-bit bitmap (which is as
// large as the window); -1 when the window cannot be read.
inline int DifferingPixels(Display* display, ::Window window, HBITMAP expected)
{
    BITMAP size{};
    GetObjectW(expected, sizeof(size), &size);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(size.bmWidth),
                              static_cast<unsigned>(size.bmHeight), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    auto* pixels = static_cast<const uint32_t*>(size.bmBits);
    int differing = 0;
    for (int y = 0; y < size.bmHeight; ++y) {
        for (int x = 0; x < size.bmWidth; ++x) {
            uint32_t shown = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
            differing += shown != (pixels[static_cast<size_t>(y) * size.bmWidth + x] & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return differing;
}
