/*
 * Drives one gold button with simulated mouse input and checks what it paints, which events it
 * raises and what it stores in a property bag. The fixture shows a form that holds the button and
 * logs its events; tests set properties, move or press through the form's window, then read pixels
 * from a copy of the button's surface. Marker squares tell which picture was drawn and where, and
 * skin colours tell which row was used. Button state carries over between steps, so their order
 * matters.
 */
#include "kit/gold_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "platform/forms/form.h"
#include "platform/win/gdi.h"
#include "support/form_teardown.h"

namespace {

// A COLORREF keeps red in its lowest byte while QRgb keeps blue there, so 0x0000FF has to become
// qRgb(255, 0, 0). qRgb sets alpha to 255, which matches what QImage::pixel returns for an RGB32
// image.
QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

QRgb Sys(int index)
{
    return Rgb(GetSysColor(index));
}

const QRgb kMagenta = qRgb(255, 0, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kYellow = qRgb(255, 255, 0);

// A 16 x 16 picture: magenta with a 4 x 4 marker square at (6, 6).
StdPicture MarkedPicture(QRgb marker)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(kMagenta);
    // PictureOrigin subtracts the same 6, so the marker's place and that offset have to change
    // together.
    for (int x = 6; x < 10; ++x)
        for (int y = 6; y < 10; ++y)
            image.setPixel(x, y, marker);
    return StdPicture(image);
}

// Where the picture holding this marker was drawn (its top-left corner), or
// (-1, -1) when the marker is nowhere.
QPoint PictureOrigin(const QImage& surface, QRgb marker)
{
    // Rows are scanned from the top and each from the left, so the first hit is the marker's
    // top-left pixel: a hit at (10, 10) puts the picture at (4, 4). The marker colour must not
    // occur earlier on the surface, for instance in a frame or caption.
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.pixel(x, y) == marker)
                return QPoint(x - 6, y - 6);
    return QPoint(-1, -1);
}

// One exactly equal pixel is enough. Blended pixels at the edges of smoothed text do not count, so
// a caption needs some fully covered pixel to be found.
bool Shows(const QImage& surface, QRgb colour)
{
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.pixel(x, y) == colour)
                return true;
    return false;
}

// A skin of five rows: row r has the border colour Border(r) and a face
// tile of Face(r).
QRgb Border(int row) { return qRgb(10 + row, 20, 30); }
QRgb Face(int row) { return qRgb(100 + row, 120, 140); }

StdPicture FiveRowSkin()
{
    // Five rows of 23 pixels make the height of 115. Row 3 covers y = 69 to 91, with its tile at x
    // = 3 to 21 and y = 71 to 89. The red channel carries the row, 13 for that border and 103 for
    // that face, so a single pixel identifies it.
    QImage skin(82, 115, QImage::Format_RGB32);
    QPainter p(&skin);
    for (int r = 0; r < 5; ++r) {
        p.fillRect(0, 23 * r, 82, 23, QColor(Border(r)));
        p.fillRect(3, 23 * r + 2, 19, 19, QColor(Face(r)));
    }
    return StdPicture(skin);
}

// Form that owns the button and turns its events into text in the order they arrive. Coordinates
// are dropped, so the log compares without them.
class frmButtonHost : public Form {
public:
    ctlGoldButton Gold1{*this, "Gold1"};
    std::vector<QString> log;

    frmButtonHost()
    {
        SetScaleMode(vbPixels);
        // The form's size is in twips, 15 to the pixel, which makes 240 x 120 pixels; the button
        // is placed in pixels because of the scale mode set just before.
        Move(0, 0, 240 * 15, 120 * 15);
        Gold1.Move(10, 10, 24, 23);
        Gold1.Click = [this]() { log.push_back("Click"); };
        Gold1.MouseDown = [this](int b, int, float, float) { log.push_back(QStringLiteral("MouseDown %1").arg(b)); };
        Gold1.MouseMove = [this](int, int, float, float) { log.push_back("MouseMove"); };
        Gold1.MouseUp = [this](int b, int, float, float) { log.push_back(QStringLiteral("MouseUp %1").arg(b)); };
        Gold1.MouseEnter = [this]() { log.push_back("MouseEnter"); };
        Gold1.MouseExit = [this]() { log.push_back("MouseExit"); };
    }
};

