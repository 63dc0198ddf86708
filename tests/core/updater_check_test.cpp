/*
 * Checks that an updater is started only when its file, signed manifest, announced version and
 * pinned key agree, using real files in temporary folders. A test writes a program into the update
 * folder, signs a manifest over its bytes and hands both to the start call; a recording launcher
 * shows which paths got through. A refused case departs from one that starts in a single point, so
 * the cause of the refusal is known. The fixture changes environment variables and the launcher,
 * which belong to the whole process, and puts them back after each test.
 */
#include "core/updater_check.h"

#include "platform/sys/settings.h"
#include "support/temp_folder.h"
#include "support/updater_signing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {

// Returns void because ASSERT_TRUE leaves by a plain return. A failed open marks the test failed
// and ends this helper, but the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Twenty-four bytes, ten for the first line with its newline and fourteen for the second. The
// literal's closing zero is not counted, so the manifest for it says length=24.
const QByteArray kProgram = QByteArrayLiteral("#!/bin/sh\necho updating\n");
const QString kPublisher = QStringLiteral("Varnek Software");
const QString kVersion = QStringLiteral("2.4.1");
const QString kName = QStringLiteral("setup.bin");

// The defaults describe the file that place() writes by default, so a test names just the value
// that is to differ.
updater::Manifest manifestOf(const QByteArray& program, const QString& name = kName, const QString& version = kVersion,
                             const QString& publisher = kPublisher)
{
    return UpdaterManifest(program, name, version, publisher);
}

class UpdaterCheck : public testing::Test {
protected:
    // The variables are set before the key is pinned and the update folder made, so whatever reads
    // them from then on sees the test's own folders.
    void SetUp() override
    {
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        oldTmp = qgetenv("TMPDIR");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("TMPDIR", scratch.path().toUtf8());
        key.Pin();
        QDir().mkpath(updateFolder());
        // Notes the path and reports success without running anything. It captures this, so
        // TearDown must take it out before the fixture is destroyed.
        previous = updater::SetLauncher([this](const QString& program) {
            started << program;
            return true;
        });
    }
    void TearDown() override
    {
        updater::SetLauncher(previous);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        qputenv("TMPDIR", oldTmp);
    }

    // Lies one level below windows, so a test can put a file outside the update folder yet on the
    // same file system, which a hard link needs.
    QString updateFolder() const { return windows.file(QStringLiteral("TEMP")); }
    QString place(const QByteArray& bytes, const QString& name = kName)
    {
        const QString path = updateFolder() + QLatin1Char('/') + name;
        // Removing first gives a new file. If a link stood at this path, writing would go through
        // it and change its target. The mode set afterwards has no execute bit, so a program found
        // executable later was made so by the start.
        QFile::remove(path);
        writeFile(path, bytes);
        ::chmod(QFile::encodeName(path).constData(), 0600);
        return path;
    }
    // The announced version is passed apart from the manifest, so the two can be made to disagree.
    bool start(const QString& path, const updater::SignedManifest& m, const QString& version = kVersion)
    {
        return updater::StartVerifiedUpdater(path, updateFolder(), m, version);
    }

    TempFolder config;
    TempFolder windows;
    // TMPDIR points here, so a copy made in the temporary folder would show up as an entry.
    TempFolder scratch;
    QByteArray oldConfig;
    QByteArray oldTmp;
    UpdaterKey key;
    // Never pinned; its signatures are well formed but come from the wrong key.
    UpdaterKey otherKey;
    QStringList started;
    updater::Launcher previous;
};

TEST_F(UpdaterCheck, StartsTheCheckedFileItselfAndLeavesNoCopy)
{
    const QString path = place(kProgram);
    ASSERT_TRUE(start(path, key.SignManifest(manifestOf(kProgram))));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first(), path);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // place() left the file at 0600, so the start itself added the owner's execute bit and gave
    // group and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Nothing was written anywhere else.
    EXPECT_TRUE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(QDir(updateFolder()).entryList(QDir::Files).size(), 1);
}

