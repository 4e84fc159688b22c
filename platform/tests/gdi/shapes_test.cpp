#include <gtest/gtest.h>

#include <string>

#include "testing/canvas.h"
#include "win/bitmap.h"
#include "win/gdi.h"

namespace {

// One row as '#' (pen), 'o' (background colour of the gaps) and '.'.
std::string Marks(const Canvas& canvas, int y)
{
    std::string marks;
    for (uint32_t c : canvas.Row(y))
        marks += c == 0x0000FF ? '#' : c == 0x00FF00 ? 'o' : '.';
    return marks;
}

void Line(const Canvas& canvas, int style, int width, int fromX, int fromY, int toX, int toY)
{
    HPEN pen = CreatePen(style, width, RGB(0, 0, 255));
    HGDIOBJ previous = SelectObject(canvas.dc(), pen);
    MoveToEx(canvas.dc(), fromX, fromY, nullptr);
    LineTo(canvas.dc(), toX, toY);
    SelectObject(canvas.dc(), previous);
    DeleteObject(pen);
}

}  // namespace

TEST(Pens, StylesDrawTheirDashAndDotSequences)
{
    // Runs of pen pixels and gaps, as the styles define them, over 33 pixels.
    auto runs = [](std::initializer_list<int> lengths) {
        std::string row;
        bool on = true;
        while (row.size() < 33)
            for (int length : lengths) {
                row += std::string(static_cast<size_t>(length), on ? '#' : '.');
                on = !on;
            }
        return row.substr(0, 33) + std::string(7, '.');
    };
    struct Case {
        int style;
        std::string row;
    } cases[] = {
        {PS_SOLID, runs({33})},
        {PS_DOT, runs({3, 3})},
        {PS_DASH, runs({18, 6})},
        {PS_DASHDOT, runs({9, 6, 3, 6})},
        {PS_DASHDOTDOT, runs({9, 3, 3, 3, 3, 3})},
    };
    for (const Case& c : cases) {
        Canvas canvas(40, 1, 0xFFFFFF);
        SetBkMode(canvas.dc(), TRANSPARENT);
        Line(canvas, c.style, 1, 0, 0, 33, 0);
        EXPECT_EQ(Marks(canvas, 0), c.row) << "style " << c.style;
    }
    // In OPAQUE mode the gaps take the background colour.
    Canvas canvas(12, 1, 0xFFFFFF);
    SetBkColor(canvas.dc(), RGB(0, 255, 0));
    Line(canvas, PS_DOT, 1, 0, 0, 12, 0);
    EXPECT_EQ(Marks(canvas, 0), "###ooo###ooo");
}

TEST(Pens, LineToLeavesItsEndPointAndMoves)
{
    Canvas canvas(10, 10, 0xFFFFFF);
    Line(canvas, PS_SOLID, 1, 2, 5, 8, 5);
    EXPECT_EQ(Marks(canvas, 5), "..######..");
    POINT previous;
    MoveToEx(canvas.dc(), 0, 0, &previous);
    EXPECT_EQ(previous.x, 8);
    EXPECT_EQ(previous.y, 5);

    // A vertical line, and a diagonal one without its end.
    Line(canvas, PS_SOLID, 1, 1, 0, 1, 3);
    EXPECT_EQ(canvas.Column(1)[2], 0x0000FFu);
    EXPECT_EQ(canvas.Column(1)[3], 0xFFFFFFu);
    Line(canvas, PS_SOLID, 1, 4, 0, 7, 3);
    EXPECT_EQ(canvas.at(6, 2) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(canvas.at(7, 3) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Pens, WidePensDrawSolidAndRound)
{
    HPEN dashed = CreatePen(PS_DASH, 3, RGB(0, 0, 255));
    LOGPEN pen;
    ASSERT_EQ(GetObjectW(dashed, sizeof(pen), &pen), static_cast<int>(sizeof(pen)));
    EXPECT_EQ(pen.lopnStyle, static_cast<UINT>(PS_SOLID));
    EXPECT_EQ(pen.lopnWidth.x, 3);
    DeleteObject(dashed);

    Canvas canvas(16, 9, 0xFFFFFF);
    Line(canvas, PS_SOLID, 3, 4, 4, 11, 4);
    for (int y : {3, 4, 5})
        EXPECT_EQ(Marks(canvas, y), "...##########...") << y;
    EXPECT_EQ(Marks(canvas, 2), "................");
    EXPECT_EQ(Marks(canvas, 6), "................");

    canvas.Fill(0xFFFFFF);
    Line(canvas, PS_SOLID, 5, 8, 4, 8, 4);
    EXPECT_EQ(Marks(canvas, 2), ".......###......");
    EXPECT_EQ(Marks(canvas, 0), "................") << "a round spot, not a square";
    EXPECT_EQ(Marks(canvas, 4), "......#####.....");
}

TEST(Shapes, RectanglePolylineAndPolygon)
{
    Canvas canvas(8, 6, 0xFFFFFF);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
    HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
    ASSERT_TRUE(Rectangle(canvas.dc(), 1, 1, 7, 5));
    EXPECT_EQ(canvas.Picture({{0x0000FF, '#'}, {0x00FF00, 'o'}, {0xFFFFFF, '.'}}), "........\n"
                                                                                   ".######.\n"
                                                                                   ".#oooo#.\n"
                                                                                   ".#oooo#.\n"
                                                                                   ".######.\n"
                                                                                   "........\n");

    canvas.Fill(0xFFFFFF);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    ASSERT_TRUE(Rectangle(canvas.dc(), 1, 1, 7, 5));
    EXPECT_EQ(canvas.Picture({{0x00FF00, 'o'}, {0xFFFFFF, '.'}}), "........\n"
                                                                  ".ooooo..\n"
                                                                  ".ooooo..\n"
                                                                  ".ooooo..\n"
                                                                  "........\n"
                                                                  "........\n");

    // A polygon fills the pixels whose centres lie inside it.
    canvas.Fill(0xFFFFFF);
    POINT triangle[] = {{0, 0}, {6, 0}, {0, 6}};
    ASSERT_TRUE(Polygon(canvas.dc(), triangle, 3));
    EXPECT_EQ(canvas.Picture({{0x00FF00, 'o'}, {0xFFFFFF, '.'}}), "ooooo...\n"
                                                                  "oooo....\n"
                                                                  "ooo.....\n"
                                                                  "oo......\n"
                                                                  "o.......\n"
                                                                  "........\n");

    // A polyline runs its pattern on across corners.
    canvas.Fill(0xFFFFFF);
    HPEN dots = CreatePen(PS_DOT, 1, RGB(0, 0, 255));
    SelectObject(canvas.dc(), dots);
    SetBkMode(canvas.dc(), TRANSPARENT);
    POINT corner[] = {{0, 0}, {4, 0}, {4, 5}};
    ASSERT_TRUE(Polyline(canvas.dc(), corner, 3));
    EXPECT_EQ(Marks(canvas, 0), "###.....");
    EXPECT_EQ(canvas.Column(4), (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0x0000FF, 0x0000FF, 0x0000FF, 0xFFFFFF}));

    SelectObject(canvas.dc(), oldPen);
    SelectObject(canvas.dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(dots);
    DeleteObject(brush);
}
