#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "win/module.h"
#include "win/wtext.h"

using namespace tessel::platform;

// The drawing page against its checked-in picture: exact where only the
// test font draws text, tolerant in the band of DejaVu text, whose glyphs
// depend on FreeType's rendering.
TEST(Gallery, DrawingPageMatchesItsPicture)
{
    TempFolder temp;
    std::string snapshot = temp.Native() + "/drawing.png";
    std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--snapshot", snapshot}), 0);
    HBITMAP drawn = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    const std::string golden = std::string(TESSEL_GOLDEN_DIR) + "/drawing_page.png";
    EXPECT_TRUE(MatchesPng(drawn, golden, RECT{0, 0, 640, 396}, "drawing_page"));
    EXPECT_TRUE(MatchesPng(drawn, golden, RECT{0, 396, 640, 480}, "drawing_page_dejavu", 48, 640 * 84 / 100));
    DeleteObject(drawn);

    EXPECT_EQ(tessel::harness::RunToEnd({program, "--page", "none"}), 2) << "usage";
}

// Where nobody could see a page (no display, no headless screen chosen), it
// is not shown to wait for a person who is not there; its picture is made.
TEST(Gallery, APageNobodyCouldSeeIsNotShownButItsPictureIsMade)
{
    TempFolder temp;
    const std::string snapshot = temp.Native() + "/windows.png";
    const std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string output;
    } cases[] = {
        {{"--demo"},
         1,
         "ui-gallery: no display to show the page demo on (DISPLAY is not set); --snapshot FILE saves its picture "
         "without one\n"},
        {{"--page", "windows", "--snapshot", snapshot, "--stay"},
         1,
         "ui-gallery: no display to show the page windows on (DISPLAY is not set); --snapshot FILE saves its "
         "picture without one\n"},
        {{"--page", "windows", "--snapshot", snapshot}, 0, ""},
    };
    for (const Case& c : cases) {
        // Standard error read as the output: env runs the program in the case's environment.
        std::vector<std::string> argv = {
            "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", "/usr/bin/env", "TESSEL_PRESENTER=", "DISPLAY=", program};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string output;
        EXPECT_EQ(tessel::harness::RunToEnd(argv, -1, tessel::harness::kChildWaitMs, &output), c.exitCode)
            << c.arguments[0];
        EXPECT_EQ(output, c.output) << c.arguments[0];
    }
    HBITMAP picture = ReadPngFile(Utf8ToWide(snapshot));
    EXPECT_NE(picture, nullptr);
    if (picture)
        DeleteObject(picture);
}

// The windows page, headless, against its picture: everything in it is
// drawn with the test font, so it matches exactly.
TEST(Gallery, WindowsPageMatchesItsPicture)
{
    TempFolder temp;
    std::string snapshot = temp.Native() + "/windows.png";
    std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "windows", "--snapshot", snapshot}), 0);
    HBITMAP drawn = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(
        MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/windows_page.png", RECT{0, 0, 440, 340}, "windows_page"));
    DeleteObject(drawn);
}

// The dialogs page, headless: the class library's dialogs from the
// gallery's own templates, drawn with the test font, match exactly.
TEST(Gallery, DialogsPageMatchesItsPicture)
{
    TempFolder temp;
    std::string snapshot = temp.Native() + "/dialogs.png";
    std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "dialogs", "--snapshot", snapshot}), 0);
    HBITMAP drawn = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(
        MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/dialogs_page.png", RECT{0, 0, 1024, 768}, "dialogs_page"));
    DeleteObject(drawn);
}

