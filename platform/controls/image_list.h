#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

#include "platform/win/gdi_types.h"

// An image list: ordered pictures of one size, each with a Key and a Tag.
// Indexes are 1-based; keys are unique, not numbers, and compared as written.

class ListImage {
public:
    int Index() const { return index_; }
    const QString& Key() const { return key_; }
    const QString& Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }
    // The picture at the list's image size.
    const QImage& Picture() const { return picture_; }
    // An icon handle over the picture, for DrawState/DrawIcon; made on first
    // use and kept as long as the image.
    HICON hIcon() const;

    ~ListImage();

private:
    friend class ListImages;
    int index_ = 0;
    QString key_;
    QString tag_;
    QImage picture_;
    mutable HICON icon_ = 0;
};

class ImageList;

class ListImages {
public:
    // Adds a picture at a 1-based index (0 or Count + 1: at the end); it is
    // scaled to the list's size when it differs. Errors: 35600 for an index
    // outside 1..Count + 1, 35602 for a key in use, 35603 for a numeric key.
    ListImage& Add(int index = 0, const QString& key = {}, const QImage& picture = {});
    int Count() const { return int(items_.size()); }
    // 35600 for an index outside 1..Count, 35601 for an unknown key.
    ListImage& operator()(int index) const;
    ListImage& operator()(const QString& key) const;
    ListImage* Find(const QString& key) const;
    void Remove(int index);
    void Remove(const QString& key);
    void Clear();

private:
    friend class ImageList;
    explicit ListImages(ImageList& owner) : owner_(owner) {}
    void renumber();
    ImageList& owner_;
    std::vector<std::unique_ptr<ListImage>> items_;
    QHash<QString, ListImage*> byKey_;
};

class ImageList {
public:
    explicit ImageList(const QString& name = {}, int imageWidth = 16, int imageHeight = 16);
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    const QString& Name() const { return name_; }
    // The images in order (the program's ListImages).
    ListImages& Images() { return images_; }
    const ListImages& Images() const { return images_; }

    // The size of every picture; it can change only while the list is empty.
    int ImageWidth() const { return width_; }
    int ImageHeight() const { return height_; }
    void SetImageWidth(int width);
    void SetImageHeight(int height);

    // An OLE colour (0x00bbggrr or a system colour).
    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t color) { backColor_ = color; }
    uint32_t MaskColor() const { return maskColor_; }
    void SetMaskColor(uint32_t color) { maskColor_ = color; }
    bool UseMaskColor() const { return useMaskColor_; }
    void SetUseMaskColor(bool use) { useMaskColor_ = use; }

    // The picture by 1-based index or key; a null image when there is none.
    QImage PictureOf(int index) const;
    QImage PictureOf(const QString& key) const;

private:
    friend class ListImages;
    QString name_;
    int width_;
    int height_;
    uint32_t backColor_ = 0x80000005;   // the window colour
    uint32_t maskColor_ = 0x00C0C0C0;
    bool useMaskColor_ = true;
    ListImages images_;
};
