#include "exchange/download_window.h"
#include "exchange/live_update.h"
#include "tests/platform/inet/http_test_server.h"

#include "core/exchange_entry.h"
#include "core/shared_state.h"
#include "platform/runtime/dialogs.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

const QByteArray kUpdater = "updater program bytes";

class LiveUpdate : public ::testing::Test {
protected:
    LiveUpdate()
        : server([this](const HttpRequest& r) {
              std::lock_guard lock(mutex);
              if (r.path == "/software/updates/corvale.ini")
                  return HttpReply::file(ini, r);
              if (r.path == "/files/up.exe")
                  return HttpReply::file(kUpdater, r);
              HttpReply missing;
              missing.status = 404;
              missing.reason = "Not Found";
              return missing;
          })
    {
        settings::SetValue(QStringLiteral("UpdateServer"), server.base());
        gUpdaterPath.clear();
    }
    ~LiveUpdate() override
    {
        settings::Reset(QStringLiteral("UpdateServer"));
        Forms::Unload<frmDownload>();
    }

    void serveIni(const QString& major2, const QString& lastRelease = {})
    {
        std::lock_guard lock(mutex);
        ini = ("[LastRelease]\r\n" + lastRelease + "\r\n[Major2]\r\n" + major2 + "\r\nURL=" + server.url("/files/up.exe")
               + "\r\n")
                  .toLatin1();
    }

    std::mutex mutex;
    QByteArray ini;
    HttpTestServer server;
};

} // namespace

TEST_F(LiveUpdate, NewerRevisionIsOfferedAndItsUpdaterDownloaded)
{
    serveIni(QStringLiteral("minor=4\r\nrevision=1\r\nfilename=up.exe"));
    DialogScript script;
    script.answer(vbYes);
    ASSERT_TRUE(Exchange().downloadUpdate);
    EXPECT_TRUE(Exchange().downloadUpdate());
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().prompt, QStringLiteral("Update Corvale from version 2.4.0 to 2.4.1?"));
    EXPECT_EQ(script.last().title, QStringLiteral("Proceed with Live-Update?"));
    EXPECT_EQ(script.last().buttonSet, vbYesNoCancel);
    EXPECT_EQ(gUpdaterPath, GetWindowsTempDir() + QStringLiteral("/up.exe"));
    EXPECT_EQ(ReadBytes(gUpdaterPath, 0, 100), kUpdater);
    EXPECT_TRUE(Forms::IsLoaded<frmDownload>());
    EXPECT_FALSE(Forms::Get<frmDownload>().Visible());
    EXPECT_EQ(Forms::Get<frmDownload>().sLocalFile, gUpdaterPath);
}

TEST_F(LiveUpdate, MessagesWhenNothingIsDownloaded)
{
    struct Case {
        QString major2;
        QString lastRelease;
        QList<int> answers;
        QStringList prompts;
    };
    const QString latest = QStringLiteral("You allready have the latest version of release 2. Nothing to update.");
    const QList<Case> cases = {
        {QStringLiteral("minor=3\r\nrevision=9"), QString(), {vbOK}, {latest}},
        {QStringLiteral("minor=4\r\nrevision=0"), QString(), {vbOK}, {latest}},
        {QString(), QString(), {vbOK}, {latest}},
        {QStringLiteral("minor=5"), QString(), {vbNo, vbOK}, {QString(), QStringLiteral("User doesn't want to update Corvale.")}},
        {QStringLiteral("minor=5"), QString(), {vbCancel, vbOK}, {QString(), QStringLiteral("User doesn't want to update Corvale.")}},
        {QStringLiteral("minor=4"), QStringLiteral("LatestMajor=3\r\nProductInfo=http://example.invalid/new"),
         {vbOK, vbOK},
         {latest, QStringLiteral("Version 3 has been released. You can download it manually from our website at:\r\n"
                                 "http://example.invalid/new")}},
        {QStringLiteral("minor=x"), QStringLiteral("LatestMajor=99999"), {vbOK}, {latest}},
    };
    for (const Case& c : cases) {
        serveIni(c.major2, c.lastRelease);
        DialogScript script;
        for (int a : c.answers)
            script.answer(a);
        EXPECT_FALSE(frmDownload::Update()) << c.major2.toStdString();
        ASSERT_EQ(script.count(), c.prompts.size()) << c.major2.toStdString();
        for (int i = 0; i < c.prompts.size(); ++i) {
            if (!c.prompts[i].isEmpty()) {
                EXPECT_EQ(script.boxes()[i].prompt, c.prompts[i]) << c.major2.toStdString();
            }
        }
        EXPECT_EQ(script.last().title, QStringLiteral("Live-Update"));
        EXPECT_EQ(gUpdaterPath, GetWindowsTempDir() + QStringLiteral("/CorvaleUpdate.exe"));
        EXPECT_FALSE(FileExists(gUpdaterPath));
    }
}

