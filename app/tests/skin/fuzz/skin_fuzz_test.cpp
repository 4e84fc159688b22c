// Generated hostile skins for the skin file reader, the schema and the
// drawing it drives: a fixed number of skins from a seeded generator (the
// same ones on every run), each an INI text of the schema's own names with
// hostile numbers and damaged lines, and images that are usable, damaged,
// cut short or that declare sizes beyond any bound. Each skin is read, every
// part it names drawn, and every tenth loaded as the process's skin beneath
// a window with a frame, scroll bars and a progress bar. The sanitizers
// judge; the test asserts only that everything returns.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/scrollbar.h"

namespace {

// Each input reads one skin and draws it; inputs 0, 10, ..., 110 also load it beneath windows,
// which gives 12 loaded skins.
constexpr int kSkinInputs = 120;

// All inputs come from one seeded engine, and each call draws from it in a fixed order. Adding,
// removing or reordering a call changes every skin after it. Every skin is the same on each run
// only while that order stays.
class SkinGenerator {
public:
    explicit SkinGenerator(uint32_t seed) : random_(seed) {}

    // A bound of zero returns 0 without drawing from the engine, so Next(0) does not shift later
    // inputs. Next(1) returns 0 but still uses up one draw.
    uint32_t Next(uint32_t bound) { return bound ? uint32_t(random_() % bound) : 0; }
    // Next(10) gives 0..9, so Chance(2) is true for two of the ten outcomes. Chance(0) is never
    // true and Chance(10) is always true.
    bool Chance(uint32_t inTen) { return Next(10) < inTen; }

    // In 2 of 10 calls this returns a random signed 32-bit value; otherwise it returns one of the
    // fixed hostile texts.
    std::string Number()
    {
        // These are texts at and just past the 32-bit signed limits, hex forms, a leading zero,
        // and an empty and a blank value.
        static const char* const hostile[] = {
            "0",     "1",          "-1",          "2",           "17",
            "255",   "2147483647", "-2147483648", "2147483648",  "-2147483649",
            "65535", "999999999",  "0x7FFFFFFF",  "-0x80000000", "99999999999999999999",
            "007",   "",           " ",           "8",           "4096",
            "-99999"};
        // Casting the raw 32-bit engine output to int32_t covers the whole signed range, negatives
        // included.
        if (Chance(2))
            return std::to_string(int32_t(random_()));
        return hostile[Next(sizeof hostile / sizeof hostile[0])];
    }

    // Sections are picked with replacement, so one skin may contain the same header more than
    // once.
    std::string Section()
    {
        static const char* const sections[] = {"Globals",
                                               "Documentation",
                                               "SysMetrics",
                                               "Button.Pushbutton",
                                               "Button.Pushbutton(Hot)",
                                               "Button.Radiobutton",
                                               "Button.Checkbox",
                                               "Window.Caption",
                                               "Window.SmallCaption",
                                               "Window.FrameLeft",
                                               "Window.FrameRight",
                                               "Window.FrameBottom",
                                               "Window.CloseButton",
                                               "Window.MaxButton",
                                               "Window.MinButton",
                                               "Progress",
                                               "Progress.Bar",
                                               "Progress.Chunk",
                                               "Progress.BarVert",
                                               "Progress.ChunkVert",
                                               "Scrollbar.ArrowBtn",
                                               "Scrollbar.ThumbBtnVert",
                                               "Scrollbar.LowerTrackVert",
                                               "Scrollbar.GripperVert",
                                               "Tab.TabItem",
                                               "Header.HeaderItem",
                                               "Edit",
                                               "Toolbar.Button"};
        // Only names from the list are produced, so every section header belongs to the schema's
        // own vocabulary.
        return sections[Next(sizeof sections / sizeof sections[0])];
    }

