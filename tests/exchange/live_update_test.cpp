/*
 * Runs the live update from end to end against a local HTTP server and checks the message boxes,
 * the global updater values and the files left in the update folder. The fixture's server answers
 * from fields that a test fills first; the test then scripts an answer for each box in the order
 * they will appear and calls frmDownload::Update. Settings, the download form and the updater
 * globals outlive a test, so whatever a test changes beyond the fixture's own cleanup it has to
 * put back itself. One group of checks needs no server and covers only the rules for addresses.
 */
#include "exchange/download_window.h"
#include "exchange/live_update.h"
#include "tests/platform/inet/http_test_server.h"

#include "core/exchange_entry.h"
#include "core/updater_check.h"
#include "core/shared_state.h"
#include "platform/runtime/dialogs.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings.h"

#include "support/temp_folder.h"
#include "support/updater_signing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <mutex>

namespace {

// At 21 bytes this is far shorter than the 100 the tests ask ReadBytes for, so a comparison with
// it also catches extra bytes at the end of the file.
const QByteArray kUpdater = "updater program bytes";

// Pairs a scripted server with the update settings that point to it. Each test gets a new
// instance, so changes to ini, updater or iniReply do not reach the next test.
class LiveUpdate : public ::testing::Test {
protected:
    LiveUpdate()
        : server([this](const HttpRequest& r) {
              // Requests are answered while the test is running, so the handler reads the replies
              // under the same lock that tests take to change ini or updater.
              std::lock_guard lock(mutex);
              if (r.path == "/software/updates/corvale.ini")
                  return iniReply ? iniReply(r) : HttpReply::file(ini, r);
              // Clearing updater gives a reply without a body, which stands for an empty file on
              // the server and not for a missing one.
              if (r.path == "/files/up.exe")
                  return updater.isEmpty() ? HttpReply() : HttpReply::file(updater, r);
              // Any other path is a 404; the test for a missing INI relies on it by moving the
              // server address to another folder.
              HttpReply missing;
              missing.status = 404;
              missing.reason = "Not Found";
              return missing;
          })
    {
        settings::SetValue(QStringLiteral("UpdateServer"), server.base());
        // The path is global, so without this a test could pass on the value an earlier update
        // left.
        gUpdaterPath.clear();
    }
    // A successful update leaves its form loaded but hidden, so it is unloaded here for the next
    // test.
    ~LiveUpdate() override
    {
        settings::Reset(QStringLiteral("UpdateServer"));
        Forms::Unload<frmDownload>();
    }

    // Both arguments are raw INI lines, with several keys joined by \r\n. The URL line comes last
    // so that it falls into the Major2 section, and it points to the updater of this test's own
    // server.
    void serveIni(const QString& major2, const QString& lastRelease = {})
    {
        std::lock_guard lock(mutex);
        ini = ("[LastRelease]\r\n" + lastRelease + "\r\n[Major2]\r\n" + major2 + "\r\nURL=" + server.url("/files/up.exe")
               + "\r\n")
                  .toLatin1();
    }

    // The test server speaks plain http, so every update first warns of it.
    static void expectPlainHttpWarning(DialogScript& script) { script.answer(vbOK); }
    // A failed ASSERT leaves only this helper and not the calling test; here it keeps boxes()[0]
    // from being read when no box was shown.
    static void checkPlainHttpWarning(const DialogScript& script)
    {
        ASSERT_GT(script.count(), 0);
        EXPECT_TRUE(script.boxes()[0].prompt.endsWith(QStringLiteral(
            ", is not secure.\r\nWhat it sends can be changed on its way; only the updater's signature protects "
            "the program.")))
            << script.boxes()[0].prompt.toStdString();
        EXPECT_EQ(script.boxes()[0].icon, vbExclamation);
        EXPECT_EQ(script.boxes()[0].title, QStringLiteral("Live-Update"));
    }
    static QString updateFolder() { return settings::UpdateFolder(); }

