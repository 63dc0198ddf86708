/*
 * Checks the application-wide objects against what Qt itself reports, then sends key presses to a
 * small form to follow its tab order. Each step of the tab test starts from the indexes and focus
 * the step before left.
 */
#include "forms_fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "platform/forms/app.h"
#include "platform/forms/command_button.h"
#include "platform/forms/label.h"
#include "platform/forms/text_box.h"

namespace {

TEST(AppObject, VersionScreenAndClipboard)
{
    EXPECT_EQ(QStringLiteral("%1.%2.%3").arg(App::Major()).arg(App::Minor()).arg(App::Revision()), "2.4.0");
    EXPECT_FALSE(App::Path().endsWith('/')) << App::Path().toStdString();
    const QSize px = QGuiApplication::primaryScreen()->geometry().size();
    // Sizes are in twips, 15 to a pixel: a screen 1920 pixels wide gives 28800.
    EXPECT_EQ(Screen::Width(), px.width() * 15);
    EXPECT_EQ(Screen::Height(), px.height() * 15);
    EXPECT_EQ(Screen::TwipsPerPixelX(), 15);

    Screen::SetMousePointer(vbHourglass);
    EXPECT_EQ(Screen::MousePointer(), vbHourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt stacks override cursors, so two pointer changes before the default show whether one
    // restore would leave the hourglass underneath.
    Screen::SetMousePointer(vbArrow);
    Screen::SetMousePointer(vbDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "no cursor left behind";

    Clipboard::Clear();
    Clipboard::SetText("Title\r\nTrack 1\r\n");
    EXPECT_EQ(Clipboard::GetText(), "Title\r\nTrack 1\r\n");
    Clipboard::Clear();
    EXPECT_EQ(Clipboard::GetText(), "");
}

// Members are constructed in declaration order, which the test expects as tab indexes 0 to 3; the
// label takes one too.
class frmTabs : public Form {
public:
    TextBox txtA{*this, "txtA"};
    Label lblB{*this, "lblB"};
    TextBox txtC{*this, "txtC"};
    CommandButton cmdD{*this, "cmdD"};
};

using TabOrderTest = FormsTest;

TEST_F(TabOrderTest, TabIndexRenumbersAndTabFollowsIt)
{
    frmTabs& f = Forms::Get<frmTabs>();
    EXPECT_EQ(f.txtA.TabIndex(), 0);
    EXPECT_EQ(f.cmdD.TabIndex(), 3);
    // Moving 3 to 0 shifts txtA to 1, lblB to 2 and txtC to 3.
    f.cmdD.SetTabIndex(0);
    EXPECT_EQ(f.cmdD.TabIndex(), 0);
    EXPECT_EQ(f.txtA.TabIndex(), 1) << "the others move up";
    EXPECT_EQ(f.txtC.TabIndex(), 3);
    f.Show();
    f.cmdD.SetFocus();
    QTest::keyClick(f.cmdD.widget(), Qt::Key_Tab);
    EXPECT_TRUE(f.txtA.HasFocus());
    QTest::keyClick(f.txtA.widget(), Qt::Key_Tab);
    EXPECT_TRUE(f.txtC.HasFocus()) << "labels take no focus";
    EXPECT_EQ(f.ActiveControl(), &f.txtC);
    // From txtA at 1, Tab now passes 2 and 3 and wraps round to cmdD at 0.
    f.txtC.SetTabStop(false);
    f.txtA.SetFocus();
    QTest::keyClick(f.txtA.widget(), Qt::Key_Tab);
    EXPECT_TRUE(f.cmdD.HasFocus()) << "a control without a tab stop is passed over";
}

} // namespace
