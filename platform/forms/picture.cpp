/*
 * Turns files, bytes and Qt resources into pictures, each a QImage with a GDI bitmap made on
 * demand. The picture loaders get all the bytes, pass them through decode and raise an error when
 * no image comes out; resources are first located by findResource. Each StdPicture deletes its own
 * bitmap, so copies take over the image but not the handle.
 */
#include "platform/forms/picture.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

#include "platform/runtime/error.h"
#include "platform/win/gdi_objects.h"

StdPicture::StdPicture(const QImage& image) : image_(image) {}

StdPicture::~StdPicture()
{
    if (handle_)
        DeleteObject(handle_);
}

// handle_ stays 0 here: with a shared handle, both destructors would delete the same bitmap.
StdPicture::StdPicture(const StdPicture& other) : image_(other.image_) {}

StdPicture& StdPicture::operator=(const StdPicture& other)
{
    if (this != &other) {
        // The old bitmap shows the previous image, so it goes; a handle fetched before the
        // assignment is no longer valid after it.
        if (handle_)
            DeleteObject(handle_);
        handle_ = 0;
        image_ = other.image_;
    }
    return *this;
}

HBITMAP StdPicture::Handle() const
{
    // Made at the first call and kept, so later calls give the same handle.
    if (!handle_ && !image_.isNull())
        handle_ = CreateBitmapFromImage(image_);
    return handle_;
}

long StdPicture::Width() const
{
    return PixelsToHimetric(image_.width());
}

long StdPicture::Height() const
{
    return PixelsToHimetric(image_.height());
}

long PixelsToHimetric(int pixels)
{
    // 96 pixels give 2540 and 1 pixel gives 26 (26.46 rounded). The rounding is off by at most
    // half a unit, about 0.02 pixel, so HimetricToPixels gets the same pixel count back.
    return long(std::lround(pixels * 2540.0 / 96.0));
}

int HimetricToPixels(long himetric)
{
    return int(std::nearbyint(himetric * 96.0 / 2540.0));
}

namespace {

QImage decode(QByteArray data)
{
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (!image.isNull() || !data.startsWith("GIF"))
        return image;
    // a GIF cut off inside an extension before the trailer: end it there
    const int cut = int(data.lastIndexOf(QByteArray("\x00\x21", 2)));
    // cut is the zero byte that closes a block, with the extension's 0x21 right after it. Found at
    // 500, bytes 0 to 500 stay and the trailer ';' becomes byte 501. The second reader needs a new
    // buffer over the changed bytes.
    if (cut > 0) {
        data.truncate(cut + 1);
        data.append(';');
        QBuffer again(&data);
        QImageReader retry(&again);
        image = retry.read();
    }
    return image;
}

[[noreturn]] void resourceNotFound()
{
    Raise(326, {}, QStringLiteral("Resource with identifier not found"));
}

// The first resource file whose name without extension is id, under folder
// (every folder when empty).
QString findResource(const QString& folder, const QString& id)
{
    const QString root = folder.isEmpty() ? QStringLiteral(":/") : QStringLiteral(":/") + folder;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext()) {
        const QString path = it.next();
        // completeBaseName drops just the last extension, so "a.b.png" answers to the id "a.b".
        if (QFileInfo(path).completeBaseName().compare(id, Qt::CaseInsensitive) == 0)
            found << path;
    }
    // Sorting makes the choice independent of the directory order: 100.bmp comes before 100.png.
    // With no match value(0) is an empty string, which the callers report as not found.
    found.sort();
    return found.value(0);
}

} // namespace

StdPicture LoadPicture(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.exists())
        Raise(rterr::FileNotFound);
    if (!file.open(QIODevice::ReadOnly))
        Raise(rterr::PermissionDenied);
    const QImage image = decode(file.readAll());
    if (image.isNull())
        Raise(481, {}, QStringLiteral("Invalid picture"));
    return StdPicture(image);
}

StdPicture LoadPictureData(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    const QImage image = decode(data);
    if (image.isNull())
        Raise(481, {}, QStringLiteral("Invalid picture"));
    return StdPicture(image);
}

QByteArray LoadResData(const QString& id, const QString& type)
{
    const QString path = findResource(type.toLower(), id);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        resourceNotFound();
    return file.readAll();
}

QByteArray LoadResData(int id, const QString& type)
{
    return LoadResData(QString::number(id), type);
}

StdPicture LoadResPicture(const QString& idOrKey, int type)
{
    (void)type;  // pictures of every kind live in the same tree
    const int slash = int(idOrKey.lastIndexOf(QLatin1Char('/')));
    // Split at the last slash: "a/b/c" looks for c under the folder a/b.
    const QString folder = slash > 0 ? idOrKey.left(slash) : QString();
    const QString path = findResource(folder, slash > 0 ? idOrKey.mid(slash + 1) : idOrKey);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        resourceNotFound();
    const QImage image = decode(file.readAll());
    if (image.isNull())
        Raise(481, {}, QStringLiteral("Invalid picture"));
    return StdPicture(image);
}

StdPicture LoadResPicture(int id, int type)
{
    return LoadResPicture(QString::number(id), type);
}