TEST_F(UpdaterCheck, NeverStartsAnUpdaterThatIsNotAuthentic)
{
    const updater::SignedManifest good = key.SignManifest(manifestOf(kProgram));
    QByteArray tampered = kProgram;
    // Turns the h of echo into an i. The length stays 24, so the size cannot give the change away
    // and only the digest can.
    tampered[12] = tampered[12] ^ 0x01;  // a byte of the program changed after signing
    updater::SignedManifest badSignature = good;
    badSignature.signature[20] = badSignature.signature[20] ^ 0x40;
    updater::SignedManifest renamed = good;  // the same signature over another publisher's name
    renamed.text.replace("publisher=Varnek Software", "publisher=Varnek Softwar");
    updater::SignedManifest spaced = good;  // another way of writing the same length
    // length=24 becomes length=024, the same number in other bytes than the ones signed.
    spaced.text.replace("length=", "length=0");

    const struct {
        const char* what;
        QByteArray file;
        updater::SignedManifest manifest;
        QString version;
    } cases[] = {
        {"no manifest", kProgram, {}, kVersion},
        {"no signature", kProgram, {good.text, {}}, kVersion},
        {"empty file", QByteArray(), good, kVersion},
        {"signed with another key", kProgram, otherKey.SignManifest(manifestOf(kProgram)), kVersion},
        {"program changed after signing", tampered, good, kVersion},
        {"longer than signed", kProgram + "x", good, kVersion},
        {"publisher name swapped", kProgram, renamed, kVersion},
        {"manifest written otherwise", kProgram, spaced, kVersion},
        {"signature damaged", kProgram, badSignature, kVersion},
        {"validly signed, but for another publisher",
         kProgram, key.SignManifest(manifestOf(kProgram, kName, kVersion, QStringLiteral("Someone Else"))), kVersion},
        {"validly signed, but for another file name",
         kProgram, key.SignManifest(manifestOf(kProgram, QStringLiteral("other.bin"))), kVersion},
        {"an older updater, validly signed, served as the new version",
         kProgram, key.SignManifest(manifestOf(kProgram, kName, QStringLiteral("2.3.9"))), kVersion},
        {"no version announced", kProgram, good, QString()},
    };
    // place() replaces setup.bin for each case, so no case sees the file of the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(start(place(c.file), c.manifest, c.version));
    }
    // Must come before the good start below, which adds its own path to the list.
    EXPECT_TRUE(started.isEmpty());
    // The same file with the right manifest starts.
    EXPECT_TRUE(start(place(kProgram), good));
}

TEST_F(UpdaterCheck, AManifestIsReadOnlyInItsOneWritingOfEachValue)
{
    const updater::Manifest m = manifestOf(kProgram);
    const QByteArray text = updater::ManifestText(m);
    EXPECT_TRUE(text.startsWith("corvale-updater-manifest 1\npublisher=Varnek Software\nname=setup.bin\n"
                                "version=2.4.1\nlength=24\nsha256="));
    const auto parsed = updater::ParseManifest(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->name, kName);
    EXPECT_EQ(parsed->version, kVersion);
    EXPECT_EQ(parsed->length, kProgram.size());
    EXPECT_EQ(parsed->sha256, m.sha256);
    // toHex() writes lower case, so this is the same digest spelled in capitals.
    QByteArray upper = text;
    upper.replace(m.sha256.toHex(), m.sha256.toHex().toUpper());
    // In turn: the last newline missing, a line too many, CRLF line ends, a negative length, the
    // digest in capitals, and no text at all.
    for (const QByteArray& bad : {text.chopped(1), text + "extra=1\n", QByteArray(text).replace("\n", "\r\n"),
                                  QByteArray(text).replace("length=24", "length=-24"), upper, QByteArray()})
        EXPECT_FALSE(updater::ParseManifest(bad).has_value()) << bad.toStdString();
}

TEST_F(UpdaterCheck, NeedsThePinnedKeyAndAFileDirectlyInTheUpdateFolder)
{
    const updater::SignedManifest good = key.SignManifest(manifestOf(kProgram));

    // Outside the update folder.
    const QString elsewhere = windows.file(kName);
    // The bytes and the name match the manifest, so only the place of the file can be the reason
    // for refusal.
    writeFile(elsewhere, kProgram);
    EXPECT_FALSE(updater::StartVerifiedUpdater(elsewhere, updateFolder(), good, kVersion));

    // In a folder below it.
    QDir().mkpath(updateFolder() + QStringLiteral("/sub"));
    const QString below = place(kProgram, QStringLiteral("sub/") + kName);
    EXPECT_FALSE(start(below, good));

    // A link in the folder pointing at a good file elsewhere.
    QFile::remove(updateFolder() + QLatin1Char('/') + kName);
    // Creating the link fails if the name is taken, hence the removal before it. The target has
    // the right contents, so a check that followed the link would accept it.
    ASSERT_TRUE(QFile::link(elsewhere, updateFolder() + QLatin1Char('/') + kName));
    EXPECT_FALSE(start(updateFolder() + QLatin1Char('/') + kName, good));

    // A second name for the file (a hard link made elsewhere).
    QFile::remove(updateFolder() + QLatin1Char('/') + kName);
    const QString path = place(kProgram);
    // Both names now lead to one file with a link count of 2, while its path, contents and
    // manifest are still right.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(windows.file("second")).constData()), 0);
    EXPECT_FALSE(start(path, good));
    // Brings the link count back to 1, so that the refusals below come from the key alone.
    QFile::remove(windows.file("second"));

    // Missing file.
    EXPECT_FALSE(start(updateFolder() + QStringLiteral("/gone.bin"), key.SignManifest(manifestOf(kProgram, "gone.bin"))));

    // No key pinned, or a key that is no Ed25519 public key.
    settings::Reset(QStringLiteral("UpdaterPublicKey"));
    EXPECT_FALSE(start(path, good));
    settings::SetValue(QStringLiteral("UpdaterPublicKey"), QStringLiteral("bm90IGEga2V5"));
    EXPECT_FALSE(start(path, good));

    EXPECT_TRUE(started.isEmpty());

    // With the key back the same file starts.
    key.Pin();
    EXPECT_TRUE(start(path, good));
    EXPECT_EQ(started.size(), 1);
}