// Gives each test a shown form with the pointer off the button and an empty log. host is meant for
// use between SetUp and TearDown.
class GoldButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Forms::SetLastFormUnloadedHandler([]() {});
        host = &Forms::Get<frmButtonHost>();
        host->Show();
        settle();
        QTest::mouseMove(window(), QPoint(230, 110));  // away from the button, wherever the last test left it
        // Cleared last, since showing the form and moving the pointer may themselves log events.
        host->log.clear();
    }
    void TearDown() override
    {
        harness::EndFormsTest();
    }
    static void settle() { harness::Settle(); }

    ctlGoldButton& button() { return host->Gold1; }
    QWidget* widget() { return button().widget(); }
    // A deep copy, so an image taken in one state keeps its pixels when the button paints the next
    // one.
    QImage surface() { return button().surface().copy(); }

    // The title editor's pickers: plain, no frame up, raised inner frame
    // hovered, sunken outer pressed, magenta shown in the button face.
    void MakePicker()
    {
        // No skin picture is set, so bsSkin paints as plain here. The disabled picture is left
        // unset too, which makes a disabled picker show the red one.
        ctlGoldButton& b = button();
        b.SetCaption(QString());
        b.SetAlignment(1);
        b.SetForeColor(0xFFFFFF);
        b.SetHoverColor(0xFFFFFF);
        b.SetOnUp(0);
        b.SetOnDown(2);
        b.SetOnHover(4);
        b.SetStyle(bsSkin);
        b.SetMaskColor(0xFF00FF);
        b.SetUseMaskColor(true);
        b.SetPicture(MarkedPicture(kRed));
        b.SetPictureHover(MarkedPicture(kGreen));
        b.SetPictureDown(MarkedPicture(kBlue));
    }

    // Real input through the window, at points given in the button's pixels,
    // so that capture and the press's implicit grab decide who hears it.
    QWindow* window() { return host->widget()->windowHandle(); }
    QPoint at(int x, int y) { return widget()->mapTo(host->widget(), QPoint(x, y)); }
    void move(int x, int y) { QTest::mouseMove(window(), at(x, y)); }
    void press(int x, int y) { QTest::mousePress(window(), Qt::LeftButton, {}, at(x, y)); }
    void release(int x, int y) { QTest::mouseRelease(window(), Qt::LeftButton, {}, at(x, y)); }

    frmButtonHost* host = nullptr;
};

// ---- The four looks ----

TEST_F(GoldButtonTest, PickerLooksUpHoverDownAndDisabled)
{
    MakePicker();
    const QRgb face = Sys(COLOR_BTNFACE);
    const QRgb light = Sys(COLOR_BTNHIGHLIGHT);
    const QRgb shadow = Sys(COLOR_BTNSHADOW);

    struct Look {
        const char* name;
        QRgb marker;
        QPoint origin;
        QRgb topLeft, bottomRight;
    };
    std::vector<std::pair<Look, QImage>> looks;

    looks.push_back({{"up", kRed, {4, 4}, face, face}, surface()});
    move(12, 12);
    looks.push_back({{"hover", kGreen, {4, 4}, light, shadow}, surface()});
    press(12, 12);
    looks.push_back({{"down", kBlue, {5, 5}, shadow, light}, surface()});
    // The pointer is still over the button after the release, yet the up look is expected: a click
    // ends the hover until the next move.
    release(12, 12);
    looks.push_back({{"up after the click", kRed, {4, 4}, face, face}, surface()});
    move(60, 60);
    button().SetEnabled(false);
    looks.push_back({{"disabled", kRed, {4, 4}, face, face}, surface()});

    for (const auto& [look, image] : looks) {
        SCOPED_TRACE(look.name);
        ASSERT_EQ(image.size(), QSize(24, 23));
        EXPECT_EQ(PictureOrigin(image, look.marker), look.origin);
        EXPECT_EQ(image.pixel(0, 0), look.topLeft);
        EXPECT_EQ(image.pixel(23, 22), look.bottomRight);
        // the picture's own background shows the button face
        EXPECT_EQ(image.pixel(look.origin.x(), look.origin.y()), face);
        EXPECT_FALSE(Shows(image, kMagenta));
    }
}

