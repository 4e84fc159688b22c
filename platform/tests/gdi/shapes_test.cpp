/*
 * Tests pen and shape drawing: dash and dot patterns, the one-pixel line's exclusive end point,
 * wide pens drawn as round spots, clipping of very long or very wide lines, and rectangles,
 * polygons and polylines. Line draws each test line with a temporary blue pen, and Marks reads a
 * row back as characters. Two tests compute their expectations independently: they walk the path
 * with an integer line algorithm, mark every pixel within half the pen width of a visited point,
 * and compare the whole canvas pixel by pixel. The pen colour RGB(0,0,255) reads back from the
 * canvas as 0x0000FF.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/canvas.h"
#include "win/bitmap.h"
#include "win/gdi.h"

namespace {

// One row as '#' (pen), 'o' (background colour of the gaps) and '.'.
std::string Marks(const Canvas& canvas, int y)
{
    // Any colour other than the pen's blue and the gap green, white included, becomes '.'.
    std::string marks;
    for (uint32_t c : canvas.Row(y))
        marks += c == 0x0000FF ? '#' : c == 0x00FF00 ? 'o' : '.';
    return marks;
}

// Selects a new pen, draws one segment, then restores the previous pen and deletes the new one, so
// the DC's objects are left as they were. The current position ends at the line's end point.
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
        // Gaps keep the white canvas instead of being painted with the background colour.
        SetBkMode(canvas.dc(), TRANSPARENT);
        Line(canvas, c.style, 1, 0, 0, 33, 0);
        EXPECT_EQ(Marks(canvas, 0), c.row) << "style " << c.style;
    }
    // In OPAQUE mode the gaps take the background colour.
    Canvas canvas(12, 1, 0xFFFFFF);
    // The default background mode paints the gaps in this green, shown as 'o'.
    SetBkColor(canvas.dc(), RGB(0, 255, 0));
    Line(canvas, PS_DOT, 1, 0, 0, 12, 0);
    EXPECT_EQ(Marks(canvas, 0), "###ooo###ooo");
}

TEST(Pens, LineToLeavesItsEndPointAndMoves)
{
    Canvas canvas(10, 10, 0xFFFFFF);
    // The line from x 2 to 8 colours 2..7: the end point itself is not drawn.
    Line(canvas, PS_SOLID, 1, 2, 5, 8, 5);
    EXPECT_EQ(Marks(canvas, 5), "..######..");
    POINT previous;
    // MoveToEx reports the position where LineTo left off, which is the end point (8,5).
    MoveToEx(canvas.dc(), 0, 0, &previous);
    EXPECT_EQ(previous.x, 8);
    EXPECT_EQ(previous.y, 5);

    // A vertical line, and a diagonal one without its end.
    Line(canvas, PS_SOLID, 1, 1, 0, 1, 3);
    // The vertical line from y 0 to 3 colours row 2 but not row 3.
    EXPECT_EQ(canvas.Column(1)[2], 0x0000FFu);
    EXPECT_EQ(canvas.Column(1)[3], 0xFFFFFFu);
    Line(canvas, PS_SOLID, 1, 4, 0, 7, 3);
    // Diagonal from (4,0) to (7,3): (6,2) is coloured, and the end (7,3) is not.
    EXPECT_EQ(canvas.at(6, 2) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(canvas.at(7, 3) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Pens, WidePensDrawSolidAndRound)
{
    HPEN dashed = CreatePen(PS_DASH, 3, RGB(0, 0, 255));
    LOGPEN pen;
    ASSERT_EQ(GetObjectW(dashed, sizeof(pen), &pen), static_cast<int>(sizeof(pen)));
    // A dashed pen wider than one pixel is stored as PS_SOLID.
    EXPECT_EQ(pen.lopnStyle, static_cast<UINT>(PS_SOLID));
    EXPECT_EQ(pen.lopnWidth.x, 3);
    DeleteObject(dashed);

    Canvas canvas(16, 9, 0xFFFFFF);
    // Each point of the path from x 4 to 11 gets a spot of radius 1.5. For that, 4*d² <= 9 keeps
    // offsets of 1 on each axis, so rows 3..5 cover x 3..12. Unlike a one-pixel line, the end
    // point is included.
    Line(canvas, PS_SOLID, 3, 4, 4, 11, 4);
    for (int y : {3, 4, 5})
        EXPECT_EQ(Marks(canvas, y), "...##########...") << y;
    EXPECT_EQ(Marks(canvas, 2), "................");
    EXPECT_EQ(Marks(canvas, 6), "................");

    canvas.Fill(0xFFFFFF);
    // A zero-length width-5 line draws one spot, where 4*d² <= 25. Row 4 has offsets up to 2 (x
    // 6..10). Row 2 is two away vertically and keeps horizontal offsets up to 1 (x 7..9), where a
    // square would keep five.
    Line(canvas, PS_SOLID, 5, 8, 4, 8, 4);
    EXPECT_EQ(Marks(canvas, 2), ".......###......");
    EXPECT_EQ(Marks(canvas, 0), "................") << "a round spot, not a square";
    EXPECT_EQ(Marks(canvas, 4), "......#####.....");
}

// A wide pen's line is the union of round spots of its width at every point
// of the path, ends included. Drawn row by row, it covers exactly those
// pixels: checked against the spots themselves on short lines of every
// direction.
TEST(Pens, WideLinesCoverTheSpotsAlongTheirPath)
{
    const struct {
        int width;
        POINT from, to;
    } cases[] = {
        {2, {3, 3}, {20, 3}},    {3, {3, 3}, {20, 11}}, {4, {20, 2}, {4, 13}},   {5, {10, 1}, {10, 14}},
        {6, {2, 12}, {21, 5}},   {7, {12, 7}, {12, 7}}, {8, {-5, -3}, {30, 20}}, {9, {20, 14}, {3, 1}},
        {12, {11, 0}, {13, 15}}, {3, {0, 15}, {23, 0}},
    };
    for (const auto& c : cases) {
        Canvas canvas(24, 16, 0xFFFFFF);
        Line(canvas, PS_SOLID, c.width, c.from.x, c.from.y, c.to.x, c.to.y);
        // The path's points, as the one-pixel line visits them.
        std::vector<POINT> path;
        // An integer line walk over the path that visits every step from start to end, both ends
        // included.
        int dx = std::abs(c.to.x - c.from.x), dy = -std::abs(c.to.y - c.from.y);
        int sx = c.from.x < c.to.x ? 1 : -1, sy = c.from.y < c.to.y ? 1 : -1, error = dx + dy;
        for (POINT p = c.from;;) {
            path.push_back(p);
            if (p.x == c.to.x && p.y == c.to.y)
                break;
            const int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                p.x += sx;
            }
            if (e2 <= dx) {
                error += dx;
                p.y += sy;
            }
        }
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                bool covered = false;
                for (const POINT& p : path)
                    covered = covered || 4 * ((x - p.x) * (x - p.x) + (y - p.y) * (y - p.y)) <= c.width * c.width;
                ASSERT_EQ(canvas.at(x, y) & 0xFFFFFF, covered ? 0x0000FFu : 0xFFFFFFu)
                    << "width " << c.width << " at " << x << "," << y;
            }
    }
}

// Lines far longer and pens far wider than the surface: the work follows
// what can be seen, the pixels are those of the whole line, and a dotted
// pattern runs on as if every point outside had been visited.
TEST(Pens, FarAndWideLinesDrawWhatCanBeSeen)
{
    const struct {
        int style, width;
        POINT from, to;
        // For the width-1 diagonal, pixels lie where x == y, at x 0, 5 and 10. For width 3, row 5
        // gathers spots from points (4,4), (5,5) and (6,6), which span x 3..7. The width-9 line
        // from around -1e9 stays far outside, so nothing is drawn.
        const char* rows[3];  // rows 0, 5 and 10 of a 12 x 11 canvas
    } cases[] = {
        {PS_SOLID, 1, {-2147483647, 5}, {2147483647, 5}, {"............", "############", "............"}},
        {PS_SOLID, 1, {7, -2147483647}, {7, 2147483647}, {".......#....", ".......#....", ".......#...."}},
        {PS_SOLID, 5000, {-49999999, 5}, {49999999, 5}, {"############", "############", "############"}},
        {PS_SOLID, 99999999, {6, 5}, {6, 5}, {"############", "############", "############"}},
        {PS_SOLID,
         2147483647,
         {-2147483647, -2147483647},
         {2147483647, 2147483647},
         {"############", "############", "############"}},
        {PS_SOLID,
         9,
         {-1000000000, -1000000000},
         {-999999000, -999999000},
         {"............", "............", "............"}},
        {PS_SOLID, 3, {-100000, -100000}, {100000, 100000}, {"###.........", "...#####....", "........####"}},
        {PS_SOLID, 1, {-100000, -100000}, {100000, 100000}, {"#...........", ".....#......", "..........#."}},
        // Dots of 3 on, 3 off from x = -1000000: on where (x + 4) % 6 < 3.
        {PS_DOT, 1, {-1000000, 0}, {12, 0}, {"..###...###.", "............", "............"}},
    };
    for (const auto& c : cases) {
        Canvas canvas(12, 11, 0xFFFFFF);
        SetBkMode(canvas.dc(), TRANSPARENT);
        Line(canvas, c.style, c.width, c.from.x, c.from.y, c.to.x, c.to.y);
        EXPECT_EQ(Marks(canvas, 0), c.rows[0]) << c.width << " from " << c.from.x << "," << c.from.y;
        EXPECT_EQ(Marks(canvas, 5), c.rows[1]) << c.width << " from " << c.from.x << "," << c.from.y;
        EXPECT_EQ(Marks(canvas, 10), c.rows[2]) << c.width << " from " << c.from.x << "," << c.from.y;
    }
}

// A slanted line that starts far outside keeps the pixels its whole path
// gives, though only the steps near the surface are visited: checked
// against every point of the path.
TEST(Pens, FarSlantedLinesKeepTheirPath)
{
    const struct {
        int width;
        POINT from, to;
    } cases[] = {
        {1, {-70001, -30000}, {70000, 30001}}, {1, {50, -90000}, {-30, 120000}}, {3, {-99999, 40000}, {99998, -40001}},
        {9, {31, -77777}, {-3, 77777}},        {1, {90000, 7}, {-90000, 3}},
    };
    for (const auto& c : cases) {
        Canvas canvas(24, 16, 0xFFFFFF);
        Line(canvas, PS_SOLID, c.width, c.from.x, c.from.y, c.to.x, c.to.y);
        std::vector<bool> covered(24 * 16, false);
        // Differences and the error term are kept in 64 bits, with 0LL forcing the subtraction
        // itself into long long.
        long long dx = std::llabs(0LL + c.to.x - c.from.x), dy = -std::llabs(0LL + c.to.y - c.from.y);
        int sx = c.from.x < c.to.x ? 1 : -1, sy = c.from.y < c.to.y ? 1 : -1;
        long long error = dx + dy;
        // No pixel farther than width/2 on either axis can pass the distance test. For width 9,
        // reach is 4, so only path points within 4 of the canvas are tested against it.
        const int reach = c.width / 2;
        for (long long x = c.from.x, y = c.from.y;;) {
            // The end point only for a wide pen.
            const bool end = x == c.to.x && y == c.to.y;
            // A one-pixel line leaves out its end point, as LineTo does, while a wide pen's end
            // spot is included.
            if ((!end || c.width > 1) && x >= -reach && x < 24 + reach && y >= -reach && y < 16 + reach)
                for (int py = 0; py < 16; ++py)
                    for (int px = 0; px < 24; ++px)
                        if (std::llabs(px - x) <= reach && std::llabs(py - y) <= reach &&
                            4 * ((px - x) * (px - x) + (py - y) * (py - y)) <= 1LL * c.width * c.width)
                            covered[static_cast<size_t>(py * 24 + px)] = true;
            if (end)
                break;
            const long long e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y += sy;
            }
        }
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(canvas.at(x, y) & 0xFFFFFF, covered[static_cast<size_t>(y * 24 + x)] ? 0x0000FFu : 0xFFFFFFu)
                    << "width " << c.width << " from " << c.from.x << "," << c.from.y << " at " << x << "," << y;
    }
}

TEST(Shapes, RectanglePolylineAndPolygon)
{
    Canvas canvas(8, 6, 0xFFFFFF);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
    HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
    // The pen border takes the outer pixels x 1..6 and y 1..4, and the brush fills inside them.
    ASSERT_TRUE(Rectangle(canvas.dc(), 1, 1, 7, 5));
    EXPECT_EQ(canvas.Picture({{0x0000FF, '#'}, {0x00FF00, 'o'}, {0xFFFFFF, '.'}}), "........\n"
                                                                                   ".######.\n"
                                                                                   ".#oooo#.\n"
                                                                                   ".#oooo#.\n"
                                                                                   ".######.\n"
                                                                                   "........\n");

    canvas.Fill(0xFFFFFF);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    // With NULL_PEN the fill covers x 1..5 and y 1..3, one short of the right edge 7 and the
    // bottom edge 5.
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
    // NULL_PEN is still selected, so only the fill is drawn. In row 0 the centres at y 0.5 satisfy
    // x+0.5+0.5 < 6, which keeps x 0..4; row 4 keeps only x 0.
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
    // Pattern positions run on through the corner. Positions 0..2 colour (0,0)..(2,0); position 3
    // at (3,0) and positions 4 and 5 at (4,0) and (4,1) are gaps; positions 6..8 colour
    // (4,2)..(4,4). The end (4,5) is not drawn.
    ASSERT_TRUE(Polyline(canvas.dc(), corner, 3));
    EXPECT_EQ(Marks(canvas, 0), "###.....");
    EXPECT_EQ(canvas.Column(4), (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0x0000FF, 0x0000FF, 0x0000FF, 0xFFFFFF}));

    SelectObject(canvas.dc(), oldPen);
    SelectObject(canvas.dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(dots);
    DeleteObject(brush);
}
