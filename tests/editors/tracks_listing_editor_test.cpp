#include "support/program_harness.h"

#include "core/shared_state.h"

#include <QTest>

namespace {

// Title 3 of the listing platform with a listing, title 4 with the empty
// marker as its listing, title 5 an audio title without track rows.
const QStringList kMore = {
    "INSERT INTO type (idtype, nmtype, idplatform) VALUES (3, 'Backups', 3)",
    "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (3, 'Weekly', 3)",
    "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (3, 'Self', 3)",
    "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
    "rating, listing) VALUES (3, 'Backup 12', 1, 3, 3, 3, 3, 1, 1, 60, 'a.txt')",
    "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
    "rating) VALUES (4, 'Backup 13', 1, 3, 3, 3, 3, 1, 1, 60)",
    "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
    "rating) VALUES (5, 'Jazz', 1, 1, 1, 1, 1, 1, 1, 60)",
};

class TrackEditorTest : public ProgramUnderTest {
protected:
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        StartForEditor(kMore);
        dao::RecordsetPtr rs = gDatabase->OpenRecordset("select * from title where idcd = 4");
        rs->Edit();
        rs->Fields("listing") = Variant(NoValueMarker);
        rs->Update();
    }

    // Opens the track editor and gives back its caption and text as shown.
    std::pair<QString, QString> Show(const std::function<void(frmTracksListing&)>& then = {})
    {
        std::pair<QString, QString> seen;
        WithTrackEditor([&](frmTracksListing& t) {
            // Read before the callback runs, so the returned pair is what the window opened with,
            // whatever the callback types afterwards.
            seen = {t.Caption(), t.Text1.Text()};
            if (then)
                then(t);
        });
        return seen;
    }
};