TEST_F(GoldButtonTest, CaptionColourFollowsTheLook)
{
    ctlGoldButton& b = button();
    b.Move(10, 10, 90, 23);
    b.SetCaption(QStringLiteral("WMH"));
    b.SetFont(StdFont{QString(), 12, true, false, false, false, 700});
    b.SetForeColor(0x0000FF);    // red
    b.SetHoverColor(0x00FF00);   // green
    b.SetDownColor(0xFF0000);    // blue

    EXPECT_TRUE(Shows(surface(), kRed));
    move(40, 12);
    EXPECT_TRUE(Shows(surface(), kGreen));
    EXPECT_FALSE(Shows(surface(), kRed));
    press(40, 12);
    EXPECT_TRUE(Shows(surface(), kBlue));
    release(40, 12);
    EXPECT_TRUE(Shows(surface(), kRed));

    // Disabled: the caption once in the highlight colour, once in the shadow
    // colour over it, never in ForeColor.
    move(200, 100);
    b.SetEnabled(false);
    const QImage disabled = surface();
    EXPECT_TRUE(Shows(disabled, Sys(COLOR_BTNSHADOW)));
    EXPECT_TRUE(Shows(disabled, Sys(COLOR_BTNHIGHLIGHT)));
    EXPECT_FALSE(Shows(disabled, kRed));

    // In skin style the two colours are the button's own.
    b.SetSkinPicture(FiveRowSkin());
    b.SetStyle(bsSkin);
    b.SetSkinHighlight(0x00FFFF);      // yellow
    b.SetSkinDisabledText(0x00FF00);   // green
    EXPECT_TRUE(Shows(surface(), kYellow));
    EXPECT_TRUE(Shows(surface(), kGreen));
}

// ---- Where the picture goes ----

struct Placement {
    int alignment;
    int width, height;
    QPoint origin;
};

class GoldButtonPlacement : public GoldButtonTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(GoldButtonPlacement, PictureSitsByAlignmentAndHeight)
{
    const Placement p = GetParam();
    ctlGoldButton& b = button();
    b.SetCaption(QString());
    b.SetPicture(MarkedPicture(kRed));
    b.SetAlignment(p.alignment);
    b.Move(10, 10, p.width, p.height);
    settle();
    // Height 24 gives 4.5 and height 22 gives 3.5, and both round to the even 4. Across, 24 is not
    // above 16 + 10, so x is 4 for alignments 0, 1 and 2. At width 100, alignment 1 leaves 6
    // pixels on the right (100 - 16 - 6 = 78), while alignment 2 gives 40.
    EXPECT_EQ(PictureOrigin(surface(), kRed), p.origin);
}

// An empty caption measures 0 wide: the picture goes to x = 4 unless the
// button is wider than picture + 10; centring rounds half to even, and so
// does (H - 16) / 2 + 0.5 for the height.
INSTANTIATE_TEST_SUITE_P(Placements, GoldButtonPlacement,
                         ::testing::Values(Placement{0, 24, 23, {4, 4}}, Placement{1, 24, 23, {4, 4}},
                                           Placement{2, 24, 23, {4, 4}}, Placement{1, 100, 23, {78, 4}},
                                           Placement{2, 100, 23, {40, 4}}, Placement{2, 99, 23, {40, 4}},
                                           Placement{7, 100, 23, {0, 4}}, Placement{1, 24, 24, {4, 4}},
                                           Placement{1, 24, 22, {4, 4}}, Placement{1, 24, 29, {4, 7}}));

// ---- Skin style ----

TEST_F(GoldButtonTest, StyleOneWithoutSkinPaintsAsPlain)
{
    ctlGoldButton& b = button();
    b.Move(10, 10, 80, 23);
    b.SetCaption(QStringLiteral("Go"));
    b.SetPicture(MarkedPicture(kRed));
    b.SetStyle(bsPlain);
    const QImage plain = surface();
    b.SetStyle(bsSkin);
    EXPECT_EQ(surface(), plain);
}

