/*
 * Flattens the resource index into one list of paths with the pixel size expected of each, then
 * decodes the pictures through Qt and compares. The sizes come mostly from the constants of the
 * index itself, so a picture replaced by one of another size fails here. Pixel-level checks on the
 * picker pictures and a frame count for the animation follow.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <vector>

#include "resources/resource_index.h"

namespace {

struct Expected {
    const char* path;
    QSize size;
};

std::vector<Expected> everyPicture()
{
    std::vector<Expected> all;
    for (const auto& image : res::kImagelist16)
        all.push_back({image.path, {res::kImagelist16Size, res::kImagelist16Size}});
    for (const auto& image : res::kImagelistPlatformIcons16)
        all.push_back({image.path, {16, 16}});
    for (const auto& image : res::kImagelistToolbarIcons24)
        all.push_back({image.path, {res::kToolbarIconSize, res::kToolbarIconSize}});
    // One button gives three entries, one for each of its states, all held to the same size.
    for (const auto& button : res::kPickerButtons)
        for (const char* path : {button.pictures.normal, button.pictures.hover, button.pictures.down})
            all.push_back({path, {res::kPickerPictureSize, res::kPickerPictureSize}});
    for (const auto& button : res::kLookupButtons)
        all.push_back({button.path, {res::kLookupButtonSize, res::kLookupButtonSize}});
    // Icons carry their own size, so here the expected value differs from entry to entry.
    for (const auto& icon : res::kProgramIcon)
        all.push_back({icon.path, {icon.size, icon.size}});
    // The skin is one picture with its rows stacked, hence the height of one row times the number
    // of rows.
    all.push_back({res::kButtonSkin, {res::kSkinWidth, res::kSkinRowHeight * res::kSkinRows}});
    all.push_back({res::kSplashPicture, {res::kSplashWidth, res::kSplashHeight}});
    all.push_back({res::kRawResources[0].path, {res::kDownloadAnimationWidth, res::kDownloadAnimationHeight}});
    return all;
}

}  // namespace

// Every picture the program names is compiled in and decodes at the size it is used at;
// the picker pictures carry the exact mask colour, and the animation all its frames.
TEST(Resources, EveryPictureLoadsAtItsSize)
{
    ASSERT_EQ(std::size(res::kImagelist16), 20u);
    for (const Expected& e : everyPicture()) {
        const QImage image(QString::fromLatin1(e.path));
        // A null image stops the test at once, naming the path; a wrong size is merely recorded
        // and the loop goes on.
        ASSERT_FALSE(image.isNull()) << e.path;
        EXPECT_EQ(image.size(), e.size) << e.path;
    }

    for (const auto& button : res::kPickerButtons) {
        const QImage picture(QString::fromLatin1(button.pictures.normal));
        EXPECT_FALSE(picture.hasAlphaChannel()) << button.pictures.normal;
        // pixel() returns the colour with alpha in the top byte, 0xFF for an opaque picture, so
        // the mask drops it before the comparison.
        EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFFu, res::kPickerMaskColor) << button.pictures.normal;
    }

    QImageReader animation(QString::fromLatin1(res::kRawResources[0].path));
    EXPECT_EQ(QByteArray(animation.format()), QByteArray("gif"));
    EXPECT_EQ(animation.imageCount(), res::kDownloadAnimationFrames);
}