// Pages come from the folders that declare them; the host names none.
// ui-gallery lists the layer's pages; the test host also has those of the
// tests' own folder (tests/gallery), drawn and run as the layer's are: the
// library page's library is loaded as a program loads it, its resources are
// its own (their string 1 is not the layer gallery's), and a page whose
// library is missing is not run.
TEST(Gallery, PagesComeFromEveryFolderThatDeclaresThem)
{
    const std::string folder = WideToUtf8(ProgramFolder());
    const std::string gallery = folder + "ui-gallery";
    const std::string host = folder + "ui-gallery-test";
    // The first word of each line of --list.
    auto listed = [](const std::string& program) {
        std::string output;
        EXPECT_EQ(tessel::harness::RunToEnd({program, "--list"}, -1, tessel::harness::kChildWaitMs, &output), 0)
            << program;
        std::set<std::string> names;
        for (size_t at = 0; at < output.size();) {
            size_t end = output.find('\n', at);
            names.insert(output.substr(at, output.find(' ', at) - at));
            at = end == std::string::npos ? output.size() : end + 1;
        }
        return names;
    };
    // The layer's own pages and a page of each module folder that has one.
    const std::set<std::string> pages = listed(gallery);
    for (const char* page : {"configdeck", "demo", "dialogs", "drawing", "effects", "skin-colors", "windows"})
        EXPECT_EQ(pages.count(page), 1u) << page;
    // The test host shows the same pages and its own.
    std::set<std::string> hostPages = pages;
    hostPages.insert({"probe", "probe-echo", "probe-library", "probe-missing", "probe-options"});
    EXPECT_EQ(listed(host), hostPages);

    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string output;
    } cases[] = {
        {{host, "--page", "probe-library"}, 0, "answer 42\nstring 1 Probe pages\n"},
        {{host, "--page", "probe-missing"}, 1, ""},
        {{host, "--page", "probe"}, 2, ""},  // a draw page makes a picture
        {{gallery, "--page", "probe"}, 2, ""},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(tessel::harness::RunToEnd(c.arguments, -1, tessel::harness::kChildWaitMs, &output), c.exitCode)
            << c.arguments[2];
        EXPECT_EQ(output, c.output) << c.arguments[2];
    }

    TempFolder temp;
    const std::string snapshot = temp.Native() + "/probe.png";
    ASSERT_EQ(tessel::harness::RunToEnd({host, "--page", "probe", "--snapshot", snapshot}), 0);
    HBITMAP drawn = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    BITMAP size{};
    GetObjectW(drawn, sizeof(size), &size);
    EXPECT_EQ(size.bmWidth, 64);
    EXPECT_EQ(size.bmHeight, 48);
    auto pixel = [&](int x, int y) {
        return static_cast<const uint32_t*>(size.bmBits)[y * size.bmWidth + x] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(2, 2), 0x1E50C8u) << "blue, as 0xRRGGBB";
    EXPECT_EQ(pixel(10, 10), 0xFFFFFFu);
    DeleteObject(drawn);
}

// A page reads options of its own after its name: the host hands it every
// argument it does not know, in order, among its own (--snapshot, --stay)
// wherever they stand. A draw page takes those its check accepts, none
// without a check; a run page refuses what it does not take (usage, 2,
// with the page's options named); --list names them.
TEST(Gallery, PagesReadTheirOwnOptionsAfterTheirName)
{
    const std::string host = WideToUtf8(ProgramFolder()) + "ui-gallery-test";
    TempFolder temp;
    const std::string snapshot = temp.Native() + "/page.png";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string output;
        uint32_t colour;  // of the draw page's picture, 0x00RRGGBB; 0: no picture
    } cases[] = {
        {{"--page", "probe-echo", "--mode", "basic", "--language", "1031"},
         0,
         "options --mode basic --language 1031\n",
         0},
        {{"--page", "probe-echo"}, 0, "options\n", 0},
        {{"--page", "probe-echo", "--mode", "--refuse"}, 2, "", 0},
        {{"--page", "probe-options", "--colour", "1E50C8", "--snapshot", snapshot}, 0, "", 0x1E50C8},
        {{"--page", "probe-options", "--snapshot", snapshot, "--colour", "00ff00"}, 0, "", 0x00FF00},
        {{"--page", "probe-options", "--snapshot", snapshot}, 0, "", 0xFFFFFF},
        {{"--page", "probe-options", "--snapshot", snapshot, "--colour", "green"}, 2, "", 0},
        {{"--page", "probe-options", "--snapshot", snapshot, "--colour"}, 2, "", 0},
        {{"--page", "probe", "--snapshot", snapshot, "--colour", "00FF00"}, 2, "", 0},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& argument : c.arguments)
            trace += argument + " ";
        SCOPED_TRACE(trace);
        std::remove(snapshot.c_str());
        std::vector<std::string> argv{host};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string output;
        EXPECT_EQ(tessel::harness::RunToEnd(argv, -1, tessel::harness::kChildWaitMs, &output), c.exitCode);
        EXPECT_EQ(output, c.output);
        HBITMAP drawn = ReadPngFile(Utf8ToWide(snapshot));
        EXPECT_EQ(drawn != nullptr, c.colour != 0) << "a picture only when the page is drawn";
        if (drawn) {
            BITMAP size{};
            GetObjectW(drawn, sizeof(size), &size);
            EXPECT_EQ(static_cast<const uint32_t*>(size.bmBits)[17 + 8 * size.bmWidth] & 0xFFFFFF, c.colour);
            DeleteObject(drawn);
        }
    }

    std::string listed;
    ASSERT_EQ(tessel::harness::RunToEnd({host, "--list"}, -1, tessel::harness::kChildWaitMs, &listed), 0);
    EXPECT_NE(listed.find("a page in the colour its option gives; options: [--colour RRGGBB]\n"), std::string::npos)
        << listed;
}
