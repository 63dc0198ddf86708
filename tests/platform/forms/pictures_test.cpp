/*
 * Follows pictures from file to pixel: loading and refusing image files, converting sizes, drawing
 * on a picture box, and drawing on a user control that also keeps properties. The drawing tests
 * write through one route, such as PSet or a device context, and read through another to show that
 * both use one surface. Colours there are 0x00bbggrr on the control side and Qt's own order in
 * images. The property tests create one form after another, with stored values passing between
 * them, in a configuration folder made for each test.
 */
#include "forms_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTest>

#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/user_control.h"
#include "platform/runtime/error.h"
#include "platform/win/gdi_dc.h"
#include "platform/win/gdi_objects.h"
#include "support/temp_folder.h"

namespace {

// A 2 x 1 GIF of two colours.
QByteArray twoPixelGif()
{
    return QByteArray::fromHex("474946383961020001008000" "00ff0000" "0000ff"
                               "2c000000000200010000" "0202" "0c0a" "00" "3b");
}

// Turns a thrown RtError into its number so that a table can hold the expected result. 0 means
// that nothing was thrown; exceptions of other types pass through.
int errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const RtError& e) {
        return e.number();
    }
    return 0;
}

TEST(Pictures, LoadPictureDecodesFilesAndRefusesBadOnes)
{
    TempFolder dir;
    const QByteArray gif = twoPixelGif();
    ASSERT_FALSE(QImage::fromData(gif).isNull()) << "the fixture is a valid GIF";
    // Starts from the same bytes as whole.gif, so the two decoded images can be compared pixel by
    // pixel further down.
    QByteArray cut = gif;
    cut.chop(2);
    cut.append(QByteArray::fromHex("0021f93b"));  // a cut-off extension before the trailer
    QImage png(3, 2, QImage::Format_RGB32);
    png.fill(Qt::green);
    png.save(dir.file("a.png"));
    png.save(dir.file("a.bmp"));
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("whole.gif", gif);
    write("cut.gif", cut);
    write("bad.gif", "GIF89a nonsense");
    write("text.bmp", "not a picture");

    struct Case {
        const char* name;
        int error;
        QSize size;
    };
    // A file that exists but cannot be decoded gives 481 and a missing one gives 53, so a caller
    // can tell the two apart.
    const Case cases[] = {{"whole.gif", 0, {2, 1}}, {"cut.gif", 0, {2, 1}}, {"a.png", 0, {3, 2}},
                          {"a.bmp", 0, {3, 2}}, {"bad.gif", 481, {}}, {"text.bmp", 481, {}},
                          {"missing.png", 53, {}}};
    for (const Case& c : cases) {
        StdPicture picture;
        EXPECT_EQ(errorOf([&]() { picture = LoadPicture(dir.file(c.name)); }), c.error) << c.name;
        // A refused file leaves nothing to measure, so size and handle are checked for successful
        // loads alone.
        if (!c.error) {
            EXPECT_EQ(picture.image().size(), c.size) << c.name;
            EXPECT_GE(picture.Handle(), 1) << "a handle a context can select";
        }
    }
    const QImage cutImage = LoadPicture(dir.file("cut.gif")).image();
    const QImage wholeImage = LoadPicture(dir.file("whole.gif")).image();
    // The two pixels must differ first; in an image of one colour the comparisons below would not
    // notice swapped or repeated pixels.
    EXPECT_NE(wholeImage.pixel(0, 0), wholeImage.pixel(1, 0));
    EXPECT_EQ(cutImage.pixel(0, 0), wholeImage.pixel(0, 0)) << "the cut stream gives the same pixels";
    EXPECT_EQ(cutImage.pixel(1, 0), wholeImage.pixel(1, 0));
    EXPECT_TRUE(LoadPicture("").IsEmpty());
    EXPECT_EQ(LoadPicture("").Handle(), 0);
    EXPECT_EQ(errorOf([]() { LoadResData(9999, "CUSTOM"); }), 326);
}

TEST(Pictures, HimetricSizes)
{
    // a 24 x 23 pixel control is 635 x 609 HIMETRIC
    EXPECT_EQ(PixelsToHimetric(24), 635);
    // At 2540 HIMETRIC and 96 pixels to the inch, 23 pixels are 608.54, which rounds to 609. The
    // way back gives 23.02 and rounds to 23, so the size survives the round trip.
    EXPECT_EQ(PixelsToHimetric(23), 609);
    EXPECT_EQ(HimetricToPixels(635), 24);
    EXPECT_EQ(HimetricToPixels(609), 23);
}

class frmPictures : public Form {
public:
    PictureBox picNormal{*this, "picNormal"};
};

