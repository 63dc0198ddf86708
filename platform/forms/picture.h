#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/win/gdi_types.h"

// A picture: a bitmap with a handle that SelectObject can put into a memory
// device context (Handle() is 0 for an empty picture). Width and Height are
// in HIMETRIC (2540 to the inch at 96 pixels to the inch), as pictures report.
class StdPicture {
public:
    StdPicture() = default;
    explicit StdPicture(const QImage& image);
    ~StdPicture();
    StdPicture(const StdPicture& other);
    StdPicture& operator=(const StdPicture& other);

    bool IsEmpty() const { return image_.isNull(); }
    HBITMAP Handle() const;
    long Width() const;
    long Height() const;
    const QImage& image() const { return image_; }

private:
    QImage image_;
    mutable HBITMAP handle_ = 0;
};

// HIMETRIC and pixels.
long PixelsToHimetric(int pixels);
int HimetricToPixels(long himetric);

// Reads a picture file (GIF, BMP, PNG, JPEG, ICO); the first image of an
// animated GIF, also when the stream ends in a cut-off extension before its
// trailer. An empty path gives an empty picture; a missing file raises 53, a
// file that is no picture 481.
StdPicture LoadPicture(const QString& path);
// The same for a picture's bytes in memory: empty bytes give an empty
// picture, bytes that are no picture raise 481.
StdPicture LoadPictureData(const QByteArray& data);

// Resource types.
constexpr int vbResBitmap = 0;
constexpr int vbResIcon = 1;
constexpr int vbResCursor = 2;

// The program's resources (compiled in through the Qt resource system, under
// ":/<type>/<id>.<ext>"): LoadResData(100, "CUSTOM") is ":/custom/100.*".
// An id that names no resource raises 326 ("Resource with identifier not found").
QByteArray LoadResData(const QString& id, const QString& type);
QByteArray LoadResData(int id, const QString& type);
// A picture resource by id or key, looked for under every folder (or the
// folder of that name for a key like "app/splash").
StdPicture LoadResPicture(const QString& idOrKey, int type = vbResBitmap);
StdPicture LoadResPicture(int id, int type = vbResBitmap);
