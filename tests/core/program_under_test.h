#pragma once

// The program started for real in a folder of its own: a catalogue
// "data.cdb" with a small collection, the settings and the folder that plays
// the Windows directory in temporary folders, and the main window loaded
// through its whole start-up. Message boxes go to a DialogScript that the
// test fills.

#include "core/main_window.h"
#include "core/shared_state.h"
#include "core/views.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/win/single_instance.h"

#include "support/catalog_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <functional>

namespace program {

// The sample collection of the catalogue fixture plus titles that the search
// and the lookup window need: a title with quotes, a hidden platform 6 with
// its own type, vendor and title.
inline void AddCollection(dao::Database& db)
{
    fixture::AddSampleTitles(db);
    const char* statements[] = {
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (3, 'Pop', 1)",
        "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (3, 'Britpop', 3)",
        "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (3, 'The Wanderers', 1)",
        "INSERT INTO mediatype (idmediatype, nmmediatype, iddevicetype) VALUES (2, 'DVD-R', 1)",
        "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
        "label, rating, NumTracks, memo) VALUES (3, 'Rock ''n'' Roll Forever', 2, 3, 1, 3, 3, 2, 1, 'RNR', 20, 2, "
        "'a 50% discount_copy')",
        "INSERT INTO Tracks VALUES (3, 0, 'Johnny''s Boogie')",
        "INSERT INTO Tracks VALUES (3, 1, 'Twist Again')",
        "INSERT INTO platform (idplatform, nmplatform, visible) VALUES (6, 'Laser Discs', 0)",
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (4, 'Concerts', 6)",
        "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (4, 'Pioneer', 6)",
    };
    for (const char* s : statements)
        db.Execute(QString::fromUtf8(s));
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        oldData_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        SetAppPath(app.path());
        ResetSharedState();
        // Each test program holds a lock of its own, apart from a running Corvale.
        ClaimSingleInstance(QStringLiteral("corvale-test-%1").arg(QCoreApplication::applicationPid()));
        Forms::SetLastFormUnloadedHandler([] {});
        SetClosingAnswers(false);

        fixture::MakeCatalog(catalogPath());
        {
            dao::DatabasePtr db = fixture::OpenCatalog(catalogPath());
            AddCollection(*db);
            if (prepareCatalog)
                prepareCatalog(*db);
            db->Close();
        }
    }

    void TearDown() override
    {
        // Leave the catalogue alone unless a test closes the program itself.
        if (Forms::IsLoaded<frmMain>()) {
            gAbortStartup = true;
            Forms::Get<frmMain>().SetMousePointer(vbArrow);
            Forms::Unload<frmMain>();
        }
        for (Form* f : Forms::Loaded())
            Forms::Unload(*f);
        ResetSharedState();
        SetClosingAnswers(false);
        SetAppPath(QString());
        qputenv("XDG_CONFIG_HOME", oldConfig_);
        qputenv("XDG_DATA_HOME", oldData_);
    }

    // Runs the start-up; the main window is shown afterwards.
    frmMain& start()
    {
        frmMain& main = Forms::Get<frmMain>();
        EXPECT_TRUE(Forms::IsLoaded<frmMain>());
        return main;
    }

    QString catalogPath() const { return app.file(QStringLiteral("data.cdb")); }
    QString compactionPath() const { return app.file(QStringLiteral("data.compacted")); }

    // Selects a folder of the main window's tree by key and lists it.
    void selectFolder(const QString& key)
    {
        SelectFolderNode(int16_t(Forms::Get<frmMain>().TV1.Nodes()(key).Index()));
    }

    TempFolder app;
    TempFolder config;
    TempFolder data;
    DialogScript boxes;
    // Called on the open catalogue before the program starts.
    std::function<void(dao::Database&)> prepareCatalog;

private:
    QByteArray oldConfig_;
    QByteArray oldData_;
};

} // namespace program
