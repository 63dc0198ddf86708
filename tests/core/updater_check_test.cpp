/*
 * Checks when an updater file may be started, and what is then run. The fixture makes new Ed25519
 * keys for each test, stores one public key in the settings and swaps the launcher for a lambda
 * that records program paths in started. Tests build a signed file with signedBy, put it on disk
 * with place and pass its path to StartVerifiedUpdater. They then look at both the return value
 * and started, since a refusal must also leave the launcher uncalled. The environment has to point
 * at the temporary folders before settings are written or copies made.
 */
#include "core/updater_check.h"

#include "platform/sys/settings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <openssl/evp.h>

#include <sys/stat.h>

#include <memory>

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

KeyPtr newKey()
{
    // Has to begin as null: EVP_PKEY_keygen then allocates the key itself, and the returned KeyPtr
    // takes over ownership of it.
    EVP_PKEY* key = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY_keygen_init(ctx.get());
    EVP_PKEY_keygen(ctx.get(), &key);
    return KeyPtr(key, &EVP_PKEY_free);
}

QString publicKeyBase64(EVP_PKEY* key)
{
    // A raw Ed25519 public key is 32 bytes, which Base64 turns into 44 characters. The call reads
    // len as the buffer size and writes back the length used.
    unsigned char raw[32];
    size_t len = sizeof raw;
    EVP_PKEY_get_raw_public_key(key, raw, &len);
    return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(raw), int(len)).toBase64());
}

QByteArray sign(EVP_PKEY* key, const QByteArray& message)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes the message itself, so the digest argument must stay null and the message is
    // signed in a single EVP_DigestSign call rather than in pieces. The signature is 64 bytes.
    EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key);
    unsigned char sig[64];
    size_t len = sizeof sig;
    EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char*>(message.constData()),
                   size_t(message.size()));
    return QByteArray(reinterpret_cast<char*>(sig), int(len));
}

// The publisher goes in twice, into the message that is signed and into the assembled file.
// Passing the same name to both keeps the file consistent; the renamed case below breaks just that
// link.
QByteArray signedBy(EVP_PKEY* key, const QByteArray& payload, const QString& publisher)
{
    return updater::AssembleSignedUpdater(payload, publisher,
                                          sign(key, updater::SigningMessage(payload, publisher)));
}

// Returns void because ASSERT_TRUE needs it. A failed open ends this function but not its caller.
// The QFile destructor closes the file, so the bytes are written out before the path is used.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QByteArray kProgram = QByteArrayLiteral("#!/bin/sh\necho updating\n");
const QString kPublisher = QStringLiteral("Varnek Software");

class UpdaterCheck : public testing::Test {
protected:
    void SetUp() override
    {
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        oldTmp = qgetenv("TMPDIR");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("TMPDIR", scratch.path().toUtf8());  // the private copies go there
        settings::SetValue(QStringLiteral("UpdaterPublicKey"), publicKeyBase64(key.get()));
        QDir().mkpath(updateFolder());
        // The lambda reports success without running anything, so a test can count starts and read
        // the copy afterwards. SetLauncher hands back the launcher it replaces, which TearDown
        // needs.
        previous = updater::SetLauncher([this](const QString& program) {
            started << program;
            return true;
        });
    }
    void TearDown() override
    {
        // The recording lambda holds a pointer to this fixture, so it must be taken out before the
        // fixture is destroyed.
        updater::SetLauncher(previous);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        qputenv("TMPDIR", oldTmp);
    }

    QString updateFolder() const { return windows.file(QStringLiteral("TEMP")); }
    // Writing again under the same name replaces the earlier file. A name may contain a subfolder,
    // but that folder must exist first.
    QString place(const QByteArray& bytes, const QString& name = QStringLiteral("setup.bin"))
    {
        const QString path = updateFolder() + QLatin1Char('/') + name;
        writeFile(path, bytes);
        return path;
    }

    TempFolder config;
    TempFolder windows;
    TempFolder scratch;
    QByteArray oldConfig;
    QByteArray oldTmp;
    // SetUp stores the public half of this key; otherKey is never stored, so its signatures are
    // well formed but must be refused.
    KeyPtr key = newKey();
    KeyPtr otherKey = newKey();
    QStringList started;
    updater::Launcher previous;
};

