/*
 * Runs the lookup window inside the started program, where the folder selected in the main
 * window's tree decides what it opens on. The catalogue is written before the program starts, so
 * the tree is built from it. One test walks through several folders, the other follows a change
 * from the modal window back into the tree.
 */
#include "editors/lookup_list_window.h"

#include "support/program_harness.h"
#include "core/shared_state.h"
#include "core/search_dialog.h"

#include <QTimer>

namespace {

QString selected(const ListControl& list)
{
    return list.ListIndex() >= 0 ? list.List(list.ListIndex()) : QString();
}

class LookupListWindowOnAFolder : public ProgramUnderTest {
protected:
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        WriteCatalog(harness::AddCollection);
        StartProgram();
    }
};

TEST_F(LookupListWindowOnAFolder, StartsOnTheFolderSelectedInTheMainWindow)
{
    // The key1key1 case shows that the type follows the folder: without it the first entry in
    // sorted order, Pop, would be selected instead of Rock.
    const struct {
        const char* folder;
        const char* platform;
        const char* type;
    } cases[] = {
        {"root", "Audio", "Pop"},
        {"search", "Audio", "Pop"},
        {"key2", "PC Software", "Tools"},
        {"key1key1", "Audio", "Rock"},
        {"key1", "Audio", "Pop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        SelectFolder(QString::fromLatin1(c.folder));
        Forms::Unload<frmFind>();  // the empty search folder opens the search dialog
        frmDatabase& w = Forms::Get<frmDatabase>();
        EXPECT_EQ(selected(w.cmbPlatform), QString::fromLatin1(c.platform));
        EXPECT_EQ(selected(w.lstType), QString::fromLatin1(c.type));
        EXPECT_EQ(w.cmbMediatype.ListIndex(), 0);
        // Closing the window here lets the next round open it afresh on its own folder.
        Forms::Unload(w);
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(LookupListWindowOnAFolder, AShownPlatformReturnsToTheTreeWhenTheWindowHasClosed)
{
    frmMain& main = Forms::Get<frmMain>();
    // The hidden platform must be missing from the tree at first, or finding it at the end would
    // prove nothing.
    ASSERT_EQ(main.TV1.Nodes().Find(QStringLiteral("key6")), nullptr);
    const dao::DatabasePtr before = gDatabase;

    // Has to be queued before the click handler, which returns only once the window has closed;
    // the timer then fires in the modal event loop.
    QTimer::singleShot(0, [] {
        frmDatabase& w = Forms::Get<frmDatabase>();
        for (int i = 0; i < w.cmbPlatform.ListCount(); ++i)
            if (w.cmbPlatform.List(i) == QLatin1String("Laser Discs"))
                w.cmbPlatform.SetListIndex(i);
        w.chkVisiblePlatform.SetValue(vbChecked);
        w.cmdDone.Press();
    });
    main.mnuListviewMaintenance_Click();  // modal until Done

    EXPECT_FALSE(Forms::IsLoaded<frmDatabase>());
    EXPECT_NE(gDatabase, before);  // compacted and reopened behind the progress window
    EXPECT_NE(main.TV1.Nodes().Find(QStringLiteral("key6")), nullptr);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