TEST_F(TrackEditorTest, ShowsTheStoredTracksOrListing)
{
    struct Case {
        int32_t id;
        QString caption, text;
    };
    // Titles 1 and 5 lie on the track side, 3 and 4 on the listing side. A title without track
    // rows and one holding the marker both give an empty text, so the marker itself must not reach
    // the box.
    const Case cases[] = {
        {1, "Edit tracks here...", "Death on Two Legs\r\nLazing on a Sunday Afternoon\r\nBohemian Rhapsody"},
        {5, "Edit tracks here...", ""},
        {3, "Edit listing here...", "a.txt"},
        {4, "Edit listing here...", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        frmEdit& e = OpenToEdit(c.id);
        const auto [caption, text] = Show();
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(text, c.text);
        Forms::Unload(e);
        Settle();
        EXPECT_FALSE(Forms::IsLoaded<frmTracksListing>());  // it goes with the title editor
    }
}

TEST_F(TrackEditorTest, CancelPutsBackTheTextOfThisShowing)
{
    OpenToEdit(1);
    // Typing, OK; typing again, Esc: the text after the OK comes back.
    Show([](frmTracksListing& t) {
        // Clears the three stored tracks, so the confirmed text is exactly First and not an
        // addition to them.
        t.Text1.SetText(QString());
        Type(t.Text1, "First");
        Click(t.cmdOK);
    });
    const auto [caption, text] = Show([](frmTracksListing& t) {
        Type(t.Text1, " and more");
        Key(t.Text1, Qt::Key_Escape);
    });
    // The opening text proves that OK kept First; the next line proves that Esc dropped what was
    // typed after it.
    EXPECT_EQ(text, "First");
    EXPECT_EQ(Forms::Get<frmTracksListing>().Text1.Text(), "First");

    // The Cancel button does the same.
    Show([](frmTracksListing& t) {
        Type(t.Text1, "!");
        Click(t.cmdCancel);
    });
    EXPECT_EQ(Forms::Get<frmTracksListing>().Text1.Text(), "First");
    EXPECT_TRUE(Forms::IsLoaded<frmTracksListing>());
}

TEST_F(TrackEditorTest, RestorePutsBackTheTextAsLoaded)
{
    OpenToEdit(3);
    // Confirming b.txt first separates Restore from Cancel: Cancel would go back to b.txt, Restore
    // goes back to the a.txt read from the title.
    Show([](frmTracksListing& t) {
        t.Text1.SetText("b.txt");
        Click(t.cmdOK);
    });
    QString restored;
    bool visible = false;
    Show([&](frmTracksListing& t) {
        Click(t.cmdRestore);
        restored = t.Text1.Text();
        visible = t.Visible();
    });
    EXPECT_EQ(restored, "a.txt");
    EXPECT_TRUE(visible);  // Restore leaves the window open
}

TEST_F(TrackEditorTest, AddingHoldsOneTextPerMode)
{
    Main().TV1.SetSelectedItem(&Main().TV1.Nodes()("root"));
    frmEdit& e = OpenToAdd();
    Choose(e.Combo1(0), "Audio");
    const auto first = Show([](frmTracksListing& t) {
        Type(t.Text1, "Take Five");
        Click(t.cmdOK);
    });
    EXPECT_EQ(first.first, "TracksListing");  // nothing read when adding
    EXPECT_EQ(first.second, "");

    // Changing the platform switches to the other text. It starts empty, and Take Five must wait
    // untouched until the platform is Audio again.
    Choose(e.Combo1(0), "Data Discs");
    const auto listing = Show([](frmTracksListing& t) {
        Type(t.Text1, "readme.txt");
        Click(t.cmdRestore);  // the text loaded at the first opening: empty
        EXPECT_EQ(t.Text1.Text(), "");
        Type(t.Text1, "setup.exe");
        Click(t.cmdOK);
    });
    EXPECT_EQ(listing.first, "Edit listing here...");
    EXPECT_EQ(listing.second, "");

    Choose(e.Combo1(0), "Audio");
    const auto tracks = Show();
    EXPECT_EQ(tracks.first, "Edit tracks here...");
    EXPECT_EQ(tracks.second, "Take Five");

    Choose(e.Combo1(0), "Data Discs");
    EXPECT_EQ(Show().second, "setup.exe");
}

TEST_F(TrackEditorTest, EachModeShowsItsStoredTextWhenFirstShown)
{
    // Gives both titles a text on the side their platform does not use, so a switch of platform
    // has something of its own to read.
    gDatabase->Execute("UPDATE title SET listing = 'stored' WHERE idcd = 1");
    gDatabase->Execute("INSERT INTO Tracks VALUES (3, 0, 'Intro')");
    const struct {
        int32_t id;
        const char* otherPlatform;
        const char* first;
        const char* other;
    } cases[] = {
        {1, "Data Discs", "Death on Two Legs\r\nLazing on a Sunday Afternoon\r\nBohemian Rhapsody", "stored"},
        {3, "Audio", "a.txt", "Intro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        frmEdit& e = OpenToEdit(c.id);
        const QString firstPlatform = e.Combo1(0).Text();
        EXPECT_EQ(Show([](frmTracksListing& t) {
                      t.Text1.SetText(t.Text1.Text() + "!");
                      Click(t.cmdOK);
                  }).second,
                  QString::fromUtf8(c.first));
        Choose(e.Combo1(0), QString::fromUtf8(c.otherPlatform));
        EXPECT_EQ(Show([](frmTracksListing& t) {
                      Click(t.cmdRestore);  // the text this mode was read with
                      Click(t.cmdCancel);
                  }).second,
                  QString::fromUtf8(c.other));
        // Restore must have used this mode's own loaded text; a single shared copy would bring
        // back the first mode's text here.
        EXPECT_EQ(Forms::Get<frmTracksListing>().Text1.Text(), QString::fromUtf8(c.other));
        // Back in the first mode: the text confirmed there, not the other's.
        Choose(e.Combo1(0), firstPlatform);
        EXPECT_EQ(Show().second, QString::fromUtf8(c.first) + "!");
        Forms::Unload(e);
        Settle();
    }
}

TEST_F(TrackEditorTest, TitleBarCloseUnloadsAndTheNextShowLoadsAfresh)
{
    OpenToEdit(5);
    Show([](frmTracksListing& t) {
        Type(t.Text1, "thrown away");
        // Closing by the title bar unloads the window, unlike Cancel, so the typed text goes with
        // it and the next showing reads title 5 again, which has no tracks.
        t.widget()->close();
    });
    EXPECT_FALSE(Forms::IsLoaded<frmTracksListing>());
    EXPECT_EQ(Show().second, "");
}

} // namespace