TEST_F(LiveUpdate, UpdaterAlwaysLandsInTheUpdateFolder)
{
    EXPECT_EQ(UpdaterFileName(QStringLiteral("C:\\Windows\\up.exe")), QStringLiteral("up.exe"));
    EXPECT_EQ(UpdaterFileName(QStringLiteral("../../bin/up.exe")), QStringLiteral("up.exe"));
    EXPECT_EQ(UpdaterFileName(QStringLiteral("d:up.exe")), QStringLiteral("up.exe"));
    EXPECT_EQ(UpdaterFileName(QStringLiteral("folder/")), QStringLiteral("CorvaleUpdate.exe"));
    EXPECT_EQ(UpdaterFileName(QStringLiteral("..")), QString());

    serveIni(QStringLiteral("minor=5\r\nfilename=..\\..\\up.exe"));
    {
        DialogScript script;
        script.answer(vbYes);
        EXPECT_TRUE(frmDownload::Update());
        EXPECT_EQ(gUpdaterPath, GetWindowsTempDir() + QStringLiteral("/up.exe"));
    }
    serveIni(QStringLiteral("minor=5\r\nfilename=/tmp/.."));
    DialogScript script;
    script.answer(vbOK);
    EXPECT_FALSE(frmDownload::Update());
    EXPECT_EQ(gUpdaterPath, QString());
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().title, QStringLiteral("Live-Update"));
}

TEST_F(LiveUpdate, EarlierProtectedUpdaterIsReplaced)
{
    serveIni(QStringLiteral("minor=4\r\nrevision=2\r\nfilename=up.exe"));
    const QString path = GetWindowsTempDir() + QStringLiteral("/up.exe");
    WriteBytes(path, 0, "an old and much longer updater file");
    SetAttr(path, vbReadOnly | vbHidden);
    DialogScript script;
    script.answer(vbYes);
    EXPECT_TRUE(frmDownload::Update());
    EXPECT_EQ(ReadBytes(path, 0, 100), kUpdater);
}

TEST_F(LiveUpdate, MissingIniEndsWithTheDownloadsOwnMessage)
{
    settings::SetValue(QStringLiteral("UpdateServer"), server.url(QStringLiteral("/elsewhere")));
    DialogScript script;
    script.answer(vbOK);
    EXPECT_FALSE(frmDownload::Update());
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().title, QStringLiteral("File Not Found"));
    EXPECT_FALSE(Forms::IsLoaded<frmDownload>());
}

TEST(LiveUpdateAddress, BareHostGetsHttp)
{
    settings::SetValue(QStringLiteral("UpdateServer"), QStringLiteral("updates.example.invalid/"));
    EXPECT_EQ(UpdateIniUrl(), QStringLiteral("http://updates.example.invalid/software/updates/corvale.ini"));
    settings::Reset(QStringLiteral("UpdateServer"));
}
