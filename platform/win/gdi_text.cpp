/*
 * Turns a LOGFONT into a Qt font with metrics, and measures and draws text in the font selected
 * into a device context. RealizeFont prepares a font record, and Face reads it for widths and
 * drawing. DrawText strips prefixes, breaks the text into Line values, shortens and aligns them,
 * then paints within the context's drawable region and reports the painted area to Finish. TextOut
 * sends one raw line through the same drawing step.
 */
#include "platform/win/gdi_text.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include "platform/win/gdi_dc.h"
#include "platform/win/gdi_glyphs.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_objects.h"

using namespace gdi_detail;

namespace {

// A font as text layout sees it: the glyph font measures every character as
// a square cell of its height.
class Face {
public:
    // Keeps a reference, so the font record must outlive the Face. The metrics come from the font
    // before antialiasing is switched off, so a monochrome target measures text just as a colour
    // one does.
    explicit Face(const FontObj& font, bool mono) : font_(font), metrics_(font.qfont)
    {
        qfont_ = font.qfont;
        if (mono)
            qfont_.setStyleStrategy(QFont::NoAntialias);
    }

    int height() const { return font_.tm.tmHeight; }
    int ascent() const { return font_.tm.tmAscent; }

    int width(const QString& s) const
    {
        if (font_.face == FontFace::Glyphs)
            return int(s.size()) * height();
        return metrics_.horizontalAdvance(s);
    }

    void draw(QPainter& p, int x, int top, const QString& s, QRgb color) const
    {
        if (font_.face == FontFace::Glyphs) {
            const int cell = height();
            for (int i = 0; i < s.size(); ++i)
                DrawGlyph(p, QRect(x + i * cell, top, cell, cell), s[i], color);
            return;
        }
        p.setFont(qfont_);
        p.setPen(QColor::fromRgb(color));
        p.drawText(QPoint(x, top + ascent()), s);
    }

private:
    const FontObj& font_;
    QFont qfont_;
    QFontMetrics metrics_;
};

// Marks index the text after the prefixes are gone, so code that cuts the text must move or drop
// them too.
struct Line {
    QString text;
    QList<int> marks;   // positions of underlined characters
};

// "&x" marks x, "&&" is a plain "&", a lone "&" at the end is dropped.
Line stripPrefixes(const QString& in, bool prefixes)
{
    Line line;
    for (int i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (prefixes && c == u'&') {
            if (i + 1 < in.size()) {
                // The mark is taken before the character is appended, when the text's length is
                // its index: "&File" gives "File" with mark 0, and "A&&B" gives "A&B" with none.
                if (in[i + 1] != u'&')
                    line.marks << int(line.text.size());
                line.text += in[i + 1];
                ++i;
            }
            continue;
        }
        line.text += c;
    }
    return line;
}

Line slice(const Line& from, int start, int length)
{
    Line l;
    l.text = from.text.mid(start, length);
    for (int m : from.marks) {
        if (m >= start && m < start + length)
            l.marks << m - start;
    }
    return l;
}

// Greedy breaking at spaces; a word wider than the width stays whole.
QList<Line> wrap(const Line& para, const Face& face, int width)
{
    QList<Line> out;
    const QString& t = para.text;
    int pos = 0;
    // An empty paragraph still gives one line, so a blank line keeps its height; the loop below
    // would give none.
    if (t.isEmpty())
        out << para;
    while (pos < t.size()) {
        int end = pos;
        int lastSpace = -1;
        // Grows the line until a character no longer fits, remembering the last space. With
        // 10-pixel glyph cells and a width of 50, "ab cd ef" stops at index 5 and yields "ab cd",
        // then "ef".
        while (end < t.size() && face.width(t.mid(pos, end + 1 - pos)) <= width) {
            if (t[end] == u' ')
                lastSpace = end;
            ++end;
        }
        if (end >= t.size()) {
            out << slice(para, pos, int(t.size()) - pos);
            break;
        }
        // A space that is itself the first character not to fit is still a break; otherwise a word
        // ending exactly at the width would move to the next line.
        if (t[end] == u' ')
            lastSpace = end;
        int cut = lastSpace > pos ? lastSpace : -1;
        if (cut < 0) {
            // No usable space: the word runs on to the next one or to the text's end. Starting at
            // least one past pos keeps the loop moving when not even one character fits.
            cut = int(t.indexOf(u' ', qMax(end, pos + 1)));
            if (cut < 0)
                cut = int(t.size());
        }
        out << slice(para, pos, cut - pos);
        pos = cut;
        while (pos < t.size() && t[pos] == u' ')
            ++pos;
    }
    return out;
}

// Drops characters from the end until the rest plus the dots fits. At 10 pixels a character and a
// width of 50, "abcdefg" becomes "ab...". When even the dots are too wide, they remain alone.
void shortenToFit(Line& line, const Face& face, int width)
{
    if (face.width(line.text) <= width)
        return;
    const QString dots = QStringLiteral("...");
    int keep = int(line.text.size());
    while (keep > 0 && face.width(line.text.left(keep) + dots) > width)
        --keep;
    line.text = line.text.left(keep) + dots;
    QList<int> marks;
    for (int m : line.marks) {
        if (m < keep)
            marks << m;
    }
    line.marks = marks;
}

QList<Line> layout(const QString& text, UINT format, const Face& face, int width)
{
    const bool prefixes = !(format & DT_NOPREFIX);
    QString t = text;
    t.replace(u'\t', u' ');
    QList<Line> lines;
    if (format & DT_SINGLELINE) {
        t.replace(u'\r', u' ');
        t.replace(u'\n', u' ');
        lines << stripPrefixes(t, prefixes);
    } else {
        // CR LF is folded first, or its CR would turn into a second line break.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\r', u'\n');
        for (const QString& para : t.split(u'\n')) {
            const Line l = stripPrefixes(para, prefixes);
            if (format & DT_WORDBREAK)
                lines << wrap(l, face, width);
            else
                lines << l;
        }
    }
    return lines;
}

// Falls back to the default font when the context's handle finds none; callers rely on a non-null
// result.
FontObj* fontOf(DcObj& dc)
{
    FontObj* f = Font(dc.font);
    return f ? f : Font(DefaultFont());
}

void drawLine(QPainter& p, const Face& face, const Line& line, int x, int y, const DcObj& dc)
{
    const int w = face.width(line.text);
    if (dc.bkMode == OPAQUE && w > 0)
        p.fillRect(QRect(x, y, w, face.height()), QColor::fromRgb(ToRgb(dc.bkColor)));
    const QRgb color = ToRgb(dc.textColor);
    face.draw(p, x, y, line.text, color);
    for (int m : line.marks) {
        const int ux = x + face.width(line.text.left(m));
        const int uw = face.width(line.text.mid(m, 1));
        // One row below the baseline, held inside the cell: ascent 13 and height 16 give row 14,
        // while a 13-pixel glyph cell gives its last row, 12.
        const int uy = y + qMin(face.ascent() + 1, face.height() - 1);
        p.fillRect(QRect(ux, uy, uw, 1), QColor::fromRgb(color));
    }
}

QString chooseFamily(const LOGFONT& lf, FontFace face)
{
    if (face == FontFace::Small)
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (lf.lfFaceName.isEmpty())
        return QApplication::font().family();
    return lf.lfFaceName;
}

}  // namespace

