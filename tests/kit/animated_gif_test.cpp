/*
 * Drives the animated GIF control on a shown form and reads back its frames, canvas, surface,
 * timer, properties and message boxes. Animations come from the program's resources by number or
 * as bytes from the test builder. The fixture points TMPDIR at a folder of its own before the form
 * exists, so that a stray temporary file can be seen. Timer tests run the real event loop, and
 * tests that expect message boxes queue the answers before the call that opens them.
 */
#include "kit/animated_gif.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>

#include "animated_gif_test_builder.h"
#include "platform/forms/form.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/win/gdi.h"
#include "platform/win/window_api.h"
#include "support/form_teardown.h"
#include "support/temp_folder.h"

namespace {

using gif_test::Frame;
using gif_test::Plain;

// qRgb sets alpha to 255, so these compare directly with QImage::pixel, which returns the alpha as
// well.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kMagenta = qRgb(255, 0, 255);
// black, red, green, magenta
const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0xFF00FF};

// COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the colour is rebuilt
// channel by channel.
QRgb ButtonFace()
{
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

class frmGifHost : public Form {
public:
    AnimatedGifCtl AnimatedGifCtl1{*this, "AnimatedGifCtl1"};

    frmGifHost()
    {
        SetScaleMode(vbPixels);
        Move(0, 0, 320 * 15, 120 * 15);
        // The size of one frame of animation 100, so the surface can be compared with a frame
        // pixel by pixel.
        AnimatedGifCtl1.Move(0, 0, 272, 60);
    }
};

class AnimatedGifTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        // Replaces the handler with one that does nothing, so unloading the host form at the end
        // of a test sets off no further action.
        Forms::SetLastFormUnloadedHandler([]() {});
        host = &Forms::Get<frmGifHost>();
        host->Show();
        settle();
    }
    void TearDown() override
    {
        // The forms go first, while TMPDIR still names the test's folder; anything they wrote on
        // the way out would land there.
        harness::EndFormsTest();
        qputenv("TMPDIR", savedTemp);
    }
    static void settle() { harness::Settle(); }
    AnimatedGifCtl& gif() { return host->AnimatedGifCtl1; }
    // Hidden files count too, since a temporary file may have a name that starts with a dot.
    QStringList tempFiles() const { return QDir(temp.path()).entryList(QDir::Files | QDir::Hidden); }

    // Runs the event loop until the animation timer has ticked once (the
    // frame to draw next has moved on); false when no tick came at all.
    bool waitForTick()
    {
        // A tick is seen only through the change of frame number, so the animation needs at least
        // two frames. Without a change the loop gives up after ten seconds.
        const int32_t before = gif().CurrentFrame();
        QDeadlineTimer deadline(10000);
        while (gif().CurrentFrame() == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return gif().CurrentFrame() != before;
    }

    TempFolder temp;
    QByteArray savedTemp;
    frmGifHost* host = nullptr;
};

TEST_F(AnimatedGifTest, LoadsTheProgramsAnimationAndShowsItsFirstFrameStopped)
{
    gif().LoadGif(100);
    EXPECT_TRUE(gif().bValidGif());
    EXPECT_EQ(gif().framePictureCount(), 31);
    // The number of the last frame, counted from 0, and so one less than the 31 pictures.
    EXPECT_EQ(gif().NumberofFrames(), 30);
    EXPECT_EQ(gif().CurrentFrame(), 0);
    // The canvas bitmap is rounded up to a multiple of 32: 272 becomes 9 * 32 = 288, while the
    // frames keep their width of 272.
    EXPECT_EQ(gif().canvasBitmapWidth(), 288);
    EXPECT_EQ(gif().canvas().size(), QSize(288, 60));
    EXPECT_EQ(gif().frames().width, 272);
    EXPECT_EQ(gif().UserDelay(), 1);
    EXPECT_TRUE(gif().AutoBackColor());
    EXPECT_FALSE(gif().animationTimer().Enabled());
    EXPECT_EQ(gif().MousePointer(), vbDefault);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();

    // frame 0 on the button-face background: its magenta pixels are see-through
    const QImage frame = gif().framePicture(0).image();
    const QImage shown = gif().surface();
    ASSERT_EQ(frame.size(), QSize(272, 60));
    int keyPixels = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 272; ++x) {
            const QRgb expected = frame.pixel(x, y) == kMagenta ? ButtonFace() : frame.pixel(x, y);
            keyPixels += frame.pixel(x, y) == kMagenta;
            // ASSERT stops at the first wrong pixel; EXPECT could report up to 272 * 60 = 16320 of
            // them.
            ASSERT_EQ(shown.pixel(x, y), expected) << x << "," << y;
        }
    // Without a single magenta pixel the loop above would pass and prove nothing about
    // transparency.
    EXPECT_GT(keyPixels, 0);
}

