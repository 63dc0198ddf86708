/*
 * Drives the image list, progress bar, toolbar, status bar and tab strip through their own calls
 * and, for toolbar and tabs, through real mouse clicks on the Qt widgets beneath. Refused calls
 * are compared by the number errorOf returns, and the state is often read again afterwards. A form
 * has to be shown before its controls are tried, and settle() runs the event loop before positions
 * are read or clicks are sent. Positions in the controls' collections count from 1, those of the
 * Qt widgets from 0.
 */
#include "controls_fixture.h"

#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <vector>

#include "platform/controls/image_list.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/status_bar.h"
#include "platform/controls/tab_strip.h"
#include "platform/controls/toolbar.h"
#include "platform/win/gdi_objects.h"

namespace {

// The image list takes no form, only a name and its picture size of 24 x 24, and reaches the
// toolbar through SetImageList.
class frmBars : public Form {
public:
    Toolbar Toolbar1{*this, "Toolbar1"};
    StatusBar StatusBar1{*this, "StatusBar1"};
    ProgressBar ProgressBar1{*this, "ProgressBar1"};
    TabStrip TabStrip1{*this, "TabStrip1"};
    ImageList ImagelistToolbarIcons24{"ImagelistToolbarIcons24", 24, 24};
};

using BarsTest = ControlsTest;

TEST_F(BarsTest, ImageListKeysTagsAndPictures)
{
    ImageList list("Imagelist16");
    ListImages& images = list.Images();
    images.Add(0, "openfolder", solid(Qt::yellow, 32)).SetTag("openfolder");
    images.Add(0, "closefolder", solid(Qt::darkYellow)).SetTag("closefolder");
    images.Add(1, "first", solid(Qt::red));   // inserted before the others
    EXPECT_EQ(images.Count(), 3);
    // Index is the present position and not a fixed number: "openfolder" was added at 1 and moved
    // to 2 when "first" went in before it.
    EXPECT_EQ(images("openfolder").Index(), 2);
    EXPECT_EQ(images(3).Tag(), "closefolder");
    EXPECT_EQ(images(2).Picture().size(), QSize(16, 16));   // scaled to the list's size
    EXPECT_EQ(list.PictureOf("first").pixelColor(4, 4), QColor(Qt::red));
    // PictureOf answers an unknown key with a null image, while the lookup images("none") below
    // raises 35601.
    EXPECT_TRUE(list.PictureOf("missing").isNull());
    const HICON icon = images(1).hIcon();
    ASSERT_NE(icon, 0);
    // The icon handle is made once and handed out again, so a second call must return the same
    // one.
    EXPECT_EQ(icon, images(1).hIcon());
    EXPECT_EQ(IconImage(icon).pixelColor(4, 4), QColor(Qt::red));

    EXPECT_EQ(errorOf([&] { images.Add(0, "first", solid(Qt::red)); }), 35602);
    // A key that reads as a number is refused even though no image uses it.
    EXPECT_EQ(errorOf([&] { images.Add(0, "5", solid(Qt::red)); }), 35603);
    EXPECT_EQ(errorOf([&] { images(4); }), 35600);
    EXPECT_EQ(errorOf([&] { images("none"); }), 35601);
    EXPECT_EQ(errorOf([&] { list.SetImageWidth(24); }), 380);   // not while it holds images
    images.Remove("first");
    EXPECT_EQ(images("closefolder").Index(), 2);
}

TEST_F(BarsTest, ProgressBarRefusesValuesOutsideItsRange)
{
    frmBars form;
    show(form);
    ProgressBar& bar = form.ProgressBar1;
    bar.SetMax(5000);
    struct Case {
        float value;
        int error;
    };
    const Case cases[] = {{0, 0}, {2500, 0}, {5000, 0}, {5000.5f, 380}, {-1, 380}};
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { bar.SetValue(c.value); }), c.error) << c.value;
    // Both ends of the range are accepted. The two refused values, 5000.5 and -1, leave the last
    // accepted one in place.
    EXPECT_EQ(bar.Value(), 5000);
    EXPECT_EQ(errorOf([&] { bar.SetMax(0); }), 380);   // not above Min
    bar.SetMax(100);                                   // a smaller download: the value comes along
    EXPECT_EQ(bar.Value(), 100);
}

