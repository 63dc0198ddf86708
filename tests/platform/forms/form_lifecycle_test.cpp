/*
 * Drives forms through Forms::Get, Show, Hide and Unload and checks which handlers run, in what
 * order, and when the instance is deleted. The probe forms write into a Journal owned by the
 * fixture and reached through gJournal, because a form that has been deleted can no longer be
 * asked. A test typically gets a form, unloads it, compares the journal, and calls settle() so
 * that deferred deletion runs before it looks at destroyed. The modal tests must queue their
 * closing step before Show(vbModal), since that call waits until the form is hidden or unloaded.
 */
#include "forms_fixture.h"

#include <QEventLoop>
#include <QWidget>

#include <vector>

#include "platform/forms/command_button.h"
#include "platform/forms/timer.h"

namespace {

// Records what happened to it; some flags make it cancel or unload itself.
struct Journal {
    std::vector<QString> events;
    bool destroyed = false;
};

// Probe constructors, handlers and destructors dereference this without a check, so it must be set
// before a probe is created and stay set until the last one is deleted.
Journal* gJournal = nullptr;

class frmProbe : public Form {
public:
    // Creating a probe clears the flag, so true means that a probe was deleted after the latest
    // one was constructed.
    frmProbe() { gJournal->destroyed = false; }
    ~frmProbe() override { gJournal->destroyed = true; }

    int loads = 0;
    int value = 0;  // module-level state that a fresh instance starts without
    bool cancelQuery = false;
    bool cancelUnload = false;
    bool unloadInLoad = false;
    // Stays -1 until a QueryUnload arrives. An unload from code is expected to give 1, the
    // window's close button vbFormControlMenu.
    int lastUnloadMode = -1;

protected:
    void Form_Load() override
    {
        ++loads;
        gJournal->events.push_back("Load");
        if (unloadInLoad)
            Forms::Unload(*this);
    }
    // Setting cancel here ends the unload before Form_Unload is reached, so the journal then holds
    // QueryUnload without Unload.
    void Form_QueryUnload(int& cancel, int unloadMode) override
    {
        lastUnloadMode = unloadMode;
        gJournal->events.push_back(QStringLiteral("QueryUnload %1").arg(unloadMode));
        if (cancelQuery)
            cancel = 1;
    }
    void Form_Unload(int& cancel) override
    {
        gJournal->events.push_back("Unload");
        if (cancelUnload)
            cancel = 1;
    }
};

// Unloads itself from its Form_Load, as a second copy of the program does.
class frmQuitsAtLoad : public Form {
public:
    // No constructor resets the flag here; it starts false because gtest builds a new fixture, and
    // with it a new Journal, for each test.
    ~frmQuitsAtLoad() override { gJournal->destroyed = true; }
protected:
    void Form_Load() override
    {
        gJournal->events.push_back("Load");
        Forms::Unload(*this);
        // Reaching this entry shows that Form_Load runs on to its end on a living object after the
        // unload.
        gJournal->events.push_back("after Unload");
    }
};

class frmOther : public Form {};

class LifecycleTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        gJournal = &journal;
    }
    void TearDown() override
    {
        // The base class unloads what is left and runs the deferred deletions. Those destructors
        // write to the journal, so the pointer is cleared after this call and not before.
        FormsTest::TearDown();
        gJournal = nullptr;
    }
    Journal journal;
};

TEST_F(LifecycleTest, FirstUseCreatesAndLoadsOnceAndIsLoadedNeverLoads)
{
    EXPECT_FALSE(Forms::IsLoaded<frmProbe>());
    EXPECT_TRUE(journal.events.empty()) << "asking must not load";

    frmProbe& a = Forms::Get<frmProbe>();
    frmProbe& b = Forms::Get<frmProbe>();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.loads, 1);
    EXPECT_TRUE(Forms::IsLoaded<frmProbe>());
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_FALSE(a.Visible()) << "loading does not show";
    // Being loaded is tracked per class: a loaded frmProbe says nothing about frmOther, and asking
    // does not create one.
    EXPECT_FALSE(Forms::IsLoaded<frmOther>());
}

TEST_F(LifecycleTest, UnloadReleasesTheInstanceSoTheNextUseStartsFresh)
{
    frmProbe& first = Forms::Get<frmProbe>();
    first.value = 42;
    first.Show();
    EXPECT_TRUE(Forms::Unload(first));
    EXPECT_EQ(journal.events, (std::vector<QString>{"Load", "QueryUnload 1", "Unload"}));
    EXPECT_FALSE(Forms::IsLoaded<frmProbe>());
    // The reference is still usable because deletion waits for the event loop. After settle()
    // below it dangles, so nothing may touch first from there on.
    EXPECT_FALSE(first.widget()->isVisible());

    settle();
    EXPECT_TRUE(journal.destroyed) << "the released instance is deleted once events run";
    frmProbe& second = Forms::Get<frmProbe>();
    // 0 instead of 42 proves that a new object was built and the old one was not loaded again.
    EXPECT_EQ(second.value, 0);
    EXPECT_EQ(second.loads, 1);
}