TEST_F(GoldButtonTest, SkinRowsFollowTheEdgeValues)
{
    ctlGoldButton& b = button();
    b.Move(10, 10, 40, 23);
    b.SetCaption(QString());
    b.SetSkinPicture(FiveRowSkin());
    b.SetStyle(bsSkin);
    b.SetOnUp(5);
    b.SetOnDown(4);

    // Up with OnUp 5: row 3, face and border.
    QImage up = surface();
    EXPECT_EQ(up.pixel(10, 10), Face(3));
    // In the skin the tile ends at x = 21, so the face colour at x = 30 shows that the tile is
    // extended to the right and not copied once.
    EXPECT_EQ(up.pixel(30, 12), Face(3));
    EXPECT_EQ(up.pixel(0, 0), Border(3));
    EXPECT_EQ(up.pixel(20, 0), Border(3));
    EXPECT_EQ(up.pixel(39, 22), Border(3));
    EXPECT_EQ(up.pixel(0, 12), Border(3));

    // Pressed with OnDown 4, which the down look does not take: neither face
    // nor border, only the button face.
    press(20, 12);
    const QImage down = surface();
    const QRgb face = Sys(COLOR_BTNFACE);
    EXPECT_EQ(down.pixel(10, 10), face);
    EXPECT_EQ(down.pixel(0, 0), face);
    EXPECT_EQ(down.pixel(39, 22), face);
    release(20, 12);

    b.SetOnDown(10);
    press(20, 12);
    EXPECT_EQ(surface().pixel(10, 10), Face(4));
    EXPECT_EQ(surface().pixel(0, 0), Border(4));
    release(20, 12);
}

// ---- Mask replacement ----

TEST_F(GoldButtonTest, MaskColourBecomesThePictureBackColourInEveryStatePicture)
{
    MakePicker();
    ctlGoldButton& b = button();
    b.SetPictureDisabled(MarkedPicture(kYellow));
    // Set after the pictures, so the new colour has to reach pictures already assigned. The pixel
    // read is the picture's magenta corner, at (4, 4) in the unpressed looks and (5, 5) when
    // pressed.
    b.SetPictureBackColor(0x00FF00);  // green

    EXPECT_EQ(surface().pixel(4, 4), kGreen);
    move(12, 12);
    EXPECT_EQ(surface().pixel(4, 4), kGreen);
    press(12, 12);
    EXPECT_EQ(surface().pixel(5, 5), kGreen);
    release(12, 12);
    move(100, 100);
    b.SetEnabled(false);
    EXPECT_EQ(PictureOrigin(surface(), kYellow), QPoint(4, 4));
    EXPECT_EQ(surface().pixel(4, 4), kGreen);

    // Switched off, the pictures show as they are.
    b.SetUseMaskColor(false);
    // Magenta comes back, so the replacement must not have overwritten the pictures the button was
    // given.
    EXPECT_EQ(surface().pixel(4, 4), kMagenta);
}

TEST_F(GoldButtonTest, SystemColourAsMaskMatchesNoPixel)
{
    ctlGoldButton& b = button();
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Sys(COLOR_BTNFACE));
    image.setPixel(0, 0, kMagenta);
    b.SetUseMaskColor(true);
    b.SetPictureBackColor(0x0000FF);  // red
    b.SetMaskColor(0x8000000F);       // the button face as a system colour
    b.SetPicture(StdPicture(image));
    const QImage s = surface();
    // If the mask were resolved to its RGB value, the fill would match it and come out red. The
    // magenta pixel proves the picture was painted at all; without it the first check would pass
    // on an empty button.
    EXPECT_FALSE(Shows(s, kRed));
    EXPECT_TRUE(Shows(s, kMagenta));
}

// ---- The mouse ----

TEST_F(GoldButtonTest, ClickRaisesDownMoveClickUpInOrder)
{
    MakePicker();
    move(12, 12);
    press(12, 12);
    move(13, 13);
    release(13, 13);
    // The whole log is compared, so an additional or reordered event fails too. Click has to come
    // before MouseUp.
    EXPECT_EQ(host->log, (std::vector<QString>{"MouseEnter", "MouseMove", "MouseDown 1", "MouseMove", "Click",
                                                "MouseUp 1"}));
}

