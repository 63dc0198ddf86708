/*
 * Converts between the program's font description and QFont, in both directions.
 */
#include "platform/forms/font.h"

#include <QApplication>

QFont StdFont::toQFont() const
{
    QFont f = Name.isEmpty() ? QApplication::font() : QFont(Name);
    f.setPointSizeF(Size > 0 ? Size : 8.25);
    // Bold lifts a weight below 700 to 700; otherwise Weight decides, limited to 100..900, so Bold
    // with 900 stays 900.
    f.setWeight(Bold && Weight < 700 ? QFont::Bold : QFont::Weight(qBound(100, Weight, 900)));
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(Strikethrough);
    return f;
}

StdFont StdFont::fromQFont(const QFont& font)
{
    StdFont s;
    s.Name = font.family();
    // A font sized in pixels has no point size; 0.75 assumes 96 dpi, so 11 pixels give 8.25
    // points.
    s.Size = float(font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75);
    s.Weight = font.weight();
    s.Bold = s.Weight >= 600;
    s.Italic = font.italic();
    s.Underline = font.underline();
    s.Strikethrough = font.strikeOut();
    return s;
}

bool StdFont::operator==(const StdFont& o) const
{
    return Name == o.Name && Size == o.Size && Bold == o.Bold && Italic == o.Italic
        && Underline == o.Underline && Strikethrough == o.Strikethrough && Weight == o.Weight;
}
