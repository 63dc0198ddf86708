#pragma once

// The glyph font's shapes, drawn by the layer itself; not for callers.

#include <QChar>
#include <QPainter>
#include <QRect>

namespace gdi_detail {

// Draws the glyph for `c` filling the square cell: "a" check mark, "h" bullet,
// "3" left arrow, "4" right arrow; other characters leave the cell empty.
void DrawGlyph(QPainter& painter, const QRect& cell, QChar c, QRgb color);

}  // namespace gdi_detail