TEST_F(LifecycleTest, QueryUnloadOrUnloadCanCancel)
{
    struct Case {
        bool cancelQuery, cancelUnload;
        std::vector<QString> events;
    };
    const Case cases[] = {
        {true, false, {"QueryUnload 1"}},
        {false, true, {"QueryUnload 1", "Unload"}},
    };
    for (const Case& c : cases) {
        journal.events.clear();
        frmProbe& f = Forms::Get<frmProbe>();
        // Get has just loaded a probe, which wrote "Load". Dropping it leaves the events of the
        // unload alone to compare.
        journal.events.clear();
        f.cancelQuery = c.cancelQuery;
        f.cancelUnload = c.cancelUnload;
        EXPECT_FALSE(Forms::Unload(f));
        EXPECT_EQ(journal.events, c.events);
        EXPECT_TRUE(Forms::IsLoaded<frmProbe>());
        EXPECT_EQ(&Forms::Get<frmProbe>(), &f) << "a cancelled unload keeps the instance";
        // With both flags off the unload goes through, so the next case gets a new instance
        // instead of this one.
        f.cancelQuery = f.cancelUnload = false;
        Forms::Unload(f);
    }
}

TEST_F(LifecycleTest, UnloadOfAnUnloadedFormDoesNothing)
{
    frmProbe& f = Forms::Get<frmProbe>();
    Forms::Unload(f);
    journal.events.clear();
    // No events have run since the unload, so f still refers to a living object. False reports
    // that there was nothing to unload.
    EXPECT_FALSE(Forms::Unload(f));
    EXPECT_FALSE(Forms::Unload<frmProbe>());
    EXPECT_TRUE(journal.events.empty());
    EXPECT_FALSE(Forms::IsLoaded<frmProbe>()) << "unloading by class must not load it first";
}

TEST_F(LifecycleTest, UnloadFromInsideFormLoad)
{
    // Get loads the form and Form_Load unloads it at once, so the reference that comes back is to
    // a form already unloaded but not yet deleted.
    frmQuitsAtLoad& f = Forms::Get<frmQuitsAtLoad>();
    EXPECT_EQ(journal.events, (std::vector<QString>{"Load", "after Unload"}));
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_FALSE(Forms::IsLoaded<frmQuitsAtLoad>());
    EXPECT_FALSE(journal.destroyed) << "still reachable by the code that asked for it";
    // It was the sole loaded form, so its unload also counts as the last one even though it
    // happened during loading.
    EXPECT_EQ(lastUnloaded, 1);
    settle();
    EXPECT_TRUE(journal.destroyed);
}

TEST_F(LifecycleTest, CloseButtonAsksWithControlMenuReason)
{
    frmProbe& f = Forms::Get<frmProbe>();
    f.Show();
    f.cancelQuery = true;
    // QWidget::close sends the same close event as the window's button, so this takes the user's
    // path and not the one through Forms::Unload.
    f.widget()->close();
    EXPECT_EQ(f.lastUnloadMode, vbFormControlMenu);
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_TRUE(f.widget()->isVisible()) << "a cancelled close leaves the window open";

    f.cancelQuery = false;
    f.widget()->close();
    EXPECT_FALSE(Forms::IsLoaded<frmProbe>());
}

TEST_F(LifecycleTest, ProgramEndsWhenTheLastFormIsUnloadedNotWhenHidden)
{
    frmProbe& a = Forms::Get<frmProbe>();
    frmOther& b = Forms::Get<frmOther>();
    a.Show();
    b.Show();
    a.Hide();
    b.Hide();
    EXPECT_EQ(lastUnloaded, 0);
    Forms::Unload(a);
    // b is hidden but still loaded, so one form remains and the handler must stay silent.
    EXPECT_EQ(lastUnloaded, 0);
    Forms::Unload(b);
    EXPECT_EQ(lastUnloaded, 1);
    EXPECT_EQ(Forms::Count(), 0);
}

// A button whose Click unloads its own form and then lets events run.
class frmSelfUnload : public Form {
public:
    CommandButton cmdClose{*this, "cmdClose"};
    bool aliveAfterDoEvents = false;
    frmSelfUnload()
    {
        cmdClose.Click = [this]() {
            Forms::Unload(*this);
            QApplication::processEvents();
            // processEvents can leave deferred deletions in the queue, so they are also requested
            // directly. The form has to survive this too, because its Click handler is still on
            // the call stack.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveAfterDoEvents = !gJournal->destroyed;
            cmdClose.SetCaption("still here");  // touches the form after its unload
        };
    }
    ~frmSelfUnload() override { gJournal->destroyed = true; }
};