    std::string Property()
    {
        static const char* const names[] = {"SizingMargins",
                                            "ContentMargins",
                                            "CaptionMargins",
                                            "ImageCount",
                                            "ImageLayout",
                                            "SizingType",
                                            "BgType",
                                            "TrueSizeStretchMark",
                                            "ProgressChunkSize",
                                            "ProgressSpaceSize",
                                            "CaptionBarHeight",
                                            "SmCaptionBarHeight",
                                            "ScrollbarWidth",
                                            "ScrollbarHeight",
                                            "SizingBorderWidth",
                                            "MenuBarHeight",
                                            "BorderSize",
                                            "BorderColor",
                                            "FillColor",
                                            "TextColor",
                                            "Transparent",
                                            "TransparentColor",
                                            "BorderOnly",
                                            "GlyphType",
                                            "ImageSelectType",
                                            "GlyphImageFile",
                                            "ImageFile",
                                            "ImageFile1",
                                            "ImageFile2",
                                            "Offset",
                                            "TextShadowOffset",
                                            "TextShadowType",
                                            "CaptionFont",
                                            "MenuFont",
                                            "AlphaLevel",
                                            "VAlign",
                                            "MirrorImage",
                                            "DefaultPaneSize",
                                            "MinSize",
                                            "GlyphTransparent"};
        return names[Next(sizeof names / sizeof names[0])];
    }

    // Checks run in order and the first match wins. "TextShadowOffset" gets two numbers,
    // "TransparentColor" gets three because "Color" is tested before the "Transparent" equality,
    // and "GlyphTransparent" falls through to a single number.
    std::string Value(const std::string& property, int images)
    {
        if (property.find("Margins") != std::string::npos || property == "DefaultPaneSize")
            return Number() + ", " + Number() + ", " + Number() + ", " + Number();
        if (property.find("Offset") != std::string::npos || property == "MinSize")
            return Number() + "," + Number();
        if (property.find("Color") != std::string::npos)
            return Number() + " " + Number() + " " + Number();
        // One time in ten the face name is 40 characters of 'F'.
        if (property.find("Font") != std::string::npos)
            return std::string(Chance(1) ? std::string(40, 'F') : "Tahoma") + ", " + Number() + ", Bold";
        // Next(images + 1) gives 0..images, which matches the files IMG0..IMG<images> the test
        // writes. With images = 3, names run from IMG0 to IMG3.
        if (property.find("File") != std::string::npos)
            return "IMG" + std::to_string(Next(uint32_t(images) + 1)) + ".PNG";
        if (property == "ImageLayout")
            return Chance(5) ? "Horizontal" : "Vertical";
        // TrueSize comes 3 times in 10. Of the remaining 7 in 10, half are Tile and half Stretch,
        // so each gets 35%.
        if (property == "SizingType")
            return Chance(3) ? "TrueSize" : Chance(5) ? "Tile" : "Stretch";
        // BorderFill comes 20% of the time, None 8% (80% × 10%), and ImageFile 72%.
        if (property == "BgType")
            return Chance(2) ? "BorderFill" : Chance(1) ? "None" : "ImageFile";
        if (property == "GlyphType")
            return "ImageGlyph";
        if (property == "ImageSelectType")
            return "Size";
        if (property == "VAlign")
            return "Bottom";
        if (property == "Transparent" || property == "BorderOnly" || property == "MirrorImage")
            return Chance(5) ? "TRUE" : "FALSE";
        return Number();
    }

    // A skin has 1 to 8 sections, and each section has 1 to 8 lines.
    std::string Ini(int images)
    {
        std::string ini;
        const int sections = 1 + int(Next(8));
        for (int s = 0; s < sections; ++s) {
            ini += "[" + Section() + "]\n";
            const int lines = 1 + int(Next(8));
            for (int l = 0; l < lines; ++l) {
                // The property is drawn before the damage check, so a damaged line still uses up
                // the same draw.
                const std::string property = Property();
                // A damaged line is 1 to 301 copies of one printable ASCII character, from ' '
                // (32) to '~' (126).
                if (Chance(1))
                    ini += std::string(1 + Next(300), char(' ' + Next(95)));  // damaged
                else
                    ini += property + " = " + Value(property, images);
                // One line ending in ten is CRLF instead of LF.
                ini += Chance(1) ? "\r\n" : "\n";
            }
        }
        return ini;
    }