// The frames are decoded in memory: the shared temporary folder is never
// used, so even one that is not there changes nothing.
TEST_F(AnimatedGifTest, FramesAreDecodedWithoutTemporaryFiles)
{
    // The folder does not exist, so a load that tried to create a file in it would fail.
    qputenv("TMPDIR", (temp.path() + "/not-there").toLocal8Bit());
    EXPECT_NO_THROW(gif().LoadGif(100));
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    EXPECT_TRUE(gif().bValidGif());
    EXPECT_EQ(gif().framePictureCount(), 31);
    for (int f = 0; f < gif().framePictureCount(); ++f)
        ASSERT_EQ(gif().framePicture(f).image().size(), QSize(272, 60)) << f;
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

// A transparent frame over a red first frame: only its own rectangle
// changes, its magenta pixels keep what was there; with disposal 2 the
// canvas goes back to the background first.
TEST_F(AnimatedGifTest, TransparentFrameSmallerThanTheCanvas)
{
    for (int disposal : {0, 2}) {
        Frame first = Plain(0, 0, 8, 8, 1);
        Frame second = Plain(2, 3, 3, 2, 2);
        // Pixels run row by row in a frame 3 wide placed at (2, 3), so index 1 is canvas pixel (2
        // + 1, 3 + 0).
        second.pixels[1] = 3;     // one see-through pixel at (3, 3)
        second.transparent = true;
        second.transparentIndex = 3;
        // The value sits on the second frame and takes effect when that same frame is drawn: with
        // 2, the red around it is gone in the result.
        second.disposal = uint8_t(disposal);
        gif().LoadGifData(gif_test::Build(8, 8, kPalette, {first, second}));
        ASSERT_EQ(gif().framePictureCount(), 2);
        // Draws over the canvas as the load left it, with the first frame on it; that is where the
        // red comes from.
        gif().RenderGif(1);
        const QImage canvas = gif().canvas();
        const QRgb outside = disposal == 2 ? ButtonFace() : kRed;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inFrame = QRect(2, 3, 3, 2).contains(x, y);
                // The see-through pixel expects whatever lies around the frame: red with disposal
                // 0, the button face with 2.
                const QRgb expected = !inFrame ? outside : (x == 3 && y == 3) ? outside : kGreen;
                EXPECT_EQ(canvas.pixel(x, y), expected) << "disposal " << disposal << " at " << x << "," << y;
            }
        EXPECT_EQ(gif().surface().pixel(3, 3), outside);
        EXPECT_EQ(gif().surface().pixel(2, 3), kGreen);
    }
}

TEST_F(AnimatedGifTest, OpaqueFrameIsCopiedIntoItsRectangle)
{
    // Covers columns 4 to 7, so pixels 3 and 4 below lie on either side of its left edge.
    Frame second = Plain(4, 0, 4, 8, 2);
    gif().LoadGifData(gif_test::Build(8, 8, kPalette, {Plain(0, 0, 8, 8, 1), second}));
    gif().RenderGif(1);
    const QImage canvas = gif().canvas();
    EXPECT_EQ(canvas.pixel(3, 5), kRed);
    EXPECT_EQ(canvas.pixel(4, 5), kGreen);
    EXPECT_EQ(canvas.width(), 32);  // the bitmap is a multiple of 32 wide
}