TEST_F(LifecycleTest, HandlerMayUnloadItsOwnFormAndGoOn)
{
    frmSelfUnload& f = Forms::Get<frmSelfUnload>();
    f.Show();
    f.cmdClose.Press();
    EXPECT_TRUE(f.aliveAfterDoEvents);
    // Press has returned, yet the form is still there; it goes when the test's own settle() runs
    // events outside the handler.
    EXPECT_FALSE(journal.destroyed);
    settle();
    EXPECT_TRUE(journal.destroyed);
}

// Modal windows.
class frmDialog : public Form {
public:
    Timer tmr{*this, "tmr"};
    int ticks = 0;
};

TEST_F(LifecycleTest, ModalShowEndsWhenTheFormIsHiddenOrUnloaded)
{
    for (const bool byUnload : {false, true}) {
        frmDialog& d = Forms::Get<frmDialog>();
        bool returned = false;
        // Queued first because Show blocks. The step runs from the event loop of the modal wait,
        // while returned is still false.
        later([&]() {
            EXPECT_TRUE(d.IsModal());
            EXPECT_FALSE(returned) << "Show must still be waiting";
            if (byUnload)
                Forms::Unload(d);
            else
                d.Hide();
        });
        QTimer guard;  // never hang: end the wait after a while whatever happens
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&]() { Forms::Unload(d); });
        guard.start(5000);
        d.Show(vbModal);
        returned = true;
        // A single-shot timer turns inactive when it fires, so an active guard means that the
        // queued step ended the wait.
        EXPECT_TRUE(guard.isActive()) << "ended by the guard, not by " << (byUnload ? "Unload" : "Hide");
        // Hiding ends the wait but keeps the form loaded. d is read before settle(), while an
        // unloaded form still exists.
        EXPECT_EQ(d.IsLoaded(), !byUnload);
        EXPECT_FALSE(d.IsModal());
        // After the Hide pass this does the real unload; after the Unload pass it has nothing to
        // do. Settling then lets the next pass begin with a new dialog.
        Forms::Unload(d);
        settle();
    }
}

TEST_F(LifecycleTest, TimersKeepTickingWhileAModalFormIsOpen)
{
    frmProbe& owner = Forms::Get<frmProbe>();
    owner.Show();
    frmDialog& d = Forms::Get<frmDialog>();
    // the dialog's own timer ends the modal wait after three ticks
    d.tmr.SetInterval(5);
    // The comparison with 3 hides the form once, on the third tick, and the count is read as soon
    // as Show returns.
    d.tmr.Tick = [&]() {
        if (++d.ticks == 3)
            d.Hide();
    };
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&]() { d.Hide(); });
    guard.start(5000);
    d.Show(vbModal, &owner);
    EXPECT_EQ(d.ticks, 3);
    EXPECT_TRUE(guard.isActive());
}

class frmResizable : public Form {
public:
    std::vector<QString> seen;
protected:
    void Form_Resize() override { seen.push_back("form"); }
    void Form_Activate() override { seen.push_back("activate"); }
};

TEST_F(LifecycleTest, ResizeReachesTheFormAndItsListeners)
{
    frmResizable& f = Forms::Get<frmResizable>();
    int listened = 0;
    // The listener captures locals of this test by reference; the id returned by Add is needed to
    // remove it again.
    const int id = f.ResizeListeners.Add([&]() {
        ++listened;
        EXPECT_FALSE(f.seen.empty()) << "the form's own handler runs first";
    });
    f.Show();
    // Showing the form may itself raise resizes, so both records are reset before the Move under
    // test.
    f.seen.clear();
    listened = 0;
    f.Move(0, 0, 6000, 4500);
    settle();
    // One Move may arrive as several resize events, so the test asks for at least one and not for
    // an exact number.
    EXPECT_GE(std::count(f.seen.begin(), f.seen.end(), QString("form")), 1);
    EXPECT_GE(listened, 1);
    f.ResizeListeners.Remove(id);
    listened = 0;
    f.SetWidth(3000);
    settle();
    EXPECT_EQ(listened, 0);
}

TEST_F(LifecycleTest, ActivateOnShowAndOnComingBackFromAnotherForm)
{
    frmResizable& f = Forms::Get<frmResizable>();
    frmOther& other = Forms::Get<frmOther>();
    f.Show();
    settle();
    EXPECT_EQ(std::count(f.seen.begin(), f.seen.end(), QString("activate")), 1);
    other.Show();
    settle();
    f.SetFocus();
    settle();
    // The count is cumulative: one from Show and one from the return after the other form was
    // active.
    EXPECT_EQ(std::count(f.seen.begin(), f.seen.end(), QString("activate")), 2);
}

} // namespace
