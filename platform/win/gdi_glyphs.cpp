/*
 * Draws a few symbols as filled rectangles instead of using a font. A character selects a list of
 * runs on a 13 x 13 grid, and DrawGlyph scales each run to the cell; an unknown character selects
 * an empty list and draws nothing.
 */
#include "platform/win/gdi_glyphs.h"

#include <QVector>

namespace gdi_detail {

namespace {

// Each shape is a list of vertical runs on a 13 x 13 grid: column, first row,
// last row.
struct Run {
    int x;
    int top;
    int bottom;
};

const QVector<Run>& shape(QChar c)
{
    static const QVector<Run> check = {{3, 5, 7}, {4, 6, 8}, {5, 7, 9}, {6, 6, 8}, {7, 5, 7}, {8, 4, 6}, {9, 3, 5}};
    static const QVector<Run> bullet = {{4, 5, 7}, {5, 4, 8}, {6, 4, 8}, {7, 4, 8}, {8, 5, 7}};
    static const QVector<Run> right = {{5, 3, 9}, {6, 4, 8}, {7, 5, 7}, {8, 6, 6}};
    static const QVector<Run> left = {{4, 6, 6}, {5, 5, 7}, {6, 4, 8}, {7, 3, 9}};
    static const QVector<Run> none;
    switch (c.unicode()) {
    case 'a': return check;
    case 'h': return bullet;
    case '4': return right;
    case '3': return left;
    default: return none;
    }
}

}  // namespace

void DrawGlyph(QPainter& painter, const QRect& cell, QChar c, QRgb color)
{
    const QVector<Run>& runs = shape(c);
    if (runs.isEmpty() || cell.isEmpty())
        return;
    const double sx = cell.width() / 13.0;
    const double sy = cell.height() / 13.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Run& r : runs) {
        // Both edges come from grid positions, so neighbouring columns meet without gaps: in a
        // 20-pixel cell column 3 covers pixels 4 and 5, and column 4 starts at 6.
        const int x0 = cell.left() + int(r.x * sx);
        const int x1 = cell.left() + int((r.x + 1) * sx);
        const int y0 = cell.top() + int(r.top * sy);
        const int y1 = cell.top() + int((r.bottom + 1) * sy);
        // In cells under 13 pixels a run can round to nothing; it still gets one pixel.
        painter.fillRect(QRect(x0, y0, qMax(1, x1 - x0), qMax(1, y1 - y0)), QColor::fromRgb(color));
    }
    painter.restore();
}

}  // namespace gdi_detail