    // Guards ini and updater between the test and the server's handler.
    std::mutex mutex;
    QByteArray ini;
    QByteArray updater = kUpdater;
    std::function<HttpReply(const HttpRequest&)> iniReply;  // in place of serving ini
    // Declared last on purpose: the handler uses the fields above, so they must exist before the
    // server starts and outlast it when the fixture is destroyed.
    HttpTestServer server;
};

} // namespace

TEST_F(LiveUpdate, NewerRevisionIsOfferedAndItsUpdaterDownloaded)
{
    // The running program is 2.4.0, as the prompt below shows, so minor 4 with revision 1 is the
    // smallest step up.
    serveIni(QStringLiteral("minor=4\r\nrevision=1\r\nfilename=up.exe"));
    DialogScript script;
    expectPlainHttpWarning(script);
    script.answer(vbYes);
    // The update is called through the exchange entry, as a caller outside this module would; the
    // entry has to be filled in before it can be called.
    ASSERT_TRUE(Exchange().downloadUpdate);
    EXPECT_TRUE(Exchange().downloadUpdate());
    ASSERT_EQ(script.count(), 2);
    checkPlainHttpWarning(script);
    EXPECT_EQ(script.last().prompt, QStringLiteral("Update Corvale from version 2.4.0 to 2.4.1?"));
    EXPECT_EQ(script.last().title, QStringLiteral("Proceed with Live-Update?"));
    EXPECT_EQ(script.last().buttonSet, vbYesNoCancel);
    EXPECT_EQ(gUpdaterPath, updateFolder() + QStringLiteral("/up.exe"));
    EXPECT_EQ(ReadBytes(gUpdaterPath, 0, 100), kUpdater);
    // After a success the form stays loaded, out of sight, and keeps the path of the file it
    // fetched.
    EXPECT_TRUE(Forms::IsLoaded<frmDownload>());
    EXPECT_FALSE(Forms::Get<frmDownload>().Visible());
    EXPECT_EQ(Forms::Get<frmDownload>().sLocalFile, gUpdaterPath);
    // The folder and its files are the user's alone.
    struct stat st {};
    // lstat looks at the entry itself, so a link in its place would not pass with the mode of its
    // target.
    ASSERT_EQ(::lstat(QFile::encodeName(updateFolder()).constData(), &st), 0);
    // The mask drops the file type but keeps the set-id and sticky bits, so none of those may be
    // set either.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    for (const QString& name : {QStringLiteral("up.exe"), QStringLiteral("CORVALE.INI")}) {
        ASSERT_EQ(::lstat(QFile::encodeName(updateFolder() + QLatin1Char('/') + name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name.toStdString();
    }
}

TEST_F(LiveUpdate, MessagesWhenNothingIsDownloaded)
{
    // The prompts leave out the plain http warning, and an empty prompt means that the box is
    // expected but its text not compared.
    struct Case {
        QString major2;
        QString lastRelease;
        QList<int> answers;
        QStringList prompts;
    };
    const QString latest = QStringLiteral("You allready have the latest version of release 2. Nothing to update.");
    // Against 2.4.0, minor 3 with revision 9 is older, because the minor is compared first; 4.0 is
    // equal, and an empty section offers nothing. No and Cancel at the offer lead to the same
    // closing message. A newer major adds a second box after the usual one and starts no download.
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
    };
    for (const Case& c : cases) {
        serveIni(c.major2, c.lastRelease);
        DialogScript script;
        expectPlainHttpWarning(script);
        for (int a : c.answers)
            script.answer(a);
        EXPECT_FALSE(frmDownload::Update()) << c.major2.toStdString();
        ASSERT_EQ(script.count(), c.prompts.size() + 1) << c.major2.toStdString();
        // Box 0 is the warning, so prompt i belongs to box i + 1.
        for (int i = 0; i < c.prompts.size(); ++i) {
            if (!c.prompts[i].isEmpty()) {
                EXPECT_EQ(script.boxes()[i + 1].prompt, c.prompts[i]) << c.major2.toStdString();
            }
        }
        EXPECT_EQ(script.last().title, QStringLiteral("Live-Update"));
        // None of these INIs names a file, so the path takes the usual name; it is set even though
        // nothing was downloaded to it.
        EXPECT_EQ(gUpdaterPath, updateFolder() + QStringLiteral("/CorvaleUpdate.exe"));
        EXPECT_FALSE(FileExists(gUpdaterPath));
    }
}

TEST_F(LiveUpdate, InvalidUpdateInformationIsSaidToBeInvalid)
{
    // Numbers must be whole, not negative and within 16 signed bits: 40000 and 70000 are both
    // above 32767. One bad value spoils the whole INI: in the last case minor 5 alone would be an
    // offer, but the word in LatestMajor stops it.
    const struct {
        const char* what;
        QByteArray ini;  // empty: a well-formed INI with the values below
        QString major2;
        QString lastRelease;
    } cases[] = {
        {"no INI at all", "<html><body>Moved</body></html>\r\n", {}, {}},
        {"a word for the minor", {}, QStringLiteral("minor=five"), {}},
        {"a minor beyond 16 bits", {}, QStringLiteral("minor=40000"), {}},
        {"a negative revision", {}, QStringLiteral("minor=4\r\nrevision=-1"), {}},
        {"a fraction", {}, QStringLiteral("minor=4.5"), {}},
        {"a major beyond 16 bits", {}, QStringLiteral("minor=4"), QStringLiteral("LatestMajor=70000")},
        {"a word for the major", {}, QStringLiteral("minor=5"), QStringLiteral("LatestMajor=x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serveIni(c.major2, c.lastRelease);
        // Replaces what serveIni has just built, for the case whose answer is not an INI at all.
        if (!c.ini.isEmpty()) {
            std::lock_guard lock(mutex);
            ini = c.ini;
        }
        DialogScript script;
        expectPlainHttpWarning(script);
        script.answer(vbOK);
        EXPECT_FALSE(frmDownload::Update());
        // Only the warning and the refusal: the values are checked before any version is offered.
        ASSERT_EQ(script.count(), 2);
        EXPECT_EQ(script.last().prompt, QStringLiteral("The update information from the server is invalid. Nothing to update."));
        EXPECT_EQ(script.last().title, QStringLiteral("Live-Update"));
        EXPECT_EQ(script.last().icon, vbExclamation);
    }
}

TEST_F(LiveUpdate, UpdaterNamesAreLimitedToPlainCharacters)
{
    const QString fallback = QStringLiteral("CorvaleUpdate.exe");
    // The part after the last slash, backslash or colon is taken first and judged afterwards. What
    // remains may have up to 64 characters: 64 letters pass and 65 do not. A leading dash, the dot
    // names, an empty rest, and characters such as spaces, quotes, accents or control codes give
    // the usual name instead.
    const struct {
        QString given;
        QString name;
    } cases[] = {
        {QStringLiteral("C:\\Windows\\up.exe"), QStringLiteral("up.exe")},
        {QStringLiteral("../../bin/up.exe"), QStringLiteral("up.exe")},
        {QStringLiteral("d:up.exe"), QStringLiteral("up.exe")},
        {QStringLiteral("Up_date-2.4.1.bin"), QStringLiteral("Up_date-2.4.1.bin")},
        {QString(64, QLatin1Char('a')), QString(64, QLatin1Char('a'))},
        {QString(65, QLatin1Char('a')), fallback},
        {QStringLiteral("folder/"), fallback},
        {QStringLiteral(".."), fallback},
        {QStringLiteral("."), fallback},
        {QStringLiteral("-rf"), fallback},
        {QStringLiteral("a;rm -rf x;b.exe"), fallback},
        {QStringLiteral("`id`.exe"), fallback},
        {QStringLiteral("up$(id).exe"), fallback},
        {QStringLiteral("up\u00e9.exe"), fallback},
        {QStringLiteral("up\x01.exe"), fallback},
        {QStringLiteral("up.exe") + QChar(0) + QStringLiteral("x"), fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdaterFileName(c.given), c.name) << c.given.toStdString();

    // The same rule through a whole update: the first name loses its parent folders and becomes
    // up.exe in the update folder, the second is stored as CorvaleUpdate.exe.
    for (const QString& given : {QStringLiteral("..\\..\\up.exe"), QStringLiteral("-rf")}) {
        serveIni(QStringLiteral("minor=5\r\nfilename=") + given);
        DialogScript script;
        expectPlainHttpWarning(script);
        script.answer(vbYes);
        EXPECT_TRUE(frmDownload::Update());
        EXPECT_EQ(gUpdaterPath, updateFolder() + QLatin1Char('/') + UpdaterFileName(given));
        EXPECT_EQ(ReadBytes(gUpdaterPath, 0, 100), kUpdater);
    }
}

TEST_F(LiveUpdate, EarlierProtectedUpdaterIsReplaced)
{
    serveIni(QStringLiteral("minor=4\r\nrevision=2\r\nfilename=up.exe"));
    QDir().mkpath(updateFolder());
    const QString path = updateFolder() + QStringLiteral("/up.exe");
    // The old file has 35 bytes and the new one 21, so writing over it without truncating would
    // leave 14 old bytes for the last check to find.
    WriteBytes(path, 0, "an old and much longer updater file");
    // A read-only file cannot simply be opened for writing by an ordinary user, so the update has
    // to deal with the attribute itself.
    SetAttr(path, vbReadOnly | vbHidden);
    DialogScript script;
    expectPlainHttpWarning(script);
    script.answer(vbYes);
    EXPECT_TRUE(frmDownload::Update());
    EXPECT_EQ(ReadBytes(path, 0, 100), kUpdater);
}

TEST_F(LiveUpdate, LinksPlantedInTheUpdateFolderAreNeverWrittenThrough)
{
    serveIni(QStringLiteral("minor=5\r\nfilename=up.exe"));
    TempFolder elsewhere;
    QDir().mkpath(updateFolder());
    // Neither target exists, so a file appearing there can only come from a write that followed
    // the link.
    const QString iniTarget = elsewhere.file(QStringLiteral("planted.ini"));
    const QString updaterTarget = elsewhere.file(QStringLiteral("planted.exe"));
    // The update folder is shared with the other tests, and QFile::link fails when the name is
    // already taken.
    QFile::remove(updateFolder() + QStringLiteral("/CORVALE.INI"));
    QFile::remove(updateFolder() + QStringLiteral("/up.exe"));
    ASSERT_TRUE(QFile::link(iniTarget, updateFolder() + QStringLiteral("/CORVALE.INI")));
    ASSERT_TRUE(QFile::link(updaterTarget, updateFolder() + QStringLiteral("/up.exe")));
    DialogScript script;
    expectPlainHttpWarning(script);
    script.answer(vbYes);
    EXPECT_TRUE(frmDownload::Update());
    EXPECT_FALSE(QFileInfo::exists(iniTarget));
    EXPECT_FALSE(QFileInfo::exists(updaterTarget));
    // The link must have been replaced by a regular file, not just left alone while the download
    // went elsewhere.
    EXPECT_FALSE(QFileInfo(gUpdaterPath).isSymLink());
    EXPECT_EQ(ReadBytes(gUpdaterPath, 0, 100), kUpdater);
}

TEST_F(LiveUpdate, AnUpdateFolderThatIsNotPrivateIsMadeSoOrRefused)
{
    TempFolder place;
    // A folder others may enter becomes private.
    const QString open = place.file(QStringLiteral("open"));
    // The mode is set separately after creation, since the process umask would otherwise take bits
    // away from it.
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    settings::SetValue(QStringLiteral("UpdateFolder"), open);
    // Without a revision, minor 4 is no newer than 2.4.0, so the run ends after the INI is stored,
    // which is enough to show what happens to the folder.
    serveIni(QStringLiteral("minor=4"));
    {
        DialogScript script;
        expectPlainHttpWarning(script);
        script.answer(vbOK);
        EXPECT_FALSE(frmDownload::Update());
        EXPECT_EQ(script.last().title, QStringLiteral("Live-Update"));
        EXPECT_TRUE(FileExists(open + QStringLiteral("/CORVALE.INI")));
        // No permission may remain for the group or for others.
        EXPECT_EQ(QFileInfo(open).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther
                                                    | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup),
                  QFileDevice::Permissions());
    }
    // A link in the folder's place is refused, and nothing is fetched.
    const QString link = place.file(QStringLiteral("link"));
    // The target has just been made private by the first half, so the refusal can only be about
    // the link itself and not about the mode behind it.
    ASSERT_TRUE(QFile::link(open, link));
    settings::SetValue(QStringLiteral("UpdateFolder"), link);
    // The server has already answered the first half, so its requests are counted from here.
    const qsizetype before = server.requests().size();
    DialogScript script;
    expectPlainHttpWarning(script);
    script.answer(vbOK);
    EXPECT_FALSE(frmDownload::Update());
    ASSERT_EQ(script.count(), 2);
    EXPECT_EQ(script.last().prompt, QStringLiteral("The update folder ") + link
                                        + QStringLiteral(" cannot be made private to you, so nothing can be downloaded."));
    // The folder is checked before the INI is requested, so not even that request goes out.
    EXPECT_EQ(server.requests().size(), before);
    // The fixture's destructor resets the server address but not this setting, and later tests
    // would otherwise keep using the link.
    settings::Reset(QStringLiteral("UpdateFolder"));
}

TEST_F(LiveUpdate, MissingIniEndsWithTheDownloadsOwnMessage)
{
    // The INI's path is appended to this address, so the request becomes
    // /elsewhere/software/updates/corvale.ini and gets the 404.
    settings::SetValue(QStringLiteral("UpdateServer"), server.url(QStringLiteral("/elsewhere")));
    DialogScript script;
    expectPlainHttpWarning(script);
    script.answer(vbOK);
    EXPECT_FALSE(frmDownload::Update());
    ASSERT_EQ(script.count(), 2);
    EXPECT_EQ(script.last().title, QStringLiteral("File Not Found"));
    // Unlike after a success, the form is gone once the download has failed.
    EXPECT_FALSE(Forms::IsLoaded<frmDownload>());
}

TEST_F(LiveUpdate, AnUpdaterAddressOfAnotherKindIsRefused)
{
    for (const QString& url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/up.exe"),
                               QStringLiteral("up.exe"), QString()}) {
        {
            std::lock_guard lock(mutex);
            // Written by hand because serveIni adds a valid URL of its own; the empty string
            // stands for an INI with no URL line.
            ini = "[Major2]\r\nminor=5\r\n" + (url.isEmpty() ? QByteArray() : ("URL=" + url + "\r\n").toLatin1());
        }
        DialogScript script;
        expectPlainHttpWarning(script);
        script.answer(vbOK);
        EXPECT_FALSE(frmDownload::Update()) << url.toStdString();
        // Minor 5 would be worth an offer, but the address is judged first, so the user is not
        // asked about an update that cannot be fetched.
        ASSERT_EQ(script.count(), 2);
        EXPECT_EQ(script.last().prompt, QStringLiteral("The update server named no valid address for the update."));
    }
}

TEST(LiveUpdateAddress, SchemesOfTheServerAndTheUpdater)
{
    // A setting without a scheme gets https, a stated scheme is kept, and a trailing slash does
    // not become a double one.
    const struct {
        QString setting;
        QString iniUrl;
    } servers[] = {
        {QStringLiteral("updates.example.invalid/"), QStringLiteral("https://updates.example.invalid/software/updates/corvale.ini")},
        {QStringLiteral("https://updates.example.invalid"), QStringLiteral("https://updates.example.invalid/software/updates/corvale.ini")},
        {QStringLiteral("http://updates.example.invalid/"), QStringLiteral("http://updates.example.invalid/software/updates/corvale.ini")},
    };
    for (const auto& c : servers) {
        settings::SetValue(QStringLiteral("UpdateServer"), c.setting);
        EXPECT_EQ(UpdateIniUrl(), c.iniUrl);
    }
    // With the setting gone, the built-in address applies; the reset also restores it for later
    // tests, since no fixture does so here.
    settings::Reset(QStringLiteral("UpdateServer"));
    EXPECT_EQ(UpdateIniUrl(), QStringLiteral("https://www.varneksoftware.com/software/updates/corvale.ini"));

    const QString secureIni = QStringLiteral("https://u.example.invalid/software/updates/corvale.ini");
    const QString plainIni = QStringLiteral("http://u.example.invalid/software/updates/corvale.ini");
    // The updater's address may not be weaker than the INI's: after an https INI only https will
    // do, after a plain one both http and https. Other schemes, and text that is no address, are
    // refused even with the plain INI.
    EXPECT_TRUE(UpdaterUrlAllowed(QStringLiteral("https://cdn.example.invalid/up.exe"), secureIni));
    EXPECT_FALSE(UpdaterUrlAllowed(QStringLiteral("http://cdn.example.invalid/up.exe"), secureIni));
    EXPECT_TRUE(UpdaterUrlAllowed(QStringLiteral("http://cdn.example.invalid/up.exe"), plainIni));
    EXPECT_TRUE(UpdaterUrlAllowed(QStringLiteral("https://cdn.example.invalid/up.exe"), plainIni));
    EXPECT_FALSE(UpdaterUrlAllowed(QStringLiteral("file:///tmp/up.exe"), plainIni));
    EXPECT_FALSE(UpdaterUrlAllowed(QStringLiteral("No file found!!! Server maybe down or moved!!!."), plainIni));
}

TEST_F(LiveUpdate, AnUpdaterNamedLikeTheIniIsStoredUnderTheUsualName)
{
    // The comparison ignores case and comes after the folder part is removed. Both files go into
    // the same folder, so an updater under this name would take the place of the INI.
    for (const QString& given : {QStringLiteral("CORVALE.INI"), QStringLiteral("corvale.ini"), QStringLiteral("x/Corvale.Ini")})
        EXPECT_EQ(UpdaterFileName(given), QStringLiteral("CorvaleUpdate.exe")) << given.toStdString();
    serveIni(QStringLiteral("minor=4\r\nrevision=1\r\nfilename=CORVALE.INI"));
    DialogScript script;
    expectPlainHttpWarning(script);
    script.answer(vbYes);
    EXPECT_TRUE(frmDownload::Update());
    ASSERT_EQ(script.count(), 2);
    EXPECT_EQ(script.last().title, QStringLiteral("Proceed with Live-Update?"));
    EXPECT_EQ(gUpdaterPath, updateFolder() + QStringLiteral("/CorvaleUpdate.exe"));
    EXPECT_EQ(ReadBytes(gUpdaterPath, 0, 100), kUpdater);
}

// A 100 MB answer for the INI, made as it is sent: refused from its head,
// nothing of it kept, and only a little of it ever read.
TEST_F(LiveUpdate, AnIniBeyond64KBIsRefusedAndNothingOfItKept)
{
    iniReply = [](const HttpRequest&) {
        HttpReply r;
        // The body is produced while it is sent, so the 100 MB are never held in memory.
        r.generatedLength = 100 * 1024 * 1024;
        return r;
    };
    DialogScript script;
    expectPlainHttpWarning(script);
    script.answer(vbOK);
    EXPECT_FALSE(frmDownload::Update());
    ASSERT_EQ(script.count(), 2);
    EXPECT_EQ(script.last().prompt, QStringLiteral("The server's answer was too large: more than 64 KB for this file.\r\n"
                                                   "Nothing was downloaded."));
    EXPECT_EQ(script.last().title, QStringLiteral("Error Downloading File"));
    EXPECT_FALSE(QFileInfo::exists(updateFolder() + QStringLiteral("/CORVALE.INI")));
    // The limit is far above 64 KB because the server may already have handed data to the socket
    // buffers before the client closes the connection.
    EXPECT_LT(server.generatedSent(), 20 * 1024 * 1024);
}

TEST_F(LiveUpdate, ALoginInAnAddressIsNeverSentInClearAndThePasswordNeverShown)
{
    // Host and port without the scheme, so that a login can be put in front of them.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const struct {
        const char* what;
        QString serverSetting;
        QString updaterUrl;
        QString toldOf;  // the address the login box names
        // The order shows when the login box appears. For the server's address it comes before the
        // offer, for the updater's address after the user says yes. With a login in both, only the
        // first is reported, so there are still three boxes.
        QList<int> answers;
    } cases[] = {
        {"in the server's address", QStringLiteral("http://alice:pw0rd@") + host, server.url(QStringLiteral("/files/up.exe")),
         QStringLiteral("http://alice@") + host + QStringLiteral("/software/updates/corvale.ini"), {vbOK, vbOK, vbYes}},
        {"in the updater's address", server.base(), QStringLiteral("http://bob:s3cret@") + host + QStringLiteral("/files/up.exe"),
         QStringLiteral("http://bob@") + host + QStringLiteral("/files/up.exe"), {vbOK, vbYes, vbOK}},
        {"in both", QStringLiteral("http://alice:pw0rd@") + host,
         QStringLiteral("http://bob:s3cret@") + host + QStringLiteral("/files/up.exe"),
         QStringLiteral("http://alice@") + host + QStringLiteral("/software/updates/corvale.ini"), {vbOK, vbOK, vbYes}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings::SetValue(QStringLiteral("UpdateServer"), c.serverSetting);
        {
            std::lock_guard lock(mutex);
            ini = ("[Major2]\r\nminor=5\r\nfilename=up.exe\r\nURL=" + c.updaterUrl + "\r\n").toLatin1();
        }
        const qsizetype before = server.requests().size();
        DialogScript script;
        for (const int answer : c.answers)
            script.answer(answer);
        EXPECT_TRUE(frmDownload::Update());
        ASSERT_EQ(script.count(), 3);
        checkPlainHttpWarning(script);
        int loginBoxes = 0;
        for (const DialogRecord& box : script.boxes()) {
            // The user name may appear in a box, as toldOf shows, but the password may not, in any
            // of them.
            EXPECT_FALSE(box.prompt.contains(QLatin1String("pw0rd")) || box.prompt.contains(QLatin1String("s3cret")))
                << box.prompt.toStdString();
            if (box.prompt.startsWith(QLatin1String("The login in the address "))) {
                ++loginBoxes;
                EXPECT_EQ(box.prompt, QStringLiteral("The login in the address ") + c.toldOf
                                          + QStringLiteral(" is not sent, since the connection is not secure."));
                EXPECT_EQ(box.title, QStringLiteral("Live-Update"));
            }
        }
        EXPECT_EQ(loginBoxes, 1);
        const auto requests = server.requests();
        // One request for the INI and one for the updater: dropping the login does not stop the
        // download, it only goes out without an authorization header.
        ASSERT_EQ(requests.size(), before + 2);
        for (qsizetype i = before; i < requests.size(); ++i)
            EXPECT_TRUE(requests[i].header("authorization").isEmpty());
    }
}

TEST_F(LiveUpdate, AnEmptyUpdaterIsSaidToBeOneAndNothingStarts)
{
    serveIni(QStringLiteral("minor=5\r\nfilename=up.exe"));
    {
        std::lock_guard lock(mutex);
        // The handler now sends an empty body for the updater, while the INI still offers version
        // 2.5.
        updater.clear();
    }
    DialogScript script;
    expectPlainHttpWarning(script);
    // Yes accepts the offer, and OK closes the message that follows the empty download.
    script.answer(vbYes).answer(vbOK);
    EXPECT_FALSE(frmDownload::Update());
    ASSERT_EQ(script.count(), 3);
    EXPECT_EQ(script.last().prompt, QStringLiteral("The server sent an empty file for the update, so nothing was started."));
    EXPECT_EQ(script.last().title, QStringLiteral("Live-Update"));
    // The path is set, but the empty file is not left behind under it.
    EXPECT_FALSE(FileExists(gUpdaterPath));
}

// The maker's signed manifest travels from the INI to the check, which
// holds it against the version the INI announced.
TEST_F(LiveUpdate, TheSignedManifestDecidesWhichVersionMayStart)
{
    const UpdaterKey key;
    // Makes this key the one signatures are checked against; the setting is reset at the end so
    // that it does not affect other tests.
    key.Pin();
    // The manifest ties together the updater's bytes, its file name and version 2.4.1, and the
    // signature is made over that text.
    const updater::SignedManifest signedManifest =
        key.SignManifest(UpdaterManifest(kUpdater, QStringLiteral("up.exe"), QStringLiteral("2.4.1")));
    const QByteArray& text = signedManifest.text;
    const QByteArray& signature = signedManifest.signature;

    QStringList started;
    // Records the program instead of running it and reports success, so the result of
    // StartVerifiedUpdater depends on its checks alone.
    const updater::Launcher previous = updater::SetLauncher([&](const QString& program) {
        started << program;
        return true;
    });
    // The 2.4.1 updater announced as 2.4.1, then the same one announced as 2.4.2.
    for (const char* revision : {"1", "2"}) {
        SCOPED_TRACE(revision);
        // Base64 turns the manifest text and the binary signature into single INI values; the
        // update has to decode them back to the exact bytes, as compared below.
        serveIni(QStringLiteral("minor=4\r\nrevision=%1\r\nfilename=up.exe\r\nmanifest=%2\r\nsignature=%3")
                     .arg(QString::fromLatin1(revision), QString::fromLatin1(text.toBase64()),
                          QString::fromLatin1(signature.toBase64())));
        DialogScript script;
        expectPlainHttpWarning(script);
        script.answer(vbYes);
        ASSERT_TRUE(frmDownload::Update());
        // This is the version the INI announced, not the one in the manifest, which is what allows
        // the two to differ in the second round.
        EXPECT_EQ(gUpdaterVersion, QStringLiteral("2.4.") + QLatin1String(revision));
        EXPECT_EQ(gUpdaterManifest, text);
        EXPECT_EQ(gUpdaterSignature, signature);
        // Bytes, name and signature are the same in both rounds. Announced as 2.4.1 the updater
        // starts; announced as 2.4.2 it is refused, because the manifest still says 2.4.1.
        EXPECT_EQ(updater::StartVerifiedUpdater(gUpdaterPath, updateFolder(), {gUpdaterManifest, gUpdaterSignature},
                                                gUpdaterVersion),
                  *revision == '1');
    }
    // The launcher holds a reference to the local list, so it must be replaced before this test
    // returns.
    updater::SetLauncher(previous);
    settings::Reset(QStringLiteral("UpdaterPublicKey"));
    // One entry only: the refused round never reached the launcher.
    EXPECT_EQ(started, QStringList{updateFolder() + QStringLiteral("/up.exe")});
}
