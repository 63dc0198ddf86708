/*
 * Keeps an ordered vector that owns the pictures, with a hash from key to picture beside it for
 * lookups. Adding, removing and clearing change both, and the 1-based index stored in each picture
 * is rewritten whenever positions shift. The call operators raise an error on a miss, while Find
 * and PictureOf return null.
 */
#include "platform/controls/image_list.h"

#include "platform/controls/control_errors.h"
#include "platform/win/gdi_objects.h"

namespace {
const QString kSource = QStringLiteral("ImageList");
}

HICON ListImage::hIcon() const
{
    // Without a picture the handle stays 0. Add sets the picture once, so the kept icon cannot go
    // out of date.
    if (!icon_ && !picture_.isNull())
        icon_ = CreateIconFromImage(picture_);
    return icon_;
}

ListImage::~ListImage()
{
    if (icon_)
        DestroyIcon(icon_);
}

ListImage& ListImages::Add(int index, const QString& key, const QImage& picture)
{
    const int count = Count();
    if (index == 0)
        index = count + 1;
    if (index < 1 || index > count + 1)
        ctlerr::Fail(ctlerr::IndexOutOfBounds, kSource);
    // The checks come before any change, so a failing Add leaves the list as it was.
    ctlerr::CheckKey(key, kSource);
    if (!key.isEmpty() && byKey_.contains(key))
        ctlerr::Fail(ctlerr::KeyNotUnique, kSource);
    auto image = std::make_unique<ListImage>();
    image->key_ = key;
    QImage pic = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!pic.isNull() && pic.size() != QSize(owner_.width_, owner_.height_))
        pic = pic.scaled(owner_.width_, owner_.height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image->picture_ = pic;
    ListImage& ref = *image;
    items_.insert(items_.begin() + (index - 1), std::move(image));
    if (!key.isEmpty())
        byKey_.insert(key, &ref);
    renumber();
    return ref;
}

ListImage& ListImages::operator()(int index) const
{
    if (index < 1 || index > Count())
        ctlerr::Fail(ctlerr::IndexOutOfBounds, kSource);
    return *items_[size_t(index - 1)];
}

ListImage& ListImages::operator()(const QString& key) const
{
    ListImage* image = Find(key);
    if (!image)
        ctlerr::Fail(ctlerr::ElementNotFound, kSource);
    return *image;
}

ListImage* ListImages::Find(const QString& key) const
{
    return byKey_.value(key, nullptr);
}

void ListImages::Remove(int index)
{
    ListImage& image = (*this)(index);
    // The key leaves the hash first, because erasing destroys the image that this reference names.
    // An image without a key was never in the hash.
    byKey_.remove(image.Key());
    items_.erase(items_.begin() + (index - 1));
    renumber();
}

void ListImages::Remove(const QString& key)
{
    Remove((*this)(key).Index());
}

void ListImages::Clear()
{
    byKey_.clear();
    items_.clear();
}

void ListImages::renumber()
{
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i]->index_ = int(i + 1);
}

ImageList::ImageList(const QString& name, int imageWidth, int imageHeight)
    : name_(name), width_(imageWidth), height_(imageHeight), images_(*this)
{
}

void ImageList::SetImageWidth(int width)
{
    // Pictures already held were scaled to the old size, so only writing the same value is
    // accepted then.
    if (images_.Count() > 0 && width != width_)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    width_ = width;
}

void ImageList::SetImageHeight(int height)
{
    if (images_.Count() > 0 && height != height_)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    height_ = height;
}

QImage ImageList::PictureOf(int index) const
{
    if (index < 1 || index > images_.Count())
        return {};
    return images_(index).Picture();
}

QImage ImageList::PictureOf(const QString& key) const
{
    const ListImage* image = images_.Find(key);
    return image ? image->Picture() : QImage();
}
