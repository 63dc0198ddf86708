// Renders SVG drawings to PNG at exact pixel sizes.
//
//   gen_pictures render <manifest> <root>
//       Each manifest line: <svg> <png> <width> <height> <mode>, paths relative to
//       <root>. Modes: "alpha" (transparent background), "magenta" (opaque, every
//       background pixel exactly 0xFF00FF for the button's mask colour), "magenta-hover"
//       (the same with a light rim around the drawing), "magenta-down" (darker).
//   gen_pictures preview <out.png> <scale> <png>...
//       A sheet of the given pictures at their real size and enlarged, on the tree's
//       background colour and on white, for looking at them.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

namespace {

// Close to the button face the pictures sit on, so half-covered edge pixels blend well.
const QColor kFace(0xef, 0xef, 0xef);
const QRgb kMagenta = qRgb(0xff, 0x00, 0xff);

QImage renderSvg(const QString& svg, int w, int h)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(svg));
        return {};
    }
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, w, h));
    p.end();
    return img;
}

// A one-pixel rim of warm light around every covered pixel.
QImage withRim(const QImage& src)
{
    QImage out = src;
    const QColor rim(0xff, 0xf0, 0xa0);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            if (qAlpha(src.pixel(x, y)) >= 128)
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < src.width() && ny < src.height()
                        && qAlpha(src.pixel(nx, ny)) >= 160)
                        near = true;
                }
            if (near)
                out.setPixel(x, y, rim.rgb());
        }
    return out;
}

QImage darker(const QImage& src)
{
    QImage out = src;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = src.pixel(x, y);
            out.setPixel(x, y, qRgba(qRed(c) * 4 / 5, qGreen(c) * 4 / 5, qBlue(c) * 4 / 5, qAlpha(c)));
        }
    return out;
}

// Opaque picture: covered pixels blended over the face, the rest exactly magenta.
QImage onMagenta(const QImage& src)
{
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = src.pixel(x, y);
            const int a = qAlpha(c);
            if (a < 110) {
                out.setPixel(x, y, kMagenta);
                continue;
            }
            auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a)) / 255; };
            QRgb v = qRgb(mix(qRed(c), kFace.red()), mix(qGreen(c), kFace.green()),
                          mix(qBlue(c), kFace.blue()));
            if (v == kMagenta)
                v = qRgb(0xfe, 0x00, 0xfe);
            out.setPixel(x, y, v);
        }
    return out;
}

int render(const QString& manifest, const QString& root)
{
    QFile f(manifest);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(manifest));
        return 1;
    }
    int failures = 0;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList part = line.split(' ', Qt::SkipEmptyParts);
        if (part.size() != 5) {
            std::fprintf(stderr, "bad line: %s\n", qPrintable(line));
            ++failures;
            continue;
        }
        const int w = part[2].toInt(), h = part[3].toInt();
        const QString mode = part[4];
        QImage img = renderSvg(root + '/' + part[0], w, h);
        if (img.isNull()) {
            ++failures;
            continue;
        }
        if (mode == "magenta")
            img = onMagenta(img);
        else if (mode == "magenta-hover")
            img = onMagenta(withRim(img));
        else if (mode == "magenta-down")
            img = onMagenta(darker(img));
        else if (mode != "alpha") {
            std::fprintf(stderr, "bad mode: %s\n", qPrintable(mode));
            ++failures;
            continue;
        }
        const QString target = root + '/' + part[1];
        QDir().mkpath(QFileInfo(target).path());
        if (!img.save(target, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(part[1]));
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

int preview(const QString& out, int scale, const QStringList& files)
{
    QList<QImage> imgs;
    int cellW = 0, cellH = 0;
    for (const QString& name : files) {
        QImage img(name);
        if (img.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
            return 1;
        }
        imgs << img;
        cellW = std::max(cellW, img.width() * (scale + 2) + 12);
        cellH = std::max(cellH, img.height() * scale + 8);
    }
    const int perRow = std::max(1, 1400 / std::max(1, cellW));
    const int rows = (int(imgs.size()) + perRow - 1) / perRow;
    QImage sheet(perRow * cellW, rows * cellH * 2, QImage::Format_RGB32);
    sheet.fill(QColor(0x90, 0x90, 0x90));
    QPainter p(&sheet);
    for (int i = 0; i < imgs.size(); ++i) {
        const QImage& img = imgs[i];
        for (int band = 0; band < 2; ++band) {
            const QColor bg = band ? QColor(Qt::white) : QColor(254, 248, 224);
            const int x0 = (i % perRow) * cellW + 4, y0 = ((i / perRow) * 2 + band) * cellH + 4;
            p.fillRect(x0, y0, img.width() * (scale + 2) + 4, cellH - 8, bg);
            p.drawImage(x0, y0, img);
            p.drawImage(QRect(x0 + img.width() + 4, y0, img.width() * scale, img.height() * scale), img);
        }
    }
    p.end();
    return sheet.save(out) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == "render")
        return render(args[2], args[3]);
    if (args.size() >= 5 && args[1] == "preview")
        return preview(args[2], args[3].toInt(), args.mid(4));
    std::fprintf(stderr, "usage: gen_pictures render <manifest> <root> | preview <out> <scale> <png>...\n");
    return 2;
}
