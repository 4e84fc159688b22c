// Windows shown on a private X server: the server itself, its windows read
// back and driven, and a ui-gallery page compared on it with its headless
// snapshot. A module's Xvfb test of a page (label "ui") is one line:
//
//     TEST(HtmlviewOnX11, EffectsPage) { EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "effects"})); }
//
// with ui-gallery built before it: tessel_test_needs(<module>_<stem> DEPENDS ui-gallery).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "win/bitmap.h"

struct _XDisplay;

// "Xvfb -displayfd" at 1024 × 768 × 24, started by the constructor and
// connected to; stopped with the object. It is the test's alone: it listens
// neither on TCP nor on a socket file in /tmp/.X11-unix, only on the
// abstract socket of the test's own network namespace, which the
// constructor enters when the test has not (TestNetwork::EnterOwnNamespace),
// so the programs the test starts reach it and nothing else does.
class PrivateXServer {
public:
    using Window = unsigned long;  // an X window's id

    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Whether the server runs and the connection is made.
    bool Started() const { return connection_ != nullptr; }
    // Its name (":n").
    const std::string& display() const { return display_; }
    // What a program that is to show on it adds to its environment: DISPLAY
    // and TESSEL_PRESENTER=x11.
    std::vector<std::string> Environment() const;

    // The top-level window with the title; 0 when there is none.
    Window FindWindow(const std::string& title) const;
    // The mapped top-level window with the title at that place on the screen
    // (windows of one title told apart); 0 when there is none.
    Window FindWindowAt(const std::string& title, const RECT& place) const;
    // The root window: the whole screen as it shows.
    Window Root() const;
    // Its place on the screen and its size; false when it cannot be read.
    bool Place(Window window, RECT* place) const;
    // The pixels of an area of the window (window coordinates) as a 32-bit
    // top-down section (alpha 255); null when they cannot be read.
    HBITMAP Capture(Window window, const RECT& area) const;
    // A press and a release of the left button at a point of the window.
    void Click(Window window, int x, int y) const;
    // Presses of the keys (X key symbols, e.g. XK_Alt_L then XK_F4) in
    // order, then their releases in reverse, sent to the window.
    void Keys(Window window, const std::vector<unsigned long>& keysyms) const;
    // The window manager's close request (WM_DELETE_WINDOW).
    void RequestClose(Window window) const;

private:
    tessel::harness::ChildProcess xvfb_;
    std::string display_;
    _XDisplay* connection_ = nullptr;
};

// A page of ui-gallery (beside the test program) compared on a private X
// server with its headless snapshot.
struct GalleryPageOnX11 {
    std::string page{};
    // The page's own options, given to both runs.
    std::vector<std::string> options{};
    // Its top-level window's title; empty: "Tessel gallery: <page>", the
    // title of a draw page's window.
    std::string title{};
    std::string program = "ui-gallery";
    // The screen over the window is compared, other windows over it (a
    // page's popups) included, instead of the window's own pixels.
    bool withWindowsOver = false;
};

// Saves the page headless (`--page NAME --snapshot FILE --still-caret
// [options]`, TESSEL_PRESENTER=headless), shows it on a private X server
// (`--page NAME --snapshot FILE --still-caret --stay [options]`) until it
// prints "ready" (each waited for as long as a loaded machine needs),
// and compares its X window with the headless picture, exactly: the whole
// window, or its client area when the window is the picture with the frame
// of WS_OVERLAPPEDWINDOW around it (a draw page's window). Then the X
// window's close request ends the program, with exit code 0. On a
// difference the X picture and the difference are kept as MatchesPng keeps
// them, named <page>_x11.
::testing::AssertionResult ShowsOnX11AsHeadless(const GalleryPageOnX11& page);