TEST_F(AnimatedGifTest, TicksFollowEachFramesDelayAndLoop)
{
    Frame a = Plain(0, 0, 4, 4, 1);
    a.delay = 2;
    Frame b = Plain(0, 0, 4, 4, 2);  // delay 0: shown for UserDelay only
    Frame c = Plain(0, 0, 4, 4, 3);
    c.delay = 5;
    gif().LoadGifData(gif_test::Build(4, 4, kPalette, {a, b, c}));
    gif().SetUserDelay(30);
    gif().StartTimer();
    EXPECT_TRUE(gif().animationTimer().Enabled());
    // The first wait is a fixed 250 ms; the frames' own delays count from the first tick on.
    EXPECT_EQ(gif().animationTimer().Interval(), 250);

    ASSERT_TRUE(waitForTick());          // drew frame 0 again
    EXPECT_EQ(gif().CurrentFrame(), 1);
    // A tick draws the current frame, sets the wait from that frame's delay and then moves on. So
    // the number is already 1 while canvas and interval belong to frame 0. GIF delays are in
    // hundredths of a second: 2 * 10 ms plus the user delay of 30 makes 50.
    EXPECT_EQ(gif().animationTimer().Interval(), 2 * 10 + 30);
    EXPECT_EQ(gif().canvas().pixel(0, 0), kRed);
    ASSERT_TRUE(waitForTick());
    EXPECT_EQ(gif().CurrentFrame(), 2);
    EXPECT_EQ(gif().animationTimer().Interval(), 30);
    EXPECT_EQ(gif().canvas().pixel(0, 0), kGreen);
    ASSERT_TRUE(waitForTick());
    EXPECT_EQ(gif().CurrentFrame(), 0);  // after the last frame comes the first
    EXPECT_EQ(gif().animationTimer().Interval(), 5 * 10 + 30);

    gif().StopTimer();
    EXPECT_FALSE(gif().animationTimer().Enabled());
    EXPECT_EQ(gif().CurrentFrame(), 0);
    // a new start resumes from the frame it stopped at
    gif().SetCurrentFrame(2);
    gif().StartTimer();
    ASSERT_TRUE(waitForTick());
    EXPECT_EQ(gif().CurrentFrame(), 0);
    // Magenta is see-through only in a frame marked transparent; this one is not, so the colour
    // itself is drawn.
    EXPECT_EQ(gif().canvas().pixel(0, 0), kMagenta);  // frame 2, opaque
    gif().StopTimer();
}

TEST_F(AnimatedGifTest, UserDelayStaysWithinItsLimits)
{
    // Values are clamped to 1 to 1000 rather than refused: -5 reads back as 1 and 5000 as 1000.
    const struct {
        int32_t written;
        int32_t read;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {500, 500}, {1000, 1000}, {5000, 1000}};
    for (const auto& c : cases) {
        gif().SetUserDelay(c.written);
        EXPECT_EQ(gif().UserDelay(), c.read) << c.written;
    }
}

TEST_F(AnimatedGifTest, WithoutAnAnimationStartAndPaintOnlyTellTheUser)
{
    DialogScript script;
    script.answer(vbOK).answer(vbOK);
    gif().StopTimer();
    // Stopping with nothing loaded is silent; the two boxes counted below come from StartTimer and
    // PaintGif.
    EXPECT_EQ(script.count(), 0);
    gif().StartTimer();
    gif().PaintGif(0, true);
    ASSERT_EQ(script.count(), 2);
    EXPECT_EQ(script.boxes()[0].prompt, "Sorry, you must first load an Animated Gif file");
    EXPECT_EQ(script.boxes()[0].title, AppTitle());
    EXPECT_EQ(script.boxes()[0].buttons, vbOKOnly);
    // Differs from the first text by the word "valid" and the closing full stop, so the two cannot
    // share one string.
    EXPECT_EQ(script.boxes()[1].prompt, "Sorry, you must first load a valid Animated Gif file.");
    EXPECT_FALSE(gif().animationTimer().Enabled());
}

