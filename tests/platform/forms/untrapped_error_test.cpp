// An error that no handler traps, raised from a real window's event: the
// runtime's error box says so and the program goes on; a modal window's
// loop is undone on every way out.

#include "forms_fixture.h"

#include "platform/forms/command_button.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"

#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

class frmFailing : public Form {
public:
    frmFailing()
    {
        SetCaption(QStringLiteral("Failing"));
        cmdFail.Move(100, 100, 1200, 400);
        cmdFail.Click = [] { Raise(rterr::InvalidProcedureCall, {}, QStringLiteral("No such thing here")); };
    }
    CommandButton cmdFail{*this, "cmdFail"};
};

class UntrappedError : public FormsTest {};

// The mouse's click reaches the button's handler through the event loop.
void clickWithTheMouse(frmFailing& f)
{
    auto* button = qobject_cast<QPushButton*>(f.cmdFail.widget());
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

const QString kBox = QStringLiteral("Run-time error '5':\r\n\r\nNo such thing here");

TEST_F(UntrappedError, FromAModelessWindowItIsShownAndTheProgramGoesOn)
{
    DialogScript boxes;
    boxes.answer(vbOK).answer(vbOK);
    frmFailing& f = Forms::Get<frmFailing>();
    f.Show();
    settle();
    clickWithTheMouse(f);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, kBox);
    EXPECT_EQ(boxes.last().icon, vbCritical);
    // The window still works.
    clickWithTheMouse(f);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(Forms::IsLoaded<frmFailing>());
}

TEST_F(UntrappedError, FromAModalWindowItIsShownAndTheWindowStaysUntilItIsClosed)
{
    DialogScript boxes;
    boxes.answer(vbOK);
    frmFailing& f = Forms::Get<frmFailing>();
    bool clicked = false;
    later([&] {
        clickWithTheMouse(f);
        clicked = true;
        later([&] { Forms::Unload(f); }, 20);
    }, 50);
    // Closes the window should anything above fail.
    later([] { if (Forms::IsLoaded<frmFailing>()) Forms::Unload<frmFailing>(); }, 5000);
    f.Show(vbModal);
    EXPECT_TRUE(clicked);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, kBox);
    EXPECT_FALSE(Forms::IsLoaded<frmFailing>());
}

// An exception that leaves the modal loop leaves the window shown as
// modeless, never a loop that is gone.
TEST_F(UntrappedError, AModalWindowLeftByAnExceptionCanBeShownModallyAgain)
{
    frmFailing& f = Forms::Get<frmFailing>();
    later([] { throw std::runtime_error("out of the loop"); }, 20);
    EXPECT_THROW(f.Show(vbModal), std::runtime_error);
    EXPECT_FALSE(f.IsModal());
    bool shownAgain = false;
    later([&] {
        shownAgain = f.IsModal();
        Forms::Unload(f);
    }, 20);
    f.Show(vbModal);
    EXPECT_TRUE(shownAgain);
}

} // namespace
