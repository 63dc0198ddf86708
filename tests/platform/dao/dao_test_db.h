#pragma once

#include "platform/dao/dao.h"
#include "support/temp_folder.h"

#include <QString>

// A small database in the engine's format for the engine's own tests.
struct TestDb {
    TempFolder folder;
    QString path = folder.file(QStringLiteral("test.cdb"));
    dao::DatabasePtr db;

    explicit TestDb(const QString& password = QStringLiteral("secret"))
    {
        db = dao::DBEngine().CreateDatabase(path, dao::dbLangGeneral + QStringLiteral(";pwd=") + password);
        db->Execute(QStringLiteral(
            "CREATE TABLE item (id COUNTER, name TEXT(10), note LONGTEXT, qty TINYINT, small SMALLINT, "
            "big INTEGER, ratio REAL, flag YESNO NOT NULL DEFAULT True, day DATETIME, code INTEGER)"));
        db->Execute(QStringLiteral("CREATE UNIQUE INDEX item_code ON item (code)"));
        db->Execute(QStringLiteral(
            "CREATE TABLE part (item INTEGER REFERENCES item (id) ON DELETE CASCADE, pos SMALLINT, name TEXT(20))"));
    }

    void addItems(int count)
    {
        db->BeginTrans();
        for (int i = 1; i <= count; ++i)
            db->Execute(QStringLiteral("INSERT INTO item (name, qty) VALUES ('n%1', %2)").arg(i).arg(i % 200));
        db->CommitTrans();
    }

    // Closes the database and lets it go: the file at rest for the next opener.
    void closeFile()
    {
        db->Close();
        db.reset();
    }

    QString connect(const QString& password = QStringLiteral("secret")) const
    {
        return QStringLiteral(";pwd=") + password;
    }
};

// The engine error a step raises; 0 when it succeeds.
template <class Step>
int EngineErrorOf(Step&& step)
{
    try {
        step();
    } catch (const RtError& e) {
        return e.number();
    }
    return 0;
}