    // A picture: usable (one colour a frame), damaged by flipped bytes, cut
    // short, or a header that declares a hostile size.
    void Image(const TempFolder& scratch, const std::string& path, int index)
    {
        // Kind 4 writes a bare header, kind 2 flips bytes, kind 3 cuts the file short, and kinds 0
        // and 1 stay usable.
        const int kind = int(Next(5));
        if (kind == 4) {
            // The side values include zero, one, values just past 8192, a million, and the top of
            // the signed and unsigned 31/32-bit range.
            static const uint32_t sides[] = {0, 1, 2, 7, 8192, 8193, 1000000, 0x7FFFFFFF, 0x80000000u};
            const uint32_t width = sides[Next(9)];
            const uint32_t height = sides[Next(9)];
            // The explicit length of 16 is needed because the text has embedded NULs. It holds the
            // PNG signature, then the big-endian chunk length 13 and the chunk type IHDR.
            std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
            // Each side is written big-endian, most significant byte first. For example, 8193
            // becomes 00 00 20 01.
            for (uint32_t v : {width, height})
                bytes += std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            // Bit depth 8 and colour type 6 are followed by three zero fields and four zero bytes
            // where the chunk's CRC sits. No image data follows.
            bytes += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
            std::ofstream(path, std::ios::binary) << bytes;
            return;
        }
        // Usable pictures are 1 to 24 pixels on each side.
        const int width = 1 + int(Next(24));
        const int height = 1 + int(Next(24));
        skintest::SyntheticSkin skin;
        skin.images.push_back(skintest::FlatFrames("PICTURE.PNG", width, height,
                                                   {0x102030u * uint32_t(index + 1), 0xFF00FF, 0x0A0B0C}, Chance(5)));
        skin.images.back().alpha = Chance(3);
        // The returned folder is not needed because the picture is read back by its known path
        // below.
        const std::wstring folder = skin.WriteFolder(scratch, "picture" + std::to_string(index));
        (void)folder;
        std::string bytes;
        {
            // This reads back the encoded file the helper wrote, so the corruptions below act on
            // real PNG bytes.
            std::ifstream in(scratch.Native() + "/picture" + std::to_string(index) + "/PICTURE.PNG", std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Flips land at offset 16 or later, which leaves the signature and the IHDR length and
        // type intact. XOR with 1..255 always changes the byte. Files of 40 bytes or fewer are
        // written unchanged.
        if (kind == 2 && bytes.size() > 40) {
            for (int flip = 0; flip < 4; ++flip)
                bytes[16 + Next(uint32_t(bytes.size() - 16))] ^= char(1 + Next(255));
        } else if (kind == 3) {
            // The new length is 0..size-1, so a cut file is always shorter than the original.
            bytes.resize(Next(uint32_t(bytes.size())));
        }
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    std::mt19937 random_;
};

// Every part and state the generator's sections name, drawn into a canvas
// of a size of the generator's choice, and the part sizes asked for.
void DrawEverything(CSKSkinManagerSchema* schema, SkinGenerator& generator)
{
    for (const wchar_t* className :
         {L"BUTTON", L"WINDOW", L"PROGRESS", L"SCROLLBAR", L"TAB", L"HEADER", L"EDIT", L"TOOLBAR", L"GLOBALS"}) {
        // Classes the schema does not define are skipped.
        CSKSkinManagerClass* skinClass = SKGetSkinManager()->LookupSkinClassIn(schema, className);
        if (!skinClass)
            continue;
        // Parts 0..20 and four states give 84 draws per class. Each draw takes four engine values:
        // width, height, left and top.
        for (int part = 0; part <= 20; ++part) {
            for (int state : {0, 1, 2, 5}) {
                const int width = 1 + int(generator.Next(60));
                const int height = 1 + int(generator.Next(60));
                Canvas canvas(width, height, 0x404040);
                // Left and top fall in -2..2, so a rectangle may start outside the canvas. Right
                // and bottom equal the canvas size.
                const RECT rect{int(generator.Next(5)) - 2, int(generator.Next(5)) - 2, width, height};
                skinClass->DrawThemeBackground(canvas.dc(), part, state, &rect);
                schema->PaintGlyph(canvas.dc(), skinClass, part, state, &rect);
                SIZE size{};
                skinClass->GetThemePartSize(part, state, &rect, 1, &size);
                skinClass->GetThemePartSize(part, state, &rect, 2, &size);
                skinClass->DrawThemeText(canvas.dc(), part, state, L"Text", 0, &rect);
            }
        }
    }
}

class SkinFuzz : public WindowTest {};

TEST_F(SkinFuzz, GeneratedHostileSkinsAreReadAndDrawn)
{
    // The library handle is held for the whole test and freed after the last input.
    HMODULE comctl = LoadLibraryW(L"COMCTL32.DLL");
    ASSERT_NE(comctl, nullptr);
    SkinGenerator generator(0x5EED5C1Du);
    int windows = 0;
    for (int input = 0; input < kSkinInputs; ++input) {
        SCOPED_TRACE(testing::Message() << "input " << input);
        TempFolder folder;
        TempFolder scratch;
        // With 0..5 images, the loop below writes images + 1 files, IMG0 through IMG<images>,
        // which are the names Value can produce.
        const int images = int(generator.Next(6));
        skintest::SyntheticSkin skin;
        skin.ini = generator.Ini(images);
        const std::wstring path = skin.WriteFolder(folder);
        for (int i = 0; i <= images; ++i)
            generator.Image(scratch, folder.Native() + "/synth.skin/IMG" + std::to_string(i) + ".PNG", i);
        CSKSkinManagerSchema* schema = SKGetSkinManager()->OpenSchema(path.c_str(), L"SYNTH.INI");
        // A damaged INI must still yield a schema. On failure the skin text is printed and the
        // test stops.
        ASSERT_NE(schema, nullptr) << skin.ini;
        DrawEverything(schema, generator);
        schema->InternalRelease();

        if (input % 10 != 0)
            continue;
        // The skin beneath real windows: a frame with caption and bars,
        // a tool window, and a progress bar over its whole range.
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
        // Each loaded skin gets two windows, a plain frame and a tool window.
        for (DWORD exStyle : {DWORD(0), DWORD(WS_EX_TOOLWINDOW)}) {
            HWND window =
                log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                           RECT{10, 10, 10 + 40 + int(generator.Next(300)), 10 + 30 + int(generator.Next(200))},
                           nullptr, exStyle, L"Hostile");
            // The object is attached by hand only when the skin manager has not already attached
            // one to the window.
            if (!SKGetSkinManager()->FindSkinObject(window))
                SKGetSkinManager()->AttachSkinObject(window, WindowLog::kClass, nullptr, FALSE);
            // The range spans all of int, from INT_MIN to INT_MAX, with a page of 0..999 and
            // position 0.
            SCROLLINFO info{sizeof(info), SIF_ALL, INT_MIN, INT_MAX, UINT(generator.Next(1000)), 0, 0};
            SetScrollInfo(window, SB_VERT, &info, TRUE);
            // The progress bar is a child window, so DestroyWindow on the frame removes it too.
            HWND progress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 12, window,
                                            nullptr, nullptr, nullptr);
            if (progress && !SKGetSkinManager()->FindSkinObject(progress))
                SKGetSkinManager()->AttachSkinObject(progress, PROGRESS_CLASSW, nullptr, FALSE);
            SendMessageW(progress, PBM_SETRANGE32, WPARAM(INT_MIN), LPARAM(INT_MAX));
            // Next gives 0..0xFFFFFFFE, and the int32_t cast turns the upper half into negative
            // positions.
            SendMessageW(progress, PBM_SETPOS, WPARAM(int32_t(generator.Next(0xFFFFFFFFu))), 0);
            RECT rect{};
            GetWindowRect(window, &rect);
            // The canvas is sized to the whole window so the non-client frame fits.
            Canvas canvas(rect.right - rect.left, rect.bottom - rect.top, 0);
            SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_NONCLIENT | PRF_CLIENT);
            Canvas bar(100, 12, 0);
            SendMessageW(progress, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bar.dc()), PRF_CLIENT);
            // The frame is resized after printing, down to as small as 1×1.
            SetWindowPos(window, nullptr, 0, 0, 1 + int(generator.Next(500)), 1 + int(generator.Next(400)),
                         SWP_NOMOVE | SWP_NOZORDER);
            DestroyWindow(window);
            ++windows;
        }
        // This is called with empty texts, its result unchecked, before this input's folder
        // objects are destroyed at the end of the iteration.
        SKGetSkinManager()->LoadSkinFile(L"", L"");
    }
    // (120 + 9) / 10 = 12 loaded skins, each making two windows, which gives 24.
    EXPECT_EQ(windows, 2 * ((kSkinInputs + 9) / 10));
    FreeLibrary(comctl);
}

}  // namespace
