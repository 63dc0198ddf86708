#pragma once

#include "core/catalog_db.h"
#include "core/shared_state.h"
#include "core/startup_status.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "support/catalog_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>

// The program's folder in a temporary folder, with the template in it, the
// settings in a folder of their own, the splash texts recorded and the
// message boxes answered by script.
class CatalogDbTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(temp.file(QStringLiteral("config"))));
        SetAppPath(temp.path());
        SetAppEXEName(QStringLiteral("corvale"));
        SetStartupStatusSink([this](const QString& text) { statusTexts << text; });
        SetStartupQuestionHook([this] { ++questionsPrepared; });
        ResetSharedState();
    }
    void TearDown() override
    {
        ResetSharedState();
        SetStartupStatusSink({});
        SetStartupQuestionHook({});
        SetAppPath(QString());
        qputenv("XDG_CONFIG_HOME", savedConfig_);
    }

    QString programFile(const QString& name) const { return temp.file(name); }
    void makeTemplate(const catalog::SchemaOptions& options = {})
    {
        fixture::MakeCatalog(programFile(QStringLiteral("data.dll")), fixture::TestPassword, options);
    }
    // A catalogue in place, as a previous run left it.
    void makeCatalog(const catalog::SchemaOptions& options = {})
    {
        fixture::MakeCatalog(programFile(QStringLiteral("data.cdb")), fixture::TestPassword, options);
    }
    // That catalogue opened as start-up opens it, with the sample titles.
    void openSampleCatalogue()
    {
        makeCatalog();
        gDatabasePath = programFile(QStringLiteral("data.cdb"));
        gDatabasePassword = fixture::TestPassword;
        OpenMainDatabase();
        fixture::AddSampleTitles(*gDatabase);
    }

    TempFolder temp;
    DialogScript boxes;
    QStringList statusTexts;
    int questionsPrepared = 0;

private:
    QByteArray savedConfig_;
};

// The error a step raises, 0 when none.
template <class Step>
RtError ErrorOf(Step&& step)
{
    try {
        step();
    } catch (const RtError& e) {
        return e;
    }
    return RtError(0, QString());
}