namespace gdi_detail {

// Derives the face kind, Qt font and metrics from f.lf, replacing earlier values, so it has to run
// again after f.lf changes.
void RealizeFont(FontObj& f)
{
    const LOGFONT& lf = f.lf;
    const QString face = lf.lfFaceName.trimmed();
    if (face.compare(QStringLiteral("Marlett"), Qt::CaseInsensitive) == 0)
        f.face = FontFace::Glyphs;
    else if (face.compare(QStringLiteral("Small Fonts"), Qt::CaseInsensitive) == 0)
        f.face = FontFace::Small;
    else
        f.face = FontFace::Regular;

    const LONG weight = lf.lfWeight <= 0 ? FW_NORMAL : qBound(1, int(lf.lfWeight), 1000);
    TEXTMETRIC& tm = f.tm;
    tm = TEXTMETRIC{};
    tm.tmWeight = weight;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm.tmCharSet = lf.lfCharSet;

    const int height = qBound(-2000, int(lf.lfHeight), 2000);
    QFont qf(chooseFamily(lf, f.face));
    if (f.face == FontFace::Small)
        qf.setStyleHint(QFont::SansSerif);
    qf.setWeight(QFont::Weight(weight));
    qf.setItalic(lf.lfItalic != 0);
    qf.setUnderline(lf.lfUnderline != 0);
    qf.setStrikeOut(lf.lfStrikeOut != 0);

    if (f.face == FontFace::Glyphs) {
        // Both signs of the height mean the cell here: 16 and -16 give a 16-pixel square, 0 gives
        // 13. The metrics come from the cell, not from Qt.
        const int cell = height > 0 ? height : height < 0 ? -height : 13;
        qf.setPixelSize(cell);
        f.qfont = qf;
        tm.tmHeight = cell;
        tm.tmAscent = cell;
        tm.tmAveCharWidth = cell;
        tm.tmMaxCharWidth = cell;
        return;
    }

    int px = 0;
    if (height < 0) {
        px = -height;
    } else if (height > 0) {
        // The largest size whose cell fits the height asked for.
        px = height;
        // Steps down from the asked height, because a font's cell is usually taller than its pixel
        // size; size 1 is taken even if it does not fit.
        while (px > 1) {
            qf.setPixelSize(px);
            if (QFontMetrics(qf).height() <= height)
                break;
            --px;
        }
    } else {
        px = -LogFontFromQFont(QApplication::font()).lfHeight;
    }
    qf.setPixelSize(qMax(1, px));
    f.qfont = qf;
    const QFontMetrics fm(qf);
    tm.tmHeight = fm.height();
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmInternalLeading = qMax(0, tm.tmHeight - qf.pixelSize());
    tm.tmExternalLeading = qMax(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
}

}  // namespace gdi_detail

int DrawText(HDC hdc, const QString& text, int count, RECT& rect, UINT format)
{
    DcObj* dc = Dc(hdc);
    if (!dc)
        return 0;
    const QString s = count < 0 ? text : text.left(count);
    const FontObj* font = fontOf(*dc);
    const bool mono = TargetMono(*dc);
    const Face face(*font, mono);
    const int boxWidth = rect.right - rect.left;
    // Layout would give one empty line for an empty text, and so one line's height instead of 0.
    QList<Line> lines = s.isEmpty() ? QList<Line>{} : layout(s, format, face, boxWidth);

    // Returns before the ellipsis step, so the extent is that of the full lines. With DT_WORDBREAK
    // the incoming width still decides the breaks.
    if (format & DT_CALCRECT) {
        int width = 0;
        for (const Line& l : lines)
            width = qMax(width, face.width(l.text));
        const int height = int(lines.size()) * face.height();
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        return height;
    }
    if (lines.isEmpty())
        return 0;

    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        for (Line& l : lines)
            shortenToFit(l, face, boxWidth);
    }
    const int lineHeight = face.height();
    const int total = int(lines.size()) * lineHeight;
    int y = rect.top;
    const bool single = format & DT_SINGLELINE;
    // Centring wins over bottom. A 16-pixel line in a 30-pixel box starts 7 below the top, and the
    // result is 7 + 16 = 23.
    if (single && (format & DT_VCENTER))
        y = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        y = rect.bottom - lineHeight;
    const int result = single && (format & (DT_VCENTER | DT_BOTTOM)) ? y - rect.top + lineHeight : total;