TEST_F(AnimatedGifTest, DataThatIsNoGifIsReportedTwice)
{
    DialogScript script;
    script.answer(vbOK).answer(vbOK);
    gif().LoadGifData("PNG, not a GIF at all");
    EXPECT_FALSE(gif().bValidGif());
    // The first box comes from the load, the second from the paint that follows it even though the
    // load was refused.
    ASSERT_EQ(script.count(), 2);
    EXPECT_EQ(script.boxes()[0].prompt, "Sorry, not an Animated Gif file");
    EXPECT_EQ(script.boxes()[0].title, "Not a Valid Animated Gif File!");
    EXPECT_EQ(script.boxes()[1].prompt, "Sorry, you must first load a valid Animated Gif file.");
    EXPECT_EQ(gif().framePictureCount(), 0);
    EXPECT_EQ(gif().MousePointer(), vbDefault);
}

TEST_F(AnimatedGifTest, CutOffDataKeepsItsCompleteFrames)
{
    const QByteArray whole = gif_test::Build(4, 4, kPalette, {Plain(0, 0, 4, 4, 1), Plain(0, 0, 4, 4, 2)});
    gif().LoadGifData(whole.left(whole.size() - 6));  // into the second frame's data
    EXPECT_TRUE(gif().bValidGif());
    EXPECT_EQ(gif().framePictureCount(), 1);
    EXPECT_EQ(gif().NumberofFrames(), 0);

    // nothing complete at all: not valid, and the paint says so
    DialogScript script;
    script.answer(vbOK);
    gif().LoadGifData(whole.left(40));
    EXPECT_FALSE(gif().bValidGif());
    // One box, not the two that data without a GIF signature brings: here only the paint
    // complains.
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().prompt, "Sorry, you must first load a valid Animated Gif file.");
}

TEST_F(AnimatedGifTest, FailedLoadsGoToTheCallerWithoutLeavingTheHourglassOrFiles)
{
    try {
        gif().LoadGif(999);
        ADD_FAILURE() << "a missing resource must raise";
    } catch (const RtError& e) {
        // 326 is the Visual Basic error for a resource that is not found.
        EXPECT_EQ(e.number(), 326);
    }
    EXPECT_EQ(gif().MousePointer(), vbDefault);
    EXPECT_EQ(GetCapture(), 0);

    // a logical screen far beyond what the picture loader takes
    QByteArray huge = gif_test::Build(4, 4, kPalette, {Plain(0, 0, 4, 4, 1)});
    // Bytes 6 to 9 hold the logical screen's width and height, low byte first, so both become
    // 65535.
    huge[6] = huge[7] = huge[8] = huge[9] = char(0xFF);
    // The load may return or raise 481, invalid picture; any other error number fails. Either way
    // the pointer, the capture and the folder must be as before.
    try {
        gif().LoadGifData(huge);
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), 481);
    }
    EXPECT_EQ(gif().MousePointer(), vbDefault);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

TEST_F(AnimatedGifTest, PropertyBagKeepsOnlyWhatDiffersFromTheDefaults)
{
    PropertyBag bag;
    // Starts from an empty bag, so what PropertyChanged leaves there comes from this call alone;
    // with every property at its default that is nothing.
    gif().bag().setValues({});
    gif().PropertyChanged();
    EXPECT_TRUE(gif().bag().IsEmpty());

    gif().SetBackColor(0x00123456);
    gif().SetbValidGif(true);
    gif().SetBorderStyle(1);
    // Read straight after the setters, with no PropertyChanged call between: each setter has to
    // bring the bag up to date itself.
    const auto stored = gif().bag().values();
    EXPECT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.value("BackColor").toInt(), 0x00123456);
    EXPECT_EQ(stored.value("bValidGif").toBool(), true);
    EXPECT_EQ(stored.value("BorderStyle").toInt(), 1);
}

} // namespace