TEST_F(GoldButtonTest, ReleaseDecidesTheClick)
{
    MakePicker();
    struct Case {
        const char* name;
        std::vector<QPoint> movesWhilePressed;
        QPoint releaseAt;
        bool click;
    };
    // A click needs the release strictly inside: x = 0 already counts as off, although it is the
    // first pixel column, and x = 24 and y = 23 lie just past the last pixels, 23 and 22. The
    // place of the release matters, not the path to it.
    const Case cases[] = {
        {"released inside", {}, {12, 12}, true},
        {"dragged off and released", {{40, 12}}, {40, 12}, false},
        {"dragged off and back", {{40, 12}, {12, 12}}, {12, 12}, true},
        {"released on the left edge", {{0, 12}}, {0, 12}, false},
        {"released on the right edge", {{24, 12}}, {24, 12}, false},
        {"released on the bottom edge", {{12, 23}}, {12, 23}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->log.clear();
        move(12, 12);
        press(12, 12);
        for (QPoint p : c.movesWhilePressed)
            move(p.x(), p.y());
        release(c.releaseAt.x(), c.releaseAt.y());
        const bool clicked = std::count(host->log.begin(), host->log.end(), QStringLiteral("Click")) == 1;
        EXPECT_EQ(clicked, c.click);
        ASSERT_FALSE(host->log.empty());
        EXPECT_EQ(host->log.back(), QStringLiteral("MouseUp 1"));
        move(200, 100);
    }
}

TEST_F(GoldButtonTest, DraggedOffThePressedButtonShowsTheHoverLook)
{
    MakePicker();
    move(12, 12);
    press(12, 12);
    EXPECT_EQ(PictureOrigin(surface(), kBlue), QPoint(5, 5));
    // Still pressed but outside, the button shows the hover picture at its unpressed place, not
    // the up picture.
    move(40, 12);
    EXPECT_EQ(PictureOrigin(surface(), kGreen), QPoint(4, 4));
    move(12, 12);
    EXPECT_EQ(PictureOrigin(surface(), kBlue), QPoint(5, 5));
    release(12, 12);
}

TEST_F(GoldButtonTest, HoverEndsOnlyBeyondTheEdgeAndStartsAgainAfterAClick)
{
    MakePicker();
    move(12, 12);
    // The far edge still counts for the hover, though a release there is no click; MouseExit comes
    // once x passes 24.
    move(24, 23);  // exactly on the far edge
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), QStringLiteral("MouseExit")), 0);
    move(25, 12);
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), QStringLiteral("MouseExit")), 1);
    EXPECT_EQ(PictureOrigin(surface(), kRed), QPoint(4, 4));

    move(12, 12);
    press(12, 12);
    release(12, 12);
    // The click put the button back to its up look, so the next move inside must log MouseEnter
    // again.
    host->log.clear();
    move(13, 12);
    EXPECT_EQ(host->log, (std::vector<QString>{"MouseEnter", "MouseMove"}));
    EXPECT_EQ(PictureOrigin(surface(), kGreen), QPoint(4, 4));
}

TEST_F(GoldButtonTest, DisabledButtonIgnoresTheMouse)
{
    MakePicker();
    button().SetEnabled(false);
    move(12, 12);
    press(12, 12);
    release(12, 12);
    EXPECT_TRUE(host->log.empty());
}

TEST_F(GoldButtonTest, DesignModeOutlinesAFramelessButton)
{
    MakePicker();
    // Resizing repaints without a property change (which the designer would save).
    button().setUserMode(false);
    button().Move(10, 10, 30, 23);
    settle();
    const QImage s = surface();
    // OnUp is 0, so without the outline these pixels would show the button face, as the corner
    // does again once user mode is back.
    const QRgb shadow = Sys(COLOR_BTNSHADOW);
    EXPECT_EQ(s.pixel(0, 0), shadow);
    EXPECT_EQ(s.pixel(29, 22), shadow);
    EXPECT_EQ(s.pixel(15, 0), shadow);
    EXPECT_EQ(s.pixel(0, 12), shadow);
    button().setUserMode(true);
    button().Move(10, 10, 24, 23);
    settle();
    EXPECT_EQ(surface().pixel(0, 0), Sys(COLOR_BTNFACE));
}

// ---- The property bag ----

TEST_F(GoldButtonTest, NewInstanceStoresOnlyWhatDiffersFromTheStoredDefaults)
{
    PropertyBag bag;
    // Gives a new button's values, which differ in places from the defaults used for storing; a
    // key is written only where the two differ.
    button().InitProperties();
    button().WriteProperties(bag);
    // Alignment 2 and OnHover 5 differ from the stored defaults 0 and 4.
    EXPECT_EQ(bag.ReadProperty("Alignment").toInt(), 2);
    EXPECT_EQ(bag.ReadProperty("OnHover").toInt(), 5);
    // The bag hands colours back as signed ints, so 0x80000010 arrives negative; the cast restores
    // its bits for the comparison.
    EXPECT_EQ(uint32_t(bag.ReadProperty("SkinDisabledText").toInt()), 0x80000010u);
    // The system button-text colour is not its present RGB value, so it is kept.
    EXPECT_EQ(uint32_t(bag.ReadProperty("ForeColor").toInt()), 0x80000012u);
    for (const char* absent : {"Caption", "Enabled", "HoverColor", "DownColor", "PictureBackColor", "Font", "OnUp",
                               "OnDown", "Style", "SkinPicture", "Picture", "PictureDisabled", "PictureHover",
                               "PictureDown", "MaskColor", "UseMaskColor"})
        EXPECT_FALSE(bag.Contains(QString::fromLatin1(absent))) << absent;
}