    QImage* img = Target(*dc);
    if (!img)
        return result;
    const QRect box = ToQRect(rect);
    const QRegion region = DrawableRegion(*dc, (format & DT_NOCLIP) ? img->rect() : box);
    if (region.isEmpty())
        return result;
    QRect painted;
    {
        QPainter p(img);
        p.setClipRegion(region);
        for (const Line& l : lines) {
            const int w = face.width(l.text);
            int x = rect.left;
            // Each line is placed by its own width; one wider than the box starts left of it when
            // centred or right-aligned.
            if (format & DT_CENTER)
                x = rect.left + (boxWidth - w) / 2;
            else if (format & DT_RIGHT)
                x = rect.right - w;
            drawLine(p, face, l, x, y, *dc);
            // Two extra pixels a side cover glyphs that reach past their advance width.
            painted |= QRect(x - 2, y, w + 4, lineHeight);
            y += lineHeight;
        }
    }
    Finish(*dc, painted & region.boundingRect(), true);
    return result;
}

int DrawText(HDC hdc, const QString& text, RECT& rect, UINT format)
{
    return DrawText(hdc, text, -1, rect, format);
}

// Fails only without a context or target image; empty text or an empty region counts as success.
BOOL TextOut(HDC hdc, int x, int y, const QString& text)
{
    DcObj* dc = Dc(hdc);
    QImage* img = dc ? Target(*dc) : nullptr;
    if (!img)
        return FALSE;
    const Face face(*fontOf(*dc), TargetMono(*dc));
    const QRegion region = DrawableRegion(*dc, img->rect());
    if (region.isEmpty() || text.isEmpty())
        return TRUE;
    Line line;
    line.text = text;
    {
        QPainter p(img);
        p.setClipRegion(region);
        drawLine(p, face, line, x, y, *dc);
    }
    Finish(*dc, QRect(x - 2, y, face.width(text) + 4, face.height()), true);
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC hdc, const QString& text, SIZE& size)
{
    DcObj* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    // The monochrome flag affects drawing only, so the extent holds for either kind of target.
    const Face face(*fontOf(*dc), false);
    size.cx = face.width(text);
    size.cy = face.height();
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC& metrics)
{
    DcObj* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    metrics = fontOf(*dc)->tm;
    return TRUE;
}

QString GetTextFace(HDC hdc)
{
    DcObj* dc = Dc(hdc);
    if (!dc)
        return {};
    const FontObj* f = fontOf(*dc);
    if (!f->lf.lfFaceName.isEmpty())
        return f->lf.lfFaceName;
    // QFontInfo gives the family Qt matched, which can differ from the one requested.
    return QFontInfo(f->qfont).family();
}