TEST_F(UpdaterCheck, StartsAPrivateCopyOfTheCheckedProgram)
{
    const QString path = place(signedBy(key.get(), kProgram, kPublisher));
    ASSERT_TRUE(updater::StartVerifiedUpdater(path, updateFolder()));
    ASSERT_EQ(started.size(), 1);

    const QString copy = started.first();
    EXPECT_TRUE(copy.startsWith(scratch.path() + QLatin1Char('/')));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kProgram);  // the signed program, without its block

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
    // The mask drops the file type bits that stat also returns. The folder's mode is checked as
    // well, because write access to the folder would be enough to replace the file inside it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(copy).absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(UpdaterCheck, NeverStartsAnUpdaterThatIsNotAuthentic)
{
    const QByteArray good = signedBy(key.get(), kProgram, kPublisher);

    QByteArray tampered = good;
    // The first line of kProgram takes offsets 0 to 9, so offset 12 is the h of echo, which
    // becomes i. The length stays the same.
    tampered[12] = tampered[12] ^ 0x01;  // a byte of the program changed after signing

    // The same signature under another publisher's name.
    const auto parsed = updater::ParseSignedUpdater(good);
    ASSERT_TRUE(parsed.has_value());
    const QByteArray renamed = updater::AssembleSignedUpdater(kProgram, QStringLiteral("Varnek Softwar"),
                                                              parsed->signature);

    QByteArray badSignature = good;
    // An exclusive or with a nonzero value changes the byte whatever the random key produced; a
    // fixed value could happen to equal the old one.
    badSignature[good.size() - 20] = badSignature[good.size() - 20] ^ 0x40;

    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"unsigned", kProgram},
        {"empty", QByteArray()},
        {"signed with another key", signedBy(otherKey.get(), kProgram, kPublisher)},
        {"program changed after signing", tampered},
        {"publisher name swapped", renamed},
        {"signature damaged", badSignature},
        {"validly signed, but for another publisher", signedBy(key.get(), kProgram, QStringLiteral("Someone Else"))},
        {"block cut off", good.left(good.size() - 3)},
        {"only the block's end marker", kProgram + QByteArrayLiteral("CVSIGEND")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = place(c.file);
        EXPECT_FALSE(updater::StartVerifiedUpdater(path, updateFolder()));
    }
    // Checked once after the loop: no case may have reached the launcher, whatever
    // StartVerifiedUpdater returned.
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(UpdaterCheck, NeedsThePinnedKeyAndAFileDirectlyInTheUpdateFolder)
{
    const QByteArray good = signedBy(key.get(), kProgram, kPublisher);

    // Outside the update folder.
    const QString elsewhere = windows.file(QStringLiteral("setup.bin"));
    // The content is validly signed here and in the next two cases, so the location is what causes
    // the refusal.
    writeFile(elsewhere, good);
    EXPECT_FALSE(updater::StartVerifiedUpdater(elsewhere, updateFolder()));

    // In a folder below it.
    QDir().mkpath(updateFolder() + QStringLiteral("/sub"));
    const QString below = place(good, QStringLiteral("sub/setup.bin"));
    EXPECT_FALSE(updater::StartVerifiedUpdater(below, updateFolder()));

    // A link in the folder pointing at a good file elsewhere.
    const QString link = updateFolder() + QStringLiteral("/link.bin");
    ASSERT_TRUE(QFile::link(elsewhere, link));
    EXPECT_FALSE(updater::StartVerifiedUpdater(link, updateFolder()));

    // Missing file.
    EXPECT_FALSE(updater::StartVerifiedUpdater(updateFolder() + QStringLiteral("/gone.bin"), updateFolder()));

    // No key pinned, or a key that is no Ed25519 public key.
    const QString path = place(good);
    settings::Reset(QStringLiteral("UpdaterPublicKey"));
    EXPECT_FALSE(updater::StartVerifiedUpdater(path, updateFolder()));
    settings::SetValue(QStringLiteral("UpdaterPublicKey"), QStringLiteral("bm90IGEga2V5"));
    EXPECT_FALSE(updater::StartVerifiedUpdater(path, updateFolder()));

    EXPECT_TRUE(started.isEmpty());

    // With the key back the same file starts.
    settings::SetValue(QStringLiteral("UpdaterPublicKey"), publicKeyBase64(key.get()));
    // Acts as the control: the same untouched file is accepted, so the two refusals before it came
    // from the key setting.
    EXPECT_TRUE(updater::StartVerifiedUpdater(path, updateFolder()));
    EXPECT_EQ(started.size(), 1);
}

TEST_F(UpdaterCheck, TheRealLauncherRunsTheCheckedProgram)
{
    // An empty launcher selects the real one, which starts a process. TearDown still puts back the
    // launcher saved in SetUp.
    updater::SetLauncher({});
    const QString ran = windows.file(QStringLiteral("ran"));
    const QByteArray script = "#!/bin/sh\ntouch '" + QFile::encodeName(ran) + "'\n";
    // Shell characters in the name mean nothing: the program is started directly.
    const QString path = place(signedBy(key.get(), script, kPublisher), QStringLiteral("up date;x.sh"));
    ASSERT_TRUE(updater::StartVerifiedUpdater(path, updateFolder()));
    // The program runs in a separate process, so its file may appear after StartVerifiedUpdater
    // returns. The macro keeps checking for up to 10 seconds while events are processed.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ran), 10000);
}

TEST_F(UpdaterCheck, CopiesLeftByEarlierStartsAreRemovedAndNothingElse)
{
    const QString path = place(signedBy(key.get(), kProgram, kPublisher));
    ASSERT_TRUE(updater::StartVerifiedUpdater(path, updateFolder()));
    // Starting the same file twice must give two entries in started, so the clean-up has more than
    // one copy to find.
    ASSERT_TRUE(updater::StartVerifiedUpdater(path, updateFolder()));
    ASSERT_EQ(started.size(), 2);

    // What only looks like a copy stays: a link to a folder elsewhere, a plain file, another folder.
    const QString target = windows.file(QStringLiteral("kept"));
    QDir().mkpath(target);
    writeFile(target + QStringLiteral("/inside"), "kept");
    ASSERT_TRUE(QFile::link(target, scratch.file(QStringLiteral("corvale-update-link"))));
    writeFile(scratch.file(QStringLiteral("corvale-update-file")), "kept");
    QDir().mkpath(scratch.file(QStringLiteral("other-folder")));

    updater::RemoveLeftoverCopies();
    for (const QString& copy : started)
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).absolutePath())) << copy.toStdString();
    EXPECT_TRUE(QFileInfo(scratch.file(QStringLiteral("corvale-update-link"))).isSymLink());
    // If the removal followed the link, this file would be gone although the link's own name
    // matched.
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/inside")));
    EXPECT_TRUE(QFile::exists(scratch.file(QStringLiteral("corvale-update-file"))));
    EXPECT_TRUE(QFileInfo::exists(scratch.file(QStringLiteral("other-folder"))));
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