TEST_F(BarsTest, ToolbarButtonsFromTheImageListAndButtonClick)
{
    frmBars form;
    show(form, 640, 400);
    for (const char* key : {"addcd", "modifycd", "quit"})
        form.ImagelistToolbarIcons24.Images().Add(0, key, solid(Qt::darkGreen, 24));
    Toolbar& bar = form.Toolbar1;
    // The list must be set before a button names a picture. The bare toolbar further down has none
    // and gets ImageListNotInitialized for the same kind of Add.
    bar.SetImageList(&form.ImagelistToolbarIcons24);
    // As the program builds it: every step under a trap, a failing Add is missing.
    ResumeNext([&] { bar.Buttons().Add(1, "addcd", "Add", tbrDefault, "addcd").SetToolTipText("Add a cd-title"); });
    ResumeNext([&] { bar.Buttons().Add(2, "modifycd", "Modify", tbrDefault, "modifycd"); });
    ResumeNext([&] { bar.Buttons().Add(3, {}, {}, tbrSeparator); });
    const int failed = ResumeNext([&] { bar.Buttons().Add(4, "help", "Help", tbrDefault, "help"); });
    // The "help" button failed because the list has no picture under that key. The failed Add left
    // nothing behind, so position 4 is still the next free one and the count ends at 4.
    ResumeNext([&] { bar.Buttons().Add(4, "quit", "Quit", tbrDefault, "quit"); });
    EXPECT_EQ(failed, 35601);
    ASSERT_EQ(bar.Buttons().Count(), 4);
    EXPECT_EQ(bar.Buttons()(4).Key(), "quit");
    EXPECT_EQ(bar.Buttons()("addcd").ToolTipText(), "Add a cd-title");
    EXPECT_EQ(bar.Buttons()(3).Style(), tbrSeparator);

    Toolbar bare(form, "Bare");
    EXPECT_EQ(errorOf([&] { bare.Buttons().Add(0, "x", "X", tbrDefault, "addcd"); }), ImageListNotInitialized);

    settle();
    EXPECT_EQ(bar.Top(), 0);
    EXPECT_GE(bar.Height(), 24);
    // The test never places the bar: it sits at the top and takes the form's inner width by
    // itself.
    EXPECT_EQ(bar.Width(), form.ScaleWidth());

    std::vector<QString> clicked;
    bar.ButtonClick = [&](Button& b) { clicked.push_back(b.Key()); };
    auto* qbar = qobject_cast<QToolBar*>(bar.widget());
    ASSERT_NE(qbar, nullptr);
    QList<QAction*> actions = qbar->actions();
    QWidget* quit = qbar->widgetForAction(actions.last());
    ASSERT_NE(quit, nullptr);
    QTest::mouseClick(quit, Qt::LeftButton);
    EXPECT_EQ(clicked, (std::vector<QString>{"quit"}));
}

TEST_F(BarsTest, StatusBarPanelsAlongTheBottom)
{
    frmBars form;
    show(form);
    StatusBar& bar = form.StatusBar1;
    EXPECT_EQ(bar.Panels().Count(), 1);
    // The bar starts with one panel, so this one becomes number 2.
    bar.Panels().Add();
    bar.Panels()(2).SetText("00042 item(s) found");
    EXPECT_EQ(bar.Panels()(2).Text(), "00042 item(s) found");
    EXPECT_EQ(errorOf([&] { bar.Panels()(3); }), 35600);
    settle();
    EXPECT_GT(bar.Height(), 10);
    EXPECT_NEAR(bar.Top() + bar.Height(), form.ScaleHeight(), 1);
    // Move counts in twips, 15 to the pixel, so this asks for 500 x 350 pixels. The status bar
    // must follow to the new bottom edge without a call of its own.
    form.Move(0, 0, 500 * 15, 350 * 15);
    settle();
    EXPECT_NEAR(bar.Top() + bar.Height(), form.ScaleHeight(), 1);
    EXPECT_NEAR(bar.Width(), form.ScaleWidth(), 1);
}

TEST_F(BarsTest, TabStripClickFollowsTheSelectedTab)
{
    frmBars form;
    show(form);
    TabStrip& strip = form.TabStrip1;
    strip.Move(10, 40, 300, 200);
    const char* captions[] = {"Select Titles", "Destination", "Fields", "Options"};
    for (const char* c : captions)
        strip.Tabs().Add(0, {}, c);
    strip.Tabs()(2).SetToolTipText("Where do you want to export the cd-titles to?");
    std::vector<int> clicks;
    // The handler reads SelectedItem while Click runs, so the recorded numbers also show that the
    // selection changes before the event is raised.
    strip.Click = [&] { clicks.push_back(strip.SelectedItem()->Index()); };
    EXPECT_EQ(strip.SelectedItem()->Index(), 1);
    EXPECT_TRUE(clicks.empty());   // the first tab is selected without a Click

    settle();
    auto* tabBar = strip.widget()->findChild<QTabBar*>();
    ASSERT_NE(tabBar, nullptr);
    // QTabBar counts from 0, so tabRect(2) is the third tab and the click records 3.
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(2).center());
    strip.SetSelectedItem(&strip.Tabs()(4));
    strip.SetSelectedItem(&strip.Tabs()(4));   // no change, no Click
    EXPECT_EQ(clicks, (std::vector<int>{3, 4}));
    EXPECT_EQ(strip.Tabs()(2).ToolTipText(), "Where do you want to export the cd-titles to?");
    // The client area lies below the row of tabs, so it starts lower than the strip and is less
    // high.
    EXPECT_GT(strip.ClientTop(), strip.Top());
    EXPECT_LT(strip.ClientHeight(), strip.Height());
}

} // namespace