TEST_F(UpdaterCheck, TheRealLauncherRunsTheCheckedProgram)
{
    // An empty launcher selects the real one, so started stays empty here and the script's own
    // effect has to serve as proof.
    updater::SetLauncher({});
    const QString ran = windows.file(QStringLiteral("ran"));
    // The quotes keep the path one word for the shell that runs the script.
    const QByteArray script = "#!/bin/sh\ntouch '" + QFile::encodeName(ran) + "'\n";
    // Shell characters in the name mean nothing: the program is started directly.
    const QString name = QStringLiteral("up date;x.sh");
    const QString path = place(script, name);
    ASSERT_TRUE(start(path, key.SignManifest(manifestOf(script, name))));
    // The script runs as its own process and may finish after start() returns, so its file is
    // waited for, up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ran), 10000);
}

// A large updater is checked block by block from the file it is started
// from; nothing of it is copied.
TEST_F(UpdaterCheck, ALargeUpdaterIsCheckedAndStartedInPlace)
{
    QByteArray program(100 * 1024 * 1024, '\0');
    // Marks each of the 25600 blocks of 4096 bytes with the low eight bits of its number: block 1
    // gets 1, block 256 gets 0 again. The contents are thus not one run of zeros.
    for (qsizetype i = 0; i < program.size(); i += 4096)
        program[i] = char(i / 4096);
    const QString path = place(program);
    const updater::SignedManifest m = key.SignManifest(manifestOf(program));
    // The file and the manifest are made by now, so the 100 MiB need not stay in memory during the
    // check.
    program.clear();
    program.squeeze();
    ASSERT_TRUE(start(path, m));
    EXPECT_EQ(started, QStringList{path});
    EXPECT_TRUE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(UpdaterCheck, CopiesLeftByEarlierVersionsAreRemovedAndNothingElse)
{
    // What earlier versions left: a private folder with the program in it.
    QStringList copies;
    for (const char* name : {"corvale-update-a1B2c3", "corvale-update-Z9y8X7"}) {
        const QString folder = scratch.file(QString::fromLatin1(name));
        QDir().mkpath(folder);
        writeFile(folder + QStringLiteral("/setup.bin"), kProgram);
        copies << folder;
    }
    // What only looks like a copy stays: a link to a folder elsewhere, a plain file, another folder.
    const QString target = windows.file(QStringLiteral("kept"));
    // Lies outside the temporary folder; a removal that followed the link would delete the file
    // inside it.
    QDir().mkpath(target);
    writeFile(target + QStringLiteral("/inside"), "kept");
    ASSERT_TRUE(QFile::link(target, scratch.file(QStringLiteral("corvale-update-link"))));
    // This one has the prefix but is no folder, and the next is a folder without the prefix.
    // Either trait alone must not be enough for removal.
    writeFile(scratch.file(QStringLiteral("corvale-update-file")), "kept");
    QDir().mkpath(scratch.file(QStringLiteral("other-folder")));

    updater::RemoveLeftoverCopies();
    for (const QString& copy : copies)
        EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
    // Asks about the link itself, since exists() would follow it and report on the target.
    EXPECT_TRUE(QFileInfo(scratch.file(QStringLiteral("corvale-update-link"))).isSymLink());
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/inside")));
    EXPECT_TRUE(QFile::exists(scratch.file(QStringLiteral("corvale-update-file"))));
    EXPECT_TRUE(QFileInfo::exists(scratch.file(QStringLiteral("other-folder"))));
}

} // namespace