TEST_F(GoldButtonTest, AbsentKeysReadAsTheirStoredDefaults)
{
    ctlGoldButton& b = button();
    b.SetAlignment(0);
    PropertyBag bag;
    b.WriteProperties(bag);
    EXPECT_FALSE(bag.Contains("Alignment"));

    PropertyBag sparse;
    // The third argument is the default, and a value equal to it is left out. The different
    // default given for ForeColor makes sure its zero is really stored.
    sparse.WriteProperty("HoverColor", int(0x00FF00), int(0xFF0000));
    sparse.WriteProperty("ForeColor", int(0), int(0x123456));  // black, written as the designer would
    b.ReadProperties(sparse);
    EXPECT_EQ(b.Alignment(), 0);
    EXPECT_EQ(b.Caption(), QStringLiteral("Gold1"));
    EXPECT_EQ(b.HoverColor(), 0x00FF00u);
    EXPECT_EQ(b.DownColor(), 0x00FF00u);  // follows the HoverColor just read
    EXPECT_EQ(b.ForeColor(), 0u);
    // Stored defaults, not a new instance's values: OnHover reads as 4 where InitProperties gives
    // 5.
    EXPECT_EQ(b.OnHover(), 4);
    EXPECT_EQ(b.OnUp(), 4);
    EXPECT_EQ(b.OnDown(), 10);
    EXPECT_EQ(b.SkinDisabledText(), 0u);
    EXPECT_EQ(b.PictureBackColor(), 0x8000000Fu);
    EXPECT_TRUE(b.Enabled());
    EXPECT_TRUE(b.Picture().IsEmpty());
}

TEST_F(GoldButtonTest, SettingsSurviveTheBag)
{
    ctlGoldButton& b = button();
    MakePicker();
    b.SetCaption(QStringLiteral("&Pick"));
    b.SetDownColor(0x00FFFF);
    b.SetPictureBackColor(0x808080);
    b.SetSkinPicture(FiveRowSkin());
    b.SetEnabled(false);
    PropertyBag bag;
    b.WriteProperties(bag);

    // Resets the button so that the values below have to come from the bag; the caption check
    // proves the reset took place.
    b.InitProperties();
    ASSERT_EQ(b.Caption(), QStringLiteral("Gold1"));
    EXPECT_EQ(surface().size(), QSize(72, 25));  // a new instance's 1075 x 375 twips
    // The reset also resized the button (1075 / 15 = 71.7, so 72 pixels). The pixel check at the
    // end relies on 24 x 23, where the picture starts at (4, 4).
    b.Move(10, 10, 24, 23);
    b.ReadProperties(bag);
    EXPECT_EQ(b.Caption(), QStringLiteral("&Pick"));
    EXPECT_EQ(b.Alignment(), 1);
    EXPECT_EQ(b.ForeColor(), 0xFFFFFFu);
    EXPECT_EQ(b.HoverColor(), 0xFFFFFFu);
    EXPECT_EQ(b.DownColor(), 0x00FFFFu);
    EXPECT_EQ(b.PictureBackColor(), 0x808080u);
    EXPECT_EQ(b.OnUp(), 0);
    EXPECT_EQ(b.OnDown(), 2);
    EXPECT_EQ(b.Style(), bsSkin);
    EXPECT_EQ(b.MaskColor(), 0xFF00FFu);
    EXPECT_TRUE(b.UseMaskColor());
    EXPECT_FALSE(b.Enabled());
    EXPECT_EQ(b.Picture().image(), MarkedPicture(kRed).image());
    EXPECT_FALSE(b.SkinPicture().IsEmpty());
    // the pictures read back show their mask in the new back colour
    EXPECT_EQ(surface().pixel(4, 4), qRgb(128, 128, 128));
}

} // namespace