using PictureBoxTest = FormsTest;

TEST_F(PictureBoxTest, HiddenBoxKeepsASurfaceOverItsPicture)
{
    frmPictures& f = Forms::Get<frmPictures>();  // loaded, never shown
    f.picNormal.SetVisible(false);
    f.picNormal.SetScaleMode(vbPixels);
    f.picNormal.SetAutoSize(true);
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    img.setPixel(1, 1, qRgb(10, 20, 30));
    f.picNormal.SetPicture(StdPicture(img));
    // AutoSize has made the box fit the 4 x 3 image, and the scale mode set above makes these
    // figures pixels.
    EXPECT_EQ(f.picNormal.ScaleWidth(), 4);
    EXPECT_EQ(f.picNormal.ScaleHeight(), 3);
    // Red 10, green 20 and blue 30 are 0A, 14 and 1E in hex, with red in the lowest byte. The
    // magenta fill reads the same in either order, so this pixel is the one that proves it.
    EXPECT_EQ(f.picNormal.Point(1, 1), 0x1E140A) << "colours read as 0x00bbggrr";
    EXPECT_EQ(f.picNormal.Point(0, 0), 0xFF00FF);
    // Columns run from 0 to 3, so 4 is the first one outside.
    EXPECT_EQ(f.picNormal.Point(4, 0), -1) << "outside the surface";

    f.picNormal.PSet(0, 0, 0x00FF00);
    EXPECT_EQ(f.picNormal.Point(0, 0), 0x00FF00);
    // drawing through the box's device context lands on the same surface
    SetPixel(f.picNormal.hDC(), 3, 2, 0x0000FF);
    EXPECT_EQ(f.picNormal.Point(3, 2), 0x0000FF);
    // A context obtained from the window handle must show the same surface, although the box was
    // never shown. It is handed back with ReleaseDC after use.
    const HDC windowDc = GetDC(f.picNormal.hWnd());
    EXPECT_EQ(GetPixel(windowDc, 3, 2), 0x0000FFu);
    ReleaseDC(f.picNormal.hWnd(), windowDc);

    f.picNormal.Cls();
    // Both the PSet pixel and the one drawn through the device context are gone, while the picture
    // underneath is unchanged.
    EXPECT_EQ(f.picNormal.Point(0, 0), 0xFF00FF) << "Cls goes back to the picture";
    EXPECT_EQ(f.picNormal.Point(3, 2), 0xFF00FF);
    EXPECT_EQ(f.picNormal.Image().image().pixel(1, 1), qRgb(10, 20, 30));
    f.picNormal.SetScaleMode(vbTwips);
    // 15 twips are one pixel, so this reads the pixel at 1, 1 again.
    EXPECT_EQ(f.picNormal.Point(15, 15), 0x1E140A) << "twips: 15 to a pixel";
}

// A small drawn control with two properties.
class ctlSwatch : public UserControl {
public:
    ctlSwatch(Container& c, const QString& name, int index = -1) : UserControl(c, name, index) {}
    QString caption;
    // Holds 0 until one of the two property handlers below gives it a value.
    long maskColor = 0;
    int inits = 0;
    std::vector<QString> mouse;

protected:
    // Runs when nothing is stored for the control; otherwise ReadProperties fills the fields. Both
    // have to use the same starting values.
    void UserControl_InitProperties() override
    {
        ++inits;
        caption = Ambient().DisplayName;
        maskColor = 0xFF00FF;
    }
    void UserControl_ReadProperties(PropertyBag& bag) override
    {
        caption = bag.ReadProperty("Caption", Ambient().DisplayName).toString();
        maskColor = bag.ReadProperty("MaskColor", 0xFF00FF).toInt();
    }
    // A value equal to its default is left out of the bag, so each default here must match the one
    // in ReadProperties. If they differed, a value left out would come back as something else.
    void UserControl_WriteProperties(PropertyBag& bag) override
    {
        bag.WriteProperty("Caption", caption, Ambient().DisplayName);
        bag.WriteProperty("MaskColor", qlonglong(maskColor), 0xFF00FF);
    }
    void UserControl_MouseDown(int b, int, float x, float y) override
    {
        mouse.push_back(QStringLiteral("down %1 %2 %3").arg(b).arg(x).arg(y));
    }
    void UserControl_MouseMove(int b, int, float x, float y) override
    {
        mouse.push_back(QStringLiteral("move %1 %2 %3").arg(b).arg(x).arg(y));
    }
};

class frmSwatches : public Form {
public:
    // The index 3 becomes part of the display name, which is why the tests expect "cmdPick(3)".
    ctlSwatch cmdPick{*this, "cmdPick", 3};
};

class UserControlTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        // Set before a test creates its form, so settings kept under this folder start out empty.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override
    {
        // Forms are unloaded while the variable still points to the temporary folder, so anything
        // written during the unload stays in it.
        FormsTest::TearDown();
        qunsetenv("XDG_CONFIG_HOME");
    }
    TempFolder config;
};

TEST_F(UserControlTest, PropertyBagStoresOnlyWhatDiffersFromTheDefault)
{
    PropertyBag bag;
    bag.WriteProperty("MaskColor", 0xFF00FF, 0xFF00FF);
    EXPECT_FALSE(bag.Contains("MaskColor")) << "a default value is not stored";
    bag.WriteProperty("MaskColor", 0xC0C0C0, 0xFF00FF);
    EXPECT_EQ(bag.ReadProperty("MaskColor", 0xFF00FF).toInt(), 0xC0C0C0);
    // The value comes as a 64-bit number and the default as an int. They must count as equal by
    // value, and the C0C0C0 stored before has to disappear.
    bag.WriteProperty("MaskColor", qlonglong(0xFF00FF), 0xFF00FF);
    EXPECT_FALSE(bag.Contains("MaskColor")) << "writing the default removes the key";
    EXPECT_EQ(bag.ReadProperty("Caption", "cmdPick(3)").toString(), "cmdPick(3)") << "absent reads as default";
}

TEST_F(UserControlTest, DesignedPropertiesComeBackInTheNextInstance)
{
    {
        frmSwatches f;
        // Called by hand because this form is constructed directly and does not go through
        // Forms::Get.
        f.cmdPick.LoadProperties();
        EXPECT_EQ(f.cmdPick.inits, 1) << "nothing stored yet: InitProperties";
        EXPECT_EQ(f.cmdPick.caption, "cmdPick(3)") << "the name on the form is the default caption";
        f.cmdPick.setUserMode(false);  // the designer changes a property
        f.cmdPick.maskColor = 0x808080;
        // Assigning the public field notifies nobody, so the change is announced here. The value
        // has to be in the store by the time f is destroyed at the end of the block.
        f.cmdPick.PropertyChanged("MaskColor");
    }
    frmSwatches again;
    again.cmdPick.LoadProperties();
    // Stored values were found, so ReadProperties ran and InitProperties did not.
    EXPECT_EQ(again.cmdPick.inits, 0);
    EXPECT_EQ(again.cmdPick.maskColor, 0x808080);
    EXPECT_EQ(again.cmdPick.caption, "cmdPick(3)");
    // The caption equalled its default and was not stored, yet it reads back correctly because the
    // new control has the same display name.
    EXPECT_FALSE(again.cmdPick.bag().Contains("Caption"));
    QFile file(PropertyStore::FilePath("frmSwatches"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("Caption"));
}

TEST_F(UserControlTest, SurfaceAmbientAndCapturedMouse)
{
    frmSwatches& f = Forms::Get<frmSwatches>();
    f.SetScaleMode(vbTwips);
    f.cmdPick.Move(150, 150, 360, 345);  // 24 x 23 pixels
    f.Show();
    // 360 and 345 twips at 15 to a pixel give 24 and 23. The control measures in pixels although
    // its form is set to twips.
    EXPECT_EQ(f.cmdPick.ScaleWidth(), 24);
    EXPECT_EQ(f.cmdPick.ScaleHeight(), 23);
    EXPECT_TRUE(f.cmdPick.Ambient().UserMode);
    EXPECT_EQ(f.cmdPick.Ambient().Font.Name, f.Font().Name);
    SetPixel(f.cmdPick.hDC(), 2, 2, 0x0000FF);
    // 0x0000FF has its bits in the low byte, which is red, so the Qt side must read pure red.
    EXPECT_EQ(f.cmdPick.surface().pixel(2, 2), qRgb(255, 0, 0));

    QTest::mousePress(f.cmdPick.widget(), Qt::LeftButton, {}, QPoint(5, 6));
    // A move is caused by no button, so the first button argument is NoButton, while the second
    // says that the left one is still held; that is the 1 in "move 1 -3 30". The point lies left
    // of and below the 24 x 23 control.
    QMouseEvent outside(QEvent::MouseMove, QPointF(-3, 30), f.cmdPick.widget()->mapToGlobal(QPointF(-3, 30)),
                        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.cmdPick.widget(), &outside);
    EXPECT_EQ(f.cmdPick.mouse, (std::vector<QString>{"down 1 5 6", "move 1 -3 30"}))
        << "pixels, and positions outside the control while the button is held";
}

} // namespace
