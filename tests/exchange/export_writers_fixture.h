#pragma once

// The export window over the sample collection and the titles the writers'
// edge cases need, with a folder for temporary files of its own.

#include "export_test_fixture.h"

#include "core/shared_state.h"

namespace exporttest {

// Besides the sample collection: a type "Odd" of the audio platform with a
// title whose track rows are missing and one without tracks, a data disc
// with a listing, and a second title of type "Pop".
inline void AddWriterTitles(dao::Database& db)
{
    const char* statements[] = {
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (6, 'Odd', 1)",
        "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (6, 'Strange', 6)",
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (5, 'Archive', 3)",
        "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (5, 'Weekly', 5)",
        "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (5, 'Self', 3)",
        "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
        "rating, TitleID, NumTracks) VALUES (5, 'Silent <&> Disc', 1, 1, 1, 6, 6, 1, 1, 70, -2, 12)",
        "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
        "rating, TitleID, NumTracks, listing) VALUES (6, 'No Tracks', 1, 1, 1, 6, 6, 1, 1, 75, 255, 0, 'lost')",
        "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
        "rating) VALUES (8, 'Pop Caf\xc3\xa9', 1, 3, 1, 3, 3, 1, 1, 30)",
    };
    for (const char* s : statements)
        db.Execute(QString::fromUtf8(s));
    dao::RecordsetPtr rs = db.OpenRecordset("title");
    rs->AddNew();
    rs->Fields("nmcd") = Variant("Backups");
    rs->Fields("nrcds") = Variant(int32_t(1));
    rs->Fields("idvendor") = Variant(int32_t(5));
    rs->Fields("idplatform") = Variant(int32_t(3));
    rs->Fields("idtype") = Variant(int32_t(5));
    rs->Fields("idspecific") = Variant(int32_t(5));
    rs->Fields("idmediatype") = Variant(int32_t(1));
    rs->Fields("rating") = Variant(int32_t(40));
    rs->Fields("listing") = Variant("a\r\nb\r\nc");
    rs->Fields("memo") = Variant(NoValueMarker);
    rs->Update();
    rs = db.OpenRecordset("select * from title where idcd = 6");
    rs->Edit();
    rs->Fields("memo") = Variant(NoValueMarker);
    rs->Update();
}

class ExportWritersTest : public ExportTest {
protected:
    void SetUp() override
    {
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", scratch.path().toUtf8());
        prepareCatalog = AddWriterTitles;
        ExportTest::SetUp();
    }
    void TearDown() override
    {
        ExportTest::TearDown();
        qputenv("TMPDIR", oldTmp);
    }
    // One destination over a folder and scope; the summary stays on.
    void run(int destination, const QString& folder, int scope)
    {
        SelectFolder(folder);
        onlyDestination(destination);
        window().Option1(scope).SetValue(true);
        pressOK();
    }
    void addTrack(int32_t idcd, int16_t trackId, const QString& name)
    {
        dao::RecordsetPtr rs = gDatabase->OpenRecordset("Tracks");
        rs->AddNew();
        rs->Fields("idcd") = Variant(idcd);
        rs->Fields("TrackID") = Variant(trackId);
        rs->Fields("TrackName") = Variant(name);
        rs->Update();
    }

    TempFolder scratch;
    QByteArray oldTmp;
};

} // namespace exporttest
